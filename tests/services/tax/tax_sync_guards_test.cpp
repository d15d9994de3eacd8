/*
 * Checks which rows a peer's batch may write over closed tax and bank records. SetUp builds one
 * closed row of each kind, and rewrite() turns a stored row into an upsert event with a few values
 * replaced. apply() wraps such events in a batch, hands it to applyRemoteDeltaBatch and returns
 * the error text, or "no error". The tests cover refused rewrites that must leave nothing behind,
 * unchanged repeats and new closed rows that must pass, and status changes that may skip forward
 * but not go back.
 */
#include "services/database/schema_fixture.h"

#include "tax_fixture.h"

#include <QJsonArray>
#include <QJsonObject>

using namespace tax_test;

// A peer's batch writes with the guards' sync switch on. It may bring new rows, and rows it
// brought before again, but it may not change a finalized, exported, reconciled or posted one.

namespace {

class TaxSyncGuardsTest : public TaxFixture
{
protected:
    // The steps depend on each other: the sale needs the rate, the e-invoice needs the finalized
    // document, and the export needs the e-invoice.
    void SetUp() override
    {
        standardRate(15);
        document = finalizedSale(QStringLiteral("S-1"), QStringLiteral("2025-03-01"), 2, 1000);
        line = scalar(QStringLiteral("SELECT id FROM tax_document_lines WHERE tax_document_id = ?"), {document}).toLongLong();
        eInvoice = tax.generateEInvoice(document, actor, QStringLiteral("JSON-1.0")).value(QStringLiteral("id")).toLongLong();
        tax.markEInvoiceExported(eInvoice, actor);
        // Takes the oldest audit event, so it has to run after the steps above have produced some.
        // On an empty table MIN gives null, which would become id 0 and match no row.
        auditEvent = scalar(QStringLiteral("SELECT MIN(id) FROM tax_audit_events")).toLongLong();
        // The wallet has two uses: the reconciliation below refers to it, and its name serves as
        // the harmless change in the test of refused batches.
        wallet = db().addWallet(QStringLiteral("IQD"), QStringLiteral("Bank"), QStringLiteral("Bank"), 0, 1);
        // Inserted as reconciled right away, without passing through draft: the guards refuse
        // changes to a closed row, not its arrival.
        exec(QStringLiteral("INSERT INTO bank_reconciliations(reconciliation_no, wallet_id, statement_from, statement_to, "
                            "status, created_at, reconciled_at) VALUES ('BR-1', ?, '2025-03-01T00:00:00.000', "
                            "'2025-03-31T23:59:59.999', 'reconciled', '2025-03-20T12:00:00.000', "
                            "'2025-03-20T12:00:00.000')"),
             {wallet});
        reconciliation = sql::lastInsertId(raw());
        // These rows came from this device and were sent long ago: nothing of theirs is pending.
        db().clearSyncChangeOutbox();
    }

    // An upsert of the stored row with some values replaced (and, when given, under another id).
    QJsonObject rewrite(const QString &table, qint64 id, const QVariantMap &changes, qint64 asId = 0)
    {
        // Starts from the row as it is stored at the time of the call, so columns that are not in
        // "changes" carry their present values and the guards see a difference just in the
        // replaced ones. Build the event after any write that it should reflect.
        QVariantMap stored = row(QStringLiteral("SELECT * FROM %1 WHERE id = ?").arg(table), {id});
        for (auto it = changes.constBegin(); it != changes.constEnd(); ++it)
            stored.insert(it.key(), it.value());
        const qint64 key = asId ? asId : id;
        stored.insert(QStringLiteral("id"), key);
        return QJsonObject{{QStringLiteral("entity_type"), table},
                           {QStringLiteral("entity_id"), QString::number(key)},
                           {QStringLiteral("operation"), QStringLiteral("upsert")},
                           {QStringLiteral("row"), QJsonObject::fromVariantMap(stored)}};
    }
    QString apply(const QJsonArray &events)
    {
        const QJsonObject batch{{QStringLiteral("format"), QStringLiteral("zelto_delta_batch")},
                                {QStringLiteral("format_version"), 1},
                                {QStringLiteral("events"), events}};
        // Counts up before use, so the first batch is "batch-1" with number 1 and no two batches
        // of a test share an id or a number.
        ++batches;
        return failure([&] {
            db().applyRemoteDeltaBatch(QStringLiteral("batch-%1").arg(batches), QStringLiteral("peer"), {}, batch,
                                       QStringLiteral("hash"), batches);
        });
    }

