/*
 * Checks the after-sales service rule by rule: ticket intake, workflow, estimates, parts,
 * attachments, sign-off, invoices, lists, contracts and ledger warnings. Every test builds its own
 * Workshop, drives the service through its public calls, then reads the tables back or compares
 * the refusal text through failure(). Where a rule depends on time, a FixedClock is put in place
 * first and moved with core::Clock::setNow(). Where a guard is hard to reach by normal steps, the
 * test writes the status or quantity by SQL, so that only the rule in question decides the
 * outcome.
 */
#include "after_sales_fixture.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Builds base64 text whose decoded size is exactly the given number of bytes, head included; the
// rest is zero filled. The count must therefore be no smaller than the head. The head matters
// because the service takes the attachment type from the leading bytes, and the default one is
// expected to be stored as image/png.
QString payload(qsizetype bytes, const QByteArray &head = QByteArray::fromHex("89504e470d0a1a0a"))
{
    QByteArray data = head;
    data.append(QByteArray(bytes - head.size(), '\0'));
    return QString::fromLatin1(data.toBase64());
}

} // namespace

TEST(AfterSalesTickets, NumbersRunPerYearAndGrowPastSixDigits)
{
    Workshop w;
    // The year in the ticket number comes from this clock, so it has to be set before the first
    // ticket is made.
    FixedClock clock(QDateTime(QDate(2026, 3, 1), QTime(9, 0)));
    const qint64 first = w.ticket();
    EXPECT_EQ(w.row("service_tickets", first).value("ticket_no").toString(), "JOB-2026-000001");
    // The sequence row holds the number to hand out next, so it reads 2 once number 1 has been
    // used.
    EXPECT_EQ(sql::scalar(w.db, "SELECT next_value FROM document_sequences WHERE document_type = 'service_ticket_2026'")
                  .toInt(),
              2);
    // Six digits are a minimum width, not a limit: 1000000 has seven and must come out whole,
    // neither cut nor wrapped.
    sql::exec(w.db, "UPDATE document_sequences SET next_value = 1000000 WHERE document_type = 'service_ticket_2026'");
    EXPECT_EQ(w.row("service_tickets", w.ticket()).value("ticket_no").toString(), "JOB-2026-1000000");
    // Each year has its own sequence row, so the first ticket of 2027 starts at 1 again although
    // 2026 had passed a million.
    core::Clock::setNow(QDateTime(QDate(2027, 1, 2), QTime(9, 0)));
    EXPECT_EQ(w.row("service_tickets", w.ticket()).value("ticket_no").toString(), "JOB-2027-000001");
}

TEST(AfterSalesTickets, IntakeSetsPromiseTimeChecklistAndEvent)
{
    Workshop w;
    FixedClock clock(QDateTime(QDate(2026, 3, 1), QTime(9, 0)));
    // Counted from 09:00 on 1 March, the promise is 8 hours away for urgent, 24 for high, 48 for
    // normal and 72 for low.
    const struct {
        const char *priority;
        const char *promised;
    } cases[] = {{"urgent", "2026-03-01T17:00:00.000"},
                 {"high", "2026-03-02T09:00:00.000"},
                 {"normal", "2026-03-03T09:00:00.000"},
                 {"low", "2026-03-04T09:00:00.000"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.priority);
        const qint64 id = w.ticket(QString::fromLatin1(c.priority));
        const QVariantMap ticket = w.row("service_tickets", id);
        EXPECT_EQ(ticket.value("promised_at").toString(), c.promised);
        EXPECT_EQ(ticket.value("status").toString(), "received");
        EXPECT_EQ(ticket.value("customer_name").toString(), "Aram");
        EXPECT_EQ(w.service.checklist(id).size(), 3);
        EXPECT_EQ(w.service.events(id).value(0).value("action").toString(), "created");
    }
    // An issue of blanks alone counts as missing. The two calls after it give a valid issue, so
    // that the priority and then the technician are what is refused.
    EXPECT_EQ(failure([&] {
                  w.service.createTicket(w.customer, "repair", "normal", "   ", {}, {}, {}, {}, {}, std::nullopt,
                                         std::nullopt, "Owner");
              }),
              "Customer issue is required");
    EXPECT_EQ(failure([&] {
                  w.service.createTicket(w.customer, "repair", "soon", "x", {}, {}, {}, {}, {}, std::nullopt,
                                         std::nullopt, "Owner");
              }),
              "Service type or priority is invalid");
    EXPECT_EQ(failure([&] {
                  w.service.createTicket(w.customer, "repair", "normal", "x", {}, {}, {}, {}, {}, std::nullopt, 999,
                                         "Owner");
              }),
              "Active technician was not found");
}

