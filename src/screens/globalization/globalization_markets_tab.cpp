/*
 * Builds the markets and compliance tabs and runs the dialogs that change what they show. Cards
 * are drawn from the rows in m_lists, and each list item pairs a key with a state, so a card is
 * made again when its row or its active mark changes. The dialogs copy their starting values into
 * locals, let the controls edit those, and hand them to the globalization service on confirm. A
 * refused save returns false and keeps the form open; one that goes through calls refresh() so
 * that the cards are drawn from new rows. The audit check has no form: it stores a verdict and
 * redraws. Service calls and modal dialogs can outlast the screen, so these methods hold a
 * QPointer to it and test it afterwards.
 */
#include "screens/globalization/globalization_control_center_screen.h"

#include "state/app_state.h"
#include "core/i18n/zelto_i18n.h"
#include "core/theme/zelto_theme.h"
#include "screens/common/form_ui.h"
#include "screens/common/live_part.h"
#include "widgets/common.h"
#include "widgets/icon.h"
#include "widgets/page_alignment.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

using form_ui::isolated;

namespace {

// Reads a column as text. A missing column and a null value both give an empty string, so callers
// can compare or join the result without checking the row first.
QString text(const QVariantMap &row, const char *column)
{
    const QVariant value = row.value(QLatin1String(column));
    return value.isValid() && !value.isNull() ? value.toString() : QString();
}

// Picks the code badge's colour from the pack's region group. A group outside the three named
// ones, an empty one included, gets purple.
QColor regionTint(const QString &group)
{
    if (group == QLatin1String("arab"))
        return ZeltoColors::green;
    if (group == QLatin1String("iran"))
        return ZeltoColors::orange;
    if (group == QLatin1String("english"))
        return ZeltoColors::blue;
    return ZeltoColors::purple;
}

// Makes an empty, named combo box. Callers fill it, set the current index and only then connect to
// it; that order keeps the setup itself from running their change handlers.
QComboBox *combo(QWidget *parent, const char *objectName)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(objectName));
    return box;
}

// Stacks a caption over an input and returns the pair without a parent; the layout it is added to
// takes it over.
QWidget *labelledField(const QString &label, QWidget *field)
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(3);
    column->addWidget(new QLabel(label, box));
    // The combo boxes arrive as children of the dialog's content. Moving the field under the box
    // ties it to its label, so both are laid out and deleted together.
    field->setParent(box);
    column->addWidget(field);
    return box;
}

} // namespace

// ---- markets ----

QWidget *GlobalizationControlCenterScreen::marketsTab()
{
    // A card stays while its pack and the active country do; its texts follow the language.
    QWidget *cards = live_part::list([this] {
        // Without a profile the active code is empty, so the list can still be built before a
        // country has been activated.
        const QString activeCode = m_lists.profile ? m_lists.profile->countryCode : QString();
        QList<live_part::Item> items;
        for (const QVariantMap &pack : m_lists.countries) {
            const QString code = text(pack, "country_code");
            // The state holds the whole row and the active mark. When the active country moves
            // from one pack to another, the mark flips on those two cards, so they are built
            // again, while cards with an unchanged row stay. Anything else a card reads at build
            // time would have to join this state, or the card would go on showing the old value.
            items.append({code, QVariantList{pack, code == activeCode}, [this, pack] { return countryCard(pack); }});
        }
        return items;
    });
    return scrollBody(
        {headingRow([] { return tr_(QStringLiteral("Country Pack ـەکان")); },
                    [] {
                        return isolated(QStringLiteral("22")) + QLatin1Char(' ')
                             + tr_(QStringLiteral("وڵاتی عەرەبی • ئێران • بازاڕە ئینگلیزییەکان • پڕۆفایلی نێودەوڵەتی"));
                    },
                    button(0xe567, [] { return tr_(QStringLiteral("وڵاتی تایبەت")); }, "globalCustomCountry",
                           [this] { addCustomCountry(); })),
         cards});
}

