#pragma once

#include "screens/common/placeholder_screen.h"

// The supplier directory: home-shell page 15, or page 23 with only the suppliers that are owed.
class SuppliersScreen : public PlaceholderScreen
{
    Q_OBJECT

public:
    SuppliersScreen(AppState &state, bool debtsOnly, QWidget *parent = nullptr);
    bool debtsOnly() const { return m_debtsOnly; }

private:
    bool m_debtsOnly;
};
