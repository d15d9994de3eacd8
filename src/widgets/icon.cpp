#include "widgets/icon.h"

#include "widgets/theme_apply.h"
#include "widgets/directional_icon.h"
#include "widgets/outlined_icon.h"

#include "core/fonts.h"
#include "core/theme/contrast.h"

#include "core/theme/zelto_theme.h"

#include <QEvent>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionTab>
#include <QTabBar>
#include <QTabWidget>

#include <QGuiApplication>

#include <algorithm>

namespace icons {

char16_t directional(char16_t glyph)
{
    if (QGuiApplication::layoutDirection() != Qt::RightToLeft)
        return glyph;
    static const std::pair<char16_t, char16_t> mirrored[] = {
        {0xe5c4, 0xe5c8}, // arrow_back, arrow_forward
        {0xe5cb, 0xe5cc}, // chevron_left, chevron_right
        {0xe5e0, 0xe5e1}, // arrow_back_ios, arrow_forward_ios
        {0xe408, 0xe409}, // navigate_before, navigate_next
    };
    for (const auto &[back, forward] : mirrored) {
        if (glyph == back)
            return forward;
        if (glyph == forward)
            return back;
    }
    return glyph;
}

QFont font(int pixelSize)
{
    fonts::registerBundledFonts();
    QFont f(fonts::iconFamily());
    f.setPixelSize(pixelSize);
    f.setStyleStrategy(QFont::NoFontMerging);
    return f;
}

namespace {

QPixmap glyphPixmap(char16_t glyph, const QColor &color, int size, bool outlined = false)
{
    if (outlined)
        return outlinedGlyph(glyph, color, size);
    QPixmap pixmap(size * 2, size * 2);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font(size * 2 * 5 / 6));
    painter.setPen(color);
    painter.drawText(pixmap.rect(), Qt::AlignCenter, QString(QChar(glyph)));
    painter.end();
    pixmap.setDevicePixelRatio(2.0);
    return pixmap;
}

QColor over(const QColor &top, const QColor &ground)
{
    return ZeltoContrast::blend(top, ground, top.alphaF());
}

// What the button's style paints under its label in the given state (transparent where it paints
// nothing), read from the middle of the button.
QColor fillOf(const QAbstractButton *button, bool on)
{
    const auto *push = qobject_cast<const QPushButton *>(button);
    if (!push)
        return Qt::transparent;
    QSize size = push->size();
    if (size.width() < 8 || size.height() < 8)
        size = push->sizeHint().expandedTo(QSize(8, 8));
    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QStyleOptionButton option;
    option.initFrom(push);
    option.rect = QRect(QPoint(), size);
    option.features = push->isFlat() ? QStyleOptionButton::Flat : QStyleOptionButton::None;
    if (push->isDefault())
        option.features |= QStyleOptionButton::DefaultButton;
    option.state |= on ? QStyle::State_On : QStyle::State_Off;
    if (!push->isFlat())
        option.state |= QStyle::State_Raised;
    QPainter painter(&picture);
    push->style()->drawControl(QStyle::CE_PushButtonBevel, &option, &painter, push);
    painter.end();
    return picture.pixelColor(size.width() / 2, size.height() / 2);
}

// What shows through a button that does not fill itself: the ancestors that paint a background
// under the button's middle (a card, a dark header band), down to the window's colour.
QColor behind(const QWidget *first, QPoint at)
{
    // Layers are laid front to back: each one shows where those above it let it through.
    double red = 0, green = 0, blue = 0, covered = 0;
    const auto lay = [&](const QColor &layer) {
        const double share = (1 - covered) * layer.alphaF();
        red += share * layer.redF();
        green += share * layer.greenF();
        blue += share * layer.blueF();
        covered += share;
    };
    for (const QWidget *w = first; w && covered < 0.98; w = w->parentWidget()) {
        if (w->isWindow() || w->autoFillBackground()) {
            lay(w->palette().color(w->backgroundRole()));
            break;
        }
        if (w->testAttribute(Qt::WA_StyledBackground)) {
            // The background a style sheet gives the widget, drawn as the widget draws it (without
            // rendering the widget, which would lay out and polish a page still being built).
            QImage dot(1, 1, QImage::Format_ARGB32_Premultiplied);
            dot.fill(Qt::transparent);
            QPainter painter(&dot);
            painter.translate(-at);
            QStyleOption option;
            option.initFrom(w);
            w->style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, w);
            painter.end();
            lay(dot.pixelColor(0, 0));
        }
        at = w->mapToParent(at);
    }
    lay(ZeltoColors::surface());
    return QColor::fromRgbF(float(red), float(green), float(blue));
}

