#include "core/stack_trace.h"

#include <QMetaObject>
#include <QObject>
#include <QRegularExpression>

#include <gtest/gtest.h>

TEST(StackTrace, ListsTheCallersFromTheNearestOnward)
{
    // Taken inside a call the toolkit makes, so a named frame of an exporting library lies below.
    QObject receiver;
    QString trace;
    QMetaObject::invokeMethod(&receiver, [&trace] { trace = core::currentStackTrace(); }, Qt::DirectConnection);

    const QStringList lines = trace.split(QLatin1Char('\n'));
    ASSERT_GE(lines.size(), 2) << trace.toStdString();
    for (int i = 0; i < lines.size(); ++i)
        EXPECT_TRUE(lines[i].startsWith(QLatin1Char('#') + QString::number(i) + QLatin1Char(' '))) << lines[i].toStdString();
    // Its own frame is left out; names are shown demangled.
    EXPECT_FALSE(trace.contains(QLatin1String("currentStackTrace"))) << trace.toStdString();
    EXPECT_FALSE(trace.contains(QLatin1String("_ZN"))) << trace.toStdString();
    EXPECT_TRUE(trace.contains(QLatin1String("QMetaObject::invokeMethodImpl"))) << trace.toStdString();
}
