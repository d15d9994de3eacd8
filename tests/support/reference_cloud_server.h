/*
 * Starts a Python server as a child process and tells tests where it listens. The constructor
 * waits for the line that names the port; without python3, a started process or such a line the
 * port stays 0. A test therefore asks running() before it uses url() or hook().
 */
#pragma once

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QEventLoop>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QUrl>

// The reference private cloud server (tests/support/reference_cloud_server.py) in a child process
// on 127.0.0.1, for as long as the object lives.
class ReferenceCloudServer
{
public:
    ReferenceCloudServer()
    {
        const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
        if (python.isEmpty())
            return;
        m_process.setProgram(python);
        m_process.setArguments({QStringLiteral(ZELTO_TEST_FIXTURES "/../support/reference_cloud_server.py")});
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.start();
        if (!m_process.waitForStarted(10000))
            return;
        // Other lines are passed over until one such as "PORT 8123" gives 8123; each wait for
        // output lasts at most ten seconds.
        while (m_port == 0 && m_process.waitForReadyRead(10000)) {
            const QByteArray line = m_process.readLine().trimmed();
            if (line.startsWith("PORT "))
                m_port = line.mid(5).toInt();
        }
    }
    ~ReferenceCloudServer()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        // The server's input is closed first and it has five seconds to end by itself; only then
        // is it killed.
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished(2000);
        }
    }
    ReferenceCloudServer(const ReferenceCloudServer &) = delete;
    ReferenceCloudServer &operator=(const ReferenceCloudServer &) = delete;

    bool running() const { return m_port != 0; }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }

    // A test hook of the server (/_test/<action>) for the account of the e-mail.
    QJsonObject hook(const QString &action, QJsonObject body)
    {
        QNetworkAccessManager manager;
        QNetworkRequest request(QUrl(url() + QStringLiteral("/_test/") + action));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
        QNetworkReply *reply = manager.post(request, QJsonDocument(body).toJson(QJsonDocument::Compact));
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        // post() returns at once, so a local event loop runs until the reply has finished. A body
        // that is no JSON object gives an empty object.
        loop.exec();
        const QJsonObject answer = QJsonDocument::fromJson(reply->readAll()).object();
        reply->deleteLater();
        return answer;
    }

private:
    QProcess m_process;
    int m_port = 0;
};
