#include "services/reports/professional_report_service.h"

#include "core/errors.h"
#include "core/format/format.h"
#include "core/i18n/zelto_i18n.h"
#include "services/pdf/pdf_canvas.h"
#include "services/pdf/pdf_font_service.h"
#include "services/pdf/pdf_kit.h"
#include "services/pdf/pdf_layout.h"
#include "services/pdf/pdf_unicode_service.h"

#include <tuple>
#include <QHash>
#include <QPainter>
#include <QTextLayout>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <deque>
#include <memory>
#include <span>
#include <unordered_map>

using namespace pdf;
using namespace pdf::kit;

namespace {

namespace palette {
const QColor navy{0x17, 0x20, 0x33};
const QColor gold{0xC9, 0x91, 0x2E};
const QColor grey{0x68, 0x76, 0x8A};
const QColor hairline{0xE3, 0xE8, 0xEF};
const QColor white{0xFF, 0xFF, 0xFF};
const QColor strip{0xFF, 0xF7, 0xE8};
const QColor stripBorder{0xF0, 0xD8, 0xAD};
const QColor oddRow{0xF7, 0xF9, 0xFC};
const QColor noteBox{0xF4, 0xF7, 0xFA};
const QColor noteBar{0x1C, 0x7C, 0x5D};
const QColor bandBorder{0x27, 0x35, 0x4B};
const QColor bandSubtitle{0xCB, 0xD4, 0xDF};
} // namespace palette

constexpr qsizetype kLogoLimit = 1126400;

QString translated(const QString &source)
{
    return ZeltoI18n::translate(source);
}

struct TextOptions
{
    std::optional<Qt::Alignment> align = std::nullopt;
    bool bold = false;
    QColor color = palette::navy;
    int maxLines = 2;
    double size = 8;
    // The owner's own text (the business's name): printed as typed, not through the catalogue.
    bool asTyped = false;
};

// Takes the room of its child on every page and paints it only where asked (the running header
// is left off the first page).
class Shown : public Element
{
public:
    Shown(ElementPtr child, bool visible) : m_child(std::move(child)), m_visible(visible) { }
    double height(double width) const override { return m_child->height(width); }
    void paint(QPainter &painter, const QRectF &rect) const override
    {
        if (m_visible)
            m_child->paint(painter, rect);
    }

private:
    ElementPtr m_child;
    bool m_visible;
};

BoxStyle fixedHeight(double height)
{
    BoxStyle style;
    style.height = height;
    return style;
}

// The body cells of every table of one document: each distinct text is translated, prepared and
// laid out once per column width, however many rows repeat it (dates, names, amounts, methods).
class CellTexts
{
public:
    // A laid-out text: its runs among the recorded ones of the whole document.
    struct Laid
    {
        qsizetype firstRun = 0, runCount = 0;
        double height = 0;
    };

    CellTexts(QString language, QFont rtlFont, QFont latinFont)
        : m_language(std::move(language)), m_rtlFont(std::move(rtlFont)), m_latinFont(std::move(latinFont))
    {
    }

    // Laid out for the inner width of a cell (the width less its padding). Only valid while the
    // document renders, as texts are measured on the PDF device.
    // A text `asTyped` skips the catalogue (it keeps only ASCII digits).
    const Laid &laid(const QString &source, double width, bool asTyped = false)
    {
        const qint64 widthKey = qRound64(width * 1000);
        Entry &entry = find(source, asTyped);
        for (const auto &[key, laid] : entry.byWidth) {
            if (key == widthKey)
                return *laid;
        }
        // Measured on the device the document renders to, as every text of the document is.
        QTextLayout layout(entry.text, deviceFont(entry.rtl), metricsDevice());
        QTextOption option;
        option.setTextDirection(entry.rtl ? Qt::RightToLeft : Qt::LeftToRight);
        option.setAlignment((entry.rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute);
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.setCacheEnabled(true);
        layout.beginLayout();
        double y = 0;
        for (int count = 0; count < kLines; ++count) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(std::max(width, 1.0));
            line.setPosition(QPointF(0, y));
            y += line.height();
        }
        layout.endLayout();
        Laid &laid = m_store.emplace_back();
        std::tie(laid.firstRun, laid.runCount) = m_recorder.record(layout);
        laid.height = y;
        entry.byWidth.emplace_back(widthKey, &laid);
        return laid;
    }

