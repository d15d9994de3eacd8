#include "screens/erp/erp_control_center_screen.h"
#include "screens/common/form_ui.h"

#include "state/app_state.h"
#include "core/errors.h"
#include "core/format/format.h"
#include "core/i18n/zelto_i18n.h"
#include "core/theme/contrast.h"
#include "core/theme/zelto_theme.h"
#include "screens/invoices/invoice_ui.h"
#include "services/database/database_service.h"
#include "widgets/common.h"
#include "widgets/icon.h"
#include "widgets/message_bar.h"
#include "widgets/text.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

using namespace form_ui;

namespace {

struct StatusEntry
{
    const char *word;
    const char *kurdish;
};

// The Kurdish label of each status word; the catalogue gives the other languages.
const StatusEntry statusLabels[] = {
    {"draft", "ڕەشنووس"},
    {"submitted", "نێردراو"},
    {"approved", "پەسەندکراو"},
    {"partially_received", "بەشێک وەرگیراو"},
    {"received", "وەرگیراو"},
    {"closed", "داخراو"},
    {"rejected", "ڕەتکراوە"},
    {"cancelled", "هەڵوەشێندراو"},
    {"matched", "یەکسانکراو"},
    {"exception", "جیاوازی"},
    {"posting", "لە posting ـدایە"},
    {"posted", "Post کراو"},
    {"voided", "پووچەڵکراو"},
    {"in_progress", "لە کاردایە"},
    {"reconciled", "تسویەکراو"},
    {"scheduled", "خشتەکراو"},
    {"sent", "نێردرا"},
    {"healthy", "ساغ"},
    {"unmatched", "یەکسان نەکراو"},
    {"ignored", "پشتگوێخراو"},
    {"invoice", "وەسڵ"},
    {"payment", "پارەدان"},
    {"credit_note", "گەڕاندنەوە"},
    {"opening_balance", "باڵانسی سەرەتا"},
};

const char *const greenWords[] = {"approved", "received", "matched", "posted", "reconciled", "sent", "healthy"};
const char *const redWords[] = {"exception", "rejected", "voided", "expired"};
const char *const orangeWords[] = {"submitted", "partially_received", "in_progress", "scheduled"};

template<size_t N>
bool among(const QString &word, const char *const (&list)[N])
{
    for (const char *entry : list) {
        if (word == QLatin1String(entry))
            return true;
    }
    return false;
}

QString stripKindPrefix(const QString &text)
{
    static const QRegularExpression prefix(QStringLiteral("^(Bad state:|Invalid argument\\(s\\):|FormatException:)\\s*"));
    QString stripped = text;
    return stripped.remove(prefix);
}

} // namespace

ErpControlCenterScreen::ErpControlCenterScreen(AppState &state, QWidget *parent)
    : CentreFrame(state, QStringLiteral("erp"), parent)
    , m_erp(state.database)
{
    setObjectName(QStringLiteral("erpControlCenter"));
    const auto label = [this](const char *ku, const char *ar, const char *fa, const char *en, const char *tr) {
        return [this, ku, ar, fa, en, tr] {
            return ZeltoI18n::pick(QString::fromUtf8(ku), QString::fromUtf8(ar), QString::fromUtf8(fa),
                                   QString::fromUtf8(en), QString::fromUtf8(tr), m_state.language());
        };
    };
    setUp({
              {0xe8cc, label("کڕین", "المشتريات", "خرید", "Procurement", "Satın alma"), [this] { return procurementTab(); }},
              {0xe558, label("فەرمانی فرۆشتن", "طلبات البيع", "سفارش فروش", "Sales orders", "Satış siparişleri"),
               [this] { return salesOrdersTab(); }},
              {0xe1bd, label("کۆگا", "المخزون", "انبار", "Inventory", "Stok"), [this] { return inventoryTab(); }},
              {0xe84f, label("بانک", "البنك", "بانک", "Banking", "Banka"), [this] { return bankTab(); }},
              {0xf1ea, label("قەرزی کڕیار", "الذمم المدينة", "دریافتنیها", "Receivables", "Alacaklar"),
               [this] { return receivablesTab(); }},
              {0xe8e8, label("کۆنترۆڵ", "الرقابة", "کنترل", "Control", "Kontrol"), [this] { return controlTab(); }},
          },
          ZeltoColors::accent);
}

