#pragma once

#include "services/backup/production_readiness_service.h"

#include <QWidget>

#include <functional>
#include <optional>

class AppState;
class QGridLayout;
class QVBoxLayout;

// Home-shell page 36: runs the production readiness audit when it opens and shows a summary with
// counts, one card per check and the centres where blockers are resolved.
class ProductionReadinessScreen : public QWidget
{
    Q_OBJECT

public:
    explicit ProductionReadinessScreen(AppState &state, std::function<void(int)> openPage, QWidget *parent = nullptr);

    void openPageRequested(int page)
    {
        if (m_openPage)
            m_openPage(page);
    }

    // Runs the audit again (the refresh buttons and F5).
    void _run();
    // Copies the evidence JSON of the last report; nothing without one.
    void _copyEvidence();

    bool running() const { return m_running; }
    bool failed() const { return m_failed; }
    const std::optional<ProductionReadinessReport> &report() const { return m_report; }

    // Cards per row for the width available to the grid.
    static int columnsForWidth(int width);
    // The title and the detail line of a check in a language.
    static QString checkTitle(const QString &code, const QString &language);
    static QString checkDetail(const ProductionReadinessCheck &check, const QString &language);

protected:
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString t(const QString &ku, const QString &ar, const QString &fa, const QString &en, const QString &tr = {}) const;
    void render();
    QWidget *summary();
    QWidget *card(const ProductionReadinessCheck &check);
    QWidget *completionPaths();
    void layoutCards();
    // The width the card grid has: the scrolled column's, less its margins.
    int gridWidth() const;

    AppState &m_state;
    std::function<void(int)> m_openPage;
    const ProductionReadinessService m_service;
    std::optional<ProductionReadinessReport> m_report;
    bool m_running = true;
    bool m_failed = false;
    QVBoxLayout *m_column = nullptr;
    QGridLayout *m_grid = nullptr;
    QList<QWidget *> m_cards;
    int m_columns = 0;
};
