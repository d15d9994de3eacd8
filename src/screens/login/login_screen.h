#pragma once

#include <QColor>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include "widgets/sections_in_turns.h"

class AppState;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

// One entry of the login screen's module catalogue.
struct _CatalogModule {
    QString icon;
    QColor accent;
    QString kuTitle, arTitle, enTitle;
    QString kuBody, arBody, enBody;

    QString title(const QString &language) const;
    QString body(const QString &language) const;
};

// The sign-in screen: the main PIN, a biometric confirmation that re-uses the last PIN, and PIN
// recovery by the registration e-mail and password. A successful sign-in emits signedIn(); the
// root window then replaces the screen by the home shell.
class LoginScreen : public QWidget
{
    Q_OBJECT

public:
    // Made as the program's first window, the screen shows its first screen (down to the sign-in
    // row) first and makes the sections below it on the next turns (PageBuild::FirstScreenFirst).
    explicit LoginScreen(AppState &state, QWidget *parent = nullptr, PageBuild build = PageBuild::Whole);
    ~LoginScreen() override;

    static const QString kBiometricPinKey;
    static QList<_CatalogModule> _modules();

    QString displayLanguage() const { return m_language; }
    bool busy() const { return m_busy; }
    bool biometricAvailable() const { return m_biometricAvailable; }
    bool biometricPinStored() const { return m_biometricPinStored; }
    // Whether sections below the first screen are still to be made; finishSections makes them now.
    bool sectionsDue() const { return m_sections->due(); }
    void finishSections() { m_sections->finish(); }

Q_SIGNALS:
    void signedIn();
    // "Full handbook": the root window pushes the in-app handbook above this screen.
    void handbookRequested();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    friend class LoginScreenBuilder;

    void _prepareBiometricLogin();
    void _login();
    void _saveBiometricCredential(const QString &pin);
    void _loginWithBiometrics();
    void _recoverPin();
    void _showModuleDetails(const _CatalogModule &entry, int number);
    void _switchLanguage(const QString &code);
    void _toggleTheme();

    // The literal of the display language (Kurdish, Arabic and English always given).
    QString t(const QString &ku, const QString &ar, const QString &en, const QString &fa = {},
              const QString &tr = {}) const;
    // t() drawn through the translating text path.
    QString shown(const QString &ku, const QString &ar, const QString &en, const QString &fa = {},
                  const QString &tr = {}) const;
    bool isRtl() const;

    void rebuild();
    void refreshSignInControls();
    // Scrolls the list just far enough that the PIN field and the sign-in button are in view.
    void bringSignInIntoView();
    QString layoutKey() const;
    int bodyWidth() const;

    QWidget *_loginPanel(QWidget *parent);
    QWidget *_securityPanel();
    QWidget *_luxuryBrandBar(bool wide, QWidget *parent);
    QWidget *_hero(bool wide, QWidget *parent);
    QWidget *_premiumAccessRail(QWidget *parent);
    QWidget *_accessCommandDeck(bool wide, QWidget *parent);
    QWidget *_introPanel(QWidget *parent);
    QWidget *_catalogExecutiveHeader(int count);
    QWidget *_catalogGrid();
    QWidget *_moduleCard(const _CatalogModule &entry, int number, int height);
    QWidget *_sectionHeading(const QString &subtitle, const QString &title);
    QWidget *_workflowPanel();
    QWidget *_ownershipFooter();
    QWidget *_statusBadge(const QString &symbol, const QString &word, const QColor &color, QWidget *parent);

    // A successful sign-in: the home shell takes this page's place.
    void _openHomeShell();

    AppState &m_state;
    QString m_language;
    // The language being left while the page is drawn in the new one (its button fades out).
    QString m_previousLanguage;
    QString m_pinText;
    bool m_busy = false;
    bool m_pinHidden = true;
    bool m_biometricAvailable = false;
    bool m_biometricPinStored = false;
    QString m_builtKey;
    bool m_signInBroughtIntoView = false;

    PageBuild m_build = PageBuild::Whole;
    SectionsInTurns *m_sections = nullptr;
    QScrollArea *m_scroll = nullptr;
    QPointer<QLineEdit> m_pinField;
    QPointer<QPushButton> m_signInButton;
    QPointer<QPushButton> m_biometricButton;
    QPointer<QPushButton> m_recoveryButton;
    QPointer<QPushButton> m_eyeButton;
};
