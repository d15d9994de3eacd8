/*
 * Draws the dark splash: a pulsing logo, the title, a caption that changes on a timer, a busy bar
 * and a hidden line for a file in use. The view owns the caption index and its timer; each tick
 * hands the next caption to the caption box, which sets text, direction and face and then runs a
 * short transition. Animations drive the logo and the caption by feeding a value from 0 to 1 into
 * setPulse and placeContent. All movement comes from timers and animations, so it stands still
 * while the event loop is not turning.
 */
#include "screens/startup/startup_view.h"

#include "core/fonts.h"
#include "core/theme/zelto_theme.h"
#include "core/i18n/zelto_i18n.h"
#include "widgets/text.h"

#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QVBoxLayout>
#include <QVariantAnimation>

// Q_INIT_RESOURCE cannot be used inside a namespace, so this function stands outside the anonymous
// one below.
static void initBrandingResources()
{
    Q_INIT_RESOURCE(pdf);
}

namespace {

const QColor gold(0xD8, 0xA3, 0x3E);
const QColor background(0x0B, 0x0F, 0x17);
constexpr int logoSize = 196;
constexpr int pulseMs = 1100;
constexpr int captionTransitionMs = 380;
// The slide as a share of the box's height: at 76 px it is 13.68, rounded to 14 px.
constexpr double captionSlide = 0.18;

// The splash's texts as they read in Kurdish, the language of every start until the settings are
// read: the splash shows them at once, while the phrase catalogue is still being read.
QString splashText(const QString &source)
{
    if (ZeltoI18n::language() != QLatin1String("ku"))
        return ZeltoI18n::translate(source);
    // Built once, on the first call made while the language is Kurdish, and only read afterwards.
    static const QHash<QString, QString> kurdish = [] {
        QHash<QString, QString> texts{
            {QStringLiteral("ZELTO Zuzozuva"), QStringLiteral("ZELTO Zuzozuva")},
            {QStringLiteral("PROFESSIONAL BUSINESS SYSTEM"), QStringLiteral("سیستەمی پیشەیی بازرگانی")},
        };
        // The captions map to themselves, so each stays in its own language instead of being
        // translated.
        for (const _StartupCaption &caption : startupCaptions()) {
            texts.insert(caption.text, caption.text);
            texts.insert(caption.languageName, caption.languageName);
        }
        return texts;
    }();
    // A text missing from the table still goes to the catalogue, so a new splash text works
    // without an entry here.
    const auto found = kurdish.constFind(source);
    return found != kurdish.constEnd() ? *found : ZeltoI18n::translate(source);
}

} // namespace

const std::array<_StartupCaption, 5> &startupCaptions()
{
    // The count is part of the type, here and in the header, so adding a caption changes both; the
    // rotation takes its count from size().
    static const std::array<_StartupCaption, 5> captions{{
        {QStringLiteral("ژمێریاری، فرۆشتن و بەڕێوەبردن بە دڵنیایی"), QStringLiteral("کوردی"), true,
         QStringLiteral("NrtKurdish")},
        {QStringLiteral("المحاسبة والمبيعات والإدارة بثقة"), QStringLiteral("العربية"), true,
         QStringLiteral("NotoNaskhArabic")},
        {QStringLiteral("حسابداری، فروش و مدیریت با اطمینان"), QStringLiteral("فارسی"), true,
         QStringLiteral("MjFarsiSimple")},
        {QStringLiteral("Accounting, sales and management with confidence"), QStringLiteral("English"),
         false, QStringLiteral("CabinetGrotesk")},
        {QStringLiteral("Muhasebe, satış ve yönetimde güven"), QStringLiteral("Türkçe"), false,
         QStringLiteral("CabinetGrotesk")},
    }};
    return captions;
}

