#include "core/i18n/zelto_catalogs.h"

#include <QDir>
#include <QFile>
#include <QThread>

#include <algorithm>
#include <array>
#include <map>
#include <mutex>
#include <optional>
#include <utility>

static void initI18nResources()
{
    Q_INIT_RESOURCE(i18n);
}

namespace {

const QString kResourceFolder = QStringLiteral(":/i18n");
const std::array<QString, 4> kBuiltIn = {QStringLiteral("ku"), QStringLiteral("ar"), QStringLiteral("fa"),
                                         QStringLiteral("en")};

// A field that holds no escape stays a view of the text it was read from; one with escapes is
// written out.
QString unescapeField(QStringView field)
{
    if (!field.contains(QLatin1Char('\\')))
        return QString::fromRawData(field.data(), field.size());
    QString out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const QChar c = field.at(i);
        if (c != QLatin1Char('\\') || i + 1 == field.size()) {
            out.append(c);
            continue;
        }
        const QChar next = field.at(++i);
        if (next == QLatin1Char('t'))
            out.append(QLatin1Char('\t'));
        else if (next == QLatin1Char('n'))
            out.append(QLatin1Char('\n'));
        else if (next == QLatin1Char('\\'))
            out.append(QLatin1Char('\\'));
        else {
            out.append(c);
            out.append(next);
        }
    }
    return out;
}

// The rows of a text whose storage outlives them (the fields without escapes point into it).
QList<QStringList> rowsOf(QStringView text)
{
    QList<QStringList> rows;
    for (QStringView line : text.tokenize(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        QStringList row;
        row.reserve(line.count(QLatin1Char('\t')) + 1);
        for (const QStringView field : line.tokenize(QLatin1Char('\t')))
            row.append(unescapeField(field));
        rows.append(std::move(row));
    }
    return rows;
}

// The data files, listed once; their texts, decoded once and kept for the life of the process,
// since the rows read from them point into them.
struct DataFiles
{
    std::mutex lock;
    QStringList names;
    std::map<QString, QString> texts;
    QStringList tablesRead;

    DataFiles()
    {
        initI18nResources();
        names = QDir(kResourceFolder).entryList(QDir::Files, QDir::Name);
    }

    // The files of one table: "<table>.tsv" and "<table>.<part>.tsv", in file-name order.
    QStringList filesOf(const QString &table) const
    {
        QStringList files;
        const QString stem = table + QLatin1Char('.');
        for (const QString &name : names) {
            if (!name.startsWith(stem) || !name.endsWith(QLatin1String(".tsv")))
                continue;
            const QStringView part = QStringView(name).mid(stem.size(), name.size() - stem.size() - 4);
            const bool plain = part.isEmpty() && name.size() == stem.size() + 3;
            const bool named = !part.isEmpty() && std::all_of(part.begin(), part.end(), [](QChar c) {
                const char16_t u = c.unicode();
                return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_'
                    || u == u'-';
            });
            if (plain || named)
                files.append(name);
        }
        return files;
    }

    const QString &text(const QString &name)
    {
        auto found = texts.find(name);
        if (found != texts.end())
            return found->second;
        QString decoded;
        QFile file(kResourceFolder + QLatin1Char('/') + name);
        if (file.open(QIODevice::ReadOnly))
            decoded = QString::fromUtf8(file.readAll());
        return texts.emplace(name, std::move(decoded)).first->second;
    }
};

DataFiles &dataFiles()
{
    static DataFiles files;
    return files;
}

} // namespace

QList<QStringList> ZeltoCatalogs::readTableRows(const QString &table)
{
    DataFiles &files = dataFiles();
    const std::lock_guard guard(files.lock);
    if (!files.tablesRead.contains(table))
        files.tablesRead.append(table);
    QList<QStringList> rows;
    const QStringList names = files.filesOf(table);
    for (const QString &name : names)
        rows.append(rowsOf(files.text(name)));
    return rows;
}

QStringList ZeltoCatalogs::tablesRead()
{
    DataFiles &files = dataFiles();
    const std::lock_guard guard(files.lock);
    return files.tablesRead;
}