    // Draws a laid-out text with its top left at `origin`.
    void draw(QPainter &painter, QPointF origin, const Laid &laid) const
    {
        Canvas::drawText(painter, origin, m_recorder.text(), laid.firstRun, laid.runCount);
    }

    static constexpr int kLines = 3;
    static constexpr double kSize = 6.25;

private:
    // A cell text as it is drawn, and its layouts by column width (a text rarely stands in more
    // than one column).
    struct Entry
    {
        QString text;
        bool rtl = false;
        std::vector<std::pair<qint64, const Laid *>> byWidth;
    };

    // The characters of a cell text where they are stored, with the text's length and whether it is
    // typed: the rows hold each repeated text (a date, an amount, a name) as one shared string, so a
    // repeat is found by where its characters are, without reading them.
    struct Stored
    {
        const QChar *chars;
        qsizetype size;
        bool asTyped;
        bool operator==(const Stored &) const = default;
    };
    struct StoredHash
    {
        size_t operator()(const Stored &key) const noexcept
        {
            return std::hash<const void *>()(key.chars) ^ (size_t(key.size) << 1) ^ size_t(key.asTyped);
        }
    };

    // One look-up per cell: a text's preparation and its layouts by width in one entry. A typed
    // text is kept apart from the same program word. The strings of the rows live as long as the
    // document, so where their characters are stands for them while it renders.
    Entry &find(const QString &source, bool asTyped)
    {
        const Stored where{source.constData(), source.size(), asTyped};
        if (const auto hit = m_byStorage.find(where); hit != m_byStorage.end())
            return *hit->second;
        Entry *&slot = (asTyped ? m_typedEntries : m_entries)[source];
        if (!slot) {
            slot = &m_entryStore.emplace_back();
            prepare(source, asTyped, *slot);
        }
        m_byStorage.emplace(where, slot);
        return *slot;
    }

    void prepare(const QString &source, bool asTyped, Entry &entry) const
    {
        // Each distinct text comes here once per thread, so the translation's own cache is left
        // out of it (it would only fill with numbers and names).
        const QString shown = asTyped ? ZeltoI18n::preserveAsciiDigits(source) : ZeltoI18n::translateUnstored(source);
        entry.text = PdfUnicodeService::prepareLocalized(shown, m_language);
        if (entry.text.trimmed().isEmpty())
            entry.text = QStringLiteral("-");
        entry.text.replace(QLatin1Char('\n'), QChar::LineSeparator);
        entry.rtl = PdfUnicodeService::isRtlPrepared(entry.text);
    }

    // The cell fonts resolved for the measuring device once, so that every layout shares their
    // font engines instead of resolving them again.
    const QFont &deviceFont(bool rtl)
    {
        if (m_fontDevice != metricsDevice()) {
            m_fontDevice = metricsDevice();
            m_deviceRtlFont = QFont(m_rtlFont, m_fontDevice);
            m_deviceLatinFont = QFont(m_latinFont, m_fontDevice);
        }
        return rtl ? m_deviceRtlFont : m_deviceLatinFont;
    }

    QString m_language;
    QFont m_rtlFont;
    QFont m_latinFont;
    QPaintDevice *m_fontDevice = nullptr;
    QFont m_deviceRtlFont;
    QFont m_deviceLatinFont;
    std::unordered_map<Stored, Entry *, StoredHash> m_byStorage;
    QHash<QString, Entry *> m_entries;
    QHash<QString, Entry *> m_typedEntries;
    std::deque<Entry> m_entryStore;
    // Every laid-out text, its runs and their glyphs (few allocations however many texts).
    std::deque<Laid> m_store;
    pdf::TextRecorder m_recorder;
};

// The table of one section: the header row as elements, then the section's rows drawn straight
// from the shared cell texts, white and light rows alternating. Rows are cut between pages.
class SectionTable : public Element
{
public:
    SectionTable(std::vector<TableColumn> columns, std::vector<ElementPtr> header, const QList<QStringList> &rows,
                 const QList<qsizetype> &asTyped, bool mirror, std::shared_ptr<CellTexts> texts)
        : m_columns(std::move(columns)), m_header(std::move(header)), m_rows(rows), m_mirror(mirror),
          m_texts(std::move(texts))
    {
        m_asTyped.assign(m_columns.size(), false);
        for (qsizetype c : asTyped) {
            if (c >= 0 && size_t(c) < m_asTyped.size())
                m_asTyped[size_t(c)] = true;
        }
    }

