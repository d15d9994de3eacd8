#pragma once

#include <QLabel>

#include <functional>

// A label whose text is written in Kurdish and translated into the active language whenever it is
// drawn anew: at construction and on every language change. A producer form computes the text
// (for per-language literals through ZeltoI18n::pick) and is re-run on the same occasions.
// A leading or trailing alignment is that of the page, not of the text's first letter: a name in
// Arabic letters stands at the left of an English page like the words around it.
class Text : public QLabel
{
    Q_OBJECT

public:
    explicit Text(const QString &kurdish = {}, QWidget *parent = nullptr);
    explicit Text(std::function<QString()> producer, QWidget *parent = nullptr);

    void setSource(const QString &kurdish);
    void setProducer(std::function<QString()> producer);
    QString source() const { return m_source; }
    // Upper-cases the shown text.
    void setUpperCase(bool upper);
    // Draws the text on one line, cut with an ellipsis at the available width.
    void setElided(bool elided);
    // Spaces the letters of Latin text; Arabic-script text stays unspaced so its letters keep joining.
    void setLatinLetterSpacing(qreal pixels);

    void retranslate();

protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    QSize minimumSizeHint() const override;
    // A wrapped text's height for a width is kept for the last few widths: Qt's layouts ask for it
    // many times per pass, and QLabel shapes the whole text for every answer.
    int heightForWidth(int width) const override;

private:
    void showText();
    void followPage();

    struct HeightForWidth
    {
        int width = -1;
        int height = 0;
        QString text;
        QFont font;
        QMargins margins;
        int margin = 0;
        int indent = 0;
    };
    mutable HeightForWidth m_heights[4];
    mutable int m_nextHeight = 0;

    QString m_source;
    std::function<QString()> m_producer;
    QString m_full;
    bool m_upper = false;
    bool m_elided = false;
    qreal m_latinSpacing = 0;
};

// Gives the label's font the letter spacing only while its text has no Arabic-script letter.
void spaceLatinLetters(QLabel *label, qreal pixels);

// Tells every widget that the interface language changed (QEvent::LanguageChange).
void announceLanguageChange();

// The text as a button, tab or menu label must hold it to show every "&" as itself: doubled, so
// that none marks the next letter as a keyboard shortcut.
QString withLiteralAmpersands(QString text);

#include <QPushButton>

// A push button whose Kurdish label (or produced label) is translated anew on every language
// change.
class TextButton : public QPushButton
{
    Q_OBJECT

public:
    explicit TextButton(const QString &kurdish, QWidget *parent = nullptr);
    explicit TextButton(std::function<QString()> producer, QWidget *parent = nullptr);
    void retranslate();

protected:
    void changeEvent(QEvent *event) override;

private:
    QString m_source;
    std::function<QString()> m_producer;
};
