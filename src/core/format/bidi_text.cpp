#include "core/format/bidi_text.h"

#include "core/format/bidi.h"
#include "core/i18n/zelto_i18n.h"

#include <algorithm>

namespace format {

QString signedAmount(const QString &sign, const QString &amount)
{
    if (sign.isEmpty() || amount.isEmpty())
        return isolated(amount);
    // An amount that begins with an isolate (a whole amount, or the first of two currencies) has
    // that isolate opened, so that the sign joins the first figure's run.
    const auto opens = [](QChar c) {
        return c == QChar(kFirstStrongIsolate) || c == QChar(kLeftToRightIsolate) || c == QChar(kRightToLeftIsolate);
    };
    if (opens(amount.front())) {
        int depth = 0;
        for (qsizetype i = 0; i < amount.size(); ++i) {
            if (opens(amount.at(i))) {
                ++depth;
            } else if (amount.at(i) == QChar(kPopDirectionalIsolate) && --depth == 0) {
                return isolated(sign + amount.mid(1, i - 1)) + amount.mid(i + 1);
            }
        }
    }
    return isolated(sign + amount);
}

QString currencyChoiceText(const QString &label, const QString &code)
{
    const QString shown = withoutIsolates(label).trimmed();
    if (shown.isEmpty() || shown.compare(code, Qt::CaseInsensitive) == 0)
        return code;
    return isolateNumbers(label + QStringLiteral(" • ") + code);
}

QString pageLine(const QString &text)
{
    const bool rightToLeftLetters = std::any_of(text.cbegin(), text.cend(), [](QChar c) {
        return c.direction() == QChar::DirR || c.direction() == QChar::DirAL;
    });
    if (text.isEmpty() || !rightToLeftLetters)
        return isolated(text);
    if (ZeltoI18n::isRtlLanguage(ZeltoI18n::language()))
        return QChar(kRightToLeftIsolate) + isolateNumbers(text) + QChar(kPopDirectionalIsolate);
    // On a left-to-right page right-to-left words do not turn the line ("المخزن • 29 • 74 days"),
    // and a signed number reads sign first from the left.
    QString shown = isolateNumbers(text);
    shown.replace(QChar(kRightToLeftIsolate), QChar(kLeftToRightIsolate));
    return QChar(kLeftToRightIsolate) + shown + QChar(kPopDirectionalIsolate);
}

QString pageParagraph(const QString &text)
{
    // A text that opens with an isolate (an amount, a joined line) has its direction set already.
    const bool opensWithAnIsolate = !text.isEmpty()
        && (text.front() == QChar(kFirstStrongIsolate) || text.front() == QChar(kLeftToRightIsolate)
            || text.front() == QChar(kRightToLeftIsolate));
    if (ZeltoI18n::isRtl() && !opensWithAnIsolate && ZeltoI18n::containsArabicScript(text) && !text.isRightToLeft())
        return QChar(0x200F) + text;
    return text;
}

} // namespace format
