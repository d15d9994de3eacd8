#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class AppState;
class QComboBox;
class QLineEdit;
class QPushButton;
class QSlider;
class QVBoxLayout;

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

    void saveSettings();
    void removePartnerLogoAt(int index);
    bool saving() const { return m_saving; }
    int autoLockSeconds() const { return m_autoLockSeconds; }

    // Asks for the current sign-in PIN before a PIN or e-mail change; nothing when cancelled.
    std::function<std::optional<QString>()> askCurrentPin;

private:
    void loadValues();
    void rebuild();
    QString _t(const QString &ku, const QString &ar, const QString &en, const QString &fa) const;
    QLineEdit *editor(QWidget *parent, QVBoxLayout *layout, const char *name, const QString &labelText, const QString &value);
    std::optional<QString> promptForCurrentPin();

    AppState &m_state;
    QString m_shop, m_owner, m_email, m_phone, m_address, m_publicEmail, m_website, m_tagline, m_services, m_social;
    QString m_logoData;
    QStringList m_partnerLogos;
    QString m_currency, m_usdRate, m_tomanRate, m_pin;
    bool m_saving = false;
    bool m_processingImage = false;
    QString m_selectedLanguage;
    QString m_selectedTheme;
    QString m_industryProfileCode;
    QString m_pdfLogoFit;
    double m_pdfLogoScale = 0.92;
    int m_autoLockSeconds = 3600;
    QPointer<QWidget> m_content;
};
