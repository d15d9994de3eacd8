#include "screens/aftersales/after_sales_control_center_screen.h"

#include "services/database/sql.h"
#include "support/access_screen_fixture.h"
#include "support/screen_checks.h"
#include "widgets/message_bar.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QtTest/QTest>

#include <gtest/gtest.h>

namespace {

class AfterSalesCentreTest : public ::testing::Test, public AccessScreenFixture
{
protected:
    SQLite::Database &raw() { return folder.database().database(); }

    std::unique_ptr<AfterSalesControlCenterScreen> openPage()
    {
        state.reload();
        auto screen = std::make_unique<AfterSalesControlCenterScreen>(state);
        screen->resize(1100, 850);
        screen->show();
        return screen;
    }

    qint64 addCustomer(const QString &name)
    {
        sql::exec(raw(), QStringLiteral("INSERT INTO customers(name, phone) VALUES (?, '0750')"), {name});
        return sql::lastInsertId(raw());
    }

    // Runs the step once the next modal dialog of that name is open.
    static void whenDialog(const QString &name, std::function<void(QDialog *)> step)
    {
        QTimer::singleShot(0, [name, step] {
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                if (auto *dialog = qobject_cast<QDialog *>(widget);
                    dialog && dialog->isVisible() && dialog->objectName() == name) {
                    step(dialog);
                    return;
                }
            }
            whenDialog(name, step);
        });
    }

    static QStringList labels(QWidget *root)
    {
        QStringList texts;
        for (QLabel *label : root->findChildren<QLabel *>())
            texts << label->text();
        return texts;
    }
};

TEST_F(AfterSalesCentreTest, EmptyDatabaseShowsZeroTilesAndNoRecords)
{
    ZeltoI18n::setLanguage(QStringLiteral("en"));
    state.appLanguage = QStringLiteral("en");
    auto page = openPage();
    ASSERT_TRUE(page->tabs());
    for (const char *key : {"open", "urgent", "sla_breached", "ready", "service_revenue"}) {
        auto *tile = page->findChild<QWidget *>(QStringLiteral("metric_") + QLatin1String(key));
        ASSERT_TRUE(tile) << key;
        EXPECT_TRUE(tile->findChild<QLabel *>(QStringLiteral("value"))->text().contains(QLatin1Char('0')));
    }
    for (int tab = 0; tab < 4; ++tab)
        EXPECT_TRUE(page->tabs()->widget(tab)->findChild<QWidget *>(QStringLiteral("afterSalesEmpty"))) << tab;
}

TEST_F(AfterSalesCentreTest, NewTicketDialogCreatesTheTicketAndTheWorkshopHidesClosedOnes)
{
    const qint64 customer = addCustomer(QStringLiteral("Aram"));
    auto page = openPage();
    whenDialog(QStringLiteral("afterSalesTicketForm"), [](QDialog *dialog) {
        EXPECT_EQ(dialog->findChild<QComboBox *>(QStringLiteral("ticketPriority"))->currentText(), "NORMAL");
        dialog->findChild<QPlainTextEdit *>(QStringLiteral("ticketIssue"))->setPlainText(QStringLiteral("No power"));
        dialog->findChild<QPushButton *>(QStringLiteral("formConfirm"))->click();
    });
    page->findChild<QPushButton *>(QStringLiteral("afterSalesNewTicket"))->click();
    const QVariantMap stored = sql::selectOne(raw(), QStringLiteral("SELECT * FROM service_tickets"));
    EXPECT_EQ(stored.value("customer_id").toLongLong(), customer);
    EXPECT_EQ(stored.value("issue").toString(), "No power");

    // An empty issue is refused with the service's message behind the centre's lead text.
    whenDialog(QStringLiteral("afterSalesTicketForm"), [](QDialog *dialog) {
        dialog->findChild<QPushButton *>(QStringLiteral("formConfirm"))->click();
    });
    page->findChild<QPushButton *>(QStringLiteral("afterSalesNewTicket"))->click();
    MessageBar *bar = MessageBar::current(page.get());
    ASSERT_TRUE(bar);
    EXPECT_TRUE(bar->isError());
    EXPECT_EQ(sql::scalar(raw(), QStringLiteral("SELECT COUNT(*) FROM service_tickets")).toInt(), 1);

    page->service().createTicket(customer, "rma", "urgent", "Dead", {}, {}, {}, {}, {}, std::nullopt, std::nullopt,
                                 "Owner");
    sql::exec(raw(), QStringLiteral("UPDATE service_tickets SET status = 'closed' WHERE issue = 'No power'"));
    page->load();
    const auto cards = [&](int tab) {
        return page->tabs()->widget(tab)->findChildren<QWidget *>(QStringLiteral("afterSalesCard")).size();
    };
    EXPECT_EQ(cards(0), 2);
    EXPECT_EQ(cards(1), 1);
}

TEST_F(AfterSalesCentreTest, PagesAreReadableInKurdishAndEnglish)
{
    const qint64 customer = addCustomer(QStringLiteral("Aram"));
    AfterSalesService service(folder.database());
    service.createTicket(customer, "repair", "urgent", "Screen broken", {}, {}, {}, {}, "SN-1", std::nullopt,
                         std::nullopt, "Owner");
    service.createTechnician("T-1", "Dara", "", "Phones", 10);
    screenChecks::Options options;
    options.allowedWords = {"SLA", "RMA", "IMEI", "Job", "Board", "Card", "JSON", "Diagnostic", "JOB", "Repair",
                            "Installation", "Parts", "T-1", "checklist", "Aram",
                            "Screen", "broken", "Dara", "Phones"};
    screenChecks::expectReadableEverywhere(
        state, QStringLiteral("after_sales_centre"),
        [this] {
            auto page = std::make_unique<AfterSalesControlCenterScreen>(state);
            page->resize(1100, 850);
            return std::unique_ptr<QWidget>(page.release());
        },
        options, {QStringLiteral("ku"), QStringLiteral("en")});
}

} // namespace
