// The upper part of the business setup page: language gateway, premium command bar, hero with its
// console and step row, enterprise control rail, signup trust strip, and the page background.

#include "state/app_state.h"
#include "core/format/bidi.h"
#include "core/format/format.h"
#include "core/i18n/zelto_i18n.h"
#include "screens/setup/business_setup_background.h"
#include "screens/setup/business_setup_kit.h"
#include "core/fonts.h"
#include "screens/setup/business_setup_screen.h"
#include "widgets/text.h"
#include "widgets/zelto_brand.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QRadialGradient>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>

#if defined(__GLIBC__)
#include <sys/mman.h>
#endif

using namespace access_kit;
using namespace setup_kit;

namespace {

// The light ink for text on the dark bands, and the dark ink for text on gold, such as the chosen
// language pill.
const QColor kInk{0xF4, 0xF7, 0xFA};
const QColor kDarkInk{0x07, 0x10, 0x19};

// One language pill. The code is compared with m_language and handed to _switchLanguage. The code
// and badge are read as Latin-1 and so must stay ASCII, while nativeName is UTF-8.
struct LanguageOffer {
    const char *code;
    const char *nativeName;
    const char *badge;
};

// The order here is the order of the pills. The console's language count is a separate literal,
// "05" in _heroConsole, and has to be changed together with this table.
const LanguageOffer kLanguages[] = {
    {"ku", "کوردی", "KU"}, {"ar", "العربية", "AR"}, {"fa", "فارسی", "FA"}, {"en", "English", "EN"}, {"tr", "Türkçe", "TR"},
};

// Trough and chunk share one radius; with the console's bar, 8 high and radius 4, both get fully
// round ends. The first arg call fills %1 and %2 together, the second then fills %3 in both
// places.
QString progressStyle(const QColor &color, bool light, int radius)
{
    return QStringLiteral("QProgressBar { border: none; background: %1; border-radius: %3px; }"
                          " QProgressBar::chunk { background: %2; border-radius: %3px; }")
        .arg(light ? QStringLiteral("#F5F7FA") : QStringLiteral("#111C27"), color.name())
        .arg(radius);
}

// An image of the window's size that is drawn once and let go. With glibc its pixels come from
// the system and go straight back to it: a block that large freed through malloc raises the size
// below which malloc keeps freed blocks on its heaps, and the heaps of the lists read next grow.
QImage passingImage(const QSize &size)
{
#if defined(__GLIBC__)
    // What the image's cleanup needs: munmap wants the length as well as the address, but QImage
    // hands its cleanup function a single pointer.
    struct Mapping
    {
        void *at;
        size_t bytes;
    };
    // Four bytes a pixel, widened before the multiplication so that a large image can't overflow
    // int. An image of 1920 by 1080 gives 7680 bytes a line and 8,294,400 in all.
    const qsizetype bytesPerLine = qsizetype(size.width()) * 4;
    const size_t bytes = size_t(bytesPerLine) * size_t(size.height());
    // mmap refuses a length of zero, so an empty size goes on to the plain QImage below.
    if (bytes > 0) {
        void *at = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (at != MAP_FAILED) {
            // QImage uses this memory in place and doesn't copy it. The cleanup function runs once
            // the last image sharing the pixels is gone, so the mapping lives exactly as long as
            // they are needed.
            return QImage(
                static_cast<uchar *>(at), size.width(), size.height(), bytesPerLine,
                QImage::Format_ARGB32_Premultiplied,
                [](void *info) {
                    // Takes the record back from the image, so it is deleted after the pixels have
                    // been unmapped.
                    const std::unique_ptr<Mapping> mapping(static_cast<Mapping *>(info));
                    munmap(mapping->at, mapping->bytes);
                },
                new Mapping{at, bytes});
        }
    }
#endif
    // Reached without glibc, for an empty size and when the mapping failed. These pixels start
    // uninitialised, so the caller has to fill the image before drawing on it.
    return QImage(size, QImage::Format_ARGB32_Premultiplied);
}

} // namespace

// ---- Background ----

QList<ZeltoSetupGridPainter::GridLine> ZeltoSetupGridPainter::lines(const QSizeF &size)
{
    // Both directions start at 0 and include a line that falls exactly on the far edge. A size of
    // 100 by 50 gives vertical lines at 0, 42 and 84 and horizontal ones at 0 and 42.
    QList<GridLine> result;
    // The opacities are rounded to whole alpha steps: 0.022 * 255 + 0.5 is 6.11, so gold gets 6,
    // and 0.018 * 255 + 0.5 is 5.09, so white gets 5.
    const QColor gold(0xD8, 0xA3, 0x3E, int(0.022 * 255 + 0.5));
    const QColor white(255, 255, 255, int(0.018 * 255 + 0.5));
    const auto add = [&](int index, const QLineF &line) {
        // The index starts again at 0 for each direction, so the gold lines lie at 0, 168, 336 and
        // so on, both across and down.
        const bool major = index % 4 == 0;
        result.append({line, major ? gold : white, major ? 0.8 : 0.6});
    };
    // Each position is worked out from the index and not summed up step by step, so no rounding
    // error builds up over a wide area.
    for (int i = 0; i * spacing <= size.width(); ++i)
        add(i, QLineF(i * spacing, 0, i * spacing, size.height()));
    for (int i = 0; i * spacing <= size.height(); ++i)
        add(i, QLineF(0, i * spacing, size.width(), i * spacing));
    return result;
}

void ZeltoSetupGridPainter::paint(QPainter &painter, const QSizeF &size)
{
    // Lines are painted in list order, so where they cross the horizontal ones lie over the
    // vertical ones. The widths are below one unit and rely on the antialiasing that the caller
    // has switched on.
    for (const GridLine &grid : lines(size)) {
        painter.setPen(QPen(grid.color, grid.width));
        painter.drawLine(grid.line);
    }
}

