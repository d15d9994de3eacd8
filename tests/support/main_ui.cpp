/*
 * Starts a QApplication for the widget tests, on the offscreen platform unless QT_QPA_PLATFORM
 * names another, and runs them.
 */
#include <QApplication>

#include "services/database/new_file_tables.h"

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication application(argc, argv);
    new_file_tables::install();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
