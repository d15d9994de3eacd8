/*
 * Builds the light page that reports a failed start and lets the person copy the error. Two
 * strings run through it: the raw error goes to the tooltip and the clipboard, while a sentence,
 * or the error itself when none is given, is translated and shown in the red box. The language is
 * set before texts are translated or the direction is read, as both depend on it. Resizes of the
 * error box cut its text again to a few lines, and a copy brings up a message that a timer hides.
 */
#include "screens/startup/startup_failure_app.h"

#include "core/theme/contrast.h"
#include "core/theme/zelto_theme.h"

#include "core/i18n/kurdish_standard_texts.h"
#include "core/i18n/zelto_i18n.h"
#include "screens/startup/translated_label.h"
#include "widgets/icon.h"

#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTextLayout>
#include <QVBoxLayout>

namespace {

// The same red is written out again for the recovery centre line and, as 255,98,107, in the style
// of the error box, so a new shade has to go to all three.
const QColor errorRed(0xFF, 0x62, 0x6B);
constexpr int maxErrorLines = 3;

// A storage drum in a red-tinted circle.
class StorageIcon : public QWidget
{
public:
    explicit StorageIcon(QWidget *parent) : QWidget(parent) { setFixedSize(72, 72); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor tint = errorRed;
        tint.setAlpha(36);
        painter.setPen(Qt::NoPen);
        painter.setBrush(tint);
        painter.drawEllipse(rect());
        painter.setPen(QPen(errorRed, 3));
        painter.setBrush(Qt::NoBrush);
        // Centred by hand in the fixed 72 by 72 square: 22 + 28 / 2 and 20 + 32 / 2 both give 36.
        // The discs start at y 20, 31 and 42, each 9 high.
        const QRectF body(22, 20, 28, 32);
        for (int row = 0; row < 3; ++row)
            painter.drawEllipse(QRectF(body.left(), body.top() + row * 11, body.width(), 9));
        // The sides join the middle of the top disc (20 + 4.5) to the middle of the bottom one (42
        // + 4.5 = 20 + 26.5).
        painter.drawLine(QPointF(body.left(), body.top() + 4.5), QPointF(body.left(), body.top() + 26.5));
        painter.drawLine(QPointF(body.right(), body.top() + 4.5), QPointF(body.right(), body.top() + 26.5));
    }
};

// The text cut to at most the given number of lines at this width, the last one with an ellipsis.
QString elidedToLines(const QString &text, const QFont &font, int width, int lines)
{
    // Before the label has been laid out its width can be zero or less; nothing can be wrapped to
    // that, so the text stays whole.
    if (width <= 0)
        return text;
    QTextLayout layout(text, font);
    layout.beginLayout();
    QList<QTextLine> laid;
    // Each line needs its width before the next is created, since the width decides where the next
    // one starts. An invalid line means the text is used up.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        laid.append(line);
    }
    layout.endLayout();
    if (laid.size() <= lines)
        return text;
    // With three lines allowed this is index 2: what comes before its start is kept as it is, and
    // all the rest is squeezed into that one line. The line count must be at least 1.
    const QTextLine &last = laid[lines - 1];
    const QString kept = text.left(last.textStart());
    // Line breaks in the remainder become single spaces, so it can be elided as one line.
    const QString rest = text.mid(last.textStart()).simplified();
    return kept + QFontMetrics(font).elidedText(rest, Qt::ElideRight, width);
}

