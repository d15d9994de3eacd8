#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

class AppState;
class FileCheckIndicator;
class QApplication;
class QWidget;

// Runs the start-up: shows the splash while the data folder is chosen and the state initialised,
// keeps it up for a minimum time, then shows the root application or the recovery screen. The
// check of the file may still run under the root application: writes wait for the check of its
// pages (showing "checking the file…"), its rows are checked on after the start has settled, and a
// file found damaged at either step ends on the recovery screen all the same, once any open dialog
// or sheet has been closed.
class ZeltoStartupBootstrap : public QObject
{
    Q_OBJECT

public:
    enum class Stage { Splash, Root, Failure };
    Q_ENUM(Stage)

    static constexpr std::chrono::microseconds defaultMinimumSplash{7'000'000};

    // Builds the root application window over the loaded state.
    using RootWindow = std::function<std::unique_ptr<QWidget>(AppState &)>;
    // The root window of every start-up whose options name none; the application installs it.
    static void setDefaultRootWindow(RootWindow rootWindow);

    // One step of work the interface thread does while the file opens on its own thread (the fonts
    // of the first window loaded, say); returns false once nothing is left. The steps stop when the
    // file is open. Each step should be short, the start goes on only after it, and none may touch
    // the file: its state holds nothing read from it yet.
    using WhileOpening = std::function<bool(AppState &)>;
    // The work of every start-up whose options name none; the application installs it.
    static void setDefaultWhileOpening(WhileOpening work);

    struct Options
    {
        // Chooses the data folder; the default is the desktop database factory.
        std::function<void()> configureDataFolder;
        // The splash stays at least this long after the start-up work began.
        std::chrono::microseconds minimumSplash = defaultMinimumSplash;
        // The root window; the installed default when empty.
        RootWindow rootWindow;
        // The data folder chosen and the file opened on another thread while the splash is made
        // (the program does so); the start-up work then finds the file open, or meets the same
        // failure again and reports it.
        bool openWhileSplashShows = false;
        // Steps taken while the file opens on its thread; the installed default when empty.
        WhileOpening whileOpening;
    };

    explicit ZeltoStartupBootstrap(AppState &state, QObject *parent = nullptr);
    ZeltoStartupBootstrap(AppState &state, Options options, QObject *parent = nullptr);
    ~ZeltoStartupBootstrap() override;

    // Runs the whole program on the given application: the splash, the start-up and the event
    // loop. ZELTO_EXIT_AFTER_STARTUP=1 skips the minimum splash time and quits once the start is
    // settled and the file's whole check has passed (exit code 0), or the recovery screen is shown
    // (exit code 3).
    static int run(QApplication &application);

    // Shows the splash and runs the start-up work on the next turn of the event loop.
    void start();
    // The start-up work itself; on success it waits out the rest of the minimum splash time.
    void _initialize();

    Stage stage() const { return m_stage; }
    // The root application is shown, the check of the file's pages has passed (writes go) and the
    // record lists the start waits for are in, or the recovery screen is up. The rows of the file
    // may still be being checked (AppState::fileCheckPending).
    bool settled() const;
    QWidget *currentWindow() const { return m_window.get(); }
    QString startupError() const { return m_error; }
    // Armed while the splash waits out its minimum time.
    const QTimer &minimumSplashTimer() const { return m_minimumSplashTimer; }

Q_SIGNALS:
    void stageChanged(ZeltoStartupBootstrap::Stage stage);
    // Once, when settled() becomes true.
    void startupSettled(ZeltoStartupBootstrap::Stage stage);

private:
    void showWindow(std::unique_ptr<QWidget> window, Stage stage);
    void showRoot();
    // `sentence`, where given, is what the person reads; the error is kept for support.
    void showFailure(const QString &error, const QString &sentence = {});
    // Waits for the file's open on its thread; a wait for another program's lock shows on the splash.
    void waitForTheOpen();
    void takeFileVerdict();
    // Leaves the root application for the recovery screen once no dialog, sheet or menu runs over it.
    void leaveForRecovery();
    void showFileWait(bool waiting);
    // Shows "bringing the ledger up to date…" over the root window while the ledger is rebuilt
    // beside it, and takes it away when the rebuild is through.
    void showLedgerRebuild();
    void announceIfSettled();

    AppState &m_state;
    Options m_options;
    Stage m_stage = Stage::Splash;
    QString m_error;
    QTimer m_minimumSplashTimer;
    std::unique_ptr<QWidget> m_window;
    // The event loop depth at which the root application was shown.
    int m_rootLoopLevel = 0;
    bool m_leaving = false;
    bool m_announced = false;
    QPointer<FileCheckIndicator> m_fileWait;
    QPointer<FileCheckIndicator> m_ledgerRebuild;
    QTimer m_ledgerRebuildBeat;
    // The open made while the splash is made, and when the start-up work began.
    std::thread m_opening;
    std::atomic<bool> m_opened{false};
    std::mutex m_openedMutex;
    std::condition_variable m_openedChanged;
    // The open on its thread waited for another program's lock until the wait ran out: the start
    // reports it rather than wait as long again.
    std::exception_ptr m_lockTimeout;
    bool m_folderChosen = false;
    std::optional<std::chrono::microseconds> m_workBegan;
};
