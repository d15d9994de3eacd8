/*
 * Builds the pieces a settings page is assembled from: headers, panels, banners, rows, clickable
 * tiles, the language and appearance selectors and the credit note figures. Text that may change
 * arrives as Words, callables that live_part asks again when the page is redrawn, so a new
 * language or new data needs no new widgets. Colours that depend on the theme are given as light
 * and dark declarations together, which lets a theme switch restyle what already exists. Selectors
 * keep no choice of their own: they ask a callback what is selected and report clicks through
 * another.
 */
#include "screens/settings/settings_panels.h"

#include "state/app_state.h"
#include "core/format/bidi.h"
#include "core/format/format.h"
#include "core/i18n/fixed_names.h"
#include "core/i18n/zelto_i18n.h"
#include "core/theme/contrast.h"
#include "core/theme/zelto_theme.h"
#include "models/cash_records.h"
#include "screens/common/live_part.h"
#include "widgets/icon.h"
#include "widgets/text.h"
#include "widgets/theme_apply.h"
#include "widgets/zelto_brand.h"

#include <QGraphicsDropShadowEffect>
#include <QVariantAnimation>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QSet>
#include <QVBoxLayout>

#include <cmath>
#include <memory>
#include <utility>

namespace settings_panels {

namespace {

// Tints and borders use these hues directly through rgba; styleText and iconTile first turn them
// into a readable shade for each theme.
const QColor kGold{0xD8, 0xA3, 0x3E};
const QColor kGreen{0x35, 0xC9, 0x78};
const QColor kOrange{0xF3, 0x9B, 0x32};
const QColor kBlue{0x4B, 0x8F, 0xFF};
const QColor kRed{0xFF, 0x62, 0x6B};
const QColor kGrey{0x7C, 0x87, 0x99};

// The alpha runs from 0 to 255 and replaces the colour's own. rgba(kGold, 30) gives
// "rgba(216,163,62,30)", a tint of about 12%.
QString rgba(const QColor &color, int alpha)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(color.red()).arg(color.green()).arg(color.blue()).arg(alpha);
}

} // namespace

// The source text is copied into the callable and translated at every call, not here, so the same
// Words follow a later change of language.
Words kurdish(const QString &text)
{
    return [text] { return ZeltoI18n::translate(text); };
}

// For text that must not be translated; wrapping it as Words lets it go wherever translated text
// is accepted.
Words shown(const QString &text)
{
    return [text] { return text; };
}

namespace {

// The colour's readable shade in each theme, as the declarations of a themed sheet.
QString ink(const QColor &color, double minimum, bool light)
{
    return QStringLiteral("color: %1;").arg(ZeltoContrast::readable(color, minimum, light).name());
}

// Gives the widget the colour's readable shade for each theme beside the declarations of both.
void setInked(QWidget *widget, const QString &both, const QColor &color, double minimum)
{
    // setThemedSheet takes the light declarations before the dark ones; swapping them would give
    // each theme the other's ink.
    setThemedSheet(widget, both, ink(color, minimum, true), ink(color, minimum, false));
}

// Without a colour the label gets no ink of its own. With one, the contrast demanded depends on
// the point size. Wrapping is switched on here, so a caller that needs a single line turns it off
// afterwards.
void styleText(QLabel *label, double pointSize, bool bold, const QColor &color = {})
{
    QFont font = label->font();
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    label->setFont(font);
    label->setWordWrap(true);
    const QString plain = QStringLiteral("background: transparent; border: none;");
    if (color.isValid())
        setInked(label, plain, color, ZeltoContrast::textMinimum(pointSize));
    else
        label->setStyleSheet(plain);
}

// A label showing what the words give, drawn anew with the page.
QLabel *text(const Words &words, QWidget *parent, double pointSize, bool bold, const QColor &color = {})
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    // The callable is copied into the redraw step because the caller's Words may be gone by then.
    // Numbers are isolated anew each time, as the text itself may differ.
    live_part::add(label, [label, words] { label->setText(format::isolateNumbers(words())); });
    styleText(label, pointSize, bold, color);
    return label;
}