    // Ids of the rows made in SetUp. GoogleTest builds a new fixture object for each test, so they
    // and the batch counter start from 0 again.
    qint64 document = 0;
    qint64 line = 0;
    qint64 eInvoice = 0;
    qint64 auditEvent = 0;
    qint64 reconciliation = 0;
    qint64 wallet = 0;
    int batches = 0;
};

} // namespace

TEST_F(TaxSyncGuardsTest, ABatchThatRewritesAClosedRowIsRefusedWhole)
{
    const double total = scalar(QStringLiteral("SELECT total_amount FROM tax_documents WHERE id = ?"), {document}).toDouble();
    // A delete carries no row, so this event is built by hand and not with rewrite().
    const QJsonObject removal{{QStringLiteral("entity_type"), QStringLiteral("tax_documents")},
                              {QStringLiteral("entity_id"), QString::number(document)},
                              {QStringLiteral("operation"), QStringLiteral("delete")},
                              {QStringLiteral("row"), QJsonValue::Null}};
    // The events are built once, before the first batch runs. They stay valid through the loop
    // because a refused batch leaves the rows as they were.
    const struct {
        const char *name;
        QJsonObject event;
        const char *error;
    } cases[] = {
        {"finalized document total", rewrite(QStringLiteral("tax_documents"), document, {{QStringLiteral("total_amount"), total + 1000}}),
         "FINAL_TAX_DOCUMENT_IMMUTABLE"},
        {"finalized document back to draft", rewrite(QStringLiteral("tax_documents"), document, {{QStringLiteral("status"), QStringLiteral("draft")}}),
         "TAX_DOCUMENT_STATUS_INVALID"},
        {"finalized document deleted", removal, "FINAL_TAX_DOCUMENT_IMMUTABLE"},
        {"line of a finalized document", rewrite(QStringLiteral("tax_document_lines"), line, {{QStringLiteral("tax_amount"), 0.0}}),
         "FINAL_TAX_DOCUMENT_IMMUTABLE"},
        {"new line under a finalized document",
         rewrite(QStringLiteral("tax_document_lines"), line, {{QStringLiteral("line_no"), 2}}, 9000),
         "FINAL_TAX_DOCUMENT_IMMUTABLE"},
        {"exported e-invoice payload", rewrite(QStringLiteral("e_invoice_documents"), eInvoice, {{QStringLiteral("payload"), QStringLiteral("{}")}}),
         "E_INVOICE_PAYLOAD_IMMUTABLE"},
        {"exported e-invoice back to generated",
         rewrite(QStringLiteral("e_invoice_documents"), eInvoice, {{QStringLiteral("status"), QStringLiteral("generated")}}),
         "E_INVOICE_STATUS_INVALID"},
        {"tax audit event action", rewrite(QStringLiteral("tax_audit_events"), auditEvent, {{QStringLiteral("action"), QStringLiteral("voided")}}),
         "TAX_AUDIT_IMMUTABLE"},
        {"reconciled reconciliation back to draft",
         rewrite(QStringLiteral("bank_reconciliations"), reconciliation, {{QStringLiteral("status"), QStringLiteral("draft")}}),
         "RECONCILED_BANK_RECONCILIATION_IMMUTABLE"},
        {"reconciled reconciliation balance",
         rewrite(QStringLiteral("bank_reconciliations"), reconciliation, {{QStringLiteral("closing_balance"), 5.0}}),
         "RECONCILED_BANK_RECONCILIATION_IMMUTABLE"},
    };
    // One snapshot serves all the cases, so each refusal must bring the database back to the same
    // state. If one batch left something behind, the cases after it would fail as well; look at
    // the first failing name.
    const QStringList before = schema_test::tableContents(raw());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A harmless change first: the whole batch goes back with the refused one.
        const QJsonObject renamed = rewrite(QStringLiteral("wallets"), wallet, {{QStringLiteral("name"), QStringLiteral("Bank 2")}});
        const QString error = apply({renamed, c.event});
        EXPECT_TRUE(error.contains(QLatin1String(c.error))) << error.toStdString();
        EXPECT_EQ(schema_test::tableContents(raw()), before);
    }
    // An empty result means that the chain of audit events still verifies after the refused
    // attempts, one of which tried to change an event's action.
    EXPECT_TRUE(tax.verifyAuditChain().isEmpty());
}

