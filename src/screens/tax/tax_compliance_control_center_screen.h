#pragma once

#include "screens/common/centre_frame.h"
#include "services/tax/tax_compliance_service.h"

#include <QColor>
#include <QList>
#include <QPointer>
#include <QVariantMap>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QDialog;
class QPushButton;
class QResizeEvent;

// Home-shell page 28: tax snapshots and e-invoices, rates and tax profiles, fiscal notes, tax
// returns and the tax audit trail. The page reads everything at once; every write runs through
// run(): one action at a time, then the page is read again and the outcome shown in a message bar.
class TaxComplianceControlCenterScreen : public CentreFrame
{
    Q_OBJECT

public:
    explicit TaxComplianceControlCenterScreen(AppState &state, QWidget *parent = nullptr);

    TaxComplianceService &service() { return m_service; }

    // The percent mark of the rate figures.
    static constexpr char16_t percentGlyph = 0xeb58;

    // Display helpers (public for tests).
    static QColor statusColor(const QString &status);
    // Text colour for a solid background of that colour.
    static QColor readableOn(const QColor &color);
    // A number or nothing as a real (nothing and non-numbers count as 0).
    static double n(const QVariant &value);
    // A number or nothing as a whole number, the fraction dropped (nothing counts as 0).
    static qint64 id(const QVariant &value);
    // The trimmed owner name, or "ZELTO Zuzozuva".
    QString actor() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    Read reading() override;
    QWidget *makeHero() override;
    void rowsLanded() override;
    bool drawsInPlace() const override { return true; }

private:
    // The place of the "Rates & profiles" tab among the tabs.
    static constexpr int profilesTabIndex = 1;

    // -- page (tax_compliance_control_center_screen.cpp) --
    // Runs one write. The action returns false when the user called it off midway (a cancelled
    // save dialog): nothing is reloaded and no message is shown. Returns whether it succeeded.
    bool runUnlessCancelled(const std::function<bool()> &action, const QString &success);
    bool run(const std::function<void()> &action, const QString &success);
    void message(const QString &text, bool error = false);
    void failure(const std::exception &error);
    // Four-language text of the interface language.
    // A word the tax records store (a status, a direction, an audit action, a seeded note) in the
    // page's language; other languages and unknown words show it as stored.
    QString storedWord(const QString &word) const;
    QString money(const QVariant &value) const;
    // The text laid out as a paragraph of the interface language's direction.
    QString para(const QString &text) const;
    static QString amount(const QVariant &value, const QVariant &currency);
    // Hands the bytes to the save dialog under the file name; false when the user cancelled.
    bool saveExport(const QByteArray &bytes, const QString &fileName, const QString &extension);

    // Builders. Each part shows the rows as they stand each time the page is shown anew; a text
    // given as Kurdish is translated then.
    using Words = std::function<QString()>;
    static Words kurdish(const QString &text);
    static Words fixed(const QString &text);
    QWidget *scrollBody(const QList<QWidget *> &children);
    QWidget *sectionHeader(const QString &title, Words subtitle, const QList<QWidget *> &actions = {});
    QWidget *sectionHeader(const QString &title, const QString &subtitle, const QList<QWidget *> &actions = {});
    QWidget *empty(const QString &message);
    QWidget *chip(Words label, std::function<QColor()> color);
    struct Card
    {
        char16_t icon = 0;
        QColor color;
        QString title;
        QString subtitle;
    };
    QWidget *card(std::function<Card()> describe, QWidget *trailing = nullptr, QWidget *below = nullptr);
    QWidget *trailingAmount(Words amount, Words status);
    QPushButton *action(char16_t icon, Words label, std::function<void()> onPress, const char *objectName,
                        bool filled = false);
    QPushButton *action(char16_t icon, const QString &labelKurdish, std::function<void()> onPress, const char *objectName,
                        bool filled = false);
    // A modal form: the content over Cancel and the confirm button, which runs `save` with the form
    // still open; a refused save keeps the form and what was typed. True when a save went through.
    bool form(QDialog &dialog, QWidget *content, const QString &title, const QString &confirm, int width,
              const std::function<bool()> &save);

    // -- overview (tax_overview_tab.cpp) --
    QWidget *overviewTab();

    // -- documents and e-invoices (tax_documents_tab.cpp) --
    QWidget *documentsTab();
    QWidget *documentCard(const HeldRow &row);
    QWidget *eInvoiceCard(const HeldRow &row);
    void pickSource(bool sale);
    // Captures a sale invoice (sale) or a purchase again: an open draft of it is replaced.
    void capture(bool sale, qint64 sourceId);
    void shareDocumentPdf(const Row &row);
    void generateAndSave(const Row &row, const QString &format);
    void saveEInvoice(qint64 eInvoiceId);

    // -- rates and profiles (tax_profiles_tab.cpp, tax_profile_dialogs.cpp) --
    QWidget *profilesTab();
    void addRate();
    void businessProfile();
    void addExemption();
    void partyProfile(const QString &partyType);
    void productProfile();

    // -- notes, returns and audit (tax_notes_returns_tabs.cpp) --
    QWidget *notesTab();
    QWidget *returnsAuditTab();
    QWidget *returnCard(const HeldRow &row);
    void createNote();
    void finalizeNote(const Row &row);
    void createReturn();
    void markFiled(const Row &row);
    void shareReturnPdf(const Row &row);
    void saveReturnJson(const Row &row);

    TaxComplianceService m_service;
    // The overview tiles stand in four columns from 1100 wide, else in two.
    bool m_wide = false;

    // The rows of the last read, in the order the read lists them.
    struct Lists
    {
        QVariantMap dashboard;
        Rows jurisdictions;
        Rows taxCodes;
        Rows taxRates;
        Rows exemptions;
        Rows documents;
        Rows eInvoices;
        Rows notes;
        Rows returns;
        Rows auditEvents;
    };
    Lists m_lists;
};
