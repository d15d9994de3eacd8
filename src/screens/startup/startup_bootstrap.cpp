#include "screens/startup/startup_bootstrap.h"

#include "app/app_state.h"
#include "core/data_folder.h"
#include "core/errors.h"

#include <QApplication>
#include <QDebug>
#include <QLabel>

ZeltoStartupBootstrap::ZeltoStartupBootstrap(AppState &state, QObject *parent)
    : QObject(parent)
    , m_state(state)
{
}

ZeltoStartupBootstrap::~ZeltoStartupBootstrap() = default;

void ZeltoStartupBootstrap::start()
{
    try {
        database_desktop::configureDesktopDatabaseFactory();
        m_state.initialize();
        auto *label = new QLabel(m_state.shopName);
        m_window.reset(label);
        m_window->show();
        Q_EMIT finished(true);
    } catch (const std::exception &error) {
        qWarning().noquote() << "ZELTO STARTUP ERROR: " + QString::fromUtf8(error.what());
        m_window.reset(new QLabel(QString::fromUtf8(error.what())));
        m_window->show();
        Q_EMIT finished(false);
    }
}

int ZeltoStartupBootstrap::run(QApplication &application)
{
    AppState state;
    ZeltoStartupBootstrap bootstrap(state);
    bootstrap.start();
    return application.exec();
}
