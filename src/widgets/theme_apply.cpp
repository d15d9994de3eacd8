#include "widgets/theme_apply.h"

#include "core/fonts.h"
#include "core/i18n/zelto_i18n.h"
#include "core/theme/zelto_theme.h"
#include "widgets/text.h"
#include "widgets/zelto_style.h"

#include <QApplication>
#include <QFont>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStyle>
#include <QPalette>
#include <QPointer>
#include <QWidget>

#include <QSet>

namespace {

bool titleFaceDiffers(const QString &code)
{
    return fonts::titleFamily(code) != fonts::bodyFamily(code);
}

bool isTitle(const QWidget *widget)
{
    return widget->property("role").toString() == QLatin1String("title");
}

// A title takes the body face from the application font unless its language has a title face of
// its own (Persian); then the title names its families itself.
void applyTitleFace(QWidget *widget, const QString &code)
{
    constexpr uint familyBits = QFont::FamilyResolved | QFont::FamiliesResolved;
    QFont font = widget->font();
    if (titleFaceDiffers(code)) {
        font.setFamilies(fonts::resolvedFamilies(fonts::titleFamily(code)));
    } else {
        if (!(font.resolveMask() & familyBits))
            return;
        font.setResolveMask(font.resolveMask() & ~familyBits);
    }
    widget->setFont(font);
}

// The roots of the parts left out of the walks below.
QSet<const QObject *> &deferredRoots()
{
    static QSet<const QObject *> roots;
    return roots;
}

bool deferred(const QWidget *widget)
{
    return deferredRoots().contains(widget);
}

// Holds a language change back from a deferred part: Qt passes one from a widget to all below it.
class LanguageChangeGate : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        return event->type() == QEvent::LanguageChange
               && deferredRoots().contains(watched);
    }
};

LanguageChangeGate *gate()
{
    static LanguageChangeGate *instance = new LanguageChangeGate(qApp);
    return instance;
}

// Sends the event to the widget and every widget below it, parents before children, leaving out
// deferred parts unless `intoDeferred`. A handler may delete widgets on the way: the ones still
// to visit are watched.
void sendDown(QWidget *root, QEvent::Type type, bool intoDeferred)
{
    QEvent event(type);
    QList<QPointer<QWidget>> pending{root};
    while (!pending.isEmpty()) {
        QPointer<QWidget> widget = pending.takeLast();
        if (!widget || (widget != root && !intoDeferred && deferred(widget)))
            continue;
        QCoreApplication::sendEvent(widget, &event);
        if (!widget)
            continue;
        const QObjectList children = widget->children();
        for (auto it = children.crbegin(); it != children.crend(); ++it) {
            if ((*it)->isWidgetType())
                pending.append(static_cast<QWidget *>(*it));
        }
    }
}

// The parts left out of a theme switch (deferred when it came): restyled when they catch up.
QSet<const QObject *> &restyleDue()
{
    static QSet<const QObject *> roots;
    return roots;
}

// Styles the widget and every widget below it again under the palette of a new theme: the style
// sheet reads its colours from the palette, and Qt keeps what it read in each widget until the
// widget is polished again. Parents come before children, as a child takes what the sheet does
// not set from its parent. Deferred parts are marked instead (unless `intoDeferred`), the parts
// drawn anew on every switch are left out, and widgets never polished are polished when shown.
void restyleDown(QWidget *root, bool intoDeferred)
{
    QList<QPointer<QWidget>> restyled;
    QList<QPointer<QWidget>> pending{root};
    while (!pending.isEmpty()) {
        QPointer<QWidget> widget = pending.takeLast();
        if (!widget)
            continue;
        if (widget != root) {
            if (deferred(widget) && !intoDeferred) {
                restyleDue().insert(widget);
                continue;
            }
        }
        if (widget->testAttribute(Qt::WA_WState_Polished)) {
            widget->style()->polish(widget);
            restyled.append(widget);
        }
        const QObjectList children = widget->children();
        for (auto it = children.crbegin(); it != children.crend(); ++it) {
            if ((*it)->isWidgetType())
                pending.append(static_cast<QWidget *>(*it));
        }
    }
    QEvent restyledEvent(themeRestyledEvent());
    for (const QPointer<QWidget> &widget : std::as_const(restyled)) {
        if (widget)
            QCoreApplication::sendEvent(widget, &restyledEvent);
    }
    root->update();
}

// A resizable scroll area fits its content to the new size only when it is resized itself;
// done once the pending layouts have run, with the pages that redraw for the switch drawn.
void refitScrollAreas(const QList<QWidget *> &roots)
{
    QList<QPointer<QScrollArea>> areas;
    for (QWidget *root : roots) {
        for (QScrollArea *area : root->findChildren<QScrollArea *>()) {
            if (area->widgetResizable() && area->isVisible())
                areas.append(area);
        }
    }
    if (areas.isEmpty())
        return;
    QMetaObject::invokeMethod(
        qApp,
        [areas] {
            for (const QPointer<QScrollArea> &area : areas) {
                if (area && area->widget() && area->isVisible()) {
                    QResizeEvent resize(area->size(), area->size());
                    QCoreApplication::sendEvent(area, &resize);
                }
            }
        },
        Qt::QueuedConnection);
}

} // namespace

