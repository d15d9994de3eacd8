#pragma once

#include <QFrame>
#include <QString>

class QLabel;
class QProgressBar;

// "Checking the file…" (or another wait's text) over a window whose event loop may be held up by a
// write that waits for the file's check. It is a child of that window and paints itself at once on
// every tick, since no event is handled while the write waits.
class FileCheckIndicator : public QFrame
{
    Q_OBJECT

public:
    // `text` is the Kurdish source text of what is waited for.
    explicit FileCheckIndicator(QWidget *window, const QString &text = QStringLiteral("پشکنینی فایلەکە…"));

    // One beat of the wait: shows the indicator over the middle of the window and moves its bar.
    void tick();
    // The wait is over.
    void finish();

    int ticks() const { return m_ticks; }

private:
    QString m_source;
    QLabel *m_text = nullptr;
    QProgressBar *m_bar = nullptr;
    int m_ticks = 0;
};
