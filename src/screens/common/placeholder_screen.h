#pragma once

#include <QWidget>

class AppState;

// A section whose screen is not built yet: its title and subtitle from the module registry.
class PlaceholderScreen : public QWidget
{
    Q_OBJECT

public:
    PlaceholderScreen(AppState &state, int page, QWidget *parent = nullptr);

    int page() const { return m_page; }

protected:
    AppState &m_state;

private:
    int m_page;
};
