/*
 * Collects the input for tax exemptions and for the tax profiles of customers, suppliers and
 * products, and saves it through m_service. The methods share one course: leave if the screen is
 * busy, load and check what the choices need, fill a dialog, then read its fields in the form
 * callback and save inside run. Parties and products are read straight from the database, while
 * tax codes and exemptions come from m_lists. Fields are captured by reference, so form must be
 * finished with its callback before the method returns.
 */
#include "screens/tax/tax_compliance_control_center_screen.h"
#include "screens/tax/tax_centre_forms.h"

#include "state/app_state.h"
#include "services/database/database_service.h"
#include "services/database/sql.h"
#include "core/i18n/zelto_i18n.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>

using namespace tax_forms;

namespace {

// Sizes the box for the given number of text lines plus 16 pixels: two lines at a spacing of 20
// give 56. The height is fixed, so longer text scrolls.
QPlainTextEdit *lines(QWidget *parent, const char *objectName, int count)
{
    auto *edit = new QPlainTextEdit(parent);
    edit->setObjectName(QString::fromLatin1(objectName));
    edit->setFixedHeight(edit->fontMetrics().lineSpacing() * count + 16);
    return edit;
}

// Gives a picked day the form the service takes, at 00:00 in local time, as this QDateTime
// constructor uses the local zone.
QDateTime midnight(const QDate &date)
{
    return QDateTime(date, QTime(0, 0));
}

} // namespace

// Saves an exemption with a start date and an optional end. Whether there is an end is decided by
// the check box and not by the date in the end picker, which holds a valid date even while it is
// disabled.
void TaxComplianceControlCenterScreen::addExemption()
{
    if (isBusy())
        return;
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("taxExemptionDialog"));
    auto *content = new QWidget;
    auto *layout = new QFormLayout(content);
    auto *code = new QLineEdit(content);
    code->setObjectName(QStringLiteral("exemptionCode"));
    QPlainTextEdit *reason = lines(content, "exemptionReason", 2);
    auto *certificate = new QLineEdit(content);
    certificate->setObjectName(QStringLiteral("exemptionCertificate"));
    QDateEdit *from = dateRow(content, "exemptionFrom", QDate::currentDate());
    // The end date is none (open-ended) until the user sets one; clearing sets it back to none.
    auto *endRow = new QWidget(content);
    auto *endLine = new QHBoxLayout(endRow);
    endLine->setContentsMargins(0, 0, 0, 0);
    auto *hasEnd = new QCheckBox(tr_(QStringLiteral("بێ کۆتایی")), endRow);
    hasEnd->setObjectName(QStringLiteral("exemptionOpenEnded"));
    // Despite the variable's name, a checked box means that there is no end date. The code below
    // therefore turns the value round when it enables the picker.
    hasEnd->setChecked(true);
    QDateEdit *to = dateRow(endRow, "exemptionTo", from->date());
    to->setMinimumDate(from->date());
    // Set by hand because the box was checked before the toggled signal is connected below;
    // without this line the picker would start enabled beside a checked box.
    to->setEnabled(false);
    endLine->addWidget(hasEnd);
    endLine->addWidget(to, 1);
    connect(hasEnd, &QCheckBox::toggled, to, [to](bool openEnded) { to->setEnabled(!openEnded); });
    // Raising the minimum also moves an earlier end date up: with an end on the 15th, a start
    // moved from the 10th to the 20th makes the end the 20th. Moving the start back lowers the
    // minimum and leaves the end where it is.
    connect(from, &QDateEdit::dateChanged, to, [to](const QDate &start) {
        // Keeps the end picker on a date it offers.
        to->setMinimumDate(start);
    });
    layout->addRow(tr_(QStringLiteral("کۆدی بەربوون")), code);
    layout->addRow(tr_(QStringLiteral("هۆکار/شرۆڤە")), reason);
    layout->addRow(tr_(QStringLiteral("ژمارەی بەڵگەنامە")), certificate);
    layout->addRow(tr_(QStringLiteral("دەستپێکی کارایی")), from);
    layout->addRow(tr_(QStringLiteral("کۆتایی کارایی")), endRow);
    form(dialog, content, tr_(QStringLiteral("بەڵگەی بەربوون [tax exemption record]")),
          tr_(QStringLiteral("پاشەکەوت")), 470, [&] {
        const QString codeText = code->text();
        const QString reasonText = reason->toPlainText();
        const QString certificateText = certificate->text();
        const QDateTime start = midnight(from->date());
        // An open-ended record sends nullopt, whatever date the disabled picker shows.
        const std::optional<QDateTime> end = hasEnd->isChecked() ? std::nullopt : std::optional(midnight(to->date()));
        // Certificate, reason and code are three strings in a row and come in another order than
        // on the form, so a swap here would compile unnoticed.
        return run([&] { m_service.saveTaxExemption(actor(), certificateText, reasonText, codeText, start, end); },
            tr_(QStringLiteral("بەڵگەی بەربوون پاشەکەوت کرا")));
    });
}