namespace {

using ZeltoCatalogs::readTableRows;

ZeltoTextTable loadPairs(const QString &table)
{
    ZeltoTextTable result;
    for (const QStringList &row : readTableRows(table)) {
        if (row.size() >= 2 && !row.at(0).isEmpty())
            result.set(row.at(0), row.at(1));
    }
    return result;
}

// A value made the first time it is asked for; every thread then reads the same one.
template<typename T>
class Once
{
public:
    template<typename Make>
    const T &get(Make make)
    {
        std::call_once(m_once, [&] { m_value.emplace(make()); });
        return *m_value;
    }

private:
    std::once_flag m_once;
    std::optional<T> m_value;
};

// The phrase catalogue and the Turkish forms its rows carry in a sixth column.
struct PhraseRows
{
    ZeltoCatalogs::PhraseCatalog catalog;
    ZeltoTextTable turkish;
};

PhraseRows readPhraseRows()
{
    PhraseRows result;
    ZeltoCatalogs::PhraseCatalog &catalog = result.catalog;
    const QList<QStringList> rows = readTableRows(QStringLiteral("catalog"));
    catalog.entries.reserve(rows.size());
    catalog.index.reserve(rows.size());
    for (const QStringList &row : rows) {
        if (row.isEmpty() || row.at(0).isEmpty())
            continue;
        const auto cell = [&](int i) { return i < row.size() ? row.at(i) : QString(); };
        const ZeltoUiPhrase phrase{cell(1), cell(2), cell(3), cell(4)};
        const auto found = catalog.index.constFind(row.at(0));
        if (found != catalog.index.constEnd()) {
            catalog.entries[*found].second = phrase;
        } else {
            catalog.index.insert(row.at(0), catalog.entries.size());
            catalog.entries.append({row.at(0), phrase});
        }
        if (!cell(5).trimmed().isEmpty())
            result.turkish.set(row.at(0), cell(5));
    }
    return result;
}

// The base table, then the second table over it, then the single rows one after another.
ZeltoTextTable assemblePersianMain()
{
    ZeltoTextTable table = loadPairs(QStringLiteral("main_fa_base"));
    for (const QString &layer : {QStringLiteral("main_fa_extra"), QStringLiteral("main_fa_rows")}) {
        const ZeltoTextTable rows = loadPairs(layer);
        for (const auto &[key, value] : rows.rows())
            table.set(key, value);
    }
    return table;
}

// Every table is read on its first use, so a start in one language reads that language's tables
// (and the phrase catalogue) only.
struct Catalogs
{
    Once<PhraseRows> phrases;
    // Indexed by builtInIndex: ku, ar, fa, en.
    std::array<Once<ZeltoTextTable>, 4> strict;
    std::array<Once<ZeltoTextTable>, 4> neutral;
    std::array<Once<ZeltoTextTable>, 4> main;
    std::array<Once<ZeltoTextTable>, 4> professional;
    Once<ZeltoTextTable> englishShell;
    Once<ZeltoTextTable> englishWorkspace;
    Once<ZeltoTextTable> englishFragment;
    Once<ZeltoTextTable> turkishCore;
    Once<ZeltoTextTable> turkishShell;
    Once<ZeltoTextTable> turkishCustomer;
    Once<QList<ZeltoWordListRow>> wordList;
    Once<QList<std::pair<QString, QString>>> typoFixes;
    const ZeltoTextTable empty;
};

Catalogs &catalogs()
{
    static Catalogs instance;
    return instance;
}

int builtInIndex(const QString &language)
{
    for (size_t i = 0; i < kBuiltIn.size(); ++i) {
        if (language == kBuiltIn[i])
            return int(i);
    }
    return -1;
}

const ZeltoTextTable &pairsOf(std::array<Once<ZeltoTextTable>, 4> &tables, const QString &prefix,
                              const QString &language)
{
    const int index = builtInIndex(language);
    if (index < 0)
        return catalogs().empty;
    return tables[size_t(index)].get([&] { return loadPairs(prefix + kBuiltIn[size_t(index)]); });
}

const ZeltoTextTable &pairsOnce(Once<ZeltoTextTable> &table, const QString &name)
{
    return table.get([&] { return loadPairs(name); });
}

} // namespace

const QString &ZeltoUiPhrase::form(const QString &language) const
{
    if (language == QLatin1String("ku"))
        return ku;
    if (language == QLatin1String("ar"))
        return ar;
    if (language == QLatin1String("fa"))
        return fa;
    return en;
}

void ZeltoTextTable::set(const QString &key, const QString &value)
{
    const auto found = m_index.constFind(key);
    if (found != m_index.constEnd()) {
        m_rows[*found].second = value;
        return;
    }
    m_index.insert(key, m_rows.size());
    m_rows.append({key, value});
}

const QString *ZeltoTextTable::find(const QString &key) const
{
    const auto found = m_index.constFind(key);
    return found == m_index.constEnd() ? nullptr : &m_rows.at(*found).second;
}

