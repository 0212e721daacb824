/*
 * Tests how the library registry, workspace scope and library selector move the app between the
 * computer library and a church library when the fake account signs in or out, and how
 * LibraryDeletion removes a church library. Each fixture test loads the registry state from a real
 * database, wraps it in a scope and a selector, and starts the selector. Tests then drive it
 * through the fake account and the fake on-air flag, and call settle() before asserting. A switch
 * asked for while on air is written to the libraries.pending setting. It is carried out when the
 * outputs clear or at the next registry load. The deletion fixture adds a linked computer library
 * and signs into grace, so each deletion test begins in church.grace.
 */
#include "core/library/library_selector.h"

#include "core/content/content_repository.h"
#include "core/library/content_repository_provider.h"
#include "core/library/library_errors.h"
#include "core/library/workspace_scope.h"
#include "core/media/media_storage.h"
#include "library/library_fakes.h"
#include "library/library_test_support.h"

#include <QFile>
#include <gtest/gtest.h>

using namespace tavix::core;
using tavix::test::await;
using tavix::test::failureOf;

namespace {

// A registry that isn't loaded gives a scope that is not ready, has no permissions and falls back
// to viewer. A computer-only state gives the owner with all 11 permissions and the computer
// library's label, even though its active id names a workspace with no record.
TEST(WorkspaceScopeValue, FollowsTheRegistryState)
{
    const CurrentWorkspaceScope notLoaded = CurrentWorkspaceScope::fromRegistry(LibraryRegistryState::notLoaded());
    EXPECT_FALSE(notLoaded.isReady);
    EXPECT_TRUE(notLoaded.permissions.isEmpty());
    EXPECT_EQ(notLoaded.role, OrganizationRole::viewer);

    LibraryRegistryState state = LibraryRegistryState::computerOnly();
    state.activeWorkspaceId = "church.unknown";
    const CurrentWorkspaceScope loaded = CurrentWorkspaceScope::fromRegistry(state);
    EXPECT_EQ(loaded.label, "This computer");
    EXPECT_EQ(loaded.role, OrganizationRole::owner);
    EXPECT_EQ(loaded.permissions.size(), 11);

    // Equality and qHash must ignore the order in which permissions were inserted. Rebuilding the
    // set from the reversed list must give an equal value with the same hash.
    CurrentWorkspaceScope reordered = loaded;
    reordered.permissions = QSet<QString>(allWorkspacePermissions().rbegin(), allWorkspacePermissions().rend());
    EXPECT_EQ(reordered, loaded);
    EXPECT_EQ(qHash(reordered), qHash(loaded));
}

// Objects are built in dependency order, with the registry first because the scope and selector
// hold pointers to it. TearDown resets them in reverse, so none outlives what it points at, and
// the database closes last.
class LibrarySwitchingTest : public tavix::test::DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        registry =
            std::make_unique<LibraryRegistryController>(db.get(), await(loadLibraryRegistryState(db.get(), true)));
        scope = std::make_unique<WorkspaceScope>(registry.get());
        // Every line the selector logs is appended to logged, which the deletion fixture's logger
        // shares.
        selector = std::make_unique<LibrarySelector>(db.get(), registry.get(), &onAir, &account, nullptr,
                                                     [this](const QString &l) { logged.append(l); });
        // The selector is started before any test touches the fakes, so every sign-in and on-air
        // change happens while it is running.
        selector->start();
    }
    void TearDown() override
    {
        selector.reset();
        scope.reset();
        registry.reset();
        DatabaseTest::TearDown();
    }
    // Waits on the future from whenSettled(), so assertions see the registry after the queued
    // switch requests have been handled.
    void settle() { await(selector->whenSettled()); }
    // Reads the stored pending switch straight from the app settings; an empty optional means
    // nothing is waiting.
    std::optional<QString> pending() { return await(db->getRawAppSetting("libraries.pending")); }
    // Because this is a void helper, a failed link marks the test failed and returns from the
    // helper.
    void linkComputerTo(const QString &org) { ASSERT_TRUE(await(registry->linkComputerLibrary(org))); }

    tavix::test::FakeOnAir onAir;
    tavix::test::FakeAccount account;
    QStringList logged;
    std::unique_ptr<LibraryRegistryController> registry;
    std::unique_ptr<WorkspaceScope> scope;
    std::unique_ptr<LibrarySelector> selector;
};

