#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>

class DatabaseService;
class GlobalizationService;
namespace core {
class JsonValue;
}

enum class ProductionCheckStatus { ready, warning, blocker };

// One check's outcome: its code, status and a short machine-readable figure.
struct ProductionReadinessCheck
{
    QString code;
    ProductionCheckStatus status = ProductionCheckStatus::blocker;
    QString metric;

    static QString statusName(ProductionCheckStatus status);
    core::JsonValue toJson() const;
};

struct ProductionReadinessReport
{
    QDateTime generatedAt; // local time
    QList<ProductionReadinessCheck> checks;

    int readyCount() const { return count(ProductionCheckStatus::ready); }
    int warningCount() const { return count(ProductionCheckStatus::warning); }
    int blockerCount() const { return count(ProductionCheckStatus::blocker); }
    bool productionReady() const { return blockerCount() == 0; }
    // The readiness evidence, keys in their fixed order.
    core::JsonValue toJson() const;

private:
    int count(ProductionCheckStatus status) const;
};

// The on-demand self-examination of the installation: twenty checks, always in the same order.
// It rebuilds the system journal and records an integrity run (check 4) and runs the backup
// export's own guards (check 12); nothing else is written.
class ProductionReadinessService
{
public:
    ProductionReadinessService() = default;

    static constexpr double minimumFontBytes = 100000;
    static const QStringList &codes();

    ProductionReadinessReport run(DatabaseService &database, GlobalizationService &globalization, const QString &ownerEmail,
                                  const QString &shopName) const;

private:
    // Runs one check; any failure of it becomes a blocker with the metric "error".
    static void _capture(QList<ProductionReadinessCheck> &checks, const QString &code,
                         const std::function<ProductionReadinessCheck()> &check);
};
