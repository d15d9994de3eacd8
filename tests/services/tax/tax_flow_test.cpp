/*
 * Runs the tax service end to end, across the borders where its data leaves the database. One test
 * takes a sale through capture, finalizing, two e-invoice formats, a credit note and a quarterly
 * return; the others move finalized documents into a second database, by backup and by a peer's
 * batch. Both transfers must bring the rows in and still leave the database refusing changes to
 * them. The first test needs xmllint and zbarimg, and leaves its XML and QR picture under
 * test_output in the build folder.
 */
#include "core/json_text.h"
#include "models/product.h"
#include "models/sales_records.h"
#include "services/backup/backup_service.h"
#include "services/tax/tax_compliance_schema.h"

#include "tax_fixture.h"

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>

#include <qrencode.h>

using namespace tax_test;

namespace {

// The QR code of the text as a PNG with a quiet zone, written where a person can look at it.
QString writeQr(const QString &text, const QString &name)
{
    // Version 0 lets the library pick the smallest code that holds the text. The last argument
    // keeps upper and lower case apart, which the payload needs because it is Base64 and its
    // letters are case-sensitive.
    QRcode *code = QRcode_encodeString(text.toUtf8().constData(), 0, QR_ECLEVEL_M, QR_MODE_8, 1);
    if (!code)
        return {};
    const int scale = 6;
    const int margin = 4;
    // The margin is counted in modules on both sides, so a code 21 modules wide gives (21 + 8) * 6
    // = 174 pixels.
    const int size = (code->width + 2 * margin) * scale;
    QImage image(size, size, QImage::Format_Grayscale8);
    // A new QImage holds undefined pixels, so the white must be laid down first; the loop then
    // paints only the dark modules.
    image.fill(255);
    // Each dark module becomes a block of 6 by 6 pixels, the first one starting at pixel 24
    // because of the margin. Only the lowest bit of a module's byte tells dark from light, hence
    // the mask.
    for (int y = 0; y < code->width; ++y)
        for (int x = 0; x < code->width; ++x)
            if (code->data[y * code->width + x] & 1)
                for (int dy = 0; dy < scale; ++dy)
                    for (int dx = 0; dx < scale; ++dx)
                        image.setPixel((x + margin) * scale + dx, (y + margin) * scale + dy, 0);
    QRcode_free(code);
    // Saving an image does not create missing folders, so the path is made first.
    QDir().mkpath(QStringLiteral(ZELTO_BINARY_DIR) + QStringLiteral("/test_output"));
    const QString path = QStringLiteral(ZELTO_BINARY_DIR) + QStringLiteral("/test_output/") + name;
    return image.save(path) ? path : QString();
}

// What zbarimg reads from the picture.
QString decodeQr(const QString &path)
{
    QProcess zbar;
    // Raw output leaves out the symbol type that zbarimg otherwise puts before the text, and the
    // trim below takes off the closing newline. If the program is missing the result is empty, and
    // the comparison with the payload fails.
    zbar.start(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), path});
    zbar.waitForFinished(60000);
    return QString::fromUtf8(zbar.readAllStandardOutput()).trimmed();
}

class TaxFlowTest : public TaxFixture
{
};

