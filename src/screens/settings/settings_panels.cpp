#include "screens/settings/settings_panels.h"

#include "state/app_state.h"
#include "core/format/bidi.h"
#include "core/format/format.h"
#include "core/i18n/fixed_names.h"
#include "core/i18n/zelto_i18n.h"
#include "core/theme/contrast.h"
#include "core/theme/zelto_theme.h"
#include "models/cash_records.h"
#include "widgets/icon.h"
#include "widgets/text.h"
#include "widgets/zelto_brand.h"

#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QSet>
#include <QVBoxLayout>

#include <cmath>
#include <utility>

namespace settings_panels {

namespace {

const QColor kGold{0xD8, 0xA3, 0x3E};
const QColor kGreen{0x35, 0xC9, 0x78};
const QColor kOrange{0xF3, 0x9B, 0x32};
const QColor kBlue{0x4B, 0x8F, 0xFF};
const QColor kRed{0xFF, 0x62, 0x6B};
const QColor kGrey{0x7C, 0x87, 0x99};

QString rgba(const QColor &color, int alpha)
{
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(color.red()).arg(color.green()).arg(color.blue()).arg(alpha);
}

QString surfaceColor()
{
    return isLightTheme ? QStringLiteral("#FFFFFF") : QStringLiteral("#0B141D");
}

QString borderColor()
{
    return isLightTheme ? QStringLiteral("#E3E8EF") : QStringLiteral("#1F2C3A");
}

void styleText(QLabel *label, double pointSize, bool bold, const QColor &color = {})
{
    QFont font = label->font();
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    label->setFont(font);
    label->setWordWrap(true);
    if (color.isValid())
        label->setStyleSheet(QStringLiteral("color: %1; background: transparent; border: none;")
                                 .arg(ZeltoContrast::readable(color, ZeltoContrast::textMinimum(pointSize)).name()));
    else
        label->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
}

Text *text(const QString &kurdish, QWidget *parent, double pointSize, bool bold, const QColor &color = {})
{
    auto *label = new Text(kurdish, parent);
    styleText(label, pointSize, bold, color);
    return label;
}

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
    QLabel *tile = icons::label(icon, color, size / 2 + 2, parent);
    tile->setFixedSize(size, size);
    tile->setAlignment(Qt::AlignCenter);
    // The tint darkens the surface a little, so the icon keeps some room above 3:1.
    tile->setStyleSheet(QStringLiteral("background: %1; border-radius: 10px; color: %2;")
                            .arg(rgba(color, 36), ZeltoContrast::readable(color, 3.8).name()));
    return tile;
}

QLabel *badgeLabel(const QString &shown, const QColor &color, QWidget *parent)
{
    QLabel *badge = plain(shown, parent, 7.5, true, color);
    badge->setWordWrap(false);
    badge->setLayoutDirection(Qt::LeftToRight);
    badge->setStyleSheet(QStringLiteral("color: %1; background: %2; border-radius: 8px; padding: 2px 8px;")
                             .arg(ZeltoContrast::readable(color, 5.0).name(), rgba(color, 34)));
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
    layout->addLayout(texts, 1);
    return layout;
}

} // namespace

ClickableFrame::ClickableFrame(QWidget *parent) : QFrame(parent)
{
    setCursor(Qt::PointingHandCursor);
}

void ClickableFrame::mousePressEvent(QMouseEvent *event)
{
    QFrame::mousePressEvent(event);
    m_pressed = event->button() == Qt::LeftButton;
}

void ClickableFrame::mouseReleaseEvent(QMouseEvent *event)
{
    QFrame::mouseReleaseEvent(event);
    const bool pressed = std::exchange(m_pressed, false);
    if (!pressed || event->button() != Qt::LeftButton || !isEnabled() || !rect().contains(event->position().toPoint()))
        return;
    Q_EMIT clicked();
    if (onClick)
        onClick();
}

QWidget *settingsHeader(char16_t icon, const QString &kurdishTitle, const QString &kurdishSubtitle, QWidget *parent)
{
    auto *header = new QWidget(parent);
    header->setObjectName(QStringLiteral("settingsHeader"));
    auto *layout = iconRow(header, icon, kGold, text(kurdishTitle, header, 11.5, true),
                           text(kurdishSubtitle, header, 8.5, false, kGrey));
    layout->setContentsMargins(0, 14, 0, 4);
    return header;
}

QFrame *settingsPanel(QWidget *parent, QVBoxLayout **layout)
{
    auto *panel = new QFrame(parent);
    panel->setObjectName(QStringLiteral("settingsPanel"));
    panel->setStyleSheet(QStringLiteral("QFrame#settingsPanel { background: %1; border: 1px solid %2; border-radius: 18px; }")
                             .arg(surfaceColor(), borderColor()));
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(8);
    *layout = column;
    return panel;
}

