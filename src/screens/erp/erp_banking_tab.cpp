/*
 * Builds the bank reconciliation tab and the dialogs behind its buttons. Cards come from
 * m_lists.reconciliations, and a row's status decides which steps its card still offers. The
 * dialogs gather input and hand the change to m_erp inside run, which reports success or refusal.
 * Work goes from creating a period to importing lines, matching them automatically or by hand, and
 * finalising. Statement lines and match candidates are not kept in m_lists but read from m_erp as
 * their dialog opens.
 */
#include "screens/erp/erp_control_center_screen.h"
#include "core/i18n/stored_words.h"
#include "screens/common/form_ui.h"

#include "state/app_state.h"
#include "core/clock.h"
#include "core/errors.h"
#include "core/i18n/zelto_i18n.h"
#include "core/number_text.h"
#include "core/theme/zelto_theme.h"
#include "widgets/icon.h"
#include "widgets/text.h"
#include "widgets/date_field.h"
#include "widgets/sheet_frame.h"

#include <QDateEdit>
#include <QDialog>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

using namespace form_ui;

// The list is passed as a function, not a value, so the column can read m_lists again and see the
// rows the last load landed.
QWidget *ErpControlCenterScreen::bankTab()
{
    return scrollBody(
        {section(0xe84f, QStringLiteral("Bank Reconciliation"), QStringLiteral("CSV import • auto-match • manual match • closing lock"),
                 {filledAction(icons::glyph::add, QStringLiteral("تسویەی نوێ"), [this] { newReconciliation(); }, "bankNew")}),
         live_part::rowColumn([this] { return m_lists.reconciliations; }, [this](const HeldRow &row) { return reconciliationCard(row); },
                   emptyBox(QStringLiteral("هێشتا تسویەی بانکی نییە.")))});
}

// Gives recordCard a function that describes the row and actions with their own conditions, so
// text, colours and buttons can follow the row. CSV import, auto-match and closing need an open
// reconciliation; the list of lines is offered in every state.
QWidget *ErpControlCenterScreen::reconciliationCard(const HeldRow &held)
{
    const auto open = [](const Row &row) { return row.value(QStringLiteral("status")).toString() != QLatin1String("reconciled"); };
    const QList<CardAction> actions{
        {open, [this](const HeldRow &row) {
             // The press handler keeps the held row and copies it only when pressed, so the dialog
             // works on its own snapshot of the row as it stood at that moment.
             return smallAction(0xe2c6, QStringLiteral("CSV"), [this, row] { importCsv(Row(*row)); }, "bankCsv");
         }},
        writeAction(open, 0xe627, QStringLiteral("Auto Match"), "bankAuto",
                    [this](qint64 id) { m_erp.autoMatchBankTransactions(id); }, QStringLiteral("Auto-match تەواو بوو.")),
        {[](const Row &) { return true; }, [this](const HeldRow &row) {
             return smallAction(0xe896, QStringLiteral("ڕیزەکان"), [this, row] { bankLines(Row(*row)); }, "bankLines");
         }},
        {open, [this](const HeldRow &row) {
             return smallAction(0xe897, QStringLiteral("داخستنی تسویە"), [this, row] { finalizeBank(Row(*row)); }, "bankFinalize");
         }},
    };
    // Progress is shown as matched over total, so 7 of 12 lines read 7/12. The status stays a raw
    // code, because showStatus derives both label and colour from it.
    QWidget *card = recordCard(held, [](const Row &row) {
        return Record{0xe84f,
                      row.value(QStringLiteral("reconciliation_no")).toString() + QStringLiteral(" • ")
                          + ZeltoStoredWords::text(row.value(QStringLiteral("wallet_name")).toString()),
                      row.value(QStringLiteral("status")).toString(),
                      {isolated(dateText(row.value(QStringLiteral("statement_from")))) + QStringLiteral(" → ")
                           + isolated(dateText(row.value(QStringLiteral("statement_to")))),
                       ZeltoI18n::pick(QStringLiteral("Closing: "), QStringLiteral("الإقفال: "), QStringLiteral("پایان: "),
                                      QStringLiteral("Closing: "), QStringLiteral("Kapanış: "))
                           + isolated(twoDecimals(number(row, "closing_balance")))
                           + ZeltoI18n::translate(QStringLiteral(" • جیاوازی: "))
                           + isolated(twoDecimals(number(row, "difference"))),
                       isolated(QString::number(wholeNumber(row, "matched_count")) + QLatin1Char('/')
                                + QString::number(wholeNumber(row, "line_count")))
                           + ZeltoI18n::pick(QStringLiteral(" ڕیز matched"), QStringLiteral(" سطر مطابق"), QStringLiteral(" ردیف تطبیق"),
                                             QStringLiteral(" lines matched"), QStringLiteral(" satır eşleşti"))}};
    }, actions);
    // Set once from the row the card is built with, outside the refreshed part, so a redraw of the
    // card does not touch them.
    card->setProperty("recordId", wholeNumber(*held));
    card->setProperty("recordKind", QStringLiteral("bank_reconciliation"));
    return card;
}

