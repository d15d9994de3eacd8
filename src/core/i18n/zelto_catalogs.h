#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <thread>
#include <utility>

// One phrase of the built-in phrase catalogue: the Kurdish, Arabic, Persian and English forms.
// The Kurdish form is the wording shown in Kurdish and can differ from the key it is filed under.
struct ZeltoUiPhrase
{
    QString ku;
    QString ar;
    QString fa;
    QString en;

    // The form of a built-in language (ku, ar, fa, en); the English form for any other code.
    const QString &form(const QString &language) const;
};

// A constant table of source text to display text that keeps the order of its rows (the derived
// reverse maps depend on it) and answers lookups by the exact text.
class ZeltoTextTable
{
public:
    using Row = std::pair<QString, QString>;

    // Adds a row, or replaces the value of an existing key in its place.
    void set(const QString &key, const QString &value);
    const QString *find(const QString &key) const;
    bool contains(const QString &key) const { return m_index.contains(key); }
    QString value(const QString &key) const;
    const QList<Row> &rows() const { return m_rows; }
    qsizetype size() const { return m_rows.size(); }
    bool isEmpty() const { return m_rows.isEmpty(); }

private:
    QList<Row> m_rows;
    QHash<QString, qsizetype> m_index;
};

// One row of the word list of dynamic translation: a Kurdish form and its English, Persian,
// Arabic and Turkish forms (an empty Turkish form does nothing in Turkish).
struct ZeltoWordListRow
{
    QString ku;
    QString en;
    QString fa;
    QString ar;
    QString tr;
};

// The built-in catalogues, read from the data files under resources/i18n/ that are compiled into
// the program, each table on its first use. Every table is constant for the life of the process.
namespace ZeltoCatalogs {

struct PhraseCatalog
{
    QList<std::pair<QString, ZeltoUiPhrase>> entries;
    QHash<QString, qsizetype> index;

    const ZeltoUiPhrase *find(const QString &key) const;
};

const PhraseCatalog &phraseCatalog();
// Kurdish, Arabic, Persian and English strict tables; empty for any other code.
const ZeltoTextTable &strictTable(const QString &language);
// Neutral tables (keyed by English source texts).
const ZeltoTextTable &neutralTable(const QString &language);
// Main tables: Arabic, English and the assembled Persian table; empty for Kurdish.
const ZeltoTextTable &mainTable(const QString &language);
// Professional tables: Arabic, Persian and English; empty for Kurdish.
const ZeltoTextTable &professionalTable(const QString &language);
const ZeltoTextTable &englishShell();
const ZeltoTextTable &englishWorkspace();
const ZeltoTextTable &englishFragment();
// The Turkish core table that the engine consults directly, and the two tables laid over it in
// the compiled Turkish pack.
const ZeltoTextTable &turkishCore();
const ZeltoTextTable &turkishShell();
const ZeltoTextTable &turkishCustomer();
const QList<ZeltoWordListRow> &wordList();
// Misspelt Kurdish forms and their fixes, applied in order.
const QList<std::pair<QString, QString>> &typoFixes();

// The rows of every data file of one table ("<table>.tsv", "<table>.<part>.tsv"), in file-name order.
QList<QStringList> readTableRows(const QString &table);

// The tables read so far, in the order they were first read.
QStringList tablesRead();

// Reads the phrase catalogue (the largest table, which the first text drawn needs) on a thread of
// its own while the program sets itself up, then does `andThen` there when given; a lookup that
// comes first waits for it. The thread is joined when the object goes.
class ReadAhead
{
public:
    explicit ReadAhead(void (*andThen)() = nullptr);
    ~ReadAhead();
    ReadAhead(const ReadAhead &) = delete;
    ReadAhead &operator=(const ReadAhead &) = delete;

private:
    std::thread m_thread;
};

// Parses the rows of one data file (see resources/i18n/README.md for the format).
QList<QStringList> parseRows(const QString &text);

} // namespace ZeltoCatalogs
