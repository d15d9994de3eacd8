#pragma once

#include <optional>

#include "core/registry/app_module_registry.h"

#include <QDialog>
#include <QFrame>
#include <QPixmap>

#include <functional>

class AppState;
class QGridLayout;
class QLineEdit;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class QLabel;
class Text;

// A bottom sheet: a modal dialog anchored to the bottom of the main window (rounded top corners,
// surface colour) over the window dimmed. Dismissing it returns no result.
class BottomSheet : public QDialog
{
    Q_OBJECT

public:
    // heightShare 0 sizes the sheet by its content.
    BottomSheet(QWidget *window, double heightShare);

    void place();
    // Lets the sheet be dragged by its top between these shares of the window's height; dragged
    // well below the lower one, it closes.
    void setDragRange(double minShare, double maxShare);
    double heightShare() const { return m_heightShare; }

    // How much the page behind the sheet is darkened (the opacity of black over it).
    static constexpr double dimming = 0.35;

protected:
    QFrame *panel() const { return m_panel; }
    QVBoxLayout *content() const { return m_content; }
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void placePanel();

    QWidget *m_window;
    double m_heightShare;
    double m_minShare = 0;
    double m_maxShare = 0;
    std::optional<double> m_dragFrom; // the pointer's global height where a drag of the top began
    double m_dragShare = 0;           // the share the drag began at
    QPixmap m_backdrop; // the window under the sheet, as it stood when the sheet was placed
    QFrame *m_panel;
    QVBoxLayout *m_content;
};

// One module tile of the module sheet.
class MoreTile : public QFrame
{
    Q_OBJECT

public:
    MoreTile(const AppModuleDefinition &module, bool selected, const QString &language, std::function<void()> onTap,
             QWidget *parent = nullptr);
    int page() const { return m_page; }
    bool isSelected() const { return m_selected; }
    QString commandText() const;
    QString titleText() const;
    // Keeps the tile's width-to-height ratio as the width it is given changes.
    void keepRatio(double ratio);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    static constexpr int kIconSquare = 36;
    static constexpr int kSmallestIconSquare = 24;
    void fitIcon();

    int m_page;
    bool m_selected;
    std::function<void()> m_onTap;
    double m_ratio = 0;
    QLabel *m_icon;
    Text *m_title;
    Text *m_command = nullptr;
};

// The module sheet ("All system modules"): every visible section by group with a search field and
// quick tiles; closes with the chosen page index as its result code, or rejected.
class ModuleSheet : public BottomSheet
{
    Q_OBJECT

public:
    ModuleSheet(AppState &state, int currentPage, QWidget *window);

    static QList<AppModuleDefinition> matching(const QString &search, const QString &language);
    // Columns of the group grid for an available width.
    static int gridColumns(int width);

    int chosenPage() const { return m_chosen; }
    QLineEdit *searchField() const { return m_search; }
    QString badgeText() const;
    bool quickRowVisible() const;
    bool emptyTextVisible() const;
    QList<MoreTile *> tiles() const;          // the group tiles, in order
    QList<MoreTile *> quickTiles() const;
    QList<Text *> groupHeaders() const { return m_groupHeaders; }
    void choose(int page);

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rebuild();

    AppState &m_state;
    int m_currentPage;
    int m_chosen = -1;
    QString m_searchText;
    int m_builtColumns = 0;
    Text *m_badge;
    QLineEdit *m_search;
    QWidget *m_quickRow;
    QList<MoreTile *> m_quickTiles;
    QWidget *m_results;
    QVBoxLayout *m_resultsLayout;
    QList<MoreTile *> m_tiles;
    QList<Text *> m_groupHeaders;
    QWidget *m_empty = nullptr;
};

// The account centre: who and which business is signed in, the account page, a data refresh and
// the language centre.
class AccountSheet : public BottomSheet
{
    Q_OBJECT

public:
    AccountSheet(AppState &state, QWidget *window, std::function<void()> openAccount,
                 std::function<void()> openLanguageCenter);

    QPushButton *accountButton() const { return m_account; }
    QToolButton *refreshButton() const { return m_refresh; }
    QPushButton *languageButton() const { return m_language; }
    QToolButton *closeButton() const { return m_close; }
    Text *ownerText() const { return m_owner; }
    Text *shopText() const { return m_shop; }
    Text *emailText() const { return m_email; }

private:
    AppState &m_state;
    QPushButton *m_account;
    QToolButton *m_refresh;
    QPushButton *m_language;
    QToolButton *m_close;
    Text *m_owner;
    Text *m_shop;
    Text *m_email;
};