QFrame *infoBanner(char16_t icon, const QColor &color, const QString &kurdishTitle, const QString &kurdishText,
                   QWidget *parent)
{
    auto *banner = new QFrame(parent);
    banner->setObjectName(QStringLiteral("infoBanner"));
    banner->setStyleSheet(QStringLiteral("QFrame#infoBanner { background: %1; border: 1px solid %2; border-radius: 14px; }")
                              .arg(rgba(color, 22), rgba(color, 90)));
    auto *layout = new QVBoxLayout(banner);
    layout->setContentsMargins(12, 10, 12, 10);
    auto *top = new QHBoxLayout;
    top->addWidget(icons::label(icon, color, 18, banner));
    top->addWidget(text(kurdishTitle, banner, 9.5, true, color), 1);
    layout->addLayout(top);
    layout->addWidget(text(kurdishText, banner, 8.5, false, kGrey));
    return banner;
}

QFrame *statusRow(char16_t icon, const QColor &color, const QString &title, const QString &subtitle,
                  const QString &badge, QWidget *parent, bool translate)
{
    auto *row = new QFrame(parent);
    row->setObjectName(QStringLiteral("statusRow"));
    QLabel *titleLabel = translate ? text(title, row, 10, true) : plain(title, row, 10, true);
    titleLabel->setObjectName(QStringLiteral("statusTitle"));
    QLabel *subtitleLabel = translate ? text(subtitle, row, 8.5, false, kGrey) : plain(subtitle, row, 8.5, false, kGrey);
    subtitleLabel->setObjectName(QStringLiteral("statusSubtitle"));
    QHBoxLayout *layout = iconRow(row, icon, color, titleLabel, subtitleLabel);
    layout->addWidget(badgeLabel(ZeltoI18n::translate(badge), color, row));
    return row;
}

ClickableFrame *actionTile(char16_t icon, const QColor &color, const QString &kurdishTitle,
                           const QString &kurdishSubtitle, std::function<void()> action, QWidget *parent)
{
    auto *tile = new ClickableFrame(parent);
    tile->setProperty("actionTile", true);
    tile->setStyleSheet(QStringLiteral("QFrame[actionTile=\"true\"] { border-radius: 12px; }"
                                       " QFrame[actionTile=\"true\"]:hover { background: %1; }")
                            .arg(rgba(color, 18)));
    QHBoxLayout *layout = iconRow(tile, icon, color, text(kurdishTitle, tile, 10, true),
                                  text(kurdishSubtitle, tile, 8.5, false, kGrey));
    const bool rtl = ZeltoI18n::isRtl();
    layout->addWidget(icons::label(rtl ? glyph::chevronBack : glyph::chevronForward, kGrey, 20, tile));
    tile->onClick = std::move(action);
    return tile;
}

QFrame *divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFixedHeight(1);
    line->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(borderColor()));
    return line;
}

QFrame *ownerHero(const QString &businessName, const QString &ownerName, const QString &logoData, QWidget *parent)
{
    auto *hero = new QFrame(parent);
    hero->setObjectName(QStringLiteral("ownerHero"));
    const QString from = isLightTheme ? QStringLiteral("#FFF8EA") : QStringLiteral("#16202B");
    const QString to = isLightTheme ? QStringLiteral("#F4E2BA") : QStringLiteral("#0B141D");
    hero->setStyleSheet(QStringLiteral("QFrame#ownerHero { background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 %1, stop:1 %2);"
                                       " border: 1px solid %3; border-radius: 22px; }")
                            .arg(from, to, rgba(kGold, 120)));
    auto *shadow = new QGraphicsDropShadowEffect(hero);
    shadow->setBlurRadius(24);
    shadow->setOffset(0, 8);
    shadow->setColor(QColor(0, 0, 0, isLightTheme ? 28 : 90));
    hero->setGraphicsEffect(shadow);
    auto *layout = new QHBoxLayout(hero);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(14);
    layout->addWidget(new ZeltoBrandLogo(52, false, logoData, businessName, hero));
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    QLabel *name = plain(businessName, hero, 13, true);
    name->setObjectName(QStringLiteral("heroBusinessName"));
    name->setWordWrap(false);
    texts->addWidget(name);
    QLabel *owner = ownerName.trimmed().isEmpty() ? text(QStringLiteral("BUSINESS OWNER"), hero, 9, true, kGold)
                                                  : plain(ownerName, hero, 9, true, kGold);
    owner->setObjectName(QStringLiteral("heroOwnerName"));
    texts->addWidget(owner);
    QLabel *line = text(QStringLiteral("Local administrator • PIN protected"), hero, 8, false, kGrey);
    texts->addWidget(line);
    layout->addLayout(texts, 1);
    QLabel *verified = iconTile(glyph::verified, kGreen, hero, 34);
    verified->setObjectName(QStringLiteral("heroVerifiedBadge"));
    layout->addWidget(verified);
    return hero;
}