QString ErpControlCenterScreen::money(const QVariant &value, const QString &currency, const QString &fallbackCurrency)
{
    const double amount = value.isNull() ? 0.0 : value.toDouble();
    const QString code = currency.trimmed().isEmpty() ? fallbackCurrency : currency.trimmed();
    return format::currencyAmount(amount, code) + QLatin1Char(' ') + format::currencyCompactLabel(code);
}

QString ErpControlCenterScreen::money(const QVariant &value, const QVariant &currency) const
{
    return isolated(money(value, currency.toString(), m_state.currency));
}

QString ErpControlCenterScreen::dateText(const QVariant &value)
{
    const QString text = value.isNull() ? QString() : value.toString().trimmed();
    const QDateTime moment = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (moment.isValid())
        return format::dateText(moment);
    const QDate day = QDate::fromString(text.left(10), Qt::ISODate);
    return day.isValid() ? format::dateText(day) : text;
}

QString ErpControlCenterScreen::statusLabel(const QString &status)
{
    const QString word = status.toLower();
    for (const StatusEntry &entry : statusLabels) {
        if (word == QLatin1String(entry.word))
            return ZeltoI18n::translate(QString::fromUtf8(entry.kurdish));
    }
    return QString(word).replace(QLatin1Char('_'), QLatin1Char(' ')).toUpper();
}

QColor ErpControlCenterScreen::statusColor(const QString &status)
{
    if (among(status, greenWords))
        return ZeltoColors::green;
    if (among(status, redWords))
        return ZeltoColors::error;
    if (among(status, orangeWords))
        return ZeltoColors::orange;
    return ZeltoColors::blue;
}

QString ErpControlCenterScreen::localizedMatchNote(const QString &note)
{
    static const std::pair<const char *, const char *> phrases[] = {
        {"Purchase order is not approved", "PO پەسەند نەکراوە"},
        {"billed quantity exceeds accepted GRN quantity", "بڕی فاکتور لە بڕی GRN ـی قبوڵکراو زیاترە"},
        {"price variance", "جیاوازی نرخ"},
    };
    if (ZeltoI18n::language() == QLatin1String("en"))
        return note;
    QString text = note;
    for (const auto &[english, kurdish] : phrases)
        text.replace(QLatin1String(english), ZeltoI18n::translate(QString::fromUtf8(kurdish)));
    return text;
}

QString ErpControlCenterScreen::actor() const
{
    const QString owner = m_state.ownerName.trimmed();
    return owner.isEmpty() ? QStringLiteral("Manager") : owner;
}

double ErpControlCenterScreen::exchangeRateFor(const QString &currency) const
{
    return currency.trimmed().toUpper() == QLatin1String("USD") && m_state.usdRate > 0 ? m_state.usdRate : 1.0;
}

bool ErpControlCenterScreen::managerApproval(std::function<bool()> &check)
{
    const std::optional<std::function<bool()>> answer = invoice_ui::askManagerApproval(this, m_state);
    if (!answer)
        return false;
    check = *answer;
    return true;
}

CentreFrame::Read ErpControlCenterScreen::reading()
{
    return [this](DatabaseService &database) -> Landing {
        ErpService erp(database);
        auto read = std::make_shared<Lists>(Lists{erp.dashboard(), erp.purchaseOrders(), erp.supplierBills(),
                                                  erp.warehouses(), erp.reorderSuggestions(), erp.inventoryLots(),
                                                  erp.reconciliations(), erp.receivableAging(),
                                                  erp.receivableReminders(), erp.salesOrders()});
        return [this, read] { m_lists = std::move(*read); };
    };
}

QWidget *ErpControlCenterScreen::makeHero()
{
    auto *band = new QFrame(this);
    band->setObjectName(QStringLiteral("erpHero"));
    band->setStyleSheet(QStringLiteral("QFrame#erpHero { border: 1px solid %1; border-radius: 18px; background: %2; }")
                            .arg(tinted(ZeltoColors::accent, 0.45).name(QColor::HexArgb),
                                 tinted(ZeltoColors::accent, 0.08).name(QColor::HexArgb)));
    auto *row = new QHBoxLayout(band);
    row->setContentsMargins(14, 12, 14, 12);
    row->addWidget(icons::label(0xe9f4, ZeltoColors::accent, 34, band));
    auto *titles = new QVBoxLayout;
    auto *title = new Text(QStringLiteral("ناوەندی کۆنترۆڵی ERP ـی ZELTO"), band);
    title->setObjectName(QStringLiteral("erpTitle"));
    QFont font = title->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.35);
    title->setFont(font);
    titles->addWidget(title);
    auto *subtitle = new Text(QStringLiteral("PO • فەرمانی فرۆشتن • گەیاندن • GRN • چەند کۆگا • بانک • قەرزی کڕیار"), band);
    subtitle->setWordWrap(true);
    titles->addWidget(subtitle);
    row->addLayout(titles, 1);
    auto *refresh = new QToolButton(band);
    refresh->setObjectName(QStringLiteral("erpRefresh"));
    icons::setButtonIcon(refresh, icons::glyph::refresh, ZeltoColors::accent, 22);
    refresh->setToolTip(ZeltoI18n::translate(QStringLiteral("نوێکردنەوە")));
    connect(refresh, &QToolButton::clicked, this, [this] { load(); });
    trackBusy(refresh);
    row->addWidget(refresh);
    return band;
}

