/*
 * Declares the ledger widget: its setters change the type, party or currency and reload, its
 * getters expose the last result, and its private steps refill, load and redraw.
 */
#pragma once

#include "services/erp/erp_service.h"

#include <QVariantMap>
#include <QWidget>

#include <optional>

class AppState;
class QButtonGroup;
class QComboBox;
class QLabel;
class QProgressBar;
class QVBoxLayout;

// The running account of one customer or one supplier in one currency, newest first, with the
// debit and credit totals and the closing balance. Reads the ERP statements; changes nothing.
class SubsidiaryLedgerScreen : public QWidget
{
    Q_OBJECT

public:
    explicit SubsidiaryLedgerScreen(AppState &state, QWidget *parent = nullptr);

    QString partyType() const { return m_partyType; }
    std::optional<qint64> selectedParty() const { return m_party; }
    QString currency() const { return m_currency; }
    // Refers to the live list, so its content changes with the next load or change of type.
    const QList<QVariantMap> &rows() const { return m_rows; }
    QString lastError() const { return m_error; }

    void setPartyType(const QString &type);
    void selectParty(qint64 id);
    void setCurrency(const QString &currency);

private:
    void selectFirst();
    void load();
    void rebuild();
    QString money(double value) const;
    QString pick(const QString &ku, const QString &ar, const QString &fa, const QString &en,
                 const QString &tr = {}) const;

    AppState &m_state;
    ErpService m_erp;
    QString m_partyType = QStringLiteral("customer");
    // Empty when the chosen type has no parties; load() then does nothing.
    std::optional<qint64> m_party;
    QString m_currency;
    bool m_loading = false;
    QString m_error;
    QList<QVariantMap> m_rows;

    QComboBox *m_parties = nullptr;
    QComboBox *m_currencies = nullptr;
    QProgressBar *m_progress = nullptr;
    QLabel *m_partyLabel = nullptr;
    QLabel *m_debit = nullptr;
    QLabel *m_credit = nullptr;
    QLabel *m_balance = nullptr;
    QVBoxLayout *m_body = nullptr;
    // True while selectFirst() refills the party box, so that the box's index signals are ignored.
    bool m_filling = false;
};
