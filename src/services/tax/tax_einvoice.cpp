// E-invoice payloads (UBL 2.1 XML and the JSON form), their identifiers, QR payloads and export.

#include "services/tax/tax_compliance_service.h"

#include "core/clock.h"
#include "core/errors.h"
#include "services/database/database_service.h"
#include "services/database/sql.h"
#include "services/tax/tax_support.h"
#include "core/text_safety.h"

using tax_support::text;

namespace {

// The two accepted format names. Each is stored in the format column, mixed into the document
// UUID, and compared again when the payload is checked and when the file extension is chosen.
// Changing either text would cut existing rows off from those comparisons.
const QString ublFormat = QStringLiteral("UBL-2.1");
const QString jsonFormat = QStringLiteral("JSON-1.0");

// Fixed point with two decimals, no grouping.
QString fixed2(double value)
{
    // QString::number ignores the user's locale, so the decimal mark is a dot on every machine:
    // 1234.5 becomes "1234.50". Both the XML and its hash depend on that.
    return QString::number(value, 'f', 2);
}

// Takes a raw database value through the shared number conversion first, so callers can pass a map
// entry straight in.
QString fixed2(const QVariant &value) { return fixed2(TaxComplianceService::_number(value)); }

// Two spaces for each level, so level 3 gives six. The spaces are part of the payload text, so
// changing them changes the payload hash.
QString indent(int level) { return QString(level * 2, QLatin1Char(' ')); }

// Name and content go in unchanged, so the caller must escape free text with _xml first. Empty
// content still yields an open and a close tag, as in <cbc:CityName></cbc:CityName>.
QString element(int level, const QString &name, const QString &content)
{
    return indent(level) + QLatin1Char('<') + name + QLatin1Char('>') + content + QStringLiteral("</") + name + QLatin1Char('>');
}

// Like element, but with a currency attribute. The currency must already be escaped because it
// lands between double quotes; the value is expected to come from fixed2.
QString amount(int level, const QString &name, const QString &value, const QString &currency)
{
    return indent(level) + QLatin1Char('<') + name + QStringLiteral(" currencyID=\"") + currency + QStringLiteral("\">") + value
        + QStringLiteral("</") + name + QLatin1Char('>');
}

QString taxScheme(int level)
{
    return indent(level) + QStringLiteral("<cac:TaxScheme><cbc:ID>TAX</cbc:ID></cac:TaxScheme>");
}

// Returns the party as separate lines so that the caller can append them to its own list before
// joining. The free text is escaped here, so callers pass plain values; the role is written as a
// tag name and must be a valid one.
QStringList partyBlock(const QString &role, const QString &name, const QString &street, const QString &city,
                       const QString &country, const QString &taxNo)
{
    using X = TaxComplianceService;
    return {
        indent(1) + QLatin1Char('<') + role + QLatin1Char('>'),
        indent(2) + QStringLiteral("<cac:Party>"),
        indent(3) + QStringLiteral("<cac:PartyName><cbc:Name>") + X::_xml(name) + QStringLiteral("</cbc:Name></cac:PartyName>"),
        indent(3) + QStringLiteral("<cac:PostalAddress>"),
        element(4, QStringLiteral("cbc:StreetName"), X::_xml(street)),
        element(4, QStringLiteral("cbc:CityName"), X::_xml(city)),
        indent(4) + QStringLiteral("<cac:Country><cbc:IdentificationCode>") + X::_xml(country)
            + QStringLiteral("</cbc:IdentificationCode></cac:Country>"),
        indent(3) + QStringLiteral("</cac:PostalAddress>"),
        indent(3) + QStringLiteral("<cac:PartyTaxScheme>"),
        element(4, QStringLiteral("cbc:CompanyID"), X::_xml(taxNo)),
        taxScheme(4),
        indent(3) + QStringLiteral("</cac:PartyTaxScheme>"),
        indent(2) + QStringLiteral("</cac:Party>"),
        indent(1) + QStringLiteral("</") + role + QLatin1Char('>'),
    };
}

// A missing or non-list value gives an empty list, so a document without breakdowns simply skips
// the loops that use the result. An item that is not a map becomes an empty map but keeps its
// place.
QList<QVariantMap> mapsOf(const QVariant &value)
{
    QList<QVariantMap> out;
    for (const QVariant &item : value.toList())
        out.append(item.toMap());
    return out;
}

// The base64url text of the canonical QR payload, without padding.
QString qrPayloadOf(const QVariantMap &document, const QVariantMap &identity)
{
    // The identity is the business itself, also on a purchase, so the issuer fields do not follow
    // the document's direction. The totals are stored as numbers, not as two-decimal text, and the
    // document hash ties the code to one finalized document.
    const QVariantMap map{
        {QStringLiteral("v"), qint64(1)},
        {QStringLiteral("issuer"), identity.value(QStringLiteral("name"))},
        {QStringLiteral("issuer_tax_no"), identity.value(QStringLiteral("tax_no"))},
        {QStringLiteral("document_no"), text(document, "source_no")},
        {QStringLiteral("issue_date"), text(document, "issue_date")},
        {QStringLiteral("currency"), text(document, "currency")},
        {QStringLiteral("total"), TaxComplianceService::_number(document.value(QStringLiteral("total_amount")))},
        {QStringLiteral("tax"), TaxComplianceService::_number(document.value(QStringLiteral("tax_amount")))},
        {QStringLiteral("document_hash"), text(document, "document_hash")},
    };
    // The URL alphabet replaces "+" and "/" with "-" and "_", so the text can be placed in a link
    // without further escaping. A reader has to accept the missing "=" padding.
    return QString::fromLatin1(TaxComplianceService::_canonicalJson(map).toUtf8().toBase64(
        QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// Wraps each map in a QVariant so that the rows can be nested inside another map, as the JSON
// payload needs. The order of the rows is kept.
QVariantList listOf(const QList<QVariantMap> &rows)
{
    QVariantList out;
    for (const QVariantMap &row : rows)
        out.append(row);
    return out;
}

// A UBL payload that is not well-formed XML is never stored or handed out.
void requireWellFormed(const QString &format, const QString &payload)
{
    // JSON payloads pass through unchecked, because only the UBL format is parsed here. Generation
    // calls this before anything is written, and both export paths call it again on the stored
    // text.
    if (format == ublFormat && !core::isWellFormedXml(payload))
        throw FormatError(QStringLiteral("The e-invoice payload is not well-formed XML"));
}

} // namespace

// Makes plain text fit for both element content and quoted attributes. Apply it once to each
// value: a second pass would turn "&amp;" into "&amp;amp;".
QString TaxComplianceService::_xml(const QString &text)
{
    // Names typed before entry was cleaned, or scanned with a group separator, may hold characters
    // that no XML 1.0 document can carry; they are left out rather than making the payload unreadable.
    QString out = core::xmlCharactersOnly(text);
    // The ampersand has to go first. If "<" were replaced earlier, its "&lt;" would be caught by
    // this step and come out as "&amp;lt;".
    out.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    out.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    out.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    out.replace(QLatin1Char('"'), QStringLiteral("&quot;"));
    out.replace(QLatin1Char('\''), QStringLiteral("&apos;"));
    return out;
}

// Shapes a hash into the 8-4-4-4-12 UUID layout. The same input gives the same UUID, so generating
// an invoice again does not change its identity.
QString TaxComplianceService::_uuidFromHash(const QString &hex)
{
    // Only the first 32 characters count; a shorter input is filled with zeros so that the slices
    // below have their full length.
    QString h = hex.left(32);
    while (h.size() < 32)
        h += QLatin1Char('0');
    // The characters at positions 12 and 16 are dropped and replaced by the fixed version digit 5
    // and variant digit a. For example, 0123456789abcdef0123456789abcdef becomes
    // 01234567-89ab-5def-a123-456789abcdef.
    return h.mid(0, 8) + QLatin1Char('-') + h.mid(8, 4) + QStringLiteral("-5") + h.mid(13, 3) + QStringLiteral("-a")
        + h.mid(17, 3) + QLatin1Char('-') + h.mid(20, 12);
}

// Builds the business's own party data from its tax profile, filling gaps from the settings table
// and then from constants. It is read at generation time, so a profile edited later shows up when
// a still unexported e-invoice is generated again.
QVariantMap TaxComplianceService::_businessIdentity(SQLite::Database &db)
{
    // Several active business profiles may exist; the one with the highest id wins. With none, the
    // map is empty and the fallbacks below take over.
    const QVariantMap profile = sql::selectOne(
        db, QStringLiteral("SELECT * FROM tax_party_profiles WHERE party_type = 'business' AND party_id IS NULL AND is_active = 1 "
                           "ORDER BY id DESC LIMIT 1"));
    // The fallback applies when the setting is absent or null. A setting stored as an empty string
    // is returned as it is.
    const auto setting = [&](const char *key, const QString &fallback) {
        const QVariant value = sql::scalar(db, QStringLiteral("SELECT value FROM settings WHERE key = ?"), {QLatin1String(key)});
        return value.isValid() && !value.isNull() ? value.toString() : fallback;
    };
    // The name is trimmed before the test, so a name of only spaces also falls back to the shop
    // name.
    QString name = text(profile, "legal_name").trimmed();
    if (name.isEmpty())
        name = setting("shop_name", QStringLiteral("ZELTO Business"));
    QString address = text(profile, "address").trimmed();
    if (address.isEmpty())
        address = setting("business_address", QString());
    QString country = text(profile, "country_code");
    if (country.isEmpty())
        country = QStringLiteral("IQ");
    // The tax number, city and electronic address have no fallback and may be blank. These keys
    // are read by the UBL builder and the QR payload, and the whole map is copied into the JSON
    // form, so renaming one changes that output.
    return {{QStringLiteral("name"), name},
            {QStringLiteral("tax_no"), text(profile, "tax_registration_no")},
            {QStringLiteral("address"), address},
            {QStringLiteral("city"), text(profile, "city")},
            {QStringLiteral("country"), country},
            {QStringLiteral("electronic_address"), text(profile, "electronic_address")}};
}

// Assembles the XML as a list of lines and joins them at the end, in the order the elements must
// appear. It reads nothing from the database and adds no timestamp, so equal arguments give
// identical text, which the hash comparison in generateEInvoice relies on.
QString TaxComplianceService::_buildUbl(const QVariantMap &document, const QList<QVariantMap> &lines,
                                        const QList<QVariantMap> &breakdowns, const QVariantMap &identity,
                                        const QString &uuid)
{
    // The currency is escaped once here and then reused in the currency element and in each
    // amount's attribute, so it must not be escaped again further down.
    QString currency = text(document, "currency");
    if (currency.isEmpty())
        currency = QStringLiteral("IQD");
    currency = _xml(currency);
    QString counterpartyCountry = text(document, "country_code");
    if (counterpartyCountry.isEmpty())
        counterpartyCountry = QStringLiteral("IQ");
    // Any direction other than "sales" is treated as a purchase, which makes the business the
    // customer and the other party the supplier.
    const bool sales = text(document, "direction") == QLatin1String("sales");
    const auto identityBlock = [&](const QString &role) {
        return partyBlock(role, text(identity, "name"), text(identity, "address"), text(identity, "city"),
                          text(identity, "country"), text(identity, "tax_no"));
    };
    // Street and city are passed empty for the other party, so those two elements are present but
    // blank in its address.
    const auto counterpartyBlock = [&](const QString &role) {
        return partyBlock(role, text(document, "party_name"), QString(), QString(), counterpartyCountry,
                          text(document, "party_tax_no"));
    };

    QStringList out;
    out << QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
    // UBL 2.1 fixes the namespace names; a receiver validates the document against them.
    const QString ubl = QStringLiteral("urn:oasis:names:specifi") + QStringLiteral("cation:ubl:schema:xsd:");
    // These three entries form one start tag spread over three lines; the closing bracket comes
    // with the last namespace, so nothing may be inserted between them.
    out << QStringLiteral("<Invoice xmlns=\"%1Invoice-2\"").arg(ubl);
    out << QStringLiteral(" xmlns:cac=\"%1CommonAggregateComponents-2\"").arg(ubl);
    out << QStringLiteral(" xmlns:cbc=\"%1CommonBasicComponents-2\">").arg(ubl);
    out << element(1, QStringLiteral("cbc:UBLVersionID"), QStringLiteral("2.1"));
    out << element(1, QStringLiteral("cbc:CustomizationID"), QStringLiteral("urn:zelto:export:1.0"));
    out << element(1, QStringLiteral("cbc:ProfileID"), QStringLiteral("ZELTO-EXPORT-1.0"));
    out << element(1, QStringLiteral("cbc:ID"), _xml(text(document, "source_no")));
    out << element(1, QStringLiteral("cbc:UUID"), _xml(uuid));
    out << element(1, QStringLiteral("cbc:IssueDate"), _xml(text(document, "issue_date")));
    out << element(1, QStringLiteral("cbc:InvoiceTypeCode"), QStringLiteral("380"));
    out << element(1, QStringLiteral("cbc:DocumentCurrencyCode"), currency);
    const QString supplierRole = QStringLiteral("cac:AccountingSupplierParty");
    const QString customerRole = QStringLiteral("cac:AccountingCustomerParty");
    // Appending a QStringList adds its entries one by one. The supplier comes before the customer
    // in both cases; the direction only decides which party fills which role.
    out << (sales ? identityBlock(supplierRole) : counterpartyBlock(supplierRole));
    out << (sales ? counterpartyBlock(customerRole) : identityBlock(customerRole));

    out << indent(1) + QStringLiteral("<cac:TaxTotal>");
    // The document's total tax opens the block, and the subtotals are attached to the same string.
    // It comes from the document row and is not summed from the breakdowns.
    QString taxTotal = amount(2, QStringLiteral("cbc:TaxAmount"), fixed2(document.value(QStringLiteral("tax_amount"))), currency);
    // One subtotal for each breakdown row. The two exemption elements are written even when the
    // row has no exemption, with empty content.
    for (const QVariantMap &breakdown : breakdowns) {
        QStringList block{
            indent(2) + QStringLiteral("<cac:TaxSubtotal>"),
            amount(3, QStringLiteral("cbc:TaxableAmount"), fixed2(breakdown.value(QStringLiteral("taxable_amount"))), currency),
            amount(3, QStringLiteral("cbc:TaxAmount"), fixed2(breakdown.value(QStringLiteral("tax_amount"))), currency),
            indent(3) + QStringLiteral("<cac:TaxCategory>"),
            element(4, QStringLiteral("cbc:ID"), _xml(text(breakdown, "tax_code"))),
            element(4, QStringLiteral("cbc:Percent"), fixed2(breakdown.value(QStringLiteral("rate_percent")))),
            element(4, QStringLiteral("cbc:TaxExemptionReasonCode"), _xml(text(breakdown, "exemption_code"))),
            element(4, QStringLiteral("cbc:TaxExemptionReason"), _xml(text(breakdown, "exemption_reason"))),
            taxScheme(4),
            indent(3) + QStringLiteral("</cac:TaxCategory>"),
            indent(2) + QStringLiteral("</cac:TaxSubtotal>"),
        };
        // The line break goes between the lines of a block, not in front of it, so a subtotal
        // starts right after the previous closing tag. XML readers ignore this, but the payload
        // hash covers it.
        taxTotal += block.join(QLatin1Char('\n'));
    }
    out << taxTotal;
    out << indent(1) + QStringLiteral("</cac:TaxTotal>");

    // UBL 2.1 orders the monetary totals: the allowance total follows the tax-inclusive amount.
    QString monetary = indent(1) + QStringLiteral("<cac:LegalMonetaryTotal>\n");
    // The tax-inclusive and the payable amount both come from total_amount. The subtotal, taxable
    // amount and discount are copied from the document row, so this method checks no sums between
    // them.
    monetary += QStringList{
        amount(2, QStringLiteral("cbc:LineExtensionAmount"), fixed2(document.value(QStringLiteral("subtotal"))), currency),
        amount(2, QStringLiteral("cbc:TaxExclusiveAmount"), fixed2(document.value(QStringLiteral("taxable_amount"))), currency),
        amount(2, QStringLiteral("cbc:TaxInclusiveAmount"), fixed2(document.value(QStringLiteral("total_amount"))), currency),
        amount(2, QStringLiteral("cbc:AllowanceTotalAmount"), fixed2(document.value(QStringLiteral("discount"))), currency),
        amount(2, QStringLiteral("cbc:PayableAmount"), fixed2(document.value(QStringLiteral("total_amount"))), currency),
    }.join(QLatin1Char('\n'));
    monetary += QLatin1Char('\n') + indent(1) + QStringLiteral("</cac:LegalMonetaryTotal>");
    // The invoice lines are added to the string that holds the monetary totals, which keeps them
    // after the totals and before the closing Invoice tag. The line amount is the line's taxable
    // amount, without tax.
    for (const QVariantMap &line : lines) {
        const QStringList block{
            indent(1) + QStringLiteral("<cac:InvoiceLine>"),
            element(2, QStringLiteral("cbc:ID"), line.value(QStringLiteral("line_no")).toString()),
            indent(2) + QStringLiteral("<cbc:InvoicedQuantity unitCode=\"EA\">") + fixed2(line.value(QStringLiteral("quantity")))
                + QStringLiteral("</cbc:InvoicedQuantity>"),
            amount(2, QStringLiteral("cbc:LineExtensionAmount"), fixed2(line.value(QStringLiteral("taxable_amount"))), currency),
            indent(2) + QStringLiteral("<cac:Item>"),
            element(3, QStringLiteral("cbc:Description"), _xml(text(line, "item_name"))),
            indent(3) + QStringLiteral("<cac:SellersItemIdentification><cbc:ID>") + _xml(text(line, "item_sku"))
                + QStringLiteral("</cbc:ID></cac:SellersItemIdentification>"),
            indent(3) + QStringLiteral("<cac:ClassifiedTaxCategory>"),
            element(4, QStringLiteral("cbc:ID"), _xml(text(line, "tax_code"))),
            element(4, QStringLiteral("cbc:Percent"), fixed2(line.value(QStringLiteral("rate_percent")))),
            taxScheme(4),
            indent(3) + QStringLiteral("</cac:ClassifiedTaxCategory>"),
            indent(2) + QStringLiteral("</cac:Item>"),
            indent(2) + QStringLiteral("<cac:Price>") + amount(0, QStringLiteral("cbc:PriceAmount"),
                                                               fixed2(line.value(QStringLiteral("unit_price"))), currency)
                + QStringLiteral("</cac:Price>"),
            indent(1) + QStringLiteral("</cac:InvoiceLine>"),
        };
        monetary += block.join(QLatin1Char('\n'));
    }
    out << monetary;
    out << QStringLiteral("</Invoice>");
    return out.join(QLatin1Char('\n'));
}

// Builds the payload for a finalized tax document and stores it, one row for each document and
// format. A first call inserts, a later call replaces a payload that has not been exported, and an
// exported payload is left as it is. Returns the stored row.
QVariantMap TaxComplianceService::generateEInvoice(qint64 taxDocumentId, const QString &actor, const QString &format)
{
    // Checked before the database is touched. The test is exact, so "ubl-2.1" in lower case is
    // refused.
    if (format != ublFormat && format != jsonFormat)
        throw ArgumentError(QStringLiteral("Unsupported e-invoice format"));
    SQLite::Database &db = m_database.database();
    return sql::transaction<QVariantMap>(db, [&] {
        // The document, its lines and its breakdowns are read inside the same transaction that
        // stores the result, so the payload and its row belong to one state of the data.
        const QVariantMap bundle = _taxDocumentBundle(db, taxDocumentId);
        const QVariantMap document = bundle.value(QStringLiteral("document")).toMap();
        const QList<QVariantMap> lines = mapsOf(bundle.value(QStringLiteral("lines")));
        const QList<QVariantMap> breakdowns = mapsOf(bundle.value(QStringLiteral("breakdowns")));
        // The UUID and the QR payload are both built on the document hash, and the finalized state
        // is what this code requires before it uses that hash.
        if (text(document, "status") != QLatin1String("finalized"))
            throw StateError(QStringLiteral("Finalize the tax document before generating an e-invoice"));
        const QVariantMap identity = _businessIdentity(db);
        // The format is part of the hashed text, so the XML and the JSON of one document get
        // different UUIDs while each keeps its own across regenerations.
        const QString uuid = _uuidFromHash(_sha(text(document, "document_hash") + QLatin1Char('|') + format));
        const QString qr = qrPayloadOf(document, identity);
        QString payload;
        if (format == ublFormat) {
            payload = _buildUbl(document, lines, breakdowns, identity, uuid);
        } else {
            const bool sales = text(document, "direction") == QLatin1String("sales");
            const QVariantMap counterparty{{QStringLiteral("name"), text(document, "party_name")},
                                           {QStringLiteral("tax_no"), text(document, "party_tax_no")}};
            // The map orders its entries by key, so the order written here has no effect on the
            // payload. Unlike the XML, this form carries the QR text inside the payload; for both
            // formats it is also stored in its own column.
            const QVariantMap json{
                {tax_support::layoutKey(), QStringLiteral("ZELTO e-Invoice JSON 1.0")},
                {QStringLiteral("profile"), QStringLiteral("export_only")},
                {QStringLiteral("uuid"), uuid},
                {QStringLiteral("jurisdiction"),
                 QVariantMap{{QStringLiteral("code"), document.value(QStringLiteral("jurisdiction_code"))},
                             {QStringLiteral("country"), document.value(QStringLiteral("country_code"))},
                             {QStringLiteral("integration_mode"), document.value(QStringLiteral("integration_mode"))},
                             {QStringLiteral("validation_profile"), document.value(QStringLiteral("validation_profile"))}}},
                {QStringLiteral("seller"), sales ? identity : counterparty},
                {QStringLiteral("buyer"), sales ? counterparty : identity},
                {QStringLiteral("document"), document},
                {QStringLiteral("lines"), listOf(lines)},
                {QStringLiteral("tax_breakdowns"), listOf(breakdowns)},
                {QStringLiteral("verification_qr_payload"), qr},
            };
            payload = _canonicalJson(json);
        }
        // Runs before the insert or update, so a broken XML text raises an error instead of
        // replacing a good stored payload.
        requireWellFormed(format, payload);
        const QString payloadSha = _sha(payload);
        // The pair of document and format decides between insert, replace and refuse below.
        const QVariantMap existing = sql::selectOne(
            db, QStringLiteral("SELECT * FROM e_invoice_documents WHERE tax_document_id = ? AND format = ? LIMIT 1"),
            {taxDocumentId, format});
        const QString now = core::nowIsoUtc();
        const QString trimmed = actor.trimmed();
        qint64 id = 0;
        QString event;
        // The status is written as 'generated', which is the state markEInvoiceExported requires
        // before it moves the row on.
        if (existing.isEmpty()) {
            sql::exec(db, QStringLiteral("INSERT INTO e_invoice_documents(tax_document_id, format, document_uuid, profile_id, "
                                         "status, payload, payload_sha256, qr_payload, generated_at) "
                                         "VALUES (?, ?, ?, 'ZELTO-EXPORT-1.0', 'generated', ?, ?, ?, ?)"),
                      {taxDocumentId, format, uuid, payload, payloadSha, qr, now});
            id = sql::lastInsertId(db);
            event = QStringLiteral("generated");
        } else if (text(existing, "status") == QLatin1String("generated")) {
            // The row keeps its id, so events already recorded against it stay attached to the
            // replaced payload.
            id = existing.value(QStringLiteral("id")).toLongLong();
            sql::exec(db, QStringLiteral("UPDATE e_invoice_documents SET document_uuid = ?, payload = ?, payload_sha256 = ?, "
                                         "qr_payload = ?, generated_at = ? WHERE id = ?"),
                      {uuid, payload, payloadSha, qr, now, id});
            event = QStringLiteral("regenerated");
        } else {
            // Any status other than 'generated' ends here. If the fresh payload has the stored
            // hash, the call changes nothing and returns the row as it was, without an event or
            // audit entry; a changed business address, for example, gives another hash and raises
            // the error.
            if (text(existing, "payload_sha256") == payloadSha)
                return existing;
            throw StateError(QStringLiteral("An exported e-invoice payload is immutable"));
        }
        // The event keeps the hash of the payload at that moment, so the history shows which text
        // each generation produced. A first generation has an empty from_status; a regeneration
        // goes from 'generated' to 'generated'.
        sql::exec(db, QStringLiteral("INSERT INTO e_invoice_events(e_invoice_id, event_type, from_status, to_status, "
                                     "payload_sha256, actor, created_at) VALUES (?, ?, ?, 'generated', ?, ?, ?)"),
                  {id, event, event == QLatin1String("generated") ? QString() : QStringLiteral("generated"), payloadSha,
                   trimmed, now});
        _audit(db, event, actor, id, QStringLiteral("e_invoice"),
               {{QStringLiteral("tax_document_id"), taxDocumentId},
                {QStringLiteral("format"), format},
                {QStringLiteral("uuid"), uuid},
                {QStringLiteral("payload_sha256"), payloadSha}});
        // Read again so that the caller gets the row as the database holds it, including columns
        // this method did not set.
        return sql::selectOne(db, QStringLiteral("SELECT * FROM e_invoice_documents WHERE id = ?"), {id});
    });
}

// Moves an e-invoice from 'generated' to 'exported', after which generateEInvoice no longer
// replaces its payload.
void TaxComplianceService::markEInvoiceExported(qint64 eInvoiceId, const QString &actor)
{
    SQLite::Database &db = m_database.database();
    sql::transaction(db, [&] {
        const QVariantMap row = sql::selectOne(db, QStringLiteral("SELECT * FROM e_invoice_documents WHERE id = ?"), {eInvoiceId});
        if (row.isEmpty())
            throw StateError(QStringLiteral("E-invoice was not found"));
        const QString status = text(row, "status");
        // A repeated call is harmless: it returns before the update, so the first export time
        // stays and no second event is written.
        if (status == QLatin1String("exported"))
            return;
        if (status != QLatin1String("generated"))
            throw StateError(QStringLiteral("This e-invoice cannot be exported from its current status"));
        // The stored text is checked again before it is frozen, because once exported it can no
        // longer be regenerated.
        requireWellFormed(text(row, "format"), text(row, "payload"));
        const QString now = core::nowIsoUtc();
        sql::exec(db, QStringLiteral("UPDATE e_invoice_documents SET status = 'exported', exported_at = ? WHERE id = ?"),
                  {now, eInvoiceId});
        sql::exec(db, QStringLiteral("INSERT INTO e_invoice_events(e_invoice_id, event_type, from_status, to_status, "
                                     "payload_sha256, actor, created_at) VALUES (?, 'exported', 'generated', 'exported', ?, ?, ?)"),
                  {eInvoiceId, text(row, "payload_sha256"), actor.trimmed(), now});
        _audit(db, QStringLiteral("exported"), actor, eInvoiceId, QStringLiteral("e_invoice"),
               {{QStringLiteral("payload_sha256"), text(row, "payload_sha256")}});
    });
}

// Fetches the payload for handing out without changing its status; recording the export is left to
// markEInvoiceExported. The joined source_no is what eInvoiceFileName reads from the row.
QVariantMap TaxComplianceService::eInvoiceForExport(qint64 eInvoiceId)
{
    const QVariantMap row = sql::selectOne(
        m_database.database(),
        QStringLiteral("SELECT e.*, d.source_no, d.status AS document_status FROM e_invoice_documents e "
                       "JOIN tax_documents d ON d.id = e.tax_document_id WHERE e.id = ?"),
        {eInvoiceId});
    if (row.isEmpty())
        throw StateError(QStringLiteral("E-invoice was not found"));
    const QString status = text(row, "status");
    // An exported e-invoice may be fetched again, so a lost file can be saved a second time. The
    // tax document must still be finalized, even though the payload was made when it was.
    if ((status != QLatin1String("generated") && status != QLatin1String("exported"))
        || text(row, "document_status") != QLatin1String("finalized"))
        throw StateError(QStringLiteral("This e-invoice cannot be exported from its current status"));
    requireWellFormed(text(row, "format"), text(row, "payload"));
    return row;
}

// Builds the name from the row's number and format. A row without a format is named as JSON; one
// without a number uses "document".
QString TaxComplianceService::eInvoiceFileName(const QVariantMap &eInvoiceRow)
{
    QString format = text(eInvoiceRow, "format");
    if (format.isEmpty())
        format = jsonFormat;
    const bool xml = format == ublFormat;
    QString number = text(eInvoiceRow, "source_no");
    if (number.isEmpty())
        number = QStringLiteral("document");
    // The handed-out name is plain ASCII: every other character of the number, of any script, is one "_".
    QString source;
    // Walking UCS-4 code points rather than QChars keeps a character outside the basic plane from
    // turning into two underscores. "INV/7" becomes "INV_7".
    for (const char32_t u : number.toUcs4()) {
        const bool kept = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_' || u == '-';
        source += kept ? QChar(char16_t(u)) : QLatin1Char('_');
    }
    return core::safeFileName(QStringLiteral("ZELTO_EInvoice_") + source + QLatin1Char('_') + format,
                              xml ? QStringLiteral("xml") : QStringLiteral("json"));
}

// Works on a return row, such as the one taxReturnDetails gives under "return". The number is not
// filtered character by character here as it is for e-invoices; it goes to safeFileName whole.
QString TaxComplianceService::taxReturnExportFileName(const QVariantMap &returnRow)
{
    QString number = text(returnRow, "return_no");
    if (number.isEmpty())
        number = QStringLiteral("tax_return");
    return core::safeFileName(QStringLiteral("ZELTO_Tax_Return_") + number, QStringLiteral("json"));
}