// The text is fixed when the label is made, so this suits values that do not follow the language,
// such as a language code or a formatted amount.
QLabel *plain(const QString &shown, QWidget *parent, double pointSize, bool bold, const QColor &color = {})
{
    auto *label = new QLabel(format::isolateNumbers(shown), parent);
    label->setTextFormat(Qt::PlainText);
    styleText(label, pointSize, bold, color);
    return label;
}

// A coloured icon in a square tinted with its colour.
QLabel *iconTile(char16_t icon, const QColor &color, QWidget *parent, int size = 38)
{
    auto *tile = new QLabel(parent);
    // The glyph scales with the tile: a side of 38 gives a font size of 21, a side of 34 gives 19.
    tile->setFont(icons::font(size / 2 + 2));
    tile->setProperty("zeltoIcon", true);
    tile->setText(QString(QChar(icon)));
    tile->setAccessibleName(QString());
    tile->setFixedSize(size, size);
    tile->setAlignment(Qt::AlignCenter);
    // The tint darkens the surface a little, so the icon keeps some room above 3:1.
    setInked(tile, QStringLiteral("background: %1; border-radius: 10px;").arg(rgba(color, 36)), color, 3.8);
    return tile;
}

QLabel *badgeLabel(const QString &kurdish, const QColor &color, QWidget *parent)
{
    // The parameter hides the function kurdish, hence the qualified name.
    QLabel *badge = text(settings_panels::kurdish(kurdish), parent, 7.5, true, color);
    badge->setWordWrap(false);
    badge->setLayoutDirection(Qt::LeftToRight);
    // Replaces the sheet that text has just set, so it has to come after that call; the ink is
    // asked for again, with a minimum of 5.0 against the badge's own tint.
    setInked(badge, QStringLiteral("background: %1; border-radius: 8px; padding: 2px 8px;").arg(rgba(color, 34)), color, 5.0);
    // Maximum keeps the badge at the width of its text instead of letting the row stretch it.
    badge->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    return badge;
}

// Icon, bold title over grey subtitle; the title and subtitle labels are returned for callers that
// add more to the row.
QHBoxLayout *iconRow(QWidget *row, char16_t icon, const QColor &color, QLabel *title, QLabel *subtitle)
{
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(4, 6, 4, 6);
    layout->setSpacing(12);
    layout->addWidget(iconTile(icon, color, row));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(title);
    texts->addWidget(subtitle);
    // The stretch gives the texts all spare width, which pushes whatever a caller appends to the
    // far end of the row.
    layout->addLayout(texts, 1);
    // Callers use the returned layout to append a badge or chevron, or to change the margins.
    return layout;
}

// Keeps a frame's shadow as deep as the active theme wants it, set again whenever a theme switch
// styles the frame (its sheet holds both themes' colours, so nothing else is drawn anew).
class ThemeShadow : public QObject
{
public:
    // The frame is the parent, so the filter lives exactly as long as the frame and nobody needs
    // to hold it. The first colour is set here, without waiting for an event.
    ThemeShadow(QWidget *frame, QGraphicsDropShadowEffect *shadow) : QObject(frame), m_shadow(shadow)
    {
        frame->installEventFilter(this);
        show();
    }

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == themeRestyledEvent() || event->type() == QEvent::Polish)
            show();
        // The event is only observed; returning true would keep the frame from being styled.
        return false;
    }

private:
    void show()
    {
        // The shadow is black at alpha 28 on the light theme and 90 on the dark one, about 11% and
        // 35%.
        const QColor wanted(0, 0, 0, isLightTheme ? 28 : 90);
        // Repeated styling events with the same theme leave the effect alone.
        if (m_shadow->color() != wanted)
            m_shadow->setColor(wanted);
    }

    // Not owned: the frame owns its effect and deletes it when another is installed, so the effect
    // must not be replaced while this filter lives.
    QGraphicsDropShadowEffect *m_shadow;
};

} // namespace

