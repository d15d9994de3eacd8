/*
 * Drives the financial statements screen as a user would and checks the figures it shows, the way
 * it loads, and what its dialogs write to the accounting tables. The tests share a fixture that
 * holds the application state, the database and the screen; a test writes its records and unlocks
 * a centre, where it needs one, before opening the screen, so that the first load already sees
 * them. Dialogs are answered by handlers given to onDialog before the click that opens them,
 * nested where one dialog leads to another. After a write the test waits for the PIN check or the
 * reload it sets off, then reads the message, the widgets and the rows. The layout tests measure
 * cell positions and drawn pixels instead of text.
 */
#include "accounting_screen_fixture.h"

#include "core/format/bidi.h"
#include "core/format/format.h"
#include "screens/accounting/accounting_view_model.h"
#include "screens/accounting/financial_statements_elements.h"
#include "services/database/database_service.h"
#include "support/pin_hashing.h"
#include "support/pull_gesture.h"
#include "support/screen_checks.h"
#include "widgets/currency_display.h"
#include "widgets/date_field.h"
#include "widgets/progress_ring.h"
#include "widgets/pull_to_refresh.h"
#include "widgets/text.h"
#include "widgets/theme_apply.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QHash>
#include <QPainter>
#include <QImage>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QScrollArea>
#include <QWheelEvent>

#include <gtest/gtest.h>

namespace {

// Reads the string a Text was given, not the one it displays, so a check against an English source
// string holds while the page is in another language. A null widget or one of another type gives
// an empty string, so a missing element fails the comparison instead of crashing the test.
QString sourceOf(QWidget *widget)
{
    auto *text = qobject_cast<Text *>(widget);
    return text ? text->source() : QString();
}

// The object name of the page region laid out right after the named one.
QString regionAfter(QWidget *page, const char *name)
{
    // A null page is allowed, so the result of a failed find can be passed straight in; it gives
    // the same empty answer as a page without a layout.
    QLayout *layout = page ? page->layout() : nullptr;
    if (!layout)
        return {};
    // Set by the named widget and read on the following turn of the loop, so the answer is the
    // next widget in layout order. The test of the flag has to come before it is set again, or the
    // named widget would return itself.
    bool next = false;
    for (int i = 0; i < layout->count(); ++i) {
        QWidget *widget = layout->itemAt(i)->widget();
        // Spacers and nested layouts have no widget. They are passed over without touching the
        // flag, so a gap between two regions does not hide the second one.
        if (!widget)
            continue;
        if (next)
            return widget->objectName();
        next = widget->objectName() == QLatin1String(name);
    }
    // Reached when the name is not in the layout or belongs to its last widget; both fail a
    // comparison with a region name.
    return {};
}

// Reads the displayed text of a label, and gives an empty string for null or another widget type.
// Amounts are compared through it because they are formatted text rather than source strings.
QString textOf(QWidget *widget)
{
    auto *label = qobject_cast<QLabel *>(widget);
    return label ? label->text() : QString();
}

} // namespace

TEST_F(AccountingScreenTest, StatementsShowBalancedFiguresInTheDisplayCurrency)
{
    seedDocuments();
    openScreen();
    ASSERT_EQ(screen->loadStatus(), FinancialStatementsScreen::LoadStatus::finished) << screen->loadError().toStdString();
    // The map holds plain numbers under fixed keys. Sales of 50 less a cost of 20 leave the gross
    // profit of 30 checked here; the labels further down are compared with the same numbers passed
    // through money().
    const QMap<QString, double> &statements = screen->data()->statements;
    EXPECT_DOUBLE_EQ(statements.value(QStringLiteral("sales")), 50);
    EXPECT_DOUBLE_EQ(statements.value(QStringLiteral("gross_profit")), 30);

    EXPECT_EQ(sourceOf(find("ledgerStatusText")), QStringLiteral("LEDGER BALANCED"));
    EXPECT_EQ(sourceOf(find("balanceVerificationText")), QStringLiteral("TRIAL BALANCE VERIFIED"));
    EXPECT_EQ(textOf(find("totalDebit")), screen->money(680));
    EXPECT_EQ(textOf(find("totalCredit")), screen->money(680));
    EXPECT_EQ(textOf(find("statement_sales")), screen->money(50));
    EXPECT_EQ(textOf(find("statement_cogs")), screen->money(20));
    EXPECT_EQ(textOf(find("statement_receivables")), screen->money(20));
    EXPECT_EQ(textOf(find("heroNetProfit")), screen->money(statements.value(QStringLiteral("net_profit"))));
    // The formatted amount carries invisible direction marks around it, which have to be stripped
    // before its first characters can be compared.
    EXPECT_TRUE(format::withoutIsolates(screen->money(50)).startsWith(QStringLiteral("50 ")));

    QStringList kpis;
    // All tiles share one object name, and findChildren returns them in the order of the widget
    // tree. The list comparison below therefore checks the sequence of the tiles as well as their
    // amounts.
    for (QLabel *value : screen->findChildren<QLabel *>(QStringLiteral("kpiValue")))
        kpis << value->text();
    QStringList expected;
    for (const char *key : {"assets", "liabilities", "sales", "cogs", "receivables", "payables", "inventory", "gross_profit"})
        expected << screen->money(statements.value(QString::fromLatin1(key)));
    EXPECT_EQ(kpis, expected);

    // Active-only shows the six accounts with movement; the chip shows all of the chart.
    const int chartRows = int(screen->data()->trialBalance.size());
    EXPECT_EQ(screen->findChildren<QWidget *>(QStringLiteral("trialBalanceRow")).size(), 6);
    // The subtitle is put together from translated words, so the expected text goes through the
    // same translation and the check does not depend on the wording of one language.
    EXPECT_EQ(format::withoutIsolates(textOf(find("sectionSubtitle"))), QStringLiteral("6 ") + ZeltoI18n::translate(QStringLiteral("of")) + u' '
                                                  + QString::number(chartRows) + u' '
                                                  + ZeltoI18n::translate(QStringLiteral("chart-of-account rows")));
    click(find<QPushButton>("activeOnlyChip"));
    EXPECT_FALSE(screen->activeOnly());
    EXPECT_EQ(screen->findChildren<QWidget *>(QStringLiteral("trialBalanceRow")).size(), chartRows);
    // A second click turns the filter on again, which leaves the page as it was opened for the
    // checks that follow.
    click(find<QPushButton>("activeOnlyChip"));

    // Without an unlocked manager or control centre there is no control bar: the overview follows
    // the currency strip.
    EXPECT_EQ(find("accountingControlBar"), nullptr);
    EXPECT_EQ(regionAfter(find("financialPage"), "currencyStrip"), QStringLiteral("heroFinancialOverview"));
    EXPECT_EQ(screen->findChildren<QWidget *>(QStringLiteral("journalEntryRow")).size(), 5);
    // The missing button is due to the seeded journals and not to the locked centres: a journal
    // posted by hand does offer its reversal on a page without the control bar, as a later test
    // shows.
    EXPECT_EQ(find("reverseJournalButton"), nullptr);

    // The search narrows the journal list on every key and the clear button brings all back.
    QLineEdit *search = screen->searchField();
    search->setFocus();
    // Real key presses are sent instead of setting the text, so the list is filtered after each
    // character. The leading space stays in the field although one row still matches.
    QTest::keyClicks(search, QStringLiteral(" PAYMENT"));
    EXPECT_EQ(screen->findChildren<QWidget *>(QStringLiteral("journalEntryRow")).size(), 1);
    EXPECT_EQ(format::withoutIsolates(textOf(find("journalCountChip"))), QStringLiteral("1 / 5 تۆمار"));
    EXPECT_EQ(search->text(), QStringLiteral(" PAYMENT"));
    QTest::keyClicks(search, QStringLiteral("x"));
    // The empty state is looked for inside the journal host, so one shown by another part of the
    // page cannot satisfy the check.
    EXPECT_NE(find("emptyFinancialState", find("journalHost")), nullptr);
    click(find<QPushButton>("clearJournalSearch"));
    EXPECT_TRUE(search->text().isEmpty());
    EXPECT_EQ(screen->findChildren<QWidget *>(QStringLiteral("journalEntryRow")).size(), 5);
}