// Builds one country's card. Whether it is active is fixed at build time and decides the outline,
// the badge and the button, which is why the list in marketsTab() carries the same comparison in
// its state.
QWidget *GlobalizationControlCenterScreen::countryCard(const QVariantMap &pack)
{
    const QString code = text(pack, "country_code");
    const bool active = m_lists.profile && code == m_lists.profile->countryCode;
    QWidget *frame = card(active ? ZeltoColors::green : tinted(ZeltoColors::muted, 0.45), "countryCard");
    frame->setProperty("countryCode", code);
    auto *row = new QHBoxLayout(frame);
    row->setContentsMargins(12, 10, 12, 10);
    row->addWidget(codeBadge(code, regionTint(text(pack, "region_group"))), 0, Qt::AlignTop);
    auto *column = new QVBoxLayout;
    auto *head = new QHBoxLayout;
    // The name is a live text because the card survives a language change. The code lines below
    // are plain labels: they show stored codes, which read the same in each language.
    auto *name = liveText([this, pack] { return GlobalizationService::localizedCountryName(pack, m_state.language()); },
                          frame);
    name->setObjectName(QStringLiteral("countryName"));
    QFont font = name->font();
    font.setBold(true);
    name->setFont(font);
    head->addWidget(name);
    if (active)
        head->addWidget(statusBadge([] { return tr_(QStringLiteral("چالاک [active badge]")); }, ZeltoColors::green));
    head->addStretch();
    column->addLayout(head);
    // Codes isolated whole give a label no direction of its own: each line stands under the name.
    auto *codes = new QLabel(isolated(QStringList{text(pack, "default_currency"), text(pack, "locale_tag"),
                                                  text(pack, "time_zone")}
                                          .join(QStringLiteral(" • "))),
                             frame);
    codes->setObjectName(QStringLiteral("countryCodes"));
    // The label follows the page's leading edge explicitly, since its isolated text no longer
    // tells it which side to start from.
    pageAlignment::follow(codes, Qt::AlignLeading | Qt::AlignVCenter);
    column->addWidget(codes);
    auto *standards = new QLabel(
        isolated(text(pack, "tax_jurisdiction_code") + QStringLiteral(" • ") + text(pack, "compliance_adapter_code")), frame);
    standards->setObjectName(QStringLiteral("countryStandards"));
    pageAlignment::follow(standards, Qt::AlignLeading | Qt::AlignVCenter);
    column->addWidget(standards);
    row->addLayout(column, 1);
    // The active country gets a check button with an empty handler, disabled below, so its card
    // offers no way into activateCountry(). Other cards capture a copy of their row, which stays
    // valid if m_lists is replaced by a later read.
    QPushButton *action = active
        ? button(icons::glyph::check, [] { return tr_(QStringLiteral("چالاکە")); }, "countryActive", [] {})
        : button(0xe8b8, [] { return tr_(QStringLiteral("ڕێکبخە")); }, "countryConfigure",
                 [this, pack] { activateCountry(pack); });
    action->setEnabled(!active);
    row->addWidget(action, 0, Qt::AlignVCenter);
    return frame;
}

