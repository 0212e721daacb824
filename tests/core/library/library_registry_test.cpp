/*
 * Tests the library registry model and its storage. The model side covers organization id rules,
 * lenient parsing of the stored list, JSON for records and pending switches, and how a switch
 * resolves to a workspace id. LibraryRegistryStore, loadLibraryRegistryState and
 * LibraryRegistryController are then exercised over the settings database. The store tests read
 * the raw "libraries.registry", "libraries.active" and "libraries.pending" keys to see exactly
 * what was written or left alone.
 */
#include "core/library/library_registry.h"

#include "core/library/library_errors.h"
#include "library/library_test_support.h"

#include <gtest/gtest.h>

using namespace tavix::core;
using tavix::test::await;

namespace {

LibraryRecord church(const QString &org, const QString &label = "Grace", qint64 created = 5)
{
    // Builds the record for workspace "church." + org, with default label "Grace" and creation
    // time 5.
    return {"church." + org, LibraryKind::church, org, label, created};
}

TEST(LibraryRegistryModel, OrganizationIdsFollowThePattern)
{
    const struct {
        const char *id;
        bool valid;
    } cases[] = {
        {"grace", true},   {"a.b-c_d.9", true}, {"", false},    {"has blank", false}, {".lead", false},
        {"trail.", false}, {"a..b", false},     {"a/b", false}, {"grace\n", false},   {"caf\xc3\xa9", false},
    };
    // Dot-separated ids such as "a.b-c_d.9" pass, while blank, leading, trailing or doubled dots,
    // slashes, spaces and newlines fail. churchWorkspaceId throws an ArgumentError named
    // organizationId for an invalid id.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(isValidOrganizationId(QString::fromUtf8(c.id)), c.valid);
    }
    EXPECT_EQ(churchWorkspaceId("grace"), "church.grace");
    try {
        churchWorkspaceId("bad id");
        FAIL() << "no error";
    } catch (const ArgumentError &e) {
        EXPECT_EQ(e.name(), "organizationId");
        EXPECT_EQ(e.sentence(), "Not an organization id");
    }
}

TEST(LibraryRegistryModel, StoredListIsReadForgivingly)
{
    const struct {
        const char *name;
        std::optional<QString> text;
        QStringList ids;
        bool rewritable;
    } cases[] = {
        {"absent", std::nullopt, {}, true},
        {"object", QString("{}"), {}, false},
        {"not json", QString("[{"), {}, false},
        {"duplicates and junk",
         QString(
             R"([{"workspaceId":"church.a","label":"A"},{"workspaceId":"church.a","label":"B"},)"
             R"({"workspaceId":"","label":"x"},{"workspaceId":"church.b"},7,{"workspaceId":"org.default","label":"Me"}])"),
         {"church.a", "org.default"},
         true},
    };
    // Absent text yields no records and may be rewritten. An object or unparseable text yields no
    // records and must not be rewritten. In an array, the first of two duplicate ids wins, and
    // entries with an empty id, no label or a non-object value are dropped.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const StoredRegistry stored = parseStoredRegistry(c.text);
        QStringList ids;
        for (const auto &r : stored.records)
            ids.append(r.workspaceId);
        EXPECT_EQ(ids, c.ids);
        EXPECT_EQ(stored.rewritable, c.rewritable);
    }
    const auto first = parseStoredRegistry(
        QString(R"([{"workspaceId":"church.a","label":"A"},{"workspaceId":"church.a","label":"B"}])"));
    EXPECT_EQ(first.records[0].label, "A");
}

TEST(LibraryRegistryModel, RecordsRoundTripAndKindDefaultsById)
{
    const LibraryRecord r = church("grace");
    EXPECT_EQ(
        QString::fromStdString(r.toJson().dump()),
        R"({"workspaceId":"church.grace","kind":"church","organizationId":"grace","label":"Grace","createdAtEpochMs":5})");
    EXPECT_EQ(LibraryRecord::tryFromJson(r.toJson()), r);
    // The kind defaults by id, so org.default is computer. An unknown kind string reads as church,
    // and a non-integer creation time reads as 0.
    EXPECT_EQ(LibraryRecord::tryFromJson(OJson::parse(R"({"workspaceId":"org.default","label":"x"})"))->kind,
              LibraryKind::computer);
    EXPECT_EQ(LibraryRecord::tryFromJson(OJson::parse(R"({"workspaceId":"w","label":"x","kind":"alien"})"))->kind,
              LibraryKind::church);
    EXPECT_EQ(LibraryRecord::tryFromJson(OJson::parse(R"({"workspaceId":"w","label":"x","createdAtEpochMs":1.5})"))
                  ->createdAtEpochMs,
              0);
}

