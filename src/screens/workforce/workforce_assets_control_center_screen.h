#pragma once

#include "screens/common/centre_frame.h"
#include "services/workforce/workforce_asset_service.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QVariantMap>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>

class QLabel;
class QPushButton;

// One input of the centre's form dialog: a text line, a text area, or a choice when options are
// given (value to label, in order).
struct _PhaseFourField
{
    QString key = {};
    QString label = {};
    QString initial = {};
    bool required = false;
    bool numeric = false;
    bool multiline = false;
    std::optional<QList<std::pair<QString, QString>>> options = std::nullopt;
};

// Home-shell page 27: employees, attendance and leave, payroll and fixed assets. Every write runs
// through run(): one action at a time, then the centre's lists are read again and the outcome is
// shown in a message bar.
class WorkforceAssetsControlCenterScreen : public CentreFrame
{
    Q_OBJECT

public:
    using Options = QList<std::pair<QString, QString>>;

    explicit WorkforceAssetsControlCenterScreen(AppState &state, QWidget *parent = nullptr);

    // Shared pieces (public for tests).
    static QColor statusColor(const QString &status);
    // A date typed as YYYY-MM-DD, with or without a time; anything else is a format error.
    static QDateTime parseDate(const QString &text);
    // A number typed with a point and nothing else; anything else is a format error.
    static double parseNumber(const QString &text);
    // The owner name, or "ZELTO Zuzozuva" when it is blank.
    QString actor() const;
    Options walletOptions() const;
    Options employeeOptions() const;
    // The shown name of a stored word (status, type, kind) in the interface language.
    QString word(const QString &stored) const;

    // The form dialog. Its save button hands the entered values by key to `save` with the dialog
    // still open; a refused save keeps the dialog and what was typed. Returns whether a save went
    // through (false when cancelled). `action` names the save button.
    using Save = std::function<bool(const QMap<QString, QString> &values)>;
    bool form(const QString &title, const QList<_PhaseFourField> &fields, const Save &save);
    bool form(const QString &title, const QList<_PhaseFourField> &fields, const QString &action, const Save &save);
    bool confirm(const QString &title, const QString &message);
    // Runs one action; with reloadApp the application state is reloaded after it.
    // Returns whether the action went through.
    bool run(const std::function<void()> &action, const QString &message, bool reloadApp = false);

protected:
    Read reading() override;
    QWidget *makeHero() override;
    bool drawsInPlace() const override { return true; }
    // Every read that lands (the first, a refresh, one after an action) opens the first tab.
    void rowsLanded() override;

private:
    QString money(const QVariant &value) const;
    static QString today();
    static qint64 id(const QVariant &value);
    static double n(const QVariant &value);
    // Asks for the manager PIN when one is set; false when the user cancelled.
    bool managerApproval(WorkforceAssetService::ManagerCheck &check);
    void showMessage(const QString &text);

    // Builders: every part shows the rows anew with the page; a text given as Kurdish is
    // translated then.
    using Words = std::function<QString()>;
    QWidget *metric(char16_t icon, const QColor &color, const QString &label, Words value);
    QWidget *scroll(const QList<QWidget *> &children);
    QWidget *section(const QString &title, const QString &subtitle, const QList<QWidget *> &children);
    QWidget *control(char16_t icon, const QColor &color, const QString &text);
    QWidget *empty(const QString &text);
    QWidget *statusChip(Words status);
    // A list row: leading icon, bold title, grey subtitle (none without one) and trailing widgets.
    QWidget *listRow(QWidget *leading, Words title, Words subtitle, const QList<QWidget *> &trailing = {});
    static QLabel *rowGlyph(char16_t icon, std::function<QColor()> color);
    // Widgets made anew by `make` whenever `state` gives another answer.
    QWidget *stateBox(Words state, std::function<QList<QWidget *>()> make);
    // The button is enabled, and follows the busy state, only while `allowed` holds.
    void enableWhen(QPushButton *button, std::function<bool()> allowed);
    static QLabel *boldLabelFor(Words text);
    QPushButton *button(const QString &labelKurdish, std::function<void()> onPress, bool filled, const char *objectName,
                        char16_t icon = 0);
    QPushButton *iconButton(char16_t icon, const QColor &color, Words tooltip, std::function<void()> onPress,
                            const char *objectName);
    QWidget *buttonRow(const QList<QWidget *> &buttons);

    // Tabs.
    QWidget *workforceTab();
    QWidget *timeLeaveTab();
    QWidget *payrollTab();
    QWidget *assetsTab();
    QWidget *controlTab();

    // Workforce forms.
    void addDepartment();
    void addEmployee();
    void addAdvance();
    // Time and leave.
    void recordAttendance();
    void requestLeave();
    void decideLeave(const Row &request, bool approve);
    // Payroll.
    QWidget *periodCard(const HeldRow &period);
    QWidget *slipTile(const HeldRow &slip);
    void addPayrollPeriod();
    void addComponent();
    void assignComponent();
    void confirmPostPayroll(const Row &period);
    void paySlip(const Row &slip);
    void payslipPdf(const Row &slip);
    // Fixed assets.
    QWidget *assetCard(const HeldRow &asset);
    void addAssetCategory();
    void addAsset();
    void assignAsset(const Row &asset);
    void scheduleMaintenance(const Row &asset);
    void completeMaintenance(const Row &order);
    void runDepreciation();
    void confirmPostDepreciation(const Row &run);
    void voidDepreciation(const Row &run);
    void disposeAsset(const Row &asset);
    void assetRegisterPdf();

    std::optional<WorkforceAssetService> m_serviceStore;
    WorkforceAssetService &service();

    // The rows of the last read, in the order the read lists them.
    struct Lists
    {
        QVariantMap dashboard;
        Rows departments;
        Rows employees;
        Rows attendance;
        Rows leaveRequests;
        Rows payrollComponents;
        Rows advances;
        Rows payrollPeriods;
        Rows payrollSlips;
        Rows assetCategories;
        Rows assets;
        Rows maintenance;
        Rows depreciationRuns;
        Rows events;
    };
    Lists m_lists;
};