// Signing into grace must move the scope to church.grace and fire each of the three signals
// exactly once. The session key is the workspace id, '#', then the content generation, so
// church.grace#0 becomes church.grace#1 after one increment.
TEST_F(LibrarySwitchingTest, SigningInSwitchesAndChangesTheSessionKeyOnce)
{
    linkComputerTo("home");
    EXPECT_EQ(scope->sessionKey(), "org.default#0");
    int scopeChanges = 0, keyChanges = 0, idChanges = 0;
    QObject::connect(scope.get(), &WorkspaceScope::scopeChanged, [&] { ++scopeChanges; });
    QObject::connect(scope.get(), &WorkspaceScope::sessionKeyChanged, [&] { ++keyChanges; });
    QObject::connect(scope.get(), &WorkspaceScope::activeWorkspaceIdChanged, [&] { ++idChanges; });

    // The organization id grace becomes workspace church.grace; the name is only spaces.
    account.signIn({QString("grace"), "  ", "ops@grace.example"});
    settle();
    EXPECT_EQ(scope->scope().workspaceId, "church.grace");
    EXPECT_EQ(scope->scope().label, "ops@grace.example"); // blank name: the email
    EXPECT_EQ(scope->sessionKey(), "church.grace#0");
    EXPECT_EQ(scope->settingsWorkspaceId(), QString("church.grace"));
    EXPECT_EQ(scopeChanges, 1);
    EXPECT_EQ(keyChanges, 1);
    EXPECT_EQ(idChanges, 1);
    EXPECT_FALSE(pending());

    // Reloading unchanged state must not emit sessionKeyChanged. Bumping the content generation
    // changes the key but must not emit scopeChanged.
    await(registry->load()); // a reload without change leaves the key alone
    EXPECT_EQ(keyChanges, 1);
    scope->incrementContentGeneration();
    EXPECT_EQ(scope->sessionKey(), "church.grace#1");
    EXPECT_EQ(scopeChanges, 1);
    EXPECT_EQ(keyChanges, 2);
}

// While on air the switch is only recorded. The active library stays org.default,
// switchPendingChanged reports true, and the setting holds JSON with the target kind, organization
// id and label.
TEST_F(LibrarySwitchingTest, ASwitchWaitsWhileOnAirAndSurvivesARestart)
{
    linkComputerTo("home");
    onAir.set(true);
    bool pendingFlag = false;
    QObject::connect(selector.get(), &LibrarySelector::switchPendingChanged, [&](bool p) { pendingFlag = p; });
    account.signIn({QString("grace"), "Grace Church", ""});
    settle();
    EXPECT_TRUE(pendingFlag);
    EXPECT_EQ(registry->state().activeWorkspaceId, "org.default");
    EXPECT_EQ(pending(), QString(R"({"to":"church","organizationId":"grace","label":"Grace Church"})"));

    // The program quits here; the next start carries the switch out.
    const LibraryRegistryState restarted = await(loadLibraryRegistryState(db.get(), true));
    // A fresh load of the registry state applies the stored switch, takes its label from the
    // stored JSON and removes the setting.
    EXPECT_EQ(restarted.activeWorkspaceId, "church.grace");
    EXPECT_EQ(restarted.active()->label, "Grace Church");
    EXPECT_FALSE(pending());
}

// Turning on-air off must apply the waiting switch without a reload and clear both the pending
// flag and the stored setting.
TEST_F(LibrarySwitchingTest, ClearingTheOutputsCarriesOutThePendingSwitch)
{
    linkComputerTo("home");
    onAir.set(true);
    account.signIn({QString("grace"), "Grace", ""});
    settle();
    EXPECT_TRUE(selector->isSwitchPending());
    onAir.set(false);
    settle();
    EXPECT_FALSE(selector->isSwitchPending());
    EXPECT_EQ(registry->state().activeWorkspaceId, "church.grace");
    EXPECT_FALSE(pending());
}

