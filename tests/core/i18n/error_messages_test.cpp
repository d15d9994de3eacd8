#include "core/errors.h"
#include "core/i18n/service_messages.h"
#include "core/i18n/zelto_i18n.h"
#include "services/database/database_service.h"
#include "services/globalization/globalization_schema.h"
#include "services/tax/tax_compliance_schema.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>

#include <SQLiteCpp/SQLiteCpp.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "support/qt_printers.h"
#include "support/temp_data_folder.h"

// Every refusal a person can meet (the codes and sentences of the guard triggers and the messages
// the program throws) reads as a sentence of the interface language: never a raw code, an English
// text on a Kurdish page, or a "Bad state: " before it.
namespace {

const QString kLanguages[] = {QStringLiteral("ku"), QStringLiteral("ar"), QStringLiteral("fa"), QStringLiteral("en"),
                              QStringLiteral("tr")};

// What stands for a value inside a message that carries one.
const QString kSampleValue = QStringLiteral("Q7");

struct Message
{
    QString text; // the message, with "%1", "%2" … where a value goes
    QString where;
};

// -- reading the sources -------------------------------------------------------------------------

QString readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// The index just after the string literal that starts at `at` (a '"').
qsizetype afterString(const QString &text, qsizetype at)
{
    qsizetype i = at + 1;
    while (i < text.size() && text[i] != u'"')
        i += text[i] == u'\\' ? 2 : 1;
    return i + 1;
}

// The index of the ')' that closes the '(' just before `from`.
qsizetype closing(const QString &text, qsizetype from)
{
    int depth = 1;
    qsizetype i = from;
    while (i < text.size()) {
        const QChar c = text[i];
        if (c == u'"') {
            i = afterString(text, i);
            continue;
        }
        if (c == u'\'' && i + 2 < text.size() && !text[i - 1].isLetterOrNumber()) {
            i += text[i + 1] == u'\\' ? 4 : 3;
            continue;
        }
        if (c == u'(')
            ++depth;
        else if (c == u')' && --depth == 0)
            return i;
        ++i;
    }
    return text.size();
}

// Splits at a separator that stands outside brackets and strings.
QStringList splitTopLevel(const QString &text, QChar separator)
{
    QStringList parts;
    int depth = 0;
    qsizetype begin = 0;
    for (qsizetype i = 0; i < text.size();) {
        const QChar c = text[i];
        if (c == u'"') {
            i = afterString(text, i);
            continue;
        }
        if (c == u'(' || c == u'[' || c == u'{')
            ++depth;
        else if (c == u')' || c == u']' || c == u'}')
            --depth;
        else if (c == separator && depth == 0) {
            parts.append(text.mid(begin, i - begin).trimmed());
            begin = i + 1;
        }
        ++i;
    }
    parts.append(text.mid(begin).trimmed());
    return parts;
}

QString decoded(const QString &literal)
{
    QString out;
    for (qsizetype i = 0; i < literal.size(); ++i) {
        if (literal[i] == u'\\' && i + 1 < literal.size()) {
            const QChar next = literal[++i];
            out += next == u'n' ? QChar(u'\n') : next == u't' ? QChar(u'\t') : next;
        } else {
            out += literal[i];
        }
    }
    return out;
}

// The text of an operand made of string literals only ("a" "b", QStringLiteral("a"),
// QString::fromUtf8("a"), u"a"), optionally followed by .arg(…); nothing for any other operand.
std::optional<QString> literalText(const QString &operand)
{
    static const QRegularExpression shape(
        QStringLiteral("^(?:QStringLiteral|QString::fromUtf8|QString::fromLatin1|QLatin1String|QString)?\\s*\\(?\\s*"
                       "((?:(?:u8|u|L)?\"(?:[^\"\\\\]|\\\\.)*\"\\s*)+)\\)?\\s*(?:\\.arg\\(.*)?$"),
        QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = shape.match(operand);
    if (!m.hasMatch())
        return std::nullopt;
    static const QRegularExpression piece(QStringLiteral("\"((?:[^\"\\\\]|\\\\.)*)\""));
    QString text;
    for (auto it = piece.globalMatch(m.captured(1)); it.hasNext();)
        text += decoded(it.next().captured(1));
    return text;
}

// The message an expression builds: literals joined by "+", the other operands as "%N".
std::optional<QString> messageOf(const QString &expression)
{
    const QStringList operands = splitTopLevel(expression, u'+');
    static const QRegularExpression slot(QStringLiteral("%([1-9])"));
    int next = 1;
    for (const QString &operand : operands) {
        if (const auto text = literalText(operand)) {
            for (auto it = slot.globalMatch(*text); it.hasNext();)
                next = std::max(next, it.next().captured(1).toInt() + 1);
        }
    }
    QString message;
    bool anyLiteral = false;
    for (const QString &operand : operands) {
        if (const auto text = literalText(operand)) {
            message += *text;
            anyLiteral = true;
        } else {
            message += QStringLiteral("%") + QString::number(next++);
        }
    }
    if (!anyLiteral || message.trimmed().isEmpty())
        return std::nullopt;
    return message.trimmed();
}

struct SourceFile
{
    QString path;
    QString text;
};

const QList<SourceFile> &sources()
{
    static const QList<SourceFile> files = [] {
        QList<SourceFile> list;
        // The program's sources, beside the tests' data.
        const QDir root(QDir::cleanPath(QStringLiteral(ZELTO_TEST_DATA "/../../src")));
        QDirIterator it(root.path(), {QStringLiteral("*.cpp")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            list.append({root.relativeFilePath(path), readFile(path)});
        }
        return list;
    }();
    return files;
}

QString placeOf(const SourceFile &file, qsizetype at)
{
    return file.path + u':' + QString::number(file.text.left(at).count(u'\n') + 1);
}

// The string-literal arguments of every call of `function` in the sources.
QList<Message> literalArguments(const QString &function)
{
    QList<Message> found;
    const QRegularExpression call(QStringLiteral("(?<![A-Za-z0-9_])%1\\s*\\(").arg(QRegularExpression::escape(function)));
    for (const SourceFile &file : sources()) {
        for (auto it = call.globalMatch(file.text); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            const qsizetype end = closing(file.text, m.capturedEnd());
            for (const QString &argument : splitTopLevel(file.text.mid(m.capturedEnd(), end - m.capturedEnd()), u',')) {
                if (literalText(argument)) {
                    if (const auto text = messageOf(argument))
                        found.append({*text, placeOf(file, m.capturedStart())});
                }
            }
        }
    }
    return found;
}

// The messages thrown as errors anywhere in the program: a throw of literals (with values joined
// in or put in with .arg), a throw of a local text that a literal set, and a throw of a parameter,
// whose helper's callers pass the literal.
QList<Message> thrownMessages()
{
    QList<Message> messages;
    QSet<QString> helpers;
    static const QRegularExpression throwing(QStringLiteral("throw\\s+[A-Za-z_:]*Error\\s*\\("));
    static const QRegularExpression bareName(
        QStringLiteral("^(?:QString::fromUtf8|QString::fromLatin1)?\\(?\\s*([A-Za-z_][A-Za-z0-9_]*)\\s*\\)?$"));
    for (const SourceFile &file : sources()) {
        for (auto it = throwing.globalMatch(file.text); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            const qsizetype end = closing(file.text, m.capturedEnd());
            const QString expression = file.text.mid(m.capturedEnd(), end - m.capturedEnd()).trimmed();
            const QString where = placeOf(file, m.capturedStart());
            if (const auto text = messageOf(expression)) {
                messages.append({*text, where});
                continue;
            }
            const QRegularExpressionMatch name = bareName.match(expression);
            if (!name.hasMatch())
                continue; // a library's own text passed on (error.what(), errorString())
            const QString variable = name.captured(1);
            // A local text: `const QString name = QStringLiteral("…");`
            const QRegularExpression local(
                QStringLiteral("\\bQString\\s+%1\\s*=\\s*([^;]*);").arg(variable));
            if (const QRegularExpressionMatch set = local.match(file.text); set.hasMatch()) {
                if (const auto text = messageOf(set.captured(1).trimmed())) {
                    messages.append({*text, where});
                    continue;
                }
            }
            // A parameter: the function or lambda whose parameter list ends with it.
            const QRegularExpression parameter(
                QStringLiteral("([A-Za-z_][A-Za-z0-9_:]*)\\s*(?:=\\s*\\[[^\\]]*\\]\\s*)?\\([^;{}()]*"
                               "(?:const char\\s*\\*|const QString\\s*&)\\s*%1\\s*\\)\\s*(?:const\\s*)?\\{")
                    .arg(variable));
            QString helper;
            const qsizetype from = std::max<qsizetype>(0, m.capturedStart() - 600);
            const QString before = file.text.mid(from, m.capturedStart() - from);
            for (auto p = parameter.globalMatch(before); p.hasNext();)
                helper = p.next().captured(1);
            helper = helper.section(QStringLiteral("::"), -1);
            if (!helper.isEmpty() && helper != QStringLiteral("if") && helper != QStringLiteral("catch"))
                helpers.insert(helper);
        }
    }
    for (const QString &helper : std::as_const(helpers))
        messages += literalArguments(helper);
    return messages;
}

// The codes and sentences guard triggers abort with: every RAISE(ABORT, '…') of a fresh file's
// triggers (those made from a list of codes included) and of the sources.
QList<Message> guardMessages()
{
    QList<Message> found;
    static const QRegularExpression raise(QStringLiteral("RAISE\\s*\\(\\s*ABORT\\s*,\\s*'((?:[^']|'')*)'\\s*\\)"));
    TempDataFolder folder;
    SQLite::Database &db = folder.database().database();
    TaxComplianceSchema::create(db);
    GlobalizationSchema::create(db);
    SQLite::Statement triggers(db, "SELECT name, sql FROM sqlite_master WHERE type = 'trigger'");
    while (triggers.executeStep()) {
        const QString sql = QString::fromUtf8(triggers.getColumn(1).getText());
        for (auto it = raise.globalMatch(sql); it.hasNext();)
            found.append({it.next().captured(1).replace(QStringLiteral("''"), QStringLiteral("'")),
                          QStringLiteral("trigger ") + QString::fromUtf8(triggers.getColumn(0).getText())});
    }
    for (const SourceFile &file : sources()) {
        for (auto it = raise.globalMatch(file.text); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            if (!m.captured(1).contains(u'%') && m.captured(1) != QStringLiteral("CODE"))
                found.append({m.captured(1), placeOf(file, m.capturedStart())});
        }
    }
    return found;
}

// -- judging what a person reads -----------------------------------------------------------------

QString withSamples(const QString &message)
{
    static const QRegularExpression slot(QStringLiteral("%[1-9]"));
    return QString(message).replace(slot, kSampleValue);
}

// Lower-case English words of the message that a translation would not keep.
QStringList englishWords(const QString &message)
{
    static const QRegularExpression word(QStringLiteral("(?<![A-Za-z0-9_-])[a-z]{4,}(?![A-Za-z0-9_-])"));
    // Names a translation keeps as they are: the web's and the backup file's.
    static const QSet<QString> kept = {QStringLiteral("https"), QStringLiteral("http"), QStringLiteral("localhost"),
                                       QStringLiteral("zeltobackup")};
    QStringList words;
    for (auto it = word.globalMatch(message); it.hasNext();) {
        const QString w = it.next().captured(0);
        if (!kept.contains(w))
            words.append(w);
    }
    return words;
}

// Why what the message shows in the language is no sentence of that language; empty when it is.
QString fault(const QString &message, const QString &language)
{
    const QString sample = withSamples(message);
    const QString shown = ZeltoServiceMessages::forPerson(sample, language);
    static const QRegularExpression code(QStringLiteral("\\b[A-Z][A-Z0-9]*(?:_[A-Z0-9]+)+\\b"));
    if (shown.trimmed().isEmpty())
        return QStringLiteral("nothing shown");
    for (const char *prefix : {"Bad state", "Invalid argument(s)", "FormatException", "FileSystemException"}) {
        if (shown.contains(QLatin1String(prefix)))
            return QStringLiteral("kind prefix shown: ") + shown;
    }
    if (code.match(shown).hasMatch())
        return QStringLiteral("raw code shown: ") + shown;
    const bool kurdishSource = ZeltoI18n::containsArabicScript(message);
    if (language == QLatin1String("en") || language == QLatin1String("tr")) {
        if (ZeltoI18n::containsArabicScript(shown))
            return QStringLiteral("Arabic script on a Latin page: ") + shown;
        if (language == QLatin1String("tr") && !kurdishSource && shown == sample)
            return QStringLiteral("English on a Turkish page: ") + shown;
        return {};
    }
    if (!kurdishSource) {
        if (!ZeltoI18n::containsArabicScript(shown))
            return QStringLiteral("left in English: ") + shown;
        for (const QString &w : englishWords(message)) {
            if (QRegularExpression(QStringLiteral("(?<![A-Za-z])%1(?![A-Za-z])").arg(w)).match(shown).hasMatch())
                return QStringLiteral("English word \"") + w + QStringLiteral("\" left: ") + shown;
        }
    } else if (language != QLatin1String("ku") && shown == sample) {
        return QStringLiteral("left in Kurdish: ") + shown;
    }
    return {};
}

class ErrorMessages : public ::testing::Test
{
protected:
    void TearDown() override { ZeltoI18n::setLanguage(QStringLiteral("ku")); }

    static void expectSentences(const QList<Message> &messages)
    {
        QSet<QString> seen;
        int faults = 0;
        for (const Message &m : messages) {
            if (seen.contains(m.text))
                continue;
            seen.insert(m.text);
            for (const QString &language : kLanguages) {
                const QString why = fault(m.text, language);
                if (!why.isEmpty()) {
                    ++faults;
                    ADD_FAILURE() << m.where.toStdString() << " \"" << m.text.toStdString() << "\" in "
                                  << language.toStdString() << ": " << why.toStdString();
                }
            }
        }
        EXPECT_FALSE(seen.isEmpty());
        EXPECT_EQ(faults, 0);
    }
};

bool holds(const QList<Message> &messages, const QString &text)
{
    return std::any_of(messages.cbegin(), messages.cend(), [&](const Message &m) { return m.text == text; });
}

TEST_F(ErrorMessages, EveryGuardCodeReadsAsASentenceInEveryLanguage)
{
    const QList<Message> guards = guardMessages();
    for (const char *expected : {"ACCOUNTING_PERIOD_LOCKED", "PAYROLL_SLIP_IMMUTABLE", "INVALID_ENTERPRISE_SCOPE"})
        EXPECT_TRUE(holds(guards, QString::fromLatin1(expected))) << expected;
    expectSentences(guards);
}

TEST_F(ErrorMessages, EveryThrownMessageReadsAsASentenceInEveryLanguage)
{
    const QList<Message> thrown = thrownMessages();
    for (const char *expected : {"Wallet balance is insufficient for payroll payment",
                                 "Wrong backup password or damaged backup file.", "Insufficient stock for %1",
                                 "ACCOUNTING_PERIOD_LOCKED:%1"})
        EXPECT_TRUE(holds(thrown, QString::fromUtf8(expected))) << expected;
    expectSentences(thrown);
}

TEST_F(ErrorMessages, APersonReadsTheSentenceWithoutKindPrefixAndWithTheCodesDetail)
{
    const struct
    {
        QString error;
        const char *language;
        QString shown;
    } cases[] = {
        {QStringLiteral("Bad state: ACCOUNTING_PERIOD_LOCKED"), "en", QStringLiteral("This accounting period is locked")},
        {QStringLiteral("ACCOUNTING_PERIOD_LOCKED:2026-12-01 — 2026-12-17"), "en",
         QStringLiteral("This accounting period is locked: 2026-12-01 — 2026-12-17")},
        {QStringLiteral("Bad state: ACCOUNTING_PERIOD_LOCKED:2026-12-17"), "ar",
         QStringLiteral("هذه الفترة المحاسبية مقفلة: 2026-12-17")},
        {QStringLiteral("Insufficient stock for Rice 5kg"), "ku", QStringLiteral("ستۆکی Rice 5kg بەس نییە")},
        {QStringLiteral("Invalid argument(s): Wallet balance is insufficient for payroll payment"), "tr",
         QStringLiteral("Cüzdan bakiyesi maaş ödemesi için yetersiz")},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(ZeltoServiceMessages::forPerson(c.error, QString::fromLatin1(c.language)), c.shown)
            << c.error.toStdString() << " in " << c.language;
    }
    ZeltoI18n::setLanguage(QStringLiteral("ar"));
    EXPECT_EQ(ZeltoServiceMessages::shown(StateError(QStringLiteral("ACCOUNTING_PERIOD_LOCKED"))),
              QStringLiteral("هذه الفترة المحاسبية مقفلة"));
}

TEST_F(ErrorMessages, ALibrarysOwnTextReadsAsTheSystemSentenceAndAnythingTheCatalogueReadsStaysItself)
{
    const struct
    {
        QString error;
        const char *language;
        QString shown;
        bool logged; // nothing in the catalogues reads the text whole
    } cases[] = {
        // SQLite, the file system and the standard library speak English of their own.
        {QStringLiteral("no such table: exchange_rates"), "ku",
         QStringLiteral("هەڵەیەکی سیستەم ڕوویدا؛ وردەکارییەکەی لە تۆماری بەرنامەکەدا نووسرا"), true},
        {QStringLiteral("Bad state: disk I/O error"), "ar", QStringLiteral("حدث خطأ في النظام؛ كُتبت تفاصيله في سجل البرنامج"), true},
        {QStringLiteral("FileSystemException: Permission denied"), "fa",
         QStringLiteral("خطای سیستمی رخ داد؛ جزئیات آن در گزارش برنامه ثبت شد"), true},
        {QStringLiteral("std::bad_alloc"), "en",
         QStringLiteral("A system error occurred; the details were written to the program's log"), true},
        {QStringLiteral("UNIQUE constraint failed: contracts.contract_no"), "tr",
         QStringLiteral("Bir sistem hatası oluştu; ayrıntıları programın günlüğüne yazıldı"), true},
        // A lead of the catalogue keeps its words; the failure after it reads as any failure.
        {QStringLiteral("Saved, but the ledger could not be brought up to date: Bad state: LEDGER_DOWN"), "ku",
         QStringLiteral("پاشەکەوت کرا، بەڵام دەفتەری حیسابات نوێ نەکرایەوە: هەڵەیەکی سیستەم ڕوویدا؛ وردەکارییەکەی لە تۆماری بەرنامەکەدا نووسرا"),
         true},
        {QStringLiteral("Saved, but the ledger could not be brought up to date: ACCOUNTING_PERIOD_LOCKED"), "ar",
         QStringLiteral("تم الحفظ، لكن تعذر تحديث دفتر الحسابات: هذه الفترة المحاسبية مقفلة"), true},
        // What the catalogue reads keeps its reading, values and details included.
        {QStringLiteral("Insufficient stock for Rice 5kg"), "ar", QStringLiteral("المخزون غير كافٍ لـ Rice 5kg"), false},
        {QStringLiteral("ACCOUNTING_PERIOD_LOCKED:disk I/O"), "en", QStringLiteral("This accounting period is locked: disk I/O"), false},
        {QStringLiteral("Wallet balance is insufficient for payroll payment"), "en",
         QStringLiteral("Wallet balance is insufficient for payroll payment"), false},
        // A text already written in a person's language is theirs to read: on a Latin page a Latin
        // sentence may be the program's own, on a right-to-left page it cannot be.
        {QStringLiteral("ناوی کڕیار «Lana» پێشتر هەیە"), "ku", QStringLiteral("ناوی کڕیار «Lana» پێشتر هەیە"), false},
        {QStringLiteral("Enter a valid email and password."), "en", QStringLiteral("Enter a valid email and password."), true},
        {QStringLiteral("Geçerli bir e-posta ve parola girin."), "tr", QStringLiteral("Geçerli bir e-posta ve parola girin."), true},
        {QStringLiteral("preview unavailable"), "ar", QStringLiteral("حدث خطأ في النظام؛ كُتبت تفاصيله في سجل البرنامج"), true},
        {QStringLiteral("LEDGER_DOWN"), "en", QStringLiteral("A system error occurred; the details were written to the program's log"),
         true},
    };
    for (const auto &c : cases) {
        const QString language = QString::fromLatin1(c.language);
        EXPECT_EQ(ZeltoServiceMessages::forPerson(c.error, language), c.shown) << c.error.toStdString() << " in " << c.language;
        EXPECT_EQ(ZeltoServiceMessages::isSystemFailure(c.error, language), c.logged) << c.error.toStdString();
    }
    ZeltoI18n::setLanguage(QStringLiteral("ar"));
    EXPECT_EQ(ZeltoServiceMessages::shown(FileSystemError(QStringLiteral("No space left on device"))),
              QStringLiteral("حدث خطأ في النظام؛ كُتبت تفاصيله في سجل البرنامج"));
}

} // namespace