// The colour of the icon in one state of the button.
QColor inkOf(const QAbstractButton *button, bool on, const QColor &color)
{
    const QColor fill = fillOf(button, on);
    const QColor ground = over(fill, behind(button->parentWidget(), button->geometry().center()));
    // 4.5:1 for the colour leaves room for the anti-aliasing of thin strokes, which draw lighter:
    // what the eye gets then stays above the 3:1 of meaningful graphics.
    if (fill.alphaF() < 0.5)
        return ZeltoContrast::readableOn(color, ground, 4.5);
    // On a fill the icon is drawn in the button's ink: its text colour, or, where the text colour
    // of this state is not the one the palette holds, the ink that stands out on the fill.
    const QColor text = button->palette().color(QPalette::Active, QPalette::ButtonText);
    if (ZeltoContrast::ratio(text, ground) >= 4.5)
        return text;
    const QColor dark = ZeltoColors::inkOnAccent;
    const QColor light = Qt::white;
    return ZeltoContrast::ratio(dark, ground) >= ZeltoContrast::ratio(light, ground) ? dark : light;
}

// Keeps a button's glyph in the ink of what the button draws under it.
class ButtonGlyph : public QObject
{
public:
    // Found again by this name: without a meta-object of its own, a cast would take any child.
    static constexpr QLatin1StringView name{"zeltoButtonGlyph"};

    ButtonGlyph(QAbstractButton *button) : QObject(button), m_button(button)
    {
        setObjectName(name);
        button->installEventFilter(this);
    }

    void show(char16_t glyph, const QColor &color, int size, bool outlined = false)
    {
        m_outlined = outlined;
        m_glyph = glyph;
        m_color = color;
        m_size = size;
        m_shown = 0;
        m_drawnOnShow = false;
        apply();
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Its parent, compared as an object: while the button is destroyed, the pointer to it may not
        // be taken as a button any longer.
        if (watched == parent()) {
            if (event->type() == themeRestyledEvent()) {
                m_drawnOnShow = false;
                apply();
                return false;
            }
            switch (event->type()) {
            case QEvent::Polish:
            case QEvent::StyleChange:
            case QEvent::PaletteChange:
            case QEvent::ApplicationPaletteChange:
            case QEvent::ParentChange:
                m_drawnOnShow = false;
                apply();
                break;
            case QEvent::Show:
                // Laid out now, over what it will be seen on; shown again as it was (a list
                // that hides and shows its rows), it stands over the same colours.
                if (!m_drawnOnShow) {
                    apply();
                    m_drawnOnShow = true;
                }
                break;
            default:
                break;
            }
        }
        return false;
    }

private:
    void apply()
    {
        // An icon put on the button by other code since is left alone.
        if (!m_button || (m_shown && m_button->icon().cacheKey() != m_shown))
            return;
        const QColor off = inkOf(m_button, false, m_color);
        const QColor on = m_button->isCheckable() ? inkOf(m_button, true, m_color) : off;
        // Drawn at the size the button shows it (never larger than asked), so that it is not
        // blurred by scaling down.
        const int wanted = m_button->iconSize().height();
        const int pixels = wanted > 0 ? std::min(m_size, wanted) : m_size;
        if (m_shown && off == m_off && on == m_on && pixels == m_pixels)
            return;
        m_off = off;
        m_on = on;
        m_pixels = pixels;
        QIcon shown;
        shown.addPixmap(glyphPixmap(m_glyph, off, pixels, m_outlined), QIcon::Normal, QIcon::Off);
        shown.addPixmap(glyphPixmap(m_glyph, on, pixels, m_outlined), QIcon::Normal, QIcon::On);
        m_button->setIcon(shown);
        m_shown = m_button->icon().cacheKey();
    }

