#pragma once

#include <QFrame>
#include <QWidget>

// Draws a text as Code 39 bars across its whole width and height; no check character, no text.
class Code39Painter : public QWidget
{
    Q_OBJECT

public:
    explicit Code39Painter(const QString &text = {}, QWidget *parent = nullptr);

    QString text() const { return m_text; }
    // Repaints only when the text changes.
    void setText(const QString &text);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
};

// An invoice number as a bar code in a white rounded box, with the cleaned number under it as
// selectable text.
class InvoiceCode39 : public QFrame
{
    Q_OBJECT

public:
    explicit InvoiceCode39(const QString &invoiceNumber, QWidget *parent = nullptr);

    QString cleanedNumber() const { return m_cleaned; }

private:
    QString m_cleaned;
};
