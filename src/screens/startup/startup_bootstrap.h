#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>

class AppState;
class QApplication;
class QWidget;

// Runs the start-up: shows the splash while the data folder is chosen and the state initialised,
// keeps it up for a minimum time, then shows the root application or the recovery screen.
class ZeltoStartupBootstrap : public QObject
{
    Q_OBJECT

public:
    enum class Stage { Splash, Root, Failure };

    static constexpr std::chrono::microseconds defaultMinimumSplash{7'000'000};

    struct Options
    {
        // Chooses the data folder; the default is the desktop database factory.
        std::function<void()> configureDataFolder;
        // The splash stays at least this long after the start-up work began.
        std::chrono::microseconds minimumSplash = defaultMinimumSplash;
    };

    explicit ZeltoStartupBootstrap(AppState &state, QObject *parent = nullptr);
    ZeltoStartupBootstrap(AppState &state, Options options, QObject *parent = nullptr);
    ~ZeltoStartupBootstrap() override;

    // Runs the whole program on the given application: the splash, the start-up and the event
    // loop. ZELTO_EXIT_AFTER_STARTUP=1 skips the minimum splash time and quits once the root
    // application (exit code 0) or the recovery screen (exit code 3) is shown.
    static int run(QApplication &application);

    // Shows the splash and runs the start-up work on the next turn of the event loop.
    void start();
    // The start-up work itself; on success it waits out the rest of the minimum splash time.
    void _initialize();

    Stage stage() const { return m_stage; }
    QWidget *currentWindow() const { return m_window.get(); }
    QString startupError() const { return m_error; }
    // Armed while the splash waits out its minimum time.
    const QTimer &minimumSplashTimer() const { return m_minimumSplashTimer; }

Q_SIGNALS:
    void stageChanged(ZeltoStartupBootstrap::Stage stage);

private:
    void showWindow(std::unique_ptr<QWidget> window, Stage stage);
    void showRoot();
    void showFailure(const QString &error);

    AppState &m_state;
    Options m_options;
    Stage m_stage = Stage::Splash;
    QString m_error;
    QTimer m_minimumSplashTimer;
    std::unique_ptr<QWidget> m_window;
};