QLabel *boxed(QLabel *label, const QString &style)
{
    label->setWordWrap(true);
    label->setStyleSheet(style);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

StartupFailureApp::StartupFailureApp(const QString &errorText, const QString &language, const QString &sentence,
                                     QWidget *parent)
    : QWidget(parent)
    , m_error(errorText)
    , m_sentence(sentence.isEmpty() ? errorText : sentence)
{
    const QString code = ZeltoI18n::normalizeLanguage(language);
    ZeltoI18n::setLanguage(code);
    // The toolkit's own words (the text menus of the error box) as the root gives them.
    KurdishStandardTexts::install(code);
    // The light theme of the language, whatever the splash or the stored mode left on.
    ZeltoTheme::light(code);
    const bool rtl = ZeltoI18n::isRtl();
    setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
    setWindowTitle(QStringLiteral("ZELTO Zuzozuva"));
    setMinimumSize(520, 620);
    setAutoFillBackground(true);
    QPalette light = palette();
    light.setColor(QPalette::Window, QColor(0xF6, 0xF4, 0xEF));
    light.setColor(QPalette::WindowText, QColor(0x1D, 0x23, 0x2E));
    setPalette(light);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    // The page fills the viewport when there is room, which lets the card be centred; in a small
    // window it scrolls instead.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outer->addWidget(scroll);

    auto *page = new QWidget(scroll);
    auto *centring = new QVBoxLayout(page);
    centring->setAlignment(Qt::AlignCenter);
    auto *card = new QWidget(page);
    card->setObjectName(QStringLiteral("recoveryCard"));
    card->setMaximumWidth(460);
    // The card keeps its own light look in either theme, so its texts take its own dark ink.
    card->setStyleSheet(QStringLiteral("#recoveryCard { background: white; border-radius: 18px; } "
                                       "#recoveryCard QLabel { color: #1D232E; }"));
    centring->addWidget(card, 0, Qt::AlignHCenter);
    scroll->setWidget(page);

    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(12);
    column->addWidget(new StorageIcon(card), 0, Qt::AlignHCenter);

    auto *title = new TranslatedLabel(QStringLiteral("ZELTO Zuzozuva"), card);
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QStringLiteral("font-size: 22px; font-weight: 700;"));
    column->addWidget(title);

    auto *centre = new TranslatedLabel(QStringLiteral("DATABASE RECOVERY CENTER"), card);
    centre->setObjectName(QStringLiteral("recoveryCentre"));
    centre->setAlignment(Qt::AlignCenter);
    centre->setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
    // The recovery red, deepened until the small capitals read on the white card.
    centre->setStyleSheet(QStringLiteral("font-size: 11px; color: %1;")
                              .arg(ZeltoContrast::readableOn(QColor(0xFF, 0x62, 0x6B), Qt::white).name()));
    centre->setLatinLetterSpacing(2);
    column->addWidget(centre);

    auto *hint = new TranslatedLabel(
        QStringLiteral("سیستەمی داتابەیس لە Windows دەست پێ نەکرد. بەرنامەکە دابخە و Windows Repair ـی ZELTO "
                       "جێبەجێ بکە؛ داتاکانت مەسڕەوە."),
        card);
    hint->setObjectName(QStringLiteral("recoveryHint"));
    hint->setWordWrap(true);
    // Without AlignAbsolute Qt mirrors left and right in a right-to-left widget, and the Kurdish
    // hint would end up on the left.
    hint->setAlignment((rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute);
    column->addWidget(hint);

    auto *repair = boxed(new TranslatedLabel(QStringLiteral("FIX_ZELTO_WINDOWS_DATABASE.bat\n\nData: "
                                                            "%LOCALAPPDATA%\\ZELTO Zuzozuva Davazerovovu\\databases"),
                                             card),
                         QStringLiteral("background: #EEF1F5; border-radius: 10px; padding: 10px; "
                                        "font-family: monospace;"));
    repair->setObjectName(QStringLiteral("repairBox"));
    // A file name and a Windows path read left to right in any language, so this box does not
    // follow the page.
    repair->setLayoutDirection(Qt::LeftToRight);
    repair->setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
    column->addWidget(repair);

    m_errorLabel = boxed(new QLabel(card), QStringLiteral("background: rgba(255,98,107,28); color: #B3262E; "
                                                          "border-radius: 10px; padding: 10px;"));
    m_errorLabel->setObjectName(QStringLiteral("errorText"));
    m_errorLabel->setToolTip(m_error);
    m_errorLabel->setText(ZeltoI18n::translate(m_sentence));
    // The nested layouts decide the label's width, so its own resize is the moment to cut the
    // text; until then it holds the whole sentence.
    m_errorLabel->installEventFilter(this);
    column->addWidget(m_errorLabel);

    m_copyButton = new QPushButton(ZeltoI18n::translate(QStringLiteral("کۆپیکردنی هەڵە بۆ پشتیوانی")), card);
    m_copyButton->setObjectName(QStringLiteral("copyError"));
    m_copyButton->setFixedHeight(48);
    m_copyButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_copyButton->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid #D8A33E; border-radius: 12px; "
                                               "background: transparent; }"));
    // The copy icon in the border's gold, deepened for the white card it always sits on.
    m_copyButton->setIcon(icons::icon(0xe14d, ZeltoContrast::readableOn(QColor(0xD8, 0xA3, 0x3E), Qt::white, 4.5), 20));
    m_copyButton->setIconSize(QSize(20, 20));
    connect(m_copyButton, &QPushButton::clicked, this, &StartupFailureApp::_copyError);
    column->addWidget(m_copyButton);

    // A child of the window and in no layout, so it floats over the page and has to be placed by
    // hand.
    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("floatingMessage"));
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setStyleSheet(QStringLiteral("background: #1D232E; color: white; border-radius: 10px; padding: 10px;"));
    m_message->hide();
    m_messageTimer.setSingleShot(true);
    m_messageTimer.setInterval(copiedMessageMs);
    connect(&m_messageTimer, &QTimer::timeout, m_message, &QWidget::hide);
}

void StartupFailureApp::_copyError()
{
    // The raw error is copied, never the translated or shortened sentence, under a heading that is
    // the same in every language.
    QGuiApplication::clipboard()->setText(QStringLiteral("ZELTO Zuzozuva startup error:\n") + m_error);
    m_message->setText(ZeltoI18n::translate(QStringLiteral("زانیاری هەڵەکە کۆپی کرا.")));
    // Placed after the text is set, because its height follows from the text, and before it is
    // shown, because resizes leave a hidden message where it was.
    placeMessage();
    m_message->show();
    m_message->raise();
    // Starting a running timer begins it anew, so a second copy keeps the message up for the full
    // time again.
    m_messageTimer.start();
}

void StartupFailureApp::placeMessage()
{
    // At a window width of 520 this is min(488, 420) = 420, which puts the left edge at (520 -
    // 420) / 2 = 50. The lower bound of 120 keeps the width usable in a very narrow window.
    const int width = qMin(this->width() - 32, 420);
    m_message->setFixedWidth(qMax(width, 120));
    m_message->adjustSize();
    m_message->move((this->width() - m_message->width()) / 2, height() - m_message->height() - 24);
}

void StartupFailureApp::updateErrorLines()
{
    // The 20 stands for the 10 px of padding the style puts on either side.
    const int width = m_errorLabel->contentsRect().width() - 20;
    // Cut from the stored sentence, not from the label's present text, so words dropped in a
    // narrow window come back in a wider one.
    const QString shown = elidedToLines(ZeltoI18n::translate(m_sentence), m_errorLabel->font(), width, maxErrorLines);
    // A new text can change the label's height and so resize it again; leaving an equal text alone
    // ends that round.
    if (shown != m_errorLabel->text())
        m_errorLabel->setText(shown);
}

bool StartupFailureApp::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_errorLabel && event->type() == QEvent::Resize)
        updateErrorLines();
    // The resize is only observed: the event goes on to the label.
    return QWidget::eventFilter(watched, event);
}

void StartupFailureApp::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_message->isVisible())
        placeMessage();
}