// The profit and loss card shows every line its subtotals are made of: gross profit is the sales
// less the returns and the cost of sales above it, net profit the gross profit with the other
// income added and the expenses taken off.
TEST_F(AccountingScreenTest, TheProfitAndLossLinesAddUpToTheirSubtotals)
{
    seedDocuments();
    // A fatal assertion inside a helper returns from that helper alone. The macro turns it into
    // the end of this test, so the sums are not checked against half-prepared records.
    ASSERT_NO_FATAL_FAILURE(returnOnePenOfTheCreditSale());
    ExpenseInput rent;
    rent.title = QStringLiteral("Rent");
    rent.amount = 7;
    rent.walletId = cashIqd();
    db().addExpense(rent);
    // A wallet outflow of 3 marked as an expense goes beside the expense record of 7, so that both
    // operating and other expenses have an amount to show.
    db().postWalletTransaction(-3, QStringLiteral("IQD"), 1, QString(), QStringLiteral("Tea"), QStringLiteral("expense"), cashIqd());
    // The records were written directly to the database, so the application state reads them again
    // before the page is opened.
    state->reload();
    openScreen();
    ASSERT_EQ(screen->loadStatus(), FinancialStatementsScreen::LoadStatus::finished) << screen->loadError().toStdString();
    // This refers into the data the screen has loaded. Nothing after it may refresh the page while
    // the values are still being read.
    const QMap<QString, double> &s = screen->data()->statements;
    const auto v = [&](const char *key) { return s.value(QString::fromLatin1(key)); };
    // Every part is there to be seen.
    for (const char *key : {"sales", "returns", "cogs", "other_income", "operating_expenses", "other_expenses"})
        EXPECT_GT(v(key), 0) << key;

    // The card's lines in order, each with its amount.
    QStringList keys;
    // The expected order is spelled out below instead of being taken from this list, so a line
    // that is added, dropped or moved in the card's definition fails the comparison.
    for (const financial_elements::StatementLine &line : financial_elements::profitAndLossLines())
        keys << line.key;
    EXPECT_EQ(keys, (QStringList{QStringLiteral("sales"), QStringLiteral("returns"), QStringLiteral("cogs"),
                                 QStringLiteral("gross_profit"), QStringLiteral("other_income"),
                                 QStringLiteral("operating_expenses"), QStringLiteral("other_expenses"),
                                 QStringLiteral("net_profit")}));
    // Each label is named "statement_" plus its key, for example statement_cogs. The temporary
    // byte array lives until the end of the whole expression, so the pointer handed to find stays
    // valid during the call.
    for (const QString &key : keys)
        EXPECT_EQ(textOf(find(("statement_" + key).toLatin1().constData())), screen->money(s.value(key))) << key.toStdString();
    // Both sums are taken from the loaded numbers and not from the rounded labels. The small
    // tolerance leaves room for floating-point error only, so a difference of one displayed unit
    // still fails.
    EXPECT_NEAR(v("sales") - v("returns") - v("cogs"), v("gross_profit"), 1e-9);
    EXPECT_NEAR(v("gross_profit") + v("other_income") - v("operating_expenses") - v("other_expenses"), v("net_profit"), 1e-9);
}

// Amounts are kept in one base currency and converted when they are shown. The expected dollar
// text is therefore made from the same 50 that was seeded, with the rates held by the state.
TEST_F(AccountingScreenTest, DisplayCurrencyChangesEveryAmountAndRefusesTomanWithoutRate)
{
    seedDocuments();
    openScreen();
    EXPECT_EQ(screen->currencyView(), QStringLiteral("IQD"));
    click(find<ProfessionalCurrencySelector>("displayCurrencySelector")->segment(QStringLiteral("USD")));
    EXPECT_EQ(screen->displayCurrency(), QStringLiteral("USD"));
    EXPECT_EQ(textOf(find("statement_sales")),
              format::localizedSingleMoney(50, QStringLiteral("USD"), state->usdRate, state->tomanPerUsd));
    EXPECT_EQ(textOf(find("totalDebit")), screen->money(680));

    // The setter is called directly, without the selector. The refusal has to leave the earlier
    // choice, dollars, in force rather than fall back to dinars or show amounts without a rate.
    screen->setDisplayCurrency(QStringLiteral("TOMAN"));
    EXPECT_EQ(screen->displayCurrency(), QStringLiteral("USD"));
    EXPECT_EQ(shownMessage(), ZeltoI18n::translate(QStringLiteral("Configure the TOMAN rate first.")));
    // The refusal stands four seconds.
    QElapsedTimer since;
    since.start();
    QTest::qWait(3600);
    EXPECT_FALSE(shownMessage().isEmpty());
    // Waits for what is left of 4300 milliseconds and not for a fixed 700. If the first wait took
    // 3650, this one takes 650; on a slow machine that is already past the mark the maximum keeps
    // the wait from being negative.
    QTest::qWait(int(std::max<qint64>(0, 4300 - since.elapsed())));
    EXPECT_TRUE(shownMessage().isEmpty());
}

// A refresh may start while another is still running. The replaced one does not report a result of
// its own, but its callback is still called, so a caller waiting for it is not left hanging.
TEST_F(AccountingScreenTest, ARefreshThatReplacesARunningLoadIsTheOnlyOneShown)
{
    openScreen();
    // The spy is attached after the page has opened, so the load made by opening does not count
    // towards the single signal expected below.
    QSignalSpy finished(screen.get(), &FinancialStatementsScreen::loadFinished);
    QStringList outcomes;
    screen->refresh([&](const QString &error) { outcomes << QStringLiteral("first:") + error; });
    screen->refresh([&](const QString &error) { outcomes << QStringLiteral("second:") + error; });
    waitLoaded();
    EXPECT_EQ(finished.count(), 1);
    // Nothing after the colon means no error. Both callers learn of the one completed load, in the
    // order in which they asked.
    EXPECT_EQ(outcomes, (QStringList{QStringLiteral("first:"), QStringLiteral("second:")}));
    EXPECT_EQ(screen->loadStatus(), FinancialStatementsScreen::LoadStatus::finished);
}

// The page stays loaded while the owner opens or locks a centre elsewhere: its controls come and
// go with the centre's session, without a refresh of the page.
TEST_F(AccountingScreenTest, TheControlsFollowTheCentresSessionWhileThePageStaysLoaded)
{
    seedDocuments();
    openScreen();
    ASSERT_EQ(screen->loadStatus(), FinancialStatementsScreen::LoadStatus::finished);
    // Each step pairs a member function of the state with whether the controls should be there
    // after it. One centre is locked again before the other is unlocked, so each is shown to be
    // enough alone.
    struct Step
    {
        void (AppState::*change)();
        bool controls;
    };
    const Step steps[] = {
        {&AppState::unlockManagerCenterSession, true},  {&AppState::lockManagerCenterSession, false},
        {&AppState::unlockControlCenterSession, true},  {&AppState::lockControlCenterSession, false},
    };
    for (const Step &step : steps) {
        (state.get()->*step.change)();
        // The session change reaches the page through the event loop. Neither refresh nor
        // openScreen is called between the steps, so any difference comes from the session alone.
        QApplication::processEvents();
        EXPECT_EQ(find("accountingControlBar") != nullptr, step.controls);
        EXPECT_EQ(regionAfter(find("financialPage"), "currencyStrip"),
                  step.controls ? QStringLiteral("accountingControlBar") : QStringLiteral("heroFinancialOverview"));
        EXPECT_EQ(find<QPushButton>("periodsButton") != nullptr, step.controls);
    }
}