// Four units at 500 make 2000, the 15 % tax adds 300, and the sale is paid in full at 2300; the
// later figures all follow from these.
TEST_F(TaxFlowTest, ATaxedSaleTravelsFromCaptureToTheReturn)
{
    standardRate(15);
    Product tea;
    tea.name = QStringLiteral("Tea");
    tea.sku = QStringLiteral("TEA-1");
    tea.salePrice = 500;
    tea.stock = 50;
    // The stored id is set before tea goes into the sale line, so that the line refers to the
    // saved product.
    tea.id = db().addProduct(tea);
    SaleItem line;
    line.product = tea;
    line.qty = 4;
    line.unitPrice = 500;
    InvoiceInput sale;
    sale.invoiceNumber = QStringLiteral("INV-2025/0001");
    sale.items = {line};
    sale.taxRate = 15;
    sale.paid = 2300;
    const qint64 invoiceId = db().createInvoice(sale);

    const qint64 doc = tax.captureInvoice(invoiceId, actor);
    const QVariantMap draft = tax.taxDocumentDetails(doc).value(QStringLiteral("document")).toMap();
    // An assertion rather than an expectation, because the steps after it build on a valid draft.
    ASSERT_EQ(draft.value(QStringLiteral("validation_status")).toString(), QStringLiteral("valid"));
    EXPECT_DOUBLE_EQ(draft.value(QStringLiteral("tax_amount")).toDouble(), 300);
    tax.finalizeTaxDocument(doc, actor);

    // UBL 2.1, valid against the schema.
    const QVariantMap ubl = tax.generateEInvoice(doc, actor, QStringLiteral("UBL-2.1"));
    // Comparing with an empty string, instead of testing for emptiness, makes a failure print what
    // xmllint said.
    EXPECT_EQ(ublSchemaErrors(ubl.value(QStringLiteral("payload")).toString()), QString());
    QFile xml(QStringLiteral(ZELTO_BINARY_DIR) + QStringLiteral("/test_output/tax_e_invoice.xml"));
    // The folder has to exist before the file is opened. A failed open does not fail the test,
    // since the file is only a copy to look at.
    QDir().mkpath(QFileInfo(xml).path());
    if (xml.open(QIODevice::WriteOnly))
        xml.write(ubl.value(QStringLiteral("payload")).toString().toUtf8());
    xml.close();

    // JSON with its QR payload, read back from a picture of the code.
    const QVariantMap json = tax.generateEInvoice(doc, actor, QStringLiteral("JSON-1.0"));
    const QString qr = json.value(QStringLiteral("qr_payload")).toString();
    const QString picture = writeQr(qr, QStringLiteral("tax_e_invoice_qr.png"));
    ASSERT_FALSE(picture.isEmpty());
    const QString scanned = decodeQr(picture);
    ASSERT_EQ(scanned, qr);
    // The scanned text is URL-safe Base64 around a JSON object, so it is decoded to bytes first
    // and then read as UTF-8.
    const core::JsonValue verification = core::JsonValue::parse(
        QString::fromUtf8(QByteArray::fromBase64(scanned.toLatin1(), QByteArray::Base64UrlEncoding)));
    EXPECT_EQ(verification.value(QStringLiteral("document_no")).toString(), QStringLiteral("INV-2025/0001"));
    EXPECT_EQ(verification.value(QStringLiteral("v")).toInteger(), 1);
    EXPECT_EQ(verification.value(QStringLiteral("total")).toReal(), 2300.0);
    // The scanned hash must equal the stored one, which ties the picture to this very document.
    EXPECT_EQ(verification.value(QStringLiteral("document_hash")).toString(),
              scalar(QStringLiteral("SELECT document_hash FROM tax_documents WHERE id = ?"), {doc}).toString());
    const core::JsonValue body = core::JsonValue::parse(json.value(QStringLiteral("payload")).toString());
    EXPECT_EQ(body.value(QStringLiteral("verification_qr_payload")).toString(), qr);
    EXPECT_EQ(body.value(tax_test::layoutKey()).toString(), QStringLiteral("ZELTO e-Invoice JSON 1.0"));
    EXPECT_FALSE(body.contains(QStringLiteral("format")));
    EXPECT_EQ(json.value(QStringLiteral("payload_sha256")).toString(),
              TaxComplianceService::_sha(json.value(QStringLiteral("payload")).toString()));

    // Handed out, then marked done: the payload is fixed from then on.
    const QVariantMap handout = tax.eInvoiceForExport(json.value(QStringLiteral("id")).toLongLong());
    // Characters that would trouble a file name become underscores: the slash in INV-2025/0001 and
    // the dot in JSON-1.0.
    EXPECT_EQ(TaxComplianceService::eInvoiceFileName(handout), QStringLiteral("ZELTO_EInvoice_INV-2025_0001_JSON-1_0.json"));
    tax.markEInvoiceExported(handout.value(QStringLiteral("id")).toLongLong(), actor);
    // Plain SQL goes around the service, so the refusal has to come from the database itself.
    EXPECT_EQ(failure([&] {
                  exec(QStringLiteral("UPDATE e_invoice_documents SET payload = '{}' WHERE id = ?"),
                       {handout.value(QStringLiteral("id"))});
              }),
              QStringLiteral("E_INVOICE_PAYLOAD_IMMUTABLE"));
    EXPECT_EQ(failure([&] {
                  exec(QStringLiteral("DELETE FROM e_invoice_documents WHERE id = ?"), {handout.value(QStringLiteral("id"))});
              }),
              QStringLiteral("E_INVOICE_IMMUTABLE"));

    // A 20 % credit note, then the quarter's return.
    const qint64 note = tax.createFullFiscalNote(actor, QStringLiteral("credit"), QStringLiteral("Damaged box"),
                                                 QStringLiteral("dmg"), doc, 20);
    tax.finalizeFiscalNote(note, actor);
    // The end of the period is passed before its start.
    const qint64 quarter = tax.createTaxReturn(actor, day(2025, 3, 31), day(2025, 1, 1));
    tax.calculateTaxReturn(quarter, actor);
    const QVariantMap details = tax.taxReturnDetails(quarter);
    const QVariantMap figures = details.value(QStringLiteral("return")).toMap();
    // The credit note takes 20 % of the 300 tax, which is 60, and leaves 240 due. The output tax
    // itself stays at 300, because the credit is kept in its own figure.
    EXPECT_DOUBLE_EQ(figures.value(QStringLiteral("output_tax")).toDouble(), 300);
    EXPECT_DOUBLE_EQ(figures.value(QStringLiteral("credit_adjustments")).toDouble(), 60);
    EXPECT_DOUBLE_EQ(figures.value(QStringLiteral("net_tax_due")).toDouble(), 240);
    EXPECT_EQ(details.value(QStringLiteral("lines")).toList().size(), 1);

    const QVariantMap dashboard = tax.dashboard();
    EXPECT_TRUE(dashboard.value(QStringLiteral("audit_chain_valid")).toBool());
    // The credit note is not counted as a document, while the UBL and JSON payloads of the one
    // sale count as two e-invoices.
    EXPECT_EQ(dashboard.value(QStringLiteral("final_documents")).toDouble(), 1.0);
    EXPECT_EQ(dashboard.value(QStringLiteral("e_invoices")).toDouble(), 2.0);
    EXPECT_EQ(dashboard.value(QStringLiteral("net_tax_due")).toDouble(), 240.0);
}