    int pieceCount() const override { return int(m_rows.size()) + 1; }
    double pieceHeight(int piece, double width) const override
    {
        measure(width);
        return measured(piece);
    }
    double height(double width) const override
    {
        measure(width);
        double total = 0;
        for (int piece = 0; piece < pieceCount(); ++piece)
            total += measured(piece);
        return total;
    }
    void paint(QPainter &painter, const QRectF &rect) const override { paintPieces(painter, rect, 0, pieceCount() - 1); }

    void paintPieces(QPainter &painter, const QRectF &rect, int first, int last) const override
    {
        measure(rect.width());
        const qsizetype n = qsizetype(m_columns.size());
        std::vector<double> tops;
        tops.reserve(size_t(last - first + 1));
        // The light rows are filled together first, under the texts and the hairlines (white rows
        // are the white page itself).
        std::vector<QRectF> lightRows;
        double y = rect.top();
        for (int piece = first; piece <= last; ++piece) {
            const double h = measured(piece);
            tops.push_back(y);
            if (piece > 0 && (piece - 1) % 2 == 1)
                lightRows.emplace_back(rect.left(), y, rect.width(), h);
            y += h;
        }
        painter.save();
        if (!lightRows.empty()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(palette::oddRow);
            painter.drawRects(lightRows.data(), int(lightRows.size()));
            painter.setBrush(Qt::NoBrush);
        }
        for (int piece = first; piece <= last; ++piece) {
            const double top = tops[size_t(piece - first)];
            const double h = measured(piece);
            double x = rect.left();
            if (piece == 0) {
                painter.fillRect(QRectF(rect.left(), top, rect.width(), h), palette::navy);
                for (qsizetype c = 0; c < n; ++c) {
                    m_header[size_t(c)]->paint(painter, QRectF(x, top, m_widths[size_t(c)], h));
                    x += m_widths[size_t(c)];
                }
            } else {
                painter.setPen(palette::navy);
                const CellTexts::Laid *const *cells = &m_cells[size_t(piece - 1) * size_t(n)];
                for (qsizetype i = 0; i < n; ++i) {
                    m_texts->draw(painter, QPointF(x + kPad, top + kPad), *cells[i]);
                    x += m_widths[size_t(i)];
                }
            }
        }
        // Hairlines on every side and between all cells, drawn as one path.
        const double bottom = y;
        std::vector<QLineF> lines;
        lines.reserve(tops.size() + m_widths.size() + 4);
        for (size_t i = 1; i < tops.size(); ++i)
            lines.emplace_back(QPointF(rect.left(), tops[i]), QPointF(rect.right(), tops[i]));
        double x = rect.left();
        for (size_t c = 0; c + 1 < m_widths.size(); ++c) {
            x += m_widths[c];
            lines.emplace_back(QPointF(x, rect.top()), QPointF(x, bottom));
        }
        lines.emplace_back(QPointF(rect.left(), rect.top()), QPointF(rect.left(), bottom));
        lines.emplace_back(QPointF(rect.right(), rect.top()), QPointF(rect.right(), bottom));
        lines.emplace_back(QPointF(rect.left(), bottom), QPointF(rect.right(), bottom));
        lines.emplace_back(QPointF(rect.left(), rect.top()), QPointF(rect.right(), rect.top()));
        painter.setPen(QPen(palette::hairline, 0.45, Qt::SolidLine, Qt::FlatCap));
        painter.drawLines(lines.data(), int(lines.size()));
        painter.restore();
    }

private:
    static constexpr double kPad = 4;
    static inline const QString kNoText;

