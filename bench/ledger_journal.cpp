// The ledger of a data folder as a whole process, for bench/ledger_compare.sh:
//   ledger_journal cache               the folder of the generated large database
//   ledger_journal export DIR FILE     brings the ledger up to date and writes its journals in the
//                                      plain-text journal format of ledger-cli
//   ledger_journal balance DIR         opens, rebuilds the whole ledger and prints the trial balance
// Balances are printed one account a line, "L:<code> <debit less credit>", in the file's minor unit.

#include "services/database/database_service.h"
#include "services/database/sql.h"
#include "support/large_database.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <SQLiteCpp/Statement.h>

#include <cstdio>
#include <string>

namespace {

int minorUnit(SQLite::Database &db)
{
    return sql::scalar(db, QStringLiteral("SELECT COALESCE(MAX(minor_unit), 0) FROM accounting_journal_lines")).toInt();
}

std::string amountText(qint64 minor, int decimals)
{
    const bool negative = minor < 0;
    const unsigned long long value = negative ? 0ULL - static_cast<unsigned long long>(minor)
                                              : static_cast<unsigned long long>(minor);
    std::string digits = std::to_string(value);
    if (decimals > 0) {
        if (digits.size() <= size_t(decimals))
            digits.insert(0, size_t(decimals) + 1 - digits.size(), '0');
        digits.insert(digits.size() - size_t(decimals), 1, '.');
    }
    return negative ? "-" + digits : digits;
}

// A payee line keeps no line break and no comment mark of the format.
std::string payeeText(const char *text)
{
    std::string out;
    for (const char *c = text; *c; ++c)
        out += (*c == '\n' || *c == '\r' || *c == ';' || *c == '\t') ? ' ' : *c;
    return out;
}

int exportJournal(DatabaseService &service, const QString &path)
{
    service.ensureAccountingLedgerCurrent();
    SQLite::Database &db = service.database();
    const int decimals = minorUnit(db);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 1;
    }
    std::string out;
    out.reserve(1 << 20);
    qint64 current = -1;
    SQLite::Statement lines(db, "SELECT j.id, substr(j.entry_date, 1, 10), j.entry_no, j.source_type, "
                                "COALESCE(j.source_no, ''), l.account_code, l.debit_minor - l.credit_minor "
                                "FROM accounting_journal j JOIN accounting_journal_lines l ON l.journal_id = j.id "
                                "ORDER BY j.entry_date, j.id, l.id");
    while (lines.executeStep()) {
        const qint64 journal = lines.getColumn(0).getInt64();
        if (journal != current) {
            out += '\n';
            out += lines.getColumn(1).getText();
            out += ' ';
            out += payeeText(lines.getColumn(2).getText());
            out += ' ';
            out += payeeText(lines.getColumn(3).getText());
            out += ' ';
            out += payeeText(lines.getColumn(4).getText());
            out += '\n';
            current = journal;
        }
        out += "    L:";
        out += lines.getColumn(5).getText();
        out += "  ";
        out += amountText(lines.getColumn(6).getInt64(), decimals);
        out += '\n';
        if (out.size() > (1 << 20) - 4096) {
            file.write(out.data(), qint64(out.size()));
            out.clear();
        }
    }
    file.write(out.data(), qint64(out.size()));
    return 0;
}

int printBalance(DatabaseService &service)
{
    service.synchronizeAccountingLedger();
    SQLite::Database &db = service.database();
    const int decimals = minorUnit(db);
    const qint64 factor = [&] {
        qint64 f = 1;
        for (int i = 0; i < decimals; ++i)
            f *= 10;
        return f;
    }();
    for (const QVariantMap &row : service.getTrialBalance()) {
        const qint64 minor = qRound64(row.value(QStringLiteral("balance")).toDouble() * double(factor));
        if (minor == 0)
            continue;
        std::printf("L:%s %s\n", qPrintable(row.value(QStringLiteral("code")).toString()),
                    amountText(minor, decimals).c_str());
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const QStringList args = application.arguments();
    const QString mode = args.value(1);
    if (mode == QLatin1String("cache")) {
        const QString root = qEnvironmentVariable("ZELTO_BENCH_CACHE", QDir::tempPath());
        std::printf("%s\n", qPrintable(QDir(root).filePath(QStringLiteral("zelto_large_database_")
                                                           + bench::LargeDatabaseScale::fromEnvironment().label())));
        return 0;
    }
    if (mode == QLatin1String("generate")) {
        bench::LargeDatabase made; // builds the cached database when it is missing
        return 0;
    }
    if ((mode == QLatin1String("export") && args.size() == 4) || (mode == QLatin1String("balance") && args.size() == 3)) {
        try {
            DatabaseService service(args.value(2));
            // Opened as the program opens a file: the file's check runs beside the work, and the
            // rebuild's commit waits for its verdict.
            service.setIntegrityCheckAside(true);
            return mode == QLatin1String("export") ? exportJournal(service, args.value(3)) : printBalance(service);
        } catch (const std::exception &error) {
            std::fprintf(stderr, "%s\n", error.what());
            return 1;
        }
    }
    std::fprintf(stderr, "usage: ledger_journal cache | generate | export DIR FILE | balance DIR\n");
    return 2;
}
