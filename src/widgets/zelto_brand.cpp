/*
 * Draws the brand mark and, on request, a column of text beside it. The constructor installs an
 * empty row layout and hands its values to setBusiness, which trims them, drops calls that change
 * nothing and otherwise calls rebuild. There the logo string decides the content: an image widget
 * for a data URI, the built-in artwork for anything else. BrandMark adopts that content, paints
 * the frame behind it and clips it, so the content needs no knowledge of the rounded corners.
 */
#include "widgets/zelto_brand.h"

#include "core/i18n/zelto_i18n.h"
#include "core/theme/contrast.h"
#include "core/theme/zelto_theme.h"
#include "services/images/safe_image_upload_service.h"
#include "widgets/icon.h"
#include "widgets/safe_data_uri_image.h"
#include "widgets/text.h"
#include "widgets/theme_apply.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>
#include <QVBoxLayout>

#include <cmath>

// Q_INIT_RESOURCE declares an external function, so it has to be used outside any namespace; that
// is why this helper stands above the anonymous one.
static void initBrandingResources()
{
    Q_INIT_RESOURCE(branding);
}

namespace {

const QString &builtInAsset()
{
    static const QString path = QStringLiteral(":/branding/zelto_vizivoro_logo.svg");
    return path;
}

// The built-in artwork, or a navy square with a gold business icon when it cannot be loaded.
class BuiltInLogo : public QWidget
{
public:
    explicit BuiltInLogo(QWidget *parent = nullptr) : QWidget(parent)
    {
        // The resources must be registered before the load below, or the ":/branding" path would
        // not resolve and the fallback would be painted.
        initBrandingResources();
        m_renderer.load(builtInAsset());
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (m_renderer.isValid()) {
            m_renderer.render(&painter, QRectF(rect()));
            return;
        }
        painter.fillRect(rect(), QColor(0x17, 0x20, 0x33));
        // The icon takes 46 % of the shorter side, but at least 8: a 48 px square gives 22, a 12
        // px square would give 5 and gets 8.
        painter.setFont(icons::font(std::max(8, int(std::min(width(), height()) * 0.46))));
        painter.setPen(ZeltoColors::accent);
        painter.drawText(rect(), Qt::AlignCenter, QString(QChar(icons::glyph::business)));
    }

private:
    QSvgRenderer m_renderer;
};

// The gold frame and dark tile; the image fills the inset tile, clipped to rounded corners.
class BrandMark : public QWidget
{
public:
    BrandMark(double size, QWidget *content, QWidget *parent) : QWidget(parent), m_size(size), m_content(content)
    {
        setFixedSize(int(std::lround(size)), int(std::lround(size)));
        m_content->setParent(this);
        // The inset is the gold frame (0.045) plus a strip of dark tile left visible (0.035). At
        // size 100 it is 8, which leaves the content 84 px square.
        const int inset = int(std::lround(size * (0.045 + 0.035)));
        m_content->setGeometry(inset, inset, width() - 2 * inset, height() - 2 * inset);
        const double radius = size * 0.21;
        QPainterPath path;
        path.addRoundedRect(QRectF(m_content->rect()), radius, radius);
        // Children paint over their parent, so BrandMark's own painter cannot round the content's
        // corners; a mask on the child does. It is computed once, which suffices because the mark
        // has a fixed size.
        m_content->setMask(QRegion(path.toFillPolygon().toPolygon()));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        const double radius = m_size * 0.30;
        QLinearGradient gold(box.topLeft(), box.bottomRight());
        gold.setColorAt(0, QColor(0xF4, 0xC7, 0x6A));
        gold.setColorAt(1, ZeltoColors::accent);
        painter.setPen(Qt::NoPen);
        painter.setBrush(gold);
        painter.drawRoundedRect(box, radius, radius);
        // Must stay equal to the 0.045 in the constructor's inset. At size 100 the gold box has
        // radius 30, and the dark tile starts 4.5 further in with radius 24.
        const double frame = m_size * 0.045;
        painter.setBrush(QColor(0x09, 0x0D, 0x14));
        painter.drawRoundedRect(box.adjusted(frame, frame, -frame, -frame), radius * 0.8, radius * 0.8);
    }

private:
    double m_size;
    QWidget *m_content;
};

} // namespace

