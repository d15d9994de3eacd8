#pragma once

#include <QWidget>

class AppState;

// The PIN sign-in screen.
class LoginScreen : public QWidget
{
    Q_OBJECT

public:
    explicit LoginScreen(AppState &state, QWidget *parent = nullptr);

    AppState &state;
};
