/*
 * Shows a modal sheet for adding a supplier or editing an existing one and hands back the finished
 * record. The constructor fills the fields from the given supplier or from defaults, and the
 * currency buttons keep their choice in m_openingCurrency. Pressing save runs build, which turns
 * the fields into either a supplier or a refusal text; only a supplier closes the sheet. Nothing
 * is written to AppState here, so the caller of showSupplierEditor has to store the result.
 */
#include "screens/suppliers/supplier_editor_sheet.h"

#include "state/app_state.h"
#include "core/format/format.h"
#include "core/i18n/zelto_i18n.h"
#include "screens/customers/sheet_kit.h"
#include "screens/suppliers/purchasing_kit.h"
#include "widgets/icon.h"
#include "widgets/scroll_column.h"
#include "widgets/text.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

using namespace purchasing_kit;

namespace {

// Prints up to six decimals without trailing zeros but keeps at least one digit after the point:
// 1250 becomes "1250.000000", then "1250.", then "1250.0", while 0.5 stays "0.5".
QString decimalText(double value)
{
    QString shown = QString::number(value, 'f', 6);
    while (shown.contains(QLatin1Char('.')) && shown.endsWith(QLatin1Char('0')))
        shown.chop(1);
    if (shown.endsWith(QLatin1Char('.')))
        shown += QLatin1Char('0');
    if (!shown.contains(QLatin1Char('.')))
        shown += QStringLiteral(".0");
    return shown;
}

// Adds an empty row to the column, which takes ownership of it; the caller then puts two fields
// side by side in it.
QHBoxLayout *pair(QVBoxLayout *column)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(10);
    column->addLayout(row);
    return row;
}

} // namespace

SupplierEditorSheet::SupplierEditorSheet(AppState &state, const std::optional<Supplier> &supplier, QWidget *anchor)
    : access_kit::BottomSheet(anchor, 720), m_state(state), m_original(supplier)
{
    setObjectName(QStringLiteral("supplierEditorSheet"));
    const Supplier start = supplier.value_or(Supplier{});
    // A new supplier starts in the local currency of the interface language, an existing one in
    // its stored currency.
    m_openingCurrency = supplier ? format::normalizeCurrency(start.openingCurrency)
                                 : format::primaryLocalCurrencyForLanguage(state.language());

    QVBoxLayout *column = scrollColumnIn(this, {18, 10, 18, 18}, 10);
    QWidget *body = column->parentWidget();

    column->addWidget(sheet_kit::handleBar(body), 0, Qt::AlignHCenter);
    auto *header = new QHBoxLayout;
    header->addWidget(icons::label(glyph::truck, kGold, 30, body));
    auto *titles = new QVBoxLayout;
    titles->addWidget(text(supplier ? ZELTO_I18N("دەستکاری فرۆشیار") : ZELTO_I18N("فرۆشیاری نوێ"), body, 1.25, true));
    titles->addWidget(text(ZELTO_I18N("ناسنامە، پەیوەندی و باڵانسی سەرەتا"), body, 0.9, false, kGrey));
    header->addLayout(titles, 1);
    column->addLayout(header);

    m_name = field(column, body, "supplierNameField", ZELTO_I18N("ناوی فرۆشیار / دابینکەر *"), start.name);
    m_name->addAction(icons::readableIcon(glyph::store, kGrey, 18), QLineEdit::LeadingPosition);
    QHBoxLayout *row = pair(column);
    m_phone = field(row, body, "supplierPhoneField", ZELTO_I18N("مۆبایل"), start.phone);
    m_phone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    m_address = field(row, body, "supplierAddressField", ZELTO_I18N("ناونیشان"), start.address);
    row = pair(column);
    m_company = field(row, body, "supplierCompanyField", ZELTO_I18N("کۆمپانیا / براند"), start.company);
    m_contact = field(row, body, "supplierContactField", ZELTO_I18N("کەسی پەیوەندی"), start.contactPerson);
    row = pair(column);
    m_email = field(row, body, "supplierEmailField", QStringLiteral("Email"), start.email);
    m_email->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    m_taxNumber = field(row, body, "supplierTaxField", QStringLiteral("Tax / Registration No."), start.taxNumber);

    auto *segments = new QHBoxLayout;
    segments->setSpacing(6);
    for (const QString &code : format::commercialCurrenciesForLanguage(state.language())) {
        auto *segment = new QPushButton(format::currencyCompactLabel(code), body);
        segment->setObjectName(QStringLiteral("openingCurrency_") + code);
        segment->setCheckable(true);
        segment->setProperty("currency", code);
        // The code is captured by value because the loop variable is gone by the time the button
        // is clicked.
        connect(segment, &QPushButton::clicked, this, [this, code] { chooseOpeningCurrency(code); });
        m_currencyButtons.append(segment);
        segments->addWidget(segment);
    }
    column->addLayout(segments);
    // Must follow the loop above, since it marks one of the buttons created there. A stored
    // currency that is not among them leaves every button unmarked, yet it is still kept on
    // saving.
    chooseOpeningCurrency(m_openingCurrency);

    m_opening = field(column, body, "supplierOpeningField", ZELTO_I18N("باڵانسی سەرەتا / قەرزی پێشوو"),
                      supplier ? decimalText(start.openingBalance) : QStringLiteral("0"));
    // Input hints only steer on-screen keyboards and do not validate, so build has to cope with
    // whatever text arrives.
    m_opening->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    column->addWidget(text(ZELTO_I18N("ئەگەر لە پێش سیستەمەکە قەرزت هەبوو لێرە بنووسە."), body, 0.85, false, kGrey));
    m_terms = field(column, body, "supplierTermsField", ZELTO_I18N("ماوەی پارەدان (ڕۆژ)"),
                    supplier ? QString::number(start.paymentTermsDays) : QStringLiteral("30"));
    m_terms->setInputMethodHints(Qt::ImhDigitsOnly);
    column->addWidget(text(ZELTO_I18N("بۆ دیاریکردنی due date و payable aging."), body, 0.85, false, kGrey));
    m_note = sheet_kit::multiLineField(column, body, "supplierNoteField", ZELTO_I18N("تێبینی"), start.note, 2);

    QPushButton *submit = button(supplier ? ZELTO_I18N("پاشەکەوتکردنی گۆڕانکاری") : ZELTO_I18N("زیادکردن بۆ بەشی فرۆشیاران"),
                                 body, "saveSupplierButton", glyph::save, true);
    submit->setMinimumHeight(52);
    connect(submit, &QPushButton::clicked, this, &SupplierEditorSheet::save);
    column->addWidget(submit);
    // Enter in these fields moves the focus onward instead of saving a half-filled form.
    for (QLineEdit *edit : {m_name, m_phone, m_address, m_company, m_contact, m_email, m_taxNumber, m_opening})
        connect(edit, &QLineEdit::returnPressed, this, [this] { focusNextChild(); });
    m_name->setFocus();
    sheet_kit::alignToReadingSide(body);
}

