#include "screens/setup/business_setup_screen.h"

#include "core/i18n/zelto_i18n.h"

#include <QLabel>
#include <QVBoxLayout>

BusinessSetupScreen::BusinessSetupScreen(AppState &appState, QWidget *parent)
    : QWidget(parent)
    , state(appState)
{
    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(ZeltoI18n::translate(QStringLiteral("تۆمارکردنی بازرگانی")), this);
    title->setObjectName(QStringLiteral("title"));
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
}
