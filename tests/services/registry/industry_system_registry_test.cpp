/*
 * Follows the workspace codes from the secure store through the registry to the name of the
 * database file. load() reads the active, legacy and installed codes and tidies them, while
 * initializeLegacy() also fills in the defaults and writes them back. Most tests run on an
 * in-memory store. One makes that store the shared instance and starts AppState twice on it, and
 * the last uses a store that keeps its entries in a file.
 */
#include "state/app_state.h"
#include "core/errors.h"
#include "platform/keychain_secure_store.h"
#include "platform/secure_store.h"
#include "services/database/database_service.h"
#include "services/registry/industry_system_registry.h"
#include "support/temp_data_folder.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using R = IndustrySystemRegistryService;

TEST(WorkspaceFile, NamesFollowTheCleanedCodes)
{
    // The plain name is used when the active code is blank or equals the legacy one; otherwise the
    // cleaned active code is added. Cleaning lowers the case and joins the parts with one
    // underscore, so "A--B" becomes "a_b". In the last row the legacy code is empty, so even
    // general_trade gets its suffix.
    const struct
    {
        const char *active;
        const char *legacy;
        const char *file;
    } cases[] = {{"general_trade", "general_trade", "zelto_vizivoro.db"},
                 {"Retail Shop", "general_trade", "zelto_vizivoro_retail_shop.db"},
                 {"", "anything", "zelto_vizivoro.db"},
                 {"   ", "", "zelto_vizivoro.db"},
                 {"A--B", "", "zelto_vizivoro_a_b.db"},
                 {"general_trade", "", "zelto_vizivoro_general_trade.db"}};
    for (const auto &c : cases)
        EXPECT_EQ(DatabaseService::workspaceDatabaseFileName(QString::fromLatin1(c.active), QString::fromLatin1(c.legacy)),
                  QString::fromLatin1(c.file))
            << c.active;
}

TEST(IndustrySystemRegistry, EmptyStoreLoadsTheEmptyRegistry)
{
    InMemorySecureStore store;
    EXPECT_EQ(R(&store).load(), IndustrySystemRegistry{});
}

TEST(IndustrySystemRegistry, LoadNormalisesStoredCodes)
{
    InMemorySecureStore store;
    store.write(R::activeKey, QStringLiteral("general_trade"));
    // load() leaves the missing legacy code empty and puts no default in its place, which is why
    // the file name below carries the suffix.
    const IndustrySystemRegistry onlyActive = R(&store).load();
    EXPECT_EQ(onlyActive.activeCode, QStringLiteral("general_trade"));
    EXPECT_TRUE(onlyActive.legacyCode.isEmpty());
    EXPECT_EQ(DatabaseService::workspaceDatabaseFileName(onlyActive.activeCode, onlyActive.legacyCode),
              QStringLiteral("zelto_vizivoro_general_trade.db"));

    store.write(R::legacyKey, QStringLiteral("retail"));
    // Holds a repeated code, an unfamiliar one and a number. Just general_trade survives, and the
    // stored legacy code "retail" is read as general_trade too.
    store.write(R::codesKey, QStringLiteral(R"(["x", "general_trade", "x", 5])"));
    const IndustrySystemRegistry loaded = R(&store).load();
    EXPECT_EQ(loaded.legacyCode, QStringLiteral("general_trade"));
    EXPECT_EQ(loaded.installedCodes, QStringList{QStringLiteral("general_trade")});
}

TEST(IndustrySystemRegistry, BrokenCodesEntries)
{
    InMemorySecureStore store;
    store.write(R::activeKey, QStringLiteral("general_trade"));
    store.write(R::legacyKey, QStringLiteral("general_trade"));
    // A codes entry that is JSON but no list gives no installed codes; the other two stay.
    for (const char *notAList : {R"({"a": 1})", R"("retail_shop")", "5", "null", "true"}) {
        store.write(R::codesKey, QString::fromLatin1(notAList));
        const IndustrySystemRegistry object = R(&store).load();
        EXPECT_EQ(object.activeCode, QStringLiteral("general_trade")) << notAList;
        EXPECT_EQ(object.legacyCode, QStringLiteral("general_trade")) << notAList;
        EXPECT_TRUE(object.installedCodes.isEmpty()) << notAList;
    }

    // Text that cannot be parsed at all has a wider effect than JSON of the wrong kind: the active
    // and legacy codes are dropped as well.
    store.write(R::codesKey, QStringLiteral("not json"));
    EXPECT_EQ(R(&store).load(), IndustrySystemRegistry{});

    store.failNext = true;
    // load() lets no store error out, whereas initializeLegacy() passes it on to its caller.
    EXPECT_EQ(R(&store).load(), IndustrySystemRegistry{}) << "a failing store never stops the start-up";
}

