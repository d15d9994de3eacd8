#pragma once

#include "state/app_state.h"
#include "services/database/change_journal.h"

#include <QList>
#include <QVariant>

// Sort keys of the lists kept in "date DESC, id DESC" order, parallel to the lists, and the mark
// of the change journal at the last read.
struct AppState::RecordIndex
{
    ChangeJournal::Mark mark;
    const void *connection = nullptr;
    qint64 dataVersion = -1;
    QList<QVariant> paymentDates;
    QList<QVariant> creditNoteDates;
    QList<QVariant> supplierPaymentDates;
    QList<QVariant> contractDates;
};