ClickableFrame::ClickableFrame(QWidget *parent) : QFrame(parent)
{
    setCursor(Qt::PointingHandCursor);
}

// Only a left press arms the click; pressing another button disarms it again.
void ClickableFrame::mousePressEvent(QMouseEvent *event)
{
    QFrame::mousePressEvent(event);
    m_pressed = event->button() == Qt::LeftButton;
}

void ClickableFrame::mouseReleaseEvent(QMouseEvent *event)
{
    QFrame::mouseReleaseEvent(event);
    // The flag is cleared before any of the checks, so a press that ends in no click cannot pair
    // with a later release.
    const bool pressed = std::exchange(m_pressed, false);
    // Dragging off the frame before letting go cancels the click, as does a frame disabled in the
    // meantime.
    if (!pressed || event->button() != Qt::LeftButton || !isEnabled() || !rect().contains(event->position().toPoint()))
        return;
    // The signal comes first and onClick is read after it, so a slot connected to clicked must not
    // delete the frame directly.
    Q_EMIT clicked();
    if (onClick)
        onClick();
}

QWidget *settingsHeader(char16_t icon, const QString &kurdishTitle, const QString &kurdishSubtitle, QWidget *parent)
{
    auto *header = new QWidget(parent);
    header->setObjectName(QStringLiteral("settingsHeader"));
    auto *layout = iconRow(header, icon, kGold, text(kurdish(kurdishTitle), header, 11.5, true),
                           text(kurdish(kurdishSubtitle), header, 8.5, false, kGrey));
    // Overrides the margins set by iconRow: none at the sides, and more room above than below.
    layout->setContentsMargins(0, 14, 0, 4);
    return header;
}

// Hands the panel's inner column back through layout, which is written without a check and so must
// not be null. Callers add their rows to that column.
QFrame *settingsPanel(QWidget *parent, QVBoxLayout **layout)
{
    auto *panel = new QFrame(parent);
    // Drawn by the application's style sheet in the theme's surface and line colours.
    panel->setObjectName(QStringLiteral("settingsPanel"));
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(8);
    *layout = column;
    return panel;
}

QFrame *infoBanner(char16_t icon, const QColor &color, const QString &kurdishTitle, const QString &kurdishText,
                   QWidget *parent)
{
    // Turns both Kurdish source texts into translating Words, so the two overloads share one way
    // of drawing.
    return infoBanner(icon, color, kurdish(kurdishTitle), kurdish(kurdishText), parent);
}

QFrame *infoBanner(char16_t icon, const QColor &color, const Words &title, const Words &words, QWidget *parent)
{
    auto *banner = new QFrame(parent);
    banner->setObjectName(QStringLiteral("infoBanner"));
    // The id selector keeps tint and border on the banner itself; a sheet without a selector would
    // pass them on to the labels inside. A caller that renames the banner loses this look.
    banner->setStyleSheet(QStringLiteral("QFrame#infoBanner { background: %1; border: 1px solid %2; border-radius: 14px; }")
                              .arg(rgba(color, 22), rgba(color, 90)));
    auto *layout = new QVBoxLayout(banner);
    layout->setContentsMargins(12, 10, 12, 10);
    auto *top = new QHBoxLayout;
    top->addWidget(icons::themedLabel(icon, color, 18, banner));
    top->addWidget(text(title, banner, 9.5, true, color), 1);
    layout->addLayout(top);
    layout->addWidget(text(words, banner, 8.5, false, kGrey));
    return banner;
}

QFrame *statusRow(char16_t icon, const QColor &color, const Words &title, const Words &subtitle, const QString &badge,
                  QWidget *parent)
{
    auto *row = new QFrame(parent);
    row->setObjectName(QStringLiteral("statusRow"));
    // The title is created before the subtitle, and creditNoteSettingsPanel counts on the words
    // being asked in that order.
    QLabel *titleLabel = text(title, row, 10, true);
    titleLabel->setObjectName(QStringLiteral("statusTitle"));
    QLabel *subtitleLabel = text(subtitle, row, 8.5, false, kGrey);
    subtitleLabel->setObjectName(QStringLiteral("statusSubtitle"));
    QHBoxLayout *layout = iconRow(row, icon, color, titleLabel, subtitleLabel);
    layout->addWidget(badgeLabel(badge, color, row));
    return row;
}