int ZeltoBrandLogo::cacheExtent(double size)
{
    // Size 40 gives 120; size 20 would give 60 and is raised to 96; size 300 would give 900 and is
    // lowered to 768.
    return std::clamp(int(std::lround(size * 3)), 96, 768);
}

ZeltoBrandLogo::ZeltoBrandLogo(double size, bool showWordmark, const QString &logoData, const QString &businessName,
                               QWidget *parent)
    : QWidget(parent)
    , m_size(size)
    , m_showWordmark(showWordmark)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    // Comes after the layout is installed, because rebuild fetches it through layout() and casts
    // it without a check.
    setBusiness(logoData, businessName);
}

void ZeltoBrandLogo::setBusiness(const QString &logoData, const QString &businessName)
{
    const QString name = businessName.trimmed().isEmpty() ? QStringLiteral("ZELTO Zuzozuva") : businessName.trimmed();
    const QString data = logoData.trimmed();
    // Compared after trimming, so a change in outer spaces alone keeps the present widgets, and a
    // pointer taken from image() stays good.
    if (m_mark && name == m_name && data == m_logoData)
        return;
    m_name = name;
    m_logoData = data;
    rebuild();
}

void ZeltoBrandLogo::rebuild()
{
    auto *row = static_cast<QHBoxLayout *>(layout());
    while (QLayoutItem *item = row->takeAt(0)) {
        if (QWidget *widget = item->widget())
            widget->deleteLater();
        delete item->layout();
        delete item;
    }
    // The old image is a child of the old mark, which is already queued for deletion; clearing the
    // pointer lets image() and usesDataUri() answer for the new build alone.
    m_image = nullptr;
    m_wordmarkName = nullptr;

    QWidget *content = nullptr;
    // Only the form is tested here: the prefix, and the comma that parts a data URI's header from
    // its payload. usesDataUri() therefore says that the string looked like an image, not that it
    // could be decoded.
    if (m_logoData.startsWith(QLatin1String("data:image/")) && m_logoData.contains(QLatin1Char(','))) {
        const int extent = cacheExtent(m_size);
        m_image = new SafeDataUriImage(m_logoData, SafeDataUriImage::Fit::contain, extent, extent,
                                       SafeImageUploadService::mainLogoStoredBytes, new BuiltInLogo);
        content = m_image;
    } else {
        content = new BuiltInLogo;
    }
    m_mark = new BrandMark(m_size, content, this);
    row->addWidget(m_mark, 0, Qt::AlignVCenter);
    setAccessibleName(m_showWordmark ? m_name + QStringLiteral(" Business Management") : m_name);

    if (!m_showWordmark)
        return;
    auto *column = new QVBoxLayout;
    column->setSpacing(2);
    // Capitals follow the language (Turkish keeps the dot of i), so they are taken anew on a switch.
    m_wordmarkName = new Text(std::function<QString()>([this] { return ZeltoI18n::upper(m_name); }), this);
    m_wordmarkName->setElided(true);
    QFont f = m_wordmarkName->font();
    f.setBold(true);
    m_wordmarkName->setFont(f);
    column->addWidget(m_wordmarkName);
    auto *bar = new QFrame(this);
    bar->setFixedSize(28, 3);
    bar->setStyleSheet(QStringLiteral("background: %1; border-radius: 1px;").arg(ZeltoColors::accent.name()));
    column->addWidget(bar);
    auto *line1 = new Text(QStringLiteral("BUSINESS MANAGEMENT"), this);
    line1->setElided(true);
    // Both themes' shades are in the sheets, so a live theme switch recolours the lines.
    setThemedSheet(line1, QStringLiteral("font-size: 10px; font-weight: 800;"),
                   QStringLiteral("color: %1;").arg(ZeltoContrast::accentText(true).name()),
                   QStringLiteral("color: %1;").arg(ZeltoContrast::accentText(false).name()));
    column->addWidget(line1);
    auto *line2 = new Text(QStringLiteral("PROFESSIONAL BUSINESS SYSTEM"), this);
    line2->setElided(true);
    setThemedSheet(line2, QStringLiteral("font-size: 9px;"),
                   QStringLiteral("color: %1;").arg(ZeltoContrast::captionText(true).name()),
                   QStringLiteral("color: %1;").arg(ZeltoContrast::captionText(false).name()));
    column->addWidget(line2);
    // Stretch 1 against the mark's 0 gives the text column all the spare width, while the mark
    // keeps its fixed size.
    row->addLayout(column, 1);
}
