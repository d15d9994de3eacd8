// The floor of a start: a Qt Widgets program that shows one label and quits, started the way
// startup_bench starts the real program. With ZELTO_STARTUP_BENCH_LAUNCHED_NS set it prints the
// milliseconds from the launch until the label is shown and until the event loop has run once
// after it (the two figures the bench's stages give for the real window), then quits.

#include <QApplication>
#include <QLabel>
#include <QTimer>

#include <cstdio>
#include <ctime>

namespace {

double sinceLaunchMs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const qint64 launched = qEnvironmentVariable("ZELTO_STARTUP_BENCH_LAUNCHED_NS").toLongLong();
    return double(qint64(now.tv_sec) * 1000000000 + now.tv_nsec - launched) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    QLabel label(QStringLiteral("ZELTO Zuzozuva"));
    label.show();
    const double shown = sinceLaunchMs();
    QTimer::singleShot(0, &application, [shown] {
        std::printf("%.1f %.1f\n", shown, sinceLaunchMs());
        std::fflush(stdout);
        QCoreApplication::exit(0);
    });
    return application.exec();
}
