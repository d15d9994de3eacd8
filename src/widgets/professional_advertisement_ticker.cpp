/*
 * Builds a localized promotional message and paints it on a gradient card, either as an endlessly
 * looping strip or as still, wrapped or elided text. Changed fields go through rebuildMessage(),
 * which sets the text, the loop's duration, the accessible name and the layout direction. Events
 * and setters only change flags; _syncPlayback() turns these into running or paused animation,
 * while showsStillText() picks the look that paintEvent() draws. The animation value runs from 0
 * to 1 and stripOffset() turns it into a shift in pixels. Geometry and font sizes derive from the
 * widget's current width, with breakpoints at 390, 680 and 1000 pixels, and are mirrored for
 * right-to-left languages.
 */
#include "widgets/professional_advertisement_ticker.h"

#include "core/i18n/zelto_i18n.h"
#include "core/theme/contrast.h"
#include "core/theme/zelto_theme.h"
#include "widgets/icon.h"

#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QSet>
#include <QTextLayout>
#include <QVariantAnimation>

#include <cmath>

namespace {

// Joined in after each part has been cleaned, so its runs of spaces are not collapsed by
// cleanPart().
const QString bullet = QStringLiteral("     \u2022     ");

// Picks one of five texts by the normalized code. Kurdish is the fall-through, which matches the
// default of _normalizedAdvertisementLanguage(), so an unsupported language still gets a text.
QString perLanguage(const QString &language, const QString &ku, const QString &ar, const QString &fa, const QString &en,
                    const QString &tr)
{
    const QString code = _normalizedAdvertisementLanguage(language);
    if (code == QLatin1String("ar"))
        return ar;
    if (code == QLatin1String("fa"))
        return fa;
    if (code == QLatin1String("en"))
        return en;
    if (code == QLatin1String("tr"))
        return tr;
    return ku;
}

// Counts a character outside the basic plane once, where QString::size() would count its two
// surrogates.
qsizetype codePoints(const QString &text)
{
    return text.toUcs4().size();
}

// White space collapsed and trimmed, cut to the limit in code points with an ellipsis.
QString cleanPart(const QString &text, int limit)
{
    static const QRegularExpression space(QStringLiteral("\\s+"));
    QString clean = QString(text).replace(space, QStringLiteral(" ")).trimmed();
    const QList<uint> points = clean.toUcs4();
    // The ellipsis takes one place of the limit: with a limit of 90, a text of 91 code points
    // keeps 89 and gains the ellipsis, 90 in all. Cutting in UCS-4 rather than in the QString
    // keeps a surrogate pair from being split.
    if (points.size() > limit) {
        const QList<uint> head = points.mid(0, limit - 1);
        clean = QString::fromUcs4(reinterpret_cast<const char32_t *>(head.constData()), head.size())
            + QChar(0x2026);
    }
    return clean;
}

} // namespace

// Reduces any language to one of five codes: ar, fa, en and tr pass through, and everything else
// becomes ku. The texts and both directions depend on this one mapping, so they agree for a given
// input.
QString _normalizedAdvertisementLanguage(const QString &language)
{
    const QString code = ZeltoI18n::normalizeLanguage(language);
    static const QSet<QString> known = {QStringLiteral("ar"), QStringLiteral("fa"), QStringLiteral("en"),
                                        QStringLiteral("tr")};
    return known.contains(code) ? code : QStringLiteral("ku");
}

// Only English and Turkish read left to right; Kurdish, Arabic, Persian and the Kurdish fallback
// read right to left.
Qt::LayoutDirection advertisementTextDirectionForLanguage(const QString &language)
{
    const QString code = _normalizedAdvertisementLanguage(language);
    return code == QLatin1String("en") || code == QLatin1String("tr") ? Qt::LeftToRight : Qt::RightToLeft;
}

// The strip moves against the reading direction, so that the beginning of the message enters the
// area first and the rest follows in reading order.
AdvertisementMotionDirection advertisementMotionDirectionForLanguage(const QString &language)
{
    return advertisementTextDirectionForLanguage(language) == Qt::LeftToRight
        ? AdvertisementMotionDirection::rightToLeft
        : AdvertisementMotionDirection::leftToRight;
}

QString professionalAdvertisementLabel(const QString &language)
{
    return perLanguage(language, QStringLiteral("ڕیکلامی تایبەت"), QStringLiteral("إعلان مميّز"), QStringLiteral("معرفی ویژه"),
                       QStringLiteral("FEATURED"), QStringLiteral("ÖNE ÇIKAN"));
}