TEST(IndustrySystemRegistry, InitializeLegacyFillsInAndWritesTheDefaults)
{
    InMemorySecureStore store;
    // The given code "anything" is not kept; general_trade takes its place in all three entries.
    const IndustrySystemRegistry registry = R(&store).initializeLegacy(QStringLiteral("anything"));
    EXPECT_EQ(registry.activeCode, QStringLiteral("general_trade"));
    EXPECT_EQ(registry.legacyCode, QStringLiteral("general_trade"));
    EXPECT_EQ(registry.installedCodes, QStringList{QStringLiteral("general_trade")});
    EXPECT_EQ(store.read(R::activeKey), QStringLiteral("general_trade"));
    EXPECT_EQ(store.read(R::legacyKey), QStringLiteral("general_trade"));
    EXPECT_EQ(store.read(R::codesKey), QStringLiteral(R"(["general_trade"])"));
    // What was returned and what was written must agree, so a fresh load gives an equal registry.
    EXPECT_EQ(R(&store).load(), registry);
}

// A store whose writes fail after a number of successful calls.
class FailingWrites : public InMemorySecureStore
{
public:
    // Throws from the first write on, while reads still reach the in-memory store.
    void write(const QString &, const QString &) override { throw StateError(QStringLiteral("store is locked")); }
};

TEST(IndustrySystemRegistry, InitializeLegacyPassesStoreErrorsOn)
{
    FailingWrites store;
    // The store is empty, so the defaults have to be written and the error is bound to occur.
    EXPECT_THROW(R(&store).initializeLegacy(QStringLiteral("general_trade")), StateError);
}

TEST(IndustrySystemRegistry, AppStateInitializeLoadsAndWritesTheRegistry)
{
    InMemorySecureStore store;
    // Hands out the address of a local object, so the instance must be reset before this function
    // ends.
    SecureStore::setInstance(&store);
    {
        // Declared before the state, so the folder and its database are destroyed after the state
        // that uses them.
        TempDataFolder folder;
        AppState state(folder.database());
        state.initialize();
        EXPECT_EQ(state.activeWorkspaceCode, QStringLiteral("general_trade"));
        EXPECT_EQ(state.legacyWorkspaceCode, QStringLiteral("general_trade"));
        EXPECT_EQ(store.read(R::codesKey), QStringLiteral(R"(["general_trade"])"));
    }
    {
        // A new, empty folder with the same store stands for a later run: the codes can come from
        // nowhere but the store. Active and legacy are equal, so the file has the plain name.
        TempDataFolder folder;
        AppState state(folder.database());
        state.initialize();
        EXPECT_EQ(folder.database().activeWorkspaceCode(), QStringLiteral("general_trade"))
            << "a later run configures the workspace from the stored codes";
        EXPECT_TRUE(QFile::exists(folder.filePath(QStringLiteral("zelto_vizivoro.db"))));
    }
    // Without this the shared pointer would outlive the store it points to and reach into later
    // tests.
    SecureStore::setInstance(nullptr);
}

TEST(KeychainSecureStore, WithoutAKeychainNonSecretKeysLiveInAPrivateFile)
{
    QTemporaryDir dir;
    // The folder "sub" does not exist yet, so the store has to create it with the file.
    const QString file = dir.filePath(QStringLiteral("sub/registry.json"));
    {
        KeychainSecureStore store(QStringLiteral("test"), R::keys(), file, false);
        EXPECT_FALSE(store.read(R::activeKey));
        store.write(R::activeKey, QStringLiteral("general_trade"));
        EXPECT_EQ(store.read(R::activeKey), QStringLiteral("general_trade"));
        // With no keychain, a key that is not cleared for the file is refused by an exception
        // instead of being written there in plain text.
        EXPECT_THROW(store.write(QStringLiteral("cloud_token"), QStringLiteral("secret")), StateError);
        EXPECT_FALSE(store.read(QStringLiteral("cloud_token")));
    }
    ASSERT_TRUE(QFile::exists(file));
    // The mask keeps the read and write bits of group and others, and none of them may be set. The
    // owner's bits are not looked at.
    EXPECT_EQ(QFile::permissions(file) & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup
                                          | QFileDevice::WriteOther),
              QFileDevice::Permissions());
    QFile raw(file);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    EXPECT_FALSE(raw.readAll().contains("secret"));

    // A second store on the same file must find what the first one wrote, which shows that the
    // entry outlives the object.
    KeychainSecureStore again(QStringLiteral("test"), R::keys(), file, false);
    EXPECT_EQ(again.read(R::activeKey), QStringLiteral("general_trade"));
    const IndustrySystemRegistry registry = R(&again).initializeLegacy(QStringLiteral("general_trade"));
    EXPECT_EQ(R(&again).load(), registry);
    // After removal the key reads as absent, just as it did before the first write.
    again.remove(R::activeKey);
    EXPECT_FALSE(again.read(R::activeKey));
}

} // namespace
