#pragma once

#include <QColor>
#include <QFrame>
#include <QPointer>

#include <functional>

class QLabel;
class QPushButton;
class QTimer;
class QToolButton;

// The floating message bar at the bottom of a window, one per window: a new message replaces the
// shown one. It belongs to the page that asked for it (the anchor): it goes when that page is left
// for another one, and stays for its time when the page closed itself as it showed the message.
// Over a dialog it stands above the dialog's own buttons. A bar hides itself after its time; a bar
// with an action and no time stays until the action is used, the bar is closed or its page goes.
class MessageBar : public QFrame
{
    Q_OBJECT

public:
    // plain: the theme's bar (field fill, text colour); success: green; error: red.
    enum class Tone { plain, success, error };
    static constexpr int defaultDurationMs = 4000;

    struct Look
    {
        Tone tone = Tone::plain;
        // The text colour; none gives the tone's own (the text colour of the theme on a plain bar,
        // the ink on the accents on a coloured one).
        QColor ink;
        // How long the bar stays; 0 keeps a bar with an action until it is used or closed (a bar
        // without an action always goes after the default time).
        int durationMs = defaultDurationMs;
        // Small words (9 pt), for an answer that stands beside a field, such as a refused PIN.
        bool strong = false;
    };

    struct Action
    {
        QString label;
        std::function<void()> run;
        explicit operator bool() const { return bool(run); }
    };

    // Shows a message over the window of the anchor, translated into the active language with the
    // "Bad state: " style prefixes taken off. Returns the bar.
    static MessageBar *show(QWidget *anchor, const QString &text, bool isError = false);
    // Shows the raw text as given (kind prefixes kept, not translated).
    static MessageBar *showRaw(QWidget *anchor, const QString &text, bool isError = false);
    static MessageBar *showRaw(QWidget *anchor, const QString &text, const Look &look, Action action = {});
    // A green bar of the default time.
    static MessageBar *success(QWidget *anchor, const QString &text);
    // The bar currently shown over the window of the anchor, if any.
    static MessageBar *current(QWidget *anchor);
    // The text last given to the bar of the anchor's window, shown or not; empty when none was.
    static QString lastText(QWidget *anchor);

    QString text() const;
    Tone tone() const { return m_look.tone; }
    bool isError() const { return m_look.tone == Tone::error; }
    int durationMs() const { return m_duration; }
    QColor background() const;
    QColor ink() const;
    QPushButton *actionButton() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit MessageBar(QWidget *window);
    void present(QWidget *anchor, const QString &text, const Look &look, Action action);
    void follow(QWidget *anchor);
    void anchorHidden();
    void dismiss();
    void place();

    QLabel *m_label;
    QPushButton *m_action;
    QToolButton *m_close;
    QTimer *m_timer;
    QString m_text;
    QString m_lastText;
    Look m_look;
    std::function<void()> m_run;
    int m_duration = defaultDurationMs;
    QPointer<QWidget> m_anchor;
};
