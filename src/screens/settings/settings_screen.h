#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class AppState;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;
class PageRefresh;
class ZeltoBrandLogo;
namespace access_kit {
class TwoLineEdit;
}
struct WalletAccount;

// The owner's account and business settings page (home-shell page 10).
class SettingsScreen : public QWidget
{
    Q_OBJECT

public:
    explicit SettingsScreen(AppState &state, QWidget *parent = nullptr);

    static const QList<int> kAutoLockChoices;
    // "1,475" → "1475.0"; unreadable → 1310.0; 0 or below → "1310".
    static QString usdRateText(const QString &typed);
    // Unreadable, 0 or below → "0".
    static QString tomanRateText(const QString &typed);
    // The payment method a wallet pays with: "FastPay", "FIB", "K-Card" or "Cash", from its name and kind.
    static QString walletMethod(const WalletAccount &wallet);

    void saveSettings();
    void pickBusinessLogo();
    void pickPartnerLogos();
    void removePartnerLogoAt(int index);
    // The language tile and the appearance option: applied and stored as soon as the click has
    // returned (from the event loop), so the page is drawn anew with nothing of it still running.
    void selectLanguage(const QString &code);
    void selectThemeMode(const QString &mode);
    void addExpense();
    // Pushes a section page above the home shell; when it is closed, reloads the application state
    // (when asked) and refreshes the page.
    void _openAccountPage(const std::function<QWidget *()> &builder, const QString &title, bool reloadAfter = true,
                          bool syncBusinessProfileAfter = false, bool wrap = false);
    void _syncBusinessProfileEditorsFromState();

    bool saving() const { return m_saving; }
    bool processingImage() const { return m_processingImage; }
    int autoLockSeconds() const { return m_autoLockSeconds; }
    QStringList partnerLogos() const { return m_partnerLogos; }
    QString businessLogoData() const { return m_logoData; }
    std::optional<qint64> selectedExpenseWalletId() const { return m_selectedExpenseWalletId; }

    // Asks for the current sign-in PIN before a PIN or e-mail change; nothing when cancelled.
    std::function<std::optional<QString>()> askCurrentPin;

private:
    void loadValues();
    void onStateChanged();
    // The page is made once; showPage() draws the values, the language and the theme into it.
    void buildPage();
    void showPage();
    // Stores a language or theme choice; the page is shown anew once, if the store did not.
    void storeChoice(const std::function<void()> &store);
    QString _t(const QString &ku, const QString &ar, const QString &en, const QString &fa) const;
    // The same words, picked for the page's language each time the page is shown.
    std::function<QString()> picked(const QString &ku, const QString &ar, const QString &en, const QString &fa) const;
    // A labelled line edit showing the value (and typing into it), with a caption and a unit.
    QLineEdit *editor(QWidget *parent, QVBoxLayout *layout, const char *name, const std::function<QString()> &labelText,
                      QString *value, const std::function<QString()> &caption = {},
                      const std::function<QString()> &suffix = {});
    // A labelled input two lines high (an address, a description) showing the value, with a caption.
    access_kit::TwoLineEdit *twoLineEditor(QWidget *parent, QVBoxLayout *layout, const char *name,
                                           const std::function<QString()> &labelText, QString *value,
                                           const std::function<QString()> &caption = {});
    std::optional<QString> promptForCurrentPin();
    // The save button busy; the page stored in one batch once the PIN (if asked) has opened.
    void showSaving();
    void storeSettings(const QString &pin, const QString &email);
    QString notSavedText() const;
    QList<WalletAccount> expenseWallets() const;
    std::optional<WalletAccount> chosenExpenseWallet() const;
    void dropKeyboardFocus();

    void buildHero(QWidget *content, QVBoxLayout *layout);
    void buildSupplierReceipts(QWidget *content, QVBoxLayout *layout);
    void buildBusinessIdentity(QWidget *content, QVBoxLayout *layout);
    void buildInvoiceIdentity(QWidget *content, QVBoxLayout *layout);
    void buildLanguage(QWidget *content, QVBoxLayout *layout);
    void buildAppearance(QWidget *content, QVBoxLayout *layout);
    void buildCurrency(QWidget *content, QVBoxLayout *layout);
    void buildSecurity(QWidget *content, QVBoxLayout *layout);
    void buildSaveButton(QWidget *content, QVBoxLayout *layout);
    void buildQuickExpense(QWidget *content, QVBoxLayout *layout);
    void fillQuickExpenseWallet();
    void fillPartnerLogos(QWidget *holder);
    void buildSoldItems(QWidget *content, QVBoxLayout *layout);
    void buildCreditNotes(QWidget *content, QVBoxLayout *layout);
    void buildProgramUpdate(QWidget *content, QVBoxLayout *layout);
    void buildDataProtection(QWidget *content, QVBoxLayout *layout);

    AppState &m_state;
    QString m_shop, m_owner, m_email, m_phone, m_address, m_publicEmail, m_website, m_tagline, m_services, m_social;
    QString m_logoData;
    QStringList m_partnerLogos;
    QString m_currency, m_usdRate, m_tomanRate, m_pin;
    QString m_expenseTitle, m_expenseAmount;
    std::optional<qint64> m_selectedExpenseWalletId;
    bool m_saving = false;
    bool m_processingImage = false;
    bool m_showPin = false;
    QString m_selectedLanguage;
    QString m_selectedTheme;
    QString m_industryProfileCode;
    QString m_pdfLogoFit;
    double m_pdfLogoScale = 0.92;
    int m_autoLockSeconds = 3600;

    // What the page was last drawn with, and whether a reload of the state is under way.
    QString m_drawnLanguage;
    bool m_drawnLightTheme = true;
    // Values loaded again since the page was last drawn.
    bool m_valuesDue = false;
    QWidget *m_appearance = nullptr;
    bool m_reloadSeen = false;
    // Shows the page anew for a reload, a language or a theme change; a hidden page when next shown.
    PageRefresh *m_redraw = nullptr;
    int m_drawings = 0;
    // What the quick-expense wallet card shows.
    QString m_walletCardKey;

    QPointer<QScrollArea> m_content;
    QPointer<ZeltoBrandLogo> m_logoPreview;
    QPointer<QWidget> m_walletCardHolder;
};
