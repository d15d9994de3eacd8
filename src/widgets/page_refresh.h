#pragma once

#include <QObject>

#include <functional>

class QScrollBar;
class QWidget;

// A page's redraw for a change of the state, the language or the theme. It runs at once while the
// page can be seen; while the page is held hidden (a page of the home shell behind the one on
// screen, a closed window) a request only marks the page stale, and the redraw runs once, just
// before the page is shown again. A page that was never shown nor hidden (made on its own) redraws
// at once.
class PageRefresh : public QObject
{
    Q_OBJECT

public:
    PageRefresh(QWidget *page, std::function<void()> redraw);

    void request();
    bool stale() const { return m_stale; }
    // Runs a waiting redraw now.
    void flush();

    // Runs the waiting redraws of the page's own refreshes (the shell, before it shows a page).
    static void flushPage(QWidget *page);
    // The widget, or one above it in its window, was hidden and is not shown again.
    static bool heldHidden(const QWidget *widget);
    // Puts a rebuilt page's scroll bar back where the old one stood, once the new content is laid
    // out far enough to hold it; a scroll by the owner ends the wait.
    static void restoreScroll(QScrollBar *bar, int value);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_page;
    std::function<void()> m_redraw;
    bool m_stale = false;
    bool m_running = false;
};