// Opens the activation form for a pack and saves the chosen profile. The starting values come from
// the pack, except the fiscal month, which is kept from the current profile, and the base currency
// once financial data exists.
void GlobalizationControlCenterScreen::activateCountry(const QVariantMap &pack)
{
    QPointer<GlobalizationControlCenterScreen> self(this);
    bool postings = false;
    // The form opens only if the question about financial data was answered, the screen still
    // exists and there is a profile. A failed question must stop here: with postings left at
    // false, the base currency would wrongly be offered for change.
    if (!attempt([&] { postings = service().hasFinancialData(); }) || !self || !m_lists.profile)
        return;
    const GlobalBusinessProfile profile = *m_lists.profile;
    // Codes of the currencies read, in row order. The currency boxes are filled from the same
    // rows, so a position in this list is also an index in those boxes.
    QStringList active;
    for (const QVariantMap &row : m_lists.currencies)
        active << text(row, "code");

    // With postings the ledger's base currency stays. For a pack whose default is IQD and a
    // profile based on USD, postings give base USD; without postings the base becomes IQD.
    QString base = postings ? profile.baseCurrency : text(pack, "default_currency");
    // Proposes a reporting currency that differs from the base: USD, or EUR when the base is USD.
    // If the proposal is not among the currencies read, the base serves for both.
    QString reporting = base == QLatin1String("USD") ? QStringLiteral("EUR") : QStringLiteral("USD");
    if (!active.contains(reporting))
        reporting = base;
    QString language = text(pack, "default_language");
    int month = profile.fiscalYearStartMonth;
    QStringList allowed;
    // Collects the starting set in order and without duplicates. Base USD, reporting EUR and pack
    // default IQD give three codes; base IQD, reporting USD and pack default IQD give two.
    for (const QString &code : {base, reporting, text(pack, "default_currency")}) {
        if (!allowed.contains(code))
            allowed << code;
    }
    QStringList usable;
    for (const QVariantMap &row : m_lists.languagePacks) {
        // A built-in language is offered whatever its other columns say. An installed one has to
        // be both enabled and ready, so a pack that is enabled but has another status is left out.
        if (row.value(QStringLiteral("is_builtin")).toInt() == 1
            || (row.value(QStringLiteral("is_enabled")).toInt() == 1 && text(row, "status") == QLatin1String("ready")))
            usable << text(row, "code");
    }

    QDialog dialog(this);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    if (postings)
        column->addWidget(notice(0xe897, ZeltoColors::orange,
                                 [] { return tr_(QStringLiteral("Base currency قوفڵە")); },
                                 [] { return tr_(QStringLiteral("تۆماری دارایی هەیە. وڵات و دراوەکانی نیشاندان دەگۆڕێن، بەڵام بنەڕەتی دەفتەر ناگۆڕێت.")); },
                                 "baseLockedNotice"));
    QComboBox *languageBox = combo(content, "activateLanguage");
    // The visible name follows the page's language while the item data holds the code. The
    // handlers read the data, never the label, so translating a label cannot change what is saved.
    for (const QString &code : usable)
        languageBox->addItem(ZeltoI18n::languageName(code, m_state.language()), code);
    languageBox->setCurrentIndex(std::max(0, int(usable.indexOf(language))));
    column->addWidget(labelledField(tr_(QStringLiteral("زمانی ڕووکار")), languageBox));

    // Fills a currency box and selects a code by its position in `active`. Both follow the order
    // of m_lists.currencies; sorting or filtering one without the other would select the wrong
    // currency.
    const auto fillCurrencies = [&](QComboBox *box, const QString &selected) {
        for (const QVariantMap &row : m_lists.currencies)
            box->addItem(currencyLabel(row, m_state.language()), text(row, "code"));
        box->setCurrentIndex(std::max(0, int(active.indexOf(selected))));
    };
    QComboBox *baseBox = combo(content, "activateBase");
    fillCurrencies(baseBox, base);
    // Disabling the box is what enforces the lock in this form: its handler does not run through
    // the user, so `base` keeps the profile's currency up to the save.
    baseBox->setEnabled(!postings);
    column->addWidget(labelledField(tr_(QStringLiteral("دراوی بنەڕەت")), baseBox));
    QComboBox *reportingBox = combo(content, "activateReporting");
    fillCurrencies(reportingBox, reporting);
    column->addWidget(
        labelledField(tr_(QStringLiteral("دراوی ڕاپۆرت")), reportingBox));
    QComboBox *monthBox = combo(content, "activateMonth");
    for (int m = 1; m <= 12; ++m)
        monthBox->addItem(QString::number(m), m);
    // Items run from 1 to 12, so the index is the month less one: April, 4, is index 3. The clamp
    // keeps the index within 0..11 whatever number is stored.
    monthBox->setCurrentIndex(std::clamp(month, 1, 12) - 1);
    column->addWidget(labelledField(
        tr_(QStringLiteral("مانگی دەستپێکی ساڵی دارایی")),
        monthBox));
    column->addWidget(new QLabel(tr_(QStringLiteral("دراوە ڕێگەپێدراوەکان")),
                                 content));
    auto *chips = new form_ui::FlowRow(content);
    chips->setObjectName(QStringLiteral("activateChips"));
    QList<QCheckBox *> chipBoxes;
    // One chip per currency read. The chip's text is the bare code, and the lambdas below use it
    // as the key into `allowed`, so a translated or decorated caption would break the match.
    for (const QString &code : active) {
        auto *chip = new QCheckBox(code, chips);
        chip->setObjectName(QStringLiteral("chip_") + code);
        chips->add(chip);
        chipBoxes << chip;
    }
    // Chips follow the set; the base and reporting chips stay fixed.
    const auto syncChips = [&] {
        for (QCheckBox *chip : chipBoxes) {
            // These changes copy the set onto the chips. Blocking the signals keeps them from
            // coming back through the toggled handler as if the user had clicked.
            const QSignalBlocker blocker(chip);
            chip->setChecked(allowed.contains(chip->text()));
            // A chip in use as base or reporting currency cannot be unticked, which keeps both
            // codes in the allowed set. Once another currency takes over that role, the chip
            // becomes free again.
            chip->setEnabled(chip->text() != base && chip->text() != reporting);
        }
    };
    syncChips();
    for (QCheckBox *chip : chipBoxes) {
        // Keeps `allowed` in step with the user's clicks. The check before appending keeps codes
        // unique. Locals are captured by reference, which relies on the dialog running modally
        // inside this method.
        connect(chip, &QCheckBox::toggled, &dialog, [&, chip](bool on) {
            if (on && !allowed.contains(chip->text()))
                allowed << chip->text();
            if (!on)
                allowed.removeAll(chip->text());
        });
    }
    column->addWidget(chips);
    connect(languageBox, &QComboBox::currentIndexChanged, &dialog, [&](int index) {
        if (index >= 0)
            language = languageBox->itemData(index).toString();
    });
    // Changing the base adds the new code but does not drop the old one. Going from IQD to TRY
    // with USD as reporting currency turns {IQD, USD} into {IQD, USD, TRY}; TRY becomes fixed and
    // IQD can now be unticked by hand.
    connect(baseBox, &QComboBox::currentIndexChanged, &dialog, [&](int index) {
        if (index < 0)
            return;
        base = baseBox->itemData(index).toString();
        if (!allowed.contains(base))
            allowed << base;
        // Must come after `base` and `allowed` are updated, since syncChips() reads both to decide
        // which chips are ticked and which are fixed.
        syncChips();
    });
    // Works as the base handler does: the new reporting currency joins the set, and the previous
    // one stays in it until the user unticks it.
    connect(reportingBox, &QComboBox::currentIndexChanged, &dialog, [&](int index) {
        if (index < 0)
            return;
        reporting = reportingBox->itemData(index).toString();
        if (!allowed.contains(reporting))
            allowed << reporting;
        syncChips();
    });
    connect(monthBox, &QComboBox::currentIndexChanged, &dialog,
            [&](int index) { month = index < 0 ? 1 : monthBox->itemData(index).toInt(); });

    const QString title = text(pack, "country_code") + QStringLiteral(" • ")
        + GlobalizationService::localizedCountryName(pack, m_state.language());
    // Runs on confirm with the form still open. The return value decides whether it closes: false
    // keeps it, with what was chosen, and true ends it.
    runDialog(dialog, "globalActivateDialog", title, content, tr_(QStringLiteral("چالاککردن")), [&] {
        if (!self)
            return false;
        // The activation is assembled here rather than when the form opens, so it carries the
        // values the controls last wrote into the locals.
        GlobalizationService::Activation activation;
        activation.actor = actor();
        activation.allowedCurrencies = allowed;
        activation.baseCurrency = base;
        activation.countryCode = text(pack, "country_code");
        activation.fiscalYearStartMonth = month;
        activation.languageCode = language;
        activation.reportingCurrency = reporting;
        // Only a refused write leaves the form open. When the write went through but the reload
        // failed, the form still closes, because confirming again would repeat a write that is
        // already stored.
        const Written written = writeThenReload([&] { service().activateProfile(activation); });
        if (written == Written::refused || !self)
            return false;
        // The activation is spent: the sheet closes, whatever the reload gave.
        refresh();
        // The success text is for a full save. After a failed reload, writeThenReload() has
        // already said that the profile was saved, and a second message would contradict or hide
        // that. The screen is tested again because refresh() came in between.
        if (self && written == Written::saved)
            message(tr_(QStringLiteral("پڕۆفایلی وڵات بە پارێزراوی چالاک کرا.")));
        return true;
    });
}