// Walks one period through its whole life: closed, refused when closed twice, and reopened with a
// reason. The number at the end of the button's text and its lock glyph are read at each stage to
// show that the page followed the table.
TEST_F(AccountingScreenTest, PeriodIsClosedAndReopenedWithAReason)
{
    seedDocuments();
    state->unlockManagerCenterSession();
    openScreen();
    auto *periods = find<QPushButton>("periodsButton");
    ASSERT_NE(periods, nullptr);
    EXPECT_TRUE(format::withoutIsolates(periods->text()).endsWith(QStringLiteral("(0)")));
    EXPECT_EQ(periods->property("lockGlyph").toString(), QStringLiteral("open"));

    std::optional<std::pair<QDate, QDate>> offered;
    // Takes the place of the range dialog: it notes the range the page proposes and accepts it
    // unchanged. It stays installed for the second attempt, which therefore offers exactly the
    // same dates.
    screen->pickDateRange = [&](const QDate &from, const QDate &to) -> std::optional<std::pair<QDate, QDate>> {
        offered = std::pair{from, to};
        return std::pair{from, to};
    };
    bool sawNoLockText = false;
    // The handler has to be in place before the click, since it answers the sheet while it is
    // open. It notes what the sheet shows first, because pressing the button moves the flow on.
    onDialog("periodControlsSheet", [&](QDialog *sheet) {
        sawNoLockText = sheet->findChild<QLabel *>(QStringLiteral("noLockedPeriods")) != nullptr;
        press(sheet, "closeNewPeriodButton");
    });
    click(periods);
    waitLoaded();
    EXPECT_TRUE(sawNoLockText);
    // Asserted before use, because reading an empty optional is undefined; it would be empty if
    // the sheet never asked for a range.
    ASSERT_TRUE(offered.has_value());
    EXPECT_EQ(offered->first, QDate(2026, 3, 1));
    EXPECT_EQ(offered->second, QDate(2026, 3, 5));
    EXPECT_EQ(shownMessage(), QStringLiteral("ماوەی حسابداری داخرا و پارێزرا."));
    EXPECT_FALSE(messageIsError());
    const QVariantMap lock = row(QStringLiteral("SELECT * FROM accounting_period_locks WHERE is_locked = 1"));
    // The name is the two dates of the accepted range joined by a dash, so the row can be told
    // apart without a name being typed.
    EXPECT_EQ(lock.value(QStringLiteral("period_name")).toString(), QStringLiteral("2026-03-01 — 2026-03-05"));
    EXPECT_EQ(lock.value(QStringLiteral("locked_by")).toString(), QStringLiteral("Aram Ali"));
    // The button is looked up again after the reload instead of keeping the earlier pointer, since
    // a load may build the controls anew.
    periods = find<QPushButton>("periodsButton");
    EXPECT_TRUE(format::withoutIsolates(periods->text()).endsWith(QStringLiteral("(1)")));
    EXPECT_EQ(periods->property("lockGlyph").toString(), QStringLiteral("closed"));

    // The same range again is refused by the service with its full text.
    onDialog("periodControlsSheet", [&](QDialog *sheet) { press(sheet, "closeNewPeriodButton"); });
    click(periods);
    // There is no wait for a load here: a refused close writes nothing, and the message is there
    // as soon as the click returns.
    EXPECT_EQ(shownMessage(), QStringLiteral("ئەم ماوەی حسابدارییە لەگەڵ قفڵێکی هەبوو تێکەڵ دەبێت"));
    EXPECT_TRUE(messageIsError());

    // Reopening: four characters leave the dialog open, five reopen the period.
    bool stayedOpen = false;
    onDialog("periodControlsSheet", [&](QDialog *sheet) {
        EXPECT_EQ(sheet->findChildren<QWidget *>(QStringLiteral("lockedPeriodRow")).size(), 1);
        // The inner handler is registered while the sheet is open and before its button is
        // pressed, so it is ready when the reason dialog opens on top of the sheet.
        onDialog("reopenPeriodDialog", [&](QDialog *dialog) {
            auto *reason = dialog->findChild<QPlainTextEdit *>(QStringLiteral("reopenReasonField"));
            // The text is eight characters long but four once the spaces at its ends are taken
            // off, which shows that the length is counted after trimming.
            reason->setPlainText(QStringLiteral("  abcd  "));
            press(dialog, "confirmButton");
            stayedOpen = dialog->isVisible();
            // Five characters after trimming, the shortest reason shown to be accepted here. It is
            // stored without its spaces, as the query further down confirms.
            reason->setPlainText(QStringLiteral(" Audit "));
            press(dialog, "confirmButton");
        });
        press(sheet, "reopenPeriodButton");
    });
    click(find<QPushButton>("periodsButton"));
    waitLoaded();
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(shownMessage(), QStringLiteral("ماوەکە کرایەوە و هۆکارەکە لە Audit پارێزرا."));
    // Reopening clears the flag and keeps the row. That is why the next query can still read the
    // reason, without a condition, from the table's single period.
    EXPECT_EQ(count(QStringLiteral("accounting_period_locks"), QStringLiteral("is_locked = 1")), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT reopened_reason FROM accounting_period_locks")).toString(), QStringLiteral("Audit"));
    EXPECT_TRUE(format::withoutIsolates(find<QPushButton>("periodsButton")->text()).endsWith(QStringLiteral("(0)")));
}

// Closing a year passes through three dialogs: the period sheet, the year and the typed
// confirmation. The test stops the chain at each point where it can end early before letting it go
// through, then undoes the close.
TEST_F(AccountingScreenTest, FiscalYearIsClosedAfterPreviewAndTypedConfirmationThenReversed)
{
    // Posts 750 to accounts 1000 and 4000 in June 2025, which gives that year the net profit the
    // preview is expected to state. It is written before the page opens.
    db().postManualJournal(QStringLiteral("Aram Ali"), QStringLiteral("IQD"), QDateTime(QDate(2025, 6, 1), QTime(9, 0)),
                           QStringLiteral("manual"),
                           accounting_view::manualJournalLines(QStringLiteral("1000"), QStringLiteral("4000"), 750), 1,
                           QStringLiteral("Prior year sale"));
    state->unlockControlCenterSession();
    openScreen();
    // Opens the sheet and hands the year dialog to the caller's handler. The handler is copied
    // into the closure because it runs later, when the dialog appears, by which time the caller's
    // argument may no longer exist.
    const auto startClose = [this](const std::function<void(QDialog *)> &yearDialog) {
        onDialog("periodControlsSheet", [yearDialog](QDialog *sheet) {
            onDialog("fiscalYearDialog", yearDialog);
            press(sheet, "closeFiscalYearButton");
        });
        click(find<QPushButton>("periodsButton"));
    };

    // A year that is not an integer ends the close without a word.
    startClose([](QDialog *dialog) {
        dialog->findChild<QLineEdit *>(QStringLiteral("fiscalYearField"))->setText(QStringLiteral("20x5"));
        press(dialog, "confirmButton");
    });
    EXPECT_TRUE(shownMessage().isEmpty());
    // A year outside the range is refused by the preview; the final dialog never opens.
    startClose([](QDialog *dialog) {
        dialog->findChild<QLineEdit *>(QStringLiteral("fiscalYearField"))->setText(QStringLiteral("1800"));
        press(dialog, "confirmButton");
    });
    EXPECT_EQ(shownMessage(), QStringLiteral("ساڵی دارایی لە دەرەوەی سنووری پشتگیریکراوە"));
    // The next attempt is expected to end without a message, so the refusal just shown must not be
    // left standing.
    clearMessage();

    // Another year's confirmation closes the final dialog with no, and nothing is closed.
    QString previewLine;
    QString offeredYear;
    // Accepts the year the dialog offers and types the given confirmation into the final dialog.
    // The typed text is captured by value in both closures, while the notes for the later checks
    // go to the variables outside by reference.
    const auto confirmWith = [&](const QString &typed) {
        startClose([&, typed](QDialog *dialog) {
            // Read before confirming and not altered, so the year that gets closed is the one the
            // page proposed.
            offeredYear = dialog->findChild<QLineEdit *>(QStringLiteral("fiscalYearField"))->text();
            onDialog("fiscalCloseFinalDialog", [&, typed](QDialog *final) {
                previewLine = final->findChild<QLabel *>(QStringLiteral("fiscalPreviewLine"))->text();
                final->findChild<QLineEdit *>(QStringLiteral("fiscalConfirmationField"))->setText(typed);
                press(final, "confirmButton");
            });
            press(dialog, "confirmButton");
        });
    };
    // Well formed but for the wrong year: the dialog offered 2025. The preview has been shown by
    // then, which is why its line can be checked although the table stays empty.
    confirmWith(QStringLiteral("CLOSE 2024"));
    EXPECT_EQ(offeredYear, QStringLiteral("2025"));
    EXPECT_EQ(previewLine, QStringLiteral("قازانجی پاک: 750 (0 decimals)"));
    EXPECT_TRUE(shownMessage().isEmpty());
    EXPECT_EQ(count(QStringLiteral("fiscal_year_closes")), 0);

    // Small letters and spaces around the phrase are accepted; the words and the year have to
    // match.
    confirmWith(QStringLiteral("  close 2025 "));
    waitLoaded();
    EXPECT_EQ(shownMessage(), QStringLiteral("ساڵی دارایی بە سەرکەوتوویی داخرا."));
    EXPECT_EQ(count(QStringLiteral("fiscal_year_closes"), QStringLiteral("status = 'closed' AND fiscal_year = 2025")), 1);

    // The reversal needs a detailed reason: nine characters are refused by the service.
    const auto reverseWith = [this](const QString &reason) {
        onDialog("periodControlsSheet", [reason](QDialog *sheet) {
            const auto rows = sheet->findChildren<QWidget *>(QStringLiteral("fiscalYearRow"));
            EXPECT_EQ(rows.size(), 1);
            onDialog("reverseFiscalCloseDialog", [reason](QDialog *dialog) {
                dialog->findChild<QPlainTextEdit *>(QStringLiteral("fiscalReopenReasonField"))->setPlainText(reason);
                press(dialog, "confirmButton");
            });
            press(sheet, "reverseFiscalCloseButton");
        });
        click(find<QPushButton>("periodsButton"));
    };
    reverseWith(QStringLiteral("too short"));
    EXPECT_EQ(shownMessage(), QStringLiteral("کردنەوەی ساڵی دارایی پێویستی بە ئەنجامدەر و هۆکارێکی ورد هەیە"));
    reverseWith(QStringLiteral("Reopened for the audit adjustments"));
    waitLoaded();
    EXPECT_EQ(shownMessage(), QStringLiteral("داخستنی ساڵ هەڵوەشێنرایەوە."));
    // The condition is on the status and not on the row count, because the undone close stays in
    // the table and is still listed by the sheet below.
    EXPECT_EQ(count(QStringLiteral("fiscal_year_closes"), QStringLiteral("status = 'closed'")), 0);

    // A close that is no longer "closed" has a history icon and no undo button.
    onDialog("periodControlsSheet", [](QDialog *sheet) {
        const auto rows = sheet->findChildren<QWidget *>(QStringLiteral("fiscalYearRow"));
        ASSERT_EQ(rows.size(), 1);
        EXPECT_NE(rows[0]->property("status").toString(), QStringLiteral("closed"));
        EXPECT_EQ(sheet->findChild<QPushButton *>(QStringLiteral("reverseFiscalCloseButton")), nullptr);
        // Rejecting ends the sheet without choosing any of its actions.
        sheet->reject();
    });
    click(find<QPushButton>("periodsButton"));
}

// The dialog grows past the 800-pixel test screen by two pixels after it is placed; mended next.
TEST_F(AccountingScreenTest, ManualJournalIsPostedAndReversedWithTheManagerPin)
{
    // The dialog is checked as drawn in the light theme.
    const QString appSheet = qApp->styleSheet();
    const QPalette appPalette = QApplication::palette();
    screenChecks::useLanguageAndTheme(*state, QStringLiteral("ku"), QStringLiteral("light"));
    seedDocuments();
    state->unlockManagerCenterSession();
    openScreen();
    const QString invalid = QStringLiteral("تێبینی، دوو حسابی جیاواز و بڕێکی دروست داخڵ بکە.");
    // Findings made while the dialog is open are gathered here and reported together after it has
    // closed, so one wrong field does not stop the rest of the form from being tried.
    QStringList problems;
    onDialog("manualJournalDialog", [&](QDialog *dialog) {
        screenChecks::expectReadable(dialog, QStringLiteral("manual_journal_dialog_ku"));
        auto *debit = dialog->findChild<QComboBox *>(QStringLiteral("debitAccountMenu"));
        auto *credit = dialog->findChild<QComboBox *>(QStringLiteral("creditAccountMenu"));
        auto *memo = dialog->findChild<QLineEdit *>(QStringLiteral("journalMemoField"));
        auto *amount = dialog->findChild<QLineEdit *>(QStringLiteral("journalAmountField"));
        auto *currency = dialog->findChild<QComboBox *>(QStringLiteral("journalCurrencyMenu"));
        auto *hint = dialog->findChild<QLabel *>(QStringLiteral("journalCurrencyHint"));
        // The form opens with two different accounts chosen, so it does not start in the state
        // that the last invalid entry below sets up on purpose.
        if (debit->currentData().toString() != QLatin1String("1000") || credit->currentData().toString() != QLatin1String("1100"))
            problems << QStringLiteral("initial accounts ") + debit->currentData().toString() + credit->currentData().toString();
        const QString iqdHint = hint->text();
        currency->setCurrentIndex(currency->findData(QStringLiteral("USD")));
        if (hint->text() == iqdHint || !hint->text().contains(format::currencyCompactLabel(QStringLiteral("USD"))))
            problems << QStringLiteral("hint did not follow the currency");
        // Back to dinars before anything is posted, because the amount checked in the journal line
        // is a dinar amount.
        currency->setCurrentIndex(currency->findData(QStringLiteral("IQD")));

        struct Entry {
            const char *memo;
            const char *amount;
            const char *debit;
            const char *credit;
        };
        // Each entry breaks a single rule and keeps the other fields valid: a zero amount, a
        // negative one, one that is no number, a memo of spaces, and the same account on both
        // sides. A refusal can therefore be put down to that one field.
        for (const Entry &e : {Entry{"Top-up", "0", "1000", "3000"}, Entry{"Top-up", "-5", "1000", "3000"},
                               Entry{"Top-up", "ten", "1000", "3000"}, Entry{"   ", "10", "1000", "3000"},
                               Entry{"Top-up", "10", "1000", "1000"}}) {
            memo->setText(QString::fromLatin1(e.memo));
            amount->setText(QString::fromLatin1(e.amount));
            debit->setCurrentIndex(debit->findData(QString::fromLatin1(e.debit)));
            credit->setCurrentIndex(credit->findData(QString::fromLatin1(e.credit)));
            press(dialog, "confirmButton");
            // The message is looked for on the dialog and not on the page, since the dialog has to
            // stay open with its explanation.
            const MessageBar *bar = MessageBar::current(dialog);
            if (!dialog->isVisible() || !bar || bar->text() != invalid)
                problems << QStringLiteral("accepted ") + QString::fromLatin1(e.amount);
        }
        memo->setText(QStringLiteral("Owner top-up"));
        // The comma is taken as a grouping mark and not as a decimal point, so "12,5" is posted as
        // 125, the debit checked in the database below.
        amount->setText(QStringLiteral("12,5"));
        // The last refused entry left account 1000 on both sides. Changing the credit side alone
        // makes the two accounts differ again.
        credit->setCurrentIndex(credit->findData(QStringLiteral("3000")));
        press(dialog, "confirmButton");
    });
    click(find<QPushButton>("manualJournalButton"));
    waitLoaded();
    EXPECT_TRUE(problems.isEmpty()) << problems.join(QStringLiteral("; ")).toStdString();
    EXPECT_EQ(shownMessage(), QStringLiteral("تۆماری دەستی بە سەرکەوتوویی پۆست کرا."));
    EXPECT_EQ(count(QStringLiteral("accounting_journal"), QStringLiteral("generated_by = 'manual'")), 1);
    const QVariantMap journal = row(QStringLiteral("SELECT * FROM accounting_journal WHERE generated_by = 'manual'"));
    EXPECT_EQ(journal.value(QStringLiteral("created_by")).toString(), QStringLiteral("Aram Ali"));
    EXPECT_EQ(journal.value(QStringLiteral("memo")).toString(), QStringLiteral("Owner top-up"));
    EXPECT_DOUBLE_EQ(scalar(QStringLiteral("SELECT debit FROM accounting_journal_lines WHERE journal_id = ? AND "
                                           "account_code = '1000'"),
                            {journal.value(QStringLiteral("id"))})
                         .toDouble(),
                     125);

    // The new journal offers a reversal; it asks for the manager PIN.
    QWidget *reverse = find("reverseJournalButton");
    ASSERT_NE(reverse, nullptr);
    int pinAsked = 0;
    QString pinAnswer = QStringLiteral("0000");
    // Replaces the PIN dialog and counts how often it is asked for. It reads pinAnswer at the time
    // of the call, so changing that variable later changes the reply without installing a new
    // function.
    screen->askManagerPin = [&]() -> std::optional<QString> {
        ++pinAsked;
        return pinAnswer;
    };
    const auto reverseWith = [this](QWidget *button, const QString &reason) {
        onDialog("reverseJournalDialog", [reason](QDialog *dialog) {
            dialog->findChild<QLineEdit *>(QStringLiteral("reversalReasonField"))->setText(reason);
            press(dialog, "confirmButton");
        });
        click(button);
    };
    clearMessage();
    // A reason of spaces ends the reversal quietly before the PIN step: the counter stays at zero
    // and no message appears.
    reverseWith(reverse, QStringLiteral("   "));
    EXPECT_EQ(pinAsked, 0);
    EXPECT_TRUE(shownMessage().isEmpty());
    {
        // The PIN is hashed beside the window while the reversal buttons wait.
        HeldHashing held;
        reverseWith(find("reverseJournalButton"), QStringLiteral("Wrong amount"));
        EXPECT_EQ(pinAsked, 1);
        EXPECT_FALSE(find("reverseJournalButton")->isEnabled());
        EXPECT_TRUE(shownMessage().isEmpty());
        // The PIN has been given but not yet compared, so no failed attempt is counted. The
        // counter goes to 1 once the hashing is released and the comparison fails.
        EXPECT_EQ(db().getSetting(QStringLiteral("manager_finance_pin_failed_attempts")), QStringLiteral("0"));
        held.letGo();
        waitForPinChecks();
        // One hash for one attempt. It has to run on another thread than the application's own, or
        // the window would freeze while the PIN is checked.
        ASSERT_EQ(held.threads().size(), 1);
        EXPECT_NE(held.threads().first(), QCoreApplication::instance()->thread());
    }
    EXPECT_EQ(shownMessage(), QStringLiteral("پشتڕاستکردنەوەی PINی بەڕێوەبەر پێویستە."));
    EXPECT_EQ(db().getSetting(QStringLiteral("manager_finance_pin_failed_attempts")), QStringLiteral("1"));
    EXPECT_TRUE(find("reverseJournalButton")->isEnabled());
    pinAnswer = QStringLiteral("2580");
    reverseWith(find("reverseJournalButton"), QStringLiteral("Wrong amount"));
    // The order of the two waits matters: the reversal is written after the PIN has been accepted,
    // and the reload follows the write.
    waitForPinChecks();
    waitLoaded();
    EXPECT_EQ(pinAsked, 2);
    EXPECT_EQ(shownMessage(), QStringLiteral("تۆمارەکە پێچەوانە کرایەوە."));
    EXPECT_EQ(scalar(QStringLiteral("SELECT is_reversed FROM accounting_journal WHERE id = ?"), {journal.value(QStringLiteral("id"))})
                  .toInt(),
              1);
    // Reversing does not delete the original. It is marked as reversed and a second journal is
    // posted against it, and neither of the two offers another reversal, as the next check shows.
    EXPECT_EQ(count(QStringLiteral("accounting_journal"), QStringLiteral("generated_by = 'reversal'")), 1);
    EXPECT_EQ(find("reverseJournalButton"), nullptr);
    EXPECT_EQ(sourceOf(find("ledgerStatusText")), QStringLiteral("LEDGER BALANCED"));
    qApp->setStyleSheet(appSheet);
    QApplication::setPalette(appPalette);
}

// The button is there because the centre is unlocked, so the number of accounts has to be checked
// on the click, before a dialog opens that could not be filled in.
TEST_F(AccountingScreenTest, ManualJournalNeedsTwoActiveAccounts)
{
    // Leaves account 1000 as the one active account, one short of the two a journal needs. It is
    // done before the page opens, so the loaded chart already shows it.
    sql::exec(raw(), QStringLiteral("UPDATE accounting_vizivoro SET is_active = 0 WHERE code <> '1000'"));
    state->unlockManagerCenterSession();
    openScreen();
    bool dialogOpened = false;
    // If the dialog did open, this closes it again, so the test would fail on the flag instead of
    // being held up by an open dialog.
    onDialog("manualJournalDialog", [&](QDialog *dialog) {
        dialogOpened = true;
        dialog->reject();
    }, 20);
    click(find<QPushButton>("manualJournalButton"));
    EXPECT_EQ(shownMessage(), QStringLiteral("لانیکەم دوو حسابی چالاک پێویستە."));
    EXPECT_TRUE(messageIsError());
    // Gives a dialog that opens late the time to appear; checking the flag right after the click
    // could miss it.
    QTest::qWait(300);
    EXPECT_FALSE(dialogOpened);
}

// The dialog is sent twice: first with a code the service refuses, then with a valid one. What was
// typed has to survive the refusal, so that the user corrects the code and nothing else.
TEST_F(AccountingScreenTest, NewAccountIsAddedAndABadCodeKeepsTheDialogOpen)
{
    state->unlockManagerCenterSession();
    openScreen();
    bool stayedOpen = false;
    QString refusal;
    onDialog("addAccountDialog", [&](QDialog *dialog) {
        auto *code = dialog->findChild<QLineEdit *>(QStringLiteral("accountCodeField"));
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("accountNameField"));
        auto *type = dialog->findChild<QComboBox *>(QStringLiteral("accountTypeMenu"));
        code->setText(QStringLiteral("A"));
        name->setText(QStringLiteral("Petty cash"));
        press(dialog, "confirmButton");
        // Taken while the handler is running, because the dialog is gone once the second press
        // succeeds. The message has to be read here for the same reason.
        stayedOpen = dialog->isVisible() && name->text() == QLatin1String("Petty cash");
        const MessageBar *bar = MessageBar::current(dialog);
        refusal = bar ? bar->text() : QString();
        // The code is stored trimmed and in capitals, so " ab-12 " becomes AB-12, the form the
        // query below looks for.
        code->setText(QStringLiteral(" ab-12 "));
        type->setCurrentIndex(type->findData(QStringLiteral("expense")));
        // An expense account normally increases on the debit side. Choosing credit shows that the
        // stored side is the one picked and not one derived from the type.
        dialog->findChild<QPushButton *>(QStringLiteral("side_credit"))->click();
        press(dialog, "confirmButton");
    });
    click(find<QPushButton>("newAccountButton"));
    waitLoaded();
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(refusal, QStringLiteral("پێناسەی لیستی هەژمارەکان دروست نییە"));
    EXPECT_EQ(shownMessage(), QStringLiteral("حسابەکە زیاد کرا."));
    const QVariantMap account = row(QStringLiteral("SELECT * FROM accounting_vizivoro WHERE code = 'AB-12'"));
    EXPECT_EQ(account.value(QStringLiteral("name")).toString(), QStringLiteral("Petty cash"));
    EXPECT_EQ(account.value(QStringLiteral("account_type")).toString(), QStringLiteral("expense"));
    EXPECT_EQ(account.value(QStringLiteral("normal_side")).toString(), QStringLiteral("credit"));
    // The row in the table proves the write; this looks through the page's own data to prove that
    // the load after it brought the new account in.
    bool listed = false;
    for (const QVariantMap &entry : screen->data()->vizivoro)
        listed = listed || entry.value(QStringLiteral("code")).toString() == QLatin1String("AB-12");
    EXPECT_TRUE(listed);
}