ClickableFrame *actionTile(char16_t icon, const QColor &color, const QString &kurdishTitle,
                           const QString &kurdishSubtitle, std::function<void()> action, QWidget *parent)
{
    auto *tile = new ClickableFrame(parent);
    // The sheet selects by this property and not by object name, which leaves callers free to name
    // the tile. It is set before the sheet, because Qt does not reapply a style when a dynamic
    // property changes later.
    tile->setProperty("actionTile", true);
    tile->setStyleSheet(QStringLiteral("QFrame[actionTile=\"true\"] { border-radius: 12px; }"
                                       " QFrame[actionTile=\"true\"]:hover { background: %1; }")
                            .arg(rgba(color, 18)));
    QHBoxLayout *layout = iconRow(tile, icon, color, text(kurdish(kurdishTitle), tile, 10, true),
                                  text(kurdish(kurdishSubtitle), tile, 8.5, false, kGrey));
    auto *chevron = new QLabel(tile);
    // Layout direction moves the chevron to the other end but does not turn its glyph, so the
    // glyph is chosen again whenever the page is redrawn.
    live_part::add(chevron, [chevron] {
        icons::setThemedLabelGlyph(chevron, ZeltoI18n::isRtl() ? glyph::chevronBack : glyph::chevronForward, kGrey, 20);
    });
    layout->addWidget(chevron);
    tile->onClick = std::move(action);
    return tile;
}

QFrame *divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    // Drawn by the application's style sheet in the theme's line colour.
    line->setObjectName(QStringLiteral("settingsDivider"));
    line->setFixedHeight(1);
    return line;
}

// The shadow's colour is left to ThemeShadow, and names and logo are asked again with every
// redraw. The redraw steps hold copies of the callables, since the references passed in may end
// with the call.
QFrame *ownerHero(const Words &businessName, const Words &ownerName, const std::function<QString()> &logoData,
                  QWidget *parent)
{
    auto *hero = new QFrame(parent);
    hero->setObjectName(QStringLiteral("ownerHero"));
    auto *shadow = new QGraphicsDropShadowEffect(hero);
    shadow->setBlurRadius(24);
    shadow->setOffset(0, 8);
    hero->setGraphicsEffect(shadow);
    // Gives a gradient from the top left corner to the bottom right; it is filled in once per
    // theme, light pair first.
    const auto fill = [](const char *from, const char *to) {
        return QStringLiteral("background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 %1, stop:1 %2);")
            .arg(QLatin1String(from), QLatin1String(to));
    };
    // The selector at the end confines border and gradient to the hero, so its child labels do not
    // take them on.
    setThemedSheet(hero, QStringLiteral("border: 1px solid %1; border-radius: 22px;").arg(rgba(kGold, 120)),
                   fill("#FFF8EA", "#F4E2BA"), fill("#16202B", "#0B141D"), QStringLiteral("QFrame#ownerHero"));
    new ThemeShadow(hero, shadow);
    auto *layout = new QHBoxLayout(hero);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(14);
    auto *logo = new ZeltoBrandLogo(52, false, logoData(), businessName(), hero);
    // The constructor received the values of this moment; this step brings in a later change of
    // logo or name.
    live_part::add(logo, [logo, logoData, businessName] { logo->setBusiness(logoData(), businessName()); });
    layout->addWidget(logo);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    QLabel *name = text(businessName, hero, 13, true);
    name->setObjectName(QStringLiteral("heroBusinessName"));
    name->setWordWrap(false);
    texts->addWidget(name);
    QLabel *owner = text(
        [ownerName] {
            const QString shown = ownerName();
            // Only the test is trimmed: a name of blanks gives the translated fallback, while any
            // other name is shown just as it was entered.
            return shown.trimmed().isEmpty() ? ZeltoI18n::translate(QStringLiteral("BUSINESS OWNER")) : shown;
        },
        hero, 9, true, kGold);
    owner->setObjectName(QStringLiteral("heroOwnerName"));
    texts->addWidget(owner);
    QLabel *line = text(kurdish(QStringLiteral("Local administrator • PIN protected")), hero, 8, false, kGrey);
    texts->addWidget(line);
    layout->addLayout(texts, 1);
    QLabel *verified = iconTile(glyph::verified, kGreen, hero, 34);
    verified->setObjectName(QStringLiteral("heroVerifiedBadge"));
    layout->addWidget(verified);
    return hero;
}