    // Column widths and the header row for a width; body rows are measured when first asked for, so
    // a thread measures or draws only its own rows.
    void measure(double width) const
    {
        if (!m_heights.empty() && std::abs(m_measuredWidth - width) < 0.01)
            return;
        m_measuredWidth = width;
        double relative = 0;
        for (const TableColumn &column : m_columns)
            relative += column.relative;
        m_widths.clear();
        for (const TableColumn &column : m_columns)
            m_widths.push_back(relative > 0 ? width * column.relative / relative : 0);
        const qsizetype n = qsizetype(m_columns.size());
        m_heights.assign(size_t(m_rows.size()) + 1, -1);
        double header = 0;
        for (qsizetype c = 0; c < n; ++c)
            header = std::max(header, m_header[size_t(c)]->height(m_widths[size_t(c)]));
        m_heights[0] = header;
        m_cells.assign(size_t(m_rows.size()) * size_t(n), nullptr);
    }

    // The height of a piece (0 is the header row) once measure() has run.
    double measured(int piece) const
    {
        double &height = m_heights[size_t(piece)];
        if (height >= 0)
            return height;
        const qsizetype r = piece - 1;
        const qsizetype n = qsizetype(m_columns.size());
        const QStringList &values = m_rows.at(r);
        const CellTexts::Laid **cells = &m_cells[size_t(r) * size_t(n)];
        double tallest = 0;
        for (qsizetype i = 0; i < n; ++i) {
            const qsizetype c = m_mirror ? n - 1 - i : i;
            cells[i] = &m_texts->laid(c < values.size() ? values.at(c) : kNoText, m_widths[size_t(i)] - 2 * kPad,
                                      m_asTyped[size_t(c)]);
            tallest = std::max(tallest, cells[i]->height);
        }
        height = tallest + 2 * kPad;
        return height;
    }

    std::vector<TableColumn> m_columns;
    std::vector<ElementPtr> m_header;
    QList<QStringList> m_rows;
    bool m_mirror;
    // By the section's column order.
    std::vector<bool> m_asTyped;
    std::shared_ptr<CellTexts> m_texts;
    mutable double m_measuredWidth = -1;
    mutable std::vector<double> m_widths;
    mutable std::vector<double> m_heights;
    // The laid-out text of every body cell, row by row in drawing order (left to right).
    mutable std::vector<const CellTexts::Laid *> m_cells;
};

class Renderer
{
public:
    Renderer(const QString &language, const PdfFontSet &fonts)
        : m_language(language)
        , m_faces(fonts, invoice_language::fromCode(language))
        , m_cells(std::make_shared<CellTexts>(language, m_faces.font(m_faces.set().base, CellTexts::kSize),
                                              m_faces.font(m_faces.set().latin, CellTexts::kSize)))
    {
    }

    Qt::LayoutDirection direction() const { return m_faces.rtl() ? Qt::RightToLeft : Qt::LeftToRight; }

    // Every text of the document: translated, prepared, then set in its own direction.
    ElementPtr text(const QString &source, TextOptions o = {}) const
    {
        QString prepared = PdfUnicodeService::prepareLocalized(o.asTyped ? source : translated(source), m_language);
        if (prepared.trimmed().isEmpty())
            prepared = QStringLiteral("-");
        const bool rtl = PdfUnicodeService::isRtlPrepared(prepared);
        const PdfFontSet &set = m_faces.set();
        const PdfFont &face = o.bold ? (rtl ? set.bold : set.latinBold) : (rtl ? set.base : set.latin);
        TextStyle style;
        style.font = m_faces.font(face, o.size);
        style.color = o.color;
        style.direction = rtl ? Qt::RightToLeft : Qt::LeftToRight;
        style.alignment = o.align.value_or(rtl ? Qt::AlignRight : Qt::AlignLeft);
        style.maxLines = o.maxLines;
        return std::make_shared<Text>(prepared, style);
    }

    Qt::Alignment start() const { return m_faces.rtl() ? Qt::AlignRight : Qt::AlignLeft; }
    Qt::Alignment end() const { return m_faces.rtl() ? Qt::AlignLeft : Qt::AlignRight; }

