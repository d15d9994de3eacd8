#pragma once

#include <QDialog>
#include <QFrame>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class AppState;
class PageTitleBar;
class QBoxLayout;
class QGridLayout;
class QLineEdit;
class QScrollArea;
class QToolButton;
class QVBoxLayout;
class Text;
class ZeltoBrandLogo;
struct HandbookEntry;
class HandbookDetailSheet;

// The in-app handbook: every module of the application explained, the recommended workflow and
// a short book, readable in any interface language through its own language bar without
// changing the application's language. Read-only. Home-shell page 22; also pushed as a full
// page, where it shows its own title bar.
class SystemCatalogScreen : public QWidget
{
    Q_OBJECT

public:
    explicit SystemCatalogScreen(AppState &state, QWidget *parent = nullptr);
    ~SystemCatalogScreen() override;

    // The handbook language; only the language bar changes it.
    QString language() const { return _language; }
    void setHandbookLanguage(const QString &code);
    QString query() const { return _query; }
    bool isRightToLeft() const;

    // Catalogue positions (0-based) of the entries that match the search.
    QList<int> visibleModules() const;
    int columns() const { return m_columns; }
    // The page width inside its margins: what the grid and the hero may use.
    int availableWidth() const;

    // Columns for the width available to the grid, and the card height for a column count.
    static int gridColumns(int width);
    static int cardHeight(int columns);
    // The hero stands side by side from this content width on.
    static constexpr int wideHeroWidth = 760;

    // Opens the detail sheet of the entry at a catalogue position; it closes by itself.
    HandbookDetailSheet *showModule(int position);

    PageTitleBar *titleBar() const { return m_titleBar; }
    QLineEdit *searchField() const { return m_search; }
    QToolButton *clearButton() const { return m_clear; }

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString _pick(const char *english) const;
    QString _font() const;
    QFont _style(double size, int weight = 600) const;
    QFont _latinStyle(double size, int weight) const;
    Text *_text(const QString &literal, double size, const QColor &color, int weight = 600);
    // The handbook's font, colour, wrapping and reading direction for a text.
    void _dress(Text *text, double size, const QColor &color, int weight = 600);
    Text *_latinText(const QString &literal, double size, const QColor &color, int weight);
    QColor _textColor() const;

    void rebuild();
    QWidget *_hero();
    QWidget *_heroMetric(const QString &figure, const QString &label);
    QWidget *_languageBar();
    QWidget *_searchField();
    QWidget *_workflow();
    QWidget *_sectionHeader();
    QWidget *_moduleCard(const HandbookEntry &entry, int number);
    QWidget *_emptyState();
    QWidget *_professionalBook();
    QWidget *_bookChapter(int number, char16_t icon, const QString &title, const QStringList &body,
                          bool initiallyExpanded = false);

    void onQueryChanged(const QString &text);
    void layoutGrid();
    void updateHero();
    void updateTitleBar();

    AppState &m_state;
    QString _language;
    QString _query;

    PageTitleBar *m_titleBar = nullptr;
    QScrollArea *m_scroll = nullptr;
    QWidget *m_page = nullptr;
    QLineEdit *m_search = nullptr;
    QToolButton *m_clear = nullptr;
    Text *m_countBadge = nullptr;
    QWidget *m_gridHost = nullptr;
    QGridLayout *m_grid = nullptr;
    QWidget *m_empty = nullptr;
    QList<QWidget *> m_cards;
    int m_columns = 0;
    bool m_layingOut = false;
    QWidget *m_hero = nullptr;
    QBoxLayout *m_heroRow = nullptr;
    QBoxLayout *m_heroMetrics = nullptr;
    ZeltoBrandLogo *m_heroLogo = nullptr;
    int m_heroWide = -1;
};

// The full explanation of one entry, in a bottom sheet over the page.
class HandbookDetailSheet : public QDialog
{
    Q_OBJECT

public:
    HandbookDetailSheet(QWidget *window, bool rtl, QWidget *content);

    // Share of the window height the sheet takes: opens at 0.8, dragged between 0.55 and 0.95.
    double heightShare() const { return m_share; }
    void setHeightShare(double share);
    static constexpr double openShare = 0.8;
    static constexpr double minShare = 0.55;
    static constexpr double maxShare = 0.95;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void place();

    QWidget *m_window;
    QFrame *m_panel;
    QWidget *m_handle;
    double m_share = openShare;
    int m_dragStartY = -1;
    double m_dragStartShare = openShare;
};