// Serves both kinds of party. Any type other than customer reads the suppliers table, while the
// text itself is passed on to the service unchanged, so callers should give customer or supplier.
void TaxComplianceControlCenterScreen::partyProfile(const QString &partyType)
{
    if (isBusy())
        return;
    const bool customer = partyType == QLatin1String("customer");
    QList<QVariantMap> parties;
    try {
        // Reads whole rows, since name, address and tax number are needed later without another
        // query. The limit keeps the first 500 by name; a party after those cannot be chosen here.
        parties = sql::select(m_state.database.database(),
                              customer ? QStringLiteral("SELECT * FROM customers ORDER BY name LIMIT 500")
                                       : QStringLiteral("SELECT * FROM suppliers ORDER BY name LIMIT 500"));
    } catch (const std::exception &error) {
        failure(error);
        return;
    }
    if (parties.isEmpty()) {
        message(tr_(QStringLiteral("سەرەتا لایەنی بازرگانی زیاد بکە.")),
                true);
        return;
    }

    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("taxPartyDialog"));
    auto *content = new QWidget;
    auto *layout = new QFormLayout(content);
    auto *party = new QComboBox(content);
    party->setObjectName(QStringLiteral("partyChoice"));
    // Entries are added in the order of parties, and the code below uses the index of the box to
    // find the row. Sorting the box or putting a blank entry on top would pair a choice with the
    // wrong party.
    for (const QVariantMap &row : parties)
        party->addItem(row.value(QStringLiteral("name")).toString(), row.value(QStringLiteral("id")).toLongLong());
    auto *status = new QComboBox(content);
    status->setObjectName(QStringLiteral("partyStatus"));
    status->addItem(tr_(QStringLiteral("تۆمارکراو")), QStringLiteral("registered"));
    status->addItem(tr_(QStringLiteral("تۆمارنەکراو")), QStringLiteral("unregistered"));
    status->addItem(tr_(QStringLiteral("بەربوو")), QStringLiteral("exempt"));
    status->addItem(tr_(QStringLiteral("نەناسراو")), QStringLiteral("unknown"));
    auto *code = new QComboBox(content);
    code->setObjectName(QStringLiteral("partyCode"));
    fillTaxCodes(code, m_lists.taxCodes);
    auto *exemption = new QComboBox(content);
    exemption->setObjectName(QStringLiteral("partyExemption"));
    fillExemptions(exemption, m_lists.exemptions, tr_(QStringLiteral("نییە [none]")));
    auto *taxNo = new QLineEdit(content);
    taxNo->setObjectName(QStringLiteral("partyTaxNo"));
    auto *nationalId = new QLineEdit(content);
    nationalId->setObjectName(QStringLiteral("partyNationalId"));

    // The sheet starts afresh whatever profile the party has: unknown status, the standard code, no
    // exemption, no national id. A supplier's tax number is the one of its own record, and follows
    // the supplier chosen so that no party is given another's number.
    selectText(status, QStringLiteral("unknown"), QStringLiteral("unknown"));
    selectId(code, standardCodeId(m_lists.taxCodes));
    selectId(exemption, std::nullopt);
    // Does nothing for a customer, so that field starts empty and keeps what was typed when
    // another customer is chosen. For a supplier, a change of choice replaces the typed text with
    // the number on record, or with nothing if there is none. An index outside the list is
    // ignored.
    const auto ownTaxNo = [&, customer](int index) {
        if (customer || index < 0 || index >= parties.size())
            return;
        taxNo->setText(parties.at(index).value(QStringLiteral("tax_number")).toString());
    };
    // The box chose its first entry while it was being filled, before the signal is connected, so
    // the first supplier's number has to be set by a direct call.
    ownTaxNo(0);
    // The dialog is the context of the connection, so it ends with the dialog. As parties is
    // declared earlier, it is destroyed after the dialog and the reference to it holds that long.
    connect(party, &QComboBox::currentIndexChanged, &dialog, ownTaxNo);

    layout->addRow(customer ? tr_(QStringLiteral("کڕیار")) : tr_(QStringLiteral("فرۆشیار")), party);
    layout->addRow(tr_(QStringLiteral("دۆخی تۆمار")), status);
    layout->addRow(tr_(QStringLiteral("کۆدی باج")), code);
    layout->addRow(tr_(QStringLiteral("بەڵگەی بەربوون")), exemption);
    layout->addRow(tr_(QStringLiteral("ژمارەی باج")), taxNo);
    layout->addRow(tr_(QStringLiteral("ناسنامەی نەتەوەیی")), nationalId);
    const QString title = customer ? tr_(QStringLiteral("پڕۆفایلی باجی کڕیار"))
                                   : tr_(QStringLiteral("پڕۆفایلی باجی فرۆشیار"));
    form(dialog, content, title, tr_(QStringLiteral("پاشەکەوت")), 480, [&] {
        const int index = party->currentIndex();
        // Without a valid choice the callback returns false and nothing is sent.
        if (index < 0 || index >= parties.size())
            return false;
        // Name and address come from the row loaded when the dialog opened, as the form has no
        // fields for them.
        const QVariantMap row = parties.at(index);
        const qint64 partyId = row.value(QStringLiteral("id")).toLongLong();
        const QString name = row.value(QStringLiteral("name")).toString();
        const QString address = row.value(QStringLiteral("address")).toString();
        const QString registration = status->currentData().toString();
        const std::optional<qint64> codeId = chosenId(code);
        const std::optional<qint64> exemptionId = chosenId(exemption);
        const QString number = taxNo->text();
        const QString national = nationalId->text();
        return run([&] {
            // The exemption comes before the tax code, and both are optional ids, so exchanging
            // them would compile and store each in the other's place.
            m_service.savePartyProfile(actor(), address, exemptionId, codeId, name, partyType, registration, number, QString(),
                                       national, partyId);
        },
            tr_(QStringLiteral("پڕۆفایل پاشەکەوت کرا")));
    });
}

