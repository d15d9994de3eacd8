#include "screens/access/access_kit.h"

#include "app/app_state.h"
#include "core/format/bidi.h"
#include "core/i18n/zelto_i18n.h"
#include "core/theme/contrast.h"
#include "core/theme/zelto_theme.h"

#include <QApplication>
#include <QDebug>
#include <QGridLayout>
#include <QLayout>
#include <QPointer>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>

namespace access_kit {

QString fontFamilyFor(const QString &language)
{
    const QString code = language.trimmed().toLower();
    if (code == QLatin1String("ar"))
        return QStringLiteral("Noto Naskh Arabic");
    if (code == QLatin1String("en") || code == QLatin1String("tr") || code == QLatin1String("de"))
        return QStringLiteral("Noto Sans");
    return QStringLiteral("Noto Sans Arabic");
}

QLabel *label(const QString &text, QWidget *parent, double pointSize, bool bold, const QColor &color, bool wrap)
{
    // Numbers and amounts inside right-to-left words stay whole.
    auto *widget = new QLabel(format::isolateNumbers(text), parent);
    QFont font = widget->font();
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    widget->setFont(font);
    widget->setWordWrap(wrap);
    widget->setTextFormat(Qt::PlainText);
    // A colour chosen for its meaning is kept as far as the theme's surface lets it stay readable.
    if (color.isValid())
        widget->setStyleSheet(QStringLiteral("color: %1;").arg(readableIn(parent, color, ZeltoContrast::textMinimum(pointSize)).name()));
    return widget;
}

QLabel *latinLabel(const QString &text, QWidget *parent, double pointSize, bool bold, const QColor &color)
{
    // An English caption ("COLLECTION CENTER") reads in the chosen language; only a caption that
    // stays Latin keeps the left-to-right line and the Latin face.
    const QString shown = ZeltoI18n::translate(text);
    QLabel *widget = label(shown, parent, pointSize, bold, color, false);
    if (ZeltoI18n::containsArabicScript(shown))
        return widget;
    widget->setLayoutDirection(Qt::LeftToRight);
    QFont font = widget->font();
    font.setFamily(QStringLiteral("Noto Sans"));
    widget->setFont(font);
    return widget;
}

QFrame *card(QWidget *parent, const QColor &border, bool dark, int radius)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(QStringLiteral("accessCard"));
    const QColor fill = dark ? ZeltoColors::darkSurface : QColor(Qt::white);
    markSurface(frame, fill);
    frame->setStyleSheet(QStringLiteral("QFrame#accessCard { background: %1; border: 1px solid rgba(%2,%3,%4,110);"
                                        " border-radius: %5px; }")
                             .arg(fill.name(QColor::HexRgb).toUpper())
                             .arg(border.red())
                             .arg(border.green())
                             .arg(border.blue())
                             .arg(radius));
    return frame;
}

namespace {

// The colour of a tag's faint tint (alpha 30) laid over the ground behind it.
QColor tagGround(const QColor &color, const QColor &ground)
{
    const double a = 30.0 / 255.0;
    const auto mix = [a](int over, int under) { return int(over * a + under * (1 - a) + 0.5); };
    return QColor(mix(color.red(), ground.red()), mix(color.green(), ground.green()), mix(color.blue(), ground.blue()));
}

} // namespace

QLabel *pill(const QString &text, const QColor &color, QWidget *parent, bool latin)
{
    QLabel *widget = latin ? latinLabel(text, parent, 8, true, color) : label(text, parent, 8, true, color, false);
    widget->setStyleSheet(QStringLiteral("color: %1; background: rgba(%2,%3,%4,30); border: 1px solid rgba(%2,%3,%4,80);"
                                         " border-radius: 9px; padding: 2px 8px;")
                              .arg(ZeltoContrast::readableOn(color, tagGround(color, surfaceBehind(parent)), 5.3).name())
                              .arg(color.red())
                              .arg(color.green())
                              .arg(color.blue()));
    widget->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    return widget;
}

void showMessage(QWidget *host, const QString &text, int milliseconds)
{
    QWidget *window = host->window();
    auto *bar = window->findChild<QLabel *>(QStringLiteral("messageBar"), Qt::FindDirectChildrenOnly);
    if (!bar) {
        bar = new QLabel(window);
        bar->setObjectName(QStringLiteral("messageBar"));
        bar->setWordWrap(true);
        bar->setAlignment(Qt::AlignCenter);
        bar->setStyleSheet(QStringLiteral("QLabel#messageBar { background: #1E2A38; color: #F4F7FA; border: 1px solid #D8A33E;"
                                          " border-radius: 12px; padding: 10px 16px; }"));
    }
    bar->setLayoutDirection(ZeltoI18n::isRtl() ? Qt::RightToLeft : Qt::LeftToRight);
    bar->setText(text);
    bar->setProperty("shownText", text);
    const int width = std::min(560, std::max(240, window->width() - 32));
    bar->setFixedWidth(width);
    bar->adjustSize();
    bar->move((window->width() - width) / 2, std::max(8, window->height() - bar->height() - 24));
    bar->raise();
    bar->show();
    const int serial = bar->property("serial").toInt() + 1;
    bar->setProperty("serial", serial);
    QPointer<QLabel> guard(bar);
    QTimer::singleShot(milliseconds, bar, [guard, serial] {
        if (guard && guard->property("serial").toInt() == serial)
            guard->hide();
    });
}

QString lastMessage(QWidget *host)
{
    auto *bar = host->window()->findChild<QLabel *>(QStringLiteral("messageBar"), Qt::FindDirectChildrenOnly);
    return bar ? bar->property("shownText").toString() : QString();
}

void fillGrid(QGridLayout *grid, const QList<QWidget *> &widgets, int columns)
{
    columns = std::max(1, columns);
    for (int i = 0; i < widgets.size(); ++i)
        grid->addWidget(widgets.at(i), i / columns, i % columns);
    for (int c = 0; c < columns; ++c)
        grid->setColumnStretch(c, 1);
}

BottomSheet::BottomSheet(QWidget *anchor, int maxWidth)
    : QDialog(anchor ? anchor->window() : nullptr), m_anchor(anchor), m_maxWidth(maxWidth)
{
    setModal(true);
    setObjectName(QStringLiteral("bottomSheet"));
}

void BottomSheet::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_anchor)
        return;
    const QWidget *window = m_anchor->window();
    const QRect frame = window->geometry();
    const int width = std::min(m_maxWidth, frame.width());
    resize(width, std::min(sizeHint().height(), frame.height() - 28));
    move(frame.x() + (frame.width() - width) / 2, frame.y() + frame.height() - height());
}

void switchLanguage(AppState &state, const QString &code, const std::function<void()> &redraw)
{
    if (QWidget *focused = QApplication::focusWidget())
        focused->clearFocus();
    ZeltoI18n::setLanguage(code);
    redraw();
    try {
        state.setAppLanguage(code);
    } catch (const std::exception &error) {
        qWarning().noquote() << "ZELTO language not stored:" << QString::fromUtf8(error.what());
    }
}

} // namespace access_kit