// An account that was added stays added when the page's load after it fails; the page says it was
// saved rather than showing the load's failure alone.
TEST_F(AccountingScreenTest, AWriteBeforeAFailingLoadIsToldAsSaved)
{
    state->unlockManagerCenterSession();
    openScreen();
    onDialog("addAccountDialog", [&](QDialog *dialog) {
        dialog->findChild<QLineEdit *>(QStringLiteral("accountCodeField"))->setText(QStringLiteral("6900"));
        dialog->findChild<QLineEdit *>(QStringLiteral("accountNameField"))->setText(QStringLiteral("Tea"));
        press(dialog, "confirmButton");
        // The page's load reads the period locks; adding an account does not.
        sql::exec(raw(), QStringLiteral("ALTER TABLE accounting_period_locks RENAME TO accounting_period_locks_away"));
    });
    click(find<QPushButton>("newAccountButton"));
    waitLoaded();
    // Renamed back after the load has ended. Any earlier and the load would find the table and
    // succeed, leaving no failure to report.
    sql::exec(raw(), QStringLiteral("ALTER TABLE accounting_period_locks_away RENAME TO accounting_period_locks"));
    EXPECT_EQ(screen->loadStatus(), FinancialStatementsScreen::LoadStatus::failed);
    // Only the beginning is compared, because the message goes on with the reason for the failed
    // load.
    EXPECT_TRUE(shownMessage().startsWith(ZeltoI18n::translate(QStringLiteral("تۆمار کرا، بەڵام نوێکردنەوەی لیستەکان سەرکەوتوو نەبوو:"))))
        << shownMessage().toStdString();
    EXPECT_TRUE(messageIsError());
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM accounting_vizivoro WHERE code = '6900'")).toInt(), 1);
}

