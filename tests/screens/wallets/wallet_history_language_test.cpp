/*
 * Fills a fresh database through the real sale, collection and purchase calls, then opens the
 * wallets page in Arabic and Kurdish and reads its labels. Stored titles must stay unchanged in
 * the database while the page shows them translated, and each title must sit on the side the page
 * language starts from. Every opening reloads the state and sets the language before the page is
 * built. That language outlives the page, so it is set back after each test.
 */
#include "state/app_state.h"
#include "core/format/bidi.h"
#include "core/i18n/stored_words.h"
#include "core/i18n/zelto_i18n.h"
#include "screens/wallets/wallets_screen.h"
#include "services/database/records_fixture.h"

#include <QApplication>
#include <QLabel>

#include <gtest/gtest.h>

#include "support/qt_printers.h"

namespace {

// Titles written by the real sale, collection and purchase, shown on the wallets page in Arabic and
// Kurdish (pages that show the IQD wallets the movements went to).
class WalletHistoryLanguage : public RecordsTest
{
protected:
    void SetUp() override
    {
        freshDatabase();
        const Product pen = addProduct(QStringLiteral("Pen"), 50, 5, 10);
        // Two pens at 10 are paid in full with 20, which gives the single sales receipt the test
        // counts.
        db().createInvoice(sale({line(pen, 2, 10)}, 20));
        const Customer dara = addCustomer(QStringLiteral("Dara"), 1000);
        // Three pens at 10 are sold with nothing paid, so this sale adds no receipt; the 30 owed
        // comes in as the collection below.
        db().createInvoice(sale({line(pen, 3, 10)}, 0, QStringLiteral("Debt"), dara));
        // The note joins a bracketed head in stored English words with free text, so the page can
        // be checked for translating the first and keeping the second.
        db().recordCustomerPayment(30, QStringLiteral("IQD"), dara, core::Clock::now(), QStringLiteral("Cash"),
                                   QStringLiteral("[General • Cash] on account"), QString(), std::nullopt);
        PurchaseInput bought;
        PurchaseItem item;
        item.product = pen;
        item.qty = 4;
        item.unitCost = 5;
        bought.items = {item};
        bought.paid = 20;
        bought.referenceNumber = db().nextDocumentNumber(QStringLiteral("purchase"), QStringLiteral("PUR"));
        db().createPurchase(bought);
        // Built last, once all the records it loads are in the database.
        state = std::make_unique<AppState>(db());
    }
    // The language is shared by the whole process; without this a later test could start in
    // Arabic.
    void TearDown() override { ZeltoI18n::setLanguage(QStringLiteral("ku")); }

    std::unique_ptr<WalletsScreen> open(const QString &language)
    {
        state->reload();
        state->setAppLanguage(language);
        auto screen = std::make_unique<WalletsScreen>(*state, [] {});
        screen->resize(1200, 2200);
        screen->show();
        // Lets the pending show and layout events run before a caller reads the labels.
        QApplication::processEvents();
        return screen;
    }

    static QStringList texts(QWidget *root, const QString &name)
    {
        QStringList found;
        // Invisible direction marks are stripped, as they would make an equal-looking text differ
        // from the expected one.
        for (QLabel *label : root->findChildren<QLabel *>(name))
            found << format::withoutIsolates(label->text());
        return found;
    }

    std::unique_ptr<AppState> state;
};

TEST_F(WalletHistoryLanguage, StoredTitlesReadInThePageLanguage)
{
    // The file keeps the words as written.
    EXPECT_EQ(count(QStringLiteral("wallet_transactions"), QStringLiteral("title = ?"), {ZeltoStoredWords::word::salesReceipt}), 1);
    EXPECT_EQ(count(QStringLiteral("wallet_transactions"), QStringLiteral("title = ?"), {ZeltoStoredWords::word::customerCollection}), 1);
    EXPECT_EQ(count(QStringLiteral("wallet_transactions"), QStringLiteral("title = ?"), {ZeltoStoredWords::word::purchaseReceipt}), 1);

    const struct
    {
        const char *language;
        QStringList titles;
        QString note;
    } cases[] = {
        {"ar", {"مقبوضات المبيعات", "تحصيل من العميل", "دفعة الشراء"}, "[عام • نقدي] on account"},
        {"ku", {"وەرگرتنی پارەی فرۆشتن", "وەرگرتنی پارە لە کڕیار", "پارەدانی کڕین"}, "[گشتی • کاش] on account"},
    };
    for (const auto &c : cases) {
        const auto screen = open(QString::fromLatin1(c.language));
        const QStringList titles = texts(screen.get(), QStringLiteral("movementTitle"));
        for (const QString &title : c.titles)
            EXPECT_TRUE(titles.contains(title)) << c.language << ": " << title.toStdString() << " not in " << titles.join(QStringLiteral(" | ")).toStdString();
        // Finding the translation is not enough: the stored English must not appear as a title
        // beside it.
        for (const QString &english : {QStringLiteral("Sales receipt"), QStringLiteral("Customer collection")})
            EXPECT_FALSE(titles.contains(english)) << c.language << " " << english.toStdString();
        bool noteShown = false;
        // Only the start is compared, so a detail may carry more text after the note.
        for (const QString &detail : texts(screen.get(), QStringLiteral("movementDetail")))
            noteShown = noteShown || detail.startsWith(c.note);
        EXPECT_TRUE(noteShown) << c.language << ": " << texts(screen.get(), QStringLiteral("movementDetail")).join(QStringLiteral(" | ")).toStdString();
    }
}

TEST_F(WalletHistoryLanguage, TitlesStartOnThePageSide)
{
    for (const char *language : {"ar", "ku"}) {
        const auto screen = open(QString::fromLatin1(language));
        const QList<QLabel *> titles = screen->findChildren<QLabel *>(QStringLiteral("movementTitle"));
        // Stops here when no title is found, since the loop below would otherwise pass without
        // checking anything.
        ASSERT_FALSE(titles.isEmpty()) << language;
        // Read after the page is opened, because opening it is what sets the language.
        const Qt::Alignment side = ZeltoI18n::isRtl() ? Qt::AlignRight : Qt::AlignLeft;
        for (QLabel *title : titles) {
            // Absolute, so a Latin name on a right-to-left page does not fall back to the left.
            EXPECT_TRUE(title->alignment() & Qt::AlignAbsolute) << language;
            // The mask keeps only the horizontal bits, so vertical alignment and the absolute flag
            // do not disturb the comparison.
            EXPECT_EQ(title->alignment() & (Qt::AlignLeft | Qt::AlignRight | Qt::AlignHCenter), side) << language;
        }
    }
}

} // namespace