TEST(LibraryRegistryModel, PendingSwitchesNeedAValidOrganization)
{
    EXPECT_EQ(librarySwitchTryFromJson(OJson::parse(R"({"to":"computer"})")), LibrarySwitch(SwitchToComputerLibrary{}));
    // A church switch without a label takes the organization id as its label. An invalid id or a
    // non-object document yields no switch.
    EXPECT_EQ(librarySwitchTryFromJson(OJson::parse(R"({"to":"church","organizationId":"g"})")),
              LibrarySwitch(SwitchToChurchLibrary{"g", "g"}));
    EXPECT_EQ(librarySwitchTryFromJson(OJson::parse(R"({"to":"church","organizationId":"g h","label":"x"})")),
              std::nullopt);
    EXPECT_EQ(librarySwitchTryFromJson(OJson::parse(R"(["computer"])")), std::nullopt);
}

TEST(LibraryRegistryModel, ResolvingASwitch)
{
    const LibraryRecord computer = LibraryRecord::computer(0);
    const LibrarySwitch toGrace = SwitchToChurchLibrary{"grace", "Grace"};
    // This computer's library serves an organization when not linked elsewhere.
    auto r = resolveLibrarySwitch({computer}, toGrace, 9);
    EXPECT_FALSE(r.recordToAdd);
    EXPECT_EQ(r.workspaceId, "org.default");
    r = resolveLibrarySwitch({computer.copyWith(QString("grace"))}, toGrace, 9);
    EXPECT_EQ(r.workspaceId, "org.default");
    // Linked to another organization: a new church library.
    r = resolveLibrarySwitch({computer.copyWith(QString("other"))}, toGrace, 9);
    ASSERT_TRUE(r.recordToAdd);
    EXPECT_EQ(*r.recordToAdd, church("grace", "Grace", 9));
    EXPECT_EQ(r.workspaceId, "church.grace");
    // Already registered.
    r = resolveLibrarySwitch({computer.copyWith(QString("other")), church("grace")}, toGrace, 9);
    EXPECT_FALSE(r.recordToAdd);
    EXPECT_EQ(r.workspaceId, "church.grace");
    EXPECT_EQ(resolveLibrarySwitch({church("grace")}, SwitchToComputerLibrary{}, 9).workspaceId, "org.default");
}

class LibraryRegistryStoreTest : public tavix::test::DatabaseTest {
protected:
    std::optional<QString> raw(const QString &key) { return await(db->getRawAppSetting(key)); }
    QStringList ids(const QList<LibraryRecord> &records)
    {
        QStringList out;
        for (const auto &r : records)
            out.append(r.workspaceId);
        return out;
    }
};

TEST_F(LibraryRegistryStoreTest, AnEmptyRegistryStoresThisComputer)
{
    // An empty database gets a stored computer record labelled "This computer", created at the
    // clock's current time, and the active id defaults to org.default.
    LibraryRegistryStore store(db.get());
    const auto records = await(store.list());
    ASSERT_EQ(records.size(), 1);
    EXPECT_EQ(records[0].label, "This computer");
    EXPECT_EQ(records[0].createdAtEpochMs, clock.nowMs());
    EXPECT_TRUE(raw("libraries.registry")->startsWith(R"([{"workspaceId":"org.default","kind":"computer")"));
    EXPECT_EQ(await(store.activeWorkspaceId()), "org.default");
}

TEST_F(LibraryRegistryStoreTest, RepairsAreNotWrittenOverUnreadableText)
{
    LibraryRegistryStore store(db.get());
    // Unreadable stored text is left as it is while list() still returns the computer library. For
    // valid text, list() puts org.default first, but storedWorkspaceIds keeps the stored order and
    // nothing is rewritten.
    await(db->setRawAppSetting("libraries.registry", "{}"));
    EXPECT_EQ(ids(await(store.list())), QStringList{"org.default"});
    EXPECT_EQ(raw("libraries.registry"), QString("{}"));

    const QString stored = encodeRegistry({church("grace"), LibraryRecord::computer(1)});
    await(db->setRawAppSetting("libraries.registry", stored));
    EXPECT_EQ(ids(await(store.list())), (QStringList{"org.default", "church.grace"}));
    EXPECT_EQ(raw("libraries.registry"), stored);
    EXPECT_EQ(await(store.storedWorkspaceIds()), (QStringList{"church.grace", "org.default"}));
}

