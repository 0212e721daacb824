#pragma once
// Library folders, presentations, playlists and playlist entries of ONE
// library (workspace), read and written in the database.
//
// Library scoping: every read, update and delete matches only rows whose
// workspace_id equals the repository's workspace id (or IS NULL for a
// repository without one, which sees only legacy rows no library claimed);
// every insert carries it. An id of another library therefore reads as
// missing: updates, renames and deletes change nothing, and operations that
// must return something (appending an entry, filing a presentation in a
// folder) refuse it with ArgumentError.
//
// A presentation and its slide deck are created, retitled and deleted
// together; a presentation made here has the same id as its deck.
//
// Threads: call from the thread that owns the database object (the UI
// thread). Results arrive as QFutures fulfilled on the database worker;
// chain with core::continueOn to come back. Watches deliver on the
// context object's thread, once at once and again after every committed
// write to the tables they read (equal lists may repeat).
#include "core/content/content_model.h"
#include "core/database/tavix_database.h"

#include <QFuture>
#include <QMap>
#include <QSet>
#include <functional>

namespace tavix::core {

template <class T> using WatchCallback = std::function<void(const T &)>;

class LibrariesRepository {
public:
    virtual ~LibrariesRepository() = default;
    virtual QueryWatch *watchLibraries(QObject *context, WatchCallback<QList<ContentLibrary>> onResult) = 0;
    virtual QFuture<QList<ContentLibrary>> getLibraries() = 0;
    // A blank name becomes "Library"; a taken name gets " 2", " 3", ...
    virtual QFuture<ContentLibrary> createLibrary(const QString &name,
                                                  const std::optional<QString> &iconName = std::nullopt) = 0;
    // Blank names are ignored; no uniqueness check.
    virtual QFuture<void> renameLibrary(const QString &id, const QString &name) = 0;
    virtual QFuture<void> setLibraryIcon(const QString &id, const std::optional<QString> &iconName) = 0;
    // sort_order = position in the list, in one transaction.
    virtual QFuture<void> reorderLibraries(const QStringList &ids) = 0;
    // Moves its presentations to a fallback folder first (see the .cpp).
    virtual QFuture<void> deleteLibrary(const QString &id) = 0;
};

struct CreatePresentationOptions {
    PresentationType type = PresentationType::presentation;
    std::optional<QString> libraryId;
    std::optional<QString> notes;
    std::optional<SongDocument> song;
    std::optional<StoredTransition> transition;
    std::optional<QString> externalId;
};

class PresentationsRepository {
public:
    virtual ~PresentationsRepository() = default;
    virtual QueryWatch *watchPresentation(const QString &id, QObject *context,
                                          WatchCallback<std::optional<ContentPresentation>> onResult) = 0;
    virtual QFuture<std::optional<ContentPresentation>> getPresentation(const QString &id) = 0;
    // Listed presentations (unlisted decks left out) of one folder, by
    // updated_at then created_at.
    virtual QueryWatch *watchPresentationsForLibrary(const QString &libraryId, QObject *context,
                                                     WatchCallback<QList<ContentPresentation>> onResult) = 0;
    // Listed presentations of the types, most recently changed first.
    virtual QueryWatch *watchPresentationsOfTypes(const QSet<PresentationType> &types, QObject *context,
                                                  WatchCallback<QList<ContentPresentation>> onResult) = 0;
    virtual QueryWatch *watchLibraryPresentationCounts(QObject *context,
                                                       WatchCallback<QMap<QString, qint64>> onResult) = 0;
    virtual QueryWatch *watchPresentationTypeCounts(QObject *context,
                                                    WatchCallback<QMap<PresentationType, qint64>> onResult) = 0;
    virtual QFuture<ContentPresentation> createPresentation(const QString &title,
                                                            const CreatePresentationOptions &options = {}) = 0;
    virtual QFuture<void> updatePresentation(const ContentPresentation &presentation) = 0;
    // Removes its playlist entries, the row and its deck (with the slides).
    virtual QFuture<void> deletePresentation(const QString &id) = 0;
    virtual QFuture<std::optional<ContentPresentation>> findPresentationByExternalId(const QString &externalId) = 0;
    virtual QFuture<std::optional<QString>> getSongJson(const QString &presentationId) = 0;
    virtual QFuture<void> updateSongJson(const QString &presentationId, const std::optional<QString> &songJson) = 0;
    // Ids of presentations whose song details or slide texts contain the
    // query (case-insensitive for ASCII; "%" and "_" match literally).
    // Queries shorter than 2 characters give nothing.
    virtual QFuture<QSet<QString>> searchPresentationIdsByText(const QString &query) = 0;
    // Called by the slides repository after it wrote a listed deck.
    virtual QFuture<void> ensurePresentationForDeck(const QString &deckId, const QString &name, qint64 updatedAt) = 0;
};

class PlaylistsRepository {
public:
    virtual ~PlaylistsRepository() = default;
    virtual QueryWatch *watchPlaylists(QObject *context, WatchCallback<QList<ContentPlaylist>> onResult) = 0;
    virtual QFuture<QList<ContentPlaylist>> getPlaylists() = 0;
    // A null or blank name becomes "Playlist"; taken names get " 2", ...
    virtual QFuture<ContentPlaylist> createPlaylist(const std::optional<QString> &name = std::nullopt,
                                                    const std::optional<QString> &externalId = std::nullopt) = 0;
    virtual QFuture<void> renamePlaylist(const QString &id, const QString &name) = 0;
    virtual QFuture<void> deletePlaylist(const QString &id) = 0;
    virtual QFuture<std::optional<ContentPlaylist>> findPlaylistByExternalId(const QString &externalId) = 0;
};

class PlaylistEntriesRepository {
public:
    virtual ~PlaylistEntriesRepository() = default;
    virtual QueryWatch *watchEntriesForPlaylist(const QString &playlistId, QObject *context,
                                                WatchCallback<QList<ContentPlaylistEntryRecord>> onResult) = 0;
    virtual QFuture<ContentPlaylistEntry> addPresentationToPlaylist(const QString &playlistId,
                                                                    const QString &presentationId) = 0;
    virtual QFuture<ContentPlaylistEntry>
    addHeaderToPlaylist(const QString &playlistId, const QString &label,
                        const std::optional<QString> &snapshotJson = std::nullopt) = 0;
    // Deletes the entry and renumbers its playlist 0, 1, 2, ...
    virtual QFuture<void> removePlaylistEntry(const QString &entryId) = 0;
    // A blank label clears the override.
    virtual QFuture<void> updatePlaylistEntryLabel(const QString &entryId, const QString &label) = 0;
    virtual QFuture<void> setPlaylistEntryArrangement(const QString &entryId,
                                                      const std::optional<QString> &arrangementId) = 0;
};

// The work of ensurePresentationForDeck on the worker's connection, for a
// caller that writes the deck in the same transaction (the slides repository),
// so the deck and its presentation row commit or fail together. `workspaceId`
// is trimmed already (empty: the rows without workspace). Throws StateError
// when a presentation of that id belongs to another library.
void ensurePresentationRowForDeck(SqlConnection &c, const QString &workspaceId, const QString &deckId,
                                  const QString &name, qint64 updatedAt, qint64 nowMs);

// One entry of a playlist written whole by writePlaylistRows.
struct PlaylistEntryDraft {
    PlaylistEntryType type = PlaylistEntryType::presentation;
    std::optional<QString> presentationId;
    std::optional<QString> label;
    std::optional<QString> snapshotJson;
    std::optional<QString> arrangementId;
};

// The work of createPresentation and updatePresentation on the worker's
// connection, for callers that write more in the same transaction (a deck, so
// that a failed deck leaves no empty presentation behind). The update answers
// false when the presentation is not in the library.
ContentPresentation insertPresentationRow(SqlConnection &c, const QString &workspaceId, const QString &title,
                                          const CreatePresentationOptions &options, qint64 nowMs);
bool updatePresentationRow(SqlConnection &c, const QString &workspaceId, const ContentPresentation &presentation,
                           qint64 nowMs);
// A playlist written whole in one transaction: the existing one (renamed to
// `name` when it differs, its entries removed) or, when `existingId` is none
// or no longer there, a new one (name made unique, with `externalId`); then
// the entries in order. A failure leaves the playlist as it was.
ContentPlaylist writePlaylistRows(SqlConnection &c, const QString &workspaceId,
                                  const std::optional<QString> &existingId, const QString &name,
                                  const std::optional<QString> &externalId, const QList<PlaylistEntryDraft> &entries,
                                  qint64 nowMs);

// NOTE: the default arguments repeat those of the interfaces, since C++
// takes them from the static type of the call.
class SqliteContentRepository final : public LibrariesRepository,
                                      public PresentationsRepository,
                                      public PlaylistsRepository,
                                      public PlaylistEntriesRepository {
public:
    // `db` must outlive the repository. The workspace id is trimmed; empty
    // means the legacy rows without workspace.
    SqliteContentRepository(TavixDatabase *db, const QString &workspaceId);

    const QString &workspaceId() const { return m_workspaceId; }
    // The id of the library's default folder ("Default"), made when the
    // library has no folder yet.
    QFuture<QString> ensureDefaultLibrary();

    QueryWatch *watchLibraries(QObject *context, WatchCallback<QList<ContentLibrary>> onResult) override;
    QFuture<QList<ContentLibrary>> getLibraries() override;
    QFuture<ContentLibrary> createLibrary(const QString &name,
                                          const std::optional<QString> &iconName = std::nullopt) override;
    QFuture<void> renameLibrary(const QString &id, const QString &name) override;
    QFuture<void> setLibraryIcon(const QString &id, const std::optional<QString> &iconName) override;
    QFuture<void> reorderLibraries(const QStringList &ids) override;
    QFuture<void> deleteLibrary(const QString &id) override;

    QueryWatch *watchPresentation(const QString &id, QObject *context,
                                  WatchCallback<std::optional<ContentPresentation>> onResult) override;
    QFuture<std::optional<ContentPresentation>> getPresentation(const QString &id) override;
    QueryWatch *watchPresentationsForLibrary(const QString &libraryId, QObject *context,
                                             WatchCallback<QList<ContentPresentation>> onResult) override;
    QueryWatch *watchPresentationsOfTypes(const QSet<PresentationType> &types, QObject *context,
                                          WatchCallback<QList<ContentPresentation>> onResult) override;
    QueryWatch *watchLibraryPresentationCounts(QObject *context,
                                               WatchCallback<QMap<QString, qint64>> onResult) override;
    QueryWatch *watchPresentationTypeCounts(QObject *context,
                                            WatchCallback<QMap<PresentationType, qint64>> onResult) override;
    QFuture<ContentPresentation> createPresentation(const QString &title,
                                                    const CreatePresentationOptions &options = {}) override;
    QFuture<void> updatePresentation(const ContentPresentation &presentation) override;
    QFuture<void> deletePresentation(const QString &id) override;
    QFuture<std::optional<ContentPresentation>> findPresentationByExternalId(const QString &externalId) override;
    QFuture<std::optional<QString>> getSongJson(const QString &presentationId) override;
    QFuture<void> updateSongJson(const QString &presentationId, const std::optional<QString> &songJson) override;
    QFuture<QSet<QString>> searchPresentationIdsByText(const QString &query) override;
    QFuture<void> ensurePresentationForDeck(const QString &deckId, const QString &name, qint64 updatedAt) override;

    QueryWatch *watchPlaylists(QObject *context, WatchCallback<QList<ContentPlaylist>> onResult) override;
    QFuture<QList<ContentPlaylist>> getPlaylists() override;
    QFuture<ContentPlaylist> createPlaylist(const std::optional<QString> &name = std::nullopt,
                                            const std::optional<QString> &externalId = std::nullopt) override;
    QFuture<void> renamePlaylist(const QString &id, const QString &name) override;
    QFuture<void> deletePlaylist(const QString &id) override;
    QFuture<std::optional<ContentPlaylist>> findPlaylistByExternalId(const QString &externalId) override;
    // writePlaylistRows on the write lane.
    QFuture<ContentPlaylist> writePlaylist(const std::optional<QString> &existingId, const QString &name,
                                           const std::optional<QString> &externalId,
                                           const QList<PlaylistEntryDraft> &entries);
    // Whether this library has a presentation whose external id is one of
    // presentationIds, or a playlist whose external id is one of playlistIds.
    // The ids are bound parameters, never SQL text.
    QFuture<bool> anyExternalId(const QStringList &presentationIds, const QStringList &playlistIds);

    QueryWatch *watchEntriesForPlaylist(const QString &playlistId, QObject *context,
                                        WatchCallback<QList<ContentPlaylistEntryRecord>> onResult) override;
    QFuture<ContentPlaylistEntry> addPresentationToPlaylist(const QString &playlistId,
                                                            const QString &presentationId) override;
    QFuture<ContentPlaylistEntry>
    addHeaderToPlaylist(const QString &playlistId, const QString &label,
                        const std::optional<QString> &snapshotJson = std::nullopt) override;
    QFuture<void> removePlaylistEntry(const QString &entryId) override;
    QFuture<void> updatePlaylistEntryLabel(const QString &entryId, const QString &label) override;
    QFuture<void> setPlaylistEntryArrangement(const QString &entryId,
                                              const std::optional<QString> &arrangementId) override;

private:
    TavixDatabase *m_db;
    QString m_workspaceId;
};

} // namespace tavix::core