QString professionalAdvertisementPauseHint(const QString &language)
{
    return perLanguage(language, QStringLiteral("ماوسەکە لەسەری بگرە یان پەنجە پێوە بگرە بۆ وەستاندنی کاتی"),
                       QStringLiteral("مرّر المؤشر أو اضغط مطولاً لإيقاف الحركة مؤقتاً"),
                       QStringLiteral("برای توقف موقت، نشانگر را نگه دارید یا لمس طولانی کنید"),
                       QStringLiteral("Hover or press and hold to pause"),
                       QStringLiteral("Duraklatmak için üzerine gelin veya basılı tutun"));
}

QString professionalAdvertisementStatus(const QString &language, bool paused)
{
    return paused ? perLanguage(language, QStringLiteral("وەستاوە"), QStringLiteral("متوقف مؤقتاً"), QStringLiteral("مکث موقت"),
                                QStringLiteral("PAUSED"), QStringLiteral("DURAKLATILDI"))
                  : perLanguage(language, QStringLiteral("ڕاستەوخۆ"), QStringLiteral("مباشر"), QStringLiteral("در حال پخش"),
                                QStringLiteral("LIVE"), QStringLiteral("CANLI"));
}

QString professionalAdvertisementFallback(const QString &language)
{
    return perLanguage(language, QStringLiteral("ZELTO Zuzozuva Davazerovovu — پلاتفۆڕمێکی یەکگرتووی ژمێریاری کە بازرگانییەکەت لە یەک ناوەندەوە زیرەکانەتر بەڕێوە دەبات و کۆنترۆڵێکی ڕوونترت پێدەدات. فرۆشتن و POS، کڕین، گەڕاندنەوە، خەرجی، قەرزی کڕیار و فرۆشیار، کۆگا، ژمارەی زنجیرەیی و گەرەنتی بە وردی بەڕێوەببە. وەسڵ، پێشنیاری نرخ و گرێبەستی PDFـی پرۆفیشناڵ دروست بکە، سندوق و دراو و هاتووچۆی پارە چاودێری بکە و بە ڕاپۆرت و ئاگادارکردنەوەی ڕاستەوخۆ بڕیاری دڵنیاتر بدە. ئۆفەری تایبەت و پلانە گونجاوەکان یارمەتی دەدەن بازرگانییەکەت دەست پێ بکات و گەشە بکات. پاراستنی پێشکەوتووی داتا، پاشەکەوتی پارێزراو، کارکردنی خێرا لەسەر کۆمپیوتەر و مۆبایل و پشتگیری تەواوی کوردی و عەرەبی و فارسی و ئینگلیزی و تورکی — حسابی ڕوونتر، کاتی کەمتر و گەشەیەکی پارێزراوتر بۆ بازرگانییەکەت."), QStringLiteral("ZELTO Zuzozuva Davazerovovu — منصّة محاسبية متكاملة تمنح أعمالك إدارة أذكى وتحكماً أوضح من مكان واحد. نظّم المبيعات ونقاط البيع والمشتريات والمرتجعات والمصروفات وديون العملاء والمورّدين، وتابع المخزون والأرقام التسلسلية والضمانات بدقّة. أنشئ فواتير وعروض أسعار وعقود PDF احترافية، راقب الصناديق والعملات والتدفّق النقدي، واحصل على تقارير وتنبيهات فورية تساعدك على اتخاذ القرار بثقة. عروض خاصة وخطط مرنة تساعد نشاطك على البدء والنمو. حماية متقدّمة للبيانات، نسخ احتياطي آمن، تجربة سريعة على الكمبيوتر والموبايل، ودعم كامل للكردية والعربية والفارسية والإنجليزية والتركية — حسابات أوضح، وقت أقل، ونمو أكثر أماناً لأعمالك."), QStringLiteral("ZELTO Zuzozuva Davazerovovu — پلتفرم یکپارچه حسابداری برای مدیریت هوشمندتر و کنترل شفافتر کسبوکار شما از یک مرکز. فروش و صندوق، خرید، مرجوعی، هزینهها، بدهی مشتریان و تأمینکنندگان، موجودی کالا، شمارهسریال و ضمانت را با دقت مدیریت کنید. فاکتور، پیشفاکتور و قرارداد حرفهای PDF بسازید، صندوقها، ارزها و جریان نقدی را زیر نظر داشته باشید و با گزارشها و هشدارهای لحظهای مطمئنتر تصمیم بگیرید. پیشنهادهای ویژه و طرحهای منعطف به شروع و رشد کسبوکار شما کمک میکنند. حفاظت پیشرفته از اطلاعات، پشتیبانگیری امن، کارکرد سریع در کامپیوتر و موبایل و پشتیبانی کامل از کردی، عربی، فارسی، انگلیسی و ترکی — حسابهای شفافتر، زمان کمتر و رشد امنتر برای کسبوکار شما."), QStringLiteral("ZELTO Zuzozuva Davazerovovu — the unified accounting platform that gives your business smarter management and clearer control from one command center. Run sales and POS, purchases, returns, expenses, customer receivables, supplier payables, inventory, serial numbers, and warranties with precision. Create polished PDF invoices, estimates, and contracts; monitor wallets, currencies, and cash flow; and make confident decisions with real-time reports and alerts. Special offers and flexible plans help your business start and grow. Advanced data protection, secure backup, fast performance on desktop and mobile, and complete Kurdish, Arabic, Persian, English, and Turkish support — clearer accounts, less admin, and safer growth for your business."), QStringLiteral("ZELTO Zuzozuva Davazerovovu — işletmenizi tek merkezden daha akıllı yönetmenizi ve daha net kontrol etmenizi sağlayan birleşik muhasebe platformudur. Satış ve POS, satın alma, iadeler, giderler, müşteri alacakları, tedarikçi borçları, stok, seri numaraları ve garantileri hassasiyetle yönetin. Profesyonel PDF faturaları, teklifler ve sözleşmeler oluşturun; kasaları, para birimlerini ve nakit akışını izleyin; anlık rapor ve uyarılarla güvenle karar verin. Özel teklifler ve esnek planlar işletmenizin başlamasına ve büyümesine yardımcı olur. Gelişmiş veri koruması, güvenli yedekleme, masaüstü ve mobilde hızlı çalışma ve eksiksiz Kürtçe, Arapça, Farsça, İngilizce ve Türkçe desteğiyle daha net hesaplar, daha az idari yük ve daha güvenli büyüme elde edin."));
}

