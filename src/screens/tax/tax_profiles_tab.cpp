/*
 * Builds the tab that shows tax rates, tax codes and exemptions, and runs two of the sheets opened
 * from it: adding a rate and editing the business profile. The tab is put together from closures
 * that read m_lists, m_state and the held rows, so captions are worked out from current data and
 * not from copies taken while building. Each sheet fills its widgets from the lists or the stored
 * profile; its save closure turns the widgets into plain values and hands them to m_service
 * through run(). Neither sheet opens while the screen is busy.
 */
#include "screens/tax/tax_compliance_control_center_screen.h"
#include "screens/tax/tax_centre_forms.h"

#include "state/app_state.h"
#include "core/i18n/stored_words.h"
#include "core/theme/zelto_theme.h"
#include "screens/common/form_ui.h"
#include "screens/common/live_part.h"
#include "widgets/common.h"
#include "widgets/icon.h"
#include "core/i18n/zelto_i18n.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace tax_forms;

namespace {

// A key missing from the row gives an empty string, the same as a stored blank, so callers need
// only one emptiness test.
QString textOf(const QVariantMap &row, const char *key)
{
    return row.value(QString::fromLatin1(key)).toString();
}

} // namespace

// Assembles the page from top to bottom: rates, profile buttons, code chips, exemptions. The row
// lists take one closure that fetches the rows and one that builds the widget for a row, so a
// change to how a row looks belongs in the second closure.
QWidget *TaxComplianceControlCenterScreen::profilesTab()
{
    QWidget *rates = live_part::rowColumn([this] { return m_lists.taxRates; }, [this](const HeldRow &rate) {
        auto *chips = new QWidget;
        auto *chipColumn = new QVBoxLayout(chips);
        chipColumn->setContentsMargins(0, 0, 0, 0);
        chipColumn->setSpacing(3);
        // Only the value 1 selects the "tax inside the price" wording; another value falls to the
        // "outside the price" wording.
        chipColumn->addWidget(chip(
            [rate] {
                return id(rate->value(QStringLiteral("price_includes_tax"))) == 1 ? tr_(QStringLiteral("باج لەناو نرخدایە"))
                                                                                  : tr_(QStringLiteral("باج لە دەرەوەی نرخە"));
            },
            [] { return ZeltoColors::blue; }));
        // A fixed mark, the same in every language.
        QWidget *system = chip([] { return QStringLiteral("SYSTEM"); }, [] { return ZeltoColors::muted; });
        chipColumn->addWidget(system);
        // The chip is created for each rate and then shown or hidden from created_by, so the
        // decision is made from the held row and not fixed when the card is built.
        live_part::add(system, [system, rate] { system->setVisible(textOf(*rate, "created_by") == QLatin1String("system")); });
        // The caption is composed inside the closure because it depends on the language as well as
        // on the row. A rate_percent of 5 reads as 5.00%, and a blank valid_to is an open end,
        // drawn as ∞. A blank authority reference is replaced by a notice that one is needed, so
        // the gap stays visible on the card.
        QWidget *frame = card(
            [this, rate] {
                const QString validTo = textOf(*rate, "valid_to").trimmed();
                const QString reference = textOf(*rate, "authority_reference").trimmed();
                return Card{percentGlyph, ZeltoColors::blue,
                            form_ui::isolated(ZeltoStoredWords::text(textOf(*rate, "tax_code"), m_state.language()) + QStringLiteral(" • ")
                                              + QString::number(n(rate->value(QStringLiteral("rate_percent"))), 'f', 2)
                                              + QLatin1Char('%')),
                            form_ui::isolated(storedWord(textOf(*rate, "direction"))) + QStringLiteral(" • ")
                                + form_ui::isolated(textOf(*rate, "valid_from")) + QStringLiteral(" → ")
                                + form_ui::isolated(validTo.isEmpty() ? QStringLiteral("∞") : validTo) + QLatin1Char('\n')
                                + (reference.isEmpty() ? tr_(QStringLiteral("ژمارەی سەرچاوەی ژمێریار پێویستە"))
                                                       : form_ui::isolated(storedWord(reference)))};
            },
            chips);
        frame->setProperty("taxRateCard", true);
        return frame;
    }, empty(QStringLiteral("هیچ ڕێژەیەک ڕێکنەخراوە")), 8);

    auto *profileButtons = new form_ui::FlowRow;
    profileButtons->add(action(0xe0af, QStringLiteral("بازرگانی"), [this] { businessProfile(); }, "taxProfileBusiness"));
    profileButtons->add(action(0xe1a1, QStringLiteral("کاڵا"), [this] { productProfile(); }, "taxProfileProduct"));
    profileButtons->add(action(0xef76, QStringLiteral("بەربوون"), [this] { addExemption(); }, "taxProfileExemption"));
    // Customer and supplier share partyProfile() and differ only in the word passed. That word is
    // a key, not a caption, so it must not be translated. The business has its own sheet.
    profileButtons->add(action(0xe7fd, QStringLiteral("کڕیار"), [this] { partyProfile(QStringLiteral("customer")); },
                               "taxProfileCustomer"));
    profileButtons->add(action(0xe558, QStringLiteral("فرۆشیار"), [this] { partyProfile(QStringLiteral("supplier")); },
                               "taxProfileSupplier"));

    QWidget *codeChips = live_part::rowFlow([this] { return m_lists.taxCodes; }, [this](const HeldRow &code) {
        return chip([this, code] {
            return ZeltoStoredWords::text(textOf(*code, "tax_code"), m_state.language()) + QStringLiteral(" • ")
                + storedWord(textOf(*code, "category"));
        },
                    [] { return ZeltoColors::purple; });
    });
    codeChips->setObjectName(QStringLiteral("taxCodeChips"));

    // The exemptions' section stands only while there are some.
    auto *exemptions = new QWidget;
    auto *exemptionColumn = new QVBoxLayout(exemptions);
    exemptionColumn->setContentsMargins(0, 0, 0, 0);
    exemptionColumn->setSpacing(8);
    // The header is placed inside the container and not handed to scrollBody() like the other
    // headers, so hiding the container removes the title together with the rows.
    exemptionColumn->addWidget(sectionHeader(QStringLiteral("تۆماری بەربوون"),
                                             QStringLiteral("کۆد، بەڵگەنامە و ماوەی کارایی دەپارێزرێن.")));
    // No empty notice is passed here, unlike for the rates, because the whole section is hidden
    // when the list has no rows.
    exemptionColumn->addWidget(live_part::rowColumn([this] { return m_lists.exemptions; }, [this](const HeldRow &exemption) {
        QWidget *frame = card([exemption] {
            const QString validTo = textOf(*exemption, "valid_to").trimmed();
            return Card{0xef76, ZeltoColors::green,
                        textOf(*exemption, "exemption_code") + QStringLiteral(" • ") + textOf(*exemption, "description"),
                        form_ui::isolated(textOf(*exemption, "certificate_no")) + QLatin1Char('\n')
                            + form_ui::isolated(textOf(*exemption, "valid_from")) + QStringLiteral(" → ")
                            + form_ui::isolated(validTo.isEmpty() ? QStringLiteral("∞") : validTo)};
        });
        frame->setProperty("taxExemptionCard", true);
        return frame;
    }, nullptr, 8));
    // Visibility is tied to the list itself, so the first exemption brings the section up and the
    // loss of the last one takes it away.
    live_part::add(exemptions, [this, exemptions] { exemptions->setVisible(!m_lists.exemptions.isEmpty()); });

    return scrollBody({sectionHeader(QStringLiteral("ڕێژەی باجی بەرواردار"),
                                     QStringLiteral("ڕێژەی پێکداچوو ڕێگری لێدەکرێت و ڕێژەی پێشوو پێش نوێ دادەخرێت."),
                                     {action(icons::glyph::add, QStringLiteral("زیادکردن [add rate]"), [this] { addRate(); },
                                             "taxAddRate", true)}),
                       rates,
                       sectionHeader(QStringLiteral("پڕۆفایلی مامەڵەی باج"),
                                     QStringLiteral("کۆدی باجی بازرگانی، کاڵا، کڕیار و فرۆشیار جیا دیاری بکە.")),
                       profileButtons,
                       sectionHeader(QStringLiteral("کۆدەکانی باج"),
                                     QStringLiteral("ستاندارد، سفر، بەربوو و دەرەوەی بوار جیا کراونەتەوە.")),
                       codeChips, exemptions});
}