QString ZeltoTextTable::value(const QString &key) const
{
    const QString *found = find(key);
    return found ? *found : QString();
}

namespace ZeltoCatalogs {

const ZeltoUiPhrase *PhraseCatalog::find(const QString &key) const
{
    const auto found = index.constFind(key);
    return found == index.constEnd() ? nullptr : &entries.at(*found).second;
}

QList<QStringList> parseRows(const QString &text)
{
    QList<QStringList> rows = rowsOf(text);
    // The caller's text may go before the rows do.
    for (QStringList &row : rows) {
        for (QString &field : row)
            field = QString(field.constData(), field.size());
    }
    return rows;
}

namespace {
// Qt takes the first thread that asks for its thread data as the program's main thread, and the
// reader's file would ask first: the window, its timers and its input would then belong to a thread
// that has no event loop. Asking here, before the reader exists, keeps them on this one.
template<typename Work>
std::thread afterClaimingTheMainThread(Work work)
{
    QThread::currentThread();
    return std::thread(std::move(work));
}
} // namespace

ReadAhead::ReadAhead(void (*andThen)())
    : m_thread(afterClaimingTheMainThread([andThen] {
        phraseCatalog();
        typoFixes();
        if (andThen)
            andThen();
    }))
{
}

ReadAhead::~ReadAhead()
{
    m_thread.join();
}

const PhraseCatalog &phraseCatalog()
{
    return catalogs().phrases.get(readPhraseRows).catalog;
}
const ZeltoTextTable &strictTable(const QString &language)
{
    return pairsOf(catalogs().strict, QStringLiteral("strict_"), language);
}
const ZeltoTextTable &neutralTable(const QString &language)
{
    return pairsOf(catalogs().neutral, QStringLiteral("neutral_"), language);
}
const ZeltoTextTable &mainTable(const QString &language)
{
    if (language == QLatin1String("ku"))
        return catalogs().empty;
    if (language == QLatin1String("fa"))
        return catalogs().main[2].get(assemblePersianMain);
    return pairsOf(catalogs().main, QStringLiteral("main_"), language);
}
const ZeltoTextTable &professionalTable(const QString &language)
{
    if (language == QLatin1String("ku"))
        return catalogs().empty;
    return pairsOf(catalogs().professional, QStringLiteral("professional_"), language);
}
const ZeltoTextTable &englishShell() { return pairsOnce(catalogs().englishShell, QStringLiteral("shell_en")); }
const ZeltoTextTable &englishWorkspace() { return pairsOnce(catalogs().englishWorkspace, QStringLiteral("workspace_en")); }
const ZeltoTextTable &englishFragment() { return pairsOnce(catalogs().englishFragment, QStringLiteral("fragment_en")); }
const ZeltoTextTable &turkishCore()
{
    return catalogs().turkishCore.get([] {
        ZeltoTextTable table = loadPairs(QStringLiteral("tr_core"));
        // Catalogue rows may carry their Turkish form in a sixth column; it joins the core table
        // for keys the core files do not hold.
        for (const auto &[key, value] : catalogs().phrases.get(readPhraseRows).turkish.rows()) {
            if (!table.contains(key))
                table.set(key, value);
        }
        return table;
    });
}
const ZeltoTextTable &turkishShell() { return pairsOnce(catalogs().turkishShell, QStringLiteral("tr_shell")); }
const ZeltoTextTable &turkishCustomer() { return pairsOnce(catalogs().turkishCustomer, QStringLiteral("tr_customer")); }
const QList<ZeltoWordListRow> &wordList()
{
    return catalogs().wordList.get([] {
        QList<ZeltoWordListRow> rows;
        for (const QStringList &row : readTableRows(QStringLiteral("word_list"))) {
            if (row.size() < 4 || row.at(0).isEmpty())
                continue;
            QString turkish = row.size() > 4 ? row.at(4) : QString();
            if (turkish == QStringLiteral("—") || turkish == QLatin1String("-"))
                turkish.clear();
            rows.append({row.at(0), row.at(1), row.at(2), row.at(3), turkish});
        }
        return rows;
    });
}
const QList<std::pair<QString, QString>> &typoFixes()
{
    return catalogs().typoFixes.get([] {
        QList<std::pair<QString, QString>> fixes;
        for (const QStringList &row : readTableRows(QStringLiteral("typo_fixes"))) {
            if (row.size() >= 2 && !row.at(0).isEmpty())
                fixes.append({row.at(0), row.at(1)});
        }
        return fixes;
    });
}

} // namespace ZeltoCatalogs