QWidget *ErpControlCenterScreen::controlTab()
{
    auto *copy = smallAction(0xe14d, QStringLiteral("Diagnostic JSON"), [this] { copyDiagnostic(); }, "erpDiagnostic");
    untrackBusy(copy);

    auto *grid = new QWidget;
    grid->setObjectName(QStringLiteral("erpMetrics"));
    auto *layout = new QGridLayout(grid);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    const auto value = [this](const char *key) {
        for (const auto &[name, count] : m_lists.dashboard) {
            if (name == QLatin1String(key))
                return count;
        }
        return qint64(0);
    };
    const struct {
        char16_t icon;
        const char *label;
        const char *key;
        const char *caption;
        QColor accent;
    } metrics[] = {
        {0xe8cc, "PO ـی کراوە", "purchase_orders_pending", "پێویستی بە کردار هەیە", ZeltoColors::accent},
        {0xe002, "جیاوازی matching", "bills_exceptions", "پێش posting چارەسەری بکە", ZeltoColors::error},
        {0xe1bd, "داواکردنەوە", "reorder_items", "کاڵا لە کەمترین ئاستدان", ZeltoColors::orange},
        {0xe855, "بەسەرچوون ≤ 60", "expiring_lots", "لۆتەکان پێویستیان بە ئاگاداری هەیە", ZeltoColors::orange},
        {0xe84f, "تسویەی بانکی کراوە", "unreconciled_banks", "تسویەی تەواونەکراو", ZeltoColors::blue},
        {0xe7f4, "ڕیزی بیرخستنەوە", "scheduled_reminders", "چاوەڕوانی بەدواداچوون", ZeltoColors::purple},
        {0xe558, "فەرمانی فرۆشتنی کراوە", "sales_orders_open", "چاوەڕوانی پەسەندکردن یان گەیاندن", ZeltoColors::green},
    };
    int index = 0;
    for (const auto &metric : metrics) {
        QWidget *card = metricCard(metric.icon, QString::fromUtf8(metric.label), QString::number(value(metric.key)),
                                   QString::fromUtf8(metric.caption), metric.accent);
        card->setObjectName(QStringLiteral("metric_") + QLatin1String(metric.key));
        layout->addWidget(card, index / 3, index % 3);
        ++index;
    }

    QWidget *controls = recordCard(0xe32a,
                                   {ZeltoI18n::translate(QStringLiteral("• پەسەندکردنی PO پێش GRN")),
                                    ZeltoI18n::translate(QStringLiteral("• Three-way matching پێش posting ـی دابینکەر")),
                                    ZeltoI18n::translate(QStringLiteral("• سەرژمێری و گواستنەوەی کۆگا بە تەواوی Audit دەکرێن")),
                                    ZeltoI18n::translate(QStringLiteral("• داخستنی بانک تەنها کاتێک جیاوازی = 0"))},
                                   QStringLiteral("healthy"), ZeltoI18n::translate(QStringLiteral("کۆنترۆڵە سەرەکییەکان چالاکن")));
    return scrollBody({section(0xe8e8, QStringLiteral("تەندروستی و Audit ـی ERP"),
                               QStringLiteral("نیشاندەری زیندوو لە خشتە مامەڵەییەکان"), {copy}),
                       grid, controls});
}

void ErpControlCenterScreen::copyDiagnostic()
{
    run([this] { QGuiApplication::clipboard()->setText(m_erp.diagnosticSnapshot()); },
        QStringLiteral("Diagnostic JSON کۆپی کرا."));
}

