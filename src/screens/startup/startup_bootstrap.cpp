#include "screens/startup/startup_bootstrap.h"

#include "state/app_state.h"
#include "services/database/busy_wait.h"
#include "services/database/database_service.h"
#include "services/database/integrity_gate.h"
#include "services/database/ledger_rebuild_aside.h"
#include "core/clock.h"
#include "core/data_folder.h"
#include "core/errors.h"
#include "core/stack_trace.h"
#include "screens/startup/file_check_indicator.h"
#include "screens/startup/startup_failure_app.h"
#include "screens/startup/startup_view.h"

#include <QApplication>
#include <QDebug>
#include <QDialog>
#include <QThread>

#include <memory>
#include <utility>

namespace {

constexpr int failureExitCode = 3;

// What the recovery screen says when another program held the file for the whole wait.
const QString &fileInUseRefusal()
{
    static const QString text = QStringLiteral(
        "بەرنامەیەکی تر هێشتا فایلی کاروبارەکە بەکاردەهێنێت. ئەو بەرنامەیە دابخە و ZELTO دووبارە بکەرەوە.");
    return text;
}

ZeltoStartupBootstrap::RootWindow &defaultRootWindow()
{
    static ZeltoStartupBootstrap::RootWindow rootWindow;
    return rootWindow;
}

ZeltoStartupBootstrap::WhileOpening &defaultWhileOpening()
{
    static ZeltoStartupBootstrap::WhileOpening work;
    return work;
}

// The dialogs and sheets shown over the windows, the one in front last.
QList<QWidget *> openModals()
{
    QList<QWidget *> modals;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && widget->isModal())
            modals.append(widget);
    }
    if (QWidget *front = QApplication::activeModalWidget(); front && modals.removeOne(front))
        modals.append(front);
    return modals;
}

} // namespace

void ZeltoStartupBootstrap::setDefaultRootWindow(RootWindow rootWindow)
{
    defaultRootWindow() = std::move(rootWindow);
}

void ZeltoStartupBootstrap::setDefaultWhileOpening(WhileOpening work)
{
    defaultWhileOpening() = std::move(work);
}

ZeltoStartupBootstrap::ZeltoStartupBootstrap(AppState &state, QObject *parent)
    : ZeltoStartupBootstrap(state, Options{}, parent)
{
}

ZeltoStartupBootstrap::ZeltoStartupBootstrap(AppState &state, Options options, QObject *parent)
    : QObject(parent)
    , m_state(state)
    , m_options(std::move(options))
{
    if (!m_options.configureDataFolder)
        m_options.configureDataFolder = [] { database_desktop::configureDesktopDatabaseFactory(); };
    if (!m_options.rootWindow)
        m_options.rootWindow = defaultRootWindow();
    if (!m_options.whileOpening)
        m_options.whileOpening = defaultWhileOpening();
    m_minimumSplashTimer.setSingleShot(true);
    connect(&m_minimumSplashTimer, &QTimer::timeout, this, &ZeltoStartupBootstrap::showRoot);
    connect(&m_state, &AppState::startupSettled, this, &ZeltoStartupBootstrap::takeFileVerdict);
    // The rows of the file are checked on under the settled start: a damage found there ends the run
    // all the same.
    connect(&m_state, &AppState::fileChecked, this, &ZeltoStartupBootstrap::takeFileVerdict);
    // Lists read after the start that cannot be read end the run as a damaged file does.
    connect(&m_state, &AppState::recordsFailed, this, &ZeltoStartupBootstrap::takeFileVerdict);
    m_ledgerRebuildBeat.setInterval(int(IntegrityGate::waitViewInterval.count()));
    connect(&m_ledgerRebuildBeat, &QTimer::timeout, this, &ZeltoStartupBootstrap::showLedgerRebuild);
    connect(&m_state, &AppState::changed, this, &ZeltoStartupBootstrap::showLedgerRebuild);
}

ZeltoStartupBootstrap::~ZeltoStartupBootstrap()
{
    if (m_opening.joinable())
        m_opening.join();
    m_state.database.setIntegrityWaitView({});
}

