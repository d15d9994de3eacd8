/*
 * Delivers events inside a catch, so an exception that leaves a handler becomes two log entries:
 * the plain error text as critical, the prefixed line as debug.
 */
#include "app/zelto_application.h"

#include "core/errors.h"
#include "widgets/desktop_habits.h"

#include <QDebug>

ZeltoApplication::ZeltoApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    DesktopHabits::install(&m_windowSettings);
}

bool ZeltoApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &error) {
        reportUiError(error);
    } catch (...) {
        reportUiError(std::runtime_error("unknown error"));
    }
    // Reached only after an exception: the event counts as not handled and the event loop goes on.
    return false;
}

QString ZeltoApplication::uiErrorLine(const std::exception &error)
{
    return QStringLiteral("ZELTO UI ERROR: ") + core::errorText(error);
}

void ZeltoApplication::reportUiError(const std::exception &error)
{
    qCritical().noquote() << core::errorText(error);
    qDebug().noquote() << uiErrorLine(error);
}
