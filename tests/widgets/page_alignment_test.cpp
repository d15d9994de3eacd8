/*
 * Checks that a label stands on the side where its page starts to read, whatever script its text
 * is in. Some tests render the label and look where the letters are, because a text's own
 * direction can influence the drawing; others read the alignment flags left on the label. Pages
 * are also turned after the label is set up, and it has to follow without another call.
 */
#include "widgets/page_alignment.h"

#include "core/format/bidi.h"
#include "widgets/text.h"

#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Whether the letters of a label stand at its right side: their columns lie in the right half.
bool inkOnTheRight(QLabel *label)
{
    const QImage picture = label->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // The bottom right corner serves as the background colour, so no letter may reach it.
    const QRgb ground = picture.pixel(picture.width() - 1, picture.height() - 1);
    // -1 means no ink was found; a blank label therefore counts as not on the right.
    int left = -1;
    for (int x = 0; x < picture.width() && left < 0; ++x)
        for (int y = 0; y < picture.height(); ++y)
            if (qAbs(qGray(picture.pixel(x, y)) - qGray(ground)) > 60) {
                left = x;
                break;
            }
    // Only the leftmost inked column decides: in a picture 400 wide, letters starting at column
    // 310 are on the right, at 4 on the left. A text wider than half the label would fail even
    // when aligned right, so the samples are short.
    return left > picture.width() / 2;
}

TEST(PageAlignment, ALabelAlignsAsItsPageReadsWhateverItsTextStartsWith)
{
    struct Case
    {
        QString text;
        Qt::Alignment alignment;
        Qt::LayoutDirection page;
        bool right;
    };
    const QString money = format::isolated(QStringLiteral("40,000 IQD"));
    // Leading is the side where the page starts and trailing the opposite one, so trailing on a
    // right-to-left page means left, whatever the script.
    const Case cases[] = {
        {QStringLiteral("Gulf Grain Co"), Qt::AlignLeading, Qt::RightToLeft, true},
        {money, Qt::AlignLeading, Qt::RightToLeft, true},
        {QStringLiteral("PO-7 • المورد"), Qt::AlignLeading, Qt::RightToLeft, true},
        {QStringLiteral("المورد"), Qt::AlignLeading, Qt::RightToLeft, true},
        {money, Qt::AlignTrailing, Qt::RightToLeft, false},
        {QStringLiteral("المورد"), Qt::AlignTrailing, Qt::RightToLeft, false},
        {QStringLiteral("المورد"), Qt::AlignLeading, Qt::LeftToRight, false},
        {money, Qt::AlignTrailing, Qt::LeftToRight, true},
    };
    // Wrapped and unwrapped labels have to agree, which makes 16 runs of the 8 cases.
    for (const bool wrapped : {false, true}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(c.text.toStdString() + (wrapped ? " wrapped" : ""));
            QWidget page;
            page.setLayoutDirection(c.page);
            auto *label = new QLabel(c.text, &page);
            label->setWordWrap(wrapped);
            pageAlignment::follow(label, c.alignment | Qt::AlignVCenter);
            label->setGeometry(0, 0, 400, 30);
            page.resize(400, 30);
            page.show();
            EXPECT_EQ(inkOnTheRight(label), c.right);
        }
    }
}

TEST(PageAlignment, TheAlignmentTurnsWithThePage)
{
    QWidget page;
    page.setLayoutDirection(Qt::LeftToRight);
    auto *label = new QLabel(QStringLiteral("Gulf Grain Co"), &page);
    pageAlignment::follow(label, Qt::AlignLeading | Qt::AlignVCenter);
    // AlignAbsolute keeps Qt from mirroring left and right once more on a right-to-left page.
    EXPECT_EQ(label->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft | Qt::AlignAbsolute);
    page.setLayoutDirection(Qt::RightToLeft);
    EXPECT_EQ(label->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight | Qt::AlignAbsolute);
    EXPECT_EQ(label->alignment() & Qt::AlignVertical_Mask, Qt::AlignVCenter);
}

TEST(PageAlignment, AnAlignmentTheLabelIsGivenLaterIsKeptWhenThePageTurns)
{
    QWidget page;
    page.setLayoutDirection(Qt::LeftToRight);
    auto *relative = new QLabel(QStringLiteral("Gulf Grain Co"), &page);
    auto *absolute = new QLabel(QStringLiteral("Gulf Grain Co"), &page);
    for (QLabel *label : {relative, absolute})
        pageAlignment::follow(label, Qt::AlignLeading | Qt::AlignVCenter);
    // The two later alignments differ in kind: trailing turns with the page and ends on the left,
    // while an absolute right stays right. Had the first, leading alignment been applied again,
    // the relative label would end on the right.
    relative->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
    absolute->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
    page.setLayoutDirection(Qt::RightToLeft);
    EXPECT_EQ(relative->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft | Qt::AlignAbsolute);
    EXPECT_EQ(absolute->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight | Qt::AlignAbsolute);
}

// A name typed in another script than the page's stands where the page's words start.
TEST(PageAlignment, ATextLabelStandsWhereItsPageStartsWhateverScriptItHolds)
{
    struct Case
    {
        QString text;
        Qt::LayoutDirection page;
        bool right;
    };
    const Case cases[] = {
        {QStringLiteral("\u0634\u0631\u0643\u0629 \u0627\u0644\u062e\u0644\u064a\u062c"), Qt::LeftToRight, false},
        {QStringLiteral("Gulf Grain Co"), Qt::RightToLeft, true},
        {QStringLiteral("Gulf Grain Co"), Qt::LeftToRight, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        QWidget page;
        page.setLayoutDirection(c.page);
        // The lambda refers to the loop's case, which outlives the label: the page deletes the
        // label at the end of each round.
        auto *label = new Text(std::function<QString()>([&c] { return c.text; }), &page);
        label->setGeometry(0, 0, 400, 30);
        page.resize(400, 30);
        page.show();
        EXPECT_EQ(inkOnTheRight(label), c.right);
        // Turning the shown page has to move the letters to the other side without the label being
        // touched.
        page.setLayoutDirection(c.page == Qt::LeftToRight ? Qt::RightToLeft : Qt::LeftToRight);
        EXPECT_EQ(inkOnTheRight(label), !c.right);
    }
}

} // namespace