TEST_F(TaxFlowTest, ABackupCarriesTheTaxTablesAndTheirGuards)
{
    standardRate(15);
    const qint64 doc = finalizedSale(QStringLiteral("B-1"), QStringLiteral("2025-03-01"), 2, 400);
    const qint64 payload = tax.generateEInvoice(doc, actor, QStringLiteral("UBL-2.1")).value(QStringLiteral("id")).toLongLong();
    tax.markEInvoiceExported(payload, actor);
    const QJsonObject snapshot =
        BackupService::normalizeSnapshot(QJsonDocument::fromJson(db().exportBackupSnapshot()).object());
    // Each table must have rows in the snapshot, or the comparisons after the restore could pass
    // on empty tables.
    for (const char *table : {"tax_documents", "tax_document_lines", "e_invoice_documents", "tax_audit_events", "tax_rates"})
        EXPECT_FALSE(snapshot.value(QStringLiteral("tables")).toObject().value(QLatin1String(table)).toArray().isEmpty()) << table;

    TempDataFolder other;
    other.database().restoreBackupSnapshot(snapshot);
    SQLite::Database &restored = other.database().database();
    const auto count = [&](const char *table) {
        return sql::scalar(restored, QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))).toInt();
    };
    EXPECT_EQ(count("tax_documents"), 1);
    // Equal counts show that the restore neither loses audit events nor adds its own.
    EXPECT_EQ(count("tax_audit_events"), scalar(QStringLiteral("SELECT COUNT(*) FROM tax_audit_events")).toInt());
    EXPECT_EQ(sql::scalar(restored, QStringLiteral("SELECT status FROM e_invoice_documents")).toString(), QStringLiteral("exported"));
    int guards = 0;
    for (const QString &name : TaxComplianceSchema::guardNames())
        guards += sql::triggerExists(restored, name) ? 1 : 0;
    // The number is fixed on purpose: a guard added to or dropped from the schema has to be
    // matched here.
    EXPECT_EQ(guards, 34);
    // An empty list means no issues, so the restored events still link up as they did in the
    // source database.
    EXPECT_TRUE(TaxComplianceService(other.database()).verifyAuditChain().isEmpty());
    EXPECT_EQ(failure([&] { sql::exec(restored, QStringLiteral("UPDATE tax_documents SET tax_amount = 0")); }),
              QStringLiteral("FINAL_TAX_DOCUMENT_IMMUTABLE"));
}