// A ledger that fails its validation puts the error card in place of the statements. The repair is
// tried twice, once with the cause still there and once after it has been removed, to show that
// both outcomes end the busy state.
TEST_F(AccountingScreenTest, IntegrityFailureShowsTheErrorCardAndTheRepairLoadsAgain)
{
    seedDocuments();
    // A one-sided manual journal: the integrity validation refuses the ledger.
    sql::exec(raw(), QStringLiteral("INSERT INTO accounting_journal(entry_no, entry_date, source_type, source_no, memo, currency, "
                                    "exchange_rate, generated_by, created_by, is_reversed, created_at) VALUES ('JRN-BAD', "
                                    "'2026-03-05T09:00:00.000', 'manual_journal', 'JRN-BAD', 'Broken', 'IQD', 1, 'manual', "
                                    "'test', 0, '2026-03-05T09:00:00.000Z')"));
    // Read before the next insert, which would replace it with the id of the journal line. The id
    // ties the line to this journal and later deletes it.
    const qint64 bad = sql::lastInsertId(raw());
    // A debit of 100 with no credit leaves the journal out of balance by the full 100.
    sql::exec(raw(), QStringLiteral("INSERT INTO accounting_journal_lines(journal_id, account_code, debit, credit, debit_minor, "
                                    "credit_minor, minor_unit) VALUES (?, '1000', 100, 0, 100, 0, 0)"),
              {bad});
    openScreen(900, 800);
    ASSERT_EQ(screen->loadStatus(), FinancialStatementsScreen::LoadStatus::failed);
    EXPECT_TRUE(screen->loadError().startsWith(QStringLiteral("پشکنینی دروستی حسابداری سەرنەکەوت: Unbalanced journal")))
        << screen->loadError().toStdString();
    EXPECT_EQ(sourceOf(find("errorMessage")), screen->loadError());
    screenshot(screen.get(), QStringLiteral("financial_statements_error_ku"));

    // The repair resynchronises and loads again; it cannot mend a hand-made journal.
    click(find<QPushButton>("runRepairButton"));
    // The click returns while the repair is still running, so the busy look of the buttons can be
    // checked straight away.
    EXPECT_TRUE(screen->repairing());
    // While repairing, a small gold ring stands in the button where its icon stood.
    auto *repairing = find<QPushButton>("runRepairButton");
    EXPECT_TRUE(repairing->icon().isNull());
    auto *ring = repairing->findChild<ProgressRing *>(QStringLiteral("buttonBusyRing"));
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->color(), financial_elements::colors::gold);
    EXPECT_FALSE(find<QPushButton>("runRepairButton")->isEnabled());
    EXPECT_FALSE(find<QPushButton>("retryButton")->isEnabled());
    screen->runIntegrityRepair(); // a second press while repairing does nothing
    // The repair includes the load after it, so once it has ended loadError holds the newest
    // failure, and the message is expected to repeat it.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !screen->repairing(); }, 20000));
    EXPECT_EQ(shownMessage(), screen->loadError());
    EXPECT_TRUE(messageIsError());

    // With the one-sided journal gone the cause is removed, and the same button now leads to a
    // finished load and a message that is not an error.
    sql::exec(raw(), QStringLiteral("DELETE FROM accounting_journal WHERE id = ?"), {bad});
    click(find<QPushButton>("runRepairButton"));
    ASSERT_TRUE(QTest::qWaitFor([this] { return !screen->repairing(); }, 20000));
    EXPECT_EQ(screen->loadStatus(), FinancialStatementsScreen::LoadStatus::finished);
    EXPECT_EQ(shownMessage(), QStringLiteral("ژمێریاری و بەهای کۆگا دووبارە هاوتا کرانەوە."));
    EXPECT_FALSE(messageIsError());
}

