/*
 * SetUp builds every test's shell. It opens a SQLite content repository and a slides repository
 * over the base class's database, adds a deck source, the layout and the transport, and then wires
 * TavixShellActions and TavixShellContentActions to them. The content actions read the sidebar
 * through getters over the sidebarItems, libraries, playlists and destination fields, so a test
 * changes what the sidebar shows by assigning those fields before it acts. Controllers held by
 * value exist before SetUp runs. TearDown drops the content actions, actions and transport before
 * the base class tears down. The helpers wrap await, so that store futures and one-shot watches
 * come back as plain values.
 */
#pragma once
// The shell's actions over real parts: a database in a temporary folder with
// the content and slides repositories of one library, the live runtime,
// workflow and transport, the layout and the two editor sessions. Tests act
// through the facades and read the controllers and the stored rows back.
#include "core/content/content_repository.h"
#include "core/layout/app_layout_controller.h"
#include "core/library/library_test_support.h"
#include "live/audience_layers.h"
#include "live/output_management.h"
#include "live/presentation_runtime.h"
#include "live/service_transport.h"
#include "live/service_workflow.h"
#include "live/stage_editor_session.h"
#include "shell/shell_actions.h"
#include "shell/shell_content_actions.h"
#include "shell/shell_notices.h"
#include "slides/slide_editor_session_controller.h"
#include "slides/sqlite_slides_repository.h"

#include <QTest>
#include <memory>

