/*
 * Declares the in-memory form of one admin action row, with defaults that match the fallbacks its
 * reader passes.
 */
#pragma once

#include "models/record_reader.h"

// A row of admin_action_log without its hash-chain columns.
struct AdminActionLogRecord
{
    records::OptionalId id;
    QString entityType;
    // Unlike id, this has no unset state: 0 is also the fallback.
    qint64 entityId = 0;
    QString entityNo;
    QString action;
    QString reason;
    QString note;
    QString actor;
    double cashEffect = 0;
    double stockEffect = 0;
    QString metadataJson = QStringLiteral("{}");
    QDateTime createdAt;

    static AdminActionLogRecord fromMap(const QVariantMap &row);
    QVariantMap toMap() const;
    bool operator==(const AdminActionLogRecord &) const = default;
};
