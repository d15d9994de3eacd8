#pragma once

#include "screens/common/centre_frame.h"
#include "services/globalization/globalization_service.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QVariantMap>
#include <QWidget>

#include <functional>
#include <optional>

class QDialog;
class QLabel;
class QPushButton;

// Home-shell page 29: markets, money, languages and compliance of the business profile, with an
// overview and the readiness report. Every action calls the globalization service, then reads
// the centre again (back on the tab it opened on) and reports through a message bar with the error's full
// text.
class GlobalizationControlCenterScreen : public CentreFrame
{
    Q_OBJECT

public:
    GlobalizationControlCenterScreen(AppState &state, int initialTab, QWidget *parent = nullptr);

    // The tab shown first (0..4: overview, markets, money, languages, compliance).
    int tab() const { return m_tab; }
    std::optional<bool> auditChainValid() const { return m_auditChainValid; }
    const std::optional<GlobalBusinessProfile> &profile() const { return m_lists.profile; }

    // Runs the language-pack dialog: the text when confirmed, else nothing (tests replace it).
    std::function<std::optional<QString>()> runPackDialog;
    // Hands the finished report to the preview (tests replace it).
    std::function<void(const QByteArray &bytes, const QString &number)> presentReport;

    // The word's colour on a status badge of that colour.
    static QColor badgeInk(const QColor &color);
    // Metric grid columns for the available width.
    static int metricColumns(int width) { return width >= 900 ? 4 : 2; }
    // "USD • US dollar" in English, the bare code otherwise.
    static QString currencyLabel(const QVariantMap &currency, const QString &language);
    // The typed rate: commas dropped, trimmed, read as a decimal number.
    static std::optional<double> parseRate(const QString &text);

    // Actions (public so that tests can call what a button does).
    void exportReport();
    void verifyAudit();
    void copyTurkishTemplate();
    void installLanguagePack();
    void createRevaluation();

protected:
    Read reading() override;
    QWidget *makeHero() override;
    // The business profile stores the interface language the owner switches to.
    bool rowsFollowLanguage() const override { return true; }
    bool drawsInPlace() const override { return true; }
    // Every read that lands (the first, a refresh, one after an action) opens the initial tab.
    void rowsLanded() override;

private:
    // A word the centre's records store (a status, a direction, an integration mode, the seeded
    // adapter name) in the page's language; English shows it as stored.
    QString storedWord(const QString &word) const;
    QString actor() const;
    GlobalizationService &service() const;
    // A failure shows over the form being saved, unless `onPage` asks for the page.
    void message(const QString &text, bool error = false, bool onPage = false);
    // Runs an action and its follow-up; any failure is shown with its full text.
    bool attempt(const std::function<void()> &action);
    // A write and then the application's reload. A refused write is shown and nothing is spent;
    // once the write went through it is spent, and a reload that fails says it was saved.
    enum class Written { refused, saved, savedButNotReloaded };
    Written writeThenReload(const std::function<void()> &write);

    // A glyph colour that stays legible on the page background of the current theme.
    static QColor ink(const QColor &color);
    // Display elements shared by the tabs. They are made once; their texts (a Live is asked again
    // each time the page is shown anew) and their glyph colours follow the language, the theme
    // and the rows read.
    using Live = std::function<QString()>;
    static QLabel *liveText(Live text, QWidget *parent = nullptr);
    static QLabel *inkIcon(char16_t glyph, const QColor &color, int size, QWidget *parent);
    QWidget *scrollBody(const QList<QWidget *> &children);
    QWidget *sectionBox(Live title, QWidget *child);
    QWidget *dataRow(Live label, Live value);
    QWidget *statusBadge(Live text, const QColor &color);
    QWidget *notice(char16_t icon, const QColor &color, Live title, Live body, const char *objectName = nullptr);
    QWidget *tag(char16_t icon, Live text);
    QWidget *metric(char16_t icon, Live value, Live label, const QColor &color);
    QWidget *emptyBox(Live text);
    QWidget *card(const QColor &outline, const char *objectName = nullptr);
    QWidget *headingRow(Live title, Live subtitle, QWidget *action);
    QPushButton *button(char16_t icon, Live label, const char *objectName, std::function<void()> onPress,
                        bool filled = false);
    QWidget *codeBadge(const QString &code, const QColor &color);
    // A modal dialog: the content over Cancel and a confirm button; true when confirmed.
    // A modal form whose confirm button runs `save` with the form still open: a refused save keeps
    // the form and what was typed. True when a save went through.
    bool runDialog(QDialog &dialog, const char *objectName, const QString &title, QWidget *content,
                   const QString &confirm, const std::function<bool()> &save);
    bool runDialog(QDialog &dialog, const char *objectName, const QString &title, QWidget *content,
                   const QString &confirm, int width, const std::function<bool()> &save);

    // Tabs.
    QWidget *overviewTab();
    QWidget *marketsTab();
    QWidget *countryCard(const QVariantMap &pack);
    void activateCountry(const QVariantMap &pack);
    void addCustomCountry();
    QWidget *moneyTab();
    QWidget *rateCard(const QVariantMap &rate);
    QWidget *runCard(const QVariantMap &run);
    void addRate();
    void postRevaluation(qint64 runId);
    QWidget *languagesTab();
    QWidget *turkishCard(const QVariantMap &turkish);
    QWidget *packCard(const QVariantMap &row);
    QWidget *complianceTab();
    QWidget *adapterCard(const QVariantMap &adapter);
    void configureAdapter(const QVariantMap &adapter);
    QString modeLabel(const QString &mode) const;
    QString certificationLabel(const QString &status) const;

    int m_tab;
    // The rows of the last read, in the order the read lists them.
    struct Lists
    {
        std::optional<GlobalBusinessProfile> profile;
        Rows countries;
        Rows currencies;
        Rows languagePacks;
        Rows exchangeRates;
        Rows adapters;
        Rows documentProfiles;
        Rows revaluationRuns;
    };
    Lists m_lists;
    std::optional<bool> m_auditChainValid;
};