TEST_F(TaxFlowTest, APeerBatchBringsFinalizedDocumentsPastTheGuards)
{
    standardRate(15);
    const qint64 doc = finalizedSale(QStringLiteral("SYNC-1"), QStringLiteral("2025-03-01"), 1, 100);
    // The finalized header comes before its lines, as a device that captured and finalized sends it.
    QJsonArray events;
    // Turns the rows a query finds into upsert events; the condition must hold one placeholder,
    // which is bound to the document id. Event ids follow the length of the array, so they run on
    // across tables: the header is e-0 and its single line e-1.
    const auto add = [&](const char *table, const QString &where) {
        for (const QVariantMap &stored : sql::select(raw(), QStringLiteral("SELECT * FROM %1 WHERE %2 ORDER BY id").arg(QLatin1String(table), where),
                                                     {doc})) {
            events.append(QJsonObject{{QStringLiteral("event_id"), QStringLiteral("e-%1").arg(events.size())},
                                      {QStringLiteral("entity_type"), QLatin1String(table)},
                                      {QStringLiteral("entity_id"), stored.value(QStringLiteral("id")).toString()},
                                      {QStringLiteral("operation"), QStringLiteral("upsert")},
                                      {QStringLiteral("row"), QJsonObject::fromVariantMap(stored)}});
        }
    };
    add("tax_documents", QStringLiteral("id = ?"));
    add("tax_document_lines", QStringLiteral("tax_document_id = ?"));
    add("tax_document_breakdowns", QStringLiteral("tax_document_id = ?"));
    const QJsonObject batch{{QStringLiteral("format"), QStringLiteral("zelto_delta_batch")},
                            {QStringLiteral("format_version"), 1},
                            {QStringLiteral("events"), events}};

    TempDataFolder peer;
    peer.database().applyRemoteDeltaBatch(QStringLiteral("b-1"), QStringLiteral("dev-2"), {}, batch, QStringLiteral("h"), 1);
    SQLite::Database &other = peer.database().database();
    EXPECT_EQ(sql::scalar(other, QStringLiteral("SELECT status FROM tax_documents WHERE id = ?"), {doc}).toString(),
              QStringLiteral("finalized"));
    // The line arrived although its header was already stored as finalized, a state in which the
    // same table refuses changes below.
    EXPECT_EQ(sql::scalar(other, QStringLiteral("SELECT COUNT(*) FROM tax_document_lines WHERE tax_document_id = ?"), {doc}).toInt(), 1);
    // Once the batch is in, the guards hold again.
    EXPECT_EQ(failure([&] { sql::exec(other, QStringLiteral("DELETE FROM tax_document_lines")); }),
              QStringLiteral("FINAL_TAX_DOCUMENT_IMMUTABLE"));
}

} // namespace