// The language is set in three places, the state, the translator and the layout direction, all
// before the page is built. English comes with dollars as the currency first shown, without a
// choice by the user.
TEST_F(AccountingScreenTest, EnglishPageScreenshot)
{
    seedDocuments();
    state->unlockManagerCenterSession();
    state->setAppLanguage(QStringLiteral("en"));
    ZeltoI18n::setLanguage(QStringLiteral("en"));
    QApplication::setLayoutDirection(Qt::LeftToRight);
    openScreen(700, 2900);
    EXPECT_EQ(screen->currencyView(), QStringLiteral("USD"));
    EXPECT_EQ(find<QPushButton>("manualJournalButton")->text(), QStringLiteral("Manual journal"));
    EXPECT_EQ(find<QLabel>("currencyStripCaption")->text(), QStringLiteral("English • Financial view: USD"));
}

TEST_F(AccountingScreenTest, Screenshots)
{
    seedDocuments();
    state->unlockManagerCenterSession();
    screenChecks::Options seeded;
    // Names from the seeded records appear as they were entered in each language. They are listed
    // so that the check for untranslated words does not report them.
    seeded.allowedWords = {QStringLiteral("Pen"), QStringLiteral("Karwan"), QStringLiteral("Aram"), QStringLiteral("Ali"),
                           QStringLiteral("Nova"), QStringLiteral("Funding")};
    // The page is made by a function, so each combination that is checked gets a newly built one.
    // The function waits for the load to end before handing over the page, otherwise the loading
    // card would be checked in place of the statements.
    screenChecks::expectReadableEverywhere(*state, QStringLiteral("financial_statements"), [&] {
        auto page = std::make_unique<FinancialStatementsScreen>(*state);
        page->refresh();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !page->isLoading(); }, 20000));
        return page;
    }, seeded);
}

// The count on the button covers all locked periods, while the sheet lists no more than eight.
// Nine locked rows and one reopened row are enough to tell the two rules apart.
TEST_F(AccountingScreenTest, PeriodSheetListsTheEightNewestLockedPeriods)
{
    for (int month = 1; month <= 9; ++month) {
        // The month is padded to two digits, so month 3 gives 2024-03-01. The dates are stored as
        // text, and the padding makes their order as text the same as their order in time.
        const QString start = QStringLiteral("2024-%1-01").arg(month, 2, 10, QLatin1Char('0'));
        const QString end = QStringLiteral("2024-%1-20").arg(month, 2, 10, QLatin1Char('0'));
        sql::exec(raw(), QStringLiteral("INSERT INTO accounting_period_locks(period_name, start_date, end_date, is_locked, "
                                        "locked_at) VALUES (?, ?, ?, 1, '2024-12-01T00:00:00.000Z')"),
                  {start + QStringLiteral(" — ") + end, start, end});
    }
    // Later than the nine locked periods, so it would head the list if reopened periods were not
    // left out.
    sql::exec(raw(), QStringLiteral("INSERT INTO accounting_period_locks(period_name, start_date, end_date, is_locked, "
                                    "locked_at) VALUES ('Reopened', '2024-11-01', '2024-11-30', 0, '2024-12-01T00:00:00.000Z')"));
    state->unlockManagerCenterSession();
    openScreen();
    EXPECT_TRUE(format::withoutIsolates(find<QPushButton>("periodsButton")->text()).endsWith(QStringLiteral("(9)")));
    QStringList titles;
    // Both values start out as wrong answers, so a sheet that never opened cannot pass for a
    // frameless one that stands on the bottom edge.
    bool frameless = false;
    int bottomGap = -1;
    onDialog("periodControlsSheet", [&](QDialog *sheet) {
        for (QWidget *row : sheet->findChildren<QWidget *>(QStringLiteral("lockedPeriodRow")))
            titles << row->findChild<QLabel *>(QStringLiteral("rowTitle"))->text();
        // A bottom sheet: no title frame, standing on the window's bottom edge.
        frameless = sheet->windowFlags().testFlag(Qt::FramelessWindowHint);
        // Both geometries are read while the sheet is open. The window is moved and resized after
        // this handler is registered but before the click, so the sheet is measured against the
        // final window.
        bottomGap = screen->geometry().bottom() - sheet->geometry().bottom();
        sheet->reject();
    });
    screen->move(0, 0);
    screen->resize(760, 720);
    QApplication::processEvents();
    click(find<QPushButton>("periodsButton"));
    EXPECT_TRUE(frameless);
    EXPECT_EQ(bottomGap, 0);
    // Asserted because first() and last() need a list that is not empty.
    ASSERT_EQ(titles.size(), 8);
    EXPECT_EQ(titles.first(), QStringLiteral("2024-09-01 — 2024-09-20"));
    // The list runs from the newest to the oldest. September to February fill the eight places,
    // and January, the ninth, drops out.
    EXPECT_EQ(titles.last(), QStringLiteral("2024-02-01 — 2024-02-20"));
    EXPECT_FALSE(titles.contains(QStringLiteral("Reopened")));
}

// The period range is picked with the program's own date fields.
TEST_F(AccountingScreenTest, ThePeriodRangeIsPickedWithDateFields)
{
    state->unlockManagerCenterSession();
    openScreen();
    int fields = 0;
    onDialog("periodRangeDialog", [&](QDialog *dialog) {
        for (const char *name : {"periodStartEdit", "periodEndEdit"})
            fields += dialog->findChild<DateField *>(QString::fromLatin1(name)) ? 1 : 0;
        dialog->reject();
    });
    // The function has not been replaced in this test, so it opens the real dialog. Rejecting that
    // dialog has to give an empty result, which keeps a cancelled choice apart from the range it
    // was offered.
    EXPECT_FALSE(screen->pickDateRange(QDate(2026, 3, 1), QDate(2026, 3, 5)).has_value());
    EXPECT_EQ(fields, 2);
}

// With the page at its top, pulling it down far enough, or going on scrolling up three notches,
// loads it again; a short pull does not.
TEST_F(AccountingScreenTest, PullingThePageDownLoadsItAgain)
{
    openScreen();
    auto *area = find<QScrollArea>("financialScroll");
    ASSERT_NE(area, nullptr);
    QWidget *viewport = area->viewport();
    auto *pull = area->findChild<PullToRefresh *>();
    ASSERT_NE(pull, nullptr);
    EXPECT_EQ(pull->indicator()->color(), financial_elements::colors::gold);
    // Whether the ring showed while the page was held pulled.
    const auto drag = [&](int distance) {
        bool shown = false;
        pullGesture::pullDown(viewport, QPoint(200, 40), distance, [&] { shown = pull->indicator()->isVisible(); });
        return shown;
    };
    // Sends upward notches to a page that is already at its top. Qt counts one ordinary wheel
    // notch as 120 units, and the positive sign means scrolling up.
    const auto wheel = [&](int notches) {
        for (int i = 0; i < notches; ++i) {
            QWheelEvent event(QPointF(200, 40), viewport->mapToGlobal(QPointF(200, 40)), QPoint(), QPoint(0, 120), Qt::NoButton,
                              {}, Qt::NoScrollPhase, false);
            QApplication::sendEvent(viewport, &event);
        }
    };
    // The cases stand on either side of each limit: 40 pixels show the ring without loading and 90
    // load, two notches do nothing and three load.
    const struct {
        const char *gesture;
        std::function<void()> run;
        bool loads;
    } cases[] = {
        {"a pull of 40", [&] { EXPECT_TRUE(drag(40)); }, false},
        {"a pull of 90", [&] { drag(90); }, true},
        {"two notches", [&] { wheel(2); }, false},
        {"three notches", [&] { wheel(3); }, true},
    };
    for (const auto &c : cases) {
        // Without the pause, the two notches of the third case could count together with those of
        // the fourth and start the load too soon.
        QTest::qWait(700); // a new wheel gesture
        // A new spy for each case, so the signals of earlier loads do not add up.
        QSignalSpy loads(screen.get(), &FinancialStatementsScreen::loadFinished);
        c.run();
        // Checked before waiting, since a short load would be over by the time waitLoaded returns.
        EXPECT_EQ(screen->isLoading(), c.loads) << c.gesture;
        waitLoaded();
        EXPECT_EQ(loads.size(), c.loads ? 1 : 0) << c.gesture;
        EXPECT_FALSE(pull->indicator()->isVisible()) << c.gesture;
    }
}