// Collects wallet, period and balances and saves them through createReconciliation. Without a
// wallet there would be nothing to choose from, so it ends with a message before a dialog is made.
void ErpControlCenterScreen::newReconciliation()
{
    if (m_state.wallets.isEmpty()) {
        message(QStringLiteral("سەرەتا bank wallet زیاد بکە."));
        return;
    }
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("erpReconciliationDialog"));
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    QComboBox *wallet = choice(content, "recWallet", QStringLiteral("هەژماری بانک"));
    // The id travels as item data, since the shown name may be translated. A wallet without an id
    // gets an empty variant, which reads back as 0.
    for (const WalletAccount &entry : m_state.wallets)
        wallet->addItem(ZeltoStoredWords::text(entry.name), entry.id ? QVariant(*entry.id) : QVariant());
    const QDate today = core::Clock::now().date();
    // The period starts out as the current month so far: on 15 March it runs from 1 March to 15
    // March. Neither date can lie after today.
    auto *from = new DateField(QDate(today.year(), today.month(), 1), content);
    from->setObjectName(QStringLiteral("recFrom"));
    from->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
    from->setDateRange(QDate(2000, 1, 1), today);
    from->setProperty("fieldLabel", QStringLiteral("سەرەتای ماوە"));
    auto *to = new DateField(today, content);
    to->setObjectName(QStringLiteral("recTo"));
    to->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
    to->setDateRange(from->date(), today);
    to->setProperty("fieldLabel", QStringLiteral("کۆتایی ماوە"));
    // Moving the start moves the lower bound of the end with it, which keeps the start no later
    // than the end. With 1 to 15 March set and today the 25th, a start of 20 March pulls the end
    // up to 20 March, as a date edit clamps its value to its range.
    QObject::connect(from, &QDateEdit::dateChanged, to, [to, today](const QDate &date) { to->setDateRange(date, today); });
    QLineEdit *opening = numberField(content, "recOpening", QStringLiteral("باڵانسی سەرەتا [erp opening]"), QStringLiteral("0"), true);
    QLineEdit *closing = numberField(content, "recClosing", QStringLiteral("باڵانسی کۆتایی [erp closing]"), QStringLiteral("0"), true);
    column->addWidget(labelled(wallet));
    auto *dates = new QHBoxLayout;
    dates->addWidget(labelled(from));
    dates->addWidget(labelled(to));
    column->addLayout(dates);
    auto *balances = new QHBoxLayout;
    balances->addWidget(labelled(opening));
    balances->addWidget(labelled(closing));
    column->addLayout(balances);
    // The callback refers to this function's locals, so it may only run before simpleForm returns;
    // nothing may keep it for later.
    simpleForm(dialog, content, QStringLiteral("تسویەی بانکی نوێ"), QStringLiteral("دروستکردن"), 520, [&] {
        const qint64 walletId = wallet->currentData().toLongLong();
        // Both days count in full: 1 to 15 March becomes 1 March 00:00:00 to 15 March 23:59:59.
        // Midnight as the end would leave out the last day.
        const QDateTime start(from->date(), QTime(0, 0));
        const QDateTime end(to->date(), QTime(23, 59, 59));
        const double openingValue = fieldNumber(opening->text(), 0);
        const double closingValue = fieldNumber(closing->text(), 0);
        return run([this, walletId, start, end, openingValue, closingValue] {
            m_erp.createReconciliation(walletId, start, end, openingValue, closingValue, actor());
        }, QStringLiteral("تسویەی بانکی دروست کرا؛ CSV import بکە."));
    });
}

// Takes pasted CSV text, not a file. The text goes to importBankCsv as typed, with no parsing
// here, and what that throws is reported by run.
void ErpControlCenterScreen::importCsv(const Row &row)
{
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("erpCsvDialog"));
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    auto *hint = new Text(QStringLiteral("Format: date,description,reference,amount یان date,description,reference,debit,credit"), content);
    hint->setWordWrap(true);
    column->addWidget(hint);
    QPlainTextEdit *text = textField(content, "csvText", QStringLiteral("CSV"), 12,
                                     QStringLiteral("date,description,reference,amount\n"));
    text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    column->addWidget(labelled(text));
    simpleForm(dialog, content, QStringLiteral("Bank CSV Import"), QStringLiteral("پاشەکەوت"), 700, [&] {
        const QString csv = text->toPlainText();
        return run([this, row, csv] { m_erp.importBankCsv(wholeNumber(row), csv); }, QStringLiteral("ڕیزەکانی CSV import کران."));
    });
}