// A sign-in followed at once by a sign-out, with no settle between, must end on the computer
// library with nothing pending, so the later request decides the outcome.
TEST_F(LibrarySwitchingTest, OnlyTheNewestRequestFinishes)
{
    linkComputerTo("home");
    account.signIn({QString("grace"), "Grace", ""});
    account.signOut();
    settle();
    EXPECT_EQ(registry->state().activeWorkspaceId, "org.default");
    EXPECT_FALSE(pending());
}

// A whenSettled() future taken after the sign-in must still finish once the sign-out queues
// another request; it must not be left waiting.
TEST_F(LibrarySwitchingTest, AWaiterHearsBackWhenAnotherRequestFollows)
{
    linkComputerTo("home");
    account.signIn({QString("grace"), "Grace", ""});
    const QFuture<void> afterSignIn = selector->whenSettled();
    account.signOut(); // chains onto the same apply as the waiter
    EXPECT_TRUE(tavix::test::spinUntilFinished(afterSignIn));
    settle();
    EXPECT_EQ(registry->state().activeWorkspaceId, "org.default");
}

// Resetting the selector while a switch is still queued must finish its outstanding whenSettled()
// futures. drain then lets the database's queued work run before the registry is used on its own.
TEST_F(LibrarySwitchingTest, DestroyingTheSelectorWhileItsWorkIsQueuedEndsItsWaiters)
{
    linkComputerTo("home");
    account.signIn({QString("grace"), "Grace", ""});
    const QFuture<void> settled = selector->whenSettled();
    selector.reset();
    EXPECT_TRUE(tavix::test::spinUntilFinished(settled));
    tavix::test::drain(*db);
    // The registry and the database go on working without it.
    EXPECT_TRUE(await(registry->linkComputerLibrary("other")));
}

// Each of a missing id, an id with a space and an id containing '../' is tried through sign-in and
// through a direct requestChurchLibrary call. None may switch the library, store a pending switch
// or add a record, so only the computer library's record remains.
TEST_F(LibrarySwitchingTest, InvalidOrganizationsNeverSwitch)
{
    for (const std::optional<QString> &org :
         {std::optional<QString>(), std::optional<QString>("has blank"), std::optional<QString>("../etc")}) {
        account.signIn({org, "X", ""});
        selector->requestChurchLibrary(org.value_or(QString()), "X");
    }
    settle();
    EXPECT_EQ(registry->state().activeWorkspaceId, "org.default");
    EXPECT_FALSE(pending());
    EXPECT_EQ(registry->state().records.size(), 1);
}

TEST_F(LibrarySwitchingTest, TheContentRepositoryFollowsTheActiveLibrary)
{
    ContentRepositoryProvider provider(db.get(), scope.get());
    EXPECT_EQ(provider.repository()->workspaceId(), "org.default");
    int changes = 0;
    QObject::connect(&provider, &ContentRepositoryProvider::repositoryChanged, [&] { ++changes; });
    linkComputerTo("home");
    account.signIn({QString("grace"), "Grace", ""});
    settle();
    EXPECT_EQ(provider.repository()->workspaceId(), "church.grace");
    EXPECT_EQ(changes, 1);

    ContentRepositoryProvider withoutDatabase(nullptr, scope.get());
    EXPECT_THROW(withoutDatabase.repository(), StateError);
}

// The file-deleting callback records each path and then removes it through the managed storage, so
// tests can check exactly which files went. Setting backup.allowed to church.grace makes deletion
// pass the backup check unless a test empties it.
class LibraryDeletionTest : public LibrarySwitchingTest {
protected:
    void SetUp() override
    {
        LibrarySwitchingTest::SetUp();
        deletion = std::make_unique<LibraryDeletion>(
            db.get(), registry.get(), &onAir, &backup, &restore,
            [this](const QString &path) {
                deletedFiles.append(path);
                storage.deleteManagedAsset(path);
            },
            nullptr, [this](const QString &l) { logged.append(l); });
        linkComputerTo("home");
        account.signIn({QString("grace"), "Grace", ""});
        settle();
        ASSERT_EQ(registry->state().activeWorkspaceId, "church.grace");
        backup.allowed = {"church.grace"};
    }
    QString mediaFile(const QString &name)
    {
        // Creates an empty file in the managed image folder; the QFile closes when the helper
        // returns.
        const QString path = storage.managedDirectoryForType(MediaItemType::image) + "/" + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        return path;
    }
    qint64 count(const QString &query)
    {
        // Runs one scalar query through the database's run lane and converts the value to qint64.
        return await(db->run([=](SqlConnection &c) { return fromSql<qint64>(c.selectValue(query)); }));
    }

