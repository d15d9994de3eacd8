#pragma once

#include "screens/common/live_part.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QWidget>

#include <exception>
#include <functional>
#include <memory>

class AppState;
class DatabaseService;
class QDialog;
class QLabel;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QVBoxLayout;
class ReaderLoad;
class Text;

// The frame every professional centre stands in: its lists are read beside the window on a
// reader connection while a busy bar runs; a failed read shows the error with a retry; the hero
// band and the tabs are made once and their contents drawn again in place from the rows held, on
// a reload, a write, a language or a theme switch. The chosen tab keeps its place; F5 reads again.
//
// A centre that draws in place (drawsInPlace()) makes the hero and each tab's content once, when
// the first read lands; afterwards every occasion shows their live parts anew (live_part), and its
// lists are live_part::rowColumn()s whose cards stay while their rows do. Other centres have the hero and the
// tabs' contents made anew on each occasion.
class CentreFrame : public QWidget
{
    Q_OBJECT

public:
    // A read row by column name, and a list of them.
    using Row = live_part::Row;
    using Rows = live_part::Rows;

    ~CentreFrame() override;

    // Reads the lists again beside the window; the busy bar shows until they land.
    void load();
    // Reads the lists again on the window's connection and draws the tabs anew in place (after a
    // write: what it changed shows at once). The other tabs keep what was typed into them, the
    // tab on screen (where the write came from) shows its forms as the rows now stand.
    void refresh();

    bool isLoading() const { return m_loading; }
    bool isBusy() const { return m_busy; }
    QString loadError() const { return m_error; }
    QTabWidget *tabs() const { return m_tabs; }

Q_SIGNALS:
    // A read has landed: the lists, or the failure box.
    void loaded();

protected:
    // What a read hands back: it stores the rows into the page, on the window's thread.
    using Landing = std::function<void()>;

    // A row held by a card of a live_part::rowColumn(): the column writes each new read of the
    // row into it.
    using HeldRow = live_part::HeldRow;

    struct Tab
    {
        char16_t icon = 0;
        std::function<QString()> label;
        std::function<QWidget *()> build;
    };

    // `name` is the prefix of the frame's parts ("erp": "erpLoading", "erpLoadError",
    // "erpRetry", "erpTabs").
    CentreFrame(AppState &state, const QString &name, QWidget *parent = nullptr);

    // Called last by the centre's constructor: makes the tab pages and starts the first read.
    void setUp(const QList<Tab> &tabs, const QColor &tabIconColor, QTabWidget *tabWidget = nullptr);
    // For a centre whose lists hold what writes elsewhere change (stock a sale takes): after each
    // reload of the state its lists are read again beside the window, the tabs staying on screen
    // meanwhile; a centre held hidden reads once, as it is shown again. A write of the centre's own
    // reads its lists itself.
    void followStateReloads();
    // A thin bar (3 high) under the tabs that runs while an action does; after setUp.
    void addBusyLine(const QColor &color);
    // The red icon over a failed read's text (an error sign by default).
    void setFailureIcon(char16_t glyph);

    // The centre's read, asked for on the window's thread. It runs on another thread with a
    // connection of its own: it reads through the connection it is given and touches nothing of
    // the page; the landing it returns stores the rows.
    using Read = std::function<Landing(DatabaseService &database)>;
    virtual Read reading() = 0;
    // The band over the tabs, made anew from the rows held; none by default.
    virtual QWidget *makeHero() { return nullptr; }
    // Once the rows have landed, before the tabs are drawn.
    virtual void rowsLanded() {}
    // Whether the rows themselves follow the interface language (a record that stores it): a
    // language switch then reads them again instead of drawing the rows held.
    virtual bool rowsFollowLanguage() const { return false; }
    // Whether the hero and the tabs are made once, when the first read lands, and afterwards shown
    // anew in place through their live parts (screens/common/live_part).
    virtual bool drawsInPlace() const { return false; }
    // Whether a failed read, once the page has been drawn, leaves the rows held on screen and tells
    // the failure in the red message bar instead of the failure box; the header stays meanwhile.
    virtual bool keepsRowsWhenReadFails() const { return false; }

