#pragma once

#include <QString>
#include <QWidget>

#include <array>
#include <vector>

namespace code39 {

// Nine elements, bar first, bars and spaces alternating; true is a wide element.
using Pattern = std::array<bool, 9>;

inline constexpr double narrowUnits = 1.0;
inline constexpr double wideUnits = 2.55;
inline constexpr double gapUnits = 1.0;

// The pattern of one character; a character outside the 44 symbols gets the pattern of "-".
Pattern pattern(QChar character);
// Whether the character is one of the 44 symbols.
bool isEncodable(QChar character);
// The patterns of "*", the text and "*"; no check character.
std::vector<Pattern> encode(const QString &text);
// Upper-cased, with every character outside "0-9A-Z. $/+%-" replaced by "-".
QString cleaned(const QString &text);

// One bar: its start and width in the same units as the given total width.
struct Bar
{
    double x = 0;
    double width = 0;
};
// The bars of the encoded text stretched across the width (every character followed by one gap).
std::vector<Bar> bars(const QString &text, double width);

} // namespace code39

// Paints "*", the text and "*" as Code 39 across its whole box: black bars of the full height.
class Code39Painter : public QWidget
{
    Q_OBJECT

public:
    explicit Code39Painter(const QString &text = {}, QWidget *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
};
