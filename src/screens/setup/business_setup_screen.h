#pragma once

#include <QColor>
#include <QList>
#include <QBoxLayout>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "widgets/sections_in_turns.h"

#include <functional>
#include <map>

class AppState;
class SignupBackground;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QBoxLayout;
class QVBoxLayout;

// The first-run registration of the owner account, the login PIN and the business identity.
// Completing it stores everything in one settings batch and hands over to the login screen.
class BusinessSetupScreen : public QWidget
{
    Q_OBJECT

public:
    // Made as the program's first window, the page shows its top sections first and makes the
    // ones below them on the next turns (PageBuild::FirstScreenFirst), until it is whole once.
    explicit BusinessSetupScreen(AppState &state, QWidget *parent = nullptr, PageBuild build = PageBuild::Whole);

    AppState &state;

    // Checks the form and starts the completion, whose hashing runs beside the window: the page
    // stays drawn as saving until the registration is stored and the login replaces it.
    void submit();
    void restoreExistingBusiness();
    void pickLogo();
    void pickPartnerLogos();
    void removePartnerLogoAt(int index);
    int _setupCompletedSteps() const;
    static bool _validEmail(const QString &text);
    // Completed steps × 100 / 8, halves up.
    static int readinessPercent(int completedSteps);
    // A readiness percentage as the page writes it in every language: the digits and "%".
    static QString percentShown(int percent) { return QString::number(percent) + QLatin1Char('%'); }
    // The completed steps as a fraction of the eight.
    double _setupProgress() const { return _setupCompletedSteps() / 8.0; }

    // The text of the screen's language; Turkish comes from the screen's own table.
    QString t(const QString &ku, const QString &ar, const QString &en, const QString &fa = {}) const;
    static QString _turkishText(const QString &english);
    bool isTurkish() const { return m_language == QLatin1String("tr"); }
    QString language() const { return m_language; }
    bool saving() const { return _saving; }
    // The screen's wide layout: the page offers at least 980 to its content.
    bool wide() const;
    // Whether sections below the first screen are still to be made; finishSections makes them now.
    bool sectionsDue() const { return m_sections->due(); }
    void finishSections() { m_sections->finish(); }

Q_SIGNALS:
    // The registration (or a restore) finished: the login screen takes over.
    void setupCompleted();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();
    void refreshLive();
    void _switchLanguage(const QString &code);
    // Stores the dark theme the page opens in, unless a theme was stored meanwhile.
    void storeOpeningTheme();
    // The catalogue's form of a Kurdish key in the screen's language.
    QString phrase(const QString &key) const;
    QString shown(const QString &ku, const QString &ar, const QString &en, const QString &fa = {}) const;
    // A fixed label: as written, or its Turkish form in Turkish.
    QString fixedLabel(const QString &label, const QString &turkish) const;
    QString layoutKey() const;
    void applyMargins();
    void markRightToLeftParagraphs(QWidget *root);
    // The width of the page inside its scroll bar.
    int availableWidth() const;
    // The width the page offers to its sections (at most 1480).
    int contentWidth() const;
    // A type size for the screen's language (Persian is drawn 1.14 times larger).
    double pt(double size) const { return m_language == QLatin1String("fa") ? size * 1.14 : size; }
    bool lightTheme() const;
    // Registers a display that follows the completed steps; it runs now and on every refresh.
    void live(std::function<void(int steps)> update);
    void openHandbook();

    // Hero, command bar, language gateway, control rail and trust strip.
    QWidget *_languageGateway(bool wide);
    QWidget *_languageChoice(const QString &code, const QString &nativeName, const QString &badge, QWidget *parent);
    QWidget *_premiumCommandBar(bool wide);
    QWidget *_commandBadge(char16_t icon, const QString &text, const QColor &accent, QWidget *parent);
    QWidget *_hero(bool wide);
    QWidget *_heroNarrative(bool wide, QWidget *parent);
    QWidget *_heroSignal(char16_t icon, const QString &text, const QColor &accent, QWidget *parent);
    QWidget *_heroConsole(QWidget *parent);
    QWidget *_consoleMetric(const char *name, const QString &value, const QString &text, char16_t icon, const QColor &accent,
                            QWidget *parent);
    QWidget *_themeControl(QWidget *parent);
    QWidget *_step(const QString &number, const QString &text, std::function<bool(int)> highlighted, QWidget *parent);
    QWidget *_enterpriseControlRail(bool wide);
    QWidget *_signupTrustStrip();