TEST_F(TaxSyncGuardsTest, ClosedRowsSentAgainUnchangedAndNewClosedRowsAreAccepted)
{
    // The same rows again, as a peer re-sends them after a conflict or a lost acknowledgement.
    const QJsonArray again{rewrite(QStringLiteral("tax_documents"), document, {}),
                           rewrite(QStringLiteral("tax_document_lines"), line, {}),
                           rewrite(QStringLiteral("e_invoice_documents"), eInvoice, {}),
                           rewrite(QStringLiteral("tax_audit_events"), auditEvent, {}),
                           rewrite(QStringLiteral("bank_reconciliations"), reconciliation, {})};
    // The rows are finalized, exported or reconciled, yet they pass because not one value differs
    // from what is stored.
    EXPECT_EQ(apply(again), QStringLiteral("no error"));

    // A peer's own finalized document arrives with its line after it, under new ids.
    const qint64 peerDocument = document + 100;
    // The header is a copy that is already finalized, with its own source number, source id and
    // hash, so it stands for another sale and not for S-1 again.
    const QJsonObject header = rewrite(QStringLiteral("tax_documents"), document,
                                       {{QStringLiteral("source_no"), QStringLiteral("S-PEER")},
                                        {QStringLiteral("source_id"), 777},
                                        {QStringLiteral("document_hash"), QStringLiteral("peer-hash")}},
                                       peerDocument);
    // The line is moved under the peer's document. Its place after the header in the batch
    // matters, since it refers to a document that must already be there.
    const QJsonObject peerLine = rewrite(QStringLiteral("tax_document_lines"), line,
                                         {{QStringLiteral("tax_document_id"), peerDocument}}, line + 100);
    // A line under a finalized document is normally refused. This one passes because its document
    // arrived in the same batch.
    EXPECT_EQ(apply({header, peerLine}), QStringLiteral("no error"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM tax_document_lines WHERE tax_document_id = ?"), {peerDocument}).toInt(), 1);
    // The table must be empty once the batch is over, so that the exception for new documents does
    // not carry over to the next batch.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM sync_batch_inserts")).toInt(), 0);
    // A later batch may not add lines to it any more.
    EXPECT_EQ(apply({rewrite(QStringLiteral("tax_document_lines"), line, {{QStringLiteral("tax_document_id"), peerDocument}},
                             line + 200)}),
              QStringLiteral("FINAL_TAX_DOCUMENT_IMMUTABLE"));
}

TEST_F(TaxSyncGuardsTest, AStatusMayMoveSeveralStepsForwardInOneBatchButNeverBack)
{
    const qint64 taxReturn = tax.createTaxReturn(actor, day(2025, 3, 31), day(2025, 3, 1));
    // Creating the return is a local change as well, so it is cleared like those in SetUp; the
    // batches below should meet no pending change of this device.
    db().clearSyncChangeOutbox();
    // Here a return moves one step at a time.
    EXPECT_EQ(failure([&] { exec(QStringLiteral("UPDATE tax_return_periods SET status = 'filed' WHERE id = ?"), {taxReturn}); }),
              QStringLiteral("TAX_RETURN_STATUS_INVALID"));
    // A peer calculated, approved and filed it between two passes.
    EXPECT_EQ(apply({rewrite(QStringLiteral("tax_return_periods"), taxReturn,
                             {{QStringLiteral("status"), QStringLiteral("filed")},
                              {QStringLiteral("filed_reference"), QStringLiteral("GCT-1")},
                              {QStringLiteral("filed_at"), QStringLiteral("2025-03-20T12:00:00.000Z")}})}),
              QStringLiteral("no error"));
    // The status arrived as sent, although the direct UPDATE to the same status was refused just
    // before. During a batch the guard accepts a later status even when steps between are skipped.
    EXPECT_EQ(scalar(QStringLiteral("SELECT status FROM tax_return_periods WHERE id = ?"), {taxReturn}).toString(),
              QStringLiteral("filed"));
    // Tries the far and the near case: draft is three steps behind filed, approved just one. As
    // both are refused, the return is still filed for the last check.
    for (const char *back : {"draft", "approved"}) {
        SCOPED_TRACE(back);
        EXPECT_EQ(apply({rewrite(QStringLiteral("tax_return_periods"), taxReturn, {{QStringLiteral("status"), QLatin1String(back)}})}),
                  QStringLiteral("TAX_RETURN_STATUS_INVALID"));
    }
    // The status stays filed here and the reference changes from GCT-1 to X. The reference could
    // come in together with the filing above, but it is fixed from then on.
    EXPECT_EQ(apply({rewrite(QStringLiteral("tax_return_periods"), taxReturn, {{QStringLiteral("filed_reference"), QStringLiteral("X")}})}),
              QStringLiteral("FILED_TAX_RETURN_IMMUTABLE"));
}
