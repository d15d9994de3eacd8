#pragma once

#include <QLayout>
#include <QList>

// Lays its items out in rows that wrap at the available width, following the layout direction.
// With tile widths set, every item of a row gets the same width within those bounds, so wide
// areas show several tiles a row and narrow ones one.
class HandbookFlowLayout : public QLayout
{
public:
    HandbookFlowLayout(int horizontalGap, int verticalGap, QWidget *parent = nullptr);
    ~HandbookFlowLayout() override;

    void setTileWidths(int minimum, int maximum);

    void addItem(QLayoutItem *item) override;
    int count() const override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    void setGeometry(const QRect &rect) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;

private:
    int arrange(const QRect &rect, bool apply) const;
    int tileWidth(int available) const;

    QList<QLayoutItem *> m_items;
    int m_hGap;
    int m_vGap;
    int m_tileMin = 0;
    int m_tileMax = 0;
};