void ZeltoStartupBootstrap::start()
{
    if (m_options.openWhileSplashShows && !m_opening.joinable()) {
        m_workBegan = core::Clock::steady();
        // The registry of workspaces is read here: its keychain runs on this thread's event loop.
        m_state.chooseFile();
        m_opening = std::thread([this] {
            try {
                m_options.configureDataFolder();
                m_folderChosen = true;
                m_state.openFile();
            } catch (const std::exception &error) {
                // The start-up work takes the failed step again and reports what it meets; a lock
                // waited for until the wait ran out is reported as it is.
                if (sql::isLockTimeout(error))
                    m_lockTimeout = std::current_exception();
            } catch (...) {
            }
            {
                const std::lock_guard lock(m_openedMutex);
                m_opened = true;
            }
            m_openedChanged.notify_all();
        });
    }
    showWindow(std::make_unique<ZeltoStartupView>(), Stage::Splash);
    QTimer::singleShot(0, this, &ZeltoStartupBootstrap::_initialize);
}

void ZeltoStartupBootstrap::_initialize()
{
    using namespace std::chrono;
    const microseconds started = m_workBegan.value_or(core::Clock::steady());
    if (m_opening.joinable()) {
        // The interface thread would wait here for the open: it does the given work meanwhile.
        while (!m_opened && m_options.whileOpening && m_options.whileOpening(m_state)) {
        }
        waitForTheOpen();
        m_opening.join();
    }
    try {
        if (m_lockTimeout)
            std::rethrow_exception(std::exchange(m_lockTimeout, nullptr));
        if (!m_folderChosen)
            m_options.configureDataFolder();
        // A write that waits for the file's check shows it over the window in front.
        m_state.database.setIntegrityWaitView([this](bool waiting) { showFileWait(waiting); });
        m_state.initialize();
    } catch (const std::exception &error) {
        const QString text = core::errorText(error);
        qWarning().noquote() << QStringLiteral("ZELTO STARTUP ERROR: ") + text;
        qWarning().noquote() << core::currentStackTrace();
        showFailure(text, sql::isLockTimeout(error) ? fileInUseRefusal() : QString());
        return;
    }
    const microseconds remainder = m_options.minimumSplash - (core::Clock::steady() - started);
    if (remainder < microseconds::zero()) {
        showRoot();
        return;
    }
    // Rounded up, so the splash never leaves early; a zero remainder still waits one turn.
    m_minimumSplashTimer.start(static_cast<int>(ceil<milliseconds>(remainder).count()));
}

void ZeltoStartupBootstrap::showWindow(std::unique_ptr<QWidget> window, Stage stage)
{
    window->show();
    m_window = std::move(window); // the previous shell goes once the next one is up
    m_stage = stage;
    Q_EMIT stageChanged(stage);
    announceIfSettled();
}

void ZeltoStartupBootstrap::showRoot()
{
    if (m_stage != Stage::Splash)
        return;
    m_rootLoopLevel = QThread::currentThread()->loopLevel();
    showWindow(m_options.rootWindow ? m_options.rootWindow(m_state) : std::make_unique<QWidget>(), Stage::Root);
    // Pages that passed while the window was made settle the start now, not after its first paint.
    m_state.takeStartupProgress();
    showLedgerRebuild();
}

void ZeltoStartupBootstrap::showLedgerRebuild()
{
    QWidget *window = m_stage == Stage::Root ? m_window.get() : nullptr;
    if (!window || !ledger_rebuild_aside::pending(m_state.database)) {
        m_ledgerRebuildBeat.stop();
        if (m_ledgerRebuild)
            m_ledgerRebuild->finish();
        return;
    }
    if (!m_ledgerRebuild || m_ledgerRebuild->parentWidget() != window) {
        delete m_ledgerRebuild.data();
        m_ledgerRebuild = new FileCheckIndicator(window, QStringLiteral("دەفتەری حیسابات نوێ دەکرێتەوە…"));
    }
    m_ledgerRebuild->tick();
    if (!m_ledgerRebuildBeat.isActive())
        m_ledgerRebuildBeat.start();
}

void ZeltoStartupBootstrap::waitForTheOpen()
{
    using namespace std::chrono_literals;
    std::unique_lock lock(m_openedMutex);
    while (!m_openedChanged.wait_for(lock, 50ms, [this] { return m_opened.load(); })) {
        if (!sql::waitingForLock())
            continue;
        lock.unlock();
        if (auto *splash = qobject_cast<ZeltoStartupView *>(m_window.get()))
            splash->showFileInUse();
        // The splash draws the words and the window keeps answering while the wait lasts.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        lock.lock();
    }
}

