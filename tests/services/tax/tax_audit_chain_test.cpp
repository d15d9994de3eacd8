/*
 * Checks the tax service's audit trail from the bottom up: the canonical text and rounding of
 * values, the yearly document numbers, then the chain of hashed events. Canonical text matters
 * because equal data has to give equal text before it can be stored and checked again. The two
 * fixtures write through sql::transaction, while the tampering tests go round the service with
 * direct SQL. Those tests drop the schema guards first, alter a stored row and then ask
 * verifyAuditChain what it finds.
 */
#include "core/json_text.h"
#include "services/tax/tax_compliance_schema.h"

#include "tax_fixture.h"

#include <cmath>

using namespace tax_test;

namespace {

using Json = core::JsonValue;

TEST(TaxCanonicalJson, WritesValuesInTheOneFormat)
{
    struct Case {
        Json value;
        const char *text;
    };
    // Type decides the form: a double keeps a fraction part (15.0) while a qint64 has none (15).
    // Doubles are rounded to six decimals, so 1e-7 becomes 0.0, and -1e-7 keeps its sign as -0.0.
    // Object keys are sorted by character code, which puts B before _ and _ before a, whatever the
    // insertion order; arrays keep their order.
    const Case cases[] = {
        {Json(15.0), "15.0"},
        {Json(qint64(15)), "15"},
        {Json(qint64(0)), "0"},
        {Json(0.0), "0.0"},
        {Json(100.0), "100.0"},
        {Json(0.5), "0.5"},
        {Json(1234.5678), "1234.5678"},
        {Json(0.000001), "0.000001"},
        {Json(1e-7), "0.0"},
        {Json(-1e-7), "-0.0"},
        {Json(1e21), "1e+21"},
        {Json(1.5e22), "1.5e+22"},
        {Json(2.0000005), "2.000001"},
        {Json(0.1 + 0.2), "0.3"},
        {Json(true), "true"},
        {Json(nullptr), "null"},
        {Json(QStringLiteral("a\"b\nc/\u0643\x01")), "\"a\\\"b\\nc/\u0643\\u0001\""},
        {Json::object({{QStringLiteral("b"), qint64(1)}, {QStringLiteral("a"), qint64(2)}, {QStringLiteral("c"), qint64(3)}}),
         "{\"a\":2,\"b\":1,\"c\":3}"},
        {Json::object({{QStringLiteral("a"), qint64(1)}, {QStringLiteral("B"), qint64(1)}, {QStringLiteral("_"), qint64(1)},
                       {QStringLiteral("ab"), qint64(1)}}),
         "{\"B\":1,\"_\":1,\"a\":1,\"ab\":1}"},
        {Json::array({Json(qint64(3)), Json::object({{QStringLiteral("z"), 1.0}, {QStringLiteral("y"), Json()}}), Json(qint64(1))}),
         "[3,{\"y\":null,\"z\":1.0},1]"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(TaxComplianceService::_canonicalJson(c.value), QString::fromUtf8(c.text)) << c.text;
}

// JSON has no form for NaN or infinity, so a bad number nested in a map must raise an error
// instead of reaching stored text.
TEST(TaxCanonicalJson, RefusesNumbersThatAreNotFinite)
{
    EXPECT_THROW(TaxComplianceService::_canonicalJson(QVariantMap{{QStringLiteral("x"), std::nan("")}}), ArgumentError);
    EXPECT_THROW(TaxComplianceService::_canonicalJson(QVariantMap{{QStringLiteral("x"), HUGE_VAL}}), ArgumentError);
}

TEST(TaxCanonicalJson, RoundsHalvesAwayFromZero)
{
    EXPECT_EQ(TaxComplianceService::_round(2.0000005), 2.000001);
    EXPECT_EQ(TaxComplianceService::_round(-2.0000005), -2.000001);
    EXPECT_EQ(TaxComplianceService::_round(0.1 + 0.2), 0.3);
    // Negative zero compares equal to zero, so only signbit can show that the sign survived
    // rounding.
    EXPECT_TRUE(std::signbit(TaxComplianceService::_round(-0.0000004)));
    EXPECT_EQ(TaxComplianceService::_sha(QStringLiteral("abc")),
              QStringLiteral("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"));
    // A null counts as 0.0 as a number but stays null as an id. Fractional ids are cut toward
    // zero, so -7.9 gives -7, and text is refused even when it holds digits.
    EXPECT_EQ(TaxComplianceService::_number(QVariant()), 0.0);
    EXPECT_EQ(TaxComplianceService::_id(QVariant(-7.9)).toLongLong(), -7);
    EXPECT_TRUE(TaxComplianceService::_id(QVariant()).isNull());
    EXPECT_THROW(TaxComplianceService::_number(QVariant(QStringLiteral("12"))), ArgumentError);
}

class TaxNumberingTest : public TaxFixture
{
protected:
    QString next(const QString &type = QStringLiteral("tax_return"), const QString &prefix = QStringLiteral("TAXR"))
    {
        return sql::transaction<QString>(raw(), [&] { return TaxComplianceService::_nextNumber(raw(), prefix, type); });
    }
    // Sets the number that the next call will hand out. If the key already has a row, only
    // next_value changes and its prefix and padding stay.
    void setCounter(const QString &key, qint64 value)
    {
        exec(QStringLiteral("INSERT INTO document_sequences(document_type, prefix, next_value, padding, updated_at) "
                            "VALUES (?, 'TAXR', ?, 6, 'now') ON CONFLICT(document_type) DO UPDATE SET next_value = excluded.next_value"),
             {key, value});
    }
};

TEST_F(TaxNumberingTest, CountsPerTypeAndLocalYear)
{
    EXPECT_EQ(next(), QStringLiteral("TAXR-2025-000001"));
    setCounter(QStringLiteral("phase5_tax_return_2025"), 9);
    EXPECT_EQ(next(), QStringLiteral("TAXR-2025-000009"));
    EXPECT_EQ(next(), QStringLiteral("TAXR-2025-000010"));
    EXPECT_EQ(next(QStringLiteral("credit_note"), QStringLiteral("FCN")), QStringLiteral("FCN-2025-000001"));
    // Padding is a minimum width: 1000000 has seven digits and is written whole.
    setCounter(QStringLiteral("phase5_tax_return_2025"), 1000000);
    EXPECT_EQ(next(), QStringLiteral("TAXR-2025-1000000"));
    // Moving 300 days on crosses into 2026, which has its own counter and starts at 1 although the
    // 2025 counter is past a million.
    clock.advance(std::chrono::hours(24 * 300));
    EXPECT_EQ(next(), QStringLiteral("TAXR-2026-000001"));
}

TEST_F(TaxNumberingTest, TheCounterStopsAtItsCeiling)
{
    setCounter(QStringLiteral("phase5_tax_return_2025"), 999999999);
    EXPECT_EQ(next(), QStringLiteral("TAXR-2025-999999999"));
    // The counter does not move beyond 999999999, so a further call repeats that number instead of
    // throwing.
    EXPECT_EQ(next(), QStringLiteral("TAXR-2025-999999999"));
}

class TaxAuditChainTest : public TaxFixture
{
protected:
    // Writes each event in its own transaction. The actor is padded with spaces and the data keys
    // are given out of order, so tests can see the trimming and sorting in the stored row.
    void append(int count)
    {
        for (int i = 0; i < count; ++i)
            sql::transaction(raw(), [&] {
                TaxComplianceService::_audit(raw(), QStringLiteral("created"), QStringLiteral("  Owner "), i + 1,
                                             QStringLiteral("tax_rate"),
                                             {{QStringLiteral("rate_percent"), 15.0}, {QStringLiteral("n"), qint64(i)}});
            });
    }
    QList<qint64> issueIds()
    {
        QList<qint64> ids;
        for (const QVariantMap &issue : tax.verifyAuditChain())
            ids << issue.value(QStringLiteral("id")).toLongLong();
        return ids;
    }
};

TEST_F(TaxAuditChainTest, EventsChainTheirHashes)
{
    EXPECT_TRUE(tax.verifyAuditChain().isEmpty());
    append(2);
    const QVariantMap first = row(QStringLiteral("SELECT * FROM tax_audit_events ORDER BY id LIMIT 1"));
    const QVariantMap second = row(QStringLiteral("SELECT * FROM tax_audit_events ORDER BY id DESC LIMIT 1"));
    // The first event has no predecessor, so its link is empty; toString lets a null and an empty
    // string both pass.
    EXPECT_EQ(first.value(QStringLiteral("previous_hash")).toString(), QString());
    EXPECT_EQ(second.value(QStringLiteral("previous_hash")), first.value(QStringLiteral("event_hash")));
    EXPECT_EQ(first.value(QStringLiteral("actor")).toString(), QStringLiteral("Owner"));
    EXPECT_EQ(first.value(QStringLiteral("event_no")).toString(), QStringLiteral("TAU-2025-000001"));
    EXPECT_EQ(first.value(QStringLiteral("event_data_json")).toString(), QStringLiteral("{\"n\":0,\"rate_percent\":15.0}"));
    EXPECT_EQ(first.value(QStringLiteral("event_hash")).toString().size(), 64);
    EXPECT_TRUE(tax.verifyAuditChain().isEmpty());
}

TEST_F(TaxAuditChainTest, TamperingIsFoundWhereItHappened)
{
    struct Case {
        const char *name;
        const char *statement;
        QList<qint64> issues;
    };
    // Editing a field breaks only that row's own hash, since the next row still matches the stored
    // event_hash. Forging the hash of row 2 also breaks the link held by row 3. Deleting row 2
    // leaves row 3 pointing at a hash that is no longer before it.
    const Case cases[] = {
        {"actor changed", "UPDATE tax_audit_events SET actor = 'Someone' WHERE id = 2", {2}},
        {"action changed", "UPDATE tax_audit_events SET action = 'voided' WHERE id = 2", {2}},
        {"last event changed", "UPDATE tax_audit_events SET action = 'voided' WHERE id = 4", {4}},
        {"hash changed", "UPDATE tax_audit_events SET event_hash = 'forged' WHERE id = 2", {2, 3}},
        {"event deleted", "DELETE FROM tax_audit_events WHERE id = 2", {3}},
    };
    for (const Case &c : cases) {
        TaxComplianceSchema::dropGuards(raw());
        exec(QStringLiteral("DELETE FROM tax_audit_events"));
        // SQLite remembers the highest id used even after the rows are gone. Without this reset
        // the second case would get ids 5 to 8, and its statement for id 2 would change nothing.
        exec(QStringLiteral("DELETE FROM sqlite_sequence WHERE name = 'tax_audit_events'"));
        sql::transaction(raw(), [&] { TaxComplianceSchema::create(raw()); });
        append(4);
        TaxComplianceSchema::dropGuards(raw());
        exec(QString::fromLatin1(c.statement));
        EXPECT_EQ(issueIds(), c.issues) << c.name;
    }
}

// Event data that cannot be parsed ends the check with FormatError; it is not returned as an issue
// beside the others.
TEST_F(TaxAuditChainTest, StoredDataThatIsNotJsonFailsTheCheck)
{
    append(1);
    TaxComplianceSchema::dropGuards(raw());
    exec(QStringLiteral("UPDATE tax_audit_events SET event_data_json = '{broken'"));
    EXPECT_THROW(tax.verifyAuditChain(), FormatError);
}

TEST_F(TaxAuditChainTest, AFailedWriteGivesItsNumberAndEventBack)
{
    EXPECT_THROW(sql::transaction(raw(), [&] {
                     TaxComplianceService::_audit(raw(), QStringLiteral("created"), actor, 1, QStringLiteral("x"));
                     // Throwing after _audit rolls back the event row and the counter step
                     // together, so the next event takes 000001 again and the numbering has no
                     // gap.
                     throw StateError(QStringLiteral("later step"));
                 }),
                 StateError);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM tax_audit_events")).toInt(), 0);
    append(1);
    EXPECT_EQ(scalar(QStringLiteral("SELECT event_no FROM tax_audit_events")).toString(), QStringLiteral("TAU-2025-000001"));
}

} // namespace