    MediaStorageService storage{dir.filePath("support")};
    tavix::test::FakeBackup backup;
    tavix::test::FakeRestore restore;
    QStringList deletedFiles;
    std::unique_ptr<LibraryDeletion> deletion;
};

// Every refusal must leave the active library, both records and the backups untouched. The
// computer library is rejected with an ArgumentError; being on air and a stale backup each give
// LibraryDeletionRefused with its own reason.
TEST_F(LibraryDeletionTest, RefusalsChangeNothing)
{
    const auto computer = failureOf<ArgumentError>(deletion->deleteChurchLibrary("org.default"));
    ASSERT_TRUE(computer);
    EXPECT_EQ(computer->sentence(), "The computer library cannot be deleted");

    onAir.set(true);
    auto refused = failureOf<LibraryDeletionRefused>(deletion->deleteChurchLibrary("church.grace"));
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->refusal(), LibraryDeletionRefusal::onAir);
    EXPECT_STREQ(refused->what(), "LibraryDeletionRefused(LibraryDeletionRefusal.onAir)");

    onAir.set(false);
    // With no allowed workspaces left, the refusal expected is backupNotUpToDate rather than
    // onAir.
    backup.allowed.clear();
    refused = failureOf<LibraryDeletionRefused>(deletion->deleteChurchLibrary("church.grace"));
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->refusal(), LibraryDeletionRefusal::backupNotUpToDate);

    settle();
    EXPECT_EQ(registry->state().activeWorkspaceId, "church.grace");
    EXPECT_EQ(registry->state().records.size(), 2);
    EXPECT_TRUE(backup.forgotten.isEmpty());
}

// Deleting the active church library must switch to org.default first. It must then remove the
// library's media rows, library rows and workspace-prefixed settings, and make backup and restore
// forget the library. shared.png is also named by org.default's row c, so only own.png reaches the
// delete callback.
TEST_F(LibraryDeletionTest, SwitchesAwayThenRemovesRowsAndManagedFiles)
{
    const QString own = mediaFile("own.png");
    const QString shared = mediaFile("shared.png");
    await(db->execute(
        "INSERT INTO media_items (media_key, workspace_id, file_path, display_name, created_at, updated_at) "
        "VALUES ('a', 'church.grace', ?1, 'a', 1, 1), ('b', 'church.grace', ?2, 'b', 1, 1), "
        "('c', 'org.default', ?2, 'c', 1, 1)",
        {own, shared}, {"media_items"}));
    // Creates the default library row for church.grace so the libraries count has a row to remove.
    await(SqliteContentRepository(db.get(), "church.grace").ensureDefaultLibrary());
    await(db->setRawAppSetting("workspace.church.grace.macro.store", "{}"));

    await(deletion->deleteChurchLibrary("church.grace"));

    EXPECT_EQ(registry->state().activeWorkspaceId, "org.default");
    EXPECT_EQ(registry->state().records.size(), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM media_items WHERE workspace_id = 'church.grace'"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM libraries WHERE workspace_id = 'church.grace'"), 0);
    EXPECT_FALSE(await(db->getRawAppSetting("workspace.church.grace.macro.store")));
    EXPECT_EQ(backup.forgotten, QStringList{"church.grace"});
    EXPECT_EQ(restore.forgotten, QStringList{"church.grace"});
    EXPECT_EQ(deletedFiles, QStringList{own});
    EXPECT_FALSE(QFile::exists(own));
    EXPECT_TRUE(QFile::exists(shared));
}

} // namespace
