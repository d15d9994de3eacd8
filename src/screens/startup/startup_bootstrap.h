#pragma once

#include <QObject>

#include <memory>

class AppState;
class QApplication;
class QWidget;

// Shows the splash while the start-up work runs, then the root application or the recovery screen.
class ZeltoStartupBootstrap : public QObject
{
    Q_OBJECT

public:
    explicit ZeltoStartupBootstrap(AppState &state, QObject *parent = nullptr);
    ~ZeltoStartupBootstrap() override;

    // Runs the whole program: installs the error handler, makes the state and runs the event loop.
    static int run(QApplication &application);

    void start();
    QWidget *currentWindow() const { return m_window.get(); }

Q_SIGNALS:
    void finished(bool ok);

private:
    AppState &m_state;
    std::unique_ptr<QWidget> m_window;
};