// Opens an empty form for a country that has no pack yet. Unlike activateCountry(), it needs no
// current profile, and the text is read from the fields at the moment of saving.
void GlobalizationControlCenterScreen::addCustomCountry()
{
    QPointer<GlobalizationControlCenterScreen> self(this);
    QDialog dialog(this);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    // Makes an input and its captioned box and returns both: the caller needs the input to read
    // the text and the box to place it, as the two ISO codes share a row while other fields stand
    // alone.
    const auto field = [&](const char *name, const QString &label, bool upper = false, bool ltr = false) {
        auto *edit = new QLineEdit;
        edit->setObjectName(QString::fromLatin1(name));
        if (ltr)
            edit->setLayoutDirection(Qt::LeftToRight);
        // Turns typed letters into capitals as they are entered. textEdited fires for user edits
        // and not for setText(), so rewriting the text here does not call this handler again.
        if (upper)
            connect(edit, &QLineEdit::textEdited, edit, [edit](const QString &typed) {
                // setText() moves the cursor to the end. Restoring the position lets the user
                // correct a letter in the middle: typing q at the start of "A" gives "QA" with the
                // cursor still after the Q.
                const int cursor = edit->cursorPosition();
                edit->setText(typed.toUpper());
                edit->setCursorPosition(cursor);
            });
        return std::pair<QLineEdit *, QWidget *>(edit, labelledField(label, edit));
    };
    auto [code, codeBox] = field("countryAlpha2", QStringLiteral("ISO Alpha-2"), true, true);
    auto [iso3, iso3Box] = field("countryAlpha3", QStringLiteral("ISO Alpha-3"), true, true);
    auto *isoRow = new QHBoxLayout;
    isoRow->addWidget(codeBox);
    isoRow->addWidget(iso3Box);
    column->addLayout(isoRow);
    auto [ku, kuBox] = field("countryNameKu", tr_(QStringLiteral("ناوی کوردی")));
    auto [ar, arBox] = field("countryNameAr", tr_(QStringLiteral("ناوی عەرەبی")));
    auto [fa, faBox] = field("countryNameFa", tr_(QStringLiteral("ناوی فارسی")));
    auto [en, enBox] = field("countryNameEn", tr_(QStringLiteral("ناوی ئینگلیزی")),
                             false, true);
    for (QWidget *box : {kuBox, arBox, faBox, enBox})
        column->addWidget(box);
    QString currency = QStringLiteral("USD");
    QComboBox *currencyBox = combo(content, "countryCurrency");
    int usd = 0;
    for (const QVariantMap &row : m_lists.currencies) {
        // count() is read before the item is added, so it equals the index the item is about to
        // get. If USD is the third row, two items are present and the index is 2.
        if (text(row, "code") == currency)
            usd = currencyBox->count();
        currencyBox->addItem(currencyLabel(row, m_state.language()), text(row, "code"));
    }
    currencyBox->setCurrentIndex(usd);
    connect(currencyBox, &QComboBox::currentIndexChanged, &dialog, [&](int index) {
        if (index >= 0)
            currency = currencyBox->itemData(index).toString();
    });
    column->addWidget(labelledField(tr_(QStringLiteral("دراوی سەرەکی [default currency]")),
                                    currencyBox));
    auto [locale, localeBox] = field("countryLocale", QStringLiteral("Locale tag • en_XX"), false, true);
    auto [zone, zoneBox] = field("countryTimeZone", QStringLiteral("IANA time zone • Region/City"), false, true);
    auto [phone, phoneBox] = field("countryPhone", tr_(QStringLiteral("پێشگری تەلەفۆن")),
                                   false, true);
    for (QWidget *box : {localeBox, zoneBox, phoneBox})
        column->addWidget(box);

    runDialog(dialog, "globalCustomCountryDialog",
               tr_(QStringLiteral("Country Pack ـی تایبەت")), content,
               tr_(QStringLiteral("پاشەکەوت")), [&] {
        // The typed texts are passed on as they stand, without trimming or checks in this form.
        // What the service refuses comes back as a failure from the save below.
        GlobalizationService::CountryPack input;
        input.actor = actor();
        input.countryCode = code->text();
        input.defaultCurrency = currency;
        input.iso3 = iso3->text();
        input.localeTag = locale->text();
        input.names = {{QStringLiteral("ku"), ku->text()},
                       {QStringLiteral("ar"), ar->text()},
                       {QStringLiteral("fa"), fa->text()},
                       {QStringLiteral("en"), en->text()}};
        input.phonePrefix = phone->text();
        input.timeZone = zone->text();
        // Uses attempt() and not writeThenReload(): saving a pack is followed by a read of this
        // screen, without the application's reload that an activation needs. On failure attempt()
        // shows the error, and false keeps the typed text in the form.
        if (!self || !attempt([&] { service().saveCustomCountryPack(input); }) || !self)
            return false;
        refresh();
        if (self)
            message(tr_(QStringLiteral("Country Pack زیاد کرا.")));
        return true;
    });
}