// Shows the statement lines and, for an open reconciliation, lets one be activated for a match by
// hand. Picking a line closes this list first; manualBankMatch opens afterwards with the chosen
// line.
void ErpControlCenterScreen::bankLines(const Row &row)
{
    Rows lines;
    try {
        lines = m_erp.bankStatementLines(wholeNumber(row));
    } catch (const std::exception &) {
        return;
    }
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("erpBankLinesDialog"));
    sheet_frame::frame(&dialog);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    auto *list = new QListWidget(content);
    list->setObjectName(QStringLiteral("bankLineList"));
    list->setMinimumSize(600, 380);
    if (lines.isEmpty())
        column->addWidget(new Text(QStringLiteral("ڕیز نییە."), content));
    else
        column->addWidget(list);
    for (const Row &line : lines) {
        const QString status = line.value(QStringLiteral("match_status")).toString();
        QString subtitle = line.value(QStringLiteral("reference")).toString() + QStringLiteral(" • ") + statusLabel(status);
        if (!line.value(QStringLiteral("book_title")).isNull())
            subtitle += QStringLiteral(" ↔ ") + line.value(QStringLiteral("book_title")).toString();
        auto *item = new QListWidgetItem(
            icons::icon(status == QLatin1String("matched") ? 0xe5ca : (status == QLatin1String("ignored") ? 0xe8f5 : 0xe8fd),
                        status == QLatin1String("matched") ? ZeltoColors::green : ZeltoColors::orange, 20),
            isolated(dateText(line.value(QStringLiteral("transaction_date")))) + QStringLiteral(" • ")
                + line.value(QStringLiteral("description")).toString() + QStringLiteral("   ")
                + isolated(twoDecimals(number(line, "amount"))) + QLatin1Char('\n') + subtitle,
            list);
        // The whole row rides along in the item, since the handler below gets only the item, and
        // the match needs the line's status, amount and id.
        item->setData(Qt::UserRole, QVariant(line));
    }
    const bool open = row.value(QStringLiteral("status")).toString() != QLatin1String("reconciled");
    Row chosen;
    QObject::connect(list, &QListWidget::itemActivated, &dialog, [&](QListWidgetItem *item) {
        const Row line = item->data(Qt::UserRole).toMap();
        // Matched lines and closed reconciliations ignore the activation and keep the dialog open.
        // An ignored line passes, so it can still be matched later.
        if (!open || line.value(QStringLiteral("match_status")).toString() == QLatin1String("matched"))
            return;
        chosen = line;
        dialog.accept();
    });
    auto *heading = new QLabel(row.value(QStringLiteral("reconciliation_no")).toString() + QStringLiteral(" • ")
                               + ZeltoI18n::translate(QStringLiteral("ڕیزەکانی بانک")));
    column->insertWidget(0, heading);
    auto *close = new TextButton(QStringLiteral("داخستن"), content);
    close->setObjectName(QStringLiteral("bankLinesClose"));
    QObject::connect(close, &QPushButton::clicked, &dialog, &QDialog::reject);
    column->addWidget(close, 0, Qt::AlignRight);
    dialog.setLayoutDirection(ZeltoI18n::isRtl() ? Qt::RightToLeft : Qt::LeftToRight);
    auto *outer = new QVBoxLayout(&dialog);
    outer->addWidget(content);
    if (dialog.exec() == QDialog::Accepted && !chosen.isEmpty())
        manualBankMatch(row, chosen);
}

