/*
 * Lays out the update page in one pass: a bar with back button and title, then the product's icon,
 * name and installed version. The application language is read from the state during construction
 * and decides both the title and the layout direction. Nothing is drawn again later, so a new
 * language needs a new page.
 */
#include "screens/settings/app_update_screen.h"

#include "app/app_state.h"
#include "core/theme/zelto_theme.h"
#include "screens/settings/account_page_frame.h"
#include "widgets/icon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The page's own literals, chosen by the application language (Kurdish for any other code).
QString titleFor(const QString &language)
{
    // Spaces and case are ignored, so " EN " becomes "en" and gives the English title.
    const QString code = language.trimmed().toLower();
    if (code == QLatin1String("ar"))
        return QStringLiteral("تحديث التطبيق");
    if (code == QLatin1String("fa"))
        return QStringLiteral("بهروزرسانی برنامه");
    if (code == QLatin1String("en"))
        return QStringLiteral("Application Update");
    if (code == QLatin1String("tr"))
        return QStringLiteral("Uygulama Güncellemesi");
    return QStringLiteral("نوێکردنەوەی بەرنامە");
}

QLabel *plain(const QString &text, QWidget *parent, double size, bool bold)
{
    auto *label = new QLabel(text, parent);
    // Plain text keeps QLabel from reading characters such as < as markup.
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPointSizeF(size);
    font.setBold(bold);
    label->setFont(font);
    return label;
}

} // namespace

AppUpdateScreen::AppUpdateScreen(AppState &state, QWidget *parent) : QWidget(parent), m_state(state)
{
    setObjectName(QStringLiteral("appUpdateScreen"));
    const bool rtl = QStringList{QStringLiteral("ku"), QStringLiteral("ar"), QStringLiteral("fa")}.contains(m_state.appLanguage);
    setLayoutDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);

    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(12, 8, 12, 8);
    auto *back = new QToolButton(this);
    back->setObjectName(QStringLiteral("appUpdateBack"));
    // Right-to-left layout moves the button to the other side but does not mirror its icon, so the
    // glyph is chosen by direction.
    back->setIcon(icons::icon(rtl ? 0xe5c8 : icons::glyph::arrowBack, ZeltoColors::accent, 24));
    back->setAutoRaise(true);
    connect(back, &QToolButton::clicked, this, [this] { AccountPageFrame::goBack(this); });
    bar->addWidget(back);
    QLabel *title = plain(titleFor(m_state.appLanguage), this, 13, true);
    title->setObjectName(QStringLiteral("appUpdateTitle"));
    bar->addWidget(title, 1);
    column->addLayout(bar);

    auto *body = new QVBoxLayout;
    body->setContentsMargins(24, 16, 24, 24);
    auto *product = new QHBoxLayout;
    QLabel *icon = icons::label(0xe923, ZeltoColors::inkOnAccent, 26, this);
    icon->setFixedSize(48, 48);
    icon->setAlignment(Qt::AlignCenter);
    // The radius is half of the 48 px side, which turns the square into a circle.
    icon->setStyleSheet(QStringLiteral("background: #D8A33E; border-radius: 24px;"));
    product->addWidget(icon);
    auto *lines = new QVBoxLayout;
    lines->addWidget(plain(QStringLiteral("ZELTO Zuzozuva Davazerovovu"), this, 11, true));
    // With installedVersion "7.1.50" the line reads "Windows Setup • v7.1.50".
    QLabel *platform = plain(QStringLiteral("Windows Setup • v") + QLatin1String(installedVersion), this, 9, false);
    platform->setObjectName(QStringLiteral("appUpdateVersion"));
    lines->addWidget(platform);
    product->addLayout(lines, 1);
    body->addLayout(product);
    // The stretch takes the spare height and keeps the product row at the top.
    body->addStretch(1);
    column->addLayout(body, 1);
}