    // A label whose text is drawn anew with the page.
    static QLabel *liveLabel(std::function<QString()> text, QWidget *parent = nullptr);
    // A Text whose producer runs again with the page.
    static Text *liveText(std::function<QString()> text, QWidget *parent = nullptr);
    // An icon in a colour kept readable on the theme's surface, drawn again after a theme switch.
    static QLabel *liveGlyph(char16_t glyph, std::function<QColor()> color, int pixelSize, QWidget *parent = nullptr);
    // Draws the icon on the label unless it shows it so already.
    static void showGlyph(QLabel *label, char16_t glyph, const QColor &color, int pixelSize);

    // Draws the hero and every tab again from the rows held.
    void redraw();
    // One write at a time (none while another runs): the busy controls are disabled, the write
    // runs, then the lists are read again and drawn and `done` says what was done. A write that
    // returns false was cancelled: nothing is read again or said. A write that throws leaves the
    // page as it stood and `failed` shows the error. Returns whether the write ran without an error.
    bool runWrite(const std::function<bool()> &write, const std::function<void()> &done,
                  const std::function<void(const std::exception &)> &failed);
    // Runs a form sheet until its save is known. The confirming button runs `save` with the sheet
    // still open: a save that is refused or cancelled keeps the sheet and what was typed, its
    // refusal shown over the sheet; one that goes through closes it. Returns whether one did.
    bool saveFromSheet(QDialog &dialog, QPushButton *confirm, const std::function<bool()> &save);
    // Where a refusal shows: over the sheet being saved, else over the page.
    QWidget *refusalAnchor();
    // A control that is disabled while an action runs (pruned when its tab is drawn anew).
    void trackBusy(QWidget *control);
    // A control that no action in progress disables: it stays as `enabled` says.
    void untrackBusy(QWidget *control, bool enabled = true);
    void setBusy(bool busy);
    QLabel *failureText() const { return m_failureText; }
    void changeEvent(QEvent *event) override;

    AppState &m_state;

private:
    struct Page
    {
        Tab tab;
        QWidget *holder = nullptr;
        QVBoxLayout *layout = nullptr;
        QWidget *content = nullptr;
    };

    void land(const std::function<void()> &result);
    // Reads the lists again beside the window without the busy bar.
    void readAgainQuietly();
    void showView();
    // Puts the next content in the old one's place, at the old scroll; with `keepTyped`, the text
    // typed into the old content's fields goes into the new ones of the same name.
    void replace(QWidget *&content, QVBoxLayout *layout, QWidget *next, bool keepTyped);
    void retranslateTabs();
    // The fields typed into under the root start afresh: their live parts show them as the rows stand.
    static void dropTyped(QWidget *root);

    QString m_name;
    ReaderLoad *m_reader = nullptr;
    bool m_loading = true;
    bool m_busy = false;
    QPointer<QDialog> m_savingSheet;
    QString m_error;
    // The tab drawn with empty forms by a refresh after a write; -1 otherwise.
    int m_freshTab = -1;
    QList<QPointer<QWidget>> m_busyControls;
    // Whether the hero and the tabs' contents are made (a centre drawing in place).
    bool m_made = false;
    // Reads landed so far: a quiet read that another overtook lands nothing.
    quint64 m_landings = 0;
    // A reload of the state began since its last notification.
    bool m_reloadSeen = false;

    QVBoxLayout *m_root = nullptr;
    QWidget *m_busyBox = nullptr;
    QProgressBar *m_busyBar = nullptr;
    QProgressBar *m_busyLine = nullptr;
    QWidget *m_failure = nullptr;
    QLabel *m_failureIcon = nullptr;
    QLabel *m_failureText = nullptr;
    QPushButton *m_retry = nullptr;
    QWidget *m_heroHolder = nullptr;
    QVBoxLayout *m_heroLayout = nullptr;
    QWidget *m_hero = nullptr;
    QTabWidget *m_tabs = nullptr;
    QColor m_tabIconColor;
    QList<Page> m_pages;
};
