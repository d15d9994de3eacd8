// The showcase panels and the module catalogue around the login screen's sign-in panel.

#include "state/app_state.h"
#include "core/fonts.h"
#include "core/format/bidi.h"
#include "core/i18n/zelto_catalogs.h"
#include "core/i18n/zelto_i18n.h"
#include "screens/access/access_kit.h"
#include "screens/access/showcase_kit.h"
#include "screens/login/login_screen.h"
#include "widgets/zelto_brand.h"
#include "widgets/capped_label.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QVariantAnimation>
#include <QVBoxLayout>

using namespace access_kit;
using showcase::ClickableCard;
using showcase::tintedFrame;
using showcase::twoDigits;

// Builds the panels around the sign-in form out of the page's width, the theme, the display
// language and the shop data in AppState, and returns each panel as one widget for the caller to
// place. Those values are read while a panel is being made, so a later change shows only once the
// panel is made again. The catalogue runs as a chain: _modules() gives the entries, _catalogGrid()
// turns them into numbered cards, and a click on a card opens _showModuleDetails() with the card's
// own copy of its entry. Wording follows m_language, through shown() and t() for fixed texts and
// through title() and body() for entries.
QString _CatalogModule::title(const QString &language) const
{
    // Lower case first, so "AR" and "ar" pick the same form. The whole code has to match: a
    // regional code such as "ar-IQ" matches none of the tests and ends in the Kurdish form.
    const QString code = language.toLower();
    if (code == QLatin1String("ar"))
        return arTitle;
    // An entry holds no Persian or Turkish text. Both are translated from the Kurdish form at the
    // time of the call, so a change to the Kurdish wording also changes the text that these two
    // languages start from.
    if (code == QLatin1String("fa") || code == QLatin1String("tr"))
        return ZeltoI18n::translateTo(kuTitle, code);
    if (code == QLatin1String("en"))
        return enTitle;
    // Kurdish is the answer for "ku" as well as for an empty or unknown code, so a caller needs no
    // check of the language before it asks.
    return kuTitle;
}

// Chooses by the same rules as title(): stored Arabic and English, Persian and Turkish translated
// from the Kurdish body, and Kurdish for the rest. Keep the two methods in step, or a card could
// show its title in one language and its body in another.
QString _CatalogModule::body(const QString &language) const
{
    const QString code = language.toLower();
    if (code == QLatin1String("ar"))
        return arBody;
    if (code == QLatin1String("fa") || code == QLatin1String("tr"))
        return ZeltoI18n::translateTo(kuBody, code);
    if (code == QLatin1String("en"))
        return enBody;
    return kuBody;
}

// Looks the catalogue up anew on each call and returns it by value, so the caller owns the list
// and may drop it. The order of the entries matters: _catalogGrid() numbers the cards by position,
// so an entry put in the middle shifts the numbers of those after it.
QList<_CatalogModule> LoginScreen::_modules()
{
    // Each entry names the catalogue rows of its title and body by their keys; the row gives the
    // Kurdish, Arabic and English forms. A key with its sense in brackets shows its plain Kurdish form.
    const auto m = [](const char *icon, const QColor &accent, const QString &titleKey, const QString &bodyKey) {
        // Returns the row as a copy, so the phrase that m() reads from does not depend on how long
        // the catalogue keeps its own row.
        const auto row = [](const QString &key) {
            const ZeltoUiPhrase *found = ZeltoCatalogs::phraseCatalog().find(key);
            // A key without a row stands in for its own text in every form. The card still
            // appears, but it shows the key itself in Arabic and English too, along with a
            // bracketed sense if the key has one.
            return found ? *found : ZeltoUiPhrase{key, key, key, key};
        };
        const ZeltoUiPhrase title = row(titleKey);
        const ZeltoUiPhrase body = row(bodyKey);
        // Title and body come from two separate rows, so one can be found while the other falls
        // back to its key. The order here has to follow the fields of _CatalogModule: the three
        // title forms, then the three body forms, each as Kurdish, Arabic, English. They are all
        // QString, so a swap would still compile.
        return _CatalogModule{QString::fromUtf8(icon), accent, title.ku, title.ar, title.en, body.ku, body.ar, body.en};
    };
    // The first entry gets number 1 and the sixteenth number 16. Icons may repeat, as "◫" does for
    // two entries, so an icon can't serve to identify a module.
    return {
        m("▦", kGold, ZELTO_I18N("داشبۆرد و پوختەی کاروبار"),
          ZELTO_I18N("پوختەی ڕاستەوخۆی فرۆشتن، قازانج، پارەی وەرگیراو، قەرزی ماوە، بەهای کۆگا، کەمماوە، کاش فلو و دۆخی صندوقەکان.")),
        m("▤", kGreen, ZELTO_I18N("فرۆشتن / POS"),
          ZELTO_I18N("گەڕان و سکان بە بارکۆد، گرووپی کاڵا، نرخی دەستکاریکراوی تایبەت بە وەسڵ، کڕیار، IQD/USD، داشکاندن، باج، پارەدان، والێت، سریاڵ، ضمان و PDF.")),
        m("⌂", kOrange, ZELTO_I18N("کڕین و وەرگرتنی کاڵا [purchases & goods receiving]"),
          ZELTO_I18N("کڕین بە فرۆشیار، زیادکردنی کاڵای نوێ، نوێکردنەوەی ستۆک، پارەدراو/ماوە، شێوازی پارەدان و بەستنەوە بە والێت.")),
        m("▣", kPurple, ZELTO_I18N("کاڵا و کۆگا"),
          ZELTO_I18N("وێنە، ناو، SKU/بارکۆد، گرووپ، نرخی کڕین و فرۆشتن، قازانجی یەک دانە، ستۆک، سنووری کەمماوە، ضمان و لیستی سریاڵ.")),
        m("☷", kBlue, ZELTO_I18N("کڕیارەکان"),
          ZELTO_I18N("ناسنامە، مۆبایل، ناونیشان، باڵانسی سەرەتا و پەیوەندی بە وەسڵ و قەرزەکانی کڕیار.")),
        m("☰", kGold, ZELTO_I18N("وەسڵەکان"),
          ZELTO_I18N("گەڕان و فلتەر، وەسڵی پارەدراو/ماوە/ڕەشکراو، گەڕاندنەوە و Credit Note، پارەدان، سریاڵ، PDF، چاپ و ناردن.")),
        m("⇄", kOrange, ZELTO_I18N("ناوەندی نرخی دراو"),
          ZELTO_I18N("تۆمار و بەڕێوەبردنی نرخی USD ↔ IQD بۆ بەکارهێنان لە وەسڵ و حیسابەکانی دوو دراو.")),
        m("$", kBlue, ZELTO_I18N("پێشنیاری نرخ / Estimate [login module]"),
          ZELTO_I18N("پێشنیاری نرخ بە کڕیار، کاڵا، داشکاندن، باج، ماوەی بەسەرچوون، PDF و گۆڕینی پێشنیار بۆ وەسڵ.")),
        m("◫", kRed, ZELTO_I18N("پارە و خەرجی"),
          ZELTO_I18N("پوختەی هاتوو/دەرچوو، خەرجییە ڕۆژانەکان و دۆخی پارە کە لە هەمان داتای فرۆشتن و پارەدانەکان وەردەگیرێت.")),
        m("↗", kGreen, ZELTO_I18N("ڕاپۆرت و کشف حساب"),
          ZELTO_I18N("کشف حسابی PDF بۆ فرۆشتن، کڕین، کۆگا، قەرزی کڕیار، قەرزی فرۆشیار، قازانج/زەرەر، خەرجی، پارەدان، والێت و ڕاپۆرتی گشتی.")),
        m("⚙", kPurple, ZELTO_I18N("ئەکاونت و ڕێکخستن"),
          ZELTO_I18N("ناوی کاروبار، دراوی سەرەکی، نرخی USD، زمانی ئەپ، PIN، پاراستن، دۆخی Offline/Sync و تۆمارکردنی خەرجی خێرا.")),
        m("¤", kGreen, ZELTO_I18N("پارەدانەکانی کڕیار"),
          ZELTO_I18N("وەرگرتنی پارە بۆ وەسڵ یان قەرزی کڕیار، شێوازی پارەدان، Reference و بەستنەوە بە والێت.")),
        m("✎", kGold, ZELTO_I18N("عقد و ڕێککەوتن"),
          ZELTO_I18N("عقدی سەربەخۆ یان بەستراو بە وەسڵ، دەقی ئامادە، ضمان، واژوو، ٥ زمان و PDF بۆ چاپ و ناردن.")),
        m("◫", kBlue, ZELTO_I18N("صندوق و والێت"),
          ZELTO_I18N("کاش، بانک و mobile wallet؛ باڵانسی سەرەتا، هاتوو/دەرچوو، گواستنەوە، مێژووی مامەڵە و باڵانسی ڕاستەوخۆ.")),
        m("✔", kGreen, ZELTO_I18N("پشکنینی ضمان"),
          ZELTO_I18N("بە ژمارەی سریاڵ وەسڵ، کڕیار، کاڵا، بەرواری فرۆشتن و دۆخی ضمان بە یەکجار دەدۆزرێتەوە.")),
        m("⛟", kOrange, ZELTO_I18N("فرۆشیاران و قەرز"),
          ZELTO_I18N("پڕۆفایلی فرۆشیار، کۆی کڕین، قەرزی ماوە، مێژووی پارەدان و پارەدان بە والێت؛ کڕینە نەپارەدراوەکان خۆکارانە قەرز دەبن.")),
    };
}

