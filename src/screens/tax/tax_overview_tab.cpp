/*
 * Lays out the opening page of the tax screen: four figures, a fixed notice, shortcut buttons and
 * the first few documents. The figures come from m_lists.dashboard and the documents from
 * m_lists.documents, both read through closures so that they can be looked up again later. The
 * shortcuts call other methods of the screen, and m_wide decides how many tiles stand in a row.
 */
#include "screens/tax/tax_compliance_control_center_screen.h"

#include "state/app_state.h"
#include "core/theme/zelto_theme.h"
#include "screens/common/form_ui.h"
#include "screens/common/live_part.h"
#include "widgets/common.h"
#include "widgets/icon.h"
#include "core/i18n/zelto_i18n.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

QWidget *TaxComplianceControlCenterScreen::overviewTab()
{
    auto *grid = new QWidget;
    grid->setObjectName(QStringLiteral("taxMetrics"));
    // Makes a closure that looks up one count when called. It keeps the key as a bare pointer, so
    // the key must be a string literal or something else that outlives the page.
    const auto whole = [this](const char *key) {
        return [this, key] { return form_ui::isolated(QString::number(id(m_lists.dashboard.value(QString::fromLatin1(key))))); };
    };
    // One entry per tile, in the order shown. The first three values are whole counts and the last
    // is an amount, so it goes through money instead of whole.
    const struct {
        char16_t icon;
        Words label;
        Words value;
        QColor color;
        const char *name;
    } metrics[] = {
        {percentGlyph, kurdish(QStringLiteral("ڕێژەی ڕێکخراو")), whole("configured_rates"), ZeltoColors::blue, "configured_rates"},
        {0xe873, kurdish(QStringLiteral("بەڵگەی کۆتایی")), whole("final_documents"), ZeltoColors::green, "final_documents"},
        // The same word in every language.
        {0xef6b, fixed(QStringLiteral("E‑Invoice")), whole("e_invoices"), ZeltoColors::purple, "e_invoices"},
        {0xe84f, kurdish(QStringLiteral("باجی کۆتایی")), [this] { return money(m_lists.dashboard.value(QStringLiteral("net_tax_due"))); },
         ZeltoColors::accent, "net_tax_due"},
    };
    QList<QWidget *> tiles;
    for (const auto &metric : metrics) {
        auto *tile = new QFrame(grid);
        tile->setObjectName(QStringLiteral("metric_") + QLatin1String(metric.name));
        tile->setProperty("taxMetric", true);
        // The rule selects by the taxMetric property, as each tile has its own object name and a
        // rule for QFrame alone would also border the labels. The property is set before the style
        // sheet, because Qt does not recheck such a rule when a property changes later.
        tile->setStyleSheet(QStringLiteral("QFrame[taxMetric=\"true\"] { border: 1px solid %1; border-radius: 16px; }")
                                .arg(tinted(metric.color, 0.6).name(QColor::HexArgb)));
        auto *row = new QHBoxLayout(tile);
        auto *badge = icons::label(metric.icon, readableOn(metric.color), 20, tile);
        badge->setFixedSize(38, 38);
        badge->setAlignment(Qt::AlignCenter);
        badge->setStyleSheet(QStringLiteral("background: %1; border-radius: 12px;").arg(metric.color.name()));
        row->addWidget(badge);
        auto *column = new QVBoxLayout;
        QLabel *value = liveLabel(metric.value, tile);
        value->setObjectName(QStringLiteral("metricValue"));
        QFont font = value->font();
        font.setBold(true);
        font.setPointSizeF(font.pointSizeF() * 1.2);
        value->setFont(font);
        column->addWidget(value);
        QLabel *label = liveLabel(metric.label, tile);
        label->setObjectName(QStringLiteral("metricLabel_") + QLatin1String(metric.name));
        label->setWordWrap(true);
        column->addWidget(label);
        row->addLayout(column, 1);
        tiles << tile;
    }
    // Four tiles a row on a wide page, two otherwise: the tiles go into a grid laid out anew.
    auto columnsShown = std::make_shared<int>(0);
    // The shared count remembers the last arrangement between passes. It starts at 0, which is
    // neither 4 nor 2, so the first pass lays the tiles out.
    live_part::add(grid, [this, grid, tiles, columnsShown] {
        const int columns = m_wide ? 4 : 2;
        if (columns == *columnsShown)
            return;
        *columnsShown = columns;
        // A widget takes one layout at a time, so the old one must go before the new one is made.
        // Deleting a layout leaves its widgets alone: the tiles remain children of grid and are
        // placed again.
        delete grid->layout();
        auto *layout = new QGridLayout(grid);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(10);
        // The fourth tile, index 3, lands in row 0, column 3 with four columns, and in row 1,
        // column 1 with two.
        for (int index = 0; index < tiles.size(); ++index)
            layout->addWidget(tiles.at(index), index / columns, index % columns);
    });

    QWidget *notice = card([] {
        return Card{0xea17, ZeltoColors::accent, tr_(QStringLiteral("سەلامەتی پابەندبوون")),
                    tr_(QStringLiteral("عێراق تەنها هەناردەیە. هیچ ڕێژەیەکی حکومی جێگیر نەکراوە و هیچ بەڵگەیەک بە خۆکاری نانێردرێت."))};
    });
    notice->setObjectName(QStringLiteral("taxNotice"));

    auto *quickRow = new form_ui::FlowRow;
    // The two invoice shortcuts share pickSource; true asks for sales and false for purchases.
    for (QWidget *button : {action(0xef6e, QStringLiteral("وەسڵی فرۆشتن [capture sale invoice]"), [this] { pickSource(true); },
                                   "taxQuickSale", true),
                            action(0xe8cc, QStringLiteral("وەسڵی کڕین"), [this] { pickSource(false); }, "taxQuickPurchase"),
                            action(icons::glyph::dollar, QStringLiteral("ڕێژەی نوێ"), [this] { addRate(); }, "taxQuickRate"),
                            action(0xe0af, QStringLiteral("پڕۆفایلی باجی بازرگانی"), [this] { businessProfile(); },
                                   "taxQuickBusiness")})
        quickRow->add(button);

    return scrollBody({grid, notice,
                       sectionHeader(QStringLiteral("کردارە خێراکان"),
                                     QStringLiteral("وێنەی باجی لە سەرچاوە ژمێریارییەکان دروست بکە.")),
                       quickRow,
                       sectionHeader(QStringLiteral("دوایین بەڵگە باجییەکان"),
                                     QStringLiteral("وێنەکان سەرچاوە، پێداچوونەوە و جیاوازی کۆ نیشان دەدەن.")),
                       live_part::rowColumn([this] { return m_lists.documents.mid(0, 5); },
                                 [this](const HeldRow &row) { return documentCard(row); }, nullptr, 8)});
}
