#pragma once

#include "core/i18n/zelto_language_pack.h"

#include <QColor>
#include <QFrame>
#include <QList>
#include <QVariantMap>
#include <QWidget>

#include <functional>
#include <optional>

class AppState;
class QBoxLayout;
class QGridLayout;
class QLabel;
class QProgressBar;
class QPushButton;
class QStackedLayout;
class QVBoxLayout;
class Text;

// One language card of the language centre: made once per language code, and shown anew in
// place from its row, the active language and the theme.
class LanguageCard : public QFrame
{
    Q_OBJECT

public:
    LanguageCard(const QVariantMap &row, const QString &activeLanguage, std::function<void(const QString &)> onTap,
                 QWidget *parent = nullptr);
    void showRow(const QVariantMap &row, const QString &activeLanguage);
    QString code() const { return m_code; }
    QString percentText() const { return m_percent; }
    QString stateWord() const { return m_state; }
    // Ready and not the active language: a tap switches to it.
    bool tappable() const { return m_tappable; }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QString m_code;
    QString m_percent;
    QString m_state;
    bool m_tappable = false;
    std::function<void(const QString &)> m_onTap;
    QLabel *m_badge = nullptr;
    QLabel *m_detail = nullptr;
    QLabel *m_mark = nullptr;
    QProgressBar *m_bar = nullptr;
    QLabel *m_percentLabel = nullptr;
    QLabel *m_word = nullptr;
};

// Home-shell page 30: every interface language the system knows and whether it is ready; switches
// the language and installs language packs.
class LanguageCenterScreen : public QWidget
{
    Q_OBJECT

public:
    // Where the rows come from and where packs go; by default the globalization tables.
    struct Source
    {
        std::function<QList<QVariantMap>()> languagePacks;
        // Installs the JSON text for the actor; returns the installed pack's code.
        std::function<QString(const QString &json, const QString &actor)> installLanguagePack;
    };

    LanguageCenterScreen(AppState &state, std::function<void()> openAccount, std::function<void()> openGlobalization,
                         QWidget *parent = nullptr);
    LanguageCenterScreen(AppState &state, std::function<void()> openAccount, std::function<void()> openGlobalization,
                         Source source, QWidget *parent = nullptr);

    void _load();
    void _switchLanguage(const QString &code);
    void _installPack();
    // Shows the message over the page, or over the dialog it concerns.
    void _message(const QString &text, bool isError = false, QWidget *over = nullptr);

    // A chosen pack file as its text. Its size is checked before it is read, and no more than the
    // pack limit is read: a larger file, one that cannot be read and one that is not UTF-8 give
    // the failure instead. An empty file gives an empty text.
    struct PackFile
    {
        enum class Failure { none, unreadable, tooLarge, notUtf8 };
        QString text;
        Failure failure = Failure::none;
        QString detail; // the file system's own text of an unreadable file
    };
    static PackFile _readPackFile(const QString &path, qsizetype maxBytes = ZeltoLanguagePack::kMaxJsonLength);

    // Runs the install dialog: the field's text when closed with "Validate & install", else nothing.
    std::function<std::optional<QString>()> runInstallDialog;

    static bool _isReady(const QVariantMap &row);
    static double _double(const QVariant &value);
    static int gridColumns(int width);
    // The hero's title block and metrics stand side by side from 620 px inside the hero; the
    // actions stand in a row from 560 px, below that one above the other at full width.
    static bool heroSideBySide(int width) { return width >= 620; }
    static bool actionsInARow(int width) { return width >= 560; }

    bool loading() const { return m_loading; }
    bool busy() const { return m_busy; }
    QString errorText() const { return m_error; }
    QList<LanguageCard *> cards() const { return m_cards; }
    LanguageCard *card(const QString &code) const;
    QString badgeText() const;
    QPushButton *addLanguageButton() const { return m_add; }
    QPushButton *globalizationButton() const { return m_globalization; }
    QPushButton *accountButton() const { return m_account; }
    QPushButton *retryButton() const { return m_retry; }
    int columns() const { return m_columns; }
    bool heroIsSideBySide() const;
    bool actionsAreInARow() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rebuild();
    void buildContent();
    void layoutGrid();
    void layoutHeroAndActions();
    std::optional<QString> runDefaultInstallDialog();

    AppState &m_state;
    std::function<void()> m_openAccount;
    std::function<void()> m_openGlobalization;
    Source m_source;

    bool m_loading = true;
    bool m_busy = false;
    // Set by a language change that reaches the page, so that a switch knows whether the
    // interface already follows it.
    bool m_heardLanguageChange = false;
    QString m_error;
    QList<QVariantMap> m_rows;

    QStackedLayout *m_views = nullptr;
    QWidget *m_loadingView = nullptr;
    QWidget *m_errorView = nullptr;
    Text *m_errorLabel = nullptr;
    QPushButton *m_retry = nullptr;
    QWidget *m_content = nullptr;
    QVBoxLayout *m_contentLayout = nullptr;
    QWidget *m_gridHolder = nullptr;
    QGridLayout *m_grid = nullptr;
    QList<LanguageCard *> m_cards;
    QLabel *m_badge = nullptr;
    QLabel *m_activeValue = nullptr;
    QLabel *m_readyValue = nullptr;
    QLabel *m_directionValue = nullptr;
    QLabel *m_directionIcon = nullptr;
    QPushButton *m_add = nullptr;
    QPushButton *m_globalization = nullptr;
    QPushButton *m_account = nullptr;
    QBoxLayout *m_heroLayout = nullptr;
    QBoxLayout *m_actionsLayout = nullptr;
    int m_columns = 0;
    // Labels on a tint of their hue, whose ink follows the theme.
    struct Chip
    {
        QLabel *label;
        QColor hue;
        QString rest;
    };
    QList<Chip> m_chips;
};
