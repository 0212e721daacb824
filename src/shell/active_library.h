#pragma once
// The active library as one set of stores that never change identity: the
// workspace scope, and content and slides repositories that forward every
// call to the repositories of the library active now. Controllers made once
// for the whole run (the transport, the stage scene, the workflow watches,
// the active song) hold these and so read the active library's rows after a
// switch without being made again.
//
// On a switch the repositories are replaced first (scopeChanged), then
// sessionKeyChanged() tells the per-library state to start afresh. A watch
// made before a switch keeps reading its old library until its owner drops
// it; owners re-subscribe on libraryChanged().
//
// Without a database every call fails with StateError, which the callers
// treat like any store failure.
//
// Threads: UI thread only.
#include "core/content/content_repository.h"
#include "core/library/workspace_scope.h"
#include "slides/slides_repository.h"

#include <QObject>
#include <memory>

namespace tavix::slides {
class SqliteSlidesRepository;
}

namespace tavix::shell {

class ActiveLibrary;

// The content repositories of the active library.
class ActiveLibraryContent final : public core::LibrariesRepository,
                                   public core::PresentationsRepository,
                                   public core::PlaylistsRepository,
                                   public core::PlaylistEntriesRepository {
public:
    explicit ActiveLibraryContent(const ActiveLibrary &library) : m_library(library) {}

    core::QueryWatch *watchLibraries(QObject *context,
                                     core::WatchCallback<QList<core::ContentLibrary>> onResult) override;
    QFuture<QList<core::ContentLibrary>> getLibraries() override;
    QFuture<core::ContentLibrary> createLibrary(const QString &name,
                                                const std::optional<QString> &iconName = std::nullopt) override;
    QFuture<void> renameLibrary(const QString &id, const QString &name) override;
    QFuture<void> setLibraryIcon(const QString &id, const std::optional<QString> &iconName) override;
    QFuture<void> reorderLibraries(const QStringList &ids) override;
    QFuture<void> deleteLibrary(const QString &id) override;

    core::QueryWatch *
    watchPresentation(const QString &id, QObject *context,
                      core::WatchCallback<std::optional<core::ContentPresentation>> onResult) override;
    QFuture<std::optional<core::ContentPresentation>> getPresentation(const QString &id) override;
    core::QueryWatch *
    watchPresentationsForLibrary(const QString &libraryId, QObject *context,
                                 core::WatchCallback<QList<core::ContentPresentation>> onResult) override;
    core::QueryWatch *
    watchPresentationsOfTypes(const QSet<core::PresentationType> &types, QObject *context,
                              core::WatchCallback<QList<core::ContentPresentation>> onResult) override;
    core::QueryWatch *watchLibraryPresentationCounts(QObject *context,
                                                     core::WatchCallback<QMap<QString, qint64>> onResult) override;
    core::QueryWatch *
    watchPresentationTypeCounts(QObject *context,
                                core::WatchCallback<QMap<core::PresentationType, qint64>> onResult) override;
    QFuture<core::ContentPresentation> createPresentation(const QString &title,
                                                          const core::CreatePresentationOptions &options = {}) override;
    QFuture<void> updatePresentation(const core::ContentPresentation &presentation) override;
    QFuture<void> deletePresentation(const QString &id) override;
    QFuture<std::optional<core::ContentPresentation>> findPresentationByExternalId(const QString &externalId) override;
    QFuture<std::optional<QString>> getSongJson(const QString &presentationId) override;
    QFuture<void> updateSongJson(const QString &presentationId, const std::optional<QString> &songJson) override;
    QFuture<QSet<QString>> searchPresentationIdsByText(const QString &query) override;
    QFuture<void> ensurePresentationForDeck(const QString &deckId, const QString &name, qint64 updatedAt) override;

    core::QueryWatch *watchPlaylists(QObject *context,
                                     core::WatchCallback<QList<core::ContentPlaylist>> onResult) override;
    QFuture<QList<core::ContentPlaylist>> getPlaylists() override;
    QFuture<core::ContentPlaylist> createPlaylist(const std::optional<QString> &name = std::nullopt,
                                                  const std::optional<QString> &externalId = std::nullopt) override;
    QFuture<void> renamePlaylist(const QString &id, const QString &name) override;
    QFuture<void> deletePlaylist(const QString &id) override;
    QFuture<std::optional<core::ContentPlaylist>> findPlaylistByExternalId(const QString &externalId) override;

    core::QueryWatch *
    watchEntriesForPlaylist(const QString &playlistId, QObject *context,
                            core::WatchCallback<QList<core::ContentPlaylistEntryRecord>> onResult) override;
    QFuture<core::ContentPlaylistEntry> addPresentationToPlaylist(const QString &playlistId,
                                                                  const QString &presentationId) override;
    QFuture<core::ContentPlaylistEntry>
    addHeaderToPlaylist(const QString &playlistId, const QString &label,
                        const std::optional<QString> &snapshotJson = std::nullopt) override;
    QFuture<void> removePlaylistEntry(const QString &entryId) override;
    QFuture<void> updatePlaylistEntryLabel(const QString &entryId, const QString &label) override;
    QFuture<void> setPlaylistEntryArrangement(const QString &entryId,
                                              const std::optional<QString> &arrangementId) override;

private:
    core::SqliteContentRepository &repo() const;
    const ActiveLibrary &m_library;
};

// The slides repository of the active library.
class ActiveLibrarySlides final : public slides::SlidesRepository {
public:
    explicit ActiveLibrarySlides(const ActiveLibrary &library) : m_library(library) {}