    QPointer<QAbstractButton> m_button;
    bool m_outlined = false;
    char16_t m_glyph = 0;
    QColor m_color;
    int m_size = 20;
    QColor m_off;
    QColor m_on;
    int m_pixels = 0;
    qint64 m_shown = 0;
    bool m_drawnOnShow = false;
};

// What the style paints for a tab, chosen or not, read from the middle of the tab.
QColor tabFillOf(const QTabBar *tabs, int index, bool chosen)
{
    QSize size = tabs->tabRect(index).size();
    if (size.width() < 8 || size.height() < 8)
        size = tabs->sizeHint().expandedTo(QSize(8, 8));
    QImage picture(size, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QStyleOptionTab option;
    option.initFrom(tabs);
    option.rect = QRect(QPoint(), size);
    option.shape = tabs->shape();
    option.text = tabs->tabText(index);
    option.state.setFlag(QStyle::State_Selected, chosen);
    QPainter painter(&picture);
    tabs->style()->drawControl(QStyle::CE_TabBarTabShape, &option, &painter, tabs);
    painter.end();
    return picture.pixelColor(size.width() / 2, size.height() / 2);
}

// Keeps the glyphs of a tab bar's tabs in a shade that stands out on each tab, chosen or not.
class TabGlyphs : public QObject
{
public:
    // Found again by this name: without a meta-object of its own, a cast would take any child.
    static constexpr QLatin1StringView name{"zeltoTabGlyphs"};

    TabGlyphs(QTabBar *tabs) : QObject(tabs), m_tabs(tabs)
    {
        setObjectName(name);
        tabs->installEventFilter(this);
    }

    void show(int index, char16_t glyph, const QColor &color, int size)
    {
        m_glyphs[index] = {glyph, color, size, {}, {}, 0};
        apply(index);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == parent()) {
            if (event->type() == themeRestyledEvent()) {
                for (auto it = m_glyphs.keyBegin(); it != m_glyphs.keyEnd(); ++it)
                    apply(*it);
                return false;
            }
            switch (event->type()) {
            case QEvent::Polish:
            case QEvent::StyleChange:
            case QEvent::PaletteChange:
            case QEvent::ApplicationPaletteChange:
            case QEvent::Show:
                for (auto it = m_glyphs.keyBegin(); it != m_glyphs.keyEnd(); ++it)
                    apply(*it);
                break;
            default:
                break;
            }
        }
        return false;
    }

private:
    struct Glyph
    {
        char16_t glyph;
        QColor color;
        int size;
        QColor off;
        QColor on;
        qint64 shown;
    };

    void apply(int index)
    {
        Glyph &g = m_glyphs[index];
        if (!m_tabs || index >= m_tabs->count() || (g.shown && m_tabs->tabIcon(index).cacheKey() != g.shown))
            return;
        const QPoint middle = m_tabs->tabRect(index).center();
        const QColor page = behind(m_tabs, middle);
        // 4.5:1 for the colour leaves room for the anti-aliasing of thin strokes, as on buttons.
        const QColor off = ZeltoContrast::readableOn(g.color, over(tabFillOf(m_tabs, index, false), page), 4.5);
        const QColor on = ZeltoContrast::readableOn(g.color, over(tabFillOf(m_tabs, index, true), page), 4.5);
        if (g.shown && off == g.off && on == g.on)
            return;
        g.off = off;
        g.on = on;
        QIcon shown;
        shown.addPixmap(glyphPixmap(g.glyph, off, g.size), QIcon::Normal, QIcon::Off);
        shown.addPixmap(glyphPixmap(g.glyph, on, g.size), QIcon::Normal, QIcon::On);
        m_tabs->setTabIcon(index, shown);
        g.shown = m_tabs->tabIcon(index).cacheKey();
    }

    QPointer<QTabBar> m_tabs;
    QHash<int, Glyph> m_glyphs;
};

// Keeps a label's glyph in a shade that stands out on what lies under the label (the label's own
// fill, a card, the window) in the active theme: worked out again when the label is first shown,
// moved, restyled or given a fill, and after a theme switch.
class LabelGlyph : public QObject
{
public:
    // Found again by this name: without a meta-object of its own, a cast would take any child.
    static constexpr QLatin1StringView name{"zeltoLabelGlyph"};