// Joins shop name, tagline, services and the product text in that order, each cleaned and cut to
// its own limit. Only the tagline and the services pass through translate(); the product text is
// already chosen by language.
QString buildProfessionalAdvertisementText(const QString &shopName, const QString &language, const QString &services,
                                           const QString &tagline)
{
    QStringList parts;
    QSet<QString> seen;
    const auto add = [&](const QString &text, int limit) {
        const QString part = cleanPart(text, limit);
        // Duplicates are found after cleaning and without regard to case: a shop name "Nova"
        // followed by a tagline that comes out as "NOVA" appears once, in the spelling that came
        // first.
        if (part.isEmpty() || seen.contains(part.toLower()))
            return;
        seen.insert(part.toLower());
        parts.append(part);
    };
    add(shopName, 90);
    if (!tagline.trimmed().isEmpty())
        add(ZeltoI18n::translate(tagline.trimmed()), 220);
    if (!services.trimmed().isEmpty())
        add(ZeltoI18n::translate(services.trimmed()), 320);
    // The product text is never blank, so the message has content even when the three other fields
    // are empty.
    add(professionalAdvertisementFallback(language), 900);
    return parts.join(bullet);
}

// Time grows with length, which keeps the reading pace steady between the two bounds. 300 code
// points give 35,400 ms; 203 or fewer are raised to 24,000 ms, and 933 or more are held at 110,000
// ms, where the strip moves faster the longer the text is.
int professionalAdvertisementDurationMs(const QString &message)
{
    const qint64 ms = codePoints(message) * 118;
    return int(std::clamp<qint64>(ms, 24000, 110000));
}

ProfessionalAdvertisementTicker::ProfessionalAdvertisementTicker(const QString &language, const QString &shopName,
                                                                 const QString &tagline, const QString &services,
                                                                 QWidget *parent)
    : QWidget(parent)
    , m_language(language)
    , m_shopName(shopName)
    , m_tagline(tagline)
    , m_services(services)
    , m_controller(new QVariantAnimation(this))
    , m_switchFade(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("ProfessionalAdvertisementTicker"));
    setAttribute(Qt::WA_Hover);
    setMouseTracking(true);
    m_controller->setStartValue(0.0);
    m_controller->setEndValue(1.0);
    // A loop count of -1 repeats until the animation is stopped. Each valueChanged only schedules
    // a repaint; paintEvent() reads the value itself through progress().
    m_controller->setLoopCount(-1);
    connect(m_controller, &QVariantAnimation::valueChanged, this, [this] { update(); });
    // Moving and still text, and the badge's two icons, take their turn with a short fade.
    m_switchFade->setDuration(200);
    m_switchFade->setStartValue(0.0);
    m_switchFade->setEndValue(1.0);
    connect(m_switchFade, &QVariantAnimation::valueChanged, this, [this] { update(); });
    // Any application state other than active counts as not resumed, so an inactive but still
    // visible window pauses the strip too.
    connect(qApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) { setAppResumed(state == Qt::ApplicationActive); });
    // The duration comes from the message, so the text has to be built before the animation
    // starts.
    rebuildMessage();
    m_controller->start();
}