// Everything but the translated words is fixed at construction, so a changed balance, colour or
// wallet needs a new card.
QFrame *quickExpenseWalletCard(const WalletAccount &wallet, double balance, const QString &currency, QWidget *parent)
{
    // The cast keeps the low 32 bits, read as 0xAARRGGBB: 0xFF4B8FFF gives red 75, green 143, blue
    // 255. The next line takes over just these three channels, since rgba sets an alpha of its
    // own.
    const QColor color = QColor::fromRgba(QRgb(quint32(wallet.colorValue)));
    const QColor shown = color.isValid() ? QColor(color.red(), color.green(), color.blue()) : kGold;
    auto *card = new QFrame(parent);
    card->setObjectName(QStringLiteral("quickExpenseWalletCard"));
    card->setStyleSheet(QStringLiteral("QFrame#quickExpenseWalletCard { background: %1; border: 1px solid %2; border-radius: 14px; }")
                            .arg(rgba(shown, 24), rgba(shown, 90)));
    auto *layout = new QHBoxLayout(card);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->setSpacing(10);
    // The match is exact, so every kind other than "Bank" gets the wallet icon and its object
    // name.
    const bool bank = wallet.kind == QLatin1String("Bank");
    QLabel *icon = iconTile(bank ? glyph::bank : glyph::wallet, shown, card);
    icon->setObjectName(bank ? QStringLiteral("walletCardBankIcon") : QStringLiteral("walletCardWalletIcon"));
    layout->addWidget(icon);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    // Copied because the labels ask for these again on later redraws, when the wallet reference
    // may no longer be valid.
    const QString name = wallet.name;
    const QString kind = wallet.kind;
    QLabel *nameLabel = text([name] { return ZeltoFixedNames::shown(name); }, card, 10, true);
    nameLabel->setObjectName(QStringLiteral("walletCardName"));
    texts->addWidget(nameLabel);
    texts->addWidget(text([kind] { return ZeltoFixedNames::shown(kind) + QStringLiteral(" • ") + tr_(QStringLiteral("باڵانسی بەردەست")); },
                          card, 8.5, false, kGrey));
    layout->addLayout(texts, 1);
    // A balance below zero is red; zero and above keep the wallet's colour.
    QLabel *amount = plain(format::money(balance) + QLatin1Char(' ') + currency, card, 11, true, balance < 0 ? kRed : shown);
    amount->setObjectName(QStringLiteral("walletCardBalance"));
    amount->setWordWrap(false);
    // Left to right in every language, so the currency stays to the right of the number.
    amount->setLayoutDirection(Qt::LeftToRight);
    layout->addWidget(amount);
    return card;
}