void ZeltoStartupBootstrap::showFailure(const QString &error, const QString &sentence)
{
    m_minimumSplashTimer.stop();
    m_state.database.setIntegrityWaitView({});
    m_error = error;
    showWindow(std::make_unique<StartupFailureApp>(error, m_state.appLanguage, sentence), Stage::Failure);
}

bool ZeltoStartupBootstrap::settled() const
{
    return m_stage == Stage::Failure || (m_stage == Stage::Root && !m_state.startupPending());
}

void ZeltoStartupBootstrap::announceIfSettled()
{
    if (m_announced || !settled())
        return;
    m_announced = true;
    Q_EMIT startupSettled(m_stage);
}

void ZeltoStartupBootstrap::takeFileVerdict()
{
    const QString error = m_state.startupError();
    if (error.isEmpty()) {
        m_state.database.setIntegrityWaitView({});
        announceIfSettled();
        return;
    }
    if (m_stage == Stage::Failure)
        return;
    qWarning().noquote() << QStringLiteral("ZELTO STARTUP ERROR: ") + error;
    qWarning().noquote() << core::currentStackTrace();
    if (m_stage == Stage::Splash) {
        showFailure(error);
        return;
    }
    // Deferred: the verdict may come in while a dialog's own event loop runs.
    if (!m_leaving) {
        m_leaving = true;
        QTimer::singleShot(0, this, &ZeltoStartupBootstrap::leaveForRecovery);
    }
}

void ZeltoStartupBootstrap::leaveForRecovery()
{
    // Each dialog, sheet or menu runs an event loop of its own over the root application: it is
    // asked to close, and the root goes only once every such loop has returned.
    bool waiting = false;
    if (QWidget *popup = QApplication::activePopupWidget()) {
        popup->close();
        waiting = true;
    }
    for (QWidget *modal : openModals()) {
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->reject();
        else
            modal->close();
        waiting = true;
    }
    if (waiting || QThread::currentThread()->loopLevel() > m_rootLoopLevel) {
        QTimer::singleShot(waiting ? 0 : 20, this, &ZeltoStartupBootstrap::leaveForRecovery);
        return;
    }
    showFailure(m_state.startupError());
}

void ZeltoStartupBootstrap::showFileWait(bool waiting)
{
    if (!waiting) {
        if (m_fileWait)
            m_fileWait->finish();
        return;
    }
    const QList<QWidget *> modals = openModals();
    QWidget *window = modals.isEmpty() ? nullptr : modals.last();
    if (!window)
        window = m_window.get();
    if (!window || !window->isVisible())
        return;
    if (!m_fileWait || m_fileWait->parentWidget() != window) {
        delete m_fileWait.data();
        m_fileWait = new FileCheckIndicator(window);
    }
    m_fileWait->tick();
}

int ZeltoStartupBootstrap::run(QApplication &application)
{
    AppState state;
    // The window needs the settings only; the long record lists are read beside it once the start
    // is through, or when a page that shows them comes first.
    state.setFirstRecordRead(AppState::FirstRecordRead::AfterStartWhenLong);
    Options options;
    const bool exitAfterStartup = qEnvironmentVariable("ZELTO_EXIT_AFTER_STARTUP") == QLatin1String("1");
    if (exitAfterStartup)
        options.minimumSplash = std::chrono::microseconds::zero();
    options.openWhileSplashShows = true;
    ZeltoStartupBootstrap bootstrap(state, options);
    if (exitAfterStartup) {
        // Once settled, the run also waits for the file's whole verdict, so that the exit code tells
        // a file damaged in its rows too.
        const auto quitWhenChecked = [&bootstrap, &state, quitting = std::make_shared<bool>(false)] {
            int code = 0;
            if (bootstrap.stage() == Stage::Failure)
                code = failureExitCode;
            else if (!bootstrap.settled() || state.fileCheckPending() || !state.startupError().isEmpty())
                return;
            if (std::exchange(*quitting, true))
                return;
            // The window goes with the quit: the turn the quit is taken on would still lay it out,
            // draw it and make its page's next sections.
            QTimer::singleShot(0, qApp, [code, &bootstrap] {
                QCoreApplication::exit(code);
                bootstrap.m_window.reset();
            });
        };
        connect(&bootstrap, &ZeltoStartupBootstrap::startupSettled, &application, quitWhenChecked);
        connect(&bootstrap, &ZeltoStartupBootstrap::stageChanged, &application, quitWhenChecked);
        connect(&state, &AppState::fileChecked, &application, quitWhenChecked);
    }
    bootstrap.start();
    return application.exec();
}
