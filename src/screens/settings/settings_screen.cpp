/*
 * Holds the settings page's working copy of the shop profile, rates and options, and moves it
 * between AppState and the database. loadValues copies the state into the members; saveSettings
 * checks them, asks for the current PIN when a credential changes, and hands over to
 * storeSettings, which writes one batch, reloads the state and copies it back. Language, theme and
 * quick expenses skip that batch and are stored as soon as they are chosen or entered. m_saving
 * and m_processingImage keep saves and image picks from overlapping, and m_saving also stops a
 * finished reload from replacing the values being saved. Steps that may outlast the page hold a
 * QPointer to it and stop when it is null.
 */
#include "screens/settings/settings_screen.h"

#include "state/app_state.h"
#include "state/credential_checks.h"
#include "widgets/page_stack.h"
#include "core/i18n/service_messages.h"
#include "core/errors.h"
#include "core/format/format.h"
#include "core/i18n/zelto_i18n.h"
#include "core/number_text.h"
#include "core/theme/zelto_theme.h"
#include "models/cash_records.h"
#include "screens/access/access_kit.h"
#include "screens/common/placeholder_screen.h"
#include "screens/settings/account_page_frame.h"
#include "services/database/database_service.h"
#include "services/images/safe_image_upload_service.h"
#include "widgets/page_refresh.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <cmath>

using namespace access_kit;

// Seconds, from 15 minutes (900) to a day (86400). loadValues accepts a stored time only if it is
// listed here and otherwise falls back to 3600, so 3600 has to stay in the list.
const QList<int> SettingsScreen::kAutoLockChoices = {900, 1800, 3600, 14400, 86400};

namespace {

// Reads a typed number with commas taken as digit grouping, so "1,310.5" gives 1310.5. Empty or
// unreadable text gives nullopt, which lets each caller choose its own default. Zero and negative
// numbers do pass; the callers sort those out.
std::optional<double> readRate(const QString &typed)
{
    QString text = typed;
    text.remove(QLatin1Char(','));
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

bool isAccountEmail(const QString &email)
{
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(QStringLiteral("[^@\\s]+@[^@\\s]+\\.[^@\\s]+")));
    return pattern.match(email).hasMatch();
}

QString errorMessage(const std::exception &error)
{
    return ZeltoServiceMessages::forPerson(error);
}

} // namespace

SettingsScreen::SettingsScreen(AppState &state, QWidget *parent) : QWidget(parent), m_state(state)
{
    setObjectName(QStringLiteral("settingsScreen"));
    // A replaceable function rather than a direct call, so the PIN can come from elsewhere than
    // the dialog. saveSettings treats an empty function like a cancelled dialog.
    askCurrentPin = [this] { return promptForCurrentPin(); };
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // The values are loaded before the page is built from them, and m_redraw exists before the
    // connection is made because onStateChanged uses it.
    loadValues();
    buildPage();
    m_redraw = new PageRefresh(this, [this] { showPage(); });
    connect(&m_state, &AppState::changed, this, &SettingsScreen::onStateChanged);
}

// A completed reload loads every value again (typed, unsaved values are dropped) unless a save is
// running; other notifications only redraw when the language or theme changed.
void SettingsScreen::onStateChanged()
{
    // A reload is recognised by two notifications: one while loading is true, which sets
    // m_reloadSeen, and the next one with loading false, which counts as its completion.
    if (m_state.loading) {
        m_reloadSeen = true;
        return;
    }
    if (m_reloadSeen) {
        m_reloadSeen = false;
        // During a save the members still hold what is being written. storeSettings calls
        // loadValues itself once its own reload has returned.
        if (!m_saving) {
            loadValues();
            m_valuesDue = true;
            m_redraw->request();
        }
        return;
    }
    // The language and theme take effect at once wherever they were chosen; a hidden page shows
    // them when it is shown again.
    m_selectedLanguage = m_state.language();
    m_selectedTheme = m_state.themeMode;
    if (m_drawnLanguage != ZeltoI18n::language() || m_drawnLightTheme != isLightTheme)
        m_redraw->request();
}

