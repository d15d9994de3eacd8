/*
 * Paints the bars that code39::bars lays out for the widget's current width, so a resize rescales
 * the code without any stored geometry. The framed variant cleans the invoice number once and
 * gives the same text to the painter and to the label below, which keeps the bars and the readable
 * number equal.
 */
#include "screens/branding/code39_painter.h"

#include "screens/branding/code39.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

Code39Painter::Code39Painter(const QString &text, QWidget *parent) : QWidget(parent), m_text(text)
{
    setObjectName(QStringLiteral("code39Painter"));
    setMinimumHeight(40);
}

void Code39Painter::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    update();
}

void Code39Painter::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Bar edges fall on fractions of a pixel; smoothing would blend them into grey and blur the
    // widths a scanner measures.
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (const code39::Bar &bar : code39::bars(m_text, width()))
        painter.fillRect(QRectF(bar.x, 0, bar.width, height()), Qt::black);
}

InvoiceCode39::InvoiceCode39(const QString &invoiceNumber, QWidget *parent)
    : QFrame(parent), m_cleaned(code39::cleanInvoiceNumber(invoiceNumber))
{
    setObjectName(QStringLiteral("invoiceCode39"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto *box = new QFrame(this);
    box->setObjectName(QStringLiteral("code39Box"));
    box->setFixedHeight(82);
    // The painter fills only the bars, so the spaces between them show this white ground, whatever
    // the colour theme behind the box.
    box->setStyleSheet(QStringLiteral("QFrame#code39Box { background: white; border-radius: 10px; }"));
    auto *inside = new QVBoxLayout(box);
    // The side margins keep a blank strip before the first and after the last bar.
    inside->setContentsMargins(10, 8, 10, 8);
    inside->addWidget(new Code39Painter(m_cleaned, box));
    column->addWidget(box);
    auto *number = new QLabel(m_cleaned, this);
    number->setObjectName(QStringLiteral("code39Number"));
    number->setTextInteractionFlags(Qt::TextSelectableByMouse);
    number->setAlignment(Qt::AlignCenter);
    QFont bold = number->font();
    bold.setBold(true);
    number->setFont(bold);
    column->addWidget(number);
}