void ErpControlCenterScreen::run(const std::function<void()> &action, const QString &successKurdish, bool reloadApp)
{
    runWrite(
        [this, &action, reloadApp] {
            action();
            if (reloadApp)
                m_state.reload();
            return true;
        },
        [this, &successKurdish] { MessageBar::showRaw(this, ZeltoI18n::translate(successKurdish)); },
        [this](const std::exception &error) {
            const QString text = stripKindPrefix(core::errorText(error));
            MessageBar::showRaw(this,
                                ZeltoI18n::translate(QStringLiteral("کردارەکە جێبەجێ نەبوو: "))
                                    + ZeltoI18n::translateFor(m_state.language(), text),
                                true);
        });
}

void ErpControlCenterScreen::message(const QString &kurdish, bool error)
{
    MessageBar::showRaw(this, ZeltoI18n::translate(kurdish), error);
}

// ---- builders ----

QWidget *ErpControlCenterScreen::scrollBody(const QList<QWidget *> &children)
{
    return form_ui::scrollColumn(children, QMargins(8, 10, 8, 110), 10);
}

QWidget *ErpControlCenterScreen::section(char16_t icon, const QString &title, const QString &subtitle,
                                         const QList<QWidget *> &actions)
{
    auto *box = new QWidget;
    auto *outer = new QVBoxLayout(box);
    outer->setContentsMargins(0, 8, 0, 0);
    auto *row = new QHBoxLayout;
    QLabel *tile = iconTile(icon, ZeltoColors::accent);
    row->addWidget(tile, 0, Qt::AlignTop);
    auto *titles = new QVBoxLayout;
    auto *heading = new Text(title, box);
    QFont font = heading->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.15);
    heading->setFont(font);
    titles->addWidget(heading);
    auto *sub = new Text(subtitle, box);
    sub->setWordWrap(true);
    titles->addWidget(sub);
    row->addLayout(titles, 1);
    outer->addLayout(row);
    if (!actions.isEmpty()) {
        auto *buttons = new QHBoxLayout;
        buttons->addStretch();
        for (QWidget *action : actions)
            buttons->addWidget(action);
        // Beside the heading on wide pages, under it otherwise.
        if (width() >= 700) {
            row->addLayout(buttons);
        } else {
            outer->addLayout(buttons);
        }
    }
    return box;
}

QWidget *ErpControlCenterScreen::statusChip(const QString &status)
{
    auto *chip = new QLabel(statusLabel(status));
    chip->setObjectName(QStringLiteral("statusChip"));
    const QColor color = statusColor(status);
    chip->setStyleSheet(QStringLiteral("QLabel#statusChip { background: %1; color: %2; border-radius: 9px; "
                                       "padding: 2px 9px; font-weight: 700; }")
                            .arg(color.name(), ZeltoColors::inkOnAccent.name()));
    return chip;
}

QWidget *ErpControlCenterScreen::recordCard(char16_t icon, const QStringList &lines, const QString &status,
                                            const QString &title, const QList<QWidget *> &actions)
{
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("erpRecordCard"));
    const QColor color = statusColor(status);
    card->setStyleSheet(QStringLiteral("QFrame#erpRecordCard { border: 1px solid %1; border-radius: 16px; }")
                            .arg(tinted(color, 0.45).name(QColor::HexArgb)));
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(12, 10, 12, 10);
    QLabel *tile = iconTile(icon, color);
    row->addWidget(tile, 0, Qt::AlignTop);
    auto *column = new QVBoxLayout;
    auto *head = new QHBoxLayout;
    auto *titleLabel = new QLabel(isolated(title));
    titleLabel->setObjectName(QStringLiteral("cardTitle"));
    QFont font = titleLabel->font();
    font.setBold(true);
    titleLabel->setFont(font);
    titleLabel->setWordWrap(true);
    head->addWidget(titleLabel, 1);
    head->addWidget(statusChip(status), 0, Qt::AlignTop);
    column->addLayout(head);
    for (const QString &line : lines) {
        if (line.trimmed().isEmpty())
            continue;
        auto *text = new QLabel(isolated(line));
        text->setObjectName(QStringLiteral("cardLine"));
        text->setWordWrap(true);
        column->addWidget(text);
    }
    if (!actions.isEmpty()) {
        auto *buttons = new FlowRow;
        for (QWidget *action : actions)
            buttons->add(action);
        column->addWidget(buttons);
    }
    row->addLayout(column, 1);
    return card;
}

