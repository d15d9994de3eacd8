/*
 * Checks how stored notification rows are read, labelled, filtered, dated and grouped by day, and
 * which products raise stock alerts. The rows go through Row::read from variant maps, as raw
 * column values would, and visibleRows then returns indexes into that list rather than copies,
 * which both ids and timeline take together with the list. A fixed `now` is passed to the date
 * functions, so the results do not depend on the clock. Labels follow a process-wide language, so
 * the fixture puts it into a known state around each test.
 */
#include "screens/notifications/notification_feed.h"

#include "core/i18n/zelto_i18n.h"
#include "models/product.h"

#include <QSet>
#include <QTimeZone>

#include <gtest/gtest.h>

using namespace notifications;

namespace {

// Noon on a Wednesday, local time.
const QDateTime now(QDate(2026, 12, 16), QTime(12, 0));

// The Z in the format is literal text, so it is true only because toUTC() comes first. Writing the
// rows in UTC and the expectations in local time makes the tests cover the conversion as well.
QString utc(const QDateTime &local)
{
    return local.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ"));
}

// Passing {} for a text here stores a null string under its key, which is not the same input as a
// map without the key. Tests that need a column to be absent call Row::read directly.
Row row(qint64 id, const QString &createdAt, const QString &severity = QStringLiteral("info"),
        const QString &module = QStringLiteral("sales"), int isRead = 0)
{
    QVariantMap map{{QStringLiteral("id"), id},
                    {QStringLiteral("module"), module},
                    {QStringLiteral("action"), QStringLiteral("created")},
                    {QStringLiteral("severity"), severity},
                    {QStringLiteral("is_read"), isRead},
                    {QStringLiteral("created_at"), createdAt},
                    {QStringLiteral("title"), QStringLiteral("Row %1").arg(id)},
                    {QStringLiteral("message"), QString()},
                    {QStringLiteral("reference"), QString()}};
    return Row::read(map);
}

// `visible` holds positions in `rows`, so both must belong to the same list. A row without an id
// shows up as -1 instead of ending the test.
QList<qint64> ids(const QList<Row> &rows, const QList<int> &visible)
{
    QList<qint64> out;
    for (int i : visible)
        out << rows.at(i).id.value_or(-1);
    return out;
}

// The tests expect English texts unless they switch the language themselves. TearDown goes back to
// Kurdish even after such a switch or a failed assertion, so no test inherits the language of the
// one before.
class FeedTest : public ::testing::Test
{
protected:
    void SetUp() override { ZeltoI18n::setLanguage(QStringLiteral("en")); }
    void TearDown() override { ZeltoI18n::setLanguage(QStringLiteral("ku")); }
};

TEST_F(FeedTest, ColumnsReadWithTheirDefaults)
{
    // Only the title is present, so the other checked values are defaults: no id, severity info,
    // unread and an invalid date. The empty module and the empty action still get readable labels.
    const Row bare = Row::read({{QStringLiteral("title"), QStringLiteral("x")}});
    EXPECT_FALSE(bare.id.has_value());
    EXPECT_EQ(bare.module, QString());
    EXPECT_EQ(bare.severity, QStringLiteral("info"));
    EXPECT_TRUE(bare.unread);
    EXPECT_FALSE(bare.date.isValid());
    EXPECT_EQ(moduleLabel(bare.module), QStringLiteral("System"));
    EXPECT_EQ(actionLabel(bare.action), QStringLiteral("Activity"));

    // is_read is truncated toward zero: 0.7 is still unread, 1.2 read; ids come from any number.
    EXPECT_TRUE(Row::read({{QStringLiteral("is_read"), 0.7}}).unread);
    EXPECT_FALSE(Row::read({{QStringLiteral("is_read"), 1.2}}).unread);
    // A whole number that arrives as a double, 7.0, must still give the id 7.
    EXPECT_EQ(Row::read({{QStringLiteral("id"), 7.0}}).id, 7);
}

TEST_F(FeedTest, LabelsFollowTheTablesAndFallBack)
{
    const struct {
        const char *module;
        // The last three keys share the label System, so a label cannot be turned back into its
        // module key.
        const char *label;
    } modules[] = {{"supplier_payments", "Supplier payments"}, {"wallets", "Cash & wallets"}, {"backup", "Data backup"},
                   {"service", "System"},  {"payroll", "System"},  {"supplier_returns", "System"}};
    for (const auto &entry : modules)
        EXPECT_EQ(moduleLabel(QLatin1String(entry.module)), QLatin1String(entry.label)) << entry.module;
    EXPECT_EQ(actionLabel(QStringLiteral("backup_failed")), QStringLiteral("Backup needs attention"));
    // Unlike an unknown module, which reads System, an unknown action is shown as its raw key.
    // Only an empty action becomes Activity.
    EXPECT_EQ(actionLabel(QStringLiteral("status_changed")), QStringLiteral("status_changed"));
    EXPECT_EQ(severityLabel(QStringLiteral("bogus")), QStringLiteral("Information"));
    EXPECT_EQ(severityColor(QStringLiteral("bogus")), QColor(0x4B, 0x8F, 0xFF));
    // Switching in the middle of the test shows that labels are looked up at the time of the call
    // and not kept from the first use.
    ZeltoI18n::setLanguage(QStringLiteral("ku"));
    EXPECT_EQ(moduleLabel(QStringLiteral("inventory")), QStringLiteral("کۆگا و کاڵا"));
    EXPECT_EQ(severityLabel(QStringLiteral("critical")), QStringLiteral("زۆر گرنگ"));
}

// The titles the database writes read in the interface language; numbers and names stay.
TEST_F(FeedTest, StoredTitlesReadInTheInterfaceLanguage)
{
    // The lead word is translated and what follows it stays: a document number after a space, or a
    // name after the bullet. In the payroll title the status after the bullet is translated too.
    // English titles come back unchanged.
    const struct {
        const char *language;
        QString stored;
        QString shown;
    } cases[] = {
        {"ar", QStringLiteral("Customer collection"), QStringLiteral("تحصيل من العميل")},
        {"ar", QStringLiteral("Invoice SOI-2026-000001"), QStringLiteral("فاتورة SOI-2026-000001")},
        {"ar", QStringLiteral("Service ticket JOB-2026-000001"), QStringLiteral("تذكرة خدمة JOB-2026-000001")},
        {"ar", QStringLiteral("Payment • مطعم النخيل"), QStringLiteral("دفعة • مطعم النخيل")},
        {"ar", QStringLiteral("Payroll PAY-2026-000001 • posted"), QStringLiteral("رواتب PAY-2026-000001 • مرحَّل")},
        {"ar", QStringLiteral("Supplier payment • Gulf Grain Co"), QStringLiteral("دفعة للمورد • Gulf Grain Co")},
        {"ku", QStringLiteral("Estimate QTN-7"), QStringLiteral("پێشنیاری نرخ QTN-7")},
        {"en", QStringLiteral("Invoice SOI-2026-000001"), QStringLiteral("Invoice SOI-2026-000001")},
        // A name the owner typed is no lead word.
        {"ar", QStringLiteral("زيت دوار الشمس"), QStringLiteral("زيت دوار الشمس")},
        {"ar", QStringLiteral("Gulf Grain Co"), QStringLiteral("Gulf Grain Co")},
    };
    for (const auto &c : cases) {
        ZeltoI18n::setLanguage(QString::fromLatin1(c.language));
        EXPECT_EQ(titleText(QStringLiteral("system"), c.stored), c.shown) << c.language << " " << c.stored.toStdString();
    }
}

TEST_F(FeedTest, AgeFilters)
{
    // Row 1 is 191 hours old, which is 7 whole days, and row 2 is 192 hours old, which is 8.
    // Together they mark the edge of the week filter. Row 6 is only 12 hours and 1 minute old but
    // lies on the previous calendar day, so it tells "today" apart from "the last 24 hours".
    const QList<Row> rows = {
        row(1, utc(now.addSecs(-(7 * 24 + 23) * 3600))), // 7 days 23 hours ago
        row(2, utc(now.addDays(-8))),                    // 8 days ago
        row(3, utc(now.addDays(1))),                     // tomorrow
        row(4, utc(now.addSecs(-3600))),                 // an hour ago
        row(5, QStringLiteral("not a date")),
        row(6, utc(QDateTime(now.date().addDays(-1), QTime(23, 59)))), // yesterday 23:59
    };
    // A future row passes the week filter but is not today. The row with the unreadable date
    // passes only "all", where it sorts as the oldest.
    const struct {
        const char *time;
        QList<qint64> expected; // newest first
    } cases[] = {
        {"all", {3, 4, 6, 1, 2, 5}},
        {"today", {4}},
        {"week", {3, 4, 6, 1}},
    };
    for (const auto &entry : cases) {
        Filters filters;
        filters.time = QLatin1String(entry.time);
        EXPECT_EQ(ids(rows, visibleRows(rows, filters, now)), entry.expected) << entry.time;
    }
    Filters oldest;
    oldest.newestFirst = false;
    // Reversing the order moves the undated row to the front as well; it is not pinned to the end.
    EXPECT_EQ(ids(rows, visibleRows(rows, oldest, now)), (QList<qint64>{5, 2, 1, 6, 4, 3}));
    // The count uses the calendar day like the today filter, so only row 4 is counted.
    EXPECT_EQ(countRows(rows, now).today, 1);
}

TEST_F(FeedTest, SeverityModuleUnreadAndSearchFilters)
{
    // Row 3 has no module, severity or is_read column, and its title contains another row's module
    // key. It therefore tests the defaults and the difference between searching titles and
    // searching keys.
    QList<Row> rows = {row(1, utc(now), QStringLiteral("critical"), QStringLiteral("sales")),
                       row(2, utc(now), QStringLiteral("warning"), QStringLiteral("supplier_payments"), 1),
                       Row::read({{QStringLiteral("id"), 3}, {QStringLiteral("title"), QStringLiteral("supplier_payments moved")},
                                  {QStringLiteral("created_at"), utc(now)}}),
                       row(4, utc(now), QStringLiteral("success"), QStringLiteral("backup"))};
    // Starts from default filters on each call, so an expectation depends only on the field its
    // callback sets.
    const auto shown = [&](const std::function<void(Filters &)> &set) {
        Filters filters;
        set(filters);
        QList<qint64> out = ids(rows, visibleRows(rows, filters, now));
        // The four rows share one timestamp, so their order under the date sort says nothing;
        // sorting the ids makes the comparison about membership alone.
        std::sort(out.begin(), out.end());
        return out;
    };
    EXPECT_EQ(shown([](Filters &f) { f.severity = QStringLiteral("critical"); }), (QList<qint64>{1}));
    // A row without a severity is information and never passes another severity.
    EXPECT_EQ(shown([](Filters &f) { f.severity = QStringLiteral("info"); }), (QList<qint64>{3}));
    EXPECT_EQ(shown([](Filters &f) { f.module = QStringLiteral("supplier_payments"); }), (QList<qint64>{2}));
    // Row 2 is the only one stored with is_read 1. Row 3, which lacks the column, counts as
    // unread.
    EXPECT_EQ(shown([](Filters &f) { f.unreadOnly = true; }), (QList<qint64>{1, 3, 4}));
    // The search reads the labels in the current language, not the keys.
    EXPECT_EQ(shown([](Filters &f) { f.search = QStringLiteral("  CRITICAL "); }), (QList<qint64>{1}));
    // The spaced text finds row 2 through its module label, while the underscored text below finds
    // only row 3, through its title.
    EXPECT_EQ(shown([](Filters &f) { f.search = QStringLiteral("supplier payments"); }), (QList<qint64>{2}));
    EXPECT_EQ(shown([](Filters &f) { f.search = QStringLiteral("supplier_payments"); }), (QList<qint64>{3}));
    ZeltoI18n::setLanguage(QStringLiteral("ku"));
    // The same word that found row 1 in English finds nothing now, because the severity label has
    // become Kurdish.
    EXPECT_EQ(shown([](Filters &f) { f.search = QStringLiteral("critical"); }), (QList<qint64>{}));

    // Neither a blank search nor a changed sort order counts as an active filter, since neither
    // hides a row. A time range does.
    Filters spaces;
    spaces.search = QStringLiteral("   ");
    EXPECT_FALSE(spaces.active());
    spaces.newestFirst = false;
    EXPECT_FALSE(spaces.active());
    spaces.time = QStringLiteral("week");
    EXPECT_TRUE(spaces.active());
}

TEST_F(FeedTest, ModuleChoicesAreSortedByLabelAndKeepSharedLabelsApart)
{
    // Sales occurs twice and must be listed once, and the row without a module adds no choice.
    // That leaves four modules from six rows.
    const QList<Row> rows = {row(1, {}, {}, QStringLiteral("service")), row(2, {}, {}, QStringLiteral("sales")),
                             row(3, {}, {}, QStringLiteral("payroll")), row(4, {}, {}, QStringLiteral("system")),
                             row(5, {}, {}, QStringLiteral("sales")),   Row::read({{QStringLiteral("id"), 6}})};
    const QStringList modules = availableModules(rows);
    ASSERT_EQ(modules.size(), 4);
    EXPECT_EQ(modules.first(), QStringLiteral("sales"));
    // These three share the label System, so sorting by label does not settle their order.
    // Comparing them as a set avoids relying on it.
    EXPECT_EQ(QSet<QString>(modules.begin() + 1, modules.end()),
              (QSet<QString>{QStringLiteral("service"), QStringLiteral("payroll"), QStringLiteral("system")}));
}

TEST_F(FeedTest, DateTexts)
{
    const QDateTime lateYesterday(now.date().addDays(-1), QTime(23, 59, 5));
    const QDateTime older(QDate(2026, 3, 4), QTime(8, 5, 9));
    EXPECT_EQ(dayLabel(lateYesterday, now), QStringLiteral("Yesterday"));
    // The same moment changes from Yesterday to a plain date once `now` moves one day on, because
    // the label is relative to the `now` passed in.
    EXPECT_EQ(dayLabel(lateYesterday, now.addDays(1)), QStringLiteral("2026-12-15"));
    EXPECT_EQ(dateText(now, now), QStringLiteral("Today • 12:00"));
    EXPECT_EQ(dateText(lateYesterday, now), QStringLiteral("Yesterday • 23:59"));
    EXPECT_EQ(dateText(older, now), QStringLiteral("2026-03-04 • 08:05"));
    EXPECT_EQ(exactDate(older), QStringLiteral("2026-03-04  08:05:09"));
    // The key has no zero padding, unlike the label for the same day, so the two texts are not
    // interchangeable.
    EXPECT_EQ(dayKey(older), QStringLiteral("2026-3-4"));
    // Each function has its own answer for an invalid date, from a fixed key to different display
    // texts.
    EXPECT_EQ(dayKey({}), QStringLiteral("unknown"));
    EXPECT_EQ(dayLabel({}, now), QStringLiteral("No date"));
    EXPECT_EQ(dateText({}, now), QStringLiteral("Unknown time"));
    EXPECT_EQ(exactDate({}), QStringLiteral("Unknown"));
    // Stored UTC texts, with milliseconds or microseconds, are shown in local time.
    const QDateTime stored = parsedDate(QStringLiteral("2026-12-16T09:00:00.123456Z"));
    ASSERT_TRUE(stored.isValid());
    // QDateTime compares moments, so this holds in any time zone. The microseconds are cut to 123
    // milliseconds.
    EXPECT_EQ(stored, QDateTime(QDate(2026, 12, 16), QTime(9, 0, 0, 123), QTimeZone::utc()).toLocalTime());
}

TEST_F(FeedTest, DayHeadersCountTheirRowsInTheWholeVisibleList)
{
    // Rows 1 and 3 fall on today, row 2 three days earlier, and rows 4 and 5 have no readable
    // date, one because of bad text and one because of an empty string. Both kinds must share a
    // single group.
    const QList<Row> rows = {row(1, utc(now)), row(2, utc(now.addDays(-3))), row(3, utc(now.addSecs(-60))),
                             row(4, QStringLiteral("?")), row(5, QString())};
    Filters filters;
    const QList<TimelineEntry> entries = timeline(rows, visibleRows(rows, filters, now), now);
    QStringList shape;
    // A header carries a negative row together with its label and count; other entries carry an
    // index into `rows`. Headers become "label:count" here and rows become their id.
    for (const TimelineEntry &entry : entries)
        shape << (entry.row < 0 ? QStringLiteral("%1:%2").arg(entry.label).arg(entry.count)
                                : QString::number(rows.at(entry.row).id.value_or(0)));
    // Three headers and five rows make eight entries. The size is asserted first because at()
    // below needs those positions to exist.
    ASSERT_EQ(shape.size(), 8);
    EXPECT_EQ(shape.mid(0, 3), (QStringList{QStringLiteral("Today:2"), QStringLiteral("1"), QStringLiteral("3")}));
    EXPECT_EQ(shape.at(3), QStringLiteral("2026-12-13:1"));
    EXPECT_EQ(shape.at(5), QStringLiteral("No date:2"));
}

TEST_F(FeedTest, StockAlertsAndQuantities)
{
    const auto product = [](qint64 id, double stock, double minimum) {
        Product p;
        p.id = id;
        p.stock = stock;
        p.minStock = minimum;
        return p;
    };
    // Product 1 is above its minimum and is left out, while product 3, with 0 in stock against a
    // minimum of 0, still alerts. The lowest stock comes first: -1, 0, 2.
    const QList<Product> alerts = stockAlerts({product(1, 5, 3), product(2, 2, 3), product(3, 0, 0), product(4, -1, 2)});
    ASSERT_EQ(alerts.size(), 3);
    EXPECT_EQ(alerts.at(0).id, 4LL);
    EXPECT_EQ(alerts.at(1).id, 3LL);
    EXPECT_EQ(alerts.at(2).id, 2LL);
    // Whole quantities are shown without decimals and fractional ones with exactly two, so 2.5
    // becomes 2.50.
    const struct {
        double value;
        const char *text;
    } quantities[] = {{2.5, "2.50"}, {3, "3"}, {-2, "-2"}, {0.25, "0.25"}, {10, "10"}};
    for (const auto &entry : quantities)
        EXPECT_EQ(quantityText(entry.value), QLatin1String(entry.text)) << entry.value;
}

} // namespace