StartupLogo::StartupLogo(QWidget *parent) : QWidget(parent)
{
    // The resources have to be registered before the image is loaded from them. If loading fails
    // the image stays null and only the gold ring is painted.
    initBrandingResources();
    m_image = QImage(QStringLiteral(":/branding/zelto_vizivoro_logo.png"));
    setFixedSize(logoSize, logoSize);

    // Forwards and backwards, 1100 ms each way, for as long as the splash lives.
    m_controller = new QVariantAnimation(this);
    m_controller->setStartValue(0.0);
    m_controller->setEndValue(1.0);
    m_controller->setDuration(pulseMs);
    m_controller->setEasingCurve(QEasingCurve::InOutSine);
    connect(m_controller, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { setPulse(value.toDouble()); });
    // One run ends at 1 or at 0. Turning the direction before starting again makes the next run
    // begin where this one ended, so the pulse never jumps; a full cycle takes 2 x 1100 ms.
    connect(m_controller, &QVariantAnimation::finished, this, [this] {
        m_controller->setDirection(m_controller->direction() == QAbstractAnimation::Forward
                                       ? QAbstractAnimation::Backward
                                       : QAbstractAnimation::Forward);
        m_controller->start();
    });
    m_controller->start();
}

StartupLogo::~StartupLogo()
{
    // The controller is a child and outlives this destructor body, as QObject deletes children
    // later. Cutting the connections first keeps its signals from calling into a half-destroyed
    // logo.
    m_controller->disconnect(this);
    m_controller->stop();
}

void StartupLogo::setPulse(double value)
{
    // The value is not clamped, and a running controller overwrites a value set from outside at
    // its next step.
    m_pulse = value;
    update();
}

void StartupLogo::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(0.88 + 0.12 * m_pulse);
    // Runs from 0.985 to 1.01 while the opacity goes from 0.88 to 1. The 4 px inset of the circle
    // leaves room for this: 188 px plus the 3 px pen, at 1.01, is about 193 of the 196 px.
    const double scale = 0.985 + 0.025 * m_pulse;
    const QPointF centre = rect().center();
    // Moving the centre to the origin and back makes the logo grow about its middle rather than
    // its top left corner.
    painter.translate(centre);
    painter.scale(scale, scale);
    painter.translate(-centre);

    const QRectF circle = QRectF(rect()).adjusted(4, 4, -4, -4);
    QPainterPath clip;
    clip.addEllipse(circle);
    painter.save();
    painter.setClipPath(clip);
    // Drawn to cover the circle, cut to it.
    if (!m_image.isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // Scaled until both sides cover the circle: an image of 400 by 200 becomes 376 by 188, and
        // centring leaves 94 px on either side for the clip to cut.
        const QSizeF covered = QSizeF(m_image.size()).scaled(circle.size(), Qt::KeepAspectRatioByExpanding);
        painter.drawImage(QRectF(QPointF(), covered).translated(circle.center() - QPointF(covered.width() / 2, covered.height() / 2)),
                          m_image);
    }
    // Drops the clip before the ring is drawn; the pen straddles the circle's edge, so its outer
    // half would be cut away.
    painter.restore();
    painter.setPen(QPen(gold, 3));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(circle);
}

// The box has no layout of its own: the labels are laid out inside m_content, which is moved by
// hand so that the slide does not disturb the rest of the splash.
StartupCaptionBox::StartupCaptionBox(QWidget *parent)
    : QWidget(parent)
    , m_content(new QWidget(this))
    , m_text(new QLabel(m_content))
    , m_language(new QLabel(m_content))
    , m_opacity(new QGraphicsOpacityEffect(m_content))
    , m_transition(new QVariantAnimation(this))
{
    setMaximumWidth(520);
    setMinimumHeight(76);
    auto *layout = new QVBoxLayout(m_content);
    layout->setContentsMargins(12, 8, 12, 8);
    layout->setSpacing(4);
    m_text->setObjectName(QStringLiteral("captionText"));
    m_text->setAlignment(Qt::AlignCenter);
    m_text->setWordWrap(true);
    m_text->setStyleSheet(QStringLiteral("color: #F4EBDD; font-size: 17px;"));
    m_language->setObjectName(QStringLiteral("captionLanguage"));
    m_language->setAlignment(Qt::AlignCenter);
    m_language->setLayoutDirection(Qt::LeftToRight);
    m_language->setStyleSheet(QStringLiteral("color: #D8A33E; font-size: 11px;"));
    layout->addWidget(m_text);
    layout->addWidget(m_language);
    m_content->setGraphicsEffect(m_opacity);

    m_transition->setStartValue(0.0);
    m_transition->setEndValue(1.0);
    m_transition->setDuration(captionTransitionMs);
    m_transition->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_transition, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { placeContent(value.toDouble()); });
}