namespace tavix::shell::test {

using tavix::test::await;

// Every repository is opened for this one workspace id.
inline const QString kWorkspace = QStringLiteral("ws1");

class RecordedNotices final : public ShellNotices {
public:
    QStringList said;
    // Each notice is recorded as title and message joined by '|', so a test can match on either
    // half.
    void showNotice(const QString &title, const QString &message) override { said.append(title + u'|' + message); }
};

// The transport's song: none.
class NoSong final : public live::SongContext {
public:
    std::optional<songs::Song> activeSong() const override { return std::nullopt; }
    std::optional<QString> activeArrangementId() const override { return std::nullopt; }
    bool copyrightEnabled() const override { return false; }
};

class ShellFixture : public tavix::test::DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        // The actions reach this repository through a lambda that reads the pointer at call time
        // rather than holding a copy of it.
        content = std::make_shared<core::SqliteContentRepository>(db.get(), kWorkspace);
        slidesRepo = std::make_unique<slides::SqliteSlidesRepository>(db.get(), kWorkspace);
        // The transport reads decks through this source over slidesRepo, so slides stored with
        // storeDeck are the ones it previews and takes live.
        decks = std::make_unique<live::SlidesRepositoryDeckSource>(*slidesRepo);
        layout = std::make_unique<core::AppLayoutController>(nullptr, clock);
        transport = std::make_unique<live::ServiceTransportController>(runtime, workflow, outputs, liveOnSelect, *decks,
                                                                       song, clock);
        actions = std::make_unique<TavixShellActions>(TavixShellActions::Dependencies{
            workflow,
            runtime,
            *transport,
            layers,
            liveOnSelect,
            *layout,
            core::AppNavigationActions([this] { return layout.get(); },
                                       [this](const QVariant &section) { settingsSections.append(section); }),
            slideEditor,
            stageEditor,
            [this] { return static_cast<core::PresentationsRepository *>(content.get()); },
            clock,
            {},
        });
        // The content repository fills four slots in turn. The four getters return the fixture's
        // fields at each call, so later assignments in a test are seen.
        contentActions = std::make_unique<TavixShellContentActions>(TavixShellContentActions::Dependencies{
            *actions,
            *content,
            *content,
            *content,
            *content,
            *slidesRepo,
            [this] { return sidebarItems; },
            [this] { return libraries; },
            [this] { return playlists; },
            [this] { return destination; },
            {},
            &notices,
        });
    }

    // The objects that hold references to the others are released first, in reverse order of
    // construction, and all of them before the base TearDown runs.
    void TearDown() override
    {
        contentActions.reset();
        actions.reset();
        transport.reset();
        DatabaseTest::TearDown();
    }

    // Forwards to await, so a test can block on any future from the facades.
    template <class T> T wait(QFuture<T> future) { return await(std::move(future)); }

    core::ContentPresentation createPresentation(const QString &title, core::CreatePresentationOptions o = {})
    {
        return await(content->createPresentation(title, o));
    }
    // A deck of `count` slides named "S1".."Sn", stored under the id.
    slides::SlideDeck storeDeck(const QString &deckId, int count)
    {
        slides::SlideDeck deck = slides::SlideDeck::create(deckId, QStringLiteral("Deck"));
        for (int i = 0; i < count; ++i) {
            slides::Slide s = slides::Slide::create(i, QStringLiteral("S%1").arg(i + 1));
            // Ids are fixed as deckId_s1 through deckId_sn, so tests can predict them.
            s.id = deckId + QStringLiteral("_s%1").arg(i + 1);
            deck.slides.append(s);
        }
        await(slidesRepo->upsertDeck(deck));
        // The deck is reread from the store, so the test gets the stored version rather than the
        // one built here.
        return *await(slidesRepo->getDeck(deckId));
    }
    std::optional<core::ContentPresentation> stored(const QString &id) { return await(content->getPresentation(id)); }
    // Takes one snapshot of the playlist's entries through a watch. If the first callback takes
    // more than 5000 ms, the expectation fails and an empty list is returned.
    QList<core::ContentPlaylistEntryRecord> entriesOf(const QString &playlistId)
    {
        QList<core::ContentPlaylistEntryRecord> out;
        bool got = false;
        QObject scope;
        content->watchEntriesForPlaylist(playlistId, &scope, [&](const QList<core::ContentPlaylistEntryRecord> &l) {
            out = l;
            got = true;
        });
        EXPECT_TRUE(QTest::qWaitFor([&] { return got; }, 5000));
        return out;
    }
    // Items as the sidebar would list the presentations given.
    static TavixSidebarUpcomingItemData itemFor(const core::ContentPresentation &p)
    {
        TavixSidebarUpcomingItemData item;
        item.id = p.id;
        item.title = p.title;
        item.presentation = p;
        return item;
    }
    // Entry items take the entry id, the playlist kind and the record's display title, and are
    // marked as not being presentation items. Presentation items keep the default kind.
    static TavixSidebarUpcomingItemData itemFor(const core::ContentPlaylistEntryRecord &record)
    {
        TavixSidebarUpcomingItemData item;
        item.id = record.entry.id;
        item.kind = live::WorkflowCollectionKind::playlist;
        item.title = record.displayTitle();
        item.entry = record;
        item.isPresentationItem = false;
        return item;
    }

    // These controllers are members held by value, so they already exist when SetUp hands
    // references to them to the transport and the actions.
    live::PresentationRuntimeController runtime{clock};
    live::ServiceWorkflowController workflow;
    live::OutputManagementController outputs;
    live::AudienceLayerController layers{clock};
    live::LiveOnSelectController liveOnSelect{nullptr};
    slides::SlideEditorSessionController slideEditor;
    live::StageEditorSessionController stageEditor;
    NoSong song;
    RecordedNotices notices;
    QList<QVariant> settingsSections;

    std::shared_ptr<core::SqliteContentRepository> content;
    std::unique_ptr<slides::SqliteSlidesRepository> slidesRepo;
    std::unique_ptr<live::SlidesRepositoryDeckSource> decks;
    std::unique_ptr<core::AppLayoutController> layout;
    std::unique_ptr<live::ServiceTransportController> transport;
    std::unique_ptr<TavixShellActions> actions;
    std::unique_ptr<TavixShellContentActions> contentActions;

    // What the sidebar shows, set by each test.
    QList<TavixSidebarUpcomingItemData> sidebarItems;
    // libraries and playlists start as empty lists, not as nullopt, so the getters hand the
    // content actions an empty list unless a test assigns one.
    std::optional<QList<core::ContentLibrary>> libraries = QList<core::ContentLibrary>();
    std::optional<QList<core::ContentPlaylist>> playlists = QList<core::ContentPlaylist>();
    TavixSidebarPrimaryDestination destination = TavixSidebarPrimaryDestination::library;
};

} // namespace tavix::shell::test
