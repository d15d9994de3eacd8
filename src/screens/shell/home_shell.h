/*
 * Declares the frame around the app's sections: a tile for the side panel and the widget that owns
 * the page stack and the bars around it. A section is known by its page number throughout: a tile
 * holds one and sends it with clicked(), and the shell keeps the current one in _index with
 * earlier ones in _history. Pages are built one at a time, so the shell also records which stack
 * entries are real and which still have to hear of a language change. Sheets are held through weak
 * pointers because they can be destroyed while the shell lives on.
 */
#pragma once

#include "screens/shell/shell_sheets.h"

#include <QDialog>
#include <QFrame>
#include <QList>
#include <QPointer>
#include <QColor>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>

class AppState;
class QDialog;
class QStackedWidget;
class QToolButton;
class QScrollArea;
class QHBoxLayout;
class QVBoxLayout;
class Text;
class ZeltoBrandLogo;
class InvoicesScreen;
class ModuleSheet;
class AccountSheet;

// One section tile of the side panel.
class NavTile : public QFrame
{
    Q_OBJECT

public:
    // The page number is fixed for the tile's life, as there is no setter; only the selected mark
    // changes later.
    NavTile(AppState &state, int page, QWidget *parent = nullptr);
    int page() const { return m_page; }
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    Text *titleText() const { return m_title; }

Q_SIGNALS:
    void clicked(int page);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    int m_page;
    bool m_selected = false;
    // These three pointers have no default value, so the constructor has to set them before
    // anything reads them.
    QWidget *m_icon;
    Text *m_title;
    QWidget *m_chevron;
};

// The main window's content after sign-in: every section as a page of one stack, a side panel
// by group (a drawer below 900 px), a top bar and, on narrow windows, a bottom navigation bar.
class HomeShell : public QWidget
{
    Q_OBJECT

public:
    // Sizes the m_built and m_languagePending arrays, so a page number used as an index there must
    // lie from 0 to 39; std::array's operator[] makes no check of its own.
    static constexpr int pageCount = 40;
    static constexpr int wideBreakpoint = 900;
    static constexpr int historyLimit = 30;

    explicit HomeShell(AppState &appState, QWidget *parent = nullptr);
    ~HomeShell() override;

    // Held by reference, so the state object has to outlive the shell.
    AppState &appState;

    // Navigation.
    void openPage(int page, std::optional<int> globalizationTab = std::nullopt);
    void _goBackSection();
    void _openInvoiceFromWarranty(qint64 invoiceId);
    void _openNotificationCenter();
    void _navigateFromSidePanel(int page);
    void _showMoreMenu();
    void _showAccountCenter();
    void _closeSheetThen(QDialog *sheet, std::function<void()> action);

    int index() const { return _index; }
    // Returns a copy: a caller can change its list without touching the shell's own history.
    QList<int> history() const { return _history; }
    std::optional<qint64> pendingInvoiceId() const { return _pendingInvoiceId; }
    int globalizationTab() const { return _globalizationTab; }
    bool moreMenuOpen() const { return _moreMenuOpen; }
    bool sideNavigating() const { return _sideNavigating; }