// ---- compliance ----

QString GlobalizationControlCenterScreen::modeLabel(const QString &mode) const
{
    if (mode == QLatin1String("manual_portal"))
        return tr_(QStringLiteral("پۆرتاڵی دەستی"));
    if (mode == QLatin1String("api"))
        return tr_(QStringLiteral("پەیوەندی پشتڕاستکراو"));
    return tr_(QStringLiteral("تەنها دەرکردن"));
}

// Names a certification status in the page's language. A status outside the three tested here,
// "not_configured" included, reads as not configured.
QString GlobalizationControlCenterScreen::certificationLabel(const QString &status) const
{
    if (status == QLatin1String("export_only"))
        return tr_(QStringLiteral("تەنها دەرکردن"));
    if (status == QLatin1String("configured"))
        return tr_(QStringLiteral("ڕێکخراو"));
    if (status == QLatin1String("certified"))
        return tr_(QStringLiteral("پەسەندکراو [certified]"));
    return tr_(QStringLiteral("ڕێکنەخراو"));
}

// Lays out the compliance page from top to bottom in the order of `children`. The verdict and the
// adapters are live lists, so a redraw can add or replace them without the page being built anew.
QWidget *GlobalizationControlCenterScreen::complianceTab()
{
    QList<QWidget *> children;
    children << notice(
        icons::glyph::shield, ZeltoColors::blue, [] { return tr_(QStringLiteral("سنووری بەستەری پابەندبوون")); },
        [] {
            return tr_(QStringLiteral("کلیلی API، بڕوانامە و کلیلی تایبەت هەرگیز لە بنکەدراوە یان باکئەپدا "
                                      "هەڵناگیرێن. تەنها ئاماژەیەکی ناسنامە دەمێنێتەوە، و شێوازی API پڕۆفایلێکی "
                                      "پشتڕاستکراوی پێویستە."));
        },
        "complianceBoundary");
    auto *verify = button(icons::glyph::shield, [] { return tr_(QStringLiteral("پشکنینی Audit")); },
                          "globalVerifyAudit", [this] { verifyAudit(); });
    // The icon is set in a live part because it depends on the verdict and the theme.
    // value_or(false) shows the shield both before a first check and after a failed one; the
    // verdict notice below is what tells the two apart.
    live_part::add(verify, [this, verify] {
        const bool valid = m_auditChainValid.value_or(false);
        icons::setButtonIcon(verify, valid ? icons::glyph::verified : icons::glyph::shield, ZeltoColors::inkOnAccent, 16);
    });
    children << headingRow([] { return tr_(QStringLiteral("بەستەرەکانی پابەندبوون")); }, {}, verify);
    // The verdict of the last check, when there was one.
    children << live_part::list([this] {
        QList<live_part::Item> items;
        // No verdict means no item, so nothing is shown until a check has completed.
        if (!m_auditChainValid)
            return items;
        const bool valid = *m_auditChainValid;
        // The key is fixed and the verdict is the state: when a later check turns true into false,
        // the state differs and the notice is made again with the other colour and text.
        items.append({QStringLiteral("verdict"), valid, [this, valid] {
                          return valid ? notice(
                                             icons::glyph::verified, ZeltoColors::green,
                                             [] { return tr_(QStringLiteral("Audit chain دروستە")); },
                                             [] { return tr_(QStringLiteral("هەموو هاشێکی ڕووداوەکان بەیەکەوە بەستراون.")); },
                                             "auditVerdict")
                                       : notice(
                                             icons::glyph::warning, ZeltoColors::error,
                                             [] { return tr_(QStringLiteral("Audit chain هەڵەیە")); },
                                             [] { return tr_(QStringLiteral("داتاکان پێویستیان بە پشکنینی زیاتر هەیە.")); },
                                             "auditVerdict");
                      }});
        return items;
    });
    // Follows the same pattern as the country cards: the code is the key, and the row with its
    // current mark is the state, so saving an adapter's settings redraws its card.
    children << live_part::list([this] {
        const QString current = m_lists.profile ? m_lists.profile->complianceAdapterCode : QString();
        QList<live_part::Item> items;
        for (const QVariantMap &adapter : m_lists.adapters) {
            const QString code = text(adapter, "adapter_code");
            items.append({code, QVariantList{adapter, code == current}, [this, adapter] { return adapterCard(adapter); }});
        }
        return items;
    });
    auto *profiles = new QWidget;
    auto *rows = new QVBoxLayout(profiles);
    rows->setContentsMargins(0, 0, 0, 0);
    // The count is taken from m_lists each time the live text is asked, so it follows a new read.
    // The rows below it are fixed texts that do not depend on the data.
    rows->addWidget(dataRow([] { return tr_(QStringLiteral("کۆی پڕۆفایلەکان")); },
                            [this] { return QString::number(m_lists.documentProfiles.size()); }));
    rows->addWidget(dataRow([] { return QStringLiteral("UBL"); }, [] { return QStringLiteral("2.1"); }));
    rows->addWidget(dataRow([] { return tr_(QStringLiteral("ژمارەکردن")); },
                            [] { return tr_(QStringLiteral("هەرگیز / ساڵانە / مانگانە")); }));
    rows->addWidget(dataRow([] { return tr_(QStringLiteral("کاغەز")); },
                            [] { return QStringLiteral("A4 • LETTER • THERMAL80"); }));
    children << sectionBox([] { return tr_(QStringLiteral("پرۆفایلەکانی بەڵگەنامە")); }, profiles);
    return scrollBody(children);
}

