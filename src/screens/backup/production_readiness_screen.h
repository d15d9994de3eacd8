#pragma once

#include "screens/common/placeholder_screen.h"

#include <functional>

// Home-shell page 36.
class ProductionReadinessScreen : public PlaceholderScreen
{
    Q_OBJECT

public:
    explicit ProductionReadinessScreen(AppState &state, std::function<void(int)> openPage, QWidget *parent = nullptr);
    void openPageRequested(int page) { if (m_openPage) m_openPage(page); }

private:
    std::function<void(int)> m_openPage;
};