    ElementPtr headerBand(const ReportDocument &doc, const QImage &logo) const
    {
        auto logoTile = box(centered(std::make_shared<Image>(logo, 42, 42)),
                            BoxStyle{.fill = palette::gold, .radius = 10, .padding = Insets::all(4), .height = 50});
        logoTile->fixedWidth = 50;
        auto identity = column(direction(),
                               {text(doc.storeName.toUpper(), {.align = start(), .bold = true, .color = palette::white,
                                                               .maxLines = 1, .size = 13.2, .asTyped = true}),
                                // The band's fixed English lines read the same in every language.
                                text(QStringLiteral("PROFESSIONAL ACCOUNTING & BUSINESS STATEMENT"),
                                     {.align = start(), .bold = true, .color = palette::gold, .maxLines = 1, .size = 6.3,
                                      .asTyped = true}),
                                vgap(2),
                                text(doc.title, {.align = start(), .bold = true, .color = palette::white, .size = 12.2}),
                                text(doc.subtitle, {.align = start(), .color = palette::bandSubtitle, .size = 6.8})});
        auto badge = box(column(direction(),
                                {text(QStringLiteral("REPORT ID"), {.align = end(), .bold = true, .maxLines = 1, .size = 5.7, .asTyped = true}),
                                 text(doc.reportId, {.align = end(), .bold = true, .maxLines = 1, .size = 7.0})}),
                         BoxStyle{.fill = palette::gold, .radius = 8, .padding = Insets::symmetric(8, 6)});
        badge->fixedWidth = 118;
        return box(row(direction(), {logoTile, gap(12), withFlex(identity), gap(10), badge}, 0, Align::center),
                   BoxStyle{.fill = palette::navy, .border = palette::bandBorder, .borderWidth = 1, .radius = 16,
                            .padding = Insets::all(14)});
    }

    ElementPtr periodStrip(const ReportDocument &doc) const
    {
        auto bar = std::make_shared<Bar>(palette::gold, 28, 5);
        auto period = column(direction(), {text(QStringLiteral("ماوەی ڕاپۆرت"), {.align = start(), .bold = true,
                                                                                   .color = palette::grey, .size = 6.2}),
                                           text(doc.periodLabel, {.align = start(), .bold = true, .size = 8.1})});
        auto created = column(direction(),
                              {text(QStringLiteral("دروستکراوە"), {.align = end(), .bold = true, .color = palette::grey, .size = 6.0}),
                               text(format::dateTimeText(doc.createdAt), {.align = end(), .bold = true, .size = 7.2})});
        created->fixedWidth = 120;
        auto divider = std::make_shared<Bar>(palette::stripBorder, 24, 0.8);
        return box(row(direction(), {bar, gap(8), withFlex(period), gap(8), divider, gap(8), created}, 0, Align::center),
                   BoxStyle{.fill = palette::strip, .border = palette::stripBorder, .borderWidth = 0.7, .radius = 10,
                            .padding = Insets::symmetric(10, 8)});
    }

    ElementPtr metricCard(const ReportMetric &metric) const
    {
        return box(column(direction(), {text(metric.label, {.align = start(), .bold = true, .color = palette::grey, .size = 6.8}),
                                        vgap(3),
                                        text(metric.value, {.align = start(), .bold = true, .size = 10.2})}),
                   BoxStyle{.fill = palette::white, .border = palette::hairline, .borderWidth = 0.65, .radius = 9,
                            .padding = Insets::all(9)});
    }

    std::vector<ElementPtr> metricRows(const QList<ReportMetric> &metrics) const
    {
        std::vector<ElementPtr> rows;
        for (qsizetype i = 0; i < metrics.size(); i += 3) {
            std::vector<ElementPtr> slots;
            for (qsizetype k = i; k < i + 3; ++k) {
                if (k > i)
                    slots.push_back(gap(7));
                // An empty slot keeps its third of the row (a gap has a fixed width, which takes
                // no share).
                slots.push_back(withFlex(k < metrics.size() ? metricCard(metrics[k]) : vgap(0)));
            }
            rows.push_back(row(direction(), std::move(slots), 0, Align::stretch));
            rows.push_back(vgap(7));
        }
        return rows;
    }