SignupBackground::SignupBackground(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("signupBackground"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

// The first paint for a size draws the backdrop into an image, stores it as runs through keep()
// and shows the image directly. Later paints at that size rebuild just the exposed pixels from the
// runs through row(). A new size or pixel ratio starts over.
void SignupBackground::paintEvent(QPaintEvent *event)
{
    // Drawn once for a size: the page above it is drawn again on every change and scroll, and the
    // backdrop's gradients over the whole window cost more than the page itself.
    const qreal ratio = devicePixelRatioF();
    // The size in device pixels, rounded: 801 points at a ratio of 1.25 are 1001.25, which gives
    // 1001 pixels.
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    // In logical points. At a ratio of 1.5 an exposed strip from x 3 with width 5 spans 4.5 to 12
    // in device pixels, which the aligned rectangle widens to pixels 4 to 11. Cutting it to the
    // backdrop keeps later reads inside the kept rows.
    const QRect exposed = event->rect();
    // Every device pixel the exposed area touches, each from its own pixel of the backdrop.
    const QRect source = QRectF(QPointF(exposed.topLeft()) * ratio, QSizeF(exposed.size()) * ratio).toAlignedRect()
        & QRect(QPoint(), pixels);
    // Both are compared because the same pixel count can come from different ratios: 1000 points
    // at 1.0 and 500 points at 2.0 are both 1000 pixels, but the grid and glows are laid out in
    // points and so look different.
    if (m_pixels != pixels || m_ratio != ratio) {
        QImage drawn = passingImage(pixels);
        // Must come before the painter is opened: draw() works in logical points, and the ratio is
        // what scales them to this image's pixels.
        drawn.setDevicePixelRatio(ratio);
        // The layers of draw() are blended over what is already there, so the image has to start
        // from a known state.
        drawn.fill(Qt::transparent);
        {
            // The inner block ends the painter, so drawing is finished before keep() reads the
            // pixels.
            QPainter painter(&drawn);
            draw(painter);
        }
        // From here on the runs belong to this size and ratio. row() checks no bounds itself, so
        // m_pixels must describe the same image that the runs were taken from.
        keep(drawn);
        m_pixels = pixels;
        m_ratio = ratio;
        // The whole image is still at hand, so this paint copies from it and doesn't rebuild
        // anything from runs. Dividing by the ratio turns the device pixel back into the logical
        // point the painter expects.
        if (!source.isEmpty()) {
            QPainter painter(this);
            painter.drawImage(QPointF(source.topLeft()) / ratio, drawn, source);
        }
        // The image is let go here; what stays for later paints is the runs.
        return;
    }
    // Also keeps the band height below from dividing by a width of zero. For a source 1920 pixels
    // wide a row takes 7680 bytes, so 96 KiB hold 12 rows; a row wider than the whole block still
    // gets a band of one.
    if (source.isEmpty())
        return;
    // Made again in bands of rows, each a small block.
    const int bandRows = std::max(1, (96 * 1024) / (source.width() * 4));
    // Opaque pixels are the same bits in either format, and are put down without blending.
    QImage band(source.width(), std::min(bandRows, source.height()),
                m_opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    // With the widget's own ratio on the band, one pixel of the band lands on one device pixel and
    // nothing is scaled.
    band.setDevicePixelRatio(ratio);
    QPainter painter(this);
    // bottom() is the last row itself, not one past it, hence the <= here and the + 1 in the next
    // line.
    for (int top = source.top(); top <= source.bottom(); top += bandRows) {
        // The last band may be shorter: 30 rows in bands of 12 are put down as 12, 12 and 6.
        const int rows = std::min(bandRows, source.bottom() + 1 - top);
        for (int i = 0; i < rows; ++i)
            row(top + i, source.left(), source.width(), reinterpret_cast<QRgb *>(band.scanLine(i)));
        // The source rectangle is limited to the rows just filled, because in a shorter last band
        // the rows below still hold pixels of the band before.
        painter.drawImage(QPointF(source.left(), top) / ratio, band, QRect(0, 0, source.width(), rows));
    }
}

// Goes over the image twice with the same walk: first to count the runs and note where each row
// begins, then to store them. It replaces m_rows, m_runs and m_opaque together, and row() needs
// the three to come from one image.
void SignupBackground::keep(const QImage &drawn)
{
    // Counted first and made once: blocks that grow and move would be freed on the way.
    const int width = drawn.width();
    // Calls take once for each stretch of equal pixels in a row, with one past its last pixel and
    // its colour. A row of colours A A B gives (2, A) and (3, B), so the last end is always the
    // width. Runs don't carry over into the next row.
    const auto eachRun = [&](int y, const auto &take) {
        const QRgb *pixel = reinterpret_cast<const QRgb *>(drawn.constScanLine(y));
        for (int x = 0; x < width;) {
            const QRgb colour = pixel[x];
            // x moves on before the bound is tested, so each run is at least one pixel long and
            // the pixel past the row's end is never read.
            while (++x < width && pixel[x] == colour) { }
            take(x, colour);
        }
    };
    // One entry more than there are rows, so that row y can take entry y + 1 as its end without a
    // special case for the last row.
    m_rows.assign(size_t(drawn.height()) + 1, 0);
    qsizetype runs = 0;
    for (int y = 0; y < drawn.height(); ++y) {
        // The runs counted so far are the index at which this row's first run will be stored. With
        // 3 runs in row 0 and 5 in row 1, the entries become 0, 3 and 8.
        m_rows[size_t(y)] = runs;
        eachRun(y, [&](int, QRgb) { ++runs; });
    }
    m_rows.back() = runs;
    // A fresh vector and not clear(), which would hold on to the old block. The old runs are freed
    // before the new block is asked for, so the two don't take up memory at the same time.
    m_runs = std::vector<Run>();
    // The count comes from the same walk over the same pixels, so the push_back calls below never
    // have to move the block.
    m_runs.reserve(size_t(runs));
    // Starts true and drops to false at the first run that isn't fully opaque. paintEvent picks
    // the band's pixel format by it, and a format without alpha would lose any transparency.
    m_opaque = true;
    for (int y = 0; y < drawn.height(); ++y) {
        eachRun(y, [&](int end, QRgb colour) {
            m_runs.push_back({end, colour});
            m_opaque = m_opaque && qAlpha(colour) == 255;
        });
    }
}

// Writes width pixels of row y, from column left on, into the caller's buffer. The row must lie in
// the kept image, left + width must not go past its width, and the buffer must hold width pixels.
// None of this is checked here; paintEvent sees to it by cutting its source to the backdrop.
void SignupBackground::row(int y, int left, int width, QRgb *into) const
{
    // This row's runs are the half-open range from its own entry to the next row's.
    const auto first = m_runs.cbegin() + m_rows[size_t(y)];
    const auto last = m_runs.cbegin() + m_rows[size_t(y) + 1];
    // Finds the first run that ends after left, which is the one containing it. With ends at 10,
    // 11 and 50 and left at 10, the first run is passed over, since its end is already outside it,
    // and the one ending at 11 is taken.
    auto run = std::upper_bound(first, last, left, [](int x, const Run &run) { return x < run.end; });
    // Each turn fills one run's share and moves to the next. With ends 10, 11 and 50, a start at 8
    // and a width of 5, it writes two pixels of the first run, one of the second and two of the
    // third.
    for (int x = left; x < left + width; ++run) {
        const int end = std::min(run->end, left + width);
        // The buffer begins at column left, so positions in the row are shifted by it. The end has
        // been cut to the requested width, so a long last run can't write past the buffer.
        std::fill(into + (x - left), into + (end - left), run->colour);
        x = end;
    }
}

// Paints in logical points from the back to the front: base gradient, grid, glows, vignette. The
// order matters because each layer is blended over the ones before, so the vignette also darkens
// the grid and the glows.
void SignupBackground::draw(QPainter &painter)
{
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = rect();
    QLinearGradient base(area.topLeft(), area.bottomLeft());
    base.setColorAt(0, QColor(0x07, 0x0A, 0x10));
    base.setColorAt(0.48, QColor(0x05, 0x07, 0x0B));
    base.setColorAt(1, QColor(0x09, 0x0C, 0x12));
    painter.fillRect(area, base);
    ZeltoSetupGridPainter::paint(painter, area.size());
    // Glows placed against the physical edges, whatever the text direction.
    const auto glow = [&](const QRectF &box, const QColor &color) {
        // The gradient's radius is half the box's width, so it ends exactly on the ellipse's rim
        // just for square boxes. All three boxes below are square.
        QRadialGradient gradient(box.center(), box.width() / 2);
        gradient.setColorAt(0, color);
        // The rim has the glow's own colour at alpha 0, so the edge of the ellipse meets the
        // backdrop without a visible step.
        QColor clear = color;
        clear.setAlpha(0);
        gradient.setColorAt(1, clear);
        painter.setPen(Qt::NoPen);
        painter.setBrush(gradient);
        painter.drawEllipse(box);
    };
    const double w = area.width();
    // Measured from the right edge: the box ends 120 points beyond it. At a width of 1280 it spans
    // 840 to 1400, and its top lies 220 above the area, so part of the glow is cut off by the
    // corner.
    glow(QRectF(w + 120 - 560, -220, 560, 560), QColor(0xD8, 0xA3, 0x3E, 46));
    // Measured from the left edge, from -210 to 310, whatever the width.
    glow(QRectF(-210, 420, 520, 520), QColor(0x4B, 0x8F, 0xFF, 36));
    // This box starts 980 points down, so a widget no taller than that shows nothing of it.
    glow(QRectF(w + 190 - 470, 980, 470, 470), QColor(0x8D, 0x6C, 0xFF, 34));
    // The shorter side sets the reach. At 1280 by 800 the radius is 920: clear up to 0.45 of it,
    // 414 points from the middle of the top edge, then darker up to alpha 71 at 920. Beyond the
    // radius the last colour goes on.
    const double radius = 1.15 * std::min(area.width(), area.height());
    QRadialGradient vignette(QPointF(area.center().x(), 0), radius);
    vignette.setColorAt(0, QColor(0, 0, 0, 0));
    vignette.setColorAt(0.45, QColor(0, 0, 0, 0));
    vignette.setColorAt(1, QColor(0, 0, 0, int(0.28 * 255)));
    painter.fillRect(area, vignette);
}

// The level is the line's distance from the widget's top, in logical points. It isn't checked
// against the height, so the owner must make the widget taller than that.
SetupStepLine::SetupStepLine(int level, QWidget *parent) : QWidget(parent), m_level(level)
{
    setObjectName(QStringLiteral("stepLine"));
    setMinimumWidth(8);
    // The width hint is ignored, so the row's stretch factors decide the length; the minimum above
    // keeps a short piece in a narrow row.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void SetupStepLine::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(QPen(QColor(0xD8, 0xA3, 0x3E, int(0.30 * 255)), 1));
    // Half a point further down is the middle of the row, so a pen of width 1 covers that row and
    // doesn't straddle two.
    painter.drawLine(QPointF(0, m_level + 0.5), QPointF(width(), m_level + 0.5));
}

// ---- Language gateway ----

QWidget *BusinessSetupScreen::_languageGateway(bool wide)
{
    QFrame *band = darkBand("languageGateway", 22, m_column ? m_column->parentWidget() : nullptr);
    auto *split = new showcase::SplitLayout(790, 1, 1, 16, 12, band);
    split->setContentsMargins(wide ? 18 : 13, 14, wide ? 18 : 13, 14);

    auto *titleBlock = new QWidget(band);
    auto *titleRow = new QHBoxLayout(titleBlock);
    titleRow->setContentsMargins(0, 0, 0, 0);
    titleRow->setSpacing(12);
    titleRow->addWidget(goldSquare(glyph::translate, 40, titleBlock), 0, Qt::AlignTop);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    // shown() takes its texts as Kurdish, Arabic, English, Persian. That differs from
    // ZeltoI18n::pick further down, which has Persian before English, so texts can't be moved from
    // one to the other unchanged.
    titles->addWidget(label(shown(QStringLiteral("زمانەکەت هەڵبژێرە"), QStringLiteral("اختر لغتك"), QStringLiteral("Choose your language"),
                                  QStringLiteral("زبان خود را انتخاب کنید")),
                            titleBlock, pt(12.5), true, kInk));
    titles->addWidget(label(shown(QStringLiteral("پێش دەستپێکردن، زمانی سیستەم دیاری بکە."), QStringLiteral("حدد لغة النظام قبل البدء."),
                                  QStringLiteral("Select the system language before you begin."),
                                  QStringLiteral("پیش از شروع، زبان سیستم را انتخاب کنید.")),
                            titleBlock, pt(8.6), false, kGrey));
    titleRow->addLayout(titles, 1);

    auto *choices = new QWidget(band);
    choices->setObjectName(QStringLiteral("languageChoices"));
    auto *flow = new showcase::FlowLayout(7, 7, choices);
    flow->setAlignEnd(true);
    // The native names hold non-Latin letters and need fromUtf8, unlike the two ASCII fields.
    for (const LanguageOffer &offer : kLanguages)
        flow->addWidget(_languageChoice(QString::fromLatin1(offer.code), QString::fromUtf8(offer.nativeName), QString::fromLatin1(offer.badge),
                                        choices));
    split->setParts(titleBlock, choices);
    // Read after the pills have been added, since the hint depends on them.
    split->setFixedEndWidth(flow->sizeHint().width());
    return band;
}

QWidget *BusinessSetupScreen::_languageChoice(const QString &code, const QString &nativeName, const QString &badge,
                                              QWidget *parent)
{
    // The chosen state is fixed when the pill is built. After a switch the pills have to be built
    // again, and m_previousLanguage then tells which of them should animate.
    const bool selected = code == m_language;
    auto *choice = new QPushButton(parent);
    // The code in the name gives each pill its own name, such as languageChoice_ku.
    choice->setObjectName(QStringLiteral("languageChoice_") + code);
    choice->setProperty("selected", selected);
    choice->setCursor(Qt::PointingHandCursor);
    choice->setAccessibleName(nativeName);
    // A click keeps the keyboard focus where it is; the switch itself takes it when it changes the language.
    choice->setFocusPolicy(Qt::TabFocus);
    const bool light = lightTheme();
    // The pill passes between its plain and selected looks in 220 ms when the language changes.
    const auto look = [choice, light](double selectedness) {
        const QColor plain = light ? QColor(245, 247, 250, 184) : QColor(17, 28, 39, 184);
        const auto mix = [selectedness, plain](const QColor &gold) {
            // A straight mix rounded to the nearest step. In the dark theme the red of the first
            // stop goes from 17 to 240, so halfway is 128.5, which becomes 129. Alpha goes from
            // 184 to 255 in the same way.
            const auto channel = [selectedness](int a, int b) { return int(std::lround(a + (b - a) * selectedness)); };
            return QColor(channel(plain.red(), gold.red()), channel(plain.green(), gold.green()), channel(plain.blue(), gold.blue()),
                          channel(plain.alpha(), 255));
        };
        // The border isn't mixed but changes at the halfway point.
        const QColor border = selectedness >= 0.5 ? QColor(0xF0, 0xC6, 0x6D) : (light ? QColor(0xE3, 0xE8, 0xEF) : QColor(0x2A, 0x35, 0x44));
        choice->setStyleSheet(QStringLiteral("QPushButton { background: qlineargradient(x1:0,y1:0,x2:1,y2:0, stop:0 %1, stop:1 %2);"
                                             " border: 1px solid %3; border-radius: 16px; }"
                                             " QPushButton:hover { border: 1px solid #D8A33E; }")
                                  .arg(rgba(mix(QColor(0xF0, 0xC6, 0x6D)), mix(QColor(0xF0, 0xC6, 0x6D)).alpha()),
                                       rgba(mix(QColor(0xD8, 0xA3, 0x3E)), mix(QColor(0xD8, 0xA3, 0x3E)).alpha()), border.name()));
    };
    const bool leaving = code == m_previousLanguage;
    // On a first build there is no previous language, so the chosen pill appears at once without a
    // transition.
    const bool arriving = selected && !m_previousLanguage.isEmpty();
    // Sets the final look straight away, so a pill that doesn't animate is already complete.
    look(selected ? 1.0 : 0.0);
    // The texts are read on the gold of a chosen pill (its darker end), else on the plain fill.
    setGround(choice, selected ? QColor(0xD8, 0xA3, 0x3E) : (light ? QColor(245, 247, 250, 184) : QColor(17, 28, 39, 184)));
    if (leaving || arriving) {
        // A child of the pill, so a rebuild that deletes the pill in the middle of the transition
        // takes the animation with it.
        auto *animation = new QVariantAnimation(choice);
        animation->setDuration(220);
        animation->setStartValue(leaving ? 1.0 : 0.0);
        animation->setEndValue(leaving ? 0.0 : 1.0);
        // With the pill as the receiver, the connection ends when the pill is deleted, and look()
        // never touches a dead button.
        connect(animation, &QVariantAnimation::valueChanged, choice, [look](const QVariant &value) { look(value.toDouble()); });
        animation->start(QAbstractAnimation::DeleteWhenStopped);
    }
    auto *row = new QHBoxLayout(choice);
    row->setContentsMargins(6, 5, 12, 5);
    row->setSpacing(7);
    const QColor badgeInk = selected ? kDarkInk : kGold;
    QLabel *badgeLabel = latinLabel(badge, choice, 7.5, true, badgeInk);
    badgeLabel->setAlignment(Qt::AlignCenter);
    badgeLabel->setFixedSize(26, 22);
    // The sheet leaves %1 open for the ink, so the badge's fill and round corners stay in place
    // when setInk writes the colour.
    setInk(badgeLabel, badgeInk, inkMinimum(7.5),
           QStringLiteral("color: %1; background: ")
               + (selected ? QStringLiteral("rgba(7,16,25,40)") : QStringLiteral("rgba(216,163,62,36)"))
               + QStringLiteral("; border-radius: 7px;"));
    row->addWidget(badgeLabel);
    // The direction follows the language the pill offers, not the one the page is shown in, so
    // English still reads left to right on a Kurdish page.
    const bool rtlName = ZeltoI18n::isRtlLanguage(code);
    QLabel *name = label(nativeName, choice, code == QLatin1String("fa") ? 10.8 : 9.2, true,
                         selected ? kDarkInk : (light ? QColor(0x11, 0x11, 0x11) : kInk), false);
    name->setObjectName(QStringLiteral("languageName"));
    name->setLayoutDirection(rtlName ? Qt::RightToLeft : Qt::LeftToRight);
    // Each name in its own language's face: Naskh for Kurdish and Arabic, the Persian face for
    // Persian, the Latin display face for English and Turkish.
    QFont face = name->font();
    face.setFamilies(fonts::resolvedFamilies(code == QLatin1String("fa")                                   ? QStringLiteral("MjFarsiSimple")
                                             : (code == QLatin1String("en") || code == QLatin1String("tr")) ? QStringLiteral("CabinetGrotesk")
                                                                                                            : QStringLiteral("NotoNaskhArabic")));
    name->setFont(face);
    row->addWidget(name);
    // The mark makes a chosen pill wider than a plain one, so the width of the whole row depends
    // on which language is chosen.
    if (selected) {
        QLabel *check = icons::label(glyph::checkCircle, kDarkInk, 15, choice);
        inkIcon(check, kDarkInk);
        row->addWidget(check);
    }
    // The labels cover the button and would take the pointer from it. This has to come after the
    // last label, the check mark included, because a child added later would be missed.
    for (QWidget *child : choice->findChildren<QWidget *>())
        child->setAttribute(Qt::WA_TransparentForMouseEvents);
    // A push button works out its size hint from its own text and icon, which are empty here, and
    // not from a layout inside it. Without this minimum the pill could be smaller than its labels.
    choice->setMinimumSize(row->sizeHint());
    // A copy for the handler, since code is a reference that may no longer be valid when the click
    // comes.
    const QString chosen = code;
    connect(choice, &QPushButton::clicked, this, [this, chosen] { _switchLanguage(chosen); });
    return choice;
}

// ---- Premium command bar ----

QWidget *BusinessSetupScreen::_commandBadge(char16_t icon, const QString &text, const QColor &accent, QWidget *parent)
{
    // Persian gets larger point sizes, here 8.2 in place of 7.1. The command bar's titles and
    // readiness text do the same.
    const bool fa = m_language == QLatin1String("fa");
    auto *badge = new QFrame(parent);
    badge->setObjectName(QStringLiteral("commandBadge"));
    // The selector names the frame, so its fill and border don't spread to the icon and text
    // inside.
    badge->setStyleSheet(QStringLiteral("QFrame#commandBadge { background: %1; border: 1px solid %2; border-radius: 12px; }")
                             .arg(rgba(accent, 24), rgba(accent, 80)));
    // Maximum keeps the badge from growing wider than its content in a roomy row.
    badge->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    auto *row = new QHBoxLayout(badge);
    row->setContentsMargins(9, 4, 10, 4);
    row->setSpacing(5);
    row->addWidget(icons::label(icon, accent, 13, badge));
    row->addWidget(label(text, badge, pt(fa ? 8.2 : 7.1), true, accent, false));
    return badge;
}

// Builds the title on one side and the status badges on the other. Three badges are fixed texts;
// the fourth, the readiness badge, is updated by a callback handed to live() that gets the number
// of completed steps.
QWidget *BusinessSetupScreen::_premiumCommandBar(bool wide)
{
    const bool fa = m_language == QLatin1String("fa");
    QFrame *bar = darkBand("premiumCommandBar", 20, m_column ? m_column->parentWidget() : nullptr);
    auto *split = new showcase::SplitLayout(760, 1, 1, 14, 10, bar);
    split->setContentsMargins(wide ? 18 : 13, 11, wide ? 18 : 13, 11);

    auto *titleBlock = new QWidget(bar);
    auto *titleRow = new QHBoxLayout(titleBlock);
    titleRow->setContentsMargins(0, 0, 0, 0);
    titleRow->setSpacing(11);
    titleRow->addWidget(goldSquare(glyph::award, 38, titleBlock), 0, Qt::AlignVCenter);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(1);
    titles->addWidget(label(shown(QStringLiteral("زەلتۆ زوزوزوڤا پڕۆفیشناڵ"), QStringLiteral("زيلتو زوزوزوفا الاحترافي"),
                                  QStringLiteral("ZELTO ZUZOZUVA PROFESSIONAL"), QStringLiteral("زێلتۆ زوزوزوڤا حرفهای")),
                            titleBlock, pt(fa ? 10.6 : 9.5), true, kGold));
    titles->addWidget(label(shown(QStringLiteral("کۆنسۆڵی دەستپێکردنی کاروبار"), QStringLiteral("وحدة تهيئة الأعمال"),
                                  QStringLiteral("BUSINESS INITIALIZATION CONSOLE"), QStringLiteral("کنسول راهاندازی کسبوکار")),
                            titleBlock, pt(fa ? 8.7 : 7.4), false, kGrey));
    titleRow->addLayout(titles, 1);

    auto *pills = new QWidget(bar);
    auto *flow = new showcase::FlowLayout(7, 7, pills);
    flow->setAlignEnd(true);
    flow->addWidget(_commandBadge(glyph::darkMode,
                                  shown(QStringLiteral("ڕووکارى تاریک"), QStringLiteral("الوضع الداكن"), QStringLiteral("DARK MODE"),
                                        QStringLiteral("حالت تیره")),
                                  kPurple, pills));
    flow->addWidget(_commandBadge(glyph::security,
                                  shown(QStringLiteral("ناوەندی پارێزراو"), QStringLiteral("نواة آمنة"), QStringLiteral("SECURE CORE"),
                                        QStringLiteral("هسته امن")),
                                  kGreen, pills));
    flow->addWidget(_commandBadge(glyph::offlineBolt,
                                  shown(QStringLiteral("ئامادەی کارکردنی ئۆفلاین"), QStringLiteral("جاهز دون اتصال"),
                                        QStringLiteral("OFFLINE READY"), QStringLiteral("آماده آفلاین")),
                                  kBlue, pills));
    // The readiness badge follows the form.
    auto *readiness = new QFrame(pills);
    readiness->setObjectName(QStringLiteral("readinessBadge"));
    readiness->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    auto *row = new QHBoxLayout(readiness);
    row->setContentsMargins(9, 4, 10, 4);
    row->setSpacing(5);
    QLabel *icon = icons::label(glyph::tune, kGold, 13, readiness);
    row->addWidget(icon);
    // pick() takes Kurdish, Arabic, Persian, English, Turkish, an order of its own. The word is
    // worked out once and kept by the callback, so it stays in the language the bar was built in.
    const QString word = fixedLabel(ZeltoI18n::pick(QStringLiteral("ئامادە"), QStringLiteral("جاهز"), QStringLiteral("آماده"),
                                                    QStringLiteral("READY"), QStringLiteral("HAZIR"), m_language),
                                    QStringLiteral("HAZIR"));
    // Built with 100 percent, the longest value, so that the next line can reserve room for it.
    QLabel *text = label(word + QLatin1Char(' ') + percentShown(100), readiness, pt(fa ? 8.5 : 7.5), true, kGold, false);
    text->setObjectName(QStringLiteral("commandReadiness"));
    // Holds the width of the 100 percent text, so the badge doesn't change size and push the
    // others about as the number grows.
    text->setMinimumWidth(text->sizeHint().width());
    row->addWidget(text);
    flow->addWidget(readiness);
    // The callback may be called after the bar has been deleted in a rebuild. These pointers turn
    // null with their widgets, and the callback then returns without doing anything.
    QPointer<QLabel> iconGuard(icon), textGuard(text);
    QPointer<QFrame> frameGuard(readiness);
    live([iconGuard, textGuard, frameGuard, word](int steps) {
        if (!iconGuard || !textGuard || !frameGuard)
            return;
        // Green and the verified mark are for exactly 100 percent; anything below stays gold with
        // the tune icon.
        const int percent = readinessPercent(steps);
        const bool complete = percent == 100;
        const QColor accent = complete ? kGreen : kGold;
        icons::setLabelGlyph(iconGuard, complete ? glyph::verified : glyph::tune, accent, 13);
        textGuard->setText(format::isolateNumbers(word + QLatin1Char(' ') + percentShown(percent)));
        // The minimum contrast depends on the text size, so it is read from the label's own font,
        // which differs for Persian.
        setInk(textGuard, accent, inkMinimum(textGuard->font().pointSizeF()));
        frameGuard->setProperty("complete", complete);
        restyle(frameGuard, QStringLiteral("QFrame#readinessBadge { background: %1; border: 1px solid %2; border-radius: 12px; }")
                                .arg(rgba(accent, 24), rgba(accent, 90)));
    });
    split->setParts(titleBlock, pills);
    // Taken while the readiness text still has its reserved width, so the space suits the finished
    // state too.
    split->setFixedEndWidth(flow->sizeHint().width());
    return bar;
}

// ---- Hero ----

QWidget *BusinessSetupScreen::_heroSignal(char16_t icon, const QString &text, const QColor &accent, QWidget *parent)
{
    return showcase::statusPill(icon, text, accent, false, parent);
}

// The hero's text side, stacked from the top: brand mark, headline, a sentence on what the program
// covers, and a row of signal pills that wraps when it is narrow. Nothing in it follows the form,
// so it registers no callback.
QWidget *BusinessSetupScreen::_heroNarrative(bool wide, QWidget *parent)
{
    auto *narrative = new QWidget(parent);
    narrative->setObjectName(QStringLiteral("heroNarrative"));
    auto *column = new QVBoxLayout(narrative);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto *brand = new QHBoxLayout;
    brand->setSpacing(12);
    // Made without a parent: adding the brand row to the column below gives it to the narrative
    // widget, which then owns it.
    auto *mark = new ZeltoBrandLogo(64, false);
    mark->setObjectName(QStringLiteral("heroBrandMark"));
    brand->addWidget(mark);
    auto *caption = new QVBoxLayout;
    caption->setSpacing(0);
    caption->addWidget(latinLabel(QStringLiteral("ZELTO ZUZOZUVA"), narrative, 11, true, kGold));
    caption->addWidget(captionLabel(fixedLabel(QStringLiteral("PROFESSIONAL"), QStringLiteral("PROFESYONEL")), narrative, 8.5, true, kGold));
    brand->addLayout(caption);
    brand->addStretch(1);
    column->addLayout(brand);
    QLabel *headline = label(shown(QStringLiteral("کۆماندی تەواوی کاروبارەکەت، لە یەک داشبۆرددا."),
                                   QStringLiteral("قيادة أعمالك بالكامل من لوحة تحكم واحدة."),
                                   QStringLiteral("Run your entire business from one command center."),
                                   QStringLiteral("مدیریت کامل کسبوکار از یک داشبورد.")),
                             narrative, pt(wide ? 30 : 23) * 0.75, true, kInk);
    headline->setObjectName(QStringLiteral("heroHeadline"));
    column->addWidget(headline);
    column->addWidget(label(shown(QStringLiteral("ناسنامە، حسابداری، فرۆشتن، کۆگا و پاراستن بە یەک workflow ـی خێرا و یەکگرتوو."),
                                  QStringLiteral("الهوية والمحاسبة والمبيعات والمخزون والأمان ضمن مسار سريع ومتكامل."),
                                  QStringLiteral("Identity, accounting, sales, inventory and security in one connected workflow."),
                                  QStringLiteral("هویت، حسابداری، فروش، انبار و امنیت در یک گردش کار یکپارچه.")),
                            narrative, pt(10), false, kGrey));
    auto *signals = new QWidget(narrative);
    auto *flow = new showcase::FlowLayout(8, 8, signals);
    flow->addWidget(_heroSignal(glyph::pointOfSale, QStringLiteral("POS"), kGold, signals));
    flow->addWidget(_heroSignal(glyph::inventory, shown(QStringLiteral("کۆگا"), QStringLiteral("المخزون"), QStringLiteral("INVENTORY")), kBlue,
                                signals));
    flow->addWidget(_heroSignal(glyph::wallet, shown(QStringLiteral("صندوق"), QStringLiteral("المحافظ"), QStringLiteral("WALLETS")), kGreen,
                                signals));
    flow->addWidget(_heroSignal(glyph::analytics, shown(QStringLiteral("ڕاپۆرت"), QStringLiteral("التقارير"), QStringLiteral("REPORTS")),
                                kPurple, signals));
    column->addWidget(signals);
    // Takes up the spare height, so the text stays at the top when the console beside it is
    // taller.
    column->addStretch(1);
    return narrative;
}

// Builds one tile of the console. The name becomes the object name of the value label, and
// _heroConsole looks the label up by it to change the number, so both places must use the same
// string.
QWidget *BusinessSetupScreen::_consoleMetric(const char *name, const QString &value, const QString &text, char16_t icon,
                                             const QColor &accent, QWidget *parent)
{
    QFrame *tile = showcase::tintedFrame(accent, 14, 26, 70, parent);
    auto *row = new QHBoxLayout(tile);
    row->setContentsMargins(10, 8, 10, 8);
    row->setSpacing(8);
    QLabel *iconLabel = icons::label(icon, accent, 18, tile);
    inkIcon(iconLabel, accent);
    row->addWidget(iconLabel);
    auto *stack = new QVBoxLayout;
    stack->setSpacing(0);
    QLabel *valueLabel = latinLabel(value, tile, 12, true, accent);
    valueLabel->setObjectName(QString::fromLatin1(name));
    stack->addWidget(valueLabel);
    // The caption may be cut short with an ellipsis in a narrow tile, while the value above it is
    // an ordinary label.
    auto *caption = new showcase::ElidedLabel(text, tile);
    QFont font = caption->font();
    font.setPointSizeF(pt(7.2));
    caption->setFont(font);
    setInk(caption, kGrey, inkMinimum(pt(7.2)));
    stack->addWidget(caption);
    row->addLayout(stack, 1);
    return tile;
}

// Builds the readiness panel and registers a callback that keeps its border, icon, percentage, bar
// and first two tiles in step with the number of completed steps, out of 8.
QWidget *BusinessSetupScreen::_heroConsole(QWidget *parent)
{
    // One sheet for both the first styling and the updates, so the two differ in nothing but the
    // accent.
    const auto consoleSheet = [](const QColor &accent) {
        return QStringLiteral("QFrame#heroConsole { background: #070C13; border: 1px solid %1; border-radius: 24px; }")
            .arg(rgba(accent, 110));
    };
    auto *console = new QFrame(parent);
    console->setObjectName(QStringLiteral("heroConsole"));
    // Its border follows the form (below); it is given now, while nothing in it is styled yet.
    console->setStyleSheet(consoleSheet(readinessPercent(_setupCompletedSteps()) == 100 ? kGreen : kGold));
    auto *column = new QVBoxLayout(console);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    auto *head = new QHBoxLayout;
    head->setSpacing(10);
    QLabel *icon = showcase::iconSquare(glyph::dashboard, kGold, 40);
    icon->setObjectName(QStringLiteral("consoleIcon"));
    head->addWidget(icon);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(1);
    QLabel *title = label(shown(QStringLiteral("کۆنسۆڵی ئامادەکردن"), QStringLiteral("وحدة جاهزية النظام"), QStringLiteral("WORKSPACE READINESS")),
                          console, pt(9.5), true, kGold, false);
    title->setObjectName(QStringLiteral("consoleTitle"));
    titles->addWidget(title);
    QLabel *subtitle = label(shown(QStringLiteral("Live setup status"), QStringLiteral("حالة الإعداد المباشرة"), QStringLiteral("Live setup status")),
                             console, pt(7.6), false, kGrey, false);
    // Left to right in all languages, Arabic included.
    subtitle->setLayoutDirection(Qt::LeftToRight);
    titles->addWidget(subtitle);
    head->addLayout(titles, 1);
    QLabel *percent = latinLabel(percentShown(100), console, 22, true, kGold);
    percent->setObjectName(QStringLiteral("consoleReadiness"));
    // Reserves the width of 100 percent, so the heading beside it doesn't move as the number
    // changes.
    percent->setMinimumWidth(percent->sizeHint().width());
    percent->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    head->addWidget(percent);
    column->addLayout(head);
    auto *progress = new QProgressBar(console);
    progress->setObjectName(QStringLiteral("consoleProgress"));
    // The range is the number of steps, so the callback can pass the count on as it is, without
    // turning it into a percentage.
    progress->setRange(0, 8);
    progress->setTextVisible(false);
    progress->setFixedHeight(8);
    column->addWidget(progress);

    auto *metrics = new QWidget(console);
    auto *grid = new showcase::TileGridLayout({{0, 2}}, 8, metrics);
    // Starting values for a form with nothing done. The callback replaces this and the remaining
    // count; the languages and offline tiles keep the texts given here.
    const QString n = QStringLiteral("0/8");
    grid->addWidget(_consoleMetric("consoleMetric_complete", n,
                                   shown(QStringLiteral("تەواوکراو"), QStringLiteral("مكتمل"), QStringLiteral("COMPLETE")), glyph::taskDone, kGreen, metrics));
    grid->addWidget(_consoleMetric("consoleMetric_remaining", QStringLiteral("8"),
                                   shown(QStringLiteral("ماوە"), QStringLiteral("متبقٍ"), QStringLiteral("REMAINING")), glyph::pendingActions, kGold, metrics));
    grid->addWidget(_consoleMetric("consoleMetric_languages", QStringLiteral("05"),
                                   shown(QStringLiteral("زمان"), QStringLiteral("لغات"), QStringLiteral("LANGUAGES")), glyph::translate, kBlue, metrics));
    grid->addWidget(_consoleMetric("consoleMetric_offline", percentShown(100),
                                   shown(QStringLiteral("Offline"), QStringLiteral("دون اتصال"), QStringLiteral("OFFLINE")), glyph::cloudDone, kPurple, metrics));
    column->addWidget(metrics);

    // Captured when the console is built. The theme button rebuilds the page, so a new console
    // picks up the new theme.
    const bool light = lightTheme();
    QPointer<QFrame> consoleGuard(console);
    QPointer<QLabel> iconGuard(icon), percentGuard(percent), titleGuard(title);
    QPointer<QProgressBar> progressGuard(progress);
    // Has to come after the tiles were added, because the labels are found by name among the
    // console's children.
    QPointer<QLabel> complete = console->findChild<QLabel *>(QStringLiteral("consoleMetric_complete"));
    QPointer<QLabel> remaining = console->findChild<QLabel *>(QStringLiteral("consoleMetric_remaining"));
    // Copies the guarded pointers. If any of the widgets tested first is gone, nothing is updated;
    // the title is tested on its own further down, so its loss wouldn't stop the rest.
    live([=](int steps) {
        if (!consoleGuard || !iconGuard || !percentGuard || !progressGuard || !complete || !remaining)
            return;
        const int value = readinessPercent(steps);
        const bool done = value == 100;
        const QColor accent = done ? kGreen : kGold;
        consoleGuard->setProperty("complete", done);
        restyle(consoleGuard, consoleSheet(accent));
        icons::setLabelGlyph(iconGuard, done ? glyph::rocket : glyph::dashboard, accent, 22);
        iconGuard->setStyleSheet(iconGuard->styleSheet()
                                 + QStringLiteral(" background: %1; border: 1px solid %2; border-radius: 13px;")
                                       .arg(rgba(accent, 34), rgba(accent, 60)));
        // Through the ink, which shades them again whenever they are shown.
        inkIcon(iconGuard, accent);
        iconGuard->setProperty("glyph", int(done ? glyph::rocket : glyph::dashboard));
        percentGuard->setText(percentShown(value));
        setInk(percentGuard, accent, inkMinimum(22));
        if (titleGuard) {
            setInk(titleGuard, accent, inkMinimum(titleGuard->font().pointSizeF()));
            titleGuard->setProperty("accent", accent.name());
        }
        // Bar and tiles come from the same count: with 3 steps done the bar stands at 3 of 8, the
        // first tile reads 3/8 and the second 5.
        progressGuard->setValue(steps);
        progressGuard->setStyleSheet(progressStyle(accent, light, 4));
        complete->setText(QString::number(steps) + QStringLiteral("/8"));
        remaining->setText(QString::number(8 - steps));
    });
    return console;
}

QWidget *BusinessSetupScreen::_themeControl(QWidget *parent)
{
    // The theme the page opens in counts as chosen until the state has stored it.
    const bool dark = m_opensDark || state.themeMode == QLatin1String("dark");
    // Separate from dark above: this one colours the button's fill and border, while dark chooses
    // the icon.
    const bool light = lightTheme();
    auto *control = new QPushButton(parent);
    control->setObjectName(QStringLiteral("setupThemeControl"));
    control->setFixedSize(42, 42);
    // The icon shows the theme to switch to, not the current one: a sun-side glyph while dark is
    // chosen, the dark one otherwise.
    icons::setButtonIcon(control, dark ? glyph::lightMode : glyph::darkMode, kGold, 22);
    control->setIconSize(QSize(22, 22));
    control->setProperty("glyph", int(dark ? glyph::lightMode : glyph::darkMode));
    control->setCursor(Qt::PointingHandCursor);
    control->setStyleSheet(QStringLiteral("QPushButton { background: %1; border: 1px solid %2; border-radius: 13px; }")
                               .arg(light ? QStringLiteral("#F5F7FA") : QStringLiteral("#111C27"),
                                    light ? QStringLiteral("#E3E8EF") : QStringLiteral("#2A3544")));
    // The tooltip is not translated into the other languages.
    control->setToolTip(isTurkish() ? QStringLiteral("Profesyonel tema") : QStringLiteral("Davazerovovu theme"));
    connect(control, &QPushButton::clicked, this, [this] {
        try {
            state.setAppThemeMode(state.themeMode == QLatin1String("dark") ? QStringLiteral("light") : QStringLiteral("dark"));
        } catch (const std::exception &) {
            // A theme that could not be stored stays as it was.
        }
        // Runs after a failed store too, so the page is built from whatever theme the state holds
        // at that moment.
        rebuild();
    });
    return control;
}

// A numbered circle over a caption. The highlighted function is given the number of completed
// steps and decides whether the circle is gold. It is copied into the callback, so it must not
// hold references to the caller's locals.
QWidget *BusinessSetupScreen::_step(const QString &number, const QString &text, std::function<bool(int)> highlighted,
                                    QWidget *parent)
{
    auto *marker = new QWidget(parent);
    // Ignoring the width hint lets markers and lines share the row by their stretch factors, so a
    // longer caption doesn't make its step wider.
    marker->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto *column = new QVBoxLayout(marker);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(5);
    QLabel *circle = latinLabel(number, marker, 9, true);
    circle->setObjectName(QStringLiteral("stepMarker_") + number);
    // A side of 32 with the radius of 16 in the sheets below makes a full circle. The connector
    // lines are placed by the same measure.
    circle->setFixedSize(32, 32);
    circle->setAlignment(Qt::AlignCenter);
    column->addWidget(circle, 0, Qt::AlignHCenter);
    auto *caption = new showcase::ElidedLabel(text, marker);
    caption->setAlignment(Qt::AlignHCenter);
    QFont font = caption->font();
    font.setPointSizeF(pt(7.6));
    caption->setFont(font);
    setInk(caption, kGrey, inkMinimum(pt(7.6)));
    column->addWidget(caption);
    const bool light = lightTheme();
    QPointer<QLabel> guard(circle);
    live([guard, highlighted, light](int steps) {
        if (!guard)
            return;
        const bool on = highlighted(steps);
        guard->setProperty("highlighted", on);
        // Dark ink on the gold fill; otherwise the fill and ink follow the theme that was active
        // when the step was built.
        guard->setStyleSheet(on ? QStringLiteral("background: #D8A33E; color: #071019; border-radius: 16px;")
                                : QStringLiteral("background: %1; color: %2; border-radius: 16px;")
                                      .arg(light ? QStringLiteral("#F5F7FA") : QStringLiteral("#111C27"),
                                           light ? QStringLiteral("#111111") : QStringLiteral("#F4F7FA")));
    });
    return marker;
}

// Stacks the whole hero: eyebrow pills, then narrative and console, a thin rule, and at the bottom
// the theme button beside the three steps. The step circles and the console follow the same count
// of completed steps.
QWidget *BusinessSetupScreen::_hero(bool wide)
{
    QFrame *hero = darkBand("hero", 36, m_column ? m_column->parentWidget() : nullptr);
    // The glow sits in the top corner where the lines of text end: x is 0, the left, for
    // right-to-left languages and 1, the right, for the others.
    hero->setStyleSheet(QStringLiteral("QFrame#hero { background: qradialgradient(cx:%1, cy:0, radius:0.7, fx:%1, fy:0,"
                                       " stop:0 rgba(216,163,62,46), stop:1 rgba(10,15,23,255));"
                                       " border: 1px solid rgba(216,163,62,120); border-radius: 36px; }")
                           .arg(ZeltoI18n::isRtlLanguage(m_language) ? QStringLiteral("0") : QStringLiteral("1")));
    auto *layout = new QVBoxLayout(hero);
    const int pad = wide ? 28 : 18;
    layout->setContentsMargins(pad, pad, pad, pad);
    layout->setSpacing(18);

    auto *pills = new QWidget(hero);
    auto *flow = new showcase::FlowLayout(8, 8, pills);
    flow->addWidget(_eyebrow(glyph::autoAwesome, shown(QStringLiteral("پلاتفۆرمی نوێی کاروبار"), QStringLiteral("منصة أعمال من الجيل الجديد"),
                                                       QStringLiteral("NEXT-GENERATION BUSINESS PLATFORM"), QStringLiteral("پلتفرم نسل جدید کسبوکار")),
                             false, pills));
    flow->addWidget(_statusBadge(glyph::verifiedUser, shown(QStringLiteral("پاراستنی پیشەیی"), QStringLiteral("حماية مؤسسية"),
                                                            QStringLiteral("ENTERPRISE SECURE"), QStringLiteral("امنیت سازمانی")),
                                 kGreen, false, pills));
    flow->addWidget(_statusBadge(glyph::offlineBolt, shown(QStringLiteral("کارکردنی ئۆفلاین"), QStringLiteral("يعمل دون اتصال"),
                                                           QStringLiteral("OFFLINE-FIRST"), QStringLiteral("آفلاینمحور")),
                                 kBlue, false, pills));
    layout->addWidget(pills);

    auto *main = new QWidget(hero);
    // The caller's wide flag decides here, not this widget's own width: a threshold of 0 is met at
    // any width, and INT_MAX in practice at none.
    auto *split = new showcase::SplitLayout(wide ? 0 : INT_MAX, 7, 5, 24, 18, main);
    QWidget *narrative = _heroNarrative(wide, main);
    split->setParts(narrative, _heroConsole(main));
    layout->addWidget(main);

    auto *rule = new QFrame(hero);
    rule->setFixedHeight(1);
    rule->setStyleSheet(QStringLiteral("background: rgba(216,163,62,70); border: none;"));
    layout->addWidget(rule);

    auto *bottom = new QWidget(hero);
    bottom->setObjectName(QStringLiteral("heroBottom"));
    auto *bottomSplit = new showcase::SplitLayout(760, 1, 1, 16, 16, bottom);
    bottomSplit->setFixedEndWidth(390);
    auto *themeBlock = new QWidget(bottom);
    auto *themeRow = new QHBoxLayout(themeBlock);
    themeRow->setContentsMargins(0, 0, 0, 0);
    themeRow->setSpacing(10);
    themeRow->addWidget(_themeControl(themeBlock));
    themeRow->addWidget(label(shown(QStringLiteral("ڕووکارى سیستەم"), QStringLiteral("مظهر النظام"), QStringLiteral("System appearance"),
                                    QStringLiteral("ظاهر سیستم")),
                              themeBlock, pt(9), true, kInk, false));
    themeRow->addStretch(1);
    auto *steps = new QWidget(bottom);
    steps->setObjectName(QStringLiteral("stepRow"));
    auto *stepRow = new QHBoxLayout(steps);
    stepRow->setContentsMargins(0, 0, 0, 0);
    stepRow->setSpacing(0);
    // The first step is lit from the start, the second from 4 completed steps and the third at all
    // 8. With 5 done, 01 and 02 are gold and 03 is plain.
    stepRow->addWidget(_step(QStringLiteral("01"), shown(QStringLiteral("ناسنامە"), QStringLiteral("الهوية"), QStringLiteral("Identity")),
                             [](int) { return true; }, steps),
                       1);
    // A level of 16 is half the circle's 32. With the line aligned to the top, as the circle is in
    // its marker, it meets the circles at their middle.
    stepRow->addWidget(new SetupStepLine(16, steps), 1, Qt::AlignTop);
    stepRow->addWidget(_step(QStringLiteral("02"), shown(QStringLiteral("هەژمار"), QStringLiteral("الحساب"), QStringLiteral("Account")),
                             [](int n) { return n >= 4; }, steps),
                       1);
    stepRow->addWidget(new SetupStepLine(16, steps), 1, Qt::AlignTop);
    stepRow->addWidget(_step(QStringLiteral("03"), shown(QStringLiteral("پاراستن"), QStringLiteral("الحماية"), QStringLiteral("Security")),
                             [](int n) { return n == 8; }, steps),
                       1);
    // Done once both lines are in the row. The height matches the circles and leaves room for the
    // line at 16; the widget gives no useful height of its own.
    for (SetupStepLine *line : steps->findChildren<SetupStepLine *>())
        line->setFixedHeight(32);
    bottomSplit->setParts(themeBlock, steps);
    layout->addWidget(bottom);
    return hero;
}

// ---- Enterprise control rail and trust strip ----

QWidget *BusinessSetupScreen::_enterpriseControlRail(bool wide)
{
    QFrame *rail = darkBand("enterpriseControlRail", 24, m_column ? m_column->parentWidget() : nullptr);
    auto *grid = new showcase::TileGridLayout({{1060, 5}, {600, 2}}, 12, rail, 10);
    grid->setContentsMargins(wide ? 18 : 13, 14, wide ? 18 : 13, 14);
    // The title is a phrase key, looked up with phrase() when the tile is made. The status is
    // plain ASCII and is shown the same in all languages.
    struct Tile {
        char16_t icon;
        QColor accent;
        const char *status;
        QString title;
    };
    const Tile tiles[] = {
        {glyph::calculate, kGold, "CORE", ZELTO_I18N("حسابداری [accounting rail]")},
        {glyph::pointOfSale, kGreen, "LIVE", ZELTO_I18N("فرۆشتن [sales & pos]")},
        {glyph::inventory, kBlue, "SYNC", ZELTO_I18N("کۆگا [inventory rail]")},
        {glyph::security, kPurple, "AES", ZELTO_I18N("پاراستن [security]")},
        {glyph::cloudDone, kGreen, "READY", ZELTO_I18N("Backup [backup rail]")},
    };
    for (const Tile &tile : tiles) {
        auto *frame = new QFrame(rail);
        frame->setObjectName(QStringLiteral("railTile"));
        // The fill fades from alpha 40 in the top left corner to 6 in the bottom right one, under
        // a border of 60, all in the tile's own accent.
        frame->setStyleSheet(QStringLiteral("QFrame#railTile { background: qlineargradient(x1:0,y1:0,x2:1,y2:1, stop:0 %1, stop:1 %2);"
                                            " border: 1px solid %3; border-radius: 16px; }")
                                 .arg(rgba(tile.accent, 40), rgba(tile.accent, 6), rgba(tile.accent, 60)));
        auto *row = new QHBoxLayout(frame);
        row->setContentsMargins(11, 10, 11, 10);
        row->setSpacing(10);
        row->addWidget(showcase::iconSquare(tile.icon, tile.accent, 36, frame));
        auto *stack = new QVBoxLayout;
        stack->setSpacing(3);
        auto *title = new showcase::ElidedLabel(phrase(tile.title), frame);
        title->setObjectName(QStringLiteral("railTitle"));
        QFont font = title->font();
        font.setPointSizeF(pt(9));
        font.setBold(true);
        title->setFont(font);
        // The light ink is set without asking for the theme, unlike in the trust strip, whose
        // tiles change their fill with it.
        title->setStyleSheet(QStringLiteral("color: %1;").arg(kInk.name()));
        stack->addWidget(title);
        auto *status = new QHBoxLayout;
        status->setSpacing(5);
        QLabel *glow = icons::label(glyph::dot, tile.accent, 8, frame);
        status->addWidget(glow);
        QLabel *word = latinLabel(QString::fromLatin1(tile.status), frame, 7, true, tile.accent);
        spaceLatinLetters(word, 1.4);
        status->addWidget(word);
        status->addStretch(1);
        stack->addLayout(status);
        row->addLayout(stack, 1);
        grid->addWidget(frame);
    }
    return rail;
}

// Returns a widget without a parent, so the caller has to place it in a layout or otherwise own
// it.
QWidget *BusinessSetupScreen::_signupTrustStrip()
{
    auto *strip = new QWidget;
    strip->setObjectName(QStringLiteral("signupTrustStrip"));
    auto *grid = new showcase::TileGridLayout({{720, 4}}, 10, strip);
    // No frame around the tiles: each tile's own fill follows the theme.
    const bool light = lightTheme();
    struct Tile {
        char16_t icon;
        QColor accent;
        QString title, caption;
    };
    // Titles and captions are both keys for phrase(), so a changed text here is a changed key as
    // well.
    const Tile tiles[] = {
        {glyph::lock, kGreen, ZELTO_I18N("هەژماری پارێزراو"), ZELTO_I18N("Password + PIN protection")},
        {glyph::storage, kBlue, ZELTO_I18N("داتای یەکگرتوو"), ZELTO_I18N("SQLite • Offline-first")},
        {glyph::translate, kGold, ZELTO_I18N("چەند زمان"), ZELTO_I18N("KU • AR • FA • EN • TR")},
        {glyph::pdf, kPurple, ZELTO_I18N("PDF و Backup"), ZELTO_I18N("Invoices • Reports • Restore")},
    };
    for (const Tile &tile : tiles) {
        auto *frame = new QFrame;
        frame->setObjectName(QStringLiteral("trustTile"));
        frame->setStyleSheet(QStringLiteral("QFrame#trustTile { background: %1; border: 1px solid %2; border-radius: 16px; }")
                                 .arg(light ? QStringLiteral("rgba(255,255,255,224)") : QStringLiteral("rgba(11,20,29,224)"), rgba(tile.accent, 70)));
        // The translucent white is named as the ground for the texts on it in the light theme
        // alone; in the dark theme this method sets no ground for the frame.
        if (light)
            setGround(frame, QColor(255, 255, 255, 224));
        auto *row = new QHBoxLayout(frame);
        row->setContentsMargins(12, 10, 12, 10);
        row->setSpacing(10);
        row->addWidget(showcase::iconSquare(tile.icon, tile.accent, 36, frame));
        auto *stack = new QVBoxLayout;
        stack->setSpacing(2);
        stack->addWidget(label(phrase(tile.title), frame, pt(9.2), true, light ? QColor(0x11, 0x11, 0x11) : kInk, false));
        QLabel *captionLabel = label(phrase(tile.caption), frame, pt(7.4), false, kGrey, false);
        // The captions are mostly Latin words in a row with bullets, so they read from left to
        // right on right-to-left pages too. It also keeps AlignLeft in the next line on the left
        // side, since Qt mirrors that flag in a right-to-left widget.
        captionLabel->setLayoutDirection(Qt::LeftToRight);
        captionLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        stack->addWidget(captionLabel);
        row->addLayout(stack, 1);
        grid->addWidget(frame);
    }
    return strip;
}