namespace {

// The window property that names the active theme for themed sheets.
constexpr char kThemeFlag[] = "zeltoTheme";
// What a themed sheet was made from, so that it is set again only when that changes.
constexpr char kThemedKey[] = "zeltoThemedSheet";

void flagWindows(bool light)
{
    const QString name = light ? QStringLiteral("light") : QStringLiteral("dark");
    // A widget flagged while it was a window of its own (a page built before it is put in the
    // root window) loses the flag: kept, its old theme would match the rules of the widgets below
    // it beside their window's, and the one written last would win.
    static QList<QPointer<QWidget>> flagged;
    for (const QPointer<QWidget> &widget : std::as_const(flagged)) {
        if (widget && !widget->isWindow())
            widget->setProperty(kThemeFlag, QVariant());
    }
    flagged.clear();
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->property(kThemeFlag).toString() != name)
            window->setProperty(kThemeFlag, name);
        flagged.append(window);
    }
}

} // namespace

QString themedSheet(const QString &both, const QString &light, const QString &dark, const QString &selector)
{
    if (light == dark) {
        if (selector == QLatin1String("*"))
            return both.isEmpty() ? light : both + QLatin1Char(' ') + light;
        return QStringLiteral("%1 { %2 %3 }").arg(selector, both, light);
    }
    return QStringLiteral("%1 { %2 %3 } *[%4=\"light\"] %1 { %5 } *[%4=\"dark\"] %1 { %6 }")
        .arg(selector, both, isLightTheme ? light : dark, QLatin1String(kThemeFlag), light, dark);
}

void setThemedSheet(QWidget *widget, const QString &both, const QString &light, const QString &dark,
                    const QString &selector)
{
    const QStringList key{selector, both, light, dark, widget->styleSheet()};
    if (widget->property(kThemedKey).toStringList() == key)
        return;
    const QString sheet = themedSheet(both, light, dark, selector);
    if (widget->styleSheet() != sheet)
        widget->setStyleSheet(sheet);
    widget->setProperty(kThemedKey, QStringList{selector, both, light, dark, sheet});
}

QEvent::Type themeRestyledEvent()
{
    static const auto type = QEvent::Type(QEvent::registerEventType());
    return type;
}

void refreshWidgetFonts()
{
    // Qt tells only windows of a new application font, and a widget under a style sheet takes
    // what it lacks from its parent: so every widget re-reads it, parents before children.
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows)
        sendDown(window, QEvent::ApplicationFontChange, false);
    refitScrollAreas(windows);
}

namespace {

// Puts the root in the set for as long as it lives, behind the language change gate.
void keepRoot(QSet<const QObject *> &roots, QWidget *root)
{
    if (roots.contains(root))
        return;
    roots.insert(root);
    root->installEventFilter(gate());
    QObject::connect(root, &QObject::destroyed, qApp, [&roots, root] {
        roots.remove(root);
        restyleDue().remove(root);
    });
}

} // namespace

void deferLanguageChanges(QWidget *root)
{
    keepRoot(deferredRoots(), root);
}

bool languageChangesDeferred(const QWidget *root)
{
    return deferredRoots().contains(root);
}

void catchUpDeferred(QWidget *root)
{
    if (!deferredRoots().remove(root))
        return;
    QObject::disconnect(root, &QObject::destroyed, qApp, nullptr);
    root->removeEventFilter(gate());
    if (restyleDue().remove(root))
        restyleDown(root, true);
    sendDown(root, QEvent::ApplicationFontChange, true);
    QEvent change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(root, &change);
    refitScrollAreas({root});
}

void setTitleRole(QWidget *label)
{
    label->setProperty("role", QStringLiteral("title"));
    applyTitleFace(label, ZeltoI18n::language());
}

void applyInterfaceLanguage(const QString &language, const QString &themeMode)
{
    fonts::registerBundledFonts();
    ZeltoStyle::install();
    const QString code = ZeltoI18n::normalizeLanguage(language);
    ZeltoI18n::setLanguage(code);
    const ZeltoTheme theme = ZeltoTheme::forMode(code, themeMode);
    QFont font = QApplication::font();
    font.setFamilies(fonts::resolvedFamilies(theme.bodyFamily));
    // Each of these reaches every widget of the program, so only a real change is applied. The
    // style sheet names no font family: it changes with the theme mode only.
    const bool fontChanged = font != QApplication::font();
    if (fontChanged)
        QApplication::setFont(font);
    // The sheet is the same for both themes: a theme switch puts its palette on the program and
    // restyles the widgets that can be seen; deferred parts are restyled when they catch up.
    flagWindows(theme.isLight());
    const QPalette palette = theme.palette();
    const bool paletteChanged = palette != QApplication::palette();
    if (paletteChanged)
        QApplication::setPalette(palette);
    if (const QString sheet = theme.styleSheet(); sheet != qApp->styleSheet()) {
        qApp->setStyleSheet(sheet);
    } else if (paletteChanged) {
        for (QWidget *window : QApplication::topLevelWidgets())
            restyleDown(window, false);
    }
    // Titles need a walk only when the language left or reached a title face of its own.
    static bool ownTitleFace = false;
    if (ownTitleFace || titleFaceDiffers(code)) {
        const auto widgets = QApplication::allWidgets();
        for (QWidget *widget : widgets) {
            if (isTitle(widget))
                applyTitleFace(widget, code);
        }
        ownTitleFace = titleFaceDiffers(code);
    }
    if (fontChanged)
        refreshWidgetFonts();
    QApplication::setLayoutDirection(ZeltoI18n::isRtl(code) ? Qt::RightToLeft : Qt::LeftToRight);
    // A widget passes a language change on to every widget below it, so each window that has no
    // parent hears of it once; deferred parts hold it back.
    QList<QPointer<QWidget>> windows;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (!window->parentWidget())
            windows.append(window);
    }
    QEvent change(QEvent::LanguageChange);
    for (const QPointer<QWidget> &window : windows) {
        if (window)
            QCoreApplication::sendEvent(window, &change);
    }
}
