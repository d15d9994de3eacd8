#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariantMap>

class DatabaseService;

// The dashboard's figures that follow the ledger and the open documents, read without passing over
// the whole history (ledger_statements.cpp).
namespace executive_figures {

// The part of DatabaseService::getTotals that the ledger, the kept wallet sums and the journals of
// the last days give (cogs, profit, today's and the week's figures, wallets): a few indexed reads.
// The rest of the totals sums the record tables; the application state sums its lists instead.
QMap<QString, double> ledgerTotals(DatabaseService &database);

// The executive snapshot's figures without its integrity run (kept totals and indexed reads, one
// pass over the open documents): its integrity keys tell the verdict of the last recorded run
// until the run of this snapshot is put in with setIntegrity.
QVariantMap snapshotFigures(DatabaseService &database);

// Sets the integrity keys of a snapshot (ledger_balanced, integrity_issue_count,
// commercial_controls_passed, daily_close_ready) from the issues of a run.
void setIntegrity(QVariantMap &snapshot, const QStringList &issues);

} // namespace executive_figures
