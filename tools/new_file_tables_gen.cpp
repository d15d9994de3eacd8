// Writes the complete schema of a new database file at the current schema version into a C++
// source: every table, index, trigger and view as the schema creators leave them, in the order
// they were made, and the rows the creators seed. It runs the creators on databases of its own
// and reads back what they left, so the creators stay the one description of the schema.
//
// The creators run twice, each time with "now" fixed at another moment (the program's clock and
// SQLite's) and with SQLite's own random numbers. A seeded value that is the same in both runs is
// written as it stands; one that differs is a time or a random id and is written as what makes it
// when the file is made (see new_file_tables.h). A difference of any other kind stops the build.
#include "core/clock.h"
#include "services/database/database_service.h"
#include "services/database/new_file_tables.h"
#include "services/database/sql.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTemporaryDir>

#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// SQLite's "now", fixed: a VFS that is the default one but for its clock.
sqlite3_vfs fixedClockVfs;
sqlite3_int64 fixedJulianMillis = 0;
const char *const fixedClockVfsName = "zelto_fixed_clock";

int fixedCurrentTimeInt64(sqlite3_vfs *, sqlite3_int64 *now)
{
    *now = fixedJulianMillis;
    return SQLITE_OK;
}

int fixedCurrentTime(sqlite3_vfs *, double *now)
{
    *now = double(fixedJulianMillis) / 86400000.0;
    return SQLITE_OK;
}

void registerFixedClockVfs()
{
    const sqlite3_vfs *base = sqlite3_vfs_find(nullptr);
    if (!base)
        throw std::runtime_error("no default SQLite VFS");
    fixedClockVfs = *base;
    fixedClockVfs.zName = fixedClockVfsName;
    fixedClockVfs.pNext = nullptr;
    fixedClockVfs.xCurrentTime = fixedCurrentTime;
    if (fixedClockVfs.iVersion >= 2)
        fixedClockVfs.xCurrentTimeInt64 = fixedCurrentTimeInt64;
    if (sqlite3_vfs_register(&fixedClockVfs, 0) != SQLITE_OK)
        throw std::runtime_error("cannot register the fixed-clock VFS");
}

struct Moment
{
    qint64 clockMicros;  // the program's clock
    qint64 sqliteMillis; // SQLite's, since the Unix epoch
};

struct Object
{
    QString type;
    QString name;
    QString sql;
};

struct Table
{
    QString name;
    QStringList columns; // the stored columns, rowid first where the table has one of its own
    std::vector<QStringList> rows; // quote() of each value
};

struct Made
{
    std::vector<Object> objects;             // in the order they were made
    std::vector<std::pair<QString, QStringList>> steps; // creator steps and the tables each first makes
    std::vector<Table> tables;               // every table with rows, in the order of objects
    std::vector<QStringList> sequence;       // sqlite_sequence (name, seq)
};

QStringList tableNames(SQLite::Database &db)
{
    QStringList names;
    sql::forEach(db,
                 QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND sql IS NOT NULL "
                                "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY rowid"),
                 {}, [&](const SQLite::Statement &row) { names << QString::fromUtf8(row.getColumn(0).getText()); });
    return names;
}