// Builds one adapter's card. A green outline marks the adapter named by the business profile,
// which is independent of the adapter's own mode and certification.
QWidget *GlobalizationControlCenterScreen::adapterCard(const QVariantMap &adapter)
{
    const QString code = text(adapter, "adapter_code");
    const bool current = m_lists.profile && code == m_lists.profile->complianceAdapterCode;
    QWidget *frame = card(current ? ZeltoColors::green : tinted(ZeltoColors::muted, 0.45), "adapterCard");
    frame->setProperty("adapterCode", code);
    auto *row = new QHBoxLayout(frame);
    row->setContentsMargins(12, 8, 12, 8);
    // Only the "api" mode gets the green mark. "manual_portal", "export_only" and an empty mode
    // share the orange download mark.
    const bool api = text(adapter, "mode") == QLatin1String("api");
    auto *mark = inkIcon(api ? 0xe2bf : icons::glyph::download, api ? ZeltoColors::green : ZeltoColors::orange, 26, frame);
    mark->setObjectName(api ? QStringLiteral("adapterApiMark") : QStringLiteral("adapterExportMark"));
    row->addWidget(mark);
    auto *column = new QVBoxLayout;
    auto *title = new QLabel(isolated(text(adapter, "country_code") + QStringLiteral(" • ") + code), frame);
    title->setObjectName(QStringLiteral("adapterTitle"));
    pageAlignment::follow(title, Qt::AlignLeading | Qt::AlignVCenter);
    QFont font = title->font();
    font.setBold(true);
    title->setFont(font);
    column->addWidget(title);
    // This line is live because the display name passes through storedWord(), which depends on the
    // language. The title above holds codes alone and needs no update.
    auto *line = liveText(
        [this, adapter] {
            return isolated(QStringList{text(adapter, "document_standard"), text(adapter, "validation_profile"),
                                        storedWord(text(adapter, "display_name"))}
                                .join(QStringLiteral(" • ")));
        },
        frame);
    line->setWordWrap(true);
    column->addWidget(line);
    row->addLayout(column, 1);
    const QString status = text(adapter, "certification_status");
    // Green is kept for "certified"; a status such as "configured" still shows orange. The word is
    // translated first and then put in capitals, so the lookup sees it as it was stored.
    row->addWidget(statusBadge([this, status] { return ZeltoI18n::upper(storedWord(status)); },
                               status == QLatin1String("certified") ? ZeltoColors::green : ZeltoColors::orange));
    auto *configure = new QToolButton(frame);
    configure->setObjectName(QStringLiteral("adapterConfigure"));
    icons::setButtonIcon(configure, 0xe8b8, ZeltoColors::accent, 20);
    live_part::add(configure, [configure] { configure->setToolTip(tr_(QStringLiteral("ڕێکخستن [configure]"))); });
    // The handler keeps a copy of the row the card was drawn from. As the whole row is part of the
    // list's state, a changed row brings a new card, and the form opens on the values shown.
    connect(configure, &QToolButton::clicked, this, [this, adapter] { configureAdapter(adapter); });
    row->addWidget(configure);
    return frame;
}