ProfessionalAdvertisementTicker::~ProfessionalAdvertisementTicker()
{
    m_controller->stop();
}

// Must run after any change of the language or of a text field, because everything derived from
// them is refreshed here. It leaves the animation's position alone; setFields() rewinds it
// afterwards.
void ProfessionalAdvertisementTicker::rebuildMessage()
{
    m_message = buildProfessionalAdvertisementText(m_shopName, m_language, m_services, m_tagline);
    m_controller->setDuration(professionalAdvertisementDurationMs(m_message));
    measureMessage();
    // The message is painted rather than held by a label, so the accessible name is what carries
    // its full text, even where the drawn text is moving or elided.
    setAccessibleName(professionalAdvertisementLabel(m_language) + QStringLiteral(". ") + m_message
                      + QStringLiteral(". ") + professionalAdvertisementPauseHint(m_language));
    setLayoutDirection(advertisementTextDirectionForLanguage(m_language));
}

double professionalAdvertisementTextPixels(int width)
{
    return width < 390 ? 11.2 : width < 680 ? 11.8 : 12.6;
}

QFont ProfessionalAdvertisementTicker::messageFont() const
{
    QFont textFont = font();
    textFont.setWeight(QFont::Bold);
    // Sizes between whole pixels are given in points at the widget's resolution.
    textFont.setPointSizeF(professionalAdvertisementTextPixels(width()) * 72.0 / std::max(1, logicalDpiY()));
    // Extra spacing is kept to the Latin-script languages, since it would pull apart the joined
    // letters of the Arabic script.
    const bool ltr = advertisementTextDirectionForLanguage(m_language) == Qt::LeftToRight;
    textFont.setLetterSpacing(QFont::AbsoluteSpacing, ltr ? 0.08 : 0);
    return textFont;
}

// Rounded up to whole pixels: 11.2 and 11.8 pixel text both give 16, and 12.6 gives 18.
// heightForWidth() and paintEvent() both use this value, so the reserved height matches the drawn
// lines.
int ProfessionalAdvertisementTicker::lineHeight() const
{
    return int(std::ceil(professionalAdvertisementTextPixels(width()) * 1.35));
}

QStringList ProfessionalAdvertisementTicker::stillLines() const
{
    return stillLinesAt(textArea().width());
}

