#pragma once

#include <QApplication>
#include <QSettings>

#include <exception>

// The application object: an error thrown while an event is handled is reported on the debug log
// ("ZELTO UI ERROR: ") instead of ending the program. It installs the desktop habits (wheel, click,
// Ctrl+F, dialog and window geometry; see widgets/desktop_habits.h) with its own settings store.
class ZeltoApplication : public QApplication
{
    Q_OBJECT

public:
    ZeltoApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;

    // The line the handler writes for an error.
    static QString uiErrorLine(const std::exception &error);
    static void reportUiError(const std::exception &error);

private:
    QSettings m_windowSettings{QStringLiteral("ZELTO"), QStringLiteral("ZELTO Zuzozuva")};
};