    std::vector<ElementPtr> section(const ReportSection &section) const
    {
        std::vector<ElementPtr> out;
        out.push_back(vgap(13));
        auto heading = row(direction(),
                           {std::make_shared<Bar>(palette::gold, 3, 22), gap(6),
                            text(section.title, {.bold = true, .maxLines = 1, .size = 9.3}), gap(8),
                            withFlex(column(direction(), {std::make_shared<Bar>(palette::hairline, 0.6)})), gap(8),
                            text(QString::number(section.rows.size()) + QStringLiteral(" تۆمار"),
                                 {.color = palette::grey, .maxLines = 1, .size = 6.5})},
                           0, Align::center);
        out.push_back(heading);
        out.push_back(vgap(6));

        // A right-to-left page mirrors the tables: the first column stands at the right.
        const bool mirror = m_faces.rtl();
        const qsizetype n = section.headers.size();
        std::vector<TableColumn> columns;
        for (qsizetype c = 0; c < n; ++c)
            columns.push_back({section.widths.value(c, 1.0)});
        const auto cell = [](ElementPtr content) { return box(std::move(content), BoxStyle{.padding = Insets::symmetric(4, 4)}); };
        std::vector<ElementPtr> header;
        for (qsizetype c = 0; c < n; ++c)
            header.push_back(cell(text(section.headers[c], {.bold = true, .color = palette::white, .size = 6.7})));
        if (!section.rows.isEmpty()) {
            // The section table draws its cells from the left edge, so it takes them in that order.
            if (mirror) {
                std::reverse(columns.begin(), columns.end());
                std::reverse(header.begin(), header.end());
            }
            out.push_back(std::make_shared<SectionTable>(columns, std::move(header), section.rows, section.asTyped, mirror, m_cells));
            return out;
        }
        auto table = std::make_shared<Table>(columns, TableGrid::uniform(palette::hairline, 0.45), direction());
        table->addRow(std::move(header), palette::navy);
        std::vector<ElementPtr> empty;
        for (qsizetype c = 0; c < n; ++c)
            empty.push_back(c == 0 ? cell(text(QStringLiteral("هیچ تۆمارێک لەم ماوەیەدا نییە."), {.color = palette::grey, .size = 7.4}))
                                   : cell(gap(0, 0)));
        table->addRow(std::move(empty), palette::white);
        out.push_back(table);
        return out;
    }

    ElementPtr note(const QString &noteText) const
    {
        return box(row(direction(), {std::make_shared<Bar>(palette::noteBar, 30, 4), gap(8),
                                     withFlex(text(noteText, {.align = start(), .color = palette::grey, .maxLines = 8, .size = 6.8}))},
                       0, Align::center),
                   BoxStyle{.fill = palette::noteBox, .border = palette::hairline, .borderWidth = 0.6, .radius = 8,
                            .padding = Insets::all(9)});
    }

    ElementPtr signatures() const
    {
        const auto signature = [this](const QString &label) {
            return box(column(direction(), {std::make_shared<Bar>(palette::hairline, 0.8), vgap(23),
                                            text(label, {.align = Qt::AlignHCenter, .color = palette::grey, .size = 6.2})}),
                       fixedHeight(42));
        };
        return row(direction(), {withFlex(signature(QStringLiteral("ئامادەکرد"))), gap(35),
                                 withFlex(signature(QStringLiteral("پشتڕاستکردنەوە")))});
    }

    ElementPtr runningHeader(const ReportDocument &doc) const
    {
        return column(direction(),
                      {row(direction(), {withFlex(text(doc.title, {.align = start(), .bold = true, .maxLines = 1, .size = 7.1})),
                                         gap(8), text(doc.reportId, {.align = end(), .color = palette::grey, .maxLines = 1, .size = 6.5})},
                           0, Align::center),
                       vgap(3), std::make_shared<Bar>(palette::hairline, 0.6), vgap(7)});
    }