TEST(AfterSalesTickets, SerialDecidesProductAndWarranty)
{
    Workshop w;
    FixedClock clock(QDateTime(QDate(2026, 3, 1), QTime(9, 0)));
    const qint64 phone = w.addProduct("Phone", 0);
    // The three serials cover a warranty that ends after the fixed date, one with no end date
    // stored and one that has already run out.
    sql::exec(w.db, "INSERT INTO product_serials(product_id, serial_number, status, warranty_ends_at) VALUES "
                    "(?, 'SN-A', 'sold', '2027-01-01T00:00:00.000'), (?, 'SN-B', 'sold', ''), "
                    "(?, 'SN-C', 'sold', '2025-01-01T00:00:00.000')",
              {phone, phone, phone});
    // A known serial without an end date counts as out of warranty, whereas a serial that is not
    // on file gives "unknown" and links no product.
    const struct {
        const char *typed;
        const char *warranty;
        bool known;
    } cases[] = {{"  sn-a ", "in_warranty", true},
                 {"SN-B", "out_of_warranty", true},
                 {"SN-C", "out_of_warranty", true},
                 {"UNKNOWN-9", "unknown", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        const QVariantMap t = w.row("service_tickets", w.ticket("normal", QString::fromLatin1(c.typed)));
        EXPECT_EQ(t.value("warranty_status").toString(), c.warranty);
        // The ticket keeps the serial as typed apart from the outer blanks: "  sn-a " is stored as
        // "sn-a", although it matched SN-A.
        EXPECT_EQ(t.value("serial_no").toString(), QString::fromLatin1(c.typed).trimmed());
        EXPECT_EQ(t.value("product_id").isNull(), !c.known);
        EXPECT_EQ(t.value("product_name").toString(), c.known ? "Phone" : "");
    }
}

// The sold serial and the service history find a serial typed in another case, in any script,
// and a stored serial with blanks of any kind around it.
TEST(AfterSalesTickets, SerialsMatchWithoutRegardToCaseInAnyScript)
{
    // SQLite's built-in case folding covers ASCII only, so the Turkish, Greek and Cyrillic rows
    // fail if the match is left to it. The last row differs in its final digit and guards against
    // a match that is too loose.
    const struct {
        const char *stored;
        const char *typed;
        bool found;
    } cases[] = {{"SN-A", "  sn-a ", true},
                 {"ÇAĞ-Ω1", "çağ-ω1", true},
                 {"ЖК-5", "жк-5", true},
                 {"\tSN-T\n", "sn-t", true},
                 {"ÇAĞ-Ω1", "ÇAĞ-Ω2", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        // A new workshop for each row keeps the serials and tickets of earlier rows out of the
        // history count.
        Workshop w;
        const qint64 phone = w.addProduct("Phone", 0);
        const QString stored = QString::fromUtf8(c.stored);
        const QString typed = QString::fromUtf8(c.typed);
        sql::exec(w.db, "INSERT INTO product_serials(product_id, serial_number, status) VALUES (?, ?, 'sold')",
                  {phone, stored});
        const qint64 ticket = w.ticket("normal", typed);
        EXPECT_EQ(w.row("service_tickets", ticket).value("product_id").isNull(), !c.found);
        // Puts the stored spelling on the ticket, so that serialHistory() must fold and trim the
        // saved side too. With the typed spelling left in place, the tab and newline case would
        // prove nothing about the history.
        sql::exec(w.db, "UPDATE service_tickets SET serial_no = ? WHERE id = ?", {stored, ticket});
        EXPECT_EQ(w.service.serialHistory(typed).size(), c.found ? 1 : 0);
    }
}

TEST(AfterSalesWorkflow, TransitionsFollowTheTableAndItsGuards)
{
    Workshop w;
    const qint64 tech = w.service.createTechnician(" tk-07 ", "Dara", "", "Phones", 5);
    // The employee code is saved trimmed and in capitals, so " tk-07 " becomes TK-07.
    EXPECT_EQ(w.row("service_technicians", tech).value("employee_code").toString(), "TK-07");
    const qint64 id = w.ticket();
    EXPECT_EQ(failure([&] { w.service.transitionTicket(id, "ready", "Owner", ""); }),
              "Service status transition is not allowed");
    w.service.transitionTicket(id, "in_progress", "Owner", "");
    // Blanks are written by SQL to show that the guard looks at the trimmed diagnosis and not
    // merely at whether the column is filled.
    sql::exec(w.db, "UPDATE service_tickets SET diagnosis = '   ' WHERE id = ?", {id});
    EXPECT_EQ(failure([&] { w.service.transitionTicket(id, "quality_check", "Owner", ""); }),
              "Diagnosis is required before quality check");
    w.service.diagnose(id, "Owner", "Cracked glass", "");
    // A diagnosis made while work is under way is recorded without moving the ticket back to an
    // earlier status.
    EXPECT_EQ(w.status(id), "in_progress");
    // With the diagnosis in place the next guard speaks. The test clears one obstacle at a time,
    // so each message can only come from its own check.
    EXPECT_EQ(failure([&] { w.service.transitionTicket(id, "quality_check", "Owner", ""); }),
              "A technician must be assigned before quality check");
    w.service.assignTechnician(id, tech, "Owner");
    w.service.transitionTicket(id, "quality_check", "Owner", "");
    EXPECT_EQ(failure([&] { w.service.transitionTicket(id, "ready", "Owner", ""); }),
              "Required quality checklist is incomplete");
    for (const QVariantMap &item : w.service.checklist(id))
        w.service.setChecklistCompleted(item.value("id").toLongLong(), true, "Dara");
    // Read before the ticket goes back for more work: a second entry into in_progress must keep
    // the first start time.
    const QString started = w.row("service_tickets", id).value("started_at").toString();
    w.service.transitionTicket(id, "ready", "Owner", "");
    w.service.transitionTicket(id, "in_progress", "Owner", "");
    EXPECT_EQ(w.row("service_tickets", id).value("started_at").toString(), started);
    // The checklist stays ticked through the rework, so the ticket passes to ready this time
    // without completing the items again.
    w.service.transitionTicket(id, "quality_check", "Owner", "");
    w.service.transitionTicket(id, "ready", "Owner", "");
    EXPECT_EQ(failure([&] { w.service.transitionTicket(id, "delivered", "Owner", ""); }),
              "Customer sign-off is required before delivery");
    w.service.signOff(id, "Aram", "ok");
    w.service.transitionTicket(id, "delivered", "Owner", "");
    // A delivered ticket can still be given a technician, and doing so leaves its status alone.
    // Only once it is closed is assignment refused, as the last check shows.
    w.service.assignTechnician(id, tech, "Owner");
    EXPECT_EQ(w.status(id), "delivered");
    // Delivered still counts as an open job for the technician. The same call succeeds after the
    // ticket is closed.
    EXPECT_EQ(failure([&] { w.service.setTechnicianActive(tech, false); }), "Technician still has open service jobs");
    w.service.transitionTicket(id, "closed", "Owner", "");
    w.service.setTechnicianActive(tech, false);
    EXPECT_EQ(failure([&] { w.service.transitionTicket(id, "in_progress", "Owner", ""); }),
              "Service status transition is not allowed");
    EXPECT_EQ(failure([&] { w.service.assignTechnician(id, tech, "Owner"); }),
              "Closed service ticket cannot be assigned");
}

TEST(AfterSalesWorkflow, CancellingNeedsThePartsBack)
{
    // What counts is consumed less returned. A rest of 0.00005 is treated as rounding and lets the
    // cancellation through, while a rest of 0.001 blocks it.
    const struct {
        const char *name;
        double consumed;
        double returned;
        const char *error;
    } cases[] = {{"all returned", 2, 2, ""},
                 {"within tolerance", 2, 1.99995, ""},
                 {"one thousandth out", 2, 1.999, "Consumed service parts must be returned before cancellation"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Workshop w;
        const qint64 product = w.addProduct("Glass", 10);
        const qint64 id = w.ticket();
        const qint64 part = w.service.reservePart(id, product, w.warehouse, 3, -1);
        // Written by SQL because consumePart() would also move the ticket to in_progress, and the
        // refused case expects it to be still "received".
        sql::exec(w.db, "UPDATE service_job_parts SET consumed_qty = ?, returned_qty = ? WHERE id = ?",
                  {c.consumed, c.returned, part});
        EXPECT_EQ(failure([&] { w.service.transitionTicket(id, "cancelled", "Owner", ""); }), c.error);
        const bool cancelled = QString::fromLatin1(c.error).isEmpty();
        EXPECT_EQ(w.status(id), cancelled ? "cancelled" : "received");
        // Cancelling also releases the reservation, while a refusal must leave both the ticket and
        // the part line as they were.
        EXPECT_EQ(w.row("service_job_parts", part).value("status").toString(), cancelled ? "released" : "reserved");
    }
}

TEST(AfterSalesEstimates, FiguresAreClamped)
{
    Workshop w;
    const qint64 product = w.addProduct("Glass", 10, 10, 25);
    const qint64 id = w.ticket();
    w.service.reservePart(id, product, w.warehouse, 2, -1); // 50
    w.service.addLabor(id, std::nullopt, "Fit", 2, 25);    // 50
    // The subtotal is 100. A discount of 150 is cut to 100 and leaves 0; -5 counts as 0, so 10 %
    // gives 110. After a discount of 20, a rate of 150 is cut to 100 and doubles 80 to 160, while
    // -3 counts as 0 and leaves 80.
    const struct {
        double discount;
        double rate;
        double total;
    } cases[] = {{150, 10, 0}, {-5, 10, 110}, {20, 150, 160}, {20, -3, 80}};
    for (const auto &c : cases) {
        const QVariantMap f = w.service.recalculateEstimate(id, c.discount, c.rate);
        EXPECT_DOUBLE_EQ(f.value("subtotal").toDouble(), 100);
        EXPECT_DOUBLE_EQ(f.value("total").toDouble(), c.total) << c.discount << " " << c.rate;
    }
    EXPECT_EQ(failure([&] { w.service.submitEstimate(id, "Owner", 0, 0); }),
              "Estimate can only be sent after diagnosis");
    w.service.diagnose(id, "Owner", "Glass", "");
    w.service.submitEstimate(id, "Owner", 0, 0);
    // Events come newest first, so entry 0 is the submission just made. Its note carries the
    // estimate total with two decimals.
    EXPECT_EQ(w.service.events(id).value(0).value("note").toString(), "100.00");
    EXPECT_EQ(failure([&] { w.service.decideEstimate(id, "Owner", true, "  ", ""); }),
              "Customer approval name is required");
    // A refusal by the customer cancels the ticket. It also ends the wait for approval, so a later
    // acceptance finds nothing to decide.
    w.service.decideEstimate(id, "Owner", false, "Aram", "too dear");
    EXPECT_EQ(w.status(id), "cancelled");
    EXPECT_EQ(failure([&] { w.service.decideEstimate(id, "Owner", true, "Aram", ""); }),
              "Service estimate is not awaiting approval");
}

TEST(AfterSalesParts, ReservationCountsWhatOtherOpenTicketsHold)
{
    // Of 5 in stock, 2 are held by an open ticket. The 3 held by the cancelled ticket are free
    // again, so exactly 3 can be reserved and 3.01 cannot.
    const struct {
        double quantity;
        const char *error;
    } cases[] = {{3, ""}, {3.01, "Available warehouse stock after reservations is insufficient"}};
    for (const auto &c : cases) {
        Workshop w;
        const qint64 product = w.addProduct("Glass", 5);
        w.service.reservePart(w.ticket(), product, w.warehouse, 2, -1);
        const qint64 closed = w.ticket();
        // Takes all that is left, 5 - 2 = 3, so the reservation tested below can succeed only if
        // cancelling really gives these back.
        w.service.reservePart(closed, product, w.warehouse, 3, -1);
        w.service.transitionTicket(closed, "cancelled", "Owner", "");
        EXPECT_EQ(failure([&] { w.service.reservePart(w.ticket(), product, w.warehouse, c.quantity, 0); }), c.error)
            << c.quantity;
    }
}

TEST(AfterSalesParts, ConsumptionTakesEarliestExpiringLotsFirstAndReturnsNewestFirst)
{
    Workshop w;
    // Set before both expiry dates, so that neither dated lot has expired when the parts are
    // taken.
    FixedClock clock(QDateTime(QDate(2026, 6, 1), QTime(9, 0)));
    // The 13 in stock match the three lots below: 2 + 10 + 1.
    const qint64 product = w.addProduct("Filter", 13);
    const qint64 lotA = w.addLot(product, "A", 2, "2027-01-01");
    const qint64 lotB = w.addLot(product, "B", 10, "");
    const qint64 lotC = w.addLot(product, "C", 1, "2026-12-01");
    const qint64 id = w.ticket();
    const qint64 part = w.service.reservePart(id, product, w.warehouse, 3, -1);
    EXPECT_EQ(w.service.consumePart(part, 3), QString());
    EXPECT_EQ(w.status(id), "in_progress");
    EXPECT_DOUBLE_EQ(w.stock(product), 10);
    // Lot C expires first and gives 1, then lot A gives its 2, which covers the 3 needed. Lot B
    // has no expiry date, comes last and stays at 10.
    const struct {
        qint64 lot;
        double left;
        const char *status;
    } after[] = {{lotC, 0, "depleted"}, {lotA, 0, "depleted"}, {lotB, 10, "active"}};
    for (const auto &lot : after) {
        const QVariantMap row = w.row("inventory_lots", lot.lot);
        EXPECT_DOUBLE_EQ(row.value("quantity_available").toDouble(), lot.left);
        EXPECT_EQ(row.value("status").toString(), lot.status);
    }
    // One movement is written for each lot touched, two here. The return below has to find its way
    // back to those same lots.
    EXPECT_EQ(sql::select(w.db, "SELECT quantity FROM inventory_lot_movements WHERE source_type = 'service_job_part' "
                                "ORDER BY id")
                  .size(),
              2);
    EXPECT_EQ(failure([&] { w.service.consumePart(part, 0.01); }), "Consumed quantity exceeds the job reservation");

    // Returning undoes the latest withdrawal first, so these 2 go back to lot A, which becomes
    // active again. One part is still out, hence "partially_consumed".
    w.service.returnConsumedPart(part, 2);
    EXPECT_EQ(w.row("service_job_parts", part).value("status").toString(), "partially_consumed");
    EXPECT_DOUBLE_EQ(w.row("inventory_lots", lotA).value("quantity_available").toDouble(), 2);
    EXPECT_EQ(w.row("inventory_lots", lotA).value("status").toString(), "active");
    // The last part completes the return and brings the stock back to 13. After that even 0.01 is
    // more than was consumed.
    w.service.returnConsumedPart(part, 1);
    EXPECT_EQ(w.row("service_job_parts", part).value("status").toString(), "returned");
    EXPECT_DOUBLE_EQ(w.stock(product), 13);
    EXPECT_EQ(failure([&] { w.service.returnConsumedPart(part, 0.01); }),
              "Return quantity exceeds consumed service parts");
}

TEST(AfterSalesParts, RefusalsLeaveStockAlone)
{
    Workshop w;
    const qint64 product = w.addProduct("Glass", 1);
    const qint64 id = w.ticket();
    // A price of 0 is kept as a free part. Only the negative value used elsewhere falls back to
    // the sale price.
    const qint64 part = w.service.reservePart(id, product, w.warehouse, 1, 0);
    EXPECT_DOUBLE_EQ(w.row("service_job_parts", part).value("unit_price").toDouble(), 0);
    // reservePart() would not hold 3 when only 1 is in stock. Raising the figure by SQL gets past
    // the reservation limit, so the warehouse check itself has to refuse the 2.
    sql::exec(w.db, "UPDATE service_job_parts SET reserved_qty = 3 WHERE id = ?", {part});
    EXPECT_EQ(failure([&] { w.service.consumePart(part, 2); }), "Warehouse stock is insufficient");
    EXPECT_DOUBLE_EQ(w.stock(product), 1);
    w.setStatus(id, "awaiting_approval");
    EXPECT_EQ(failure([&] { w.service.consumePart(part, 1); }),
              "Customer approval is required before consuming service parts");
    w.setStatus(id, "quality_check");
    // Consuming during quality check leaves the status alone, unlike a ticket in "received", which
    // moves to in_progress.
    w.service.consumePart(part, 1);
    EXPECT_EQ(w.status(id), "quality_check");
    // One of the 3 reserved was used. The release gives up the other 2, so the reservation shrinks
    // to 1 and the line counts as consumed, not released.
    w.service.releasePartReservation(part);
    EXPECT_EQ(w.row("service_job_parts", part).value("status").toString(), "consumed");
    EXPECT_DOUBLE_EQ(w.row("service_job_parts", part).value("reserved_qty").toDouble(), 1);
    const qint64 labor = w.service.addLabor(id, std::nullopt, "Fit", 1, 10);
    w.service.completeLabor(labor);
    EXPECT_EQ(failure([&] { w.service.completeLabor(labor); }), "Labor line cannot be completed");
}

TEST(AfterSalesRecords, AttachmentsAreCheckedBySizeAndByTheirBytes)
{
    Workshop w;
    const qint64 id = w.ticket();
    const QString pdf = payload(100, "%PDF-1.4");
    // The first two rows sit on either side of the limit, one base64 group apart: 2499999 bytes
    // encode to 3333332 characters and 2500002 bytes to 3333336. The other rows pair the declared
    // type with the content, because both have a say in what is accepted.
    const struct {
        const char *name;
        QString uri;
        const char *error;
        // The type expected in the saved URI. It can differ from the declared one: the webp row is
        // saved as image/jpeg because its bytes decide, and the blanks around the URI are dropped.
        const char *storedType;
    } cases[] = {
        {"largest accepted", "data:image/png;base64," + payload(2499999), "", "image/png"},
        {"padding counts", "data:image/png;base64," + payload(2500002), "Service attachment exceeds the 2.5 MB limit", ""},
        {"type from the bytes", "  data:image/webp;base64," + payload(64, QByteArray::fromHex("ffd8ffe0")) + "  ", "",
         "image/jpeg"},
        {"pdf", "data:application/pdf;base64," + pdf, "", "application/pdf"},
        {"pdf without base64", "data:application/pdf," + pdf, "Only safe image or PDF attachments are supported", ""},
        {"image without base64", "data:image/png,%%%", "Attachment data is invalid", ""},
        {"svg", "data:image/svg+xml;base64," + QString::fromLatin1(QByteArray("<svg onload='x'/>").toBase64()),
         "Only safe image or PDF attachments are supported", ""},
        {"png named but text inside", "data:image/png;base64," + QString::fromLatin1(QByteArray("hello").toBase64()),
         "Only safe image or PDF attachments are supported", ""},
        {"not base64", "data:image/png;base64,***", "Attachment data is invalid", ""},
        {"other scheme", "file:///etc/passwd", "Only safe image or PDF attachments are supported", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        qint64 stored = 0;
        EXPECT_EQ(failure([&] { stored = w.service.addAttachment(id, c.uri, "photo.png"); }), c.error);
        // A refused call throws before the assignment, so the id stays 0 and there is no row to
        // look at.
        if (stored) {
            EXPECT_TRUE(w.row("service_attachments", stored).value("data_uri").toString().startsWith(
                QStringLiteral("data:") + c.storedType + ";base64,"));
        }
    }
}

TEST(AfterSalesRecords, SignOffAndChecklist)
{
    Workshop w;
    const qint64 id = w.ticket();
    EXPECT_EQ(failure([&] { w.service.signOff(id, "Aram", ""); }), "Customer sign-off is not available in this status");
    // Sign-off is refused on a new ticket but still accepted after delivery. The status is set
    // directly to skip the steps between.
    w.setStatus(id, "delivered");
    w.service.signOff(id, "Aram", "first");
    w.service.signOff(id, " Aram K ", "second");
    const QList<QVariantMap> rows = sql::select(w.db, "SELECT * FROM service_signoffs WHERE ticket_id = ?", {id});
    // A second sign-off replaces the first instead of adding a row, so a ticket has one at most.
    // The signature text is built from the trimmed name.
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].value("signature_data").toString(), "typed:Aram K");
    const qint64 item = w.service.checklist(id).value(0).value("id").toLongLong();
    w.service.setChecklistCompleted(item, true, "Dara");
    // Unticking an item must wipe who completed it and when, or the record would credit a check
    // that no longer stands.
    w.service.setChecklistCompleted(item, false, "Dara");
    const QVariantMap cleared = w.row("service_checklist_items", item);
    EXPECT_EQ(cleared.value("completed_by").toString(), "");
    EXPECT_TRUE(cleared.value("completed_at").isNull());
    EXPECT_EQ(failure([&] { w.service.setChecklistCompleted(9999, true, "x"); }), "Checklist item was not found");
}

TEST(AfterSalesInvoice, CreditLimitWalletAndBilledLines)
{
    // The limit is 1000. An opening balance of 200 and an unpaid invoice of 700 leave room for
    // exactly 100, so 100 passes and 100.02 is refused.
    const struct {
        double leftOnCredit;
        const char *error;
    } cases[] = {{100, ""}, {100.02, "Customer credit limit would be exceeded"}};
    for (const auto &c : cases) {
        Workshop w;
        const qint64 limited = w.addCustomer("Limited", 1000, 200);
        sql::exec(w.db, "INSERT INTO invoices(invoice_no, customer_id, customer_name, date, subtotal, discount, tax, "
                        "total, paid, payment_method, currency, exchange_rate) VALUES ('OLD-1', ?, 'Limited', "
                        "'2026-01-01T00:00:00.000', 700, 0, 0, 700, 0, 'Cash', 'IQD', 1)",
                  {limited});
        const qint64 id = w.service.createTicket(limited, "repair", "normal", "x", {}, {}, {}, {}, {}, std::nullopt,
                                                 std::nullopt, "Owner");
        // This single labour line is the whole invoice, and nothing is paid on it below, so its
        // price is the amount that goes on credit.
        w.service.addLabor(id, std::nullopt, "Fit", 1, c.leftOnCredit);
        w.setStatus(id, "quality_check");
        EXPECT_EQ(failure([&] { w.service.createServiceInvoice(id, "IQD", 1, 0, std::nullopt); }), c.error);
    }
}

TEST(AfterSalesInvoice, RefusalsAndVoidedRebilling)
{
    Workshop w;
    const qint64 product = w.addProduct("Glass", 10, 10, 25);
    const qint64 id = w.ticket();
    const qint64 part = w.service.reservePart(id, product, w.warehouse, 3, -1);
    w.service.consumePart(part, 3);
    // Billing goes by consumed less returned: 3 - 1 = 2 parts at 25.
    w.service.returnConsumedPart(part, 1);
    // A cancelled labour line must stay off the invoice. Its price of 99 would show at once in the
    // expected total of 70.
    const qint64 cancelledLine = w.service.addLabor(id, std::nullopt, "Old", 1, 99);
    sql::exec(w.db, "UPDATE service_job_labor SET status = 'cancelled' WHERE id = ?", {cancelledLine});
    w.service.addLabor(id, std::nullopt, "Fit", 2, 10);
    // Consuming the part moved the ticket to in_progress, which is too early to bill.
    EXPECT_EQ(failure([&] { w.service.createServiceInvoice(id, "IQD", 1, 0, std::nullopt); }),
              "Service ticket is not ready for invoicing");
    w.setStatus(id, "quality_check");
    EXPECT_EQ(failure([&] { w.service.createServiceInvoice(id, "IQD", 1, -1, std::nullopt); }),
              "Service invoice payment is invalid");
    EXPECT_EQ(failure([&] { w.service.createServiceInvoice(id, "IQD", 1, 10, std::nullopt); }),
              "Select a wallet for this payment");
    // The invoice is in IQD, so a wallet in another currency is refused even though it exists and
    // a rate is set for it.
    const qint64 usd = w.database.addWallet("USD", "Cash", "Dollars", 0, 1310);
    EXPECT_EQ(failure([&] { w.service.createServiceInvoice(id, "IQD", 1, 10, usd); }),
              "Select an active IQD wallet. Wallet currencies cannot be mixed.");

    // A payment of 0.0005 counts as none, so no wallet is asked for, whereas the 10 above was
    // refused without one.
    const qint64 invoice = w.service.createServiceInvoice(id, "IQD", 1, 0.0005, std::nullopt);
    const QVariantMap header = w.row("invoices", invoice);
    EXPECT_EQ(header.value("invoice_no").toString().left(4), "SRV-");
    EXPECT_DOUBLE_EQ(header.value("total").toDouble(), 70); // 2 x 25 + 20
    EXPECT_EQ(header.value("source_type").toString(), "service_ticket");
    // Parts are written before labour, so the glass comes first. Labour has no product and carries
    // the fixed SKU "SERVICE".
    const auto lines = sql::select(w.db, "SELECT qty, product_sku FROM invoice_items WHERE invoice_id = ? ORDER BY id",
                                   {invoice});
    ASSERT_EQ(lines.size(), 2);
    EXPECT_DOUBLE_EQ(lines[0].value("qty").toDouble(), 2);
    EXPECT_EQ(lines[1].value("product_sku").toString(), "SERVICE");
    EXPECT_EQ(failure([&] { w.service.createServiceInvoice(id, "IQD", 1, 0, std::nullopt); }),
              "Service ticket is already invoiced");
    // Billed parts stay out: returning them would take their cost back while the customer pays.
    EXPECT_EQ(failure([&] { w.service.returnConsumedPart(part, 1); }),
              "Parts of an invoiced service ticket cannot be returned");
    // Voiding the invoice frees the ticket to be billed again. The flag is set by SQL, so nothing
    // else on the ticket has changed when the next call runs.
    sql::exec(w.db, "UPDATE invoices SET is_voided = 1 WHERE id = ?", {invoice});
    const qint64 again = w.service.createServiceInvoice(id, "IQD", 1, 0, std::nullopt);
    EXPECT_NE(again, invoice);
    EXPECT_EQ(w.row("service_tickets", id).value("invoice_id").toLongLong(), again);
    // The revenue stays at 70 and not 140, because the voided invoice no longer counts.
    EXPECT_EQ(w.service.dashboard().value("service_revenue").toDouble(), 70);
}

// The service invoice is written with the method a sale gets: "Credit" while nothing was received,
// "Cash" once money came in.
TEST(AfterSalesInvoice, TheMethodIsCreditWhileNothingWasReceived)
{
    // 0.0005 is below what counts as money received and stays "Credit". A part payment of 30 and
    // the full 50 both give "Cash", so the method does not tell whether anything is still owed.
    const struct {
        double paid;
        const char *method;
    } cases[] = {{0, "Credit"}, {0.0005, "Credit"}, {30, "Cash"}, {50, "Cash"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.paid);
        Workshop w;
        // Uses an IQD wallet that a new database already has. It is passed in every case, so the
        // amount alone decides the method.
        const qint64 cash = sql::scalar(w.db, "SELECT id FROM wallets WHERE currency = 'IQD' AND is_active = 1 ORDER BY id LIMIT 1")
                                .toLongLong();
        const qint64 id = w.ticket();
        w.service.addLabor(id, std::nullopt, "Fit", 1, 50);
        w.setStatus(id, "quality_check");
        const qint64 invoice = w.service.createServiceInvoice(id, "IQD", 1, c.paid, cash);
        EXPECT_EQ(w.row("invoices", invoice).value("payment_method").toString(), QString::fromLatin1(c.method));
    }
}

TEST(AfterSalesQueries, ListOrderLimitsBreachAndDiagnostic)
{
    Workshop w;
    FixedClock clock(QDateTime(QDate(2026, 3, 1), QTime(9, 0)));
    const qint64 oldUrgent = w.ticket("urgent");
    // A week later the urgent ticket, promised for 17:00 on 1 March, is overdue, while those made
    // from here on are not.
    core::Clock::setNow(QDateTime(QDate(2026, 3, 8), QTime(9, 0)));
    const qint64 normal = w.ticket("normal", " sn-77 ");
    const qint64 delivered = w.ticket("low");
    // Gives the delivered ticket a promise in the past, to show below that delivery takes it out
    // of the overdue count.
    sql::exec(w.db, "UPDATE service_tickets SET promised_at = '2026-03-01T00:00:00.000' WHERE id = ?", {delivered});
    w.setStatus(delivered, "delivered");
    // A limit of 0 is raised to 1 rather than returning nothing or everything. The one row is the
    // urgent ticket although it is the oldest, so priority comes before age.
    const auto list = w.service.tickets(std::nullopt, std::nullopt, std::nullopt, 0);
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].value("id").toLongLong(), oldUrgent);
    const auto all = w.service.tickets();
    EXPECT_EQ(all[1].value("id").toLongLong(), normal);
    EXPECT_EQ(all[0].value("sla_breached").toInt(), 1);
    EXPECT_EQ(all[2].value("sla_breached").toInt(), 0);
    EXPECT_EQ(w.service.serialHistory("SN-77").size(), 1);
    // A blank serial finds nothing; it must not match the tickets that were taken in without one.
    EXPECT_TRUE(w.service.serialHistory("   ").isEmpty());
    EXPECT_EQ(failure([&] { w.service.ticketDetails(999); }), "Service ticket was not found");

    // With the clock at 09:00 on 8 March, a contract ending that day is still active and one that
    // ended the day before is not, which gives the single active contract below.
    w.service.createContract(w.customer, "Today", "", QDateTime(QDate(2026, 1, 1), QTime()),
                             QDateTime(QDate(2026, 3, 8), QTime(23, 0)), 48, 2, 0);
    w.service.createContract(w.customer, "Ended", "", QDateTime(QDate(2026, 1, 1), QTime()),
                             QDateTime(QDate(2026, 3, 7), QTime(23, 0)), 48, 0, 0);
    // Set directly, so the checklist is still open. Together with the delivered ticket this makes
    // the 2 tickets with incomplete required checks in the snapshot.
    w.setStatus(normal, "ready");
    const QJsonObject snapshot = QJsonDocument::fromJson(w.service.diagnosticSnapshot().toUtf8()).object();
    EXPECT_EQ(snapshot.value("schema").toInt(), 58);
    EXPECT_EQ(snapshot.value("module").toString(), "after_sales_service");
    EXPECT_TRUE(snapshot.value("generated_at").toString().endsWith('Z'));
    const QJsonObject board = snapshot.value("dashboard").toObject();
    EXPECT_EQ(board.value("open").toInt(), 3) << "a delivered ticket is still open";
    EXPECT_EQ(board.value("urgent").toInt(), 1);
    EXPECT_EQ(board.value("sla_breached").toInt(), 1);
    EXPECT_EQ(board.value("ready").toInt(), 1);
    EXPECT_EQ(board.value("active_contracts").toInt(), 1);
    EXPECT_EQ(snapshot.value("ready_with_incomplete_required_checks").toInt(), 2);
    EXPECT_EQ(snapshot.value("orphan_tickets").toInt(), 0);
}

