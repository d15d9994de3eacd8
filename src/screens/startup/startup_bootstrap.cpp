#include "screens/startup/startup_bootstrap.h"

#include "app/app_state.h"
#include "app/zelto_vizivoro_app.h"
#include "services/database/database_service.h"
#include "core/clock.h"
#include "core/data_folder.h"
#include "core/errors.h"
#include "screens/startup/startup_failure_app.h"
#include "screens/startup/startup_view.h"

#include <QApplication>
#include <QDebug>

namespace {

constexpr int failureExitCode = 3;

} // namespace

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
    m_minimumSplashTimer.setSingleShot(true);
    connect(&m_minimumSplashTimer, &QTimer::timeout, this, &ZeltoStartupBootstrap::showRoot);
}

ZeltoStartupBootstrap::~ZeltoStartupBootstrap() = default;

void ZeltoStartupBootstrap::start()
{
    showWindow(std::make_unique<ZeltoStartupView>(), Stage::Splash);
    QTimer::singleShot(0, this, &ZeltoStartupBootstrap::_initialize);
}

void ZeltoStartupBootstrap::_initialize()
{
    using namespace std::chrono;
    const microseconds started = core::Clock::steady();
    try {
        m_options.configureDataFolder();
        m_state.initialize();
        m_state.database.awaitIntegrityCheck();
    } catch (const std::exception &error) {
        const QString text = core::errorText(error);
        qWarning().noquote() << QStringLiteral("ZELTO STARTUP ERROR: ") + text;
        showFailure(text);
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
}

void ZeltoStartupBootstrap::showRoot()
{
    showWindow(std::make_unique<ZeltoVizivoroApp>(m_state), Stage::Root);
}

void ZeltoStartupBootstrap::showFailure(const QString &error)
{
    m_error = error;
    showWindow(std::make_unique<StartupFailureApp>(error, m_state.appLanguage), Stage::Failure);
}

int ZeltoStartupBootstrap::run(QApplication &application)
{
    AppState state;
    Options options;
    const bool exitAfterStartup = qEnvironmentVariable("ZELTO_EXIT_AFTER_STARTUP") == QLatin1String("1");
    if (exitAfterStartup)
        options.minimumSplash = std::chrono::microseconds::zero();
    ZeltoStartupBootstrap bootstrap(state, options);
    if (exitAfterStartup) {
        connect(&bootstrap, &ZeltoStartupBootstrap::stageChanged, &application, [&application](Stage stage) {
            if (stage == Stage::Splash)
                return;
            const int code = stage == Stage::Root ? 0 : failureExitCode;
            QTimer::singleShot(0, &application, [code] { QCoreApplication::exit(code); });
        });
    }
    bootstrap.start();
    return application.exec();
}