// Asks the service to check the audit chain and stores the answer for the compliance tab to show.
void GlobalizationControlCenterScreen::verifyAudit()
{
    QPointer<GlobalizationControlCenterScreen> self(this);
    bool valid = false;
    // The answer goes into a local first. If the call fails, attempt() reports it and the verdict
    // of an earlier check stays as it was, so a failed call is not shown as a broken chain.
    if (!attempt([&] { valid = service().verifyAuditChain(); }) || !self)
        return;
    // The member has to be set before redraw(), because the button's icon and the verdict list
    // read it while they are drawn again. Index 4 is the compliance tab, selected last so that the
    // verdict comes into view.
    m_auditChainValid = valid;
    redraw();
    tabs()->setCurrentIndex(4);
}

// Opens the settings of one adapter and saves them. The two boxes write into locals as they
// change, while the text fields are read on confirm.
void GlobalizationControlCenterScreen::configureAdapter(const QVariantMap &adapter)
{
    QPointer<GlobalizationControlCenterScreen> self(this);
    // Gives a column's text, or the fallback when it is missing, null or empty, so an adapter that
    // was never set up opens with usable starting values.
    const auto orDefault = [&](const char *column, const char *fallback) {
        const QString value = text(adapter, column);
        return value.isEmpty() ? QString::fromLatin1(fallback) : value;
    };
    QString mode = orDefault("mode", "export_only");
    QString certification = orDefault("certification_status", "export_only");

    QDialog dialog(this);
    auto *content = new QWidget;
    auto *column = new QVBoxLayout(content);
    column->addWidget(notice(0xe73c, ZeltoColors::orange,
                             [] { return tr_(QStringLiteral("نهێنی هەڵناگیرێت")); },
                             [] { return tr_(QStringLiteral("تەنها ناوێکی ناسنامە لە Secure Storage یان Keychain هەڵدەگیرێت. هەرگیز کلیلی API یان کلیلی تایبەت لێرە دامەنێ.")); }));
    QComboBox *modeBox = combo(content, "adapterMode");
    const QStringList modes{QStringLiteral("export_only"), QStringLiteral("manual_portal"), QStringLiteral("api")};
    for (const QString &value : modes)
        modeBox->addItem(modeLabel(value), value);
    // The box is filled in the order of `modes`, so a position in that list is the box's index:
    // "manual_portal" selects index 1. The status box relies on `statuses` in the same way.
    modeBox->setCurrentIndex(std::max(0, int(modes.indexOf(mode))));
    connect(modeBox, &QComboBox::currentIndexChanged, &dialog, [&](int index) {
        if (index >= 0)
            mode = modeBox->itemData(index).toString();
    });
    column->addWidget(labelledField(tr_(QStringLiteral("شێواز [mode]")), modeBox));
    QComboBox *statusBox = combo(content, "adapterStatus");
    const QStringList statuses{QStringLiteral("not_configured"), QStringLiteral("export_only"),
                               QStringLiteral("configured"), QStringLiteral("certified")};
    for (const QString &value : statuses)
        statusBox->addItem(certificationLabel(value), value);
    statusBox->setCurrentIndex(std::max(0, int(statuses.indexOf(certification))));
    connect(statusBox, &QComboBox::currentIndexChanged, &dialog, [&](int index) {
        if (index >= 0)
            certification = statusBox->itemData(index).toString();
    });
    column->addWidget(
        labelledField(tr_(QStringLiteral("دۆخی پشتڕاستکردنەوە")), statusBox));
    // Adds the field to the form as it makes it, so the order of the calls below is the order on
    // the page. Input runs left to right because these are codes and addresses, even on a
    // right-to-left page.
    const auto field = [&](const char *name, const QString &label, const QString &initial) {
        auto *edit = new QLineEdit(initial);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setLayoutDirection(Qt::LeftToRight);
        column->addWidget(labelledField(label, edit));
        return edit;
    };
    QLineEdit *profile = field("adapterProfile", QStringLiteral("Validation profile • UBL-2.1 / local profile"),
                               orDefault("validation_profile", "UBL-2.1"));
    QLineEdit *endpoint = field("adapterEndpoint", QStringLiteral("Official endpoint"), text(adapter, "endpoint"));
    QLineEdit *credential = field("adapterCredential", QStringLiteral("Credential alias / reference"),
                                  text(adapter, "credential_reference"));

    const QString title = text(adapter, "country_code") + QStringLiteral(" • ") + text(adapter, "adapter_code");
    runDialog(dialog, "globalAdapterDialog", title, content,
               tr_(QStringLiteral("پشکنین و پاشەکەوت")), [&] {
        GlobalizationService::AdapterConfiguration configuration;
        configuration.actor = actor();
        configuration.adapterCode = text(adapter, "adapter_code");
        configuration.certificationStatus = certification;
        configuration.credentialReference = credential->text();
        configuration.endpoint = endpoint->text();
        configuration.mode = mode;
        configuration.validationProfile = profile->text();
        if (!self)
            return false;
        // Follows the rule of the activation form: a refused write keeps the form and its text,
        // while a stored write closes it even if the reload failed, and the success message is
        // shown only when both steps worked.
        const Written written = writeThenReload([&] { service().configureComplianceAdapter(configuration); });
        if (written == Written::refused || !self)
            return false;
        refresh();
        if (self && written == Written::saved)
            message(tr_(QStringLiteral("Compliance adapter پشکنرا و پاشەکەوت کرا.")));
        return true;
    });
}