void StartupCaptionBox::showCaption(const _StartupCaption &caption, bool animate)
{
    m_text->setText(splashText(caption.text));
    m_text->setLayoutDirection(caption.rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    // The bundled fonts must be registered before the caption's family is resolved against them.
    fonts::registerBundledFonts();
    QFont face = m_text->font();
    face.setFamilies(fonts::resolvedFamilies(caption.fontFamily));
    m_text->setFont(face);
    m_language->setText(splashText(caption.languageName));
    // A transition still running for the last caption would go on moving the new one, so it is
    // stopped in both cases.
    m_transition->stop();
    if (animate) {
        // Hides the new text at once, so it is not seen in full before the fade starts.
        placeContent(0);
        m_transition->start();
    } else {
        placeContent(1);
    }
}

QString StartupCaptionBox::text() const
{
    return m_text->text();
}

QFont StartupCaptionBox::textFont() const
{
    return m_text->font();
}

QString StartupCaptionBox::languageName() const
{
    return m_language->text();
}

void StartupCaptionBox::placeContent(double progress)
{
    m_opacity->setOpacity(progress);
    // At progress 0 the content is transparent and lowest, at 1 it is opaque and in place. It
    // keeps the box's full size, so its lower part is cut off by the box while it slides.
    const int offset = qRound((1.0 - progress) * captionSlide * height());
    m_content->setGeometry(0, offset, width(), height());
}

void StartupCaptionBox::resizeEvent(QResizeEvent *)
{
    // With no layout, the content follows the box only through this call. A running transition
    // keeps its progress; otherwise the content rests at its final place.
    placeContent(m_transition->state() == QAbstractAnimation::Running
                     ? m_transition->currentValue().toDouble()
                     : 1.0);
}

QSize StartupCaptionBox::sizeHint() const
{
    // Asked of the content's layout, since the box has none to answer for it, and never less than
    // 420 by 76.
    return m_content->layout()->sizeHint().expandedTo(QSize(420, 76));
}

ZeltoStartupView::ZeltoStartupView(QWidget *parent) : QWidget(parent)
{
    // The splash is dark in any stored theme: the dark theme of Kurdish, over its own backdrop, with
    // that theme's faces (the system's default face drew the Kurdish line in a face of its own).
    const ZeltoTheme theme = ZeltoTheme::dark(QStringLiteral("ku"));
    setPalette(theme.palette());
    fonts::registerBundledFonts();
    QFont face = font();
    face.setFamilies(fonts::resolvedFamilies(theme.bodyFamily));
    setFont(face);
    setWindowTitle(QStringLiteral("ZELTO Zuzozuva"));
    setMinimumSize(560, 560);
    auto *layout = new QVBoxLayout(this);
    layout->setAlignment(Qt::AlignCenter);
    layout->setSpacing(14);

    m_logo = new StartupLogo(this);
    layout->addWidget(m_logo, 0, Qt::AlignHCenter);

    auto *title = new QLabel(splashText(QStringLiteral("ZELTO Zuzozuva")), this);
    title->setObjectName(QStringLiteral("title"));
    title->setLayoutDirection(Qt::LeftToRight);
    title->setAlignment(Qt::AlignCenter);
    title->setStyleSheet(QStringLiteral("color: #F4EBDD; font-size: 28px; font-weight: 700;"));
    layout->addWidget(title);

    auto *line = new QLabel(splashText(QStringLiteral("PROFESSIONAL BUSINESS SYSTEM")), this);
    line->setObjectName(QStringLiteral("subtitle"));
    line->setLayoutDirection(Qt::LeftToRight);
    line->setAlignment(Qt::AlignCenter);
    line->setStyleSheet(QStringLiteral("color: #D8A33E; font-size: 12px;"));
    spaceLatinLetters(line, 3);
    layout->addWidget(line);

    m_captionBox = new StartupCaptionBox(this);
    // Matches the index's initial 0, so the first tick goes on to the second caption.
    m_captionBox->showCaption(startupCaptions()[0], false);
    layout->addWidget(m_captionBox, 0, Qt::AlignHCenter);

    auto *progress = new QProgressBar(this);
    // An empty range turns the bar into a busy indicator: the splash has no measure of progress to
    // show.
    progress->setRange(0, 0);
    progress->setTextVisible(false);
    progress->setFixedSize(190, 3);
    progress->setStyleSheet(QStringLiteral(
        "QProgressBar { background: rgba(255,255,255,30); border: none; border-radius: 1px; }"
        "QProgressBar::chunk { background: #D8A33E; border-radius: 1px; }"));
    layout->addWidget(progress, 0, Qt::AlignHCenter);

    m_fileInUse = new QLabel(this);
    m_fileInUse->setObjectName(QStringLiteral("fileInUse"));
    m_fileInUse->setAlignment(Qt::AlignCenter);
    m_fileInUse->setWordWrap(true);
    m_fileInUse->setFixedWidth(460);
    m_fileInUse->setStyleSheet(QStringLiteral("color: #F4EBDD; font-size: 14px;"));
    // A hidden widget takes no room in the layout, so the splash is laid out without this line
    // until it is needed.
    m_fileInUse->hide();
    layout->addWidget(m_fileInUse, 0, Qt::AlignHCenter);

    // Of the 1200 ms a caption has, the transition takes 380, leaving 820 at rest.
    m_captionTimer.setInterval(captionIntervalMs);
    connect(&m_captionTimer, &QTimer::timeout, this, &ZeltoStartupView::nextCaption);
    m_captionTimer.start();
}

void ZeltoStartupView::showFileInUse()
{
    // Repeated calls while the line is up change nothing.
    if (m_fileInUse->isVisible())
        return;
    m_fileInUse->setText(ZeltoI18n::translate(fileInUseText()));
    m_fileInUse->setLayoutDirection(ZeltoI18n::isRtl() ? Qt::RightToLeft : Qt::LeftToRight);
    // As tall as its lines at its width: the centred layout would give it the height of one.
    m_fileInUse->setFixedHeight(m_fileInUse->heightForWidth(m_fileInUse->width()));
    m_fileInUse->show();
}

const QString &ZeltoStartupView::fileInUseText()
{
    static const QString text = QStringLiteral("بەرنامەیەکی تر فایلی کاروبارەکە بەکاردەهێنێت؛ چاوەڕێ دەکرێت تا ئازاد دەبێت…");
    return text;
}

void ZeltoStartupView::nextCaption()
{
    // Wraps from the last caption to the first: (4 + 1) % 5 = 0.
    showCaption((m_index + 1) % static_cast<int>(startupCaptions().size()), true);
}

void ZeltoStartupView::showCaption(int index, bool animate)
{
    // The index must lie within the array, as the lookup is unchecked. The timer is not restarted,
    // so a caption set by hand may be turned before its full interval.
    m_index = index;
    m_captionBox->showCaption(startupCaptions()[static_cast<size_t>(m_index)], animate);
}

void ZeltoStartupView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // At 560 by 560 the centre is (280, 212.8) and the radius 392. The lower corners lie about 446
    // away, and beyond the radius the gradient goes on in its last colour, so the whole window is
    // filled.
    QRadialGradient glow(QPointF(width() / 2.0, height() * 0.38), qMax(width(), height()) * 0.7);
    glow.setColorAt(0, QColor(0x22, 0x2C, 0x40));
    glow.setColorAt(1, background);
    painter.fillRect(rect(), glow);
}
