#pragma once

#include <QWidget>

class AppState;

// The first-run owner and business registration screen.
class BusinessSetupScreen : public QWidget
{
    Q_OBJECT

public:
    explicit BusinessSetupScreen(AppState &state, QWidget *parent = nullptr);

    AppState &state;
};