// A click only reports the code through onSelect. No tile marks itself: its look follows what
// selected returns at the next redraw.
QWidget *languageSelector(const std::function<QString()> &selected, const std::function<void(const QString &)> &onSelect,
                          QWidget *parent)
{
    auto *box = new QWidget(parent);
    box->setObjectName(QStringLiteral("languageSelector"));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    const QStringList codes = ZeltoI18n::availableLanguages();
    for (int i = 0; i < codes.size(); ++i) {
        const QString code = codes.at(i);
        // Lines go between tiles, not before the first, so five languages have four.
        if (i > 0)
            column->addWidget(divider(box));
        auto *tile = new ClickableFrame(box);
        // The name must differ for each tile, because the tile's sheet selects by it.
        tile->setObjectName(QStringLiteral("languageTile_") + code);
        auto *row = new QHBoxLayout(tile);
        row->setContentsMargins(8, 6, 8, 6);
        row->setSpacing(10);
        QLabel *badge = plain(code.toUpper(), tile, 9, true, kGrey);
        badge->setAlignment(Qt::AlignCenter);
        badge->setFixedSize(38, 38);
        row->addWidget(badge);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(1);
        texts->addWidget(text([code, selected] { return ZeltoI18n::languageName(code, selected()); }, tile, 10, true));
        texts->addWidget(text([code, selected] { return ZeltoI18n::languageDirectionLabel(code, selected()); }, tile, 8, false, kGrey));
        row->addLayout(texts, 1);
        auto *mark = new QLabel(tile);
        row->addWidget(mark);
        // The tile's marks follow the language chosen; the badge's sheet comes after its ink.
        live_part::add(tile, [tile, badge, mark, code, selected] {
            const bool isSelected = code == selected();
            // Read before it is overwritten: the old value tells whether the selection has
            // changed, and it is invalid on the first drawing.
            const QVariant was = tile->property("selected");
            tile->setProperty("selected", isSelected);
            // The gold tint and border, at a share of their strength between 0 and 1.
            const auto look = [tile](double share) {
                // A share of 0 removes the sheet altogether. At 0.5 the tint has alpha 15 and the
                // border 128, at 1 they have 30 and 255.
                live_part::setSheet(tile, share <= 0 ? QString()
                                                     : QStringLiteral("QFrame#%1 { background: %2; border: 1px solid %3; border-radius: 12px; }")
                                                           .arg(tile->objectName(), rgba(kGold, int(std::lround(30 * share))),
                                                                rgba(kGold, int(std::lround(255 * share)))));
            };
            // A change still running from an earlier redraw would go on writing its own look over
            // the new one. With none running, this deletes null, which does nothing.
            delete tile->findChild<QVariantAnimation *>(QStringLiteral("selectionChange"), Qt::FindDirectChildrenOnly);
            // Only a real change on a visible tile is animated; the first drawing and hidden tiles
            // go straight to their final look.
            if (was.isValid() && was.toBool() != isSelected && tile->isVisible()) {
                // A change of language passes the tile between its looks in 180 ms.
                auto *change = new QVariantAnimation;
                change->setObjectName(QStringLiteral("selectionChange"));
                change->setDuration(180);
                change->setStartValue(isSelected ? 0.0 : 1.0);
                change->setEndValue(isSelected ? 1.0 : 0.0);
                QObject::connect(change, &QVariantAnimation::valueChanged, tile, [look](const QVariant &value) { look(value.toDouble()); });
                // As a direct child with this name, the animation can be found and removed by the
                // next redraw, and it goes away with the tile.
                change->setParent(tile); // the tile learns of it set up
                // Puts the old look in place before the first step of the animation arrives.
                look(isSelected ? 0.0 : 1.0);
                change->start(QAbstractAnimation::DeleteWhenStopped);
            } else {
                look(isSelected ? 1.0 : 0.0);
            }
            // The mark switches at once and does not wait for the animation.
            icons::setThemedLabelGlyph(mark, isSelected ? glyph::checkCircle : glyph::ring, isSelected ? kGold : kGrey, 20);
        });
        live_part::add(badge, [badge, code, selected] {
            const bool isSelected = code == selected();
            const QString sheet = QStringLiteral("border-radius: 10px; background: %1;")
                                      .arg(isSelected ? kGold.name() : rgba(kGrey, 30));
            if (isSelected) {
                // The gold ground is the same in both themes, so one dark ink serves both.
                setThemedSheet(badge, sheet, QStringLiteral("color: #071019;"), QStringLiteral("color: #071019;"));
                return;
            }
            // The code reads on its grey tint in either theme.
            const auto ink = [](bool light) {
                // The tint is translucent, so contrast is measured against the colour it forms on
                // the surface. The share of 30 / 255 has to match the alpha of 30 in the sheet
                // above.
                const QColor ground = ZeltoContrast::blend(kGrey, light ? QColor(Qt::white) : ZeltoColors::darkSurface, 30 / 255.0);
                return QStringLiteral("color: %1;").arg(ZeltoContrast::readableOn(kGrey, ground).name());
            };
            setThemedSheet(badge, sheet, ink(true), ink(false));
        });
        tile->onClick = [onSelect, code] { onSelect(code); };
        column->addWidget(tile);
    }
    return box;
}