    // The store line of the footer, the same on every page.
    ElementPtr footerStore(const ReportDocument &doc) const
    {
        // The store's name prints as typed, the report's fixed English name as it stands.
        return withFlex(text(doc.storeName + QStringLiteral(" • Davazerovovu Business Report"),
                             {.align = start(), .color = palette::grey, .maxLines = 1, .size = 6.1, .asTyped = true}));
    }

    ElementPtr footer(const ElementPtr &store, int page, int pages) const
    {
        return column(direction(),
                      {vgap(7), std::make_shared<Bar>(palette::hairline, 0.6), vgap(4),
                       row(direction(),
                           {store, gap(8),
                            // Translated without the result cache, which would keep every page's number.
                            text(ZeltoI18n::translateUnstored(QStringLiteral("%1 / %2").arg(page).arg(pages)),
                                 {.align = end(), .color = palette::grey, .maxLines = 1, .size = 6.1, .asTyped = true})},
                           0, Align::center)});
    }

private:
    QString m_language;
    Faces m_faces;
    std::shared_ptr<CellTexts> m_cells;
};

QString documentLanguage()
{
    const QString code = ZeltoI18n::activeLanguage().trimmed().toLower();
    for (const char *known : {"ar", "fa", "en", "tr"}) {
        if (code == QLatin1String(known))
            return code;
    }
    return QStringLiteral("ku");
}

} // namespace

namespace {

std::unique_ptr<Document> reportDocument(const ReportDocument &doc, const QString &language, const PdfFontSet &fonts,
                                         const QImage &logo)
{
    // Shared by the header and footer callbacks, which live as long as the document.
    const auto r = std::make_shared<const Renderer>(language, fonts);
    auto document = std::make_unique<Document>(QMarginsF(26, 28, 26, 35));
    document->setTitle(doc.title);
    document->setAuthor(doc.storeName);
    document->setCreator(doc.storeName);
    const ElementPtr running = r->runningHeader(doc);
    document->setHeader([running](int page, int) -> ElementPtr { return std::make_shared<Shown>(running, page > 0); });
    const ElementPtr store = r->footerStore(doc);
    document->setFooter([r, store](int page, int pages) { return r->footer(store, page + 1, pages); }, false);

    document->add(r->headerBand(doc, logo));
    document->add(vgap(9));
    document->add(r->periodStrip(doc));
    document->add(vgap(10));
    for (ElementPtr &row : r->metricRows(doc.metrics))
        document->add(std::move(row));
    for (const ReportSection &section : doc.sections) {
        for (ElementPtr &element : r->section(section))
            document->add(std::move(element));
    }
    if (!doc.note.trimmed().isEmpty()) {
        document->add(vgap(12));
        document->add(r->note(doc.note));
    }
    document->add(vgap(18));
    document->add(r->signatures());
    return document;
}

// Threads for a report of `rows` table rows: one for short reports, more as the rows grow, each
// with a thousand rows at least (a thread's own copy of the document and its fonts cost some
// milliseconds), eight at most.
int renderThreads(qsizetype rows)
{
    constexpr qsizetype kRowsPerThread = 1000;
    // The processors this process may run on.
    const int cores = std::max(1, QThread::idealThreadCount());
    return int(std::clamp<qsizetype>(rows / kRowsPerThread, 1, std::min(cores, 8)));
}

} // namespace

QByteArray ProfessionalReportService::_buildPdf(const ReportDocument &doc)
{
    const QString language = documentLanguage();
    const PdfFontSet fonts = PdfFontService::load(language);
    // The brand logo is read for every report; a business logo replaces it when it is safe.
    const std::optional<QImage> brand = brandLogo();
    if (!brand)
        throw FileSystemError(QStringLiteral("Brand logo could not be loaded"));
    const QImage logo = dataUriImage(doc.storeLogo, kLogoLimit).value_or(*brand);

    qsizetype rows = 0;
    for (const ReportSection &section : doc.sections)
        rows += section.rows.size();
    // Cells are translated and prepared on the threads that draw them. A short report takes the
    // same road on this thread alone, so that its table text is written into the pages as well.
    return Document::renderOnThreads([&] { return reportDocument(doc, language, fonts, logo); }, renderThreads(rows));
}