TEST_F(LibraryRegistryStoreTest, ActiveIdIsTrimmedAndMustBeRegistered)
{
    LibraryRegistryStore store(db.get());
    await(store.upsert(church("grace")));
    // The active id is trimmed when read. An unregistered id reads as org.default even though
    // setActive stores it verbatim. Removing org.default is ignored, and removing the active
    // library resets the active id to org.default.
    await(db->setRawAppSetting("libraries.active", "  church.grace  "));
    EXPECT_EQ(await(store.activeWorkspaceId()), "church.grace");
    await(db->setRawAppSetting("libraries.active", "church.gone"));
    EXPECT_EQ(await(store.activeWorkspaceId()), "org.default");
    await(store.setActive("church.gone"));
    EXPECT_EQ(raw("libraries.active"), QString("church.gone"));
    await(store.setActive("church.grace"));
    EXPECT_EQ(raw("libraries.active"), QString("church.grace"));

    await(store.remove("org.default"));
    EXPECT_EQ(ids(await(store.list())), (QStringList{"org.default", "church.grace"}));
    await(store.remove("church.grace"));
    EXPECT_EQ(ids(await(store.list())), QStringList{"org.default"});
    EXPECT_EQ(raw("libraries.active"), QString("org.default"));
}

TEST_F(LibraryRegistryStoreTest, APendingSwitchIsAppliedAtStartAndCleared)
{
    LibraryRegistryStore store(db.get());
    await(store.upsert(LibraryRecord::computer(1).copyWith(QString("other"))));
    await(store.setPendingSwitch(LibrarySwitch(SwitchToChurchLibrary{"grace", "Grace"})));
    EXPECT_EQ(raw("libraries.pending"), QString(R"({"to":"church","organizationId":"grace","label":"Grace"})"));

    QStringList logged;
    // Loading with true applies the pending switch, adds a Grace library because the computer one
    // is linked to "other", makes it active and deletes the pending key without logging.
    const LibraryRegistryState state =
        await(loadLibraryRegistryState(db.get(), true, [&](const QString &line) { logged.append(line); }));
    EXPECT_TRUE(state.isLoaded);
    EXPECT_EQ(state.activeWorkspaceId, "church.grace");
    EXPECT_EQ(state.active()->label, "Grace");
    EXPECT_FALSE(raw("libraries.pending"));
    EXPECT_TRUE(logged.isEmpty());

    // A malformed pending switch reads as none and is deleted at start.
    await(db->setRawAppSetting("libraries.pending", R"({"to":"church","organizationId":"has blank"})"));
    EXPECT_EQ(await(store.pendingSwitch()), std::nullopt);
    await(loadLibraryRegistryState(db.get(), true));
    EXPECT_FALSE(raw("libraries.pending"));
}

TEST_F(LibraryRegistryStoreTest, ControllerLoadsActivatesAndLinks)
{
    LibraryRegistryController controller(db.get(), std::nullopt);
    EXPECT_FALSE(controller.state().isLoaded);
    int changes = 0;
    QObject::connect(&controller, &LibraryRegistryController::changed, [&] { ++changes; });
    await(controller.load());
    EXPECT_TRUE(controller.state().isLoaded);

    // Activating an unregistered id leaves the active library unchanged.
    await(controller.activate("church.none")); // not registered: nothing
    EXPECT_EQ(controller.state().activeWorkspaceId, "org.default");
    await(controller.add(church("grace")));
    await(controller.activate("church.grace"));
    EXPECT_EQ(controller.state().activeWorkspaceId, "church.grace");

    // Linking fails for an organization that already has its own library. Otherwise it sets the
    // organization on records[0], the computer library. The changed signal fires at least three
    // times over these steps.
    EXPECT_FALSE(await(controller.linkComputerLibrary("grace"))); // grace has its own library
    EXPECT_TRUE(await(controller.linkComputerLibrary("hope")));
    EXPECT_EQ(controller.state().records[0].organizationId, QString("hope"));
    EXPECT_GE(changes, 3);

    // With no database, the state is the computer-only state right away.
    LibraryRegistryController withoutDatabase(nullptr, std::nullopt);
    EXPECT_EQ(withoutDatabase.state(), LibraryRegistryState::computerOnly());
}

} // namespace