// Collects a new effective rate and passes it to the service. The early return on an empty code
// list matters twice: a rate cannot be saved without a code, and the preselection below calls
// first(), which needs at least one row.
void TaxComplianceControlCenterScreen::addRate()
{
    if (isBusy() || m_lists.taxCodes.isEmpty())
        return;
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("taxRateDialog"));
    auto *content = new QWidget;
    auto *layout = new QFormLayout(content);
    auto *code = new QComboBox(content);
    code->setObjectName(QStringLiteral("rateCode"));
    fillTaxCodes(code, m_lists.taxCodes);
    // The standard code is preselected when the list has one; otherwise the first code is taken,
    // so the sheet opens with a proposal.
    const std::optional<qint64> standard = standardCodeId(m_lists.taxCodes);
    selectId(code, standard ? standard : storedId(m_lists.taxCodes.first(), QStringLiteral("id")));
    auto *rate = new QLineEdit(content);
    rate->setObjectName(QStringLiteral("rateValue"));
    form_ui::acceptNumbersOnly(rate);
    auto *direction = new QComboBox(content);
    direction->setObjectName(QStringLiteral("rateDirection"));
    // The visible text is translated while the item data holds the fixed word that goes to the
    // service. A new direction needs both, since the save closure reads only the data.
    direction->addItem(tr_(QStringLiteral("فرۆشتن + کڕین")), QStringLiteral("both"));
    direction->addItem(tr_(QStringLiteral("فرۆشتن [sales]")), QStringLiteral("sales"));
    direction->addItem(tr_(QStringLiteral("کڕین [purchase]")), QStringLiteral("purchase"));
    auto *inclusive = new QCheckBox(tr_(QStringLiteral("نرخ باجی تێدایە")), content);
    inclusive->setObjectName(QStringLiteral("rateInclusive"));
    // Read once, so the proposed day and the time used on saving come from the same moment. Opened
    // at 14:30 with tomorrow picked, the rate takes effect tomorrow at 14:30, however long the
    // sheet stayed open.
    const QDateTime now = QDateTime::currentDateTime();
    QDateEdit *from = dateRow(content, "rateFrom", now.date());
    auto *reference = new QPlainTextEdit(content);
    reference->setObjectName(QStringLiteral("rateReference"));
    // Room for two lines of text in the current font plus 16 pixels for the frame and margins, so
    // the height follows the font size.
    reference->setFixedHeight(reference->fontMetrics().lineSpacing() * 2 + 16);
    layout->addRow(tr_(QStringLiteral("کۆدی باج")), code);
    layout->addRow(tr_(QStringLiteral("ڕێژە %")), rate);
    layout->addRow(tr_(QStringLiteral("ئاراستە")), direction);
    layout->addRow(QString(), inclusive);
    layout->addRow(tr_(QStringLiteral("کارایی لە")), from);
    layout->addRow(tr_(QStringLiteral("سەرچاوەی دەسەڵات/ژمێریار")),
                   reference);
    // The save closure borrows the local widgets and the moment of opening by reference, so it
    // must not outlive this call.
    form(dialog, content, tr_(QStringLiteral("ڕێژەی باجی نوێ")),
          tr_(QStringLiteral("پاشەکەوت")), 460, [&] {
        bool ok = false;
        const double value = rate->text().trimmed().toDouble(&ok);
        const std::optional<qint64> codeId = chosenId(code);
        if (!ok || !std::isfinite(value) || !codeId)
            return false;
        // The chosen day at the time of day the sheet was opened.
        const QDateTime effective(from->date(), now.time());
        // With no data on the current item the rate applies to both directions.
        const QString chosenDirection = direction->currentData().toString().isEmpty() ? QStringLiteral("both")
                                                                                       : direction->currentData().toString();
        const bool includes = inclusive->isChecked();
        const QString authority = reference->toPlainText();
        // The widgets have been read by now, so the service call works on the values as they stood
        // at the click. The code id is dereferenced here only because the check above has refused
        // an empty choice.
        return run([&] { m_service.addEffectiveTaxRate(*codeId, chosenDirection, value, includes, effective, authority, actor()); },
            tr_(QStringLiteral("ڕێژەی باج زیاد کرا")));
    });
}