    LabelGlyph(QLabel *label) : QObject(label), m_label(label)
    {
        setObjectName(name);
        label->installEventFilter(this);
    }

    void show(char16_t glyph, const QColor &color, int pixelSize)
    {
        m_color = color;
        m_size = pixelSize;
        m_drawnOnShow = false;
        m_label->setFont(font(pixelSize));
        // The style sheet gives every widget the text face; this property keeps the icon face.
        m_label->setProperty("zeltoIcon", true);
        m_label->setText(QString(QChar(glyph)));
        m_label->setAlignment(Qt::AlignCenter);
        m_sheet.clear();
        apply(false);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != parent() || m_applying)
            return false;
        if (event->type() == themeRestyledEvent()) {
            apply(true);
            return false;
        }
        switch (event->type()) {
        case QEvent::StyleChange:
            // A label still being built is shaded when it is first shown; one on screen, or one
            // given a fill of its own, now.
            if (m_label->isVisible() || m_label->styleSheet() != m_sheet)
                apply(true);
            break;
        case QEvent::ParentChange:
            m_drawnOnShow = false;
            apply(true);
            break;
        case QEvent::Show:
            // Laid out now, over what it will be seen on.
            if (!m_drawnOnShow) {
                apply(true);
                m_drawnOnShow = true;
            }
            break;
        default:
            break;
        }
        return false;
    }

private:
    // Puts the shade at the head of the label's sheet; what callers added after it (a fill, a
    // corner radius) stays. A sheet that other code has put on the label since is left alone.
    void apply(bool keepTail)
    {
        if (!m_label)
            return;
        const QString current = m_label->styleSheet();
        if (keepTail && !current.startsWith(m_sheet))
            return;
        const QString tail = keepTail ? current.mid(m_sheet.size()) : QString();
        // 3:1 is the contrast of meaningful graphics; the room above it is for the anti-aliasing
        // of thin strokes.
        const QColor ground = behind(m_label, m_label->rect().center());
        const QColor shown = ZeltoContrast::readableOn(m_color, ground, 3.6);
        const QString head = QStringLiteral("color: %1; background: transparent; font-family: \"%2\"; font-size: %3px;")
                                 .arg(shown.name(QColor::HexArgb), fonts::iconFamily())
                                 .arg(m_size);
        if (head == m_sheet && (keepTail || current == head))
            return;
        m_applying = true;
        m_sheet = head;
        m_label->setStyleSheet(head + tail);
        m_applying = false;
    }

    QPointer<QLabel> m_label;
    QColor m_color;
    int m_size = 20;
    QString m_sheet;
    bool m_drawnOnShow = false;
    bool m_applying = false;
};

} // namespace

void setTabIcon(QTabBar *tabs, int index, char16_t glyph, const QColor &color, int size)
{
    auto *keeper = static_cast<TabGlyphs *>(tabs->findChild<QObject *>(TabGlyphs::name, Qt::FindDirectChildrenOnly));
    if (!keeper)
        keeper = new TabGlyphs(tabs);
    keeper->show(index, glyph, color, size);
}

void setTabIcon(QTabWidget *tabs, int index, char16_t glyph, const QColor &color, int size)
{
    setTabIcon(tabs->tabBar(), index, glyph, color, size);
}