// The still message: wrapped when narrow, to at most four lines, else one line; what does not fit
// ends in an ellipsis.
QStringList ProfessionalAdvertisementTicker::stillLinesAt(int areaWidth) const
{
    // The area can vanish on a very small widget: in the compact left-to-right layout it is
    // width() - 87 pixels wide. No lines are returned then.
    if (areaWidth <= 0)
        return {};
    const QFont textFont = messageFont();
    const QFontMetricsF metrics(textFont);
    // Wrapping is decided by the widget's width, not by areaWidth, so that it changes at the same
    // breakpoint as the font size and the minimum height.
    const bool narrow = width() < 680;
    if (!narrow)
        return {metrics.elidedText(m_message, Qt::ElideRight, areaWidth)};
    const int maxLines = 4;
    QTextLayout layout(m_message, textFont);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    option.setTextDirection(advertisementTextDirectionForLanguage(m_language));
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width has to be set before the line's length is read, because it decides how much
        // text the line takes and where the next createLine() begins.
        line.setLineWidth(areaWidth);
        // With three lines stored, the fourth gets all the remaining text instead of its own
        // wrapped share. elidedText() leaves it unchanged if it fits, and otherwise the ellipsis
        // shows that more follows.
        if (lines.size() == maxLines - 1) {
            // The last line holds the rest of the message, cut.
            lines.append(metrics.elidedText(m_message.mid(line.textStart()).trimmed(), Qt::ElideRight, areaWidth));
            break;
        }
        lines.append(m_message.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return lines;
}

// The strip's width in the font it is drawn in, which follows the widget's width.
void ProfessionalAdvertisementTicker::measureMessage()
{
    // Only drops the cached width; textWidth() measures again when it is next needed. The cache is
    // keyed by the font alone, so without this reset a new message in the same font would keep the
    // old message's width.
    m_measuredFont.reset();
}

// Measures lazily and again whenever messageFont() differs from the cached font, so a resize
// across a breakpoint needs no explicit reset. An advance of 812.3 is rounded up to 813 and
// widened by 2 to 815; the clamp keeps the result between 3 and 100,002.
double ProfessionalAdvertisementTicker::textWidth() const
{
    const QFont drawn = messageFont();
    if (!m_measuredFont || *m_measuredFont != drawn) {
        const double advance = QFontMetricsF(drawn).horizontalAdvance(m_message);
        m_textWidth = std::ceil(std::clamp<double>(advance, 1, 100000)) + 2;
        m_measuredFont = drawn;
    }
    return m_textWidth;
}

void ProfessionalAdvertisementTicker::setFields(const QString &language, const QString &shopName,
                                                const QString &tagline, const QString &services)
{
    // Setting equal values leaves a running strip where it is instead of throwing it back to the
    // start.
    if (language == m_language && shopName == m_shopName && tagline == m_tagline && services == m_services)
        return;
    m_language = language;
    m_shopName = shopName;
    m_tagline = tagline;
    m_services = services;
    rebuildMessage();
    // Stopping and rewinding makes the new message begin at its start. If playback is currently
    // held back, the animation stays stopped here, and a later _syncPlayback() starts it.
    m_controller->stop();
    m_controller->setCurrentTime(0);
    _syncPlayback();
    update();
}

void ProfessionalAdvertisementTicker::setReduceMotion(bool reduce)
{
    if (reduce == m_reduceMotion)
        return;
    // The flag is set before the calls below because fadeInSwitch() and _syncPlayback() both read
    // it. The geometry is updated because still text may need a taller card than moving text.
    m_reduceMotion = reduce;
    fadeInSwitch();
    _syncPlayback();
    updateGeometry();
    update();
}

// Muting freezes the strip without switching to still text, so unlike reduced motion it needs
// neither a fade nor a new height. setAppResumed() works the same way.
void ProfessionalAdvertisementTicker::setTickerModeEnabled(bool enabled)
{
    if (enabled == m_tickerModeEnabled)
        return;
    m_tickerModeEnabled = enabled;
    _syncPlayback();
}

void ProfessionalAdvertisementTicker::setAppResumed(bool resumed)
{
    if (resumed == m_appResumed)
        return;
    m_appResumed = resumed;
    _syncPlayback();
}

void ProfessionalAdvertisementTicker::_syncPlayback()
{
    // Any one reason is enough to hold the strip, and it moves again only when all four are clear.
    // If the pointer leaves while the application is inactive, the strip stays paused until the
    // application is active again.
    const bool stop = !m_appResumed || !m_tickerModeEnabled || m_reduceMotion || m_interactionPaused;
    if (stop) {
        if (m_controller->state() == QAbstractAnimation::Running)
            m_controller->pause();
        return;
    }
    // A paused animation continues from its position, while one stopped by setFields() begins
    // anew. A running one matches neither branch, which makes repeated calls harmless.
    if (m_controller->state() == QAbstractAnimation::Paused)
        m_controller->resume();
    else if (m_controller->state() == QAbstractAnimation::Stopped)
        m_controller->start();
}

void ProfessionalAdvertisementTicker::_setInteractionPaused(bool paused)
{
    if (paused == m_interactionPaused)
        return;
    // Set first, since the fade, the height, the painting and the playback below all depend on it.
    m_interactionPaused = paused;
    fadeInSwitch();
    updateGeometry();
    update();
    _syncPlayback();
}

void ProfessionalAdvertisementTicker::fadeInSwitch()
{
    // Compares the current look with the one last switched to, so hovering while reduced motion
    // already shows still text starts no fade.
    if (showsStillText() == m_shownStill)
        return;
    m_shownStill = showsStillText();
    // Stopped first so that a switch arriving in the middle of a fade starts over from 0.
    m_switchFade->stop();
    // Under reduced motion the new look stands at once.
    if (!m_reduceMotion)
        m_switchFade->start();
}

double ProfessionalAdvertisementTicker::switchAppearance() const
{
    // The value counts only while the fade runs. A fade that has never started, or was cut short
    // by reduced motion, can hold a value below 1 and would leave the icon and the text faint.
    return m_switchFade->state() == QAbstractAnimation::Running ? m_switchFade->currentValue().toDouble() : 1.0;
}

int ProfessionalAdvertisementTicker::switchFadeDuration() const
{
    return m_switchFade->duration();
}

bool ProfessionalAdvertisementTicker::isAnimating() const
{
    return m_controller->state() == QAbstractAnimation::Running;
}

int ProfessionalAdvertisementTicker::durationMs() const
{
    return m_controller->duration();
}

double ProfessionalAdvertisementTicker::progress() const
{
    return m_controller->currentValue().toDouble();
}

int ProfessionalAdvertisementTicker::gap() const
{
    const int w = width();
    return w >= 1000 ? 72 : w < 680 ? 40 : 56;
}

double ProfessionalAdvertisementTicker::stripOffset(double t) const
{
    const double period = textWidth() + gap();
    return advertisementMotionDirectionForLanguage(m_language) == AdvertisementMotionDirection::rightToLeft
        ? -period * t
        : -period + period * t;
}

void ProfessionalAdvertisementTicker::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    _setInteractionPaused(true);
}

