#pragma once

#include <QColor>
#include <QFrame>

#include <functional>
#include <optional>

class QAbstractScrollArea;
class QLayout;
class QPushButton;
class Text;

// A heading row: optional gold icon tile, title with a gold accent bar, optional subtitle (shown
// only when not blank) and an optional trailing widget.
class SectionTitle : public QFrame
{
    Q_OBJECT

public:
    SectionTitle(const QString &title, const QString &subtitle = {}, QWidget *trailing = nullptr,
                 std::optional<char16_t> icon = std::nullopt, QWidget *parent = nullptr);

    Text *titleText() const { return m_title; }
    Text *subtitleText() const { return m_subtitle; }

private:
    Text *m_title;
    Text *m_subtitle = nullptr;
};

// A card for an empty list: icon in a gold circle, optional title, message and, when both a label
// and a callback are given, an action button.
class EmptyState : public QFrame
{
    Q_OBJECT

public:
    EmptyState(char16_t icon, const QString &message, const QString &title = {}, const QString &actionLabel = {},
               std::function<void()> onAction = {}, QWidget *parent = nullptr);

    QPushButton *actionButton() const { return m_action; }
    Text *titleText() const { return m_title; }

private:
    Text *m_title = nullptr;
    QPushButton *m_action = nullptr;
};

// A metric tile: icon, optional badge, value (already formatted) and label.
class MetricCard : public QFrame
{
    Q_OBJECT

public:
    MetricCard(const QString &label, const QString &value, char16_t icon, const QColor &color,
               const QString &badge = {}, QWidget *parent = nullptr);

    Text *badgeText() const { return m_badge; }
    Text *valueText() const { return m_value; }
    // Writes the value in the card's colour, shaded as far as the surface needs to keep it readable.
    void showValueInColour();

private:
    Text *m_badge = nullptr;
    Text *m_value = nullptr;
    QColor m_color;
};

namespace common {

struct ConfirmOptions
{
    QString cancelText = QStringLiteral("نەخێر");
    QString confirmText = QStringLiteral("بەڵێ");
    bool danger = false;
    char16_t icon = 0xe887; // help
};

// A modal yes/no question; true only when the confirm button was pressed. Returns false without
// asking when the context went away during the first event-loop turn.
bool confirmDialog(QWidget *context, const QString &title, const QString &message,
                   const ConfirmOptions &options = {});

// The dialog that confirmDialog shows (tests find it through this object name).
inline constexpr const char *confirmDialogName = "ConfirmDialog";

} // namespace common

// A tinted background colour: the colour at the given opacity.
QColor tinted(const QColor &color, double opacity);

// Takes a widget out of its page at once and frees it once the event that may have come from it
// (a click on one of its buttons) is over.
void retireWidget(QWidget *widget);
// Empties a layout, retiring its widgets the same way.
void clearLayout(QLayout *layout);

// Slim scroll bars for a page that stays dark in both themes: a faint track and a gold-tinted
// handle, instead of the bright bars of the light palette.
void useDarkScrollBars(QAbstractScrollArea *area);

// The button under a list drawn a page at a time: "Show more (N)" with the rows still hidden;
// a click runs `more`.
QPushButton *showMoreButton(qsizetype hidden, const QString &objectName, std::function<void()> more,
                            QWidget *parent = nullptr);