// Gives a product its sales and purchase tax codes, an optional exemption and the day from which
// they apply.
void TaxComplianceControlCenterScreen::productProfile()
{
    if (isBusy())
        return;
    QList<QVariantMap> products;
    try {
        // Inactive products are left out, and of the active ones the first 1000 by name are
        // offered.
        products = sql::select(m_state.database.database(),
                               QStringLiteral("SELECT id, name, sku FROM products WHERE is_active = 1 ORDER BY name LIMIT 1000"));
    } catch (const std::exception &error) {
        failure(error);
        return;
    }
    // A profile needs both a product and a code. This test also guards the call to first() below,
    // which requires a list that is not empty.
    if (products.isEmpty() || m_lists.taxCodes.isEmpty()) {
        message(tr_(QStringLiteral("کاڵا و کۆدی باج پێویستن.")),
                true);
        return;
    }
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("taxProductDialog"));
    auto *content = new QWidget;
    auto *layout = new QFormLayout(content);
    auto *product = new QComboBox(content);
    product->setObjectName(QStringLiteral("productChoice"));
    for (const QVariantMap &row : products)
        product->addItem(row.value(QStringLiteral("name")).toString() + QStringLiteral(" • ") + row.value(QStringLiteral("sku")).toString(),
                         row.value(QStringLiteral("id")).toLongLong());
    const std::optional<qint64> standard = standardCodeId(m_lists.taxCodes);
    // Falls back to the first code in the list when there is no standard one, so with codes 4 and
    // 7 and neither standard, both boxes start on 4. The sales and purchase codes can then be
    // changed separately.
    const std::optional<qint64> initial = standard ? standard : storedId(m_lists.taxCodes.first(), QStringLiteral("id"));
    auto *salesCode = new QComboBox(content);
    salesCode->setObjectName(QStringLiteral("productSalesCode"));
    fillTaxCodes(salesCode, m_lists.taxCodes);
    selectId(salesCode, initial);
    auto *purchaseCode = new QComboBox(content);
    purchaseCode->setObjectName(QStringLiteral("productPurchaseCode"));
    fillTaxCodes(purchaseCode, m_lists.taxCodes);
    selectId(purchaseCode, initial);
    auto *exemption = new QComboBox(content);
    exemption->setObjectName(QStringLiteral("productExemption"));
    fillExemptions(exemption, m_lists.exemptions, tr_(QStringLiteral("نییە [none]")));
    QDateEdit *from = dateRow(content, "productFrom", QDate::currentDate());
    auto *commodity = new QLineEdit(content);
    commodity->setObjectName(QStringLiteral("productCommodity"));
    QPlainTextEdit *note = lines(content, "productNote", 2);
    layout->addRow(tr_(QStringLiteral("کاڵا")), product);
    layout->addRow(tr_(QStringLiteral("کۆدی فرۆشتن")), salesCode);
    layout->addRow(tr_(QStringLiteral("کۆدی کڕین")), purchaseCode);
    layout->addRow(tr_(QStringLiteral("بەڵگەی بەربوون")), exemption);
    layout->addRow(tr_(QStringLiteral("بەرواری کارایی")), from);
    layout->addRow(tr_(QStringLiteral("کۆدی کاڵا")), commodity);
    layout->addRow(tr_(QStringLiteral("تێبینی پۆلێن")), note);
    form(dialog, content, tr_(QStringLiteral("پڕۆفایلی باجی کاڵا")),
          tr_(QStringLiteral("پاشەکەوت")), 480, [&] {
        const std::optional<qint64> productId = chosenId(product);
        // A missing product ends the save before *productId is read, as reading an empty optional
        // is undefined. Codes and exemption stay optional and are passed on even when nothing is
        // chosen.
        if (!productId)
            return false;
        const std::optional<qint64> sales = chosenId(salesCode);
        const std::optional<qint64> purchase = chosenId(purchaseCode);
        const std::optional<qint64> exemptionId = chosenId(exemption);
        const QDateTime validFrom = midnight(from->date());
        const QString commodityText = commodity->text();
        const QString noteText = note->toPlainText();
        return run([&] {
            // Purchase comes before sales here, the reverse of the form. Both are optional ids, so
            // the compiler would not notice a swap.
            m_service.assignProductTaxProfile(actor(), noteText, commodityText, exemptionId, *productId, purchase, sales, validFrom);
        },
            tr_(QStringLiteral("پڕۆفایلی کاڵا پاشەکەوت کرا")));
    });
}