QFrame *quickExpenseWalletCard(const WalletAccount &wallet, double balance, const QString &currency, QWidget *parent)
{
    const QColor color = QColor::fromRgba(QRgb(quint32(wallet.colorValue)));
    const QColor shown = color.isValid() ? QColor(color.red(), color.green(), color.blue()) : kGold;
    auto *card = new QFrame(parent);
    card->setObjectName(QStringLiteral("quickExpenseWalletCard"));
    card->setStyleSheet(QStringLiteral("QFrame#quickExpenseWalletCard { background: %1; border: 1px solid %2; border-radius: 14px; }")
                            .arg(rgba(shown, 24), rgba(shown, 90)));
    auto *layout = new QHBoxLayout(card);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->setSpacing(10);
    const bool bank = wallet.kind == QLatin1String("Bank");
    QLabel *icon = iconTile(bank ? glyph::bank : glyph::wallet, shown, card);
    icon->setObjectName(bank ? QStringLiteral("walletCardBankIcon") : QStringLiteral("walletCardWalletIcon"));
    layout->addWidget(icon);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    QLabel *name = plain(ZeltoFixedNames::shown(wallet.name), card, 10, true);
    name->setObjectName(QStringLiteral("walletCardName"));
    texts->addWidget(name);
    texts->addWidget(plain(ZeltoFixedNames::shown(wallet.kind) + QStringLiteral(" • ") + tr_(QStringLiteral("باڵانسی بەردەست")), card, 8.5,
                           false, kGrey));
    layout->addLayout(texts, 1);
    QLabel *amount = plain(format::money(balance) + QLatin1Char(' ') + currency, card, 11, true, balance < 0 ? kRed : shown);
    amount->setObjectName(QStringLiteral("walletCardBalance"));
    amount->setWordWrap(false);
    amount->setLayoutDirection(Qt::LeftToRight);
    layout->addWidget(amount);
    return card;
}

QWidget *languageSelector(const QString &selected, const std::function<void(const QString &)> &onSelect, QWidget *parent)
{
    auto *box = new QWidget(parent);
    box->setObjectName(QStringLiteral("languageSelector"));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    const QStringList codes = ZeltoI18n::availableLanguages();
    for (int i = 0; i < codes.size(); ++i) {
        const QString code = codes.at(i);
        const bool isSelected = code == selected;
        if (i > 0)
            column->addWidget(divider(box));
        auto *tile = new ClickableFrame(box);
        tile->setObjectName(QStringLiteral("languageTile_") + code);
        tile->setProperty("selected", isSelected);
        tile->setStyleSheet(isSelected ? QStringLiteral("QFrame#%1 { background: %2; border: 1px solid %3; border-radius: 12px; }")
                                             .arg(tile->objectName(), rgba(kGold, 30), kGold.name())
                                       : QString());
        auto *row = new QHBoxLayout(tile);
        row->setContentsMargins(8, 6, 8, 6);
        row->setSpacing(10);
        QLabel *badge = plain(code.toUpper(), tile, 9, true, isSelected ? QColor(0x07, 0x10, 0x19) : kGrey);
        badge->setAlignment(Qt::AlignCenter);
        badge->setFixedSize(38, 38);
        badge->setStyleSheet(QStringLiteral("border-radius: 10px; background: %1; color: %2;")
                                 .arg(isSelected ? kGold.name() : rgba(kGrey, 30),
                                      isSelected ? QStringLiteral("#071019") : kGrey.name()));
        row->addWidget(badge);
        auto *texts = new QVBoxLayout;
        texts->setSpacing(1);
        texts->addWidget(plain(ZeltoI18n::languageName(code, selected), tile, 10, true));
        texts->addWidget(plain(ZeltoI18n::languageDirectionLabel(code, selected), tile, 8, false, kGrey));
        row->addLayout(texts, 1);
        row->addWidget(icons::label(isSelected ? glyph::checkCircle : glyph::ring, isSelected ? kGold : kGrey, 20, tile));
        tile->onClick = [onSelect, code] { onSelect(code); };
        column->addWidget(tile);
    }
    return box;
}

