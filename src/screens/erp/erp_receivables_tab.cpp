/*
 * Shows what customers owe and follows it up: totals, a list of open invoices by age, and a queue
 * of reminders. The tiles and lists read m_lists through functions, so they can be worked out
 * again when the data changes. Two dialogs hang off the tab: one has m_erp generate reminders for
 * a chosen channel, the other picks a customer and then shows that customer's statement in a
 * second window. Sums stay in the main currency, while single invoices and statement rows are
 * shown in their own.
 */
#include "screens/erp/erp_control_center_screen.h"
#include "core/i18n/stored_words.h"

#include "screens/common/form_ui.h"

#include "state/app_state.h"
#include "core/i18n/zelto_i18n.h"
#include "core/theme/zelto_theme.h"
#include "models/party_balances.h"
#include "screens/reports/professional_report_open.h"
#include "widgets/icon.h"
#include "widgets/text.h"
#include "widgets/sheet_frame.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

using namespace form_ui;

// Widgets are created first and placed at the end, because the statement and PDF buttons are
// needed both for untrackBusy and for the header of the first section.
QWidget *ErpControlCenterScreen::receivablesTab()
{
    QPushButton *statement = smallAction(0xef6e, QStringLiteral("کشف حساب"), [this] { customerStatement(); },
                                         "recvStatement");
    // The receivables report; like the statement it stays available while an action runs.
    QPushButton *pdf = smallAction(0xe415, QStringLiteral("PDF"),
                                   [this] { openProfessionalReport(this, ProfessionalReportKind::receivables, m_state); },
                                   "recvPdf");
    for (QPushButton *always : {statement, pdf})
        untrackBusy(always);

    // Invoices keep their dues in base money, so they add up in the main currency whatever
    // currency each sale was shown in.
    QWidget *total = metricCard(
        0xe227, QStringLiteral("کۆی قەرز [erp receivables]"),
        [this] {
            // The sum runs over the whole aging list, not just the 50 rows shown below, so it can
            // be larger than the visible amounts add up to.
            double sum = 0;
            for (const Row &row : m_lists.aging)
                sum += number(row, "due");
            return twoDecimals(sum);
        },
        [this] { return m_state.currency; }, ZeltoColors::error);
    total->setObjectName(QStringLiteral("recvTotal"));
    total->setFixedWidth(260);
    auto *tiles = new QWidget;
    auto *tilesRow = new QHBoxLayout(tiles);
    tilesRow->setContentsMargins(0, 0, 0, 0);
    QWidget *late = metricCard(
        0xe855, QStringLiteral("وەسڵی دواکەوتوو"),
        [this] {
            // An invoice due today has 0 days past due and does not count as late; counting starts
            // above 0. The line under the number gives the size of the full list for comparison.
            return QString::number(std::count_if(m_lists.aging.cbegin(), m_lists.aging.cend(),
                                                 [](const Row &row) { return number(row, "days_past_due") > 0; }));
        },
        [this] {
            return ZeltoI18n::pick(QStringLiteral("لە "), QStringLiteral("من "), QStringLiteral("از "), QStringLiteral("of "),
                                   QStringLiteral("Toplam "))
                + QString::number(m_lists.aging.size())
                + ZeltoI18n::pick(QStringLiteral(" وەسڵی کراوە"), QStringLiteral(" فاتورة مفتوحة"),
                                  QStringLiteral(" فاکتور باز"), QStringLiteral(" open invoices"),
                                  QStringLiteral(" açık fatura"));
        },
        ZeltoColors::orange);
    late->setObjectName(QStringLiteral("recvOverdue"));
    late->setFixedWidth(260);
    tilesRow->addWidget(total, 0, Qt::AlignTop);
    tilesRow->addWidget(late, 0, Qt::AlignTop);
    tilesRow->addStretch();

    // Only the first 50 rows are shown, in the order in which m_lists holds them. The last
    // function gives each row's invoice id as text, which identifies the row independently of its
    // position.
    QWidget *aging = live_part::rowColumn([this] { return m_lists.aging.mid(0, 50); }, [this](const HeldRow &held) {
        return compactRow(0xe7fd, held, [this](const Row &row) {
            // Kept as a double so that the colour is chosen before the days are cut to a whole
            // number: 90.5 counts as over 90 although the row shows 90.
            const double days = number(row, "days_past_due");
            // The due is kept in base money: told in the invoice's own currency at its rate.
            const double due = number(row, "due") / party_balance::effectiveRate(number(row, "exchange_rate"));
            // Up to 0 days is green, above 0 up to and including 90 is orange, and more than 90 is
            // the error colour. The amount was divided by the rate first, so a due of 150000 at an
            // effective rate of 1500 reads as 100 in the invoice's currency.
            return Compact{ZeltoStoredWords::text(row.value(QStringLiteral("customer_name")).toString()) + QStringLiteral(" • ")
                               + row.value(QStringLiteral("invoice_no")).toString(),
                           money(due, row.value(QStringLiteral("currency")))
                               + QStringLiteral(" • ") + isolated(row.value(QStringLiteral("aging_bucket")).toString())
                               + QStringLiteral(" • ") + isolated(QString::number(qint64(days))) + QLatin1Char(' ')
                               + ZeltoI18n::translate(QStringLiteral("ڕۆژ")),
                           days > 90 ? ZeltoColors::error : (days > 0 ? ZeltoColors::orange : ZeltoColors::green)};
        });
    }, nullptr, 10, [](const Row &row) { return row.value(QStringLiteral("invoice_id")).toString(); });
    // At most 40 reminders are shown, while the section heading counts all of them.
    QWidget *reminders = live_part::rowColumn([this] { return m_lists.reminders.mid(0, 40); }, [this](const HeldRow &held) {
        // Only a scheduled reminder can be marked as sent, so the button does not appear for
        // reminders in another status. The call records the sending; the user does the marking by
        // hand.
        const QList<CardAction> actions{writeAction(statusIn({"scheduled"}), 0xe877, QStringLiteral("نێردرا [erp mark sent]"), "recvMarkSent",
                                                    [this](qint64 id) { m_erp.markReminderSent(id); },
                                                    QStringLiteral("Reminder وەک نێردراو تۆمار کرا."))};
        // Unlike the aging rows, the due is shown as it is held, in the main currency, with no
        // conversion to the invoice's currency.
        return recordCard(held, [this](const Row &row) {
            return Record{0xe7f4,
                          ZeltoStoredWords::text(row.value(QStringLiteral("customer_name")).toString()) + QStringLiteral(" • ")
                              + row.value(QStringLiteral("invoice_no")).toString(),
                          row.value(QStringLiteral("status")).toString(),
                          {row.value(QStringLiteral("message")).toString(),
                           row.value(QStringLiteral("channel")).toString() + QStringLiteral(" • ")
                               + money(row.value(QStringLiteral("due")), QVariant(m_state.currency))}};
        }, actions);
    });
    return scrollBody(
        {section(0xf1ea, QStringLiteral("قەرزی کڕیار و بەدواداچوون"),
                 QStringLiteral("Credit limit • Payment terms • Aging • Statement • Reminder"),
                 {filledAction(0xe7f4, QStringLiteral("دروستکردنی Reminder"), [this] { generateReminders(); }, "recvGenerate"),
                  statement, pdf}),
         tiles, aging,
         section(0xe7f4, QStringLiteral("Reminder Queue"),
                 [this] {
                     return QString::number(m_lists.reminders.size())
                         + ZeltoI18n::pick(QStringLiteral(" تۆمار"), QStringLiteral(" سجل"), QStringLiteral(" رکورد"),
                                           QStringLiteral(" records"), QStringLiteral(" kayıt"));
                 }),
         reminders});
}

