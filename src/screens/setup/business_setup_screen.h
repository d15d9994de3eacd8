#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

class AppState;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

// The first-run registration of the owner account, the login PIN and the business identity.
// Completing it stores everything in one settings batch and hands over to the login screen.
class BusinessSetupScreen : public QWidget
{
    Q_OBJECT

public:
    explicit BusinessSetupScreen(AppState &state, QWidget *parent = nullptr);

    AppState &state;

    void submit();
    void restoreExistingBusiness();
    void pickLogo();
    void pickPartnerLogos();
    void removePartnerLogoAt(int index);
    int _setupCompletedSteps() const;
    static bool _validEmail(const QString &text);
    // Completed steps × 100 / 8, halves up.
    static int readinessPercent(int completedSteps);

    // The text of the screen's language; Turkish comes from the screen's own table.
    QString t(const QString &ku, const QString &ar, const QString &en, const QString &fa = {}) const;
    static QString _turkishText(const QString &english);
    QString language() const { return m_language; }
    bool saving() const { return _saving; }

Q_SIGNALS:
    // The registration (or a restore) finished: the login screen takes over.
    void setupCompleted();
    // The in-app handbook is asked for.
    void handbookRequested();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuild();
    void refreshLive();
    void _switchLanguage(const QString &code);
    QString shown(const QString &ku, const QString &ar, const QString &en, const QString &fa = {}) const;
    bool wide() const;

    QWidget *_languageGateway();
    QWidget *_premiumCommandBar();
    QWidget *_hero();
    QWidget *_setupReadinessBar();
    QWidget *_professionalCatalogShowcase();
    QWidget *_registrationHeader();
    QWidget *_panel(const QString &icon, const QString &title, const QString &subtitle);
    QWidget *_identityPanel();
    QWidget *_accountPanel();
    QLineEdit *input(QWidget *parent, QVBoxLayout *layout, const char *name, const QString &labelText, QString *field,
                     bool redraw);

    QString m_language;
    QString _ownerName, _email, _password, _confirmPassword, _pin, _confirmPin;
    QString _businessName, _phone, _address, _publicEmail, _website, _tagline, _services, _socialLine;
    QString _logoData;
    QStringList _partnerLogos;
    bool _saving = false;
    bool _pickingImage = false;
    bool _showPassword = false;
    QString m_builtKey;

    QScrollArea *m_scroll = nullptr;
    QList<QPointer<QLabel>> m_percentLabels;
    QPointer<QLabel> m_countLine;
    QPointer<QLabel> m_statusTitle;
    QPointer<QLabel> m_statusLine;
    QPointer<QWidget> m_statusBox;
    QPointer<QPushButton> m_saveButton;
    QPointer<QPushButton> m_restoreButton;
    QPointer<QPushButton> m_logoButton;
    QPointer<QPushButton> m_addLogosButton;
    QList<QPointer<QLabel>> m_stepMarkers;
    QPointer<QLabel> m_consoleMetrics;
    QList<QPointer<QLineEdit>> m_passwordFields;
};
