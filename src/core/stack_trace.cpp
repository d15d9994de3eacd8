/*
 * Turns the current call stack into numbered lines of text. currentStackTrace collects the return
 * addresses, has them described as strings, skips the frames up to its own and passes the rest
 * through readableFrame, which demangles a C++ name where it finds one.
 */
#include "core/stack_trace.h"

#include <cxxabi.h>
#include <execinfo.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace core {

namespace {

constexpr int maxFrames = 64;

// "lib.so(_ZN3Foo3barEv+0x1a) [0x7f..]" with the name demangled; other forms as they are.
QString readableFrame(const char *symbol)
{
    const QByteArray line(symbol);
    const qsizetype open = line.indexOf('(');
    const qsizetype plus = open < 0 ? -1 : line.indexOf('+', open);
    // An empty name, as in "app(+0x1a)", has plus == open + 1 and leaves nothing to demangle.
    if (open < 0 || plus <= open + 1)
        return QString::fromLocal8Bit(line);
    const QByteArray mangled = line.mid(open + 1, plus - open - 1);
    int status = 0;
    const std::unique_ptr<char, void (*)(void *)> name(abi::__cxa_demangle(mangled.constData(), nullptr, nullptr, &status),
                                                       std::free);
    if (status != 0 || !name)
        return QString::fromLocal8Bit(line);
    return QString::fromLocal8Bit(line.left(open + 1)) + QString::fromUtf8(name.get())
        + QString::fromLocal8Bit(line.mid(plus));
}

} // namespace

QString currentStackTrace()
{
    void *frames[maxFrames];
    const int count = backtrace(frames, maxFrames);
    // One malloc'ed block holds the pointers and their strings, so a single free releases both. If
    // it is null, the loop below prints bare addresses.
    const std::unique_ptr<char *, void (*)(void *)> symbols(backtrace_symbols(frames, count), std::free);
    QString text;
    // The first frame is this function; under a sanitizer the backtrace interceptor stands before it.
    int first = 1;
    // The last match among the first four frames wins: found in frame 1, it makes frame 2 the "#0"
    // line.
    for (int i = 0; symbols && i < std::min(count, 4); ++i)
        if (std::strstr(symbols.get()[i], "currentStackTrace"))
            first = i + 1;
    for (int i = first; i < count; ++i) {
        if (!text.isEmpty())
            text += QLatin1Char('\n');
        text += QLatin1Char('#') + QString::number(i - first) + QLatin1Char(' ');
        text += symbols ? readableFrame(symbols.get()[i]) : QStringLiteral("[0x%1]").arg(quintptr(frames[i]), 0, 16);
    }
    return text;
}

} // namespace core