void SupplierEditorSheet::chooseOpeningCurrency(const QString &code)
{
    m_openingCurrency = format::normalizeCurrency(code);
    // A checkable button toggles itself on a click, so clicking the current currency would unmark
    // it. Setting every button again keeps the choice marked, and setChecked does not emit
    // clicked, so this does not call itself. The codes on the buttons must already be in
    // normalized form to match.
    for (QPushButton *segment : m_currencyButtons)
        segment->setChecked(segment->property("currency").toString() == m_openingCurrency);
}

SupplierEditorSheet::Outcome SupplierEditorSheet::build() const
{
    // The name is the one text field that must be filled; the others may stay blank.
    if (m_name->text().trimmed().isEmpty())
        return {std::nullopt, ZELTO_I18N("ناوی فرۆشیار پێویستە.")};
    // Starting from the original carries over its id and whatever else the form does not show.
    Supplier supplier = m_original.value_or(Supplier{});
    supplier.name = m_name->text().trimmed();
    supplier.phone = m_phone->text().trimmed();
    supplier.address = m_address->text().trimmed();
    supplier.company = m_company->text().trimmed();
    supplier.contactPerson = m_contact->text().trimmed();
    supplier.email = m_email->text().trimmed();
    supplier.taxNumber = m_taxNumber->text().trimmed();
    supplier.note = m_note->toPlainText().trimmed();
    // "1,250.5" reads as 1250.5; a negative entry or text that is not a number becomes 0.
    supplier.openingBalance = std::max(0.0, number(m_opening->text()));
    supplier.openingCurrency = m_openingCurrency;
    bool termsRead = false;
    const qint64 terms = m_terms->text().trimmed().toLongLong(&termsRead);
    // "45" gives 45 and "-5" gives 0, while blank or unreadable text falls back to 30 days.
    supplier.paymentTermsDays = termsRead ? std::max<qint64>(0, terms) : 30;

    // The opening debt keeps the rate it was entered at until its amount or currency changes:
    // a later edit of the phone must not revalue it at today's rate.
    const bool openingUnchanged = m_original && std::abs(m_original->openingBalance - supplier.openingBalance) < 1e-9
        && format::normalizeCurrency(m_original->openingCurrency) == supplier.openingCurrency;
    // Returning before the rate lookup also lets an untouched opening balance be saved when its
    // currency has no rate at present. The small tolerance above absorbs the rounding of a value
    // that went through the text field.
    if (openingUnchanged) {
        supplier.openingExchangeRate = m_original->openingExchangeRate;
        return {supplier, {}};
    }
    const double rate = format::baseRateForCurrency(supplier.openingCurrency, m_state.tomanPerUsd, m_state.usdRate);
    // Written as a negation so that a rate that is not a number is refused too. A missing rate
    // matters only when there is a debt to value; with a zero balance the supplier is saved at
    // rate 1.
    if (!(rate > 0) && supplier.openingBalance > 0)
        return {std::nullopt, ZELTO_I18N("نرخی ئەم دراوە تۆمار نەکراوە؛ سەرەتا نرخەکە لە ڕێکخستنەکان دابنێ.")};
    supplier.openingExchangeRate = rate > 0 ? rate : 1;
    return {supplier, {}};
}

void SupplierEditorSheet::save()
{
    const Outcome outcome = build();
    // On a refusal the sheet stays open with everything typed still in place.
    if (!outcome.supplier) {
        message(this, outcome.refusal);
        return;
    }
    // Has to be set before accept, which ends exec and lets showSupplierEditor read the result.
    m_result = outcome.supplier;
    accept();
}

// Blocks until the sheet closes. An empty return means it was dismissed, and the caller should
// then leave its data unchanged.
std::optional<Supplier> showSupplierEditor(QWidget *context, AppState &state, const std::optional<Supplier> &supplier)
{
    SupplierEditorSheet sheet(state, supplier, context);
    if (sheet.exec() != QDialog::Accepted)
        return std::nullopt;
    return sheet.result();
}