// The dollar rate to store. Text that is no number, zero or negative becomes 1310, so a rate that
// is not positive is never written: "1,450" gives 1450, "0" and "" give 1310.
QString SettingsScreen::usdRateText(const QString &typed)
{
    const double value = readRate(typed).value_or(1310);
    return value > 0 ? core::shortestNumberText(value) : QStringLiteral("1310");
}

// As usdRateText, but with 0 as the fallback. loadValues shows a stored 0 as an empty field, and
// an empty field is stored as 0 again, so an unset rate stays unset.
QString SettingsScreen::tomanRateText(const QString &typed)
{
    const double value = readRate(typed).value_or(0);
    return value > 0 ? core::shortestNumberText(value) : QStringLiteral("0");
}

// Derives the payment method from the wallet's name and kind together, ignoring case. Needles
// match anywhere in the text and must be lower case; the first matching rule wins, so a wallet
// named "Fast FIB" is FastPay. Without a match the method is Cash.
QString SettingsScreen::walletMethod(const WalletAccount &wallet)
{
    const QString text = (wallet.name + QLatin1Char(' ') + wallet.kind).toLower();
    struct Rule
    {
        QStringList needles;
        const char *method;
    };
    static const Rule rules[] = {
        {{QStringLiteral("fast")}, "FastPay"},
        {{QStringLiteral("fib")}, "FIB"},
        {{QStringLiteral("k-card"), QStringLiteral("kcard"), QStringLiteral("key")}, "K-Card"},
    };
    for (const Rule &rule : rules) {
        for (const QString &needle : rule.needles) {
            if (text.contains(needle))
                return QString::fromLatin1(rule.method);
        }
    }
    return QStringLiteral("Cash");
}

// Picks by the language selected on this page. The parameters come as Kurdish, Arabic, English,
// Persian while pick takes Persian before English, so the last two change places here.
QString SettingsScreen::_t(const QString &ku, const QString &ar, const QString &en, const QString &fa) const
{
    return ZeltoI18n::pick(ku, ar, fa, en, {}, m_selectedLanguage);
}

// Overwrites each working value with the stored one and empties the PIN and expense fields, so
// typed text that was not saved is lost. Call it only when that is intended;
// _syncBusinessProfileEditorsFromState is the narrower choice.
void SettingsScreen::loadValues()
{
    m_shop = m_state.shopName;
    m_owner = m_state.ownerName;
    m_email = m_state.ownerEmail;
    m_phone = m_state.businessPhone;
    m_address = m_state.businessAddress;
    m_publicEmail = m_state.businessPublicEmail;
    m_website = m_state.businessWebsite;
    m_tagline = m_state.businessTagline;
    m_services = m_state.businessServices;
    m_social = m_state.businessSocialLine;
    m_logoData = m_state.businessLogoData;
    m_partnerLogos = m_state.partnerLogos;
    m_currency = m_state.currency;
    // The rate fields show whole numbers: a stored 1310.6 appears as 1311.
    m_usdRate = QString::number(std::llround(m_state.usdRate));
    m_tomanRate = m_state.tomanPerUsd > 0 ? QString::number(std::llround(m_state.tomanPerUsd)) : QString();
    m_pin.clear();
    m_expenseTitle.clear();
    m_expenseAmount.clear();
    m_selectedExpenseWalletId.reset();
    m_selectedLanguage = m_state.language();
    m_selectedTheme = m_state.themeMode;
    m_industryProfileCode = m_state.industryProfileCode;
    m_pdfLogoFit = m_state.pdfLogoFit;
    m_pdfLogoScale = m_state.pdfLogoScale;
    bool ok = false;
    // A missing setting reads as "3600". Text that is no number, or a number outside the choices
    // such as 700, also ends as 3600.
    const int stored = m_state.database.getSetting(QStringLiteral("security_auto_lock_seconds"), QStringLiteral("3600")).trimmed().toInt(&ok);
    m_autoLockSeconds = ok && kAutoLockChoices.contains(stored) ? stored : 3600;
}

