/*
 * Tests recurring invoices and expenses from the date arithmetic up to the audit trail. A template
 * holds a payload, a frequency and a next run date; generateDue turns its due dates into
 * occurrences and moves that date on, and reviewOccurrence then approves or rejects an occurrence.
 * The tests drive the service in that order and check the result through raw SQL on the template,
 * occurrence and audit tables. They share the fixture's fixed clock, which stands at 2026-03-05
 * when a test starts, so the literal dates and counts below depend on it.
 */
#include "enterprise_fixture.h"

using core::JsonValue;

namespace {

// Adds payload builders and short cuts to the enterprise fixture. The builders give payloads that
// pass validation by default, so a refusal test has to spoil just one argument.
class Recurring : public EnterpriseTest
{
public:
    // Passing 0 as the customer gives the payload that the service refuses as an invoice without a
    // customer.
    static JsonValue invoicePayload(double amount = 250, qint64 customer = 1)
    {
        return JsonValue::object({{QStringLiteral("amount"), amount},
                                  {QStringLiteral("currency"), QStringLiteral("IQD")},
                                  {QStringLiteral("customer_id"), customer}});
    }
    // The default currency is lower case on purpose of the checks below: validation accepts it,
    // and the stored payload keeps it as written.
    static JsonValue expensePayload(double amount = 80, const QString &currency = QStringLiteral("usd"))
    {
        return JsonValue::object({{QStringLiteral("amount"), amount},
                                  {QStringLiteral("currency"), currency},
                                  {QStringLiteral("category"), QStringLiteral("Rent")}});
    }
    // With the default daily frequency, a first date N days ago makes N + 1 dates due, because
    // both the first day and today count.
    qint64 expenseTemplate(const QString &code, const QDateTime &first, const QString &frequency = QStringLiteral("daily"))
    {
        return recurring.createTemplate(QStringLiteral("owner@example.com"), code, QStringLiteral("expense"), first,
                                        frequency, expensePayload(), QStringLiteral("Office rent"));
    }
    // Reads the table itself and not pendingOccurrences, so dates that were already reviewed would
    // be listed too. The dates are ISO text, for which text order is also date order.
    QStringList scheduled(qint64 templateId)
    {
        QStringList dates;
        for (const QVariantMap &r :
             sql::select(raw(), QStringLiteral("SELECT scheduled_for FROM recurring_document_occurrences WHERE "
                                               "template_id = ? ORDER BY scheduled_for"),
                         {templateId}))
            dates << r.value(QStringLiteral("scheduled_for")).toString();
        return dates;
    }
    // Counts back from the service's own clock, so the result stays in step when a test advances
    // the time.
    QDateTime daysAgo(int days) { return core::Clock::now().addDays(-days); }
};

// Calls the schedule policy directly, without a database. A month too short for the anchor day
// gives its last day, and the next month that is long enough returns to the anchor.
TEST(RecurringSchedule, MonthlyAndYearlyRunsKeepTheirAnchorDay)
{
    const struct {
        const char *name;
        QDate start;
        const char *frequency;
        // The day of the month the series began on. It has to travel beside the date: after
        // 2025-02-28 the date alone no longer tells that the run belongs on the 31st.
        int anchor;
        QStringList expected;
    } cases[] = {
        {"monthly from the 31st", QDate(2025, 1, 31), "monthly", 31,
         {"2025-02-28", "2025-03-31", "2025-04-30"}},
        {"yearly from a leap day", QDate(2024, 2, 29), "yearly", 29,
         {"2025-02-28", "2026-02-28", "2027-02-28", "2028-02-29"}},
        {"weekly", QDate(2025, 12, 29), "weekly", 29, {"2026-01-05", "2026-01-12"}},
        {"daily across a year end", QDate(2025, 12, 31), "daily", 31, {"2026-01-01", "2026-01-02"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QDate cursor = c.start;
        QStringList dates;
        for (qsizetype i = 0; i < c.expected.size(); ++i) {
            // The result is fed back in as the next start, as a stored next run date would be.
            // From 2025-02-28 with anchor 31 this gives 2025-03-31; without the anchor the series
            // would stay on the 28th.
            cursor = RecurringSchedulePolicy::next(cursor, QString::fromLatin1(c.frequency), 1, c.anchor);
            dates << cursor.toString(Qt::ISODate);
        }
        EXPECT_EQ(dates, c.expected);
    }
    // The first pair has an unknown frequency with a good interval; the other two have a good
    // frequency with an interval of 0 or 366, just outside what the policy takes.
    for (const auto &[frequency, interval] : {std::pair{"hourly", 1}, std::pair{"daily", 0}, std::pair{"daily", 366}})
        EXPECT_THROW(RecurringSchedulePolicy::next(QDate(2025, 1, 1), QString::fromLatin1(frequency), interval, 1),
                     core::ArgumentError);
}

// Sends templates with one fault at a time and then checks that neither a template nor an audit
// row was left behind.
TEST_F(Recurring, TemplatesAreValidatedBeforeAnythingIsWritten)
{
    const QDateTime now = core::Clock::now();
    // Amount and currency are valid here, so the payload gets past those checks and fails on the
    // category alone.
    const JsonValue noCategory = JsonValue::object(
        {{QStringLiteral("amount"), 5}, {QStringLiteral("currency"), QStringLiteral("IQD")}});
    const struct {
        const char *name;
        const char *code;
        const char *type;
        const char *frequency;
        JsonValue payload;
        // The text before the colon is the kind of error. Bad input is an argument error, while a
        // well-formed invoice for customer 250000 fails as a state error, since only a look at the
        // stored customers can tell.
        const char *failure;
    } cases[] = {
        {"two-letter code", "AB", "expense", "daily", expensePayload(), "argument: Recurring template is incomplete or invalid"},
        {"blank inside the code", "RENT 1", "expense", "daily", expensePayload(),
         "argument: Recurring template is incomplete or invalid"},
        {"unknown frequency", "RENT-1", "expense", "hourly", expensePayload(),
         "argument: Recurring template is incomplete or invalid"},
        {"zero amount", "RENT-1", "expense", "daily", expensePayload(0),
         "argument: Recurring payload needs a positive amount and currency"},
        {"bad currency", "RENT-1", "expense", "daily", expensePayload(5, QStringLiteral("u$d")),
         "argument: Recurring payload needs a positive amount and currency"},
        {"invoice without customer", "RENT-1", "invoice", "daily", invoicePayload(5, 0),
         "argument: Recurring invoice needs a customer"},
        {"expense without category", "RENT-1", "expense", "daily", noCategory,
         "argument: Recurring expense needs a category"},
        {"invoice for a number no customer has", "RENT-1", "invoice", "daily", invoicePayload(5, 250000),
         "state: Recurring invoice customer 250000 was not found"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(failure([&] {
                      recurring.createTemplate(QStringLiteral("owner@example.com"), QString::fromLatin1(c.code),
                                               QString::fromLatin1(c.type), now, QString::fromLatin1(c.frequency),
                                               c.payload, QStringLiteral("t"));
                  }),
                  QLatin1String(c.failure));
    }
    // A blank actor is refused with the same message as a bad code or frequency, so the message
    // does not tell which of these fields was wrong.
    EXPECT_EQ(failure([&] {
                  recurring.createTemplate(QStringLiteral(" "), QStringLiteral("RENT-1"), QStringLiteral("expense"), now,
                                           QStringLiteral("daily"), expensePayload(), QStringLiteral("t"));
              }),
              QStringLiteral("argument: Recurring template is incomplete or invalid"));
    EXPECT_EQ(count(QStringLiteral("recurring_document_templates")), 0);
    EXPECT_EQ(count(QStringLiteral("recurring_document_audit")), 0);
}

// Follows one template from its creation through its first run to a second run on the same day,
// which must change nothing.
TEST_F(Recurring, NewTemplateIsDueTodayAndGeneratesOnce)
{
    // The code has blanks around it and is in lower case, and the frequency has a capital letter.
    // The service trims and upper-cases the code and still runs the template monthly.
    const qint64 id = expenseTemplate(QStringLiteral(" rent-2025 "), core::Clock::now(), QStringLiteral("Monthly"));
    const QVariantMap stored = row(QStringLiteral("SELECT * FROM recurring_document_templates WHERE id = ?"), {id});
    EXPECT_EQ(stored.value(QStringLiteral("template_code")).toString(), QStringLiteral("RENT-2025"));
    // The first date becomes the next run date unchanged, so a template that starts today is due
    // at once. Its day, 5, is kept as the anchor.
    EXPECT_EQ(stored.value(QStringLiteral("next_run_on")).toString(), QStringLiteral("2026-03-05"));
    EXPECT_EQ(stored.value(QStringLiteral("anchor_day")).toInt(), 5);
    // The payload is stored as text with its keys in the order they were given and a whole amount
    // written as 80.0. A change in how JSON is written would show here.
    EXPECT_EQ(stored.value(QStringLiteral("payload_json")).toString(),
              QStringLiteral("{\"amount\":80.0,\"currency\":\"usd\",\"category\":\"Rent\"}"));

    EXPECT_EQ(recurring.generateDue(QStringLiteral("owner@example.com")), 1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT next_run_on FROM recurring_document_templates")).toString(),
              QStringLiteral("2026-04-05"));
    // Counted after the first run, so the comparison below shows that a run with nothing due
    // leaves no audit row either.
    const qint64 audits = count(QStringLiteral("recurring_document_audit"));
    EXPECT_EQ(recurring.generateDue(QStringLiteral("owner@example.com")), 0);
    EXPECT_EQ(count(QStringLiteral("recurring_document_audit")), audits);
    EXPECT_EQ(recurring.pendingOccurrences().first().value(QStringLiteral("template_code")).toString(),
              QStringLiteral("RENT-2025"));
}

// A run creates an occurrence for each date missed since the start, not just the latest one, and
// leaves the next run date after today.
TEST_F(Recurring, GenerationCatchesUpMissedDates)
{
    // The start has a time of 9:00, but the schedule keeps dates only. From 2025-10-31 to the
    // clock's 2026-03-05 five month ends have passed, and 2026-03-31 is still to come.
    const qint64 monthly = expenseTemplate(QStringLiteral("M-31"), QDateTime(QDate(2025, 10, 31), QTime(9, 0)),
                                           QStringLiteral("monthly"));
    recurring.generateDue(QStringLiteral("owner@example.com"));
    EXPECT_EQ(scheduled(monthly), (QStringList{QStringLiteral("2025-10-31"), QStringLiteral("2025-11-30"),
                                               QStringLiteral("2025-12-31"), QStringLiteral("2026-01-31"),
                                               QStringLiteral("2026-02-28")}));
    EXPECT_EQ(scalar(QStringLiteral("SELECT next_run_on FROM recurring_document_templates WHERE id = ?"), {monthly}),
              QStringLiteral("2026-03-31"));
}

// Checks both sides of the catch-up limit: 366 dates are generated in one run, and 367 stop it
// with an error and no partial result.
TEST_F(Recurring, CatchUpStopsAtAYearOfDailyDates)
{
    // From 365 days ago up to and including today makes 366 daily dates, the largest number shown
    // to pass.
    const qint64 year = expenseTemplate(QStringLiteral("D-365"), daysAgo(365));
    EXPECT_EQ(recurring.generateDue(QStringLiteral("owner@example.com")), 366);
    EXPECT_EQ(scheduled(year).size(), 366);

    // One day earlier makes 367 dates. The first template has already caught up, so it adds none
    // to this run and the new one alone goes over the limit.
    expenseTemplate(QStringLiteral("D-366"), daysAgo(366));
    // Whole rows are kept, not just their number, because a run that failed halfway could move
    // next_run_on without adding a row.
    const auto templatesBefore = sql::select(raw(), QStringLiteral("SELECT * FROM recurring_document_templates"));
    const qint64 occurrences = count(QStringLiteral("recurring_document_occurrences"));
    const qint64 audits = count(QStringLiteral("recurring_document_audit"));
    EXPECT_EQ(failure([&] { recurring.generateDue(QStringLiteral("owner@example.com")); }),
              QStringLiteral("state: Recurring catch-up limit exceeded"));
    EXPECT_EQ(sql::select(raw(), QStringLiteral("SELECT * FROM recurring_document_templates")), templatesBefore);
    EXPECT_EQ(count(QStringLiteral("recurring_document_occurrences")), occurrences);
    EXPECT_EQ(count(QStringLiteral("recurring_document_audit")), audits);
}

// Dates up to and including the end date are still generated; after that the template is archived
// and drops out of later runs.
TEST_F(Recurring, TemplateIsArchivedAfterItsEndDate)
{
    const qint64 id = expenseTemplate(QStringLiteral("D-END"), daysAgo(20));
    const QString end = core::Clock::now().addDays(-10).date().toString(Qt::ISODate);
    // The end date is set by SQL because the createTemplate calls in these tests do not pass one.
    // It has to be in place before the run, or the run would go on to today.
    sql::exec(raw(), QStringLiteral("UPDATE recurring_document_templates SET end_on = ? WHERE id = ?"), {end, id});
    // From 20 days ago to 10 days ago, both included, is 11 dates: 2026-02-13 to 2026-02-23. The
    // next run date stops one day past the end, on 2026-02-24.
    EXPECT_EQ(recurring.generateDue(QStringLiteral("owner@example.com")), 11);
    const QVariantMap stored = row(QStringLiteral("SELECT * FROM recurring_document_templates WHERE id = ?"), {id});
    EXPECT_EQ(stored.value(QStringLiteral("status")).toString(), QStringLiteral("archived"));
    EXPECT_EQ(stored.value(QStringLiteral("next_run_on")).toString(),
              core::Clock::now().addDays(-9).date().toString(Qt::ISODate));
}

// Approval is a decision on the occurrence and creates no document: the invoice, item and journal
// tables stay empty and materialized_entity_id stays null.
TEST_F(Recurring, ApprovingAnInvoiceOccurrenceRecordsTheDecisionOnly)
{
    const Customer customer = addCustomer(QStringLiteral("Rawa"), 0, 0, 15);
    recurring.createTemplate(QStringLiteral("owner@example.com"), QStringLiteral("SUPPORT"), QStringLiteral("invoice"),
                             core::Clock::now(), QStringLiteral("monthly"), invoicePayload(250, *customer.id),
                             QStringLiteral("Support plan"));
    // An assertion that stops the test, because first() on the next line needs a list that is not
    // empty.
    ASSERT_EQ(recurring.generateDue(QStringLiteral("owner@example.com")), 1);
    const qint64 occurrence = recurring.pendingOccurrences().first().value(QStringLiteral("id")).toLongLong();
    // The reason is given with blanks around it to show that it is trimmed before it is stored.
    recurring.reviewOccurrence(QStringLiteral("owner@example.com"), true, occurrence, QStringLiteral(" Contract renewed "));

    const QVariantMap reviewed
        = row(QStringLiteral("SELECT * FROM recurring_document_occurrences WHERE id = ?"), {occurrence});
    EXPECT_EQ(reviewed.value(QStringLiteral("status")).toString(), QStringLiteral("approved"));
    EXPECT_EQ(reviewed.value(QStringLiteral("reviewed_by")).toString(), QStringLiteral("owner@example.com"));
    EXPECT_EQ(reviewed.value(QStringLiteral("review_reason")).toString(), QStringLiteral("Contract renewed"));
    EXPECT_TRUE(reviewed.value(QStringLiteral("materialized_entity_id")).isNull());
    EXPECT_EQ(count(QStringLiteral("invoices")), 0);
    EXPECT_EQ(count(QStringLiteral("invoice_items")), 0);
    EXPECT_EQ(count(QStringLiteral("accounting_journal")), 0);
    // The inner query sorts by id before group_concat joins the actions, so the text shows them in
    // the order they were written.
    EXPECT_EQ(scalar(QStringLiteral("SELECT group_concat(action, ',') FROM (SELECT action FROM recurring_document_audit "
                                    "WHERE entity_type = 'occurrence' AND entity_id = ? ORDER BY id)"),
                     {occurrence})
                  .toString(),
              QStringLiteral("generate,approved"));

    // Generating and reviewing again adds nothing.
    EXPECT_EQ(recurring.generateDue(QStringLiteral("owner@example.com")), 0);
    EXPECT_EQ(failure([&] {
                  recurring.reviewOccurrence(QStringLiteral("owner@example.com"), true, occurrence,
                                             QStringLiteral("Contract renewed"));
              }),
              QStringLiteral("state: Occurrence is missing or was already reviewed"));
    EXPECT_EQ(count(QStringLiteral("invoices")), 0);
}

// Tries reviews that must be refused for their actor, their reason, a repeated decision or a
// failed manager check, and shows that a refusal leaves the occurrence as it was.
TEST_F(Recurring, ReviewsNeedANamedActorAReasonAndTheManager)
{
    expenseTemplate(QStringLiteral("RENT"), core::Clock::now());
    recurring.generateDue(QStringLiteral("owner@example.com"));
    const qint64 occurrence = recurring.pendingOccurrences().first().value(QStringLiteral("id")).toLongLong();
    const struct {
        const char *name;
        const char *actor;
        const char *reason;
        const char *failure;
    } cases[] = {
        {"four characters", "owner@example.com", " abcd ", "argument: Review requires a named actor and clear reason"},
        {"no actor", " ", "Paid by transfer", "argument: Review requires a named actor and clear reason"},
        {"five characters", "owner@example.com", "abcde", "no failure"},
        {"second review", "owner@example.com", "abcde", "state: Occurrence is missing or was already reviewed"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(failure([&] {
                      recurring.reviewOccurrence(QString::fromLatin1(c.actor), false, occurrence,
                                                 QString::fromLatin1(c.reason));
                  }),
                  QLatin1String(c.failure));
    }
    EXPECT_EQ(scalar(QStringLiteral("SELECT status FROM recurring_document_occurrences WHERE id = ?"), {occurrence}),
              QStringLiteral("rejected"));

    // A day later the daily template is due again. The first occurrence is already rejected and no
    // longer pending, so first() picks the new one.
    clock.advance(std::chrono::hours(24));
    recurring.generateDue(QStringLiteral("owner@example.com"));
    const qint64 next = recurring.pendingOccurrences().first().value(QStringLiteral("id")).toLongLong();
    // Once this setting has a value, a review needs the manager's consent. The reviews above ran
    // before it was saved and needed no callback.
    db().saveSetting(QStringLiteral("manager_finance_pin_hash"), QStringLiteral("0000abcd"));
    EXPECT_EQ(failure([&] {
                  // The actor and the reason are valid, so the callback's false is the only ground
                  // for refusal.
                  recurring.reviewOccurrence(QStringLiteral("owner@example.com"), true, next, QStringLiteral("Approved"),
                                             [] { return false; });
              }),
              QStringLiteral("state: Manager PIN verification is required."));
    EXPECT_EQ(scalar(QStringLiteral("SELECT status FROM recurring_document_occurrences WHERE id = ?"), {next}),
              QStringLiteral("awaiting_approval"));
}

// Builds a trail out of creation, generation and approval, checks that it verifies, then changes
// one row behind the service's back.
TEST_F(Recurring, AuditChainLinksEveryStep)
{
    const Customer customer = addCustomer(QStringLiteral("Rawa"));
    expenseTemplate(QStringLiteral("RENT"), daysAgo(2));
    recurring.createTemplate(QStringLiteral("owner@example.com"), QStringLiteral("SUPPORT"), QStringLiteral("invoice"),
                             core::Clock::now(), QStringLiteral("daily"), invoicePayload(10, *customer.id),
                             QStringLiteral("Support"));
    recurring.generateDue(QStringLiteral("owner@example.com"));
    for (const QVariantMap &pending : recurring.pendingOccurrences())
        recurring.reviewOccurrence(QStringLiteral("owner@example.com"), true, pending.value(QStringLiteral("id")).toLongLong(),
                                   QStringLiteral("Checked the month"));
    // Two templates created, four occurrences generated and four approved make ten rows. RENT
    // gives three of the occurrences, as it started two days ago, and SUPPORT gives one.
    EXPECT_GE(count(QStringLiteral("recurring_document_audit")), 10);
    EXPECT_EQ(recurring.verifyAuditChain(), QStringList());
    EXPECT_EQ(scalar(QStringLiteral("SELECT previous_hash FROM recurring_document_audit ORDER BY id LIMIT 1")).toString(),
              QString());
    // The oldest row belongs to the creation of RENT, the first action of this test.
    EXPECT_EQ(scalar(QStringLiteral("SELECT metadata_json FROM recurring_document_audit ORDER BY id LIMIT 1")).toString(),
              QStringLiteral("{\"code\":\"RENT\",\"document_type\":\"expense\",\"frequency\":\"daily\",\"interval\":1}"));

    // Only the reason of row 3 changes, not its stored hash. Verification computes the hash again
    // from the row, so it names row 3 and reports nothing for the rows after it.
    sql::exec(raw(), QStringLiteral("UPDATE recurring_document_audit SET reason = 'edited' WHERE id = 3"));
    EXPECT_EQ(recurring.verifyAuditChain(), QStringList{QStringLiteral("Audit row 3 hash does not match")});
}

// Lists show the active scope only, while generation works across scopes.
TEST_F(Recurring, ListsFollowTheActiveScope)
{
    expenseTemplate(QStringLiteral("RENT"), core::Clock::now());
    secondCompany();
    enterprise.activate(3, 2);
    EXPECT_TRUE(recurring.templates().isEmpty());
    // The same code is accepted again because the first RENT belongs to the other scope.
    expenseTemplate(QStringLiteral("RENT"), core::Clock::now());
    // Both templates are generated although one scope is active; the two lists below each show
    // just the one that belongs to it.
    EXPECT_EQ(recurring.generateDue(QStringLiteral("owner@example.com")), 2);
    EXPECT_EQ(recurring.templates().size(), 1);
    EXPECT_EQ(recurring.pendingOccurrences().size(), 1);
}

} // namespace
