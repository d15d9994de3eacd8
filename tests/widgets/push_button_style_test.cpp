#include "support/button_ink.h"
#include "widgets/text.h"
#include "widgets/theme_apply.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QPixmap>
#include <QPushButton>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <utility>

namespace {

class OwnPaintButton : public QPushButton
{
public:
    using QPushButton::QPushButton;
};

QIcon squareIcon()
{
    QPixmap pixmap(20, 20);
    pixmap.fill(Qt::red);
    return QIcon(pixmap);
}

// A page of the given direction holding one wide push button with an icon and a text, under the
// program's style and theme, with the button styled by the style sheet the given way.
struct Page
{
    enum Kind { Plain, Translated, OwnPaint };

    explicit Page(Qt::LayoutDirection direction, const QString &sheet = QString(), Kind kind = Plain)
    {
        page->setLayoutDirection(direction);
        auto *layout = new QHBoxLayout(page.get());
        const QString text = QStringLiteral("پاشەکەوتکردنی فرۆشتن");
        if (kind == Translated)
            button = new TextButton([text] { return text; });
        else if (kind == OwnPaint)
            button = new OwnPaintButton(text);
        else
            button = new QPushButton(text);
        button->setIcon(squareIcon());
        button->setIconSize(QSize(20, 20));
        button->setMinimumHeight(48);
        if (!sheet.isEmpty())
            button->setStyleSheet(sheet);
        layout->addWidget(button);
        page->resize(600, 80);
        page->show();
        QApplication::processEvents();
    }

    std::unique_ptr<QWidget> page = std::make_unique<QWidget>();
    QPushButton *button = nullptr;
};

class PushButtonStyle : public ::testing::TestWithParam<const char *>
{
protected:
    void SetUp() override { applyInterfaceLanguage(QStringLiteral("ku"), QStringLiteral("light")); }
    void TearDown() override { applyInterfaceLanguage(QStringLiteral("ku"), QStringLiteral("dark")); }

    QString sheet() const { return QString::fromLatin1(GetParam()); }
};

} // namespace

// On a right-to-left page the icon and the text of a wide button are drawn together in its middle,
// as on a left-to-right one, with no call on the button itself.
TEST_P(PushButtonStyle, RightToLeftButtonDrawsItsIconBesideItsText)
{
    for (const Page::Kind kind : {Page::Plain, Page::Translated}) {
        SCOPED_TRACE(kind == Page::Plain ? "QPushButton" : "TextButton");
        Page page(Qt::RightToLeft, sheet(), kind);
        QPushButton *button = page.button;
        ASSERT_GT(button->width(), 400);
        const buttonInk::Span span = buttonInk::span(button);
        ASSERT_GE(span.first, 0) << "nothing drawn";
        EXPECT_LE(span.last - span.first + 1, buttonInk::labelWidth(button) + 12)
            << "width " << button->width() << " ink " << span.first << ".." << span.last;
        EXPECT_LE(std::abs((span.first + span.last) / 2 - button->width() / 2), 12)
            << "width " << button->width() << " ink " << span.first << ".." << span.last;
    }
}

// A left-to-right button draws exactly what Qt's own push button painting draws for it (a
// subclass of the button, which the program's style leaves to paint itself).
TEST_P(PushButtonStyle, LeftToRightButtonDrawsAsQtPaintsIt)
{
    Page page(Qt::LeftToRight, sheet());
    Page own(Qt::LeftToRight, sheet(), Page::OwnPaint);
    ASSERT_EQ(page.button->size(), own.button->size());
    EXPECT_EQ(page.button->grab().toImage(), own.button->grab().toImage());
}

// A right-to-left caption that starts with a Latin word ("PDF ـی کارتی کار") reads from the right:
// the Latin word stands next to the icon, where it stands on a button holding that word alone.
TEST_P(PushButtonStyle, ARightToLeftCaptionThatStartsWithALatinWordReadsFromTheRight)
{
    const auto picture = [this](const QString &text) {
        Page page(Qt::RightToLeft, sheet());
        page.button->setText(text);
        QApplication::processEvents();
        const buttonInk::Span span = buttonInk::span(page.button);
        const QImage image = page.button->grab().toImage().convertToFormat(QImage::Format_RGB32);
        return std::make_pair(image, span.last);
    };
    const auto [alone, aloneEnd] = picture(QStringLiteral("PDF"));
    const auto [caption, captionEnd] = picture(QStringLiteral("PDF ـی کارتی کار"));
    ASSERT_GT(aloneEnd, 0);
    ASSERT_GT(captionEnd, 0);
    // The icon, the gap and the Latin word, counted back from the end of the ink.
    const int width = 20 + 4 + QFontMetrics(Page(Qt::RightToLeft, sheet()).button->font()).horizontalAdvance(QStringLiteral("PDF"));
    int differing = 0;
    for (int x = 0; x < width; ++x)
        for (int y = alone.height() / 4; y < alone.height() * 3 / 4; ++y) {
            const QRgb a = alone.pixel(aloneEnd - x, y), b = caption.pixel(captionEnd - x, y);
            if (std::abs(qGray(a) - qGray(b)) > 80)
                ++differing;
        }
    EXPECT_LT(differing, width * alone.height() / 2 / 20) << "of " << width * alone.height() / 2;
}

INSTANTIATE_TEST_SUITE_P(Sheets, PushButtonStyle,
                         ::testing::Values("", "QPushButton { background: #1565c0; color: white; border: none; border-radius: 14px; padding: 10px; font-weight: 700; }"));
