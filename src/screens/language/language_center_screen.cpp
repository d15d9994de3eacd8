#include "screens/language/language_center_screen.h"

LanguageCenterScreen::LanguageCenterScreen(AppState &state, std::function<void()> openAccount,
                                           std::function<void()> openGlobalization, QWidget *parent)
    : PlaceholderScreen(state, 30, parent)
    , m_openAccount(std::move(openAccount))
    , m_openGlobalization(std::move(openGlobalization))
{
}