    // Product story panels, catalogue showcase and readiness bar.
    QWidget *_setupReadinessBar();
    QWidget *_platformStory(bool wide);
    QWidget *_professionalCatalogShowcase();
    QWidget *_premiumManifesto();
    QWidget *_operatingArchitecture();
    QWidget *_capabilityDeck();
    QWidget *_onboardingJourney();
    QWidget *_registrationHeader();
    QWidget *_eyebrow(char16_t icon, const QString &text, bool latin = false, QWidget *parent = nullptr);
    QWidget *_statusBadge(char16_t icon, const QString &text, const QColor &color, bool latin = false,
                         QWidget *parent = nullptr);
    QWidget *_storyChip(char16_t icon, const QString &text);
    QWidget *_previewMetric(const QString &number, const QString &text, char16_t icon, const QColor &color);
    QWidget *_panel(char16_t icon, const QString &title, const QString &subtitle);
    QWidget *_identityPanel();
    QWidget *_accountPanel();
    // A labelled input of one line, with a leading icon when one is given.
    QLineEdit *input(QWidget *parent, QVBoxLayout *layout, const char *name, const QString &labelText, QString *field,
                     bool redraw, char16_t icon = 0);
    // A labelled input two lines high (an address, a description), with its leading icon.
    QWidget *twoLineInput(QWidget *parent, QVBoxLayout *layout, const char *name, const QString &labelText, QString *field,
                          bool redraw, char16_t icon);
    // The opening cash of the cashboxes (business_setup_opening_cash.cpp): the step, whether what
    // was typed reads as amounts, and storing it once the business exists (the error text, or
    // empty when every amount was stored).
    QWidget *_openingCashStep(QWidget *parent);
    bool _openingCashValid() const;
    QString _applyOpeningCash();
    // What follows a stored registration: the opening cash, the message and the login.
    void _finishSetup();

    QString m_language;
    // The language a switch comes from, while the page is rebuilt for the new one.
    QString m_previousLanguage;
    QString _ownerName, _email, _password, _confirmPassword, _pin, _confirmPin;
    QString _businessName, _phone, _address, _publicEmail, _website, _tagline, _services, _socialLine;
    QString _logoData;
    QStringList _partnerLogos;
    // Typed opening cash per cashbox id; a node map, so the fields keep their addresses.
    std::map<qint64, QString> _openingCash;
    bool _saving = false;
    bool _pickingImage = false;
    bool _showPassword = false;
    QString m_builtKey;
    // The page opens in the dark theme before the state has stored it (after the first frame).
    bool m_opensDark = false;

    PageBuild m_build = PageBuild::Whole;
    SectionsInTurns *m_sections = nullptr;
    QScrollArea *m_scroll = nullptr;
    QPointer<QVBoxLayout> m_column;
    QPointer<QBoxLayout> m_formLayout;
    SignupBackground *m_background = nullptr;
    QList<std::function<void(int)>> m_live;
    QPointer<QLabel> m_countLine;
    QPointer<QLabel> m_statusTitle;
    QPointer<QLabel> m_statusLine;
    QPointer<QWidget> m_statusBox;
    QPointer<QPushButton> m_saveButton;
    QPointer<QPushButton> m_restoreButton;
    QPointer<QPushButton> m_logoButton;
    QPointer<QPushButton> m_addLogosButton;
    QPointer<QLabel> m_statusIcon;
    QList<QPointer<QPushButton>> m_removeLogoButtons;
    QList<QPointer<QLineEdit>> m_passwordFields;
};