// Refreshes the profile texts and logos alone. Rates, currency, PIN, expense fields, language,
// theme and PDF options are left as they are on the page.
void SettingsScreen::_syncBusinessProfileEditorsFromState()
{
    m_shop = m_state.shopName;
    m_owner = m_state.ownerName;
    m_email = m_state.ownerEmail;
    m_phone = m_state.businessPhone;
    m_address = m_state.businessAddress;
    m_publicEmail = m_state.businessPublicEmail;
    m_website = m_state.businessWebsite;
    m_tagline = m_state.businessTagline;
    m_services = m_state.businessServices;
    m_social = m_state.businessSocialLine;
    m_logoData = m_state.businessLogoData;
    m_partnerLogos = m_state.partnerLogos;
}

// Takes the focus from whichever widget of the application has it. A QLineEdit that loses focus
// with edited text emits editingFinished, so this has to happen before a step that redraws or
// leaves the page.
void SettingsScreen::dropKeyboardFocus()
{
    if (QWidget *focused = QApplication::focusWidget())
        focused->clearFocus();
}

// Blocks in a modal dialog until it is answered. Cancelling gives nullopt, while OK on an empty
// field gives an empty string; saveSettings stops silently on the first and sends the second to
// the PIN check.
std::optional<QString> SettingsScreen::promptForCurrentPin()
{
    QDialog dialog(this);
    dialog.setObjectName(QStringLiteral("currentPinDialog"));
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(label(tr_(QStringLiteral("PIN ـی ئێستا بنووسە")), &dialog, 11, true));
    auto *field = new QLineEdit(&dialog);
    field->setObjectName(QStringLiteral("currentPinField"));
    field->setEchoMode(QLineEdit::Password);
    field->setMaxLength(12);
    layout->addWidget(field);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addWidget(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return field->text();
}

void SettingsScreen::saveSettings()
{
    if (m_saving || m_processingImage)
        return;
    const QString pin = m_pin.trimmed();
    // Anchored, so the whole text must be four digits: "1234" passes, "12345" and "12a4" do not.
    // An empty PIN field means the PIN is not being changed and skips this test.
    static const QRegularExpression fourDigits(QRegularExpression::anchoredPattern(QStringLiteral("[0-9]{4}")));
    if (!pin.isEmpty() && !fourDigits.match(pin).hasMatch()) {
        showMessage(this, tr_(QStringLiteral("PIN دەبێت تەنها 4 ژمارە بێت.")));
        return;
    }
    const QString email = m_email.trimmed().isEmpty() ? m_state.ownerEmail : m_email.trimmed();
    const bool emailChanged = email.trimmed().toLower() != m_state.ownerEmail.trimmed().toLower();
    if (emailChanged && !isAccountEmail(email.trimmed().toLower())) {
        showMessage(this, tr_(QStringLiteral("ئیمەیڵێکی دروست بنووسە.")));
        return;
    }
    // The recovery e-mail and the sign-in PIN change only with the current PIN, hashed beside the
    // window while the save button waits.
    if (!pin.isEmpty() || emailChanged) {
        const std::optional<QString> current = askCurrentPin ? askCurrentPin() : std::nullopt;
        if (!current)
            return;
        // Set before the check starts, since its answer comes through a callback and a second save
        // must not begin meanwhile. Each outcome has to end the saving state: storeSettings does
        // so on acceptance, the callback itself otherwise.
        showSaving();
        credential_checks::checkSecurityPin(m_state, *current, /*manager=*/false, this,
                                            [this, pin, email](bool accepted, std::exception_ptr error) {
                                                if (accepted) {
                                                    storeSettings(pin, email);
                                                    return;
                                                }
                                                m_saving = false;
                                                showPage();
                                                // A refusal without an error means the PIN was
                                                // wrong; with an error the check itself failed, and
                                                // the person is told that nothing was saved.
                                                if (!error) {
                                                    showMessage(this, tr_(QStringLiteral("PIN ـەکە هەڵەیە. تکایە دووبارە هەوڵ بدە.")));
                                                    return;
                                                }
                                                try {
                                                    std::rethrow_exception(error);
                                                } catch (const std::exception &failure) {
                                                    showMessage(this, notSavedText() + errorMessage(failure));
                                                }
                                            });
        return;
    }
    showSaving();
    storeSettings(pin, email);
}

// Sets the flag and changes the button in place without redrawing the page. Nothing here undoes
// it: callers clear m_saving and call showPage when they finish.
void SettingsScreen::showSaving()
{
    m_saving = true;
    if (auto *button = findChild<QPushButton *>(QStringLiteral("saveSettingsButton"))) {
        button->setEnabled(false);
        button->setText(tr_(QStringLiteral("پاشەکەوت دەکرێت...")));
    }
}

QString SettingsScreen::notSavedText() const
{
    return _t(QStringLiteral("ڕێکخستنەکان پاشەکەوت نەکران: "), QStringLiteral("تعذر حفظ الإعدادات: "),
              QStringLiteral("Settings could not be saved: "), QStringLiteral("تنظیمات ذخیره نشد: "));
}

// Writes the page in two stages with separate failures. If the batch fails, the typed values, the
// new PIN included, stay on the page for another try. If only the reload fails, the settings are
// already stored and the message says so. Expects m_saving to be set by showSaving.
void SettingsScreen::storeSettings(const QString &pin, const QString &email)
{
    QPointer<SettingsScreen> guard(this);
    // Everything the page stores goes in one settings batch: all of it or, on a failure, none.
    try {
        // Used for the owner and shop names, where a blank field keeps the current name. Phone,
        // address and the other profile texts are stored as typed, so blanking those clears them.
        const auto orCurrent = [](const QString &typed, const QString &current) {
            return typed.trimmed().isEmpty() ? current : typed.trimmed();
        };
        AppState::SettingsBatch batch = m_state.businessProfileSettings(
            orCurrent(m_owner, m_state.ownerName), email, orCurrent(m_shop, m_state.shopName), m_phone.trimmed(),
            m_address.trimmed(), m_logoData, m_publicEmail.trimmed(), m_website.trimmed(), m_tagline.trimmed(),
            m_services.trimmed(), m_social.trimmed(), SafeImageUploadService::sanitizePartnerLogos(m_partnerLogos),
            m_industryProfileCode);
        batch.append({
            {QStringLiteral("currency"), format::normalizeCurrency(m_currency.trimmed())},
            {QStringLiteral("app_language"), m_selectedLanguage},
            {QStringLiteral("app_theme_mode"), m_selectedTheme},
            {QStringLiteral("usd_rate"), usdRateText(m_usdRate)},
            {QStringLiteral("toman_per_usd"), tomanRateText(m_tomanRate)},
            {QStringLiteral("pdf_logo_fit"), m_pdfLogoFit},
            {QStringLiteral("pdf_logo_scale"), QString::number(m_pdfLogoScale, 'f', 2)},
            {QStringLiteral("security_auto_lock_seconds"), QString::number(m_autoLockSeconds)},
        });
        // Added to the same batch, so a new PIN and a new e-mail are stored together or not at
        // all.
        if (!pin.isEmpty())
            batch.append(m_state.securityPinSettings(pin));
        m_state.database.saveSettingsBatch(batch);
    } catch (const std::exception &error) {
        if (!guard)
            return;
        m_saving = false;
        showPage();
        showMessage(this, notSavedText() + errorMessage(error));
        return;
    }
    m_pin.clear();
    std::optional<QString> reloadFailure;
    // In its own try block because the batch is already written: an error from here on must not be
    // reported as a failed save.
    try {
        m_state.reload();
    } catch (const std::exception &error) {
        reloadFailure = errorMessage(error);
    }
    if (!guard)
        return;
    // Cleared only after the reload, so that onStateChanged leaves the values alone until
    // loadValues runs here.
    m_saving = false;
    loadValues();
    showPage();
    if (reloadFailure)
        showMessage(this, _t(QStringLiteral("ڕێکخستنەکان پاشەکەوت کران، بەڵام نوێکردنەوەی پەڕە سەرکەوتوو نەبوو: "),
                             QStringLiteral("تم حفظ الإعدادات، لكن تعذر تحديث الصفحة: "),
                             QStringLiteral("The settings were saved, but the page could not be refreshed: "),
                             QStringLiteral("تنظیمات ذخیره شد، اما صفحه بهروز نشد: "))
                              + *reloadFailure);
    else
        showMessage(this, tr_(QStringLiteral("ڕێکخستنەکان پاشەکەوت کران")));
}

// Puts the picked image in m_logoData only; it reaches the database with the next save.
// m_processingImage blocks saving and further picks until the picker returns. A cancelled pick
// changes nothing and shows no message.
void SettingsScreen::pickBusinessLogo()
{
    if (m_processingImage || m_saving)
        return;
    dropKeyboardFocus();
    m_processingImage = true;
    showPage();
    QPointer<SettingsScreen> guard(this);
    std::optional<QString> message;
    try {
        const SafeImageResult result = SafeImageUploadService::pickMainLogo();
        // The page may have been closed while the picker was open, so no member may be touched
        // before this test.
        if (!guard)
            return;
        if (!result.cancelled) {
            if (result.dataUri)
                m_logoData = *result.dataUri;
            else
                message = result.message ? *result.message : tr_(QStringLiteral("وێنەکە نەتوانرا ئامادە بکرێت."));
        }
    } catch (const std::exception &) {
        if (!guard)
            return;
        message = tr_(QStringLiteral("Upload ـی وێنە تەواو نەبوو، بەڵام بەرنامەکە پارێزراوە."));
    }
    m_processingImage = false;
    showPage();
    if (message)
        showMessage(this, *message);
}

void SettingsScreen::pickPartnerLogos()
{
    if (m_processingImage || m_saving)
        return;
    if (m_partnerLogos.size() >= SafeImageUploadService::partnerLogoMaxCount) {
        showMessage(this, tr_(QStringLiteral("سنووری 24 لوگۆ پڕ بووە.")));
        return;
    }
    dropKeyboardFocus();
    m_processingImage = true;
    showPage();
    QPointer<SettingsScreen> guard(this);
    std::optional<QString> message;
    try {
        // Asks for no more images than there is room for: with a limit of 24 and 20 logos present,
        // the picker is given 4.
        const SafeImageBatchResult result =
            SafeImageUploadService::pickPartnerLogos(SafeImageUploadService::partnerLogoMaxCount - int(m_partnerLogos.size()));
        if (!guard)
            return;
        if (!result.cancelled) {
            if (!result.dataUris.isEmpty())
                m_partnerLogos = SafeImageUploadService::sanitizePartnerLogos(m_partnerLogos + result.dataUris);
            // Taken whether or not images arrived, so a batch that was accepted in part can both
            // add logos and show a message.
            message = result.message;
        }
    } catch (const std::exception &) {
        if (!guard)
            return;
        message = tr_(QStringLiteral("کێشەی upload ڕوویدا، بەڵام هیچ داتایەک تێکنەچوو."));
    }
    m_processingImage = false;
    showPage();
    if (message)
        showMessage(this, *message);
}

// The tile's click has returned before the choice is applied.
void SettingsScreen::selectLanguage(const QString &code)
{
    if (code == m_selectedLanguage)
        return;
    dropKeyboardFocus();
    QMetaObject::invokeMethod(this, [this, code] {
        // Tested again because two quick taps can queue the same code twice; the second call then
        // finds it already selected. Queued calls are dropped by Qt if the page is destroyed
        // first.
        if (code == m_selectedLanguage)
            return;
        ZeltoI18n::setLanguage(code);
        m_selectedLanguage = code;
        storeChoice([this, code] { m_state.setAppLanguage(code); });
    }, Qt::QueuedConnection);
}

void SettingsScreen::selectThemeMode(const QString &mode)
{
    if (mode == m_selectedTheme)
        return;
    QMetaObject::invokeMethod(this, [this, mode] {
        if (mode == m_selectedTheme)
            return;
        m_selectedTheme = mode;
        storeChoice([this, mode] { m_state.setAppThemeMode(mode); });
    }, Qt::QueuedConnection);
}

// Runs the store step and makes sure the page shows the result. If storing already led to a
// redraw, m_drawings has moved on and the page is not drawn twice. After a failure the message
// comes first and the page is still brought up to date.
void SettingsScreen::storeChoice(const std::function<void()> &store)
{
    const int drawn = m_drawings;
    try {
        store();
    } catch (const std::exception &error) {
        showMessage(this, errorMessage(error));
    }
    if (m_drawings == drawn)
        showPage();
}

// Ignores an index outside the list. The removal stays on the page until the settings are saved.
void SettingsScreen::removePartnerLogoAt(int index)
{
    if (index < 0 || index >= m_partnerLogos.size())
        return;
    m_partnerLogos.removeAt(index);
    showPage();
}

// Records an expense paid from the chosen wallet. The amount is typed in the wallet's currency and
// compared with the balance in that currency; it is converted by the rate only when stored.
void SettingsScreen::addExpense()
{
    QString typed = m_expenseAmount;
    typed.remove(QLatin1Char(','));
    bool ok = false;
    double amount = typed.trimmed().toDouble(&ok);
    // Unreadable text becomes 0 and so meets the same refusal as a zero or negative amount.
    if (!ok || !std::isfinite(amount))
        amount = 0;
    const QString title = m_expenseTitle.trimmed();
    if (title.isEmpty() || amount <= 0) {
        showMessage(this, tr_(QStringLiteral("ناوی خەرجی و بڕی پارەی دروست بنووسە")));
        return;
    }
    const std::optional<WalletAccount> wallet = chosenExpenseWallet();
    if (!wallet) {
        showMessage(this, tr_(QStringLiteral("سەرەتا والێتێک دروست بکە بۆ پارەدانی خەرجی.")));
        return;
    }
    // Reads the wallet's id without a test, so chosenExpenseWallet must return a wallet that has
    // one. A wallet with no recorded balance counts as 0 and refuses the expense.
    const double balance = m_state.walletBalances.value(*wallet->id, 0);
    if (amount > balance) {
        showMessage(this, _t(QStringLiteral("باڵانسی ") + wallet->name + QStringLiteral(" بۆ ئەم خەرجییە بەس نییە."),
                             QStringLiteral("رصيد ") + wallet->name + QStringLiteral(" غير كافٍ لهذا المصروف."),
                             QStringLiteral("The balance of ") + wallet->name + QStringLiteral(" is insufficient for this expense."),
                             QStringLiteral("موجودی ") + wallet->name + QStringLiteral(" برای این هزینه کافی نیست.")));
        return;
    }
    const QString method = walletMethod(*wallet);
    const double rate = format::baseRateForCurrency(wallet->currency, m_state.tomanPerUsd, m_state.usdRate);
    // Written as a negated comparison so that a NaN rate is refused along with zero and negative
    // ones.
    if (!(rate > 0)) {
        showMessage(this, tr_(QStringLiteral("نرخی")) + QLatin1Char(' ') + wallet->currency + QLatin1Char(' ')
                              + tr_(QStringLiteral("دیاری نەکراوە.")));
        return;
    }
    ExpenseInput input;
    input.category = QStringLiteral("گشتی");
    input.currency = wallet->currency;
    input.note = QStringLiteral("[گشتی • ") + method + QStringLiteral(" • ") + wallet->name + QLatin1Char(']');
    input.paymentMethod = method;
    input.title = title;
    // Stored converted, with the rate beside it: 10 at a rate of 1310 is stored as 13100, and
    // dividing by exchangeRate gives the typed amount back.
    input.amount = amount * rate;
    input.exchangeRate = rate;
    input.walletId = wallet->id;
    QPointer<SettingsScreen> guard(this);
    try {
        m_state.database.addExpense(input);
    } catch (const std::exception &error) {
        if (guard)
            showMessage(this, errorMessage(error));
        return;
    }
    // Cleared once the expense is stored and before the reload, so a failed reload does not leave
    // the fields filled for the same expense to be added twice. A failed addExpense returns
    // earlier and keeps them.
    m_expenseTitle.clear();
    m_expenseAmount.clear();
    try {
        m_state.reload();
    } catch (const std::exception &error) {
        if (guard)
            showMessage(this, tr_(QStringLiteral("خەرجی زیاد کرا")) + QStringLiteral(" • ") + errorMessage(error));
        return;
    }
    if (guard)
        showMessage(this, tr_(QStringLiteral("خەرجی زیاد کرا")));
}

// Builds a page, pushes it on the page stack and, if reloadAfter is set, reloads the state once
// that page is destroyed. syncBusinessProfileAfter has an effect only together with reloadAfter. A
// failure to open is shown as a message and leaves this page in place.
void SettingsScreen::_openAccountPage(const std::function<QWidget *()> &builder, const QString &title, bool reloadAfter,
                                      bool syncBusinessProfileAfter, bool wrap)
{
    if (m_saving)
        return;
    dropKeyboardFocus();
    const auto failed = [this](const QString &reason) {
        showMessage(this, _t(QStringLiteral("نەتوانرا بەشەکە بکرێتەوە: "), QStringLiteral("تعذر فتح القسم: "),
                             QStringLiteral("Could not open the section: "), QStringLiteral("بخش باز نشد: "))
                              + reason);
    };
    QWidget *page = nullptr;
    try {
        // Looked up before the builder runs, so no content is created when there is no stack to
        // put it on.
        PageStack *navigator = PageStack::of(this);
        if (!navigator)
            throw StateError(QStringLiteral("No page stack"));
        QWidget *content = builder();
        // A section not built yet brings no title bar of its own: frame it so the owner can go back.
        if (!wrap && qobject_cast<PlaceholderScreen *>(content))
            wrap = true;
        page = wrap ? new AccountPageFrame(title, content) : content;
        page->setObjectName(page->objectName().isEmpty() ? QStringLiteral("accountPage") : page->objectName());
        navigator->push(page);
    } catch (const std::exception &error) {
        // Still null if the stack was missing or the builder threw, and deleting null does
        // nothing.
        delete page;
        failed(errorMessage(error));
        return;
    }
    QPointer<SettingsScreen> guard(this);
    // Destruction of the page is the sign that the person has come back. The guard is tested again
    // after the reload, since its notifications may have closed this page too.
    connect(page, &QObject::destroyed, this, [this, guard, reloadAfter, syncBusinessProfileAfter, failed] {
        if (!guard || !reloadAfter)
            return;
        try {
            m_state.reload();
        } catch (const std::exception &error) {
            if (guard)
                failed(errorMessage(error));
            return;
        }
        if (!guard)
            return;
        if (syncBusinessProfileAfter)
            _syncBusinessProfileEditorsFromState();
        showPage();
    });
}