// Works like the language selector, with selected asked at each redraw and clicks reported through
// onSelect, but the look changes at once, without animation.
QWidget *appearanceSelector(const std::function<QString()> &selected, const std::function<void(const QString &)> &onSelect,
                            QWidget *parent)
{
    // The title is read as Latin-1 and so has to stay within it; the Kurdish subtitle needs a
    // QString.
    struct Option
    {
        const char *value;
        char16_t icon;
        const char *title;
        QString subtitle;
    };
    const Option options[] = {
        {"light", glyph::sun, "Davazerovovu Light", QStringLiteral("سپی و نووسینی ڕەش")},
        {"dark", glyph::moon, "Davazerovovu Dark", QStringLiteral("ڕەش و نووسینی ڕوون")},
    };
    auto *box = new QWidget(parent);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    for (const Option &option : options) {
        const QString value = QString::fromLatin1(option.value);
        auto *tile = new ClickableFrame(box);
        tile->setObjectName(QStringLiteral("themeOption_") + value);
        auto *column = new QVBoxLayout(tile);
        column->setContentsMargins(12, 12, 12, 12);
        auto *top = new QHBoxLayout;
        top->addWidget(icons::themedLabel(option.icon, kGold, 24, tile));
        top->addStretch(1);
        auto *mark = new QLabel(tile);
        top->addWidget(mark);
        live_part::add(tile, [tile, mark, value, selected] {
            const bool isSelected = value == selected();
            tile->setProperty("selected", isSelected);
            // Chained arg calls fill the lowest marker left, so their order matters. A selected
            // tile gets "border: 2px solid #d8a33e" over a tint, another a 1 px line in the
            // palette's colour on a transparent ground.
            live_part::setSheet(tile, QStringLiteral("QFrame#%1 { background: %2; border: %3px solid %4; border-radius: 16px; }")
                                          .arg(tile->objectName(), isSelected ? rgba(kGold, 30) : QStringLiteral("transparent"))
                                          .arg(isSelected ? 2 : 1)
                                          .arg(isSelected ? kGold.name() : QStringLiteral("palette(mid)")));
            icons::setThemedLabelGlyph(mark, isSelected ? glyph::checkCircle : glyph::ring, isSelected ? kGreen : kGrey, 20);
        });
        column->addLayout(top);
        column->addWidget(text(kurdish(QString::fromLatin1(option.title)), tile, 10, true));
        column->addWidget(text(kurdish(option.subtitle), tile, 8.5, false, kGrey));
        tile->onClick = [onSelect, value] { onSelect(value); };
        row->addWidget(tile, 1);
    }
    return box;
}

// Every note counts towards the archive, but only notes of active invoices count as active and add
// to the total. With notes of 10, 20 and 5, the last on a voided invoice, archiveCount is 3,
// activeCount 2 and returnedTotal 30.
CreditNoteSummary creditNoteSummary(const AppState &state)
{
    QSet<qint64> activeInvoices;
    for (const InvoiceRecord &invoice : state.invoices) {
        // An invoice without an id cannot be matched by a note, and checking it first makes
        // reading the id below valid.
        if (invoice.id && !invoice.isVoided)
            activeInvoices.insert(*invoice.id);
    }
    CreditNoteSummary summary;
    summary.archiveCount = int(state.creditNotes.size());
    for (const CreditNoteRecord &note : state.creditNotes) {
        // Also skips a note whose invoice is not in the state's list at all.
        if (!activeInvoices.contains(note.invoiceId))
            continue;
        ++summary.activeCount;
        summary.returnedTotal += note.amount;
    }
    return summary;
}