// The stated looks: the control bar is one wrapping row; the key-figure tiles keep their ratio of
// width to height by columns; the search has its icon; the loading card its gold ring; subtotals
// are larger than their lines; figures keep to two lines and account names to one.
TEST_F(AccountingScreenTest, TheElementsKeepTheirStatedLooks)
{
    seedDocuments();
    state->unlockManagerCenterSession();
    openScreen(1400, 1000);
    // Collects the top edge of each button. Five buttons on one line leave a single value in the
    // set, and a button that wrapped at this width would add a second.
    QSet<int> rows;
    for (const char *name : {"accountingCenterButton", "subsidiaryLedgerButton", "manualJournalButton", "newAccountButton",
                             "periodsButton"})
        rows << find(name)->geometry().top();
    EXPECT_EQ(rows.size(), 1);

    for (const char *name : {"heroNetProfit", "kpiValue", "statement_sales", "trialRowBalance", "journalMemo"}) {
        auto *label = find<QLabel>(name);
        ASSERT_NE(label, nullptr) << name;
        // The limit is two line heights plus a few pixels for margins: with a line spacing of 20
        // the label may be at most 48 high. Relating it to the font keeps the check valid for
        // labels of different sizes.
        EXPECT_LE(label->maximumHeight(), label->fontMetrics().lineSpacing() * 2 + 8) << name;
    }
    auto *account = qobject_cast<Text *>(find("trialRowName"));
    ASSERT_NE(account, nullptr);
    EXPECT_FALSE(account->wordWrap());


    // Each width stands for another number of columns. At 1.72 a tile 344 wide would be 200 high,
    // while the narrow page uses much flatter tiles.
    const struct {
        int width;
        double ratio;
    } grids[] = {{1400, 1.72}, {900, 1.85}, {600, 2.65}};
    for (const auto &grid : grids) {
        screen->resize(grid.width, 1000);
        // One round of events may not be enough, because a resize can set off further layout
        // requests. Measuring too early would give the sizes of the previous width.
        for (int i = 0; i < 6; ++i)
            QApplication::processEvents();
        QWidget *tile = find("professionalKpi");
        ASSERT_NE(tile, nullptr);
        EXPECT_NEAR(double(tile->width()) / tile->height(), grid.ratio, 0.03) << grid.width;
    }

    QAction *icon = screen->searchField()->findChild<QAction *>(QStringLiteral("journalSearchIcon"));
    ASSERT_NE(icon, nullptr);
    EXPECT_FALSE(icon->icon().isNull());

    auto *subtotal = find<QLabel>("statement_gross_profit");
    auto *line = find<QLabel>("statement_sales");
    ASSERT_TRUE(subtotal && line);
    // QFontInfo gives the size really in use, so the comparison holds whether a font was set in
    // points or in pixels.
    EXPECT_GT(QFontInfo(subtotal->font()).pixelSize(), QFontInfo(line->font()).pixelSize());
    EXPECT_GT(subtotal->font().weight(), line->font().weight());

    // Deliberately not waited for: the loading card is there only while the load runs. The wait at
    // the end lets that load finish before the test does.
    screen->refresh();
    ProgressRing *ring = find<ProgressRing>("busyIndicator", find("financialLoadingState"));
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->color(), financial_elements::colors::gold);
    waitLoaded();
}

// A change of language redraws the figures already loaded, with no refresh from the test. It may
// also change the currency shown, which is kept apart from the currency the user chose.
TEST_F(AccountingScreenTest, ALanguageChangeDrawsTheLoadedFiguresAgain)
{
    seedDocuments();
    openScreen();
    const QString before = textOf(find("statement_sales"));
    // Persian offers toman and dollars; without a toman rate the page shows dollars while the
    // chosen currency itself stays.
    state->setAppLanguage(QStringLiteral("fa"));
    ZeltoI18n::setLanguage(QStringLiteral("fa"));
    announceLanguageChange();
    // The redraw comes after the announcement, so the test waits until the text differs from the
    // earlier one. The dinar and dollar texts of the same 50 cannot be equal, which makes the
    // difference a reliable sign.
    ASSERT_TRUE(QTest::qWaitFor([&] { return textOf(find("statement_sales")) != before; }, 2000));
    EXPECT_EQ(screen->currencyView(), QStringLiteral("USD"));
    EXPECT_EQ(screen->displayCurrency(), QStringLiteral("IQD"));
    EXPECT_EQ(textOf(find("statement_sales")), screen->money(50));
}

// Unlike the test of the manual journal, this one leaves askManagerPin alone, so the real PIN
// dialog opens. No centre is unlocked, and the reversal is offered all the same.
TEST_F(AccountingScreenTest, ReversalWithoutTheControlBarAsksThePinInItsOwnDialog)
{
    db().postManualJournal(QStringLiteral("Aram Ali"), QStringLiteral("IQD"), QDateTime(QDate(2026, 3, 2), QTime(9, 0)),
                           QStringLiteral("adjusting"),
                           accounting_view::manualJournalLines(QStringLiteral("6000"), QStringLiteral("1000"), 40), 1,
                           QStringLiteral("Accrued rent"));
    openScreen();
    EXPECT_EQ(find("accountingControlBar"), nullptr);
    bool pinAsked = false;
    onDialog("reverseJournalDialog", [&](QDialog *dialog) {
        // Registered before the reason is confirmed, because that press is what opens the PIN
        // dialog.
        onDialog("managerPinDialog", [&](QDialog *pin) {
            pinAsked = true;
            pin->findChild<QLineEdit *>(QStringLiteral("managerPinField"))->setText(QStringLiteral("2580"));
            press(pin, "confirmButton");
        });
        dialog->findChild<QLineEdit *>(QStringLiteral("reversalReasonField"))->setText(QStringLiteral("Posted twice"));
        press(dialog, "confirmButton");
    });
    click(find("reverseJournalButton"));
    waitForPinChecks();
    waitLoaded();
    EXPECT_TRUE(pinAsked);
    EXPECT_EQ(shownMessage(), QStringLiteral("تۆمارەکە پێچەوانە کرایەوە."));
    const QVariantMap reversal = row(QStringLiteral("SELECT * FROM accounting_journal WHERE generated_by = 'reversal'"));
    // The new journal's memo is a fixed word followed by the typed reason, so the reason can be
    // read in the ledger itself.
    EXPECT_EQ(reversal.value(QStringLiteral("memo")).toString(), QStringLiteral("Reversal • Posted twice"));
    EXPECT_EQ(reversal.value(QStringLiteral("created_by")).toString(), QStringLiteral("Aram Ali"));
}

// After a restore only the sign-in PIN is set: the reversal needs no manager PIN and goes through.
TEST_F(AccountingScreenTest, WithoutAManagerPinAReversalAsksNoPinAndGoesThrough)
{
    // Clears the three settings of the manager PIN together, since one left behind could still
    // make it count as set.
    db().saveSettingsBatch({{QStringLiteral("manager_finance_pin"), QString()},
                            {QStringLiteral("manager_finance_pin_salt"), QString()},
                            {QStringLiteral("manager_finance_pin_hash"), QString()}});
    // Makes sure the sign-in PIN is still there. Otherwise the test would show a program with no
    // PIN at all, and not one that lacks the manager PIN alone.
    ASSERT_FALSE(db().getSetting(QStringLiteral("pin_hash")).isEmpty());
    db().postManualJournal(QStringLiteral("Aram Ali"), QStringLiteral("IQD"), QDateTime(QDate(2026, 3, 2), QTime(9, 0)),
                           QStringLiteral("manual"),
                           accounting_view::manualJournalLines(QStringLiteral("1000"), QStringLiteral("3000"), 40), 1,
                           QStringLiteral("Owner top-up"));
    openScreen();
    int pinAsked = 0;
    // Would give an answer if it were asked, so the counter is what tells a reversal that skipped
    // the PIN from one that passed it.
    screen->askManagerPin = [&]() -> std::optional<QString> {
        ++pinAsked;
        return QStringLiteral("2580");
    };
    onDialog("reverseJournalDialog", [](QDialog *dialog) {
        dialog->findChild<QLineEdit *>(QStringLiteral("reversalReasonField"))->setText(QStringLiteral("Posted twice"));
        press(dialog, "confirmButton");
    });
    click(find("reverseJournalButton"));
    waitLoaded();
    EXPECT_EQ(pinAsked, 0);
    EXPECT_EQ(shownMessage(), QStringLiteral("تۆمارەکە پێچەوانە کرایەوە."));
    EXPECT_EQ(count(QStringLiteral("accounting_journal"), QStringLiteral("generated_by = 'reversal'")), 1);
}

