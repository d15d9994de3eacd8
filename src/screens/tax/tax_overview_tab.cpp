#include "screens/tax/tax_compliance_control_center_screen.h"

#include "state/app_state.h"
#include "core/theme/zelto_theme.h"
#include "screens/common/form_ui.h"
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
    auto *layout = new QGridLayout(grid);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    const auto whole = [this](const char *key) {
        return form_ui::isolated(QString::number(id(m_lists.dashboard.value(QString::fromLatin1(key)))));
    };
    const struct {
        char16_t icon;
        QString label;
        QString value;
        QColor color;
        const char *name;
    } metrics[] = {
        {icons::glyph::dollar, tr_(QStringLiteral("ڕێژەی ڕێکخراو")), whole("configured_rates"),
         ZeltoColors::blue, "configured_rates"},
        {0xe873, tr_(QStringLiteral("بەڵگەی کۆتایی")), whole("final_documents"),
         ZeltoColors::green, "final_documents"},
        {0xef6b, tr_(QStringLiteral("وەسڵی ئەلیکترۆنی")), whole("e_invoices"), ZeltoColors::purple, "e_invoices"},
        {0xe84f, tr_(QStringLiteral("باجی کۆتایی")),
         money(m_lists.dashboard.value(QStringLiteral("net_tax_due"))), ZeltoColors::accent, "net_tax_due"},
    };
    const int columns = m_wide ? 4 : 2;
    int index = 0;
    for (const auto &metric : metrics) {
        auto *tile = new QFrame(grid);
        tile->setObjectName(QStringLiteral("metric_") + QLatin1String(metric.name));
        tile->setProperty("taxMetric", true);
        tile->setStyleSheet(QStringLiteral("QFrame[taxMetric=\"true\"] { border: 1px solid %1; border-radius: 16px; }")
                                .arg(tinted(metric.color, 0.6).name(QColor::HexArgb)));
        auto *row = new QHBoxLayout(tile);
        auto *badge = icons::label(metric.icon, readableOn(metric.color), 20, tile);
        badge->setFixedSize(38, 38);
        badge->setAlignment(Qt::AlignCenter);
        badge->setStyleSheet(QStringLiteral("background: %1; border-radius: 12px;").arg(metric.color.name()));
        row->addWidget(badge);
        auto *column = new QVBoxLayout;
        auto *value = new QLabel(metric.value, tile);
        value->setObjectName(QStringLiteral("metricValue"));
        QFont font = value->font();
        font.setBold(true);
        font.setPointSizeF(font.pointSizeF() * 1.2);
        value->setFont(font);
        column->addWidget(value);
        auto *label = new QLabel(metric.label, tile);
        label->setWordWrap(true);
        column->addWidget(label);
        row->addLayout(column, 1);
        layout->addWidget(tile, index / columns, index % columns);
        ++index;
    }

    QWidget *notice = card(0xe8e8, ZeltoColors::accent, tr_(QStringLiteral("سەلامەتی پابەندبوون")),
                           tr_(QStringLiteral("عێراق تەنها هەناردەیە. هیچ ڕێژەیەکی حکومی جێگیر نەکراوە و هیچ بەڵگەیەک بە خۆکاری نانێردرێت.")));
    notice->setObjectName(QStringLiteral("taxNotice"));

    QList<QWidget *> quick{
        action(0xef6e, tr_(QStringLiteral("وەسڵی فرۆشتن [capture sale invoice]")), [this] { pickSource(true); },
               "taxQuickSale", true),
        action(0xe8cc, tr_(QStringLiteral("وەسڵی کڕین")), [this] { pickSource(false); },
               "taxQuickPurchase"),
        action(icons::glyph::dollar, tr_(QStringLiteral("ڕێژەی نوێ")), [this] { addRate(); },
               "taxQuickRate"),
        action(0xe0af, tr_(QStringLiteral("پڕۆفایلی باجی بازرگانی")),
               [this] { businessProfile(); }, "taxQuickBusiness"),
    };
    auto *quickRow = new form_ui::FlowRow;
    for (QWidget *button : quick)
        quickRow->add(button);

    QList<QWidget *> children{grid, notice,
                              sectionHeader(tr_(QStringLiteral("کردارە خێراکان")),
                                            tr_(QStringLiteral("وێنەی باجی لە سەرچاوە ژمێریارییەکان دروست بکە."))),
                              quickRow,
                              sectionHeader(tr_(QStringLiteral("دوایین بەڵگە باجییەکان")),
                                            tr_(QStringLiteral("وێنەکان سەرچاوە، پێداچوونەوە و جیاوازی کۆ نیشان دەدەن.")))};
    for (const Row &row : m_lists.documents.mid(0, 5))
        children << documentCard(row);
    return scrollBody(children);
}