// Loads the business profile, shows it for editing and writes it back whole. The same party word,
// "business", is used for reading and saving, and the two must stay equal for the sheet to update
// what it showed.
void TaxComplianceControlCenterScreen::businessProfile()
{
    if (isBusy())
        return;
    // The stored profile is the seller identity of the e-invoices: the sheet starts from it so that
    // saving again keeps the tax number and the legal name.
    QVariantMap stored;
    try {
        stored = m_service.partyProfile(QStringLiteral("business"));
    } catch (const std::exception &error) {
        // A failed read ends here and opens no sheet. Going on with an empty map would look like a
        // first profile, and saving would then put defaults over the stored values.
        failure(error);
        return;
    }
    // The fallback serves only when there is no stored profile at all. Once one exists its fields
    // are shown as they are, so an address left blank earlier stays blank and is not refilled from
    // m_state.
    const auto storedText = [&](const char *key, const QString &fallback) {
        return stored.isEmpty() ? fallback : stored.value(QString::fromLatin1(key)).toString();
    };

    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("taxBusinessDialog"));
    auto *content = new QWidget;
    auto *layout = new QFormLayout(content);
    auto *legalName = new QLineEdit(storedText("legal_name", m_state.shopName), content);
    legalName->setObjectName(QStringLiteral("businessLegalName"));
    auto *taxNo = new QLineEdit(storedText("tax_registration_no", QString()), content);
    taxNo->setObjectName(QStringLiteral("businessTaxNo"));
    auto *status = new QComboBox(content);
    status->setObjectName(QStringLiteral("businessStatus"));
    // The item data are the registration words passed to the service; only the captions change
    // with the language.
    status->addItem(tr_(QStringLiteral("تۆمارنەکراو")), QStringLiteral("unregistered"));
    status->addItem(tr_(QStringLiteral("تۆمارکراو")), QStringLiteral("registered"));
    status->addItem(tr_(QStringLiteral("بەربوو")), QStringLiteral("exempt"));
    status->addItem(tr_(QStringLiteral("نەناسراو")), QStringLiteral("unknown"));
    selectText(status, storedText("registration_status", QStringLiteral("unregistered")), QStringLiteral("unregistered"));
    auto *code = new QComboBox(content);
    code->setObjectName(QStringLiteral("businessCode"));
    fillTaxCodes(code, m_lists.taxCodes);
    // The standard code is proposed for a first profile only. A stored profile is asked for its
    // own code, so opening and saving it does not replace that choice with the standard one.
    selectId(code, stored.isEmpty() ? standardCodeId(m_lists.taxCodes) : storedId(stored, QStringLiteral("default_tax_code_id")));
    auto *exemption = new QComboBox(content);
    exemption->setObjectName(QStringLiteral("businessExemption"));
    // The extra "none" entry lets a business be saved without an exemption.
    fillExemptions(exemption, m_lists.exemptions, tr_(QStringLiteral("نییە [none]")));
    selectId(exemption, storedId(stored, QStringLiteral("default_exemption_id")));
    auto *address = new QLineEdit(storedText("address", m_state.businessAddress), content);
    address->setObjectName(QStringLiteral("businessAddress"));
    auto *city = new QLineEdit(storedText("city", QString()), content);
    city->setObjectName(QStringLiteral("businessCity"));
    layout->addRow(tr_(QStringLiteral("ناوی یاسایی")), legalName);
    layout->addRow(tr_(QStringLiteral("ژمارەی تۆماری باج")), taxNo);
    layout->addRow(tr_(QStringLiteral("دۆخی تۆمار")), status);
    layout->addRow(tr_(QStringLiteral("کۆدی باجی بنەڕەت")), code);
    layout->addRow(tr_(QStringLiteral("بەڵگەی بەربوون")), exemption);
    layout->addRow(tr_(QStringLiteral("ناونیشان [address]")), address);
    layout->addRow(tr_(QStringLiteral("شار")), city);
    form(dialog, content, tr_(QStringLiteral("پڕۆفایلی باجی بازرگانی")),
          tr_(QStringLiteral("پاشەکەوت")), 480, [&] {
        const QString statusValue = status->currentData().toString().isEmpty() ? QStringLiteral("unregistered")
                                                                                 : status->currentData().toString();
        // This order follows the parameters of savePartyProfile(), not the rows on the sheet. Five
        // of the seven values are strings, so swapping two of them here or in the names unpacked
        // below would still compile and save, for example, the city as the address.
        const auto values = std::make_tuple(address->text(), chosenId(exemption), chosenId(code), legalName->text(), statusValue,
                                            taxNo->text(), city->text());
        return run([&] {
            const auto &[addressText, exemptionId, codeId, name, registration, number, cityText] = values;
            m_service.savePartyProfile(actor(), addressText, exemptionId, codeId, name, QStringLiteral("business"), registration,
                                       number, cityText);
        },
            tr_(QStringLiteral("پڕۆفایل پاشەکەوت کرا")));
    });
}