void ProfessionalAdvertisementTicker::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    _setInteractionPaused(false);
}

void ProfessionalAdvertisementTicker::mousePressEvent(QMouseEvent *event)
{
    QWidget::mousePressEvent(event);
    _setInteractionPaused(true);
}

void ProfessionalAdvertisementTicker::mouseReleaseEvent(QMouseEvent *event)
{
    QWidget::mouseReleaseEvent(event);
    // A release inside keeps the pause, because the pointer still rests on the banner;
    // leaveEvent() ends it later. A release outside ends it here.
    if (!rect().contains(event->position().toPoint()))
        _setInteractionPaused(false);
}

void ProfessionalAdvertisementTicker::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The number of wrapped lines changes with the width, so the layout has to ask for the height
    // again.
    if (showsStillText())
        updateGeometry();
    update();
}

// Tickers run only while the banner is on screen: a page the shell keeps aside stops it.
void ProfessionalAdvertisementTicker::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    setTickerModeEnabled(true);
}

// The strip keeps its position while hidden, so it goes on from there when the page is shown
// again.
void ProfessionalAdvertisementTicker::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    setTickerModeEnabled(false);
}

// Repeats the badge, divider and chip geometry of paintEvent(); the two must change together or
// the text will run under them. Example, left to right, 500 wide, with a 60 pixel label: the badge
// is min(150, 44 + 60 + 8) = 112 wide and ends at 123, the divider is at 131, and the area starts
// at 141 and is 345 wide, leaving the 14 pixel margin.
QRect ProfessionalAdvertisementTicker::textArea() const
{
    const bool rtl = advertisementTextDirectionForLanguage(m_language) == Qt::RightToLeft;
    const bool compact = width() < 390;
    const bool narrow = width() < 680;
    const int badgeWidth = compact ? 44 : std::min(narrow ? 150 : 190, 44 + QFontMetrics(font()).horizontalAdvance(
                                                                         professionalAdvertisementLabel(m_language)) + 8);
    const QRect badge(rtl ? width() - 12 - badgeWidth : 12, 0, badgeWidth, height());
    const int dividerX = rtl ? badge.left() - 8 : badge.right() + 8;
    int chipWidth = 0;
    if (width() >= 1000) {
        QFont chipFont = font();
        chipFont.setBold(true);
        chipFont.setPointSizeF(chipFont.pointSizeF() * 0.8);
        // Ten pixels more than the 30 that paintEvent() adds for the chip itself, which leaves a
        // gap between the message and the chip. The status text differs between moving and still,
        // so the area's width can change on a pause.
        chipWidth = QFontMetrics(chipFont).horizontalAdvance(professionalAdvertisementStatus(m_language, showsStillText())) + 40;
    }
    return rtl ? QRect(14 + chipWidth, 6, dividerX - 10 - (14 + chipWidth), height() - 12)
               : QRect(dividerX + 10, 6, width() - 14 - chipWidth - dividerX - 10, height() - 12);
}

int ProfessionalAdvertisementTicker::minimumCardHeight(int width)
{
    return width < 390 ? 58 : width < 680 ? 62 : 70;
}

