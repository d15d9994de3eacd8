#pragma once

#include <QColor>
#include <QTextDocument>
#include <QWidget>

class QTextBlockFormat;

// A paragraph of the handbook's book, its lines spaced at 1.82 times their height so that long
// reading stays easy. Wraps at its width, in the direction it is given.
class HandbookParagraph : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kLineHeightPercent = 182;

    HandbookParagraph(const QString &text, const QFont &font, const QColor &color, Qt::LayoutDirection direction,
                      QWidget *parent = nullptr);

    QString text() const { return m_text; }
    // The format of the paragraph's first block (every block has the same).
    QTextBlockFormat blockFormat() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QString m_text;
    QColor m_color;
    mutable QTextDocument m_document;
};
