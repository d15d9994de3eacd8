#pragma once

#include <QLabel>
#include <QString>

class QFont;

// A label that shows at most a number of lines of its text at its width, the last one cut with an
// ellipsis; text() gives what is shown, fullText() what was set.
class CappedLabel : public QLabel
{
    Q_OBJECT

public:
    CappedLabel(int maxLines, QWidget *parent = nullptr);
    void setFullText(const QString &text);
    QString fullText() const { return m_full; }
    // Shows no more lines than its height holds either (one at least): for a label that fills a
    // fixed room.
    void setFitsHeight(bool fits);
    // The text as it fits in `maxLines` lines of `width` pixels in `font`, and in `maxHeight`
    // pixels when that is given.
    static QString capped(const QString &text, const QFont &font, int width, int maxLines, int maxHeight = -1);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    QSize minimumSizeHint() const override;

private:
    void refit();

    int m_maxLines;
    bool m_fitsHeight = false;
    QString m_full;
};
