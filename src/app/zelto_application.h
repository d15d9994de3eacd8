#pragma once

#include <QApplication>

#include <exception>

// The application object: an error thrown while an event is handled is reported on the debug log
// ("ZELTO UI ERROR: ") instead of ending the program.
class ZeltoApplication : public QApplication
{
    Q_OBJECT

public:
    ZeltoApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;

    // The line the handler writes for an error.
    static QString uiErrorLine(const std::exception &error);
    static void reportUiError(const std::exception &error);
};