// The language is passed in, so the result depends on the arguments alone: 2 active notes with
// "en" give "2 active credit notes".
QString creditNoteTitle(const CreditNoteSummary &summary, const QString &language)
{
    const QString count = QString::number(summary.activeCount);
    return ZeltoI18n::pick(count + QStringLiteral(" Credit Note چالاک"), count + QStringLiteral(" إشعار ائتمان نشط"),
                           count + QStringLiteral(" یادداشت اعتباری فعال"), count + QStringLiteral(" active credit notes"), count + QStringLiteral(" etkin alacak dekontu"),
                           language);
}

QString creditNoteSubtitle(const CreditNoteSummary &summary, const QString &currency, const QString &language)
{
    const QString lead = ZeltoI18n::pick(QStringLiteral("کۆی بڕی گەڕاوەی وەسڵە چالاکەکان: "), QStringLiteral("إجمالي المرتجعات النشطة: "),
                                         QStringLiteral("مجموع مرجوعی فعال: "), QStringLiteral("Active returned total: "), QStringLiteral("Etkin iade toplamı: "),
                                         language);
    const QString archive = ZeltoI18n::pick(QStringLiteral(" • Archive: "), QStringLiteral(" • الأرشيف: "),
                                            QStringLiteral(" • بایگانی: "), QStringLiteral(" • Archive: "), QStringLiteral(" • Arşiv: "), language);
    // The total is rounded to a whole number for display: 30.4 with currency "IQD" and 3 archived
    // notes gives "Active returned total: 30 IQD • Archive: 3" in English.
    return lead + QString::number(summary.returnedTotal, 'f', 0) + QLatin1Char(' ') + currency + archive
           + QString::number(summary.archiveCount);
}

// The figures hold a reference to the state and read it on each redraw, so the state has to
// outlive the panel.
QFrame *creditNoteSettingsPanel(const AppState &state, QWidget *parent)
{
    QVBoxLayout *layout = nullptr;
    QFrame *panel = settingsPanel(parent, &layout);
    panel->setProperty("creditNotePanel", true);
    layout->addWidget(statusRow(glyph::inventory, kGreen, kurdish(QStringLiteral("گەڕاندنەوەی کۆگا خۆکارە")),
                                kurdish(QStringLiteral("کاتێک Credit Note تۆمار دەکرێت، بڕی کاڵا بە خۆکار زیاد دەبێتەوە ناو کۆگا.")),
                                QStringLiteral("ON"), panel));
    layout->addWidget(divider(panel));
    // The figures are summed again each time the page is shown.
    auto summary = std::make_shared<CreditNoteSummary>();
    // The title's callable works out the summary and the subtitle's reads the stored result, so
    // the notes are summed once per redraw. Both share ownership, which keeps the summary alive
    // after this function returns.
    QFrame *figures = statusRow(
        glyph::calculate, kOrange,
        [&state, summary] {
            *summary = creditNoteSummary(state);
            return creditNoteTitle(*summary, state.appLanguage);
        },
        [&state, summary] { return creditNoteSubtitle(*summary, state.currency, state.appLanguage); }, QStringLiteral("SYNCED"),
        panel);
    // Replaces the name statusRow gave, so this row can be told from the one above it.
    figures->setObjectName(QStringLiteral("creditNoteFigures"));
    layout->addWidget(figures);
    layout->addWidget(infoBanner(glyph::shield, kBlue, QStringLiteral("پاراستنی حسابات"),
                                 QStringLiteral("نرخ لە وەسڵی سەرەکی وەردەگیرێت؛ زیاتر لە بڕی فرۆشراو یان بڕی پێشتر گەڕاوە ڕێگەی پێنادرێت."),
                                 panel));
    return panel;
}

} // namespace settings_panels