// Asks for one channel and has m_erp generate the reminders for it. Which invoices get one is
// decided there, not in this dialog.
void ErpControlCenterScreen::generateReminders()
{
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("erpRemindersDialog"));
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    QComboBox *channel = choice(content, "recvChannel", QStringLiteral("کەناڵ"));
    // Each channel pairs a fixed word with a label for the user. The word is what m_erp receives,
    // so it must stay the same in every language, while the label can be changed freely.
    const std::pair<const char *, QString> channels[] = {
        {"in_app", ZeltoI18n::translate(QStringLiteral("ناو بەرنامە"))},
        {"phone", ZeltoI18n::pick(QStringLiteral("تەلەفۆن"), QStringLiteral("هاتف"), QStringLiteral("تلفن"),
                                  QStringLiteral("Phone"), QStringLiteral("Telefon"))},
        {"sms", QStringLiteral("SMS")},
        {"email", ZeltoI18n::pick(QStringLiteral("ئیمەیڵ"), QStringLiteral("بريد إلكتروني"), QStringLiteral("ایمیل"),
                                  QStringLiteral("Email"), QStringLiteral("E-posta"))},
        {"whatsapp", QStringLiteral("WhatsApp")},
    };
    for (const auto &[word, label] : channels)
        channel->addItem(label, QString::fromLatin1(word));
    column->addWidget(labelled(channel));
    simpleForm(dialog, content, QStringLiteral("دروستکردنی Reminder"), QStringLiteral("دروستکردن [erp generate]"), 480, [&] {
        const QString word = channel->currentData().toString();
        // The current language is passed along with the channel and is read when the action runs,
        // not when the dialog opens.
        return run([this, word] { m_erp.generateReceivableReminders(actor(), word, m_state.language()); },
            QStringLiteral("Reminder ـە نوێکان دروست کران؛ duplicate دروست نەکرا."));
    });
}