TEST(AfterSalesContracts, VisitsStayInsideThePeriodAndTheIncludedCount)
{
    Workshop w;
    // Noon is chosen on purpose: the contract runs to 12:00 on 31 January, which lets a visit
    // later on that day test how the end is compared.
    const QDateTime start(QDate(2026, 1, 1), QTime(12, 0));
    EXPECT_EQ(failure([&] { w.service.createContract(w.customer, "T", "", start, start.addDays(-1), 48, 2, 0); }),
              "Service contract dates and title are invalid");
    // Equal start and end dates pass the date check, so the refusal here comes from the 0 given
    // where the other contracts have 48.
    EXPECT_EQ(failure([&] { w.service.createContract(w.customer, "T", "", start, start, 0, 2, 0); }),
              "Service contract values are invalid");
    const qint64 contract = w.service.createContract(w.customer, "T", "", start, start.addDays(30), 48, 2, 0);
    EXPECT_EQ(failure([&] { w.service.scheduleContractVisit(contract, start.addDays(31), ""); }),
              "Service visit is outside the contract period");
    // 23:59 on 31 January is later than the contract's end time but on its last day. It is
    // accepted because the period is compared by date, while 1 February above is refused.
    const qint64 first = w.service.scheduleContractVisit(contract, QDateTime(QDate(2026, 1, 31), QTime(23, 59)), "");
    const qint64 second = w.service.scheduleContractVisit(contract, start, "");
    // Visits that are only scheduled already use up the included 2, so a third is refused before
    // either has taken place.
    EXPECT_EQ(failure([&] { w.service.scheduleContractVisit(contract, start, ""); }),
              "Service contract has no remaining included visit");
    // used_visits rises on completion, not on scheduling, and a visit can be completed once only,
    // which keeps the count from going past what was scheduled.
    w.service.completeContractVisit(first);
    w.service.completeContractVisit(second);
    EXPECT_EQ(w.row("service_contracts", contract).value("used_visits").toInt(), 2);
    EXPECT_EQ(failure([&] { w.service.completeContractVisit(second); }), "Only a scheduled visit can be completed");
}