    // Parts, for tests and the benchmark.
    QStackedWidget *pages() const { return m_stack; }
    // The page at the index, built now if it was not shown before.
    QWidget *page(int index);
    bool isWide() const { return m_wide; }
    bool drawerOpen() const;
    void openDrawer();
    void closeDrawer();
    QWidget *sidePanel() const { return m_sidePanel; }
    QWidget *bottomBar() const { return m_bottomBar; }
    // QList::value() gives a null pointer for a destination outside the list, so an unknown number
    // does not crash here, but the caller has to check the result.
    QToolButton *bottomButton(int destination) const { return m_bottomButtons.value(destination); }
    int selectedBottomDestination() const;
    QWidget *reloadLayer() const { return m_reloadLayer; }
    QToolButton *backButton() const { return m_back; }
    QToolButton *searchButton() const { return m_search; }
    QToolButton *refreshButton() const { return m_refresh; }
    QToolButton *menuButton() const { return m_menu; }
    QWidget *accountChip() const { return m_accountChip; }
    NavTile *navTile(int page) const;
    Text *titleText() const { return m_title; }
    Text *subtitleText() const { return m_subtitle; }
    // Null while no module sheet exists, and null again once one is destroyed, because the member
    // is a QPointer. The account sheet and notification page accessors work the same way, so test
    // the result on each use and do not store it.
    ModuleSheet *moduleSheet() const { return m_moduleSheet; }
    AccountSheet *accountSheet() const { return m_accountSheet; }
    QDialog *notificationPage() const { return m_notificationPage; }

    // Pauses that let a drawer or sheet finish closing before the page changes (tests set 0).
    int drawerCloseDelayMs = 180;
    // Public and not constant, so it can be changed on one shell without affecting others.
    int sheetCloseDelayMs = 220;

Q_SIGNALS:
    void pageChanged(int index);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildPages();
    QWidget *makePage(int index);
    QWidget *ensurePage(int index);
    void replacePage(int index, QWidget *page, bool deleteNow = false);
    QWidget *unbuiltPage();
    void dropHiddenViews();
    void catchUpLanguage(int index);
    QWidget *buildTopBar();
    QWidget *buildSidePanel();
    QWidget *buildBottomBar();
    void setWide(bool wide);
    void showIndex(int index);
    void onStateChanged();
    void refreshChrome();
    // The account chip's names as wide as their whole texts, at most 120 pixels.
    void fitAccountNames();
    void applyShellStyle();
    void placeOverlays();

    // State.
    int _index = 0;
    QList<int> _history;
    std::optional<qint64> _pendingInvoiceId;
    int _globalizationTab = 0;
    bool _moreMenuOpen = false;
    bool _sideNavigating = false;

    QString m_appliedLanguage;
    QString m_appliedTheme;
    QColor m_background;
    bool m_wide = true;

    QVBoxLayout *m_root = nullptr;
    QHBoxLayout *m_body = nullptr;
    QStackedWidget *m_stack = nullptr;
    // The empty braces start every entry as false; without them the bools would hold indeterminate
    // values and a page could pass for built.
    std::array<bool, pageCount> m_built{};
    // Hidden pages that missed a language change; each hears of it when next shown.
    std::array<bool, pageCount> m_languagePending{};
    bool m_passLanguageChange = false;
    QWidget *m_sidePanel = nullptr;
    QWidget *m_sideHolder = nullptr;
    QWidget *m_divider = nullptr;
    QWidget *m_drawer = nullptr;
    QWidget *m_scrim = nullptr;
    QWidget *m_bottomBar = nullptr;
    QList<QToolButton *> m_bottomButtons;
    QList<Text *> m_bottomLabels;
    QWidget *m_reloadLayer = nullptr;
    QWidget *m_topBar = nullptr;
    ZeltoBrandLogo *m_topLogo = nullptr;
    ZeltoBrandLogo *m_sideLogo = nullptr;
    Text *m_title = nullptr;
    Text *m_subtitle = nullptr;
    QToolButton *m_menu = nullptr;
    QToolButton *m_back = nullptr;
    QToolButton *m_search = nullptr;
    QToolButton *m_refresh = nullptr;
    QWidget *m_accountChip = nullptr;
    QWidget *m_accountNames = nullptr;
    QList<Text *> m_chromeTexts;
    QList<NavTile *> m_tiles;
    // QPointer clears itself when the dialog is deleted. A plain pointer would dangle after a
    // sheet that goes away by itself.
    QPointer<ModuleSheet> m_moduleSheet;
    QPointer<AccountSheet> m_accountSheet;
    QPointer<QDialog> m_notificationPage;
};
