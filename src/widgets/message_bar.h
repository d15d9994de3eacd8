#pragma once

#include <QFrame>
#include <QPointer>

class QLabel;
class QTimer;

// The floating message bar at the bottom of a window. It shows the text translated into the active
// language with the "Bad state: " style prefixes taken off, and hides itself after 4 to 6 seconds
// (longer texts stay longer).
class MessageBar : public QFrame
{
    Q_OBJECT

public:
    // Shows a message over the window of the anchor; one bar per window, a new message replaces
    // the shown one. Returns the bar.
    static MessageBar *show(QWidget *anchor, const QString &text, bool isError = false);
    // Shows the raw text as given (kind prefixes kept, not translated).
    static MessageBar *showRaw(QWidget *anchor, const QString &text, bool isError = false);
    // The bar currently shown over the window of the anchor, if any.
    static MessageBar *current(QWidget *anchor);

    QString text() const;
    bool isError() const { return m_error; }
    int durationMs() const { return m_duration; }

    static int durationFor(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit MessageBar(QWidget *window);
    void present(const QString &text, bool isError);
    void place();

    QLabel *m_label;
    QString m_text;
    QTimer *m_timer;
    bool m_error = false;
    int m_duration = 4000;
};
