// Writes the CREATE TABLE statements of a database file at the current schema version into a C++
// source, each as it stands at the end of the creator step that first makes it. It runs the schema creators once
// on a database of its own and reads back what they left in sqlite_master, so the creators stay the
// one description of the schema.
#include "services/database/database_service.h"
#include "services/database/sql.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {

const char *const delimiter = "zelto_tables";

QByteArray generatedSource(const QStringList &lines)
{
    QByteArray script;
    for (const QString &line : lines)
        script += line.toUtf8() + "\n";
    if (script.contains(QByteArray(")") + delimiter + '"'))
        throw std::runtime_error("a table definition holds the raw-string delimiter");
    return QByteArray("// Generated at build time from the schema creators; do not edit.\n"
                      "#include \"services/database/new_file_tables.h\"\n"
                      "\n"
                      "namespace new_file_tables {\n\n"
                      "const char *script()\n{\n    return R\"")
        + delimiter + "(\n" + script + ")" + delimiter
        + "\";\n}\n\n"
          "void install()\n{\n    use(script());\n}\n\n"
          "} // namespace new_file_tables\n";
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.cpp\n", argv[0]);
        return 2;
    }
    try {
        QTemporaryDir folder;
        DatabaseService service(folder.path());
        SQLite::Database db(":memory:", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        const auto tableNames = [&] {
            QStringList names;
            sql::forEach(db,
                         QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND sql IS NOT NULL "
                                        "AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY rowid"),
                         {}, [&](const SQLite::Statement &row) { names << QString::fromUtf8(row.getColumn(0).getText()); });
            return names;
        };
        // Each table as it stands at the end of the creator step that first makes it: a new file
        // gets it so right before that step, and every later step finds the same tables and
        // columns as when the creators build the file alone (a column a later step adds is still
        // added by that step).
        QStringList seen;
        QStringList lines;
        QString current;
        const auto closeStep = [&] {
            bool headed = false;
            for (const QString &name : tableNames()) {
                if (seen.contains(name))
                    continue;
                seen << name;
                if (!headed)
                    lines << QStringLiteral("-- step ") + current;
                headed = true;
                lines << sql::scalar(db, QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?"),
                                     {name})
                                 .toString()
                             + QLatin1Char(';');
            }
        };
        service.setSchemaStepHook([&](const QString &next) {
            closeStep();
            current = next;
        });
        service._onConfigure(db);
        sql::transaction(db, [&] { service._onCreate(db); });
        closeStep();
        const QByteArray source = generatedSource(lines);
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
        std::fprintf(stderr, "new file tables: %s\n", error.what());
        return 1;
    }
    return 0;
}