    QFuture<std::optional<slides::SlideDeck>> getDeck(const QString &deckId) override;
    core::QueryWatch *watchDeck(const QString &deckId, QObject *context,
                                std::function<void(const slides::SlideDeck &)> onDeck) override;
    QFuture<void> upsertDeck(const slides::SlideDeck &deck) override;
    QFuture<std::optional<slides::Slide>> getSlide(const QString &slideId) override;
    QFuture<void> updateSlide(const QString &deckId, const slides::Slide &slide) override;
    QFuture<void> updateSlides(const QString &deckId, const QList<slides::Slide> &slides) override;
    QFuture<slides::Slide> createSlide(const QString &deckId, const std::optional<QString> &title) override;
    QFuture<slides::Slide> duplicateSlide(const QString &deckId, const QString &slideId) override;
    QFuture<void> deleteSlide(const QString &deckId, const QString &slideId) override;
    QFuture<QList<slides::DeckSlide>> slidesUsingTemplate(const QString &templateId) override;

private:
    slides::SlidesRepository &repo() const;
    const ActiveLibrary &m_library;
};

class ActiveLibrary : public QObject {
    Q_OBJECT
public:
    // `db` may be null; `registry` must outlive this object.
    ActiveLibrary(core::TavixDatabase *db, core::LibraryRegistryController *registry, QObject *parent = nullptr);
    ~ActiveLibrary() override;

    core::TavixDatabase *database() const { return m_db; }
    core::WorkspaceScope &scope() { return m_scope; }
    const core::WorkspaceScope &scope() const { return m_scope; }
    // The library session key: the registry's active id and its content
    // generation ("org.default#0" before the registry loads).
    QString sessionKey() const { return m_scope.sessionKey(); }

    ActiveLibraryContent &content() { return m_content; }
    ActiveLibrarySlides &slides() { return m_slides; }

    // The repositories of the library active now; null without a database.
    core::SqliteContentRepository *contentRepository() const { return m_contentRepo.get(); }
    std::shared_ptr<core::SqliteContentRepository> sharedContentRepository() const { return m_contentRepo; }
    slides::SlidesRepository *slidesRepository() const;

signals:
    // The repositories now serve another library.
    void libraryChanged();
    // Per-library state starts afresh.
    void sessionKeyChanged(const QString &key);

private:
    void rebuild();

    core::TavixDatabase *m_db;
    core::WorkspaceScope m_scope;
    std::shared_ptr<core::SqliteContentRepository> m_contentRepo;
    std::unique_ptr<slides::SqliteSlidesRepository> m_slidesRepo;
    ActiveLibraryContent m_content{*this};
    ActiveLibrarySlides m_slides{*this};
};

} // namespace tavix::shell