QWidget *ErpControlCenterScreen::metricCard(char16_t icon, const QString &label, const QString &value,
                                            const QString &caption, const QColor &accent)
{
    auto *card = new QFrame;
    card->setProperty("metricCard", true);
    card->setStyleSheet(QStringLiteral("QFrame[metricCard=\"true\"] { border: 1px solid %1; border-radius: 16px; }")
                            .arg(accent.name()));
    card->setMinimumHeight(92);
    auto *row = new QHBoxLayout(card);
    QLabel *tile = iconTile(icon, accent);
    row->addWidget(tile);
    auto *column = new QVBoxLayout;
    column->addWidget(new Text(label, card));
    auto *number = new QLabel(isolated(value), card);
    number->setObjectName(QStringLiteral("metricValue"));
    QFont font = number->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.5);
    number->setFont(font);
    column->addWidget(number);
    auto *captionText = new Text(caption, card);
    captionText->setElided(true);
    column->addWidget(captionText);
    row->addLayout(column, 1);
    return card;
}

QWidget *ErpControlCenterScreen::compactRow(char16_t icon, const QString &title, const QString &subtitle,
                                            const QColor &color)
{
    const auto [frame, row] = outlinedRow(QStringLiteral("erpCompactRow"), color, 12, icon, color, 22, QMargins(10, 6, 10, 6));
    auto *column = new QVBoxLayout;
    auto *titleLabel = new QLabel(isolated(title), frame);
    QFont font = titleLabel->font();
    font.setBold(true);
    titleLabel->setFont(font);
    column->addWidget(titleLabel);
    auto *sub = new QLabel(isolated(subtitle), frame);
    sub->setObjectName(QStringLiteral("rowSubtitle"));
    column->addWidget(sub);
    row->addLayout(column, 1);
    return frame;
}

QPushButton *ErpControlCenterScreen::smallAction(char16_t icon, const QString &label, std::function<void()> onPress,
                                                 const char *objectName)
{
    auto *button = new TextButton(label);
    if (objectName)
        button->setObjectName(QString::fromLatin1(objectName));
    icons::setButtonIcon(button, icon, ZeltoColors::accent, 16);
    button->setProperty("erpAction", true);
    QObject::connect(button, &QPushButton::clicked, this, [onPress] { onPress(); });
    trackBusy(button);
    return button;
}

QPushButton *ErpControlCenterScreen::filledAction(char16_t icon, const QString &label, std::function<void()> onPress,
                                                  const char *objectName)
{
    QPushButton *button = smallAction(icon, label, std::move(onPress), objectName);
    icons::setButtonIcon(button, icon, ZeltoColors::inkOnAccent, 16);
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border-radius: 10px; padding: 6px 14px; "
                                         "font-weight: 700; } QPushButton:disabled { background: %3; }")
                              .arg(ZeltoColors::accent.name(), ZeltoColors::inkOnAccent.name(),
                                   tinted(ZeltoColors::accent, 0.4).name(QColor::HexArgb)));
    return button;
}

QWidget *ErpControlCenterScreen::emptyBox(const QString &text)
{
    auto *box = new QFrame;
    box->setObjectName(QStringLiteral("erpEmpty"));
    box->setStyleSheet(QStringLiteral("QFrame#erpEmpty { border: 1px dashed %1; border-radius: 14px; }")
                           .arg(ZeltoContrast::mutedText().name()));
    auto *column = new QVBoxLayout(box);
    column->addWidget(icons::label(0xe156, ZeltoColors::muted, 30, box), 0, Qt::AlignHCenter);
    auto *label = new Text(text, box);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    column->addWidget(label);
    return box;
}

bool ErpControlCenterScreen::simpleForm(QDialog &dialog, QWidget *content, const QString &title,
                                        const QString &confirmKurdish, int width,
                                        const std::function<void(QPushButton *)> &prepare)
{
    dialog.setModal(true);
    dialog.setWindowTitle(ZeltoI18n::translate(title));
    dialog.setLayoutDirection(ZeltoI18n::isRtl() ? Qt::RightToLeft : Qt::LeftToRight);
    dialog.setMinimumWidth(std::min(width, 900));
    auto *heading = new Text(title, &dialog);
    QFont font = heading->font();
    font.setBold(true);
    font.setPointSizeF(font.pointSizeF() * 1.15);
    heading->setFont(font);
    // The caller's checks on the confirming button run before the dialog is accepted.
    const form_ui::FormSheet sheet =
        form_ui::layOutFormSheet(dialog, heading, content, new TextButton(QStringLiteral("پاشگەزبوونەوە")),
                                 new TextButton(confirmKurdish), true, false);
    if (prepare)
        prepare(sheet.confirm);
    connect(sheet.confirm, &QPushButton::clicked, &dialog, &QDialog::accept);
    return dialog.exec() == QDialog::Accepted;
}