// Offers the book entries that could belong to one statement line and either matches the picked
// one or marks the line ignored. Nothing is written until the dialog has closed with one of those
// two choices.
void ErpControlCenterScreen::manualBankMatch(const Row &reconciliation, const Row &line)
{
    Rows candidates;
    try {
        candidates = m_erp.bankMatchCandidates(wholeNumber(reconciliation), wholeNumber(line));
    } catch (const std::exception &) {
        return;
    }
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("erpManualMatchDialog"));
    sheet_frame::frame(&dialog);
    dialog.setLayoutDirection(ZeltoI18n::isRtl() ? Qt::RightToLeft : Qt::LeftToRight);
    auto *column = new QVBoxLayout(&dialog);
    column->addWidget(new Text(QStringLiteral("Manual Match"), &dialog));
    auto *list = new QListWidget(&dialog);
    list->setObjectName(QStringLiteral("bankCandidateList"));
    list->setMinimumSize(560, 320);
    const double amount = number(line, "amount");
    for (const Row &candidate : candidates) {
        // Dividing by the candidate's rate gives the amount that is compared with the statement:
        // 1,310,000 at a rate of 1310 is 1000.00. A rate of zero or below counts as 1, which
        // leaves the amount unchanged and avoids dividing by zero.
        const double rate = number(candidate, "exchange_rate") > 0 ? number(candidate, "exchange_rate") : 1.0;
        const double native = number(candidate, "amount") / rate;
        // The match is by amount with a tolerance of 0.01, sign included: against 1000.00 an entry
        // of 1000.004 is equal, while 1000.02 and -1000.00 are not.
        const bool equal = std::abs(native - amount) <= 0.01;
        auto *item = new QListWidgetItem(icons::icon(equal ? 0xe157 : 0xe16f, equal ? ZeltoColors::green : ZeltoColors::muted, 20),
                                         candidate.value(QStringLiteral("title")).toString() + QStringLiteral(" • ")
                                             + isolated(twoDecimals(native)) + QLatin1Char('\n')
                                             + isolated(dateText(candidate.value(QStringLiteral("date"))))
                                             + QStringLiteral(" • ") + candidate.value(QStringLiteral("reference")).toString(),
                                         list);
        item->setData(Qt::UserRole, wholeNumber(candidate));
        // Entries with another amount stay visible for comparison, but a disabled item cannot be
        // activated, so only an equal amount can become chosen.
        if (!equal)
            item->setFlags(item->flags() & ~Qt::ItemIsEnabled);
    }
    if (candidates.isEmpty())
        column->addWidget(new Text(QStringLiteral("هیچ book transaction ـێک نییە."), &dialog));
    else
        column->addWidget(list);
    // Two results share one accepted dialog: chosen holds the picked entry's id, with 0 for none,
    // and ignore tells that the Ignore button was pressed.
    qint64 chosen = 0;
    bool ignore = false;
    QObject::connect(list, &QListWidget::itemActivated, &dialog, [&](QListWidgetItem *item) {
        chosen = item->data(Qt::UserRole).toLongLong();
        dialog.accept();
    });
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *ignoreButton = new TextButton(QStringLiteral("Ignore"), &dialog);
    ignoreButton->setObjectName(QStringLiteral("bankIgnore"));
    auto *cancel = new TextButton(QStringLiteral("پاشگەزبوونەوە"), &dialog);
    cancel->setObjectName(QStringLiteral("formCancel"));
    QObject::connect(ignoreButton, &QPushButton::clicked, &dialog, [&] {
        ignore = true;
        dialog.accept();
    });
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    buttons->addWidget(ignoreButton);
    buttons->addWidget(cancel);
    column->addLayout(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const qint64 lineId = wholeNumber(line);
    if (ignore) {
        run([this, lineId] { m_erp.setBankLineIgnored(lineId); }, QStringLiteral("ڕیزەکە ignore کرا."));
    } else if (chosen > 0) {
        const qint64 reconciliationId = wholeNumber(reconciliation);
        run([this, reconciliationId, lineId, chosen] { m_erp.matchBankLine(reconciliationId, lineId, chosen); },
            QStringLiteral("ڕیزەکە manually match کرا."));
    }
}

// finalizeReconciliation can report an unbalanced statement through its result instead of
// throwing. That result is turned into a StateError inside run, so the success message is skipped
// and the person reads what is still open.
void ErpControlCenterScreen::finalizeBank(const Row &row)
{
    run([this, row] {
        const QVariantMap result = m_erp.finalizeReconciliation(wholeNumber(row));
        // A missing reconciled entry reads as false as well. The text then gives the unmatched
        // lines, the statement's arithmetic difference and the book difference, for example 3, 0
        // and -12.5.
        if (!result.value(QStringLiteral("reconciled")).toBool()) {
            throw StateError(
                ZeltoI18n::translate(QStringLiteral("یەکسان نەکراو: "))
                + QString::number(result.value(QStringLiteral("unmatched_statement")).toLongLong())
                + ZeltoI18n::translate(QStringLiteral(" • جیاوازی کشف حساب: "))
                + core::shortestNumberText(result.value(QStringLiteral("statement_arithmetic_difference")).toDouble())
                + ZeltoI18n::translate(QStringLiteral(" • جیاوازی دەفتەر: "))
                + core::shortestNumberText(result.value(QStringLiteral("book_difference")).toDouble()));
        }
    }, QStringLiteral("تسویە داخرا؛ statement و book یەکسانن."));
}