// Makes the strip with the brand line and three badges. The caller's wide flag sets the margins,
// while the place of the badges depends on the width that is left inside the strip.
QWidget *LoginScreen::_luxuryBrandBar(bool wide, QWidget *parent)
{
    // The third argument is the fixed value true here, where the other cards of the page pass
    // whether the theme is dark. This strip therefore gets the same value in both themes.
    QFrame *bar = card(parent, kGold, true, 18);
    bar->setObjectName(QStringLiteral("accessCard"));
    // The width left for content: the body less the page margin and the card margin on both sides.
    // With wide that is 104 less (2 × 34 + 2 × 18), otherwise 58 less (2 × 16 + 2 × 13). The 18
    // and 13 repeat the contents margins set below, so change them together.
    const int inner = bodyWidth() - 2 * (wide ? 34 : 16) - 2 * (wide ? 18 : 13);
    auto *layout = new QVBoxLayout(bar);
    layout->setContentsMargins(wide ? 18 : 13, 11, wide ? 18 : 13, 11);
    auto *top = new QHBoxLayout;
    top->addWidget(label(QStringLiteral("◆"), bar, 14, false, kGold, false));
    auto *lines = new QVBoxLayout;
    lines->addWidget(latinLabel(QStringLiteral("ZELTO ZUZOZUVA • PRIVATE BUSINESS OS"), bar, 9, true, kGold));
    lines->addWidget(label(shown(QStringLiteral("دەروازەی تایبەتی سیستەمی کاروبار"), QStringLiteral("بوابة نظام الأعمال الخاصة"),
                                 QStringLiteral("PRIVATE ACCESS GATEWAY"), QStringLiteral("دروازه خصوصی سیستم کسبوکار"),
                                 QStringLiteral("ÖZEL İŞLETME ERİŞİMİ")),
                           bar, 8, false, kGrey));
    top->addLayout(lines, 1);
    auto *badges = new QHBoxLayout;
    badges->setSpacing(6);
    badges->addWidget(_statusBadge(QStringLiteral("✓"), QStringLiteral("VERIFIED"), kGreen, bar));
    badges->addWidget(_statusBadge(QStringLiteral("▣"), QStringLiteral("LOCAL CORE"), kBlue, bar));
    badges->addWidget(_statusBadge(QStringLiteral("★"), QStringLiteral("PRO"), kGold, bar));
    // A wide body of 1000 leaves 896, and the badges join the brand line. A narrow one of 600
    // leaves 542, and they go on a line of their own. With wide set, the change comes at a body
    // width of 824.
    if (inner >= 720) {
        top->addLayout(badges);
        layout->addLayout(top);
    } else {
        layout->addLayout(top);
        layout->addSpacing(9);
        // The stretch goes in after the badges, so it takes up the spare width and keeps them
        // together at the start of the line, which is the right-hand side in a right-to-left page.
        badges->addStretch(1);
        layout->addLayout(badges);
    }
    return bar;
}

