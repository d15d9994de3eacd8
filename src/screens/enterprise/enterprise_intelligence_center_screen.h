#pragma once

#include "screens/common/centre_frame.h"
#include "services/enterprise/enterprise_intelligence_service.h"
#include "services/enterprise/recurring_document_service.h"
#include "services/erp/erp_service.h"

#include <QList>
#include <QPointer>
#include <QVariantMap>
#include <QWidget>

#include <functional>
#include <optional>

class QGridLayout;
class QLabel;
class QPushButton;

// Home-shell page 37: companies and branches that scope the data, roles and users, recurring
// documents and projects, customer portal tokens and webhooks, and the risk scan, cash-flow
// forecast and questions to the business's own figures.
class EnterpriseIntelligenceCenterScreen : public CentreFrame
{
    Q_OBJECT

public:
    explicit EnterpriseIntelligenceCenterScreen(AppState &state, QWidget *parent = nullptr);

    int metricColumns() const { return m_metricColumns; }
    std::optional<qint64> selectedCompanyId() const { return m_selectedCompanyId; }
    std::optional<qint64> selectedBranchId() const { return m_selectedBranchId; }

    // The text as the answer bar shows it.
    static QString answerText(const QList<std::pair<QString, QVariant>> &answer);
    // A line of fields separated by "|" as a hint of what to type: each field kept whole and the
    // fields in the order they are read from the typed line, from the side the page starts.
    static QString fieldOrderLine(const QString &fields, bool rightToLeft);

protected:
    void resizeEvent(QResizeEvent *event) override;
    Read reading() override;
    QWidget *makeHero() override;
    void rowsLanded() override;
    bool drawsInPlace() const override { return true; }
    bool keepsRowsWhenReadFails() const override { return true; }

private:
    void placeMetrics();
    void message(const QString &text, bool error = false);
    void fail(const std::exception &error);
    // Runs one write of the page: a failure is shown and nothing else happens; after a success
    // the page reads its lists again and says what `done` tells, if anything. Returns whether the
    // write went through.
    bool perform(const std::function<void()> &write, const std::function<QString()> &done = {});
    bool perform(const std::function<void()> &write, const QString &done);
    // Asks for a text in a prompt that stays open until `save` takes it (returns true) or the owner
    // cancels: a refusal keeps the prompt and what was typed. Returns whether it was saved.
    bool askText(const QString &title, const QString &label, const std::function<bool(const QString &)> &save);
    // Two texts typed as "first | rest"; typed without the bar, the prompt says so and stays.
    bool askPair(const QString &title, const QString &label,
                 const std::function<bool(const QString &, const QString &)> &save);
    // Says on the open prompt that what was typed does not have the form asked for.
    void refuseForm();
    // The manager approval of a sensitive action; none when the owner cancelled the prompt.
    std::optional<std::function<bool()>> managerApproval();
    QString roleName(const Row &role) const;

    QWidget *header();
    QWidget *metrics();
    QWidget *panel(const QList<QWidget *> &parts);
    // The parts of the page are made once; a Live text is asked again each time the page is shown
    // anew (a switch, a read), so it follows the language and the rows.
    using Live = std::function<QString()>;
    static QLabel *liveText(Live text, QWidget *parent = nullptr);
    QWidget *title(Live text);
    QWidget *note(Live text, const QColor &color, bool bold = false);
    QWidget *listRow(char16_t icon, const QColor &color, Live title, Live subtitle,
                     const QList<QWidget *> &trailing = {});
    QPushButton *button(char16_t icon, Live label, const char *objectName, std::function<void()> onPress,
                        bool filled = false);

    // Organizations and Controls.
    QWidget *organizations();
    QWidget *controls();
    QWidget *roleChip(const Row &role);
    void activateScope();
    void addCompany();
    void addBranch();
    void createUser();
    // Planning.
    QWidget *planning();
    void createRecurringTemplate();
    bool saveRecurringTemplate(const QString &answer);
    void generateRecurringDue();
    void reviewRecurring(const Row &occurrence, bool approve);
    void createProject();
    // Portal & API and Intelligence.
    QWidget *portal();
    void issuePortalToken();
    void registerWebhook();
    QWidget *intelligence();
    void runRiskScan();
    void forecastCashflow();
    void askBusiness();

    EnterpriseIntelligenceService m_enterprise;
    ErpService m_erp;
    EnterpriseIntelligenceService m_scopeReader;
    RecurringDocumentService m_recurring;

    // The rows of the last read, in the order the read lists them.
    struct Lists
    {
        QList<std::pair<QString, QVariant>> dashboard;
        Rows companies;
        Rows branches;
        Rows roles;
        Rows users;
        Rows projects;
        Rows insights;
        Rows aging;
        Rows templates;
        Rows occurrences;
    };
    Lists m_lists;
    std::optional<qint64> m_selectedCompanyId;
    std::optional<qint64> m_selectedBranchId;
    int m_metricColumns = 4;

    QGridLayout *m_metricGrid = nullptr;
    QList<QPointer<QWidget>> m_metricTiles;
};
