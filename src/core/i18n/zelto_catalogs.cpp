#include "core/i18n/zelto_catalogs.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <array>

static void initI18nResources()
{
    Q_INIT_RESOURCE(i18n);
}

namespace {

const QString kResourceFolder = QStringLiteral(":/i18n");
const std::array<QString, 4> kBuiltIn = {QStringLiteral("ku"), QStringLiteral("ar"), QStringLiteral("fa"),
                                         QStringLiteral("en")};

QString unescapeField(QStringView field)
{
    if (!field.contains(QLatin1Char('\\')))
        return field.toString();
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

// The files of one table: "<table>.tsv" and "<table>.<part>.tsv", in file-name order.
QStringList tableFiles(const QString &table)
{
    initI18nResources();
    const QRegularExpression name(QStringLiteral("^%1(\\.[A-Za-z0-9_-]+)?\\.tsv$")
                                      .arg(QRegularExpression::escape(table)));
    QStringList files;
    const QStringList all = QDir(kResourceFolder).entryList(QDir::Files, QDir::Name);
    for (const QString &file : all) {
        if (name.match(file).hasMatch())
            files.append(kResourceFolder + QLatin1Char('/') + file);
    }
    return files;
}

} // namespace

QList<QStringList> ZeltoCatalogs::readTableRows(const QString &table)
{
    QList<QStringList> rows;
    for (const QString &path : tableFiles(table)) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        rows.append(ZeltoCatalogs::parseRows(QString::fromUtf8(file.readAll())));
    }
    return rows;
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

// Every table, read on first use.
struct Catalogs
{
    ZeltoCatalogs::PhraseCatalog catalog;
    // Indexed by builtInIndex: ku, ar, fa, en.
    std::array<ZeltoTextTable, 4> strict;
    std::array<ZeltoTextTable, 4> neutral;
    std::array<ZeltoTextTable, 4> main;
    std::array<ZeltoTextTable, 4> professional;
    ZeltoTextTable englishShell;
    ZeltoTextTable englishWorkspace;
    ZeltoTextTable englishFragment;
    ZeltoTextTable turkishCore;
    ZeltoTextTable turkishShell;
    ZeltoTextTable turkishCustomer;
    QList<ZeltoWordListRow> wordList;
    QList<std::pair<QString, QString>> typoFixes;
    ZeltoTextTable empty;

    Catalogs()
    {
        ZeltoTextTable catalogTurkish;
        for (const QStringList &row : readTableRows(QStringLiteral("catalog"))) {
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
                catalogTurkish.set(row.at(0), cell(5));
        }
        for (size_t i = 0; i < kBuiltIn.size(); ++i) {
            const QString &language = kBuiltIn[i];
            strict[i] = loadPairs(QStringLiteral("strict_") + language);
            neutral[i] = loadPairs(QStringLiteral("neutral_") + language);
            if (language == QLatin1String("ku"))
                continue;
            professional[i] = loadPairs(QStringLiteral("professional_") + language);
            main[i] = language == QLatin1String("fa") ? assemblePersianMain() : loadPairs(QStringLiteral("main_") + language);
        }
        englishShell = loadPairs(QStringLiteral("shell_en"));
        englishWorkspace = loadPairs(QStringLiteral("workspace_en"));
        englishFragment = loadPairs(QStringLiteral("fragment_en"));
        turkishCore = loadPairs(QStringLiteral("tr_core"));
        // Catalogue rows may carry their Turkish form in a sixth column; it joins the core table
        // for keys the core files do not hold.
        for (const auto &[key, value] : catalogTurkish.rows()) {
            if (!turkishCore.contains(key))
                turkishCore.set(key, value);
        }
        turkishShell = loadPairs(QStringLiteral("tr_shell"));
        turkishCustomer = loadPairs(QStringLiteral("tr_customer"));
        for (const QStringList &row : readTableRows(QStringLiteral("word_list"))) {
            if (row.size() < 4 || row.at(0).isEmpty())
                continue;
            QString turkish = row.size() > 4 ? row.at(4) : QString();
            if (turkish == QStringLiteral("—") || turkish == QLatin1String("-"))
                turkish.clear();
            wordList.append({row.at(0), row.at(1), row.at(2), row.at(3), turkish});
        }
        for (const QStringList &row : readTableRows(QStringLiteral("typo_fixes"))) {
            if (row.size() >= 2 && !row.at(0).isEmpty())
                typoFixes.append({row.at(0), row.at(1)});
        }
    }

    // The base table, then the second table over it, then the single rows one after another.
    static ZeltoTextTable assemblePersianMain()
    {
        ZeltoTextTable table = loadPairs(QStringLiteral("main_fa_base"));
        for (const QString &layer : {QStringLiteral("main_fa_extra"), QStringLiteral("main_fa_rows")}) {
            const ZeltoTextTable rows = loadPairs(layer);
            for (const auto &[key, value] : rows.rows())
                table.set(key, value);
        }
        return table;
    }
};

const Catalogs &catalogs()
{
    static const Catalogs instance;
    return instance;
}

const ZeltoTextTable &byLanguage(const std::array<ZeltoTextTable, 4> &tables, const QString &language)
{
    for (size_t i = 0; i < kBuiltIn.size(); ++i) {
        if (language == kBuiltIn[i])
            return tables[i];
    }
    return catalogs().empty;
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
    QList<QStringList> rows;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        QStringList row;
        for (const QStringView field : QStringView(line).split(QLatin1Char('\t')))
            row.append(unescapeField(field));
        rows.append(row);
    }
    return rows;
}

const PhraseCatalog &phraseCatalog() { return catalogs().catalog; }
const ZeltoTextTable &strictTable(const QString &language) { return byLanguage(catalogs().strict, language); }
const ZeltoTextTable &neutralTable(const QString &language) { return byLanguage(catalogs().neutral, language); }
const ZeltoTextTable &mainTable(const QString &language) { return byLanguage(catalogs().main, language); }
const ZeltoTextTable &professionalTable(const QString &language)
{
    return byLanguage(catalogs().professional, language);
}
const ZeltoTextTable &englishShell() { return catalogs().englishShell; }
const ZeltoTextTable &englishWorkspace() { return catalogs().englishWorkspace; }
const ZeltoTextTable &englishFragment() { return catalogs().englishFragment; }
const ZeltoTextTable &turkishCore() { return catalogs().turkishCore; }
const ZeltoTextTable &turkishShell() { return catalogs().turkishShell; }
const ZeltoTextTable &turkishCustomer() { return catalogs().turkishCustomer; }
const QList<ZeltoWordListRow> &wordList() { return catalogs().wordList; }
const QList<std::pair<QString, QString>> &typoFixes() { return catalogs().typoFixes; }

} // namespace ZeltoCatalogs