TEST(AfterSalesLedger, AFailedRefreshAfterTheCommitIsAWarningNotAFailure)
{
    Workshop w;
    const qint64 product = w.addProduct("Glass", 5, 10, 25);
    const qint64 id = w.ticket();
    const qint64 part = w.service.reservePart(id, product, w.warehouse, 2, -1);
    // The rebuild's last step (marking the ledger clean) fails; the writes themselves are committed.
    sql::exec(w.db, "CREATE TRIGGER forced_ledger_failure BEFORE UPDATE ON accounting_posting_outbox "
                    "WHEN NEW.dirty = 0 BEGIN SELECT RAISE(ABORT, 'LEDGER_DOWN'); END");
    // The rows share one ticket and run in this order: the return needs the parts consumed before
    // it, and the invoice bills what is left. Each write hands back its warning, and each query
    // gives 1 if the change was really saved.
    const struct {
        const char *name;
        std::function<QString()> write;
        const char *stored;
    } cases[] = {
        {"consume", [&] { return w.service.consumePart(part, 2); },
         "SELECT consumed_qty = 2 FROM service_job_parts WHERE id = ?"},
        {"return", [&] { return w.service.returnConsumedPart(part, 1); },
         "SELECT returned_qty = 1 FROM service_job_parts WHERE id = ?"},
        {"invoice",
         [&] {
             // An invoice needs a later status than the one consuming leaves behind. Its warning
             // comes through the pointer, because the return value is the invoice id.
             w.setStatus(id, "quality_check");
             QString warning;
             w.service.createServiceInvoice(id, "IQD", 1, 0, std::nullopt, &warning);
             return warning;
         },
         "SELECT COUNT(*) = 1 FROM invoices WHERE source_id = ?"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QString warning;
        // The call must not throw: a caller that saw a failure might repeat a write that is
        // already saved.
        EXPECT_EQ(failure([&] { warning = c.write(); }), QString());
        EXPECT_TRUE(warning.startsWith("Saved, but the ledger could not be brought up to date: ")) << warning.toStdString();
        EXPECT_TRUE(warning.contains("LEDGER_DOWN"));
        // The invoice is looked up by its ticket, the other two by the part line. Comparing
        // through std::string compares the text rather than two pointers.
        EXPECT_EQ(sql::scalar(w.db, QString::fromLatin1(c.stored), {c.name == std::string("invoice") ? id : part}).toInt(),
                  1);
    }
    // Stock moved as usual in spite of the warnings: 5 - 2 + 1 = 4.
    EXPECT_DOUBLE_EQ(w.stock(product), 4);
}