QString quoted(const QString &identifier)
{
    return QLatin1Char('"') + QString(identifier).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

Made runCreators(const Moment &moment)
{
    core::Clock::setNow(QDateTime::fromMSecsSinceEpoch(moment.clockMicros / 1000, Qt::UTC));
    fixedJulianMillis = moment.sqliteMillis + 210866760000000LL;
    QTemporaryDir folder;
    DatabaseService service(folder.path());
    SQLite::Database db(":memory:", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE, 0, fixedClockVfsName);
    Made made;
    QStringList seen;
    QString current;
    const auto closeStep = [&] {
        if (current.isEmpty())
            return;
        QStringList fresh;
        for (const QString &name : tableNames(db)) {
            if (!seen.contains(name)) {
                seen << name;
                fresh << name;
            }
        }
        made.steps.emplace_back(current, fresh);
    };
    service.setSchemaStepHook([&](const QString &next) {
        closeStep();
        current = next;
    });
    service._onConfigure(db);
    sql::transaction(db, [&] { service._onCreate(db); });
    closeStep();

    sql::forEach(db,
                 QStringLiteral("SELECT type, name, sql FROM sqlite_master WHERE sql IS NOT NULL "
                                "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY rowid"),
                 {}, [&](const SQLite::Statement &row) {
                     made.objects.push_back({QString::fromUtf8(row.getColumn(0).getText()),
                                             QString::fromUtf8(row.getColumn(1).getText()),
                                             QString::fromUtf8(row.getColumn(2).getText())});
                 });
    for (const Object &object : made.objects) {
        if (object.type != QLatin1String("table"))
            continue;
        Table table{object.name, {}, {}};
        bool hidden = false;
        sql::forEach(db, QStringLiteral("SELECT name, hidden FROM pragma_table_xinfo(?) ORDER BY cid"), {object.name},
                     [&](const SQLite::Statement &row) {
                         if (row.getColumn(1).getInt() != 0)
                             hidden = true;
                         else
                             table.columns << QString::fromUtf8(row.getColumn(0).getText());
                     });
        if (hidden)
            throw std::runtime_error("table " + object.name.toStdString() + " has hidden or generated columns");
        const bool withoutRowid = object.sql.contains(QRegularExpression(QStringLiteral("WITHOUT\\s+ROWID\\s*$"),
                                                                         QRegularExpression::CaseInsensitiveOption));
        if (!withoutRowid)
            table.columns.prepend(QStringLiteral("rowid"));
        QStringList values;
        for (const QString &column : table.columns)
            values << QStringLiteral("quote(%1)").arg(column == QLatin1String("rowid") ? column : quoted(column));
        sql::forEach(db,
                     QStringLiteral("SELECT %1 FROM %2%3")
                         .arg(values.join(QStringLiteral(", ")), quoted(object.name),
                              withoutRowid ? QString() : QStringLiteral(" ORDER BY rowid")),
                     {}, [&](const SQLite::Statement &row) {
                         QStringList cells;
                         for (int i = 0; i < row.getColumnCount(); ++i)
                             cells << QString::fromUtf8(row.getColumn(i).getText());
                         table.rows.push_back(cells);
                     });
        // A table with a rowid of its own names it among its columns already.
        if (!withoutRowid && table.columns.size() > 1) {
            const QString key = sql::scalar(db, QStringLiteral("SELECT name FROM pragma_table_info(?) WHERE pk = 1 "
                                                               "AND lower(type) = 'integer' AND (SELECT count(*) FROM "
                                                               "pragma_table_info(?) WHERE pk > 0) = 1"),
                                            {object.name, object.name})
                                    .toString();
            if (!key.isEmpty()) {
                table.columns.removeFirst();
                for (QStringList &row : table.rows)
                    row.removeFirst();
            }
        }
        if (!table.rows.empty())
            made.tables.push_back(table);
    }
    if (sql::tableExists(db, QStringLiteral("sqlite_sequence"))) {
        sql::forEach(db, QStringLiteral("SELECT quote(name), quote(seq) FROM sqlite_sequence ORDER BY rowid"), {},
                     [&](const SQLite::Statement &row) {
                         made.sequence.push_back({QString::fromUtf8(row.getColumn(0).getText()),
                                                  QString::fromUtf8(row.getColumn(1).getText())});
                     });
    }
    core::Clock::reset();
    return made;
}

// What a seeded value that differs from one run to the other is made of when the file is made.
struct Varying
{
    const char *made; // SQL put in the value's place
    std::function<QString(const Moment &)> literal; // the value it takes at the moment, as quote() gives it
};

QString sqlText(const QString &text)
{
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

QDateTime clockUtc(const Moment &m)
{
    return QDateTime::fromMSecsSinceEpoch(m.clockMicros / 1000, Qt::UTC);
}

QDateTime sqliteUtc(const Moment &m)
{
    return QDateTime::fromMSecsSinceEpoch(m.sqliteMillis, Qt::UTC);
}

const std::vector<Varying> &varyingKinds()
{
    static const std::vector<Varying> kinds{
        {":now_local", [](const Moment &m) { return sqlText(core::isoLocal(clockUtc(m).toLocalTime())); }},
        {":now_utc", [](const Moment &m) { return sqlText(core::isoUtc(clockUtc(m))); }},
        {":today", [](const Moment &m) { return sqlText(clockUtc(m).toLocalTime().date().toString(Qt::ISODate)); }},
        {"datetime('now')",
         [](const Moment &m) { return sqlText(sqliteUtc(m).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))); }},
        {"strftime('%Y-%m-%dT%H:%M:%fZ', 'now')",
         [](const Moment &m) { return sqlText(sqliteUtc(m).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ"))); }},
        {"date('now')", [](const Moment &m) { return sqlText(sqliteUtc(m).date().toString(Qt::ISODate)); }},
    };
    return kinds;
}

// The SQL that makes a value seen as `a` in the first run and `b` in the second.
QString varyingValue(const QString &a, const QString &b, const Moment &first, const Moment &second,
                     const QString &where)
{
    for (const Varying &kind : varyingKinds()) {
        if (kind.literal(first) == a && kind.literal(second) == b)
            return QString::fromLatin1(kind.made);
    }
    static const QRegularExpression lowerHex(QStringLiteral("^'([0-9a-f]{2})+'$"));
    static const QRegularExpression upperHex(QStringLiteral("^'([0-9A-F]{2})+'$"));
    if (a.size() == b.size() && a.size() > 10) {
        const int bytes = int(a.size() - 2) / 2;
        if (lowerHex.match(a).hasMatch() && lowerHex.match(b).hasMatch())
            return QStringLiteral("lower(hex(randomblob(%1)))").arg(bytes);
        if (upperHex.match(a).hasMatch() && upperHex.match(b).hasMatch())
            return QStringLiteral("hex(randomblob(%1))").arg(bytes);
    }
    throw std::runtime_error(QStringLiteral("%1 differs from one run of the creators to the next in a way the new "
                                            "file cannot make: %2 / %3")
                                 .arg(where, a, b)
                                 .toStdString());
}

void expect(bool condition, const QString &what)
{
    if (!condition)
        throw std::runtime_error(what.toStdString() + " differs from one run of the creators to the next");
}

// The script of a new file, in the sections new_file_tables::use reads.
QByteArray newFileScript(const Made &a, const Made &b, const Moment &first, const Moment &second)
{
    expect(a.objects.size() == b.objects.size(), QStringLiteral("the number of schema objects"));
    for (size_t i = 0; i < a.objects.size(); ++i)
        expect(a.objects[i].sql == b.objects[i].sql && a.objects[i].name == b.objects[i].name,
               QStringLiteral("schema object ") + a.objects[i].name);
    expect(a.steps == b.steps, QStringLiteral("the creator steps"));
    expect(a.tables.size() == b.tables.size(), QStringLiteral("the tables with rows"));

    QStringList out;
    QHash<QString, QString> tableSql;
    for (const Object &object : a.objects) {
        if (object.type == QLatin1String("table"))
            tableSql.insert(object.name, object.sql);
    }
    for (const auto &[step, tables] : a.steps) {
        out << QStringLiteral("-- step ") + step;
        for (const QString &table : tables)
            out << tableSql.value(table) + QLatin1Char(';');
    }
    out << QStringLiteral("-- rows");
    constexpr int rowsPerInsert = 50;
    for (size_t t = 0; t < a.tables.size(); ++t) {
        const Table &ta = a.tables[t];
        const Table &tb = b.tables[t];
        expect(ta.name == tb.name && ta.columns == tb.columns && ta.rows.size() == tb.rows.size(),
               QStringLiteral("the rows of ") + ta.name);
        QStringList columns;
        for (const QString &column : ta.columns)
            columns << (column == QLatin1String("rowid") ? column : quoted(column));
        const QString head = QStringLiteral("INSERT INTO %1(%2) VALUES").arg(quoted(ta.name), columns.join(QStringLiteral(", ")));
        QStringList values;
        const auto flush = [&] {
            if (!values.isEmpty())
                out << head + QLatin1Char('\n') + values.join(QStringLiteral(",\n")) + QLatin1Char(';');
            values.clear();
        };
        for (size_t r = 0; r < ta.rows.size(); ++r) {
            QStringList cells;
            for (qsizetype c = 0; c < ta.rows[r].size(); ++c) {
                const QString &va = ta.rows[r][c];
                const QString &vb = tb.rows[r][c];
                cells << (va == vb ? va
                                   : varyingValue(va, vb, first, second,
                                                  QStringLiteral("%1.%2").arg(ta.name, ta.columns[c])));
            }
            values << QLatin1Char('(') + cells.join(QStringLiteral(", ")) + QLatin1Char(')');
            if (values.size() == rowsPerInsert)
                flush();
        }
        flush();
    }
    expect(a.sequence == b.sequence, QStringLiteral("sqlite_sequence"));
    if (!a.sequence.empty()) {
        QStringList values;
        for (const QStringList &row : a.sequence)
            values << QLatin1Char('(') + row.join(QStringLiteral(", ")) + QLatin1Char(')');
        out << QStringLiteral("DELETE FROM sqlite_sequence;");
        out << QStringLiteral("INSERT INTO sqlite_sequence(name, seq) VALUES\n") + values.join(QStringLiteral(",\n"))
                + QLatin1Char(';');
    }
    out << QStringLiteral("-- objects");
    for (const Object &object : a.objects) {
        if (object.type != QLatin1String("table"))
            out << object.sql + QLatin1Char(';');
    }
    QByteArray script;
    for (const QString &line : out) {
        const QByteArray bytes = line.toUtf8();
        // A section mark is a line of its own; no statement may hold one.
        if (!line.startsWith(QLatin1String("-- ")) && bytes.contains("\n-- "))
            throw std::runtime_error("a statement holds a line that reads as a section mark");
        script += bytes + '\n';
    }
    return script;
}

// The source: the script in pieces of a few kilobytes each (some compilers limit the size of one
// string literal), cut between UTF-8 sequences.
QByteArray generatedSource(const QByteArray &script)
{
    const QByteArray delimiter = "zelto_schema";
    if (script.contains(")" + delimiter + '"'))
        throw std::runtime_error("the schema holds the raw-string delimiter");
    QByteArray pieces;
    constexpr qsizetype pieceSize = 8000;
    for (qsizetype at = 0; at < script.size();) {
        qsizetype end = std::min(script.size(), at + pieceSize);
        while (end < script.size() && (uchar(script[end]) & 0xc0) == 0x80)
            --end;
        pieces += "    R\"" + delimiter + "(" + script.mid(at, end - at) + ")" + delimiter + "\",\n";
        at = end;
    }
    return QByteArray("// Generated at build time from the schema creators; do not edit.\n"
                      "#include \"services/database/new_file_tables.h\"\n"
                      "\n"
                      "#include <string>\n"
                      "\n"
                      "namespace new_file_tables {\n\n"
                      "namespace {\n\n"
                      "const char *const pieces[] = {\n")
        + pieces
        + "};\n\n"
          "} // namespace\n\n"
          "const char *script()\n{\n"
          "    static const std::string whole = [] {\n"
          "        std::string text;\n"
          "        for (const char *piece : pieces)\n"
          "            text += piece;\n"
          "        return text;\n"
          "    }();\n"
          "    return whole.c_str();\n}\n\n"
          "void install()\n{\n    useScriptOf(&script);\n}\n\n"
          "} // namespace new_file_tables\n";
}

} // namespace

int main(int argc, char **argv)
{
    // Local time differs from UTC here, so that a local time is not taken for a UTC one.
    qputenv("TZ", "XYZ-3");
    QCoreApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.cpp\n", argv[0]);
        return 2;
    }
    try {
        registerFixedClockVfs();
        // Moments on other days, months and years, with milliseconds.
        const Moment first{1928030706789000LL, 2049876543210LL};
        const Moment second{1991234567891000LL, 2103456789012LL};
        const Made a = runCreators(first);
        const Made b = runCreators(second);
        const QByteArray source = generatedSource(newFileScript(a, b, first, second));
        QFile existing(QString::fromLocal8Bit(argv[1]));
        if (existing.open(QIODevice::ReadOnly) && existing.readAll() == source)
            return 0; // unchanged: nothing that includes it is rebuilt
        existing.close();
        QSaveFile output(QString::fromLocal8Bit(argv[1]));
        if (!output.open(QIODevice::WriteOnly) || output.write(source) != source.size() || !output.commit()) {
            std::fprintf(stderr, "cannot write %s\n", argv[1]);
            return 1;
        }
    } catch (const std::exception &error) {
        std::fprintf(stderr, "new file schema: %s\n", error.what());
        return 1;
    }
    return 0;
}