TEST_F(AccountingScreenTest, TrialBalanceHeadingsStandOverTheirColumns)
{
    // Seeding comes first, because the statement below picks the account of the earliest journal
    // line. That account has movement, so its row is among those shown while the list is limited
    // to active accounts.
    seedDocuments();
    // A long account name and a large figure must not move a row's columns away from the heading.
    sql::exec(raw(), QStringLiteral("UPDATE accounting_vizivoro SET name = ? WHERE code = "
                                    "(SELECT account_code FROM accounting_journal_lines ORDER BY id LIMIT 1)"),
              {QStringLiteral("Cash on hand, petty cash boxes and the counter drawer of the main shop")});
    // The place and width of each cell of a heading or row, in the order the line lays them out.
    const auto columnsOf = [](QWidget *row, QWidget *card) {
        // Positions are translated to the card's coordinates, since cells of different rows have
        // different parents. Items without a widget are skipped, so the heading and the rows give
        // lists that can be compared.
        QList<QPair<int, int>> spans;
        for (int i = 0; row->layout() && i < row->layout()->count(); ++i)
            if (QWidget *cell = row->layout()->itemAt(i)->widget())
                spans.append({cell->mapTo(card, QPoint(0, 0)).x(), cell->width()});
        return spans;
    };
    for (const char *language : {"ku", "en"}) {
        for (const char *mode : {"light", "dark"}) {
            SCOPED_TRACE(std::string(language) + " " + mode);
            state->setAppLanguage(QString::fromLatin1(language));
            applyInterfaceLanguage(QString::fromLatin1(language), QString::fromLatin1(mode));
            openScreen(1100);
            QWidget *card = find("trialBalanceCard");
            ASSERT_TRUE(card);
            const QList<QPair<int, int>> heading = columnsOf(find("trialHeader", card), card);
            ASSERT_EQ(heading.size(), 5);
            const QList<QWidget *> rows = card->findChildren<QWidget *>(QStringLiteral("trialBalanceRow"));
            // An empty list would let the loop below pass without comparing a single row.
            ASSERT_FALSE(rows.isEmpty());
            // Place and width have to match exactly for each cell, which holds in both reading
            // directions because heading and rows are compared on the same page.
            for (QWidget *row : rows)
                EXPECT_EQ(columnsOf(row, card), heading) << row->property("code").toString().toStdString();
        }
    }
    // Language and theme apply to the whole application, so they are set to Kurdish and light
    // again for the tests that follow.
    applyInterfaceLanguage(QStringLiteral("ku"), QStringLiteral("light"));
}

namespace {

// The columns of a widget's picture that hold its letters: any pixel apart from the picture's
// most frequent colour, in the card's coordinates; {-1, -1} when nothing is drawn.
QPair<int, int> inkColumns(QWidget *widget, QWidget *card)
{
    // Laid on white: a label without a background of its own grabs as transparent.
    const QPixmap grabbed = widget->grab();
    // The size of the pixmap is in device pixels. The same pixel ratio is set on the image, so the
    // painter copies it one to one instead of scaling it.
    QImage picture(grabbed.size(), QImage::Format_RGB32);
    picture.setDevicePixelRatio(grabbed.devicePixelRatio());
    picture.fill(Qt::white);
    // The painter is a temporary that ends with this statement, so drawing is finished before the
    // pixels are read.
    QPainter(&picture).drawPixmap(0, 0, grabbed);
    QHash<QRgb, int> counts;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            ++counts[picture.pixel(x, y)];
    // The background is found by counting and not assumed, so the function also works for a cell
    // with a coloured ground. Letters cover less area than the ground they stand on.
    QRgb ground = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most)
            most = it.value(), ground = it.key();
    const qreal ratio = picture.devicePixelRatio();
    int left = -1, right = -1;
    // Goes through the picture column by column and leaves a column at its first letter pixel.
    // Grey values have to differ by more than 60: on white, 255, a pale line of 230 is ignored and
    // dark text counts.
    for (int x = 0; x < picture.width(); ++x)
        for (int y = 0; y < picture.height(); ++y)
            if (qAbs(qGray(picture.pixel(x, y)) - qGray(ground)) > 60) {
                if (left < 0)
                    left = x;
                right = x;
                break;
            }
    if (left < 0)
        return {-1, -1};
    // Turns device pixels into the logical ones used by the layout. With a ratio of 2, an origin
    // of 100 and a first letter pixel at 50, the result is 125.
    const int origin = widget->mapTo(card, QPoint(0, 0)).x();
    return {origin + int(left / ratio), origin + int(right / ratio)};
}

} // namespace

// Equal cell positions do not prove that the text inside them lines up, so this test compares the
// drawn letters themselves.
TEST_F(AccountingScreenTest, TrialBalanceFiguresAlignWithTheirHeadingsInEveryDirection)
{
    seedDocuments();
    for (const char *language : {"ar", "ku", "en"}) {
        SCOPED_TRACE(language);
        state->setAppLanguage(QString::fromLatin1(language));
        applyInterfaceLanguage(QString::fromLatin1(language), QStringLiteral("light"));
        openScreen(1100);
        QWidget *card = find("trialBalanceCard");
        ASSERT_TRUE(card);
        // The direction is asked of the card and not worked out from the language name, so the
        // edge compared below follows the layout really in use.
        const bool rtl = card->layoutDirection() == Qt::RightToLeft;
        const auto cellsOf = [](QWidget *row) {
            QList<QWidget *> cells;
            for (int i = 0; row->layout() && i < row->layout()->count(); ++i)
                if (QWidget *cell = row->layout()->itemAt(i)->widget())
                    cells << cell;
            return cells;
        };
        const QList<QWidget *> heading = cellsOf(find("trialHeader", card));
        ASSERT_EQ(heading.size(), 5);
        const QList<QWidget *> rows = card->findChildren<QWidget *>(QStringLiteral("trialBalanceRow"));
        ASSERT_FALSE(rows.isEmpty());
        // Debit, credit and balance: heading and figure end at the same trailing edge of the column.
        for (int column = 2; column < 5; ++column) {
            const QPair<int, int> title = inkColumns(heading.at(column), card);
            // The trailing edge is the left one when the card reads from the right, and the right
            // one otherwise.
            const int titleEdge = rtl ? title.first : title.second;
            int compared = 0;
            for (QWidget *row : rows) {
                const QPair<int, int> figure = inkColumns(cellsOf(row).at(column), card);
                if (figure.first < 0)
                    continue; // a cell that draws nothing
                ++compared;
                // A few pixels are allowed, because the first and last letters of a heading and a
                // figure leave different amounts of room at their sides.
                EXPECT_NEAR(rtl ? figure.first : figure.second, titleEdge, 4)
                    << "column " << column << " of " << row->property("code").toString().toStdString();
            }
            // Blank cells are skipped above, so without this a column that drew nothing would pass
            // unnoticed.
            EXPECT_GT(compared, 0) << "column " << column;
        }
    }
    applyInterfaceLanguage(QStringLiteral("ku"), QStringLiteral("light"));
}

// An amount is wrapped whole in an isolate, which gives the label no direction of its own: the
// executive summary's and the key figures' amounts still stand under their captions.
TEST_F(AccountingScreenTest, FiguresStandOnTheSideTheirPageReadsFrom)
{
    seedDocuments();
    for (const auto &[language, fromRight] : {std::pair{"fa", true}, std::pair{"en", false}}) {
        SCOPED_TRACE(language);
        screenChecks::useLanguageAndTheme(*state, QString::fromLatin1(language), QStringLiteral("light"));
        openScreen();
        QList<QLabel *> figures{find<QLabel>("heroNetProfit")};
        // The first two tiles stand for the key figures, beside the large amount of the summary.
        figures << screen->findChildren<QLabel *>(QStringLiteral("kpiValue")).mid(0, 2);
        ASSERT_EQ(figures.size(), 3);
        for (QLabel *figure : figures) {
            ASSERT_NE(figure, nullptr);
            const auto [first, last] = screenChecks::inkedColumns(figure);
            // Makes sure something was drawn, since the comparison of sides means nothing for a
            // blank label.
            ASSERT_LT(first, last) << figure->text().toStdString();
            // In a label 300 wide, text on the right has to begin beyond 100 and text on the left
            // has to end before 200. Thirds leave room for longer amounts and still tell the two
            // sides apart.
            if (fromRight)
                EXPECT_GT(first, figure->width() / 3) << figure->text().toStdString();
            else
                EXPECT_LT(last, figure->width() * 2 / 3) << figure->text().toStdString();
        }
    }
}
