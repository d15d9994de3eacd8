/*
 * Diverts Qt's message log into a list for the life of one object. Qt takes a plain function as
 * its handler, so take() finds the object through the static pointer that the constructor sets and
 * the destructor clears.
 */
#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

// Collects what is written to the debug log while it lives, every message in order.
class LogCapture
{
public:
    // qInstallMessageHandler() returns the handler it replaces; the destructor puts that one back.
    LogCapture() : m_previous(qInstallMessageHandler(&LogCapture::take)) { active() = this; }
    ~LogCapture()
    {
        qInstallMessageHandler(m_previous);
        active() = nullptr;
    }
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    const QStringList &messages() const { return m_messages; }
    QString text() const { return m_messages.join(QLatin1Char('\n')); }

private:
    static LogCapture *&active()
    {
        static LogCapture *capture = nullptr;
        return capture;
    }
    static void take(QtMsgType, const QMessageLogContext &, const QString &message)
    {
        if (active())
            active()->m_messages << message;
    }

    QtMessageHandler m_previous;
    QStringList m_messages;
};