// The card is at least its minimum high, and grows to hold the lines of the still text.
int ProfessionalAdvertisementTicker::heightForWidth(int w) const
{
    // stillLines() measures at the widget's present width, so its line count is valid for that
    // width only. Any other width gets the minimum, and resizeEvent() asks again once the new
    // width is in place.
    if (!showsStillText() || w != width())
        return minimumCardHeight(w);
    // The 14 pixels cover the 6 pixel insets that textArea() leaves above and below, with 2 to
    // spare. Four lines at a width of 500 need 4 * 16 + 14 = 78, more than the minimum of 62.
    return std::max<int>(minimumCardHeight(w), stillLines().size() * lineHeight() + 14);
}

QSize ProfessionalAdvertisementTicker::sizeHint() const
{
    return {600, heightForWidth(width())};
}

void ProfessionalAdvertisementTicker::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool paused = showsStillText();
    const bool rtl = advertisementTextDirectionForLanguage(m_language) == Qt::RightToLeft;
    // Drawn one pixel inside the widget so that the 1.2 pixel border is not cut off at its edge.
    const QRectF card = QRectF(rect()).adjusted(1, 1, -1, -1);
    QLinearGradient gradient(rtl ? card.topRight() : card.topLeft(), rtl ? card.topLeft() : card.topRight());
    // Gold to navy to blue; in the light theme the same hues as pale tints, under near-black text.
    const bool light = isLightTheme;
    gradient.setColorAt(0, light ? QColor(0xF7, 0xEC, 0xD3) : QColor(0x3A, 0x2C, 0x10));
    gradient.setColorAt(0.5, light ? QColor(0xFB, 0xFC, 0xFE) : QColor(0x0B, 0x14, 0x1D));
    gradient.setColorAt(1, light ? QColor(0xE3, 0xEA, 0xF7) : QColor(0x10, 0x22, 0x44));
    // The palest point of the card, which every text colour below must read on.
    const QColor ground = light ? QColor(0xE3, 0xEA, 0xF7) : QColor(0x3A, 0x2C, 0x10);
    QColor border = ZeltoColors::accent;
    border.setAlphaF(paused ? 0.9 : 0.45);
    painter.setPen(QPen(border, 1.2));
    painter.setBrush(gradient);
    painter.drawRoundedRect(card, 18, 18);

    const bool compact = width() < 390;
    const bool narrow = width() < 680;
    const bool wide = width() >= 1000;
    const int badgeWidth = compact ? 44 : std::min(narrow ? 150 : 190, 44 + QFontMetrics(font()).horizontalAdvance(
                                                                         professionalAdvertisementLabel(m_language)) + 8);
    QRect badge(rtl ? width() - 12 - badgeWidth : 12, 0, badgeWidth, height());
    painter.setFont(icons::font(22));
    painter.setPen(light ? ZeltoContrast::readableOn(ZeltoColors::accent, ground, 3.2) : ZeltoColors::accent);
    const QRect iconBox(rtl ? badge.right() - 32 : badge.left(), 0, 32, height());
    const double appear = switchAppearance();
    // Only the icon with its dot, and later the message, fade in after a switch; the opacity
    // returns to 1 below so that the label, divider and chip stay solid.
    painter.setOpacity(appear);
    painter.drawText(iconBox, Qt::AlignCenter, QString(QChar(paused ? icons::glyph::pause : icons::glyph::campaign)));
    if (!paused) {
        // Live: a small green dot at the icon's upper end corner.
        const QPointF dot(rtl ? iconBox.center().x() - 10 : iconBox.center().x() + 10, height() / 2.0 - 10);
        painter.setPen(QPen(ground, 1.2));
        painter.setBrush(QColor(0x22, 0xC5, 0x5E));
        painter.drawEllipse(dot, 3.2, 3.2);
        painter.setBrush(Qt::NoBrush);
    }
    painter.setOpacity(1.0);
    if (!compact) {
        QFont labelFont = font();
        labelFont.setBold(true);
        painter.setFont(labelFont);
        painter.setPen(ZeltoContrast::readableOn(ZeltoColors::secondary, ground));
        const QRect labelBox = rtl ? QRect(badge.left(), 0, badge.width() - 40, height())
                                   : QRect(badge.left() + 40, 0, badge.width() - 40, height());
        painter.drawText(labelBox, Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft),
                         painter.fontMetrics().elidedText(professionalAdvertisementLabel(m_language), Qt::ElideRight,
                                                          labelBox.width()));
    }
    const int dividerX = rtl ? badge.left() - 8 : badge.right() + 8;
    painter.setPen(QPen(border, 1));
    painter.drawLine(dividerX, 14, dividerX, height() - 14);

    int chipWidth = 0;
    if (wide) {
        QFont chipFont = font();
        chipFont.setBold(true);
        chipFont.setPointSizeF(chipFont.pointSizeF() * 0.8);
        painter.setFont(chipFont);
        const QString status = professionalAdvertisementStatus(m_language, paused);
        chipWidth = painter.fontMetrics().horizontalAdvance(status) + 30;
        const QRect chip(rtl ? 14 : width() - 14 - chipWidth, height() / 2 - 12, chipWidth, 24);
        const QColor chipColor = paused ? ZeltoColors::accent : QColor(0x22, 0xC5, 0x5E);
        QColor fill = chipColor;
        fill.setAlphaF(0.16);
        painter.setPen(QPen(chipColor, 1));
        painter.setBrush(fill);
        painter.drawRoundedRect(chip, 12, 12);
        painter.setBrush(chipColor);
        // The text stands on the translucent chip, not on the bare card, so its contrast is sought
        // against the chip colour blended at 0.16, the same share as the fill's alpha.
        painter.setPen(QPen(ZeltoContrast::readableOn(chipColor, ZeltoContrast::blend(chipColor, ground, 0.16)), 1));
        painter.drawEllipse(QPoint(chip.left() + 12, chip.center().y() + 1), 3, 3);
        // The left inset of 20 keeps the centred status clear of the dot. With the 6 on the right,
        // the text has 4 pixels more than its measured width.
        painter.drawText(chip.adjusted(20, 0, -6, 0), Qt::AlignCenter, status);
    }

    const QRect area = textArea();
    const QFont textFont = messageFont();
    const QColor ink = light ? QColor(0x10, 0x16, 0x1E) : ZeltoColors::lightText;
    painter.setFont(textFont);
    painter.setPen(ink);
    painter.setClipRect(area);
    // Applies to the still lines and also to the finished layer, so both looks fade in the same
    // way.
    painter.setOpacity(appear);
    if (paused) {
        QTextOption option(Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft));
        option.setTextDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
        option.setWrapMode(QTextOption::NoWrap);
        const QStringList lines = stillLines();
        const int step = lineHeight();
        // Centres the block of lines vertically: three 16 pixel lines in an area 66 high start (66
        // - 48) / 2 = 9 pixels below its top.
        double top = area.top() + (area.height() - double(lines.size() * step)) / 2;
        for (const QString &line : lines) {
            painter.drawText(QRectF(area.left(), top, area.width(), step), line, option);
            top += step;
        }
        return;
    }
    if (area.width() <= 0 || area.height() <= 0)
        return;
    const double offset = stripOffset(progress());
    const double period = textWidth() + gap();
    QTextOption option(Qt::AlignVCenter | Qt::AlignLeft);
    option.setTextDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
    option.setWrapMode(QTextOption::NoWrap);
    // The strip is drawn on a layer of its own whose first and last 4.5 % fade out, so that the
    // letters entering and leaving the area never stand cut at its edges.
    const qreal ratio = devicePixelRatioF();
    // Sized in device pixels to stay sharp on scaled screens: an area of 345 by 50 at a ratio of
    // 1.5 becomes 518 by 75. Setting the ratio on the image lets the drawing below go on using
    // logical coordinates.
    QImage layer((QSizeF(area.size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(ratio);
    layer.fill(Qt::transparent);
    {
        // The inner scope ends this painter before the layer is drawn on the widget.
        QPainter strip(&layer);
        strip.setRenderHint(QPainter::TextAntialiasing);
        strip.setFont(textFont);
        strip.setPen(ink);
        // The second copy follows one period behind the first and has taken its place when the
        // loop wraps, so no jump is seen. The offset counts from the area's left edge, which is
        // the layer's origin.
        for (int copy = 0; copy < 2; ++copy) {
            const QRectF box(offset + copy * period, 0, textWidth(), area.height());
            strip.drawText(box, m_message, option);
        }
        QLinearGradient fade(0, 0, area.width(), 0);
        fade.setColorAt(0, Qt::transparent);
        fade.setColorAt(0.045, Qt::black);
        fade.setColorAt(0.955, Qt::black);
        fade.setColorAt(1, Qt::transparent);
        // DestinationIn multiplies what is already on the layer by the gradient's alpha, so the
        // black stops never show as a colour. In an area 345 wide, each faded edge is about 15.5
        // pixels.
        strip.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        strip.fillRect(QRectF(0, 0, area.width(), area.height()), fade);
    }
    painter.drawImage(area.topLeft(), layer);
}