// Makes the top card in two parts: the shop's mark, name and description, and below them the
// language buttons with the theme button. The buttons only call _switchLanguage() and
// _toggleTheme(); the fade between two languages is played by the newly made buttons, from the
// language that m_previousLanguage still names.
QWidget *LoginScreen::_hero(bool wide, QWidget *parent)
{
    QFrame *hero = card(parent, kGold, m_state.themeMode == QLatin1String("dark"), 26);
    hero->setObjectName(QStringLiteral("accessCard"));
    auto *layout = new QVBoxLayout(hero);
    const int pad = wide ? 22 : 16;
    layout->setContentsMargins(pad, pad, pad, pad);
    layout->setSpacing(16);

    auto *row = new QHBoxLayout;
    // The shop's logo, or the program's mark while none is stored.
    auto *mark = new ZeltoBrandLogo(66, false, m_state.businessLogoData, m_state.shopName, hero);
    mark->setObjectName(QStringLiteral("heroBrandMark"));
    mark->setToolTip(m_state.shopName);
    row->addWidget(mark, 0, Qt::AlignTop);
    auto *stack = new QVBoxLayout;
    // The capitals are made by ZeltoI18n::upper, as in the details sheet, so the shop's name is
    // written the same way in both places.
    QLabel *shop = latinLabel(ZeltoI18n::upper(m_state.shopName), hero, 16, true);
    shop->setObjectName(QStringLiteral("heroShopName"));
    stack->addWidget(shop);
    stack->addWidget(label(shown(QStringLiteral("ژمێریاری • پارە • کۆگا • فرۆشتن"), QStringLiteral("المحاسبة • المالية • المخزون • المبيعات"),
                                 QStringLiteral("FINANCE • ZUZOZUVA • INVENTORY • POS"), QStringLiteral("حسابداری • مالی • انبار • فروش"),
                                 QStringLiteral("MUHASEBE • FİNANS • STOK • SATIŞ")),
                           hero, 8.5, true, kGold));
    stack->addWidget(label(shown(QStringLiteral("سیستەمی پڕۆفیشناڵی بەڕێوەبردنی کاروبار، ژمێریاری، کۆگا و فرۆشتن"),
                                 QStringLiteral("نظام احترافي لإدارة الأعمال والحسابات والمخزون والمبيعات"),
                                 QStringLiteral("Davazerovovu business, accounting, inventory and sales management"),
                                 QStringLiteral("سامانه حرفهای مدیریت کسبوکار، حسابداری، انبار و فروش"),
                                 QStringLiteral("Profesyonel işletme, muhasebe, stok ve satış yönetimi")),
                           hero, 10, false, kGrey));
    row->addLayout(stack, 1);
    // These two badges are left out of a narrow page altogether, not moved to another line, so the
    // name and description keep the width beside the mark.
    if (wide) {
        row->addWidget(_statusBadge(QStringLiteral("🛡"), QStringLiteral("PRIVATE"), kGreen, hero), 0, Qt::AlignTop);
        row->addWidget(_statusBadge(QStringLiteral("⚡"), QStringLiteral("OFFLINE READY"), kBlue, hero), 0, Qt::AlignTop);
    }
    layout->addLayout(row);

    // Language and theme bar.
    const int inner = bodyWidth() - 2 * (wide ? 34 : 16) - 2 * pad;
    auto *bar = new QBoxLayout(inner >= 620 ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    bar->addWidget(label(QStringLiteral("⇄ ") + shown(QStringLiteral("زمانی سیستەم"), QStringLiteral("لغة النظام"),
                                                      QStringLiteral("System language"), QStringLiteral("زبان سیستم"),
                                                      QStringLiteral("Sistem dili")),
                         hero, 9, true),
                   1);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    const bool darkTheme = m_state.themeMode == QLatin1String("dark");
    // The order of this list is the order of the buttons. The codes are compared exactly with
    // m_language and m_previousLanguage, in lower case, and also become part of the object names,
    // such as languageButton_ku.
    for (const QString &code : {QStringLiteral("ku"), QStringLiteral("ar"), QStringLiteral("fa"), QStringLiteral("en"), QStringLiteral("tr")}) {
        // The language's name as the page's language says it, in that language's own face and direction.
        auto *button = new QPushButton(ZeltoI18n::languageName(code, m_language), hero);
        button->setObjectName(QStringLiteral("languageButton_") + code);
        button->setLayoutDirection(ZeltoI18n::isRtl(code) ? Qt::RightToLeft : Qt::LeftToRight);
        // Starts from the button's present font and replaces just the families, so size and weight
        // stay as they were. The style sheet set by look() names no font and so leaves this face
        // in place.
        QFont face = button->font();
        face.setFamilies(fonts::resolvedFamilies(fontFamilyFor(code)));
        button->setFont(face);
        // If m_language is none of the five codes, no button is marked and all five are drawn
        // plain.
        const bool selected = code == m_language;
        button->setCheckable(true);
        // Auto-exclusive buttons form a group through their common parent, here the hero card. A
        // click on the checked button therefore can't uncheck it, though it still sends clicked().
        // The theme button shares the parent but is not checkable, so it stays out of the group.
        button->setAutoExclusive(true);
        button->setChecked(selected);
        button->setProperty("selected", selected);
        // The chosen language is filled gold with dark words, the others lie on the theme's surface;
        // a switch passes the two buttons between these looks in 180 ms.
        const auto look = [button, darkTheme](double selectedness) {
            const QColor plain = darkTheme ? QColor(17, 28, 39) : QColor(255, 255, 255);
            const auto mix = [selectedness, plain](const QColor &gold) {
                // Moves one colour channel along a straight line and rounds it. In the dark theme,
                // halfway to the first gold, red goes from 17 towards 240 and gives 128.5, rounded
                // to 129; green gives 113 and blue 74.
                const auto channel = [selectedness](int a, int b) { return int(std::lround(a + (b - a) * selectedness)); };
                return QColor(channel(plain.red(), gold.red()), channel(plain.green(), gold.green()), channel(plain.blue(), gold.blue()));
            };
            // Text and border don't blend as the background does; they change over at the halfway
            // point. Dark words thus come in once the background is at least half gold, and the
            // light words of the dark theme stay while it is mostly dark.
            const bool chosen = selectedness >= 0.5;
            const QString ink = chosen ? QStringLiteral("#071019") : (darkTheme ? QStringLiteral("#F4F7FA") : QStringLiteral("#111111"));
            const QString border = chosen ? QStringLiteral("#F0C66D") : (darkTheme ? QStringLiteral("#2A3544") : QStringLiteral("#C9D1DC"));
            // The plain, checked and hover states are named together so that the style's own look
            // for a checked or hovered button doesn't come through. The separate hover rule must
            // stay last: it is as specific as the first one, and the later rule wins the border.
            button->setStyleSheet(QStringLiteral("QPushButton, QPushButton:checked, QPushButton:hover { background: qlineargradient(x1:0,y1:0,x2:1,y2:0,"
                                                 " stop:0 %1, stop:1 %2); color: %3; border: 1px solid %4; border-radius: 12px; padding: 6px 12px; }"
                                                 " QPushButton:hover { border: 1px solid #D8A33E; }")
                                      .arg(mix(QColor(0xF0, 0xC6, 0x6D)).name(), mix(QColor(0xD8, 0xA3, 0x3E)).name(), ink, border));
        };
        // Sets the resting look at once. A button that takes no part in a fade keeps it, and a
        // fading one is taken over by the animation below.
        look(selected ? 1.0 : 0.0);
        const bool leaving = code == m_previousLanguage;
        // At most two buttons fade: the one being left goes from 1 to 0 and the newly chosen one
        // from 0 to 1. While m_previousLanguage is empty no code matches it, so a page made
        // without a language switch appears without any fade.
        if (leaving || (selected && !m_previousLanguage.isEmpty())) {
            auto *animation = new QVariantAnimation;
            animation->setDuration(180);
            animation->setStartValue(leaving ? 1.0 : 0.0);
            animation->setEndValue(leaving ? 0.0 : 1.0);
            // The button is the context of the connection, so the connection ends with the button
            // and look() is not called on a button that has been deleted.
            connect(animation, &QVariantAnimation::valueChanged, button, [look](const QVariant &value) { look(value.toDouble()); });
            animation->setParent(button); // the button learns of it set up
            // The animation deletes itself when its 180 ms are over. If the page is made again
            // before that, it goes with the button, its parent. Either way nothing else has to
            // keep a pointer to it.
            animation->start(QAbstractAnimation::DeleteWhenStopped);
        }
        // The click comes long after this loop and its list of codes are gone, so the handler
        // carries a string of its own.
        const QString chosen = code;
        connect(button, &QPushButton::clicked, this, [this, chosen] { _switchLanguage(chosen); });
        buttons->addWidget(button);
    }
    const bool dark = darkTheme;
    // The sun stands for a dark page and the moon for any other theme mode, while the tooltip
    // names the theme now in force. The symbol is fixed when the button is made, so it is right
    // only if the panel is made again after a change of theme.
    auto *theme = new QPushButton(dark ? QStringLiteral("☀") : QStringLiteral("☾"), hero);
    theme->setObjectName(QStringLiteral("themeToggle"));
    theme->setToolTip(dark ? QStringLiteral("Davazerovovu Dark") : QStringLiteral("Davazerovovu Light"));
    theme->setStyleSheet(QStringLiteral("QPushButton { border-radius: 12px; padding: 6px 12px; }"));
    connect(theme, &QPushButton::clicked, this, [this] { _toggleTheme(); });
    buttons->addWidget(theme);
    bar->addLayout(buttons);
    layout->addLayout(bar);
    return hero;
}

// Makes the row of four short statements. Unlike the hero and the deck it takes no wide flag but
// works it out from the body width, and it lays the chips out in four columns or in one, with
// nothing between.
QWidget *LoginScreen::_premiumAccessRail(QWidget *parent)
{
    QFrame *rail = card(parent, kGold, m_state.themeMode == QLatin1String("dark"), 18);
    rail->setObjectName(QStringLiteral("accessCard"));
    const bool wide = bodyWidth() >= 920;
    // Takes off just the page margin, not the 10 pixels of padding inside the rail. A body of 812
    // is narrow, leaves 780 and gets four columns; 811 leaves 779 and gets one. At 920 the larger
    // margin still leaves 852, so the rail stays at four.
    const int available = bodyWidth() - 2 * (wide ? 34 : 16);
    auto *grid = new QGridLayout(rail);
    grid->setContentsMargins(10, 10, 10, 10);
    grid->setSpacing(8);
    // The icons are plain char pointers to UTF-8 literals, so they have to be read with
    // QString::fromUtf8. Reading them as Latin-1 would split each symbol into several wrong
    // letters.
    struct Chip {
        const char *icon;
        QColor accent;
        QString label;
    };
    const Chip chips[] = {
        {"🔒", kGreen,
         shown(QStringLiteral("چوونەژوورەوەی پارێزراو"), QStringLiteral("دخول آمن"), QStringLiteral("SECURE ACCESS"),
               QStringLiteral("ورود امن"), QStringLiteral("GÜVENLİ ERİŞİM"))},
        {"🗄", kBlue,
         shown(QStringLiteral("داتای کاروباری یەکگرتوو"), QStringLiteral("بيانات أعمال موحدة"), QStringLiteral("UNIFIED BUSINESS DATA"),
               QStringLiteral("داده یکپارچه"), QStringLiteral("BİRLEŞİK İŞLETME VERİSİ"))},
        {"⚡", kGold,
         shown(QStringLiteral("ئامادەی کارکردنی Offline"), QStringLiteral("جاهز للعمل دون إنترنت"), QStringLiteral("OFFLINE-FIRST READY"),
               QStringLiteral("آماده آفلاین"), QStringLiteral("ÇEVRİMDIŞI ÖNCELİKLİ"))},
        {"♁", kPurple,
         shown(QStringLiteral("پێنج زمانی سیستەم"), QStringLiteral("خمس لغات للنظام"), QStringLiteral("5-LANGUAGE WORKSPACE"),
               QStringLiteral("محیط ۵ زبانه"), QStringLiteral("5 DİLLİ ÇALIŞMA ALANI"))},
    };
    QList<QWidget *> widgets;
    for (const Chip &chip : chips) {
        QLabel *widget = pill(QString::fromUtf8(chip.icon) + QLatin1Char(' ') + chip.label, chip.accent, rail, false);
        // Expanding lets a chip fill its whole column, so the chips line up as equal blocks
        // whatever the length of their texts. The fixed height keeps them from growing when the
        // rail gets spare room.
        widget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        widgets << widget;
    }
    fillGrid(grid, widgets, available >= 780 ? 4 : 1);
    // The same test as for the grid above. Change both together, or the property would tell a
    // different number of columns from the one laid out.
    rail->setProperty("columns", available >= 780 ? 4 : 1);
    return rail;
}

// Makes four tiles that say who uses the program, how it is entered, which shop it holds and how
// the data is kept. The owner and shop names are read now and stay as they are until the deck is
// made again.
QWidget *LoginScreen::_accessCommandDeck(bool wide, QWidget *parent)
{
    QFrame *deck = card(parent, kGold, m_state.themeMode == QLatin1String("dark"), 18);
    deck->setObjectName(QStringLiteral("accessCard"));
    const int pad = wide ? 14 : 11;
    // The page margin and this card's padding come off both sides: 96 for wide, 54 otherwise. The
    // result decides below whether the tiles stand four, two or one to a line.
    const int inner = bodyWidth() - 2 * (wide ? 34 : 16) - 2 * pad;
    auto *grid = new QGridLayout(deck);
    grid->setContentsMargins(pad, pad, pad, pad);
    grid->setSpacing(9);
    // The trimmed name serves just for the test, so a name made of blanks counts as empty. A name
    // with letters is shown as stored, including any blanks around it.
    const QString owner = m_state.ownerName.trimmed().isEmpty() ? QStringLiteral("ZELTO USER") : m_state.ownerName;
    // The caption changes with the language, the value does not. The last field is the object name
    // of the value label, which stays the same in every language and so can be used to find the
    // label.
    struct Tile {
        const char *icon;
        QColor accent;
        QString label;
        QString value;
        const char *name;
    };
    const Tile tiles[] = {
        {"▭", kGold, shown(QStringLiteral("ناسنامەی کارپێکەر"), QStringLiteral("هوية المستخدم"), QStringLiteral("IDENTITY"), QStringLiteral("هویت کاربر"), QStringLiteral("KİMLİK")),
         owner, "deckIdentity"},
        {"🛡", kGreen, shown(QStringLiteral("شێوازی دەستگەیشتن"), QStringLiteral("طريقة الدخول"), QStringLiteral("ACCESS MODE"), QStringLiteral("روش دسترسی"), QStringLiteral("ERİŞİM MODU")),
         QStringLiteral("PIN"), "deckAccessMode"},
        {"▣", kBlue, shown(QStringLiteral("ژینگەی کار"), QStringLiteral("بيئة العمل"), QStringLiteral("WORKSPACE"), QStringLiteral("محیط کاری"), QStringLiteral("ÇALIŞMA ALANI")),
         m_state.shopName, "deckWorkspace"},
        {"⟳", kPurple, shown(QStringLiteral("پاراستنی داتا"), QStringLiteral("حماية البيانات"), QStringLiteral("DATA POSTURE"), QStringLiteral("وضعیت داده"), QStringLiteral("VERİ DURUMU")),
         QStringLiteral("LOCAL • PROTECTED"), "deckDataPosture"},
    };
    QList<QWidget *> widgets;
    for (const Tile &tile : tiles) {
        QFrame *frame = tintedFrame(tile.accent, 14, 22, 90, deck);
        auto *row = new QHBoxLayout(frame);
        row->addWidget(label(QString::fromUtf8(tile.icon), frame, 14, false, tile.accent, false));
        auto *stack = new QVBoxLayout;
        stack->addWidget(label(tile.label, frame, 7.5, false, kGrey, false));
        QLabel *value = label(tile.value, frame, 10, true, {}, false);
        value->setObjectName(QString::fromLatin1(tile.name));
        stack->addWidget(value);
        row->addLayout(stack, 1);
        widgets << frame;
    }
    // A wide body of 1200 leaves 1104 and puts four tiles on a line. One of 1000 leaves 904 and
    // gives two lines of two. A narrow one of 600 leaves 546 and stacks them.
    const int perLine = inner >= 980 ? 4 : inner >= 600 ? 2 : 1;
    fillGrid(grid, widgets, perLine);
    deck->setProperty("columns", perLine);
    return deck;
}

// Makes the panel that explains the program, from top to bottom: a title with the shop's name, a
// description, six capability chips and three metric tiles. The title goes through t() because it
// contains the shop's name; the fixed texts go through shown().
QWidget *LoginScreen::_introPanel(QWidget *parent)
{
    QFrame *panel = card(parent, kBlue, m_state.themeMode == QLatin1String("dark"), 22);
    panel->setObjectName(QStringLiteral("accessCard"));
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(11);
    // The shop's name keeps its own direction inside the sentence around it.
    const QString shop = format::isolated(m_state.shopName);
    auto *header = new QHBoxLayout;
    header->addWidget(label(QStringLiteral("▣"), panel, 14, false, kBlue, false));
    auto *titles = new QVBoxLayout;
    // The title carries the shop name, so it is not looked up as a catalogue text.
    QLabel *title = label((t(shop + QStringLiteral(" چییە؟"), QStringLiteral("ما هو ") + shop + QStringLiteral("؟"),
                                                 QStringLiteral("What is ") + shop + QStringLiteral("?"),
                                                 shop + QStringLiteral(" چیست؟"), shop + QStringLiteral(" nedir?"))),
                          panel, 13, true);
    title->setObjectName(QStringLiteral("introTitle"));
    titles->addWidget(title);
    titles->addWidget(label(shown(QStringLiteral("ناوەندی یەکگرتووی بەڕێوەبردنی کاروبار"), QStringLiteral("منصة موحّدة لإدارة الأعمال"),
                                  QStringLiteral("Unified business management platform"), QStringLiteral("پلتفرم یکپارچه مدیریت کسبوکار"),
                                  QStringLiteral("Birleşik işletme yönetim platformu")),
                            panel, 8.5, false, kGrey));
    header->addLayout(titles, 1);
    header->addWidget(_statusBadge(QStringLiteral("✓"), QStringLiteral("BUSINESS OS"), kGreen, panel), 0, Qt::AlignTop);
    layout->addLayout(header);

    QFrame *description = tintedFrame(kBlue, 14, 22, 90, panel);
    auto *descriptionLayout = new QVBoxLayout(description);
    descriptionLayout->addWidget(label(
        shown(QStringLiteral("ئەم بەرنامەیە ناوەندێکی یەکگرتووی کاروبارە بۆ فرۆشتن، کڕین، کۆگا، کڕیار، فرۆشیار، پارەدان، صندوق، وەسڵ، "
                             "عقد، پێشنیاری نرخ، ضمان و ڕاپۆرت. داتاکان لە یەک دۆخی ئەپ و داتابەیسی SQLite بە یەکەوە بەستراون، "
                             "بۆیە ژمارەکان دوای هەر مامەڵەیەک ڕێک دەمێننەوە."),
              QStringLiteral("هذا التطبيق مركز أعمال موحد للمبيعات والمشتريات والمخزون والعملاء والموردين والمدفوعات والمحافظ "
                             "والفواتير والعقود وعروض الأسعار والضمان والتقارير. البيانات مترابطة عبر حالة تطبيق واحدة وقاعدة "
                             "بيانات SQLite لتبقى الأرقام متزامنة بعد كل عملية."),
              QStringLiteral("This application is a unified business center for sales, purchases, inventory, customers, suppliers, "
                             "payments, wallets, invoices, contracts, estimates, warranty and reporting. Data is connected through "
                             "one application state and SQLite database so figures stay synchronized after transactions."),
              QStringLiteral("ZELTO Zuzozuva یک مرکز یکپارچه کسبوکار برای فروش، خرید، انبار، مشتریان، تأمینکنندگان، پرداختها، "
                             "کیف پولها، فاکتورها، قراردادها، پیشنهاد قیمت، گارانتی و گزارشها است. دادهها از طریق یک وضعیت برنامه "
                             "و پایگاه داده SQLite به هم متصلاند تا ارقام پس از هر تراکنش همگام بمانند."),
              QStringLiteral("ZELTO Zuzozuva; satış, satın alma, stok, müşteriler, tedarikçiler, ödemeler, cüzdanlar, faturalar, "
                             "sözleşmeler, teklifler, garanti ve raporlama için birleşik bir işletme merkezidir. Veriler tek bir "
                             "uygulama durumu ve SQLite veritabanı üzerinden bağlıdır; böylece rakamlar her işlemden sonra "
                             "senkron kalır.")),
        description, 9.5));
    layout->addWidget(description);

    // The texts are held as en, ku, ar, fa, but shown() takes ku, ar, en, fa. The loop below puts
    // them in that order, so a new row must follow the struct and not the call. There is no
    // Turkish field, so the call leaves that argument at its empty default.
    struct Capability {
        const char *icon;
        QColor accent;
        const char *en, *ku, *ar, *fa;
    };
    const Capability capabilities[] = {
        {"⊘", kGreen, "Offline-first with local device data storage", "Offline-first و پاراستنی داتا لەسەر ئامێر",
         "يعمل دون إنترنت ويحفظ البيانات على الجهاز", "آفلاینمحور با ذخیره امن دادهها روی دستگاه"},
        {"⇄", kBlue, "Kurdish, Arabic, Persian, English and Turkish", "کوردی، عەرەبی، فارسی، ئینگلیزی و تورکی",
         "الكردية والعربية والفارسية والإنجليزية والتركية", "کوردی، عربی، فارسی، انگلیسی و ترکی"},
        {"▤", kRed, "PDF, print and share for documents and reports", "PDF، چاپ و ناردنی وەسڵ و ڕاپۆرت",
         "PDF وطباعة ومشاركة الفواتير والتقارير", "PDF، چاپ و اشتراکگذاری فاکتورها و گزارشها"},
        {"⇄", kOrange, "IQD / USD / TOMAN and exchange rates", "IQD / USD / TOMAN و نرخی گۆڕین", "IQD / USD / TOMAN وأسعار الصرف",
         "IQD / USD / TOMAN و مدیریت نرخ ارز"},
        {"⌗", kPurple, "Barcode, serial numbers and warranty", "بارکۆد، سریاڵ و ضمان", "باركود وأرقام تسلسلية وضمان",
         "بارکد، شماره سریال و مدیریت گارانتی"},
        {"◫", kGold, "Wallets, cash, debts and payments", "صندوق، والێت، قەرز و پارەدان", "صناديق ومحافظ وديون ومدفوعات",
         "صندوق، کیف پول، بدهیها و پرداختها"},
    };
    auto *chips = new QGridLayout;
    chips->setSpacing(7);
    QList<QWidget *> chipWidgets;
    for (const Capability &c : capabilities)
        chipWidgets << pill(QString::fromUtf8(c.icon) + QLatin1Char(' ')
                                + shown(QString::fromUtf8(c.ku), QString::fromUtf8(c.ar), QString::fromUtf8(c.en), QString::fromUtf8(c.fa)),
                            c.accent, panel, false);
    // Two to a line at every page width, so the six chips make three lines.
    fillGrid(chips, chipWidgets, 2);
    layout->addLayout(chips);

    // Value and caption are finished strings in the display language, chosen while the array is
    // filled, so the loop below just has to place them.
    struct Metric {
        const char *icon;
        QColor accent;
        QString value, caption;
    };
    const Metric metrics[] = {
        {"⇆", kBlue,
         shown(QStringLiteral("یەکپارچە"), QStringLiteral("متكامل"), QStringLiteral("Integrated"), QStringLiteral("یکپارچه"), QStringLiteral("Entegre")),
         shown(QStringLiteral("هەموو بەشەکان sync"), QStringLiteral("كل الأقسام متزامنة"), QStringLiteral("All modules synced"),
               QStringLiteral("همه بخشها همگام"), QStringLiteral("Tüm modüller senkronize"))},
        {"☁", kGreen,
         shown(QStringLiteral("Offline-first"), QStringLiteral("دون إنترنت"), QStringLiteral("Offline-first"), QStringLiteral("آفلاینمحور"),
               QStringLiteral("Çevrimdışı öncelikli")),
         shown(QStringLiteral("کارکردن بەبێ ئینتەرنێت"), QStringLiteral("العمل دون إنترنت"), QStringLiteral("Works without internet"),
               QStringLiteral("قابل استفاده بدون اینترنت"), QStringLiteral("İnternet olmadan çalışır"))},
        {"♁", kGold, QStringLiteral("5 LANG"),
         shown(QStringLiteral("کوردی • عەرەبی • فارسی • EN • TR"), QStringLiteral("كردي • عربي • فارسي • EN • TR"),
               QStringLiteral("KU • AR • FA • EN • TR"), QStringLiteral("کوردی • عربی • فارسی • EN • TR"), QStringLiteral("KU • AR • FA • EN • TR"))},
    };
    const bool wide = bodyWidth() >= 920;
    // Works out the panel's inner width before it has been laid out. On a wide page it counts on
    // seven twelfths of the body, after 68 of page margins and a gap of 14; 32 is the panel's own
    // padding. A body of 1200 gives 1118 × 7 / 12 = 652, less 32, so 620. The multiplication comes
    // first, because 7 / 12 alone would be 0 in whole numbers.
    const int inner = wide ? (bodyWidth() - 68 - 14) * 7 / 12 - 32 : bodyWidth() - 32 - 32;
    // The width does not grow evenly with the page. A body of 919 leaves 855 and puts the tiles
    // side by side, one of 920 leaves just 456 and stacks them, and from 994 on they stand side by
    // side again.
    auto *metricRow = new QBoxLayout(inner >= 500 ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    metricRow->setSpacing(7);
    for (const Metric &metric : metrics) {
        QFrame *tile = tintedFrame(metric.accent, 14, 22, 90, panel);
        auto *row = new QHBoxLayout(tile);
        row->addWidget(label(QString::fromUtf8(metric.icon), tile, 13, false, metric.accent, false));
        auto *stack = new QVBoxLayout;
        stack->addWidget(label(metric.value, tile, 10, true, metric.accent, false));
        stack->addWidget(label(metric.caption, tile, 7.5, false, kGrey, false));
        row->addLayout(stack, 1);
        // Equal stretch gives the three tiles the same share of the line, however long their
        // captions are.
        metricRow->addWidget(tile, 1);
    }
    layout->addLayout(metricRow);
    return panel;
}

// Makes the heading above the catalogue, with the number of modules and the button for the
// handbook. The count comes from the caller and is not checked here, so it has to be the size of
// the same list that _catalogGrid() shows. The card is made without a parent and belongs to the
// caller until it is put into a layout.
QWidget *LoginScreen::_catalogExecutiveHeader(int count)
{
    QFrame *header = card(nullptr, kGold, m_state.themeMode == QLatin1String("dark"), 18);
    header->setObjectName(QStringLiteral("accessCard"));
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(14, 12, 14, 12);
    row->addWidget(label(QStringLiteral("⁘"), header, 16, true, kGold, false));
    auto *texts = new QVBoxLayout;
    texts->addWidget(label(shown(QStringLiteral("کەتەلۆگی پڕۆفیشناڵی سیستەم"), QStringLiteral("الدليل الاحترافي للنظام"),
                                 QStringLiteral("Davazerovovu system catalog"), QStringLiteral("راهنمای حرفهای سیستم"),
                                 QStringLiteral("Profesyonel sistem kataloğu")),
                           header, 12, true));
    texts->addWidget(label(shown(QStringLiteral("پوختەی هەموو بەشەکان؛ کلیک لە هەر بەشێک بکە بۆ وردەکاری تەواو."),
                                 QStringLiteral("ملخص جميع الأقسام؛ اضغط على أي قسم لعرض التفاصيل الكاملة."),
                                 QStringLiteral("Compact overview of every module; open any card for full details."),
                                 QStringLiteral("نمای فشرده همه بخشها؛ هر کارت را برای جزئیات کامل باز کنید."),
                                 QStringLiteral("Tüm modüllerin profesyonel özeti; ayrıntılar için herhangi bir kartı açın.")),
                           header, 8.5, false, kGrey));
    row->addLayout(texts, 1);
    auto *end = new QVBoxLayout;
    QLabel *countLabel = latinLabel(QString::number(count), header, 16, true, kGold);
    countLabel->setObjectName(QStringLiteral("catalogCount"));
    countLabel->setAlignment(Qt::AlignCenter);
    end->addWidget(countLabel);
    end->addWidget(latinLabel(QStringLiteral("MODULES"), header, 7.5, true, kGold));
    auto *handbook = new QPushButton(QStringLiteral("▤ ") + shown(QStringLiteral("کتێبی تەواو"), QStringLiteral("الدليل الكامل"),
                                                                  QStringLiteral("Full handbook"), QStringLiteral("راهنمای کامل"),
                                                                  QStringLiteral("Tam kılavuz")),
                                     header);
    handbook->setObjectName(QStringLiteral("handbookButton"));
    // Focus is taken off first, because the handbook opens above this page and a field that kept
    // it, such as the PIN field, could still receive what is typed. focusWidget() is null when
    // nothing has focus, hence the test. Opening the handbook is left to whoever listens to the
    // signal.
    connect(handbook, &QPushButton::clicked, this, [this] {
        if (QWidget *focused = QApplication::focusWidget())
            focused->clearFocus();
        Q_EMIT handbookRequested();
    });
    end->addWidget(handbook);
    row->addLayout(end);
    return header;
}

// Turns the module list into cards and lays them out by the width of the page. The widget has no
// parent, so the caller has to place it; the column count and card height are also kept as
// properties on it.
QWidget *LoginScreen::_catalogGrid()
{
    auto *grid = new QWidget;
    grid->setObjectName(QStringLiteral("catalogGrid"));
    auto *layout = new QGridLayout(grid);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    const int w = bodyWidth();
    // Compares the body width itself, with no margins taken off. A body of 900 gives three
    // columns, so sixteen cards make five full lines and a sixth with one card.
    const int columns = w >= 1180 ? 4 : w >= 860 ? 3 : w >= 560 ? 2 : 1;
    // One height goes to all the cards, so the lines of the grid stay even. The limit of 560 is
    // the one at which a second column begins, so the lower card goes with the single column.
    const int height = w >= 560 ? 126 : 118;
    QList<QWidget *> cards;
    const QList<_CatalogModule> modules = _modules();
    // Positions start at 0 and the visible numbers at 1. The entry passed on is a reference into
    // the local list, which ends with this method, so the card must not keep that reference.
    for (int i = 0; i < modules.size(); ++i)
        cards << _moduleCard(modules.at(i), i + 1, height);
    fillGrid(layout, cards, columns);
    grid->setProperty("columns", columns);
    grid->setProperty("tileHeight", height);
    return grid;
}

// Makes one card in three parts: icon, title and number on top, the shortened body in the middle,
// and a line with the invitation to open it. The height is fixed from outside, so the texts have
// to fit the card and never the other way round.
QWidget *LoginScreen::_moduleCard(const _CatalogModule &entry, int number, int height)
{
    auto *cardWidget = new ClickableCard;
    cardWidget->setObjectName(QStringLiteral("moduleCard"));
    cardWidget->setProperty("number", number);
    cardWidget->setFixedHeight(height);
    cardWidget->setCursor(Qt::PointingHandCursor);
    const QColor a = entry.accent;
    // The selector names the card by its object name. QLabel is a QFrame as well, so a rule for
    // plain QFrame would also draw this border around the labels inside. Whoever renames the
    // object has to rename it here too.
    cardWidget->setStyleSheet(QStringLiteral("QFrame#moduleCard { border: 1px solid rgba(%1,%2,%3,120); border-radius: 14px; }")
                                  .arg(a.red())
                                  .arg(a.green())
                                  .arg(a.blue()));
    auto *layout = new QVBoxLayout(cardWidget);
    layout->setContentsMargins(10, 8, 10, 8);
    layout->setSpacing(4);
    auto *top = new QHBoxLayout;
    top->addWidget(label(entry.icon, cardWidget, 12, false, a, false));
    // The title on one line and the body on at most three, cut with an ellipsis.
    QLabel *title = cappedLabel(ZeltoI18n::translate(entry.title(m_language)), cardWidget, 1, 9.5, true);
    title->setObjectName(QStringLiteral("moduleTitle"));
    // With Ignored the length of the title plays no part in the layout. Otherwise a long title
    // could widen its column and push the number out of line.
    title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    top->addWidget(title, 1);
    top->addWidget(latinLabel(twoDigits(number), cardWidget, 8, true, a));
    layout->addLayout(top);
    CappedLabel *body = cappedLabel(ZeltoI18n::translate(entry.body(m_language)), cardWidget, 3, 8, false, kGrey);
    body->setObjectName(QStringLiteral("moduleBody"));
    body->setFitsHeight(true);
    // Ignored in both directions lets the body take whatever the top and bottom lines leave of the
    // fixed height. Its own wish for more room can't squeeze those lines.
    body->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    layout->addWidget(body, 1);
    auto *bottom = new QHBoxLayout;
    auto *bar = new QFrame(cardWidget);
    bar->setFixedSize(18, 3);
    bar->setStyleSheet(QStringLiteral("background: %1; border: none;").arg(a.name()));
    bottom->addWidget(bar);
    bottom->addWidget(label(shown(QStringLiteral("کلیک بۆ وردەکاری"), QStringLiteral("اضغط للتفاصيل"), QStringLiteral("Open details")),
                            cardWidget, 8, true, a, false),
                      1);
    // The chevron points to the end of the line. In a right-to-left page the layout puts this last
    // item on the left, so the arrow has to be turned as well.
    QLabel *chevron = label(isRtl() ? QStringLiteral("‹") : QStringLiteral("›"), cardWidget, 11, true, a, false);
    chevron->setObjectName(QStringLiteral("moduleChevron"));
    bottom->addWidget(chevron);
    layout->addLayout(bottom);
    // The click comes after the list behind the reference is gone, so the card keeps a whole copy.
    // The number is copied with it, so the sheet shows the same one as the card.
    const _CatalogModule copy = entry;
    cardWidget->onClick = [this, copy, number] { _showModuleDetails(copy, number); };
    return cardWidget;
}

// Shows one module in full in a modal sheet and returns only when it has been closed. The sheet
// lives on the stack, so everything inside it goes when the method ends, and it is built anew for
// each click. Its height limit has a floor: a window of 700 allows 672, while one lower than 188
// still allows 160.
void LoginScreen::_showModuleDetails(const _CatalogModule &entry, int number)
{
    if (QWidget *focused = QApplication::focusWidget())
        focused->clearFocus();
    BottomSheet sheet(this, 760);
    sheet.setObjectName(QStringLiteral("moduleDetailsSheet"));
    // The direction is set from the display language, so that the rows in the sheet run the same
    // way as the language of its texts.
    sheet.setLayoutDirection(isRtl() ? Qt::RightToLeft : Qt::LeftToRight);
    // The content scrolls when it is taller than the window.
    auto *outer = new QVBoxLayout(&sheet);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(&sheet);
    scroll->setObjectName(QStringLiteral("moduleDetailsScroll"));
    // The content follows the width of the view, and the horizontal bar is off, so the sheet
    // scrolls up and down only.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget(scroll);
    scroll->setWidget(content);
    scroll->viewport()->setAutoFillBackground(false);
    outer->addWidget(scroll);
    // As tall as its content, up to the window's height less the room kept above it.
    sheet.setMaximumHeight(std::max(160, window()->height() - 28));
    auto *layout = new QVBoxLayout(content);
    layout->setContentsMargins(20, 10, 20, 18);
    // The widgets made here start as children of the sheet, but the layout of the content takes
    // them over once they are put into it. That is why they scroll along with the text instead of
    // lying fixed on the sheet.
    auto *grip = new QFrame(&sheet);
    grip->setFixedSize(42, 4);
    grip->setStyleSheet(QStringLiteral("background: #7C8799; border-radius: 2px;"));
    layout->addWidget(grip, 0, Qt::AlignHCenter);
    auto *header = new QHBoxLayout;
    header->addWidget(label(entry.icon, &sheet, 20, false, entry.accent, false));
    auto *titles = new QVBoxLayout;
    QLabel *title = label(ZeltoI18n::translate(entry.title(m_language)), &sheet, 14, true);
    title->setObjectName(QStringLiteral("moduleDetailsTitle"));
    titles->addWidget(title);
    // The number goes through twoDigits() as on the card, so both places write it alike.
    QLabel *caption = latinLabel(QStringLiteral("MODULE ") + twoDigits(number) + QStringLiteral("  •  ") + ZeltoI18n::upper(m_state.shopName),
                                 &sheet, 8.5, true, entry.accent);
    caption->setObjectName(QStringLiteral("moduleDetailsCaption"));
    titles->addWidget(caption);
    header->addLayout(titles, 1);
    auto *close = new QPushButton(QStringLiteral("✕"), &sheet);
    close->setObjectName(QStringLiteral("moduleDetailsClose"));
    close->setFlat(true);
    close->setToolTip(shown(QStringLiteral("داخستن"), QStringLiteral("إغلاق"), QStringLiteral("Close")));
    // Rejecting the dialog ends the exec() below. The sheet only shows text, so its result is not
    // read, and it makes no difference how it was closed.
    connect(close, &QPushButton::clicked, &sheet, &QDialog::reject);
    header->addWidget(close, 0, Qt::AlignTop);
    layout->addLayout(header);
    // Made without a parent; adding it to the layout a few lines further on gives it one.
    QFrame *bodyBox = tintedFrame(entry.accent);
    auto *bodyLayout = new QVBoxLayout(bodyBox);
    QLabel *body = label(ZeltoI18n::translate(entry.body(m_language)), bodyBox, 10);
    body->setObjectName(QStringLiteral("moduleDetailsBody"));
    bodyLayout->addWidget(body);
    layout->addWidget(bodyBox);
    auto *badges = new QHBoxLayout;
    // Gives each badge an equal third of the line. Ignored keeps the length of the text out of the
    // layout, so a long shop name is cut inside its own badge and doesn't widen the sheet.
    const auto badge = [&](const QString &text, const QColor &color) {
        QLabel *widget = elidedPill(text, color, &sheet);
        widget->setAlignment(Qt::AlignCenter);
        widget->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        badges->addWidget(widget, 1);
    };
    badge(QStringLiteral("✓ ") + shown(QStringLiteral("بەشی چالاک"), QStringLiteral("قسم فعّال"), QStringLiteral("ACTIVE MODULE")), kGreen);
    badge(QStringLiteral("⟳ ") + shown(QStringLiteral("بەستراو بە سیستەم"), QStringLiteral("مرتبط بالنظام"), QStringLiteral("SYSTEM LINKED")), kBlue);
    badge(QStringLiteral("▣ ") + ZeltoI18n::upper(m_state.shopName), kGold);
    layout->addLayout(badges);
    // Runs an event loop of its own until the sheet is closed. The sheet has to be complete before
    // this line, as whatever follows would run only after the user has closed it.
    sheet.exec();
}

// Makes a heading with the title above its subtitle. The subtitle is the first argument, although
// it is drawn second; both are strings, so the compiler won't notice a swap. The caller chooses
// the language of both texts.
QWidget *LoginScreen::_sectionHeading(const QString &subtitle, const QString &title)
{
    auto *heading = new QWidget;
    auto *row = new QHBoxLayout(heading);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(label(QStringLiteral("⤳"), heading, 16, true, kGold, false));
    auto *texts = new QVBoxLayout;
    QLabel *titleLabel = label(title, heading, 13, true);
    // The name is the same for every heading made here, whatever its title. With more than one on
    // a page, a search by name alone would not tell them apart.
    titleLabel->setObjectName(QStringLiteral("workflowHeading"));
    texts->addWidget(titleLabel);
    texts->addWidget(label(subtitle, heading, 8.5, false, kGrey));
    row->addLayout(texts, 1);
    return heading;
}

// Lists the six steps of working with the program, from setup to reports, with a thin line between
// them. The numbers are part of the titles, so adding or moving a step means numbering the texts
// again in all three languages.
QWidget *LoginScreen::_workflowPanel()
{
    QFrame *panel = card(nullptr, kGold, m_state.themeMode == QLatin1String("dark"), 18);
    panel->setObjectName(QStringLiteral("accessCard"));
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(14, 10, 14, 10);
    // The three titles come first and then the three bodies, each as English, Kurdish, Arabic.
    // shown() wants Kurdish, Arabic, English, so the fields are put in that order when it is
    // called below.
    struct Step {
        const char *icon;
        QColor accent;
        const char *enT, *kuT, *arT, *enB, *kuB, *arB;
    };
    const Step steps[] = {
        {"⚙", kBlue, "1. Setup", "١. ڕێکخستن", "١. الإعداد",
         "Configure business identity, base currency, USD rate, language and PIN, then create wallets/cash accounts.",
         "لە ئەکاونت ناوی کاروبار، دراوی سەرەکی، نرخی USD، زمان و PIN ڕێکبخە؛ پاشان صندوق و والێتەکان دروست بکە.",
         "اضبط اسم العمل والعملة وسعر الدولار واللغة وPIN من الإعدادات، ثم أنشئ الصناديق والمحافظ."},
        {"▣", kPurple, "2. Products & suppliers", "٢. کاڵا و فرۆشیار", "٢. المنتجات والموردون",
         "Register products with images, barcode, groups, prices, stock and warranty; add suppliers for purchasing and debt tracking.",
         "کاڵا بە وێنە، بارکۆد، گرووپ، نرخ، کۆگا و ضمان تۆمار بکە؛ فرۆشیارەکانیش بۆ کڕین و قەرز زیاد بکە.",
         "سجل المنتجات بالصور والباركود والمجموعات والأسعار والمخزون والضمان، وأضف الموردين للمشتريات والديون."},
        {"⌂", kOrange, "3. Purchasing & stock", "٣. کڕین و کۆگا", "٣. الشراء والمخزون",
         "Post supplier purchases with paid and remaining amounts. Remaining balance becomes supplier debt and can be settled later from a wallet.",
         "کڕین لە فرۆشیار تۆمار بکە؛ پارەدراو و ماوە جیا بکە. ماوە دەبێتە قەرزی فرۆشیار و دەتوانرێت دواتر لە والێت پارە بدرێت.",
         "سجل المشتريات من المورد وحدد المدفوع والمتبقي. يتحول المتبقي إلى دين للمورد ويمكن سداده لاحقاً من المحفظة."},
        {"▤", kGreen, "4. Sales", "٤. فرۆشتن", "٤. المبيعات",
         "In POS add items by search/barcode, override a line price when needed, select customer/payment and generate the PDF invoice.",
         "لە POS کاڵا بە گەڕان/بارکۆد زیاد بکە، نرخی هێڵ بە دەست بگۆڕە، کڕیار و پارەدان دیاری بکە و وەسڵی PDF دروست بکە.",
         "في POS أضف المنتج بالبحث أو الباركود، عدّل سعر السطر عند الحاجة، اختر العميل وطريقة الدفع وأنشئ فاتورة PDF."},
        {"✔", kGold, "5. After-sales", "٥. دوای فرۆشتن", "٥. ما بعد البيع",
         "Later payments, returns/credit notes, contracts and serial-based warranty verification stay linked to invoices.",
         "پارەدانە دواترەکان، گەڕاندنەوە/Credit، عقد و پشکنینی ضمان بە سریاڵ بە وەسڵەکانەوە بەستراون.",
         "تُربط المدفوعات اللاحقة والمرتجعات/الائتمان والعقود والتحقق من الضمان بالرقم التسلسلي مع الفواتير."},
        {"↗", kRed, "6. Reports & control", "٦. ڕاپۆرت و کۆنترۆڵ", "٦. التقارير والرقابة",
         "Create period-based PDF reports for sales, purchases, inventory, debts, expenses, payments, wallets and profit/loss.",
         "ڕاپۆرتی فرۆشتن، کڕین، کۆگا، قەرز، خەرجی، پارەدان، صندوق و قازانج/زەرەر بە ماوەی دیاریکراو بۆ PDF دروست بکە.",
         "أنشئ تقارير PDF للمبيعات والمشتريات والمخزون والديون والمصروفات والمدفوعات والصناديق والأرباح/الخسائر حسب الفترة."},
    };
    bool first = true;
    for (const Step &step : steps) {
        // The line is drawn before a step, not after it, so six steps get five lines and none is
        // left hanging at the bottom of the panel.
        if (!first) {
            auto *divider = new QFrame(panel);
            divider->setFrameShape(QFrame::HLine);
            divider->setStyleSheet(QStringLiteral("color: rgba(124,135,153,60);"));
            layout->addWidget(divider);
        }
        first = false;
        auto *row = new QHBoxLayout;
        row->addWidget(label(QString::fromUtf8(step.icon), panel, 14, false, step.accent, false), 0, Qt::AlignTop);
        auto *texts = new QVBoxLayout;
        // Arabic-Indic step numbers are shown as ASCII digits by the translating text path.
        texts->addWidget(label(shown(QString::fromUtf8(step.kuT), QString::fromUtf8(step.arT), QString::fromUtf8(step.enT)), panel, 10, true));
        // Just the three stored languages are passed here, as for the title. The Persian and
        // Turkish arguments stay at their empty defaults.
        texts->addWidget(label(shown(QString::fromUtf8(step.kuB), QString::fromUtf8(step.arB), QString::fromUtf8(step.enB)), panel, 8.5, false, kGrey));
        row->addLayout(texts, 1);
        layout->addLayout(row);
    }
    return panel;
}

// Makes the note on data and the PIN. The text tells the user that data is kept in a local
// database, that the PIN can be changed in the settings and that browser data should not be
// cleared without a backup, so a change to how storage or the PIN works calls for new wording in
// all three languages.
QWidget *LoginScreen::_securityPanel()
{
    QFrame *panel = card(nullptr, kGreen, m_state.themeMode == QLatin1String("dark"), 18);
    panel->setObjectName(QStringLiteral("accessCard"));
    auto *row = new QHBoxLayout(panel);
    row->setContentsMargins(14, 12, 14, 12);
    row->addWidget(label(QStringLiteral("🛡"), panel, 16, false, kGreen, false), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->addWidget(label(shown(QStringLiteral("پاراستن و داتای کاروبار"), QStringLiteral("الحماية وبيانات العمل"),
                                 QStringLiteral("Security & business data")),
                           panel, 11, true));
    texts->addWidget(label(
        shown(QStringLiteral("سیستەم Offline-first ـە و داتاکان لە داتابەیسی ناوخۆیی هەڵدەگیرێن. PIN بۆ چوونەژوورەوە بەکاردێت؛ "
                             "ڕێکخستنەکانیش ڕێگە بە گۆڕینی PIN دەدەن. لە Chrome داتا لە storage ـی هەمان browser دەمێنێت، بۆیە "
                             "پاککردنەوەی browser data پێش backup نابێت بکرێت."),
              QStringLiteral("النظام Offline-first ويحفظ البيانات في قاعدة محلية. يستخدم PIN للدخول ويمكن تغييره من الإعدادات. في "
                             "Chrome تبقى البيانات داخل تخزين المتصفح نفسه، لذلك لا ينبغي حذف بيانات المتصفح قبل أخذ نسخة احتياطية."),
              QStringLiteral("The system is offline-first and stores data in a local database. PIN protects entry and can be changed "
                             "in Settings. On Chrome, data remains in that browser storage, so browser data should not be cleared "
                             "before keeping a backup.")),
        panel, 8.5, false, kGrey));
    // The stretch gives the texts the rest of the line, while the shield keeps its own width at
    // the top beside the title.
    row->addLayout(texts, 1);
    return panel;
}

// Makes the closing card with the current owner and the shop. Both names are taken from AppState
// when the card is made. It has no parent until the caller puts it into a layout.
QWidget *LoginScreen::_ownershipFooter()
{
    QFrame *footer = card(nullptr, kGold, m_state.themeMode == QLatin1String("dark"), 18);
    footer->setObjectName(QStringLiteral("accessCard"));
    auto *layout = new QVBoxLayout(footer);
    layout->setContentsMargins(14, 12, 14, 12);
    auto *heading = new QHBoxLayout;
    heading->addWidget(label(QStringLiteral("⌬"), footer, 14, false, kGold, false));
    heading->addWidget(latinLabel(QStringLiteral("ZELTO ECOSYSTEM"), footer, 10, true, kGold), 1);
    heading->addWidget(_statusBadge(QStringLiteral("✓"), QStringLiteral("OFFICIAL"), kGreen, footer));
    layout->addLayout(heading);
    layout->addSpacing(13);
    QFrame *account = tintedFrame(kGold);
    auto *accountRow = new QHBoxLayout(account);
    accountRow->addWidget(label(QStringLiteral("☺"), account, 12, false, kGold, false));
    auto *accountTexts = new QVBoxLayout;
    accountTexts->addWidget(label(shown(QStringLiteral("هەژماری ئێستا"), QStringLiteral("الحساب الحالي"), QStringLiteral("Current account"),
                                        QStringLiteral("حساب فعلی")),
                                  account, 7.5, false, kGrey));
    // The fixed object name allows the label to be found in every language, apart from the owner's
    // name in the command deck, which has a name of its own.
    QLabel *owner = latinLabel(m_state.ownerName, account, 10, true);
    owner->setObjectName(QStringLiteral("footerOwner"));
    accountTexts->addWidget(owner);
    accountRow->addLayout(accountTexts, 1);
    layout->addWidget(account);
    layout->addSpacing(9);
    auto *workspace = new QHBoxLayout;
    // Only the caption goes through shown(). The colon and the shop's name are joined on
    // afterwards, so the name is not part of the text given for translation.
    workspace->addWidget(label(QStringLiteral("▭ ") + shown(QStringLiteral("Workspace"), QStringLiteral("مساحة العمل"), QStringLiteral("Workspace"),
                                                          QStringLiteral("فضای کاری"))
                                   + QStringLiteral(": ") + m_state.shopName,
                               footer, 8.5, false, kGrey, false),
                         1);
    workspace->addWidget(label(QStringLiteral("🔒"), footer, 10, false, kGreen, false));
    layout->addLayout(workspace);
    return footer;
}