QPixmap outlinedGlyph(char16_t glyph, const QColor &color, int size)
{
    QPixmap pixmap(size * 2, size * 2);
    pixmap.fill(Qt::transparent);
    const QFont face = font(size * 2 * 5 / 6);
    const QString text{QChar(glyph)};
    // Placed where the filled glyph is drawn: its em box centred in the square.
    const QFontMetricsF metrics(face);
    const QPointF baseline((pixmap.width() - metrics.horizontalAdvance(text)) / 2,
                           (pixmap.height() - metrics.height()) / 2 + metrics.ascent());
    QPainterPath contour;
    contour.addText(baseline, face, text);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // Only the inner half of the stroke is kept: the shape keeps its size, its solid parts are
    // hollowed to a rim of one and a half pixels at 24, and its thin strokes stay as they are.
    painter.setClipPath(contour);
    painter.strokePath(contour, QPen(color, size * 2 / 8.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.end();
    pixmap.setDevicePixelRatio(2.0);
    return pixmap;
}

QIcon icon(char16_t glyph, const QColor &color, int size)
{
    return QIcon(glyphPixmap(glyph, color, size));
}

QIcon readableIcon(char16_t glyph, const QColor &color, int size)
{
    return icon(glyph, ZeltoContrast::readable(color, 4.5), size);
}

void setButtonIcon(QAbstractButton *button, char16_t glyph, const QColor &color, int size)
{
    auto *keeper = static_cast<ButtonGlyph *>(button->findChild<QObject *>(ButtonGlyph::name, Qt::FindDirectChildrenOnly));
    if (!keeper)
        keeper = new ButtonGlyph(button);
    keeper->show(glyph, color, size);
}

void setOutlinedButtonIcon(QAbstractButton *button, char16_t glyph, const QColor &color, int size)
{
    auto *keeper = static_cast<ButtonGlyph *>(button->findChild<QObject *>(ButtonGlyph::name, Qt::FindDirectChildrenOnly));
    if (!keeper)
        keeper = new ButtonGlyph(button);
    keeper->show(glyph, color, size, true);
}

void setLabelGlyph(QLabel *label, char16_t glyph, const QColor &color, int pixelSize)
{
    auto *keeper = static_cast<LabelGlyph *>(label->findChild<QObject *>(LabelGlyph::name, Qt::FindDirectChildrenOnly));
    if (!keeper)
        keeper = new LabelGlyph(label);
    keeper->show(glyph, color, pixelSize);
}

void setThemedLabelGlyph(QLabel *label, char16_t glyph, const QColor &color, int pixelSize, const QString &extra)
{
    const auto shown = [&color](bool light) {
        return QStringLiteral("color: %1;").arg(ZeltoContrast::readable(color, 3.6, light).name(QColor::HexArgb));
    };
    const QFont face = font(pixelSize);
    if (label->font() != face)
        label->setFont(face);
    label->setProperty("zeltoIcon", true);
    const QString text{QChar(glyph)};
    if (label->text() != text)
        label->setText(text);
    setThemedSheet(label,
                   QStringLiteral("background: transparent; font-family: \"%1\"; font-size: %2px; %3")
                       .arg(fonts::iconFamily())
                       .arg(pixelSize)
                       .arg(extra),
                   shown(true), shown(false));
    label->setAlignment(Qt::AlignCenter);
}

QLabel *themedLabel(char16_t glyph, const QColor &color, int pixelSize, QWidget *parent)
{
    auto *result = new QLabel(parent);
    setThemedLabelGlyph(result, glyph, color, pixelSize);
    result->setAccessibleName(QString());
    return result;
}

QLabel *label(char16_t glyph, const QColor &color, int pixelSize, QWidget *parent)
{
    auto *result = new QLabel(parent);
    setLabelGlyph(result, glyph, color, pixelSize);
    result->setAccessibleName(QString());
    return result;
}

QPushButton *tintedButton(char16_t glyph, const QColor &color, const QString &tooltip, QWidget *parent,
                          const QString &objectName, int side)
{
    auto *push = new QPushButton(parent);
    if (!objectName.isEmpty())
        push->setObjectName(objectName);
    QColor tint = color;
    tint.setAlphaF(0.14);
    push->setStyleSheet(QStringLiteral("QPushButton { background: rgba(%1,%2,%3,%4); border: none; border-radius: 12px; "
                                       "padding: 0; } QPushButton:disabled { background: transparent; }")
                            .arg(tint.red())
                            .arg(tint.green())
                            .arg(tint.blue())
                            .arg(tint.alphaF(), 0, 'f', 2));
    setButtonIcon(push, glyph, color, 20); // kept clear of the tint
    push->setToolTip(tooltip);
    push->setAccessibleName(tooltip);
    push->setFixedSize(side, side);
    push->setCursor(Qt::PointingHandCursor);
    return push;
}

} // namespace icons