QWidget *appearanceSelector(const QString &selected, const std::function<void(const QString &)> &onSelect, QWidget *parent)
{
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
        const bool isSelected = value == selected;
        auto *tile = new ClickableFrame(box);
        tile->setObjectName(QStringLiteral("themeOption_") + value);
        tile->setProperty("selected", isSelected);
        tile->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border: %3px solid %4; border-radius: 16px; }")
                                .arg(tile->objectName(), isSelected ? rgba(kGold, 30) : QStringLiteral("transparent"))
                                .arg(isSelected ? 2 : 1)
                                .arg(isSelected ? kGold.name() : borderColor()));
        auto *column = new QVBoxLayout(tile);
        column->setContentsMargins(12, 12, 12, 12);
        auto *top = new QHBoxLayout;
        top->addWidget(icons::label(option.icon, kGold, 24, tile));
        top->addStretch(1);
        top->addWidget(icons::label(isSelected ? glyph::checkCircle : glyph::ring, isSelected ? kGreen : kGrey, 20, tile));
        column->addLayout(top);
        column->addWidget(text(QString::fromLatin1(option.title), tile, 10, true));
        column->addWidget(text(option.subtitle, tile, 8.5, false, kGrey));
        tile->onClick = [onSelect, value] { onSelect(value); };
        row->addWidget(tile, 1);
    }
    return box;
}

CreditNoteSummary creditNoteSummary(const AppState &state)
{
    QSet<qint64> activeInvoices;
    for (const InvoiceRecord &invoice : state.invoices) {
        if (invoice.id && !invoice.isVoided)
            activeInvoices.insert(*invoice.id);
    }
    CreditNoteSummary summary;
    summary.archiveCount = int(state.creditNotes.size());
    for (const CreditNoteRecord &note : state.creditNotes) {
        if (!activeInvoices.contains(note.invoiceId))
            continue;
        ++summary.activeCount;
        summary.returnedTotal += note.amount;
    }
    return summary;
}

QString creditNoteTitle(const CreditNoteSummary &summary, const QString &language)
{
    const QString count = QString::number(summary.activeCount);
    return ZeltoI18n::pick(count + QStringLiteral(" پسوولەی گەڕاندنەوەی چالاک"), count + QStringLiteral(" إشعار ائتمان نشط"),
                           count + QStringLiteral(" یادداشت اعتباری فعال"), count + QStringLiteral(" active credit notes"), {},
                           language);
}

QString creditNoteSubtitle(const CreditNoteSummary &summary, const QString &currency, const QString &language)
{
    const QString lead = ZeltoI18n::pick(QStringLiteral("کۆی بڕی گەڕاوەی وەسڵە چالاکەکان: "), QStringLiteral("إجمالي المرتجعات النشطة: "),
                                         QStringLiteral("مجموع مرجوعی فعال: "), QStringLiteral("Active returned total: "), {},
                                         language);
    const QString archive = ZeltoI18n::pick(QStringLiteral(" • ئەرشیف: "), QStringLiteral(" • الأرشيف: "),
                                            QStringLiteral(" • بایگانی: "), QStringLiteral(" • Archive: "), {}, language);
    return lead + QString::number(summary.returnedTotal, 'f', 0) + QLatin1Char(' ') + currency + archive
           + QString::number(summary.archiveCount);
}

QFrame *creditNoteSettingsPanel(const AppState &state, QWidget *parent)
{
    const CreditNoteSummary summary = creditNoteSummary(state);
    QVBoxLayout *layout = nullptr;
    QFrame *panel = settingsPanel(parent, &layout);
    panel->setProperty("creditNotePanel", true);
    layout->addWidget(statusRow(glyph::inventory, kGreen, QStringLiteral("گەڕاندنەوەی کۆگا خۆکارە"),
                                QStringLiteral("کاتێک Credit Note تۆمار دەکرێت، بڕی کاڵا بە خۆکار زیاد دەبێتەوە ناو کۆگا."),
                                QStringLiteral("ON"), panel));
    layout->addWidget(divider(panel));
    QFrame *figures = statusRow(glyph::calculate, kOrange, creditNoteTitle(summary, state.appLanguage),
                                creditNoteSubtitle(summary, state.currency, state.appLanguage), QStringLiteral("SYNCED"),
                                panel, false);
    figures->setObjectName(QStringLiteral("creditNoteFigures"));
    layout->addWidget(figures);
    layout->addWidget(infoBanner(glyph::shield, kBlue, QStringLiteral("پاراستنی حسابات"),
                                 QStringLiteral("نرخ لە وەسڵی سەرەکی وەردەگیرێت؛ زیاتر لە بڕی فرۆشراو یان بڕی پێشتر گەڕاوە ڕێگەی پێنادرێت."),
                                 panel));
    return panel;
}

} // namespace settings_panels