// Works in two steps: a small form picks the customer, then a separate window lists the statement.
// Nothing is changed in the data, so the call to m_erp is made directly and not through run.
void ErpControlCenterScreen::customerStatement()
{
    if (m_state.customers.isEmpty())
        return;
    QDialog picker(this);
    picker.setObjectName(QStringLiteral("erpStatementPicker"));
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    QComboBox *customer = choice(content, "stmtCustomer", QStringLiteral("کڕیار"));
    // A customer without an id is still listed, but with an empty value, which is read as 0 below.
    for (const Customer &entry : m_state.customers)
        customer->addItem(entry.name, entry.id ? QVariant(*entry.id) : QVariant());
    column->addWidget(labelled(customer));
    // There is nothing to save here, so the confirm step simply accepts. A false result means that
    // the choice was not confirmed, and no statement is loaded.
    if (!simpleForm(picker, content, QStringLiteral("کشف حسابی کڕیار"), QStringLiteral("کردنەوە"), 460, [] { return true; }))
        return;
    // The choice is read after the form has closed, which works because picker stays in scope
    // until the end of this method.
    const qint64 customerId = customer->currentData().toLongLong();
    const QString name = customer->currentText();
    Rows rows;
    // The rows are loaded before the window is built, so a failed read leaves no half-filled
    // statement on screen.
    try {
        // Each row's balance in its own currency: the documents are kept in base money.
        rows = party_balance::customerStatementInOwnCurrencies(m_erp.customerStatement(customerId));
    } catch (const std::exception &) {
        return;
    }
    QDialog sheet(this);
    sheet.setObjectName(QStringLiteral("erpStatementSheet"));
    sheet_frame::frame(&sheet);
    sheet.setLayoutDirection(ZeltoI18n::isRtl() ? Qt::RightToLeft : Qt::LeftToRight);
    auto *outer = new QVBoxLayout(&sheet);
    outer->addWidget(new QLabel(name + QStringLiteral(" • ") + ZeltoI18n::translate(QStringLiteral("کشف حساب")), &sheet));
    auto *list = new QListWidget(&sheet);
    list->setObjectName(QStringLiteral("statementList"));
    list->setMinimumSize(640, 420);
    for (const Row &row : rows) {
        // A row with no currency is labelled IQD, not with the main currency set in m_state.
        const QString currency = row.value(QStringLiteral("currency")).toString().isEmpty()
            ? QStringLiteral("IQD")
            : row.value(QStringLiteral("currency")).toString();
        // Giving the list as parent both adds the item at the end and hands over its ownership, so
        // the entries keep the order of the rows. The amount and its currency are isolated as one
        // piece, which keeps them together in right-to-left text.
        new QListWidgetItem(icons::icon(0xef6e, ZeltoColors::accent, 20),
                            statusLabel(row.value(QStringLiteral("entry_type")).toString()) + QStringLiteral(" • ")
                                + row.value(QStringLiteral("reference")).toString() + QStringLiteral("   ")
                                + ZeltoI18n::pick(QStringLiteral("باڵانس"), QStringLiteral("الرصيد"), QStringLiteral("مانده"),
                                                  QStringLiteral("Balance"), QStringLiteral("Bakiye"))
                                + QStringLiteral(": ")
                                + isolated(twoDecimals(number(row, "balance")) + QLatin1Char(' ') + currency) + QLatin1Char('\n')
                                + isolated(dateText(row.value(QStringLiteral("date")))) + QStringLiteral(" • ")
                                + currency,
                            list);
    }
    outer->addWidget(list);
    auto *close = new TextButton(QStringLiteral("داخستن"), &sheet);
    close->setObjectName(QStringLiteral("statementClose"));
    QObject::connect(close, &QPushButton::clicked, &sheet, &QDialog::reject);
    outer->addWidget(close, 0, Qt::AlignRight);
    // exec waits here until the window is closed. The window is a local object, so it and its
    // child widgets are destroyed when the method returns.
    sheet.exec();
}
