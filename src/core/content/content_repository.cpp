/*
 * Stores and reads a workspace's libraries (folders), presentations, playlists and playlist
 * entries in SQLite, scoped by the workspace id held by SqliteContentRepository. Each public
 * method copies the workspace id and, for writes, a millisecond timestamp on the calling thread.
 * It then hands a lambda to the database's run, read or watchQuery, which supplies a
 * SqlConnection. The anonymous-namespace helpers and the free row functions do the SQL work inside
 * those lambdas, and multi-step writes are wrapped in c.transaction. Each write passes the table
 * names it changes, the same names the watch methods register on. An empty workspace id is stored
 * and matched as NULL.
 */
#include "core/content/content_repository.h"

#include "core/database/schema_ops.h"
#include "core/errors.h"
#include "core/utils.h"

#include <QSet>

namespace tavix::core {

namespace {

// Every statement binds the workspace as ?1 and compares with IS, which
// matches NULL to NULL: one form serves libraries and legacy rows alike.
const QString kListed =
    QStringLiteral("deck_id <> 'transient_scripture_deck' AND deck_id NOT LIKE 'scripture_template_%'");

const QString kPresentationColumns = QStringLiteral(
    "id, deck_id, library_id, title, workspace_id, type, notes, song_json, external_id, transition_type, "
    "transition_duration_ms, theme_id, created_at, updated_at");

// Turns the workspace id into the bound ?1 value. An empty id becomes SQL NULL, so "workspace_id
// IS ?1" then matches rows with a NULL workspace. The constructor trims the id, so a
// whitespace-only id also ends up as NULL.
SqlValue wsParam(const QString &ws)
{
    return ws.isEmpty() ? SqlValue{} : SqlValue{ws};
}

// Applies the same empty-to-absent rule to values written into columns and settings keys, so rows
// written here are found again by queries bound through wsParam.
std::optional<QString> wsColumn(const QString &ws)
{
    return ws.isEmpty() ? std::nullopt : std::optional<QString>(ws);
}

// Positional aggregate in the order id, name, colour, icon.
ContentLibrary toLibrary(const LibraryRow &r)
{
    return {r.id, r.name, r.colorValue, r.iconName};
}

// Maps a stored row to the domain value. The type string goes through presentationTypeFromString
// and the song JSON through SongDocument::decode. The workspace and theme columns are not carried
// over.
ContentPresentation toPresentation(const PresentationRow &r)
{
    ContentPresentation p;
    p.id = r.id;
    p.deckId = r.deckId;
    p.title = r.title;
    p.type = presentationTypeFromString(r.type);
    // Builds the transition from the two nullable stored columns, so rows that lack either value
    // still produce a transition.
    p.transition = StoredTransition::fromPersistence(r.transitionType, r.transitionDurationMs);
    p.createdAt = r.createdAt;
    p.updatedAt = r.updatedAt;
    p.libraryId = r.libraryId;
    p.notes = r.notes;
    p.song = SongDocument::decode(r.songJson);
    p.externalId = r.externalId;
    return p;
}

// Field-by-field copy, except that the stored entry type string is mapped to the enum.
ContentPlaylistEntry toEntry(const PlaylistEntryRow &r)
{
    ContentPlaylistEntry e;
    e.id = r.id;
    e.playlistId = r.playlistId;
    e.sortOrder = r.sortOrder;
    e.type = playlistEntryTypeFromString(r.entryType);
    e.createdAt = r.createdAt;
    e.updatedAt = r.updatedAt;
    e.presentationId = r.presentationId;
    e.labelOverride = r.labelOverride;
    e.snapshotJson = r.snapshotJson;
    e.arrangementId = r.arrangementId;
    return e;
}

// Orders by sort_order and falls back to creation time when sort orders tie.
QList<ContentLibrary> selectLibraries(SqlConnection &c, const QString &ws)
{
    QList<ContentLibrary> out;
    for (const LibraryRow &r : c.selectRows<LibraryRow>(
             QStringLiteral("WHERE workspace_id IS ?1 ORDER BY sort_order ASC, created_at ASC"), {wsParam(ws)}))
        out.append(toLibrary(r));
    return out;
}

// Returns the raw row, so callers can use it both as an existence check within the workspace and,
// through toPresentation, as the returned value.
std::optional<PresentationRow> selectPresentation(SqlConnection &c, const QString &ws, const QString &id)
{
    return c.selectRow<PresentationRow>(QStringLiteral("WHERE id = ?2 AND workspace_id IS ?1"), {wsParam(ws), id});
}

// tail is the WHERE/ORDER part that selectRows appends to its own select. The params must supply
// every placeholder used in tail, with ?1 as the workspace.
QList<ContentPresentation> selectPresentations(SqlConnection &c, const QString &tail, const SqlParams &params)
{
    QList<ContentPresentation> out;
    for (const PresentationRow &r : c.selectRows<PresentationRow>(tail, params))
        out.append(toPresentation(r));
    return out;
}

// Checks only that the row exists within this workspace; a library with the same id in another
// workspace does not count.
bool libraryExists(SqlConnection &c, const QString &ws, const QString &id)
{
    return c
        .selectOne(QStringLiteral("SELECT 1 FROM libraries WHERE id = ?2 AND workspace_id IS ?1"), {wsParam(ws), id})
        .has_value();
}

// The library's default transition from its presentation settings document:
// "defaultTransitionType" (text) and "defaultTransitionDurationMs" (number).
// A missing row, a document that is not an object or a key of the wrong type
// gives the document's default, a cut of 320 ms.
StoredTransition defaultTransition(SqlConnection &c, const QString &ws)
{
    // The settings row is keyed per workspace, so each workspace keeps its own presentation
    // settings document.
    const QString key = TavixDatabase::workspaceSettingKey(QStringLiteral("presentation.settings"), wsColumn(ws));
    const auto row = c.selectOne(QStringLiteral("SELECT value FROM app_settings WHERE key = ?1"), {key});
    if (!row)
        return {};
    const auto json = settings_detail::decodeObject(row->get<OptText>(0));
    if (!json)
        return {};
    std::optional<QString> type;
    std::optional<qint64> duration;
    // A key that is present but null is treated like a missing key and leaves that part unset for
    // fromPersistence. Any other wrong type abandons both values.
    if (const auto it = json->find("defaultTransitionType"); it != json->end() && !it->is_null()) {
        if (!it->is_string())
            return {};
        type = qs(*it);
    }
    if (const auto it = json->find("defaultTransitionDurationMs"); it != json->end() && !it->is_null()) {
        if (!it->is_number())
            return {};
        // Fractional durations are truncated toward zero, so 250.9 becomes 250.
        duration = it->is_number_integer() ? it->get<qint64>() : qint64(it->get<double>());
    }
    return StoredTransition::fromPersistence(type, duration);
}

// Must run inside a caller's transaction so that the names it reads and the row it inserts stay
// consistent. createLibrary and deleteLibrary both call it that way. The new library's sort order
// is the current library count, which puts it last: with 3 libraries it gets sort_order 3. The
// returned value is built from the inputs, not reread from the row.
ContentLibrary insertLibrary(SqlConnection &c, const QString &ws, const QString &name,
                             const std::optional<QString> &iconName, qint64 now)
{
    const QList<ContentLibrary> existing = selectLibraries(c, ws);
    QStringList names;
    for (const ContentLibrary &l : existing)
        names.append(l.name);
    const QString trimmed = name.trimmed();
    // A blank name falls back to "Library". nextUniqueName then picks a name not already in the
    // workspace's library names.
    const QString unique = nextUniqueName(trimmed.isEmpty() ? QStringLiteral("Library") : trimmed, names);
    const QString id = generateContentId(QStringLiteral("library"));
    c.insert(LibraryValues::insert(id, unique, now, now, wsColumn(ws), OptInt(existing.size()), OptInt(), iconName));
    return {id, unique, std::nullopt, iconName};
}

// Throws ArgumentError when the playlist is not in this workspace, so entries are never attached
// to another workspace's playlist.
void requirePlaylist(SqlConnection &c, const QString &ws, const QString &playlistId)
{
    if (!c.selectOne(QStringLiteral("SELECT 1 FROM playlists WHERE id = ?2 AND workspace_id IS ?1"),
                     {wsParam(ws), playlistId}))
        throw ArgumentError(QStringLiteral("playlistId"), playlistId,
                            QStringLiteral("The playlist is not in this library."));
}

// Appends one entry at the end of a playlist. It validates the playlist and the optional
// presentation against the workspace, then inserts the row. The sort order is the number of
// entries already present, so it relies on orders staying dense (0..n-1), which
// removePlaylistEntry maintains. For example, a playlist holding entries 0, 1 and 2 gets a new
// entry with sort order 3.
ContentPlaylistEntry appendEntry(SqlConnection &c, const QString &ws, const QString &playlistId, PlaylistEntryType type,
                                 const std::optional<QString> &presentationId, const std::optional<QString> &label,
                                 const std::optional<QString> &snapshotJson, qint64 now)
{
    ContentPlaylistEntry entry;
    c.transaction([&] {
        requirePlaylist(c, ws, playlistId);
        // A presentation id must name a presentation in this workspace. Header entries pass no id
        // and skip this check.
        if (presentationId && !selectPresentation(c, ws, *presentationId))
            throw ArgumentError(QStringLiteral("presentationId"), *presentationId,
                                QStringLiteral("The presentation is not in this library."));
        // value_or(0) covers a count that converts to no value. An empty playlist therefore starts
        // at sort order 0.
        const qint64 count =
            fromSql<std::optional<qint64>>(
                c.selectValue(QStringLiteral("SELECT COUNT(id) FROM playlist_entries WHERE playlist_id = ?2 "
                                             "AND workspace_id IS ?1"),
                              {wsParam(ws), playlistId}))
                .value_or(0);
        std::optional<QString> labelOverride;
        // Labels are trimmed, and a blank label is stored as NULL rather than as an empty string.
        if (label && !label->trimmed().isEmpty())
            labelOverride = label->trimmed();
        entry.id = generateContentId(QStringLiteral("playlist_entry"));
        entry.playlistId = playlistId;
        entry.sortOrder = count;
        entry.type = type;
        // The returned entry mirrors the inserted row. The arrangement id is left unset because
        // this insert does not write one.
        entry.createdAt = entry.updatedAt = now;
        entry.presentationId = presentationId;
        entry.labelOverride = labelOverride;
        entry.snapshotJson = snapshotJson;
        c.insert(PlaylistEntryValues::insert(entry.id, playlistId, count, now, now, wsColumn(ws), presentationId,
                                             labelOverride, snapshotJson, playlistEntryTypeToString(type)));
    });
    return entry;
}

// Ordered by creation time. writePlaylistRows and createPlaylist also use this list to collect
// existing names for uniqueness.
QList<ContentPlaylist> selectPlaylists(SqlConnection &c, const QString &ws)
{
    QList<ContentPlaylist> out;
    for (const PlaylistRow &r :
         c.selectRows<PlaylistRow>(QStringLiteral("WHERE workspace_id IS ?1 ORDER BY created_at ASC"), {wsParam(ws)}))
        out.append({r.id, r.name});
    return out;
}

// Escapes the LIKE wildcards for the ESCAPE '\' clause in the text search. Backslash is replaced
// first so that the backslashes added for % and _ are not doubled. For example, 50%_a\b becomes
// 50\%\_a\\b.
QString likeEscape(const QString &text)
{
    QString out = text;
    out.replace(u'\\', QStringLiteral("\\\\"));
    out.replace(u'%', QStringLiteral("\\%"));
    out.replace(u'_', QStringLiteral("\\_"));
    return out;
}

} // namespace

// Creates a slide deck and a presentation under one new id and returns the presentation as stored.
// An explicit library must exist in the workspace, or ArgumentError is thrown; without one, the
// workspace's default library is ensured. The transition comes from the options, else from the
// workspace settings. The notes are trimmed, and blank notes become NULL.
ContentPresentation insertPresentationRow(SqlConnection &c, const QString &ws, const QString &title,
                                          const CreatePresentationOptions &o, qint64 now)
{
    const QString id = generateContentId(QStringLiteral("presentation"));
    std::optional<PresentationRow> created;
    c.transaction([&] {
        QString libraryId;
        if (o.libraryId) {
            if (!libraryExists(c, ws, *o.libraryId))
                throw ArgumentError(QStringLiteral("libraryId"), *o.libraryId,
                                    QStringLiteral("The folder is not in this library."));
            libraryId = *o.libraryId;
        } else {
            libraryId = schema::ensureDefaultLibrary(c, wsColumn(ws), now);
        }
        const QString trimmedTitle = title.trimmed();
        // A blank title falls back to "New Presentation", and the same title goes to both the deck
        // and the presentation.
        const QString finalTitle = trimmedTitle.isEmpty() ? QStringLiteral("New Presentation") : trimmedTitle;
        const StoredTransition transition = o.transition ? *o.transition : defaultTransition(c, ws);
        std::optional<QString> notes;
        if (o.notes && !o.notes->trimmed().isEmpty())
            notes = o.notes->trimmed();
        // The deck is inserted before the presentation whose deck_id points at it. Deck and
        // presentation share the same id.
        c.insert(SlideDeckValues::insert(id, finalTitle, now, wsColumn(ws)));
        c.insert(PresentationValues::insert(id, id, finalTitle, presentationTypeToString(o.type), now, now,
                                            OptText(libraryId), wsColumn(ws), notes,
                                            o.song ? OptText(o.song->encode()) : OptText(), o.externalId,
                                            transition.type, qint64(transition.storedDurationMs())));
        // The row is reread so the result reflects the values exactly as stored, including the
        // transition's stored duration. StateError is thrown below if the row cannot be found.
        created = selectPresentation(c, ws, id);
    });
    if (!created)
        throw StateError(QStringLiteral("Presentation was not created."));
    return toPresentation(*created);
}

// Returns false when no presentation with this id exists in the workspace, and writes nothing in
// that case. A library id that is set must exist in the workspace, else ArgumentError is thrown.
// The presentation update and the rename of its slide deck to the title run in one transaction, so
// the deck name follows the title.
bool updatePresentationRow(SqlConnection &c, const QString &ws, const ContentPresentation &p, qint64 now)
{
    bool found = false;
    c.transaction([&] {
        if (!selectPresentation(c, ws, p.id))
            return;
        found = true;
        if (p.libraryId && !libraryExists(c, ws, *p.libraryId))
            throw ArgumentError(QStringLiteral("libraryId"), *p.libraryId,
                                QStringLiteral("The folder is not in this library."));
        c.execute(QStringLiteral("UPDATE presentations SET deck_id = ?3, library_id = ?4, title = ?5, type = ?6, "
                                 "notes = ?7, song_json = ?8, external_id = ?9, transition_type = ?10, "
                                 "transition_duration_ms = ?11, updated_at = ?12 "
                                 "WHERE id = ?2 AND workspace_id IS ?1"),
                  {wsParam(ws), p.id, p.deckId, toSql(p.libraryId), p.title, presentationTypeToString(p.type),
                   toSql(p.notes), p.song ? SqlValue(p.song->encode()) : SqlValue(), toSql(p.externalId),
                   p.transition.type, qint64(p.transition.storedDurationMs()), now},
                  {QStringLiteral("presentations")});
        c.execute(QStringLiteral("UPDATE slide_decks SET name = ?3, updated_at = ?4 "
                                 "WHERE id = ?2 AND workspace_id IS ?1"),
                  {wsParam(ws), p.deckId, p.title, now}, {QStringLiteral("slide_decks")});
    });
    return found;
}

// Creates or replaces a playlist with the given entries in one transaction. If existingId names a
// playlist in the workspace, that playlist is renamed when its name changed, and all its entries
// are deleted and rebuilt. Otherwise a new playlist is created with a fresh id and a name made
// unique; this includes the case where existingId is given but not found. externalId is written
// only when the playlist is created.
ContentPlaylist writePlaylistRows(SqlConnection &c, const QString &ws, const std::optional<QString> &existingId,
                                  const QString &name, const std::optional<QString> &externalId,
                                  const QList<PlaylistEntryDraft> &entries, qint64 now)
{
    ContentPlaylist playlist;
    c.transaction([&] {
        const QString base = name.trimmed().isEmpty() ? QStringLiteral("Playlist") : name.trimmed();
        std::optional<PlaylistRow> existing;
        if (existingId)
            existing = c.selectRow<PlaylistRow>(QStringLiteral("WHERE id = ?2 AND workspace_id IS ?1"),
                                                {wsParam(ws), *existingId});
        if (existing) {
            playlist = {existing->id, existing->name};
            // An existing playlist's rename is not made unique, unlike the name given to a new
            // playlist.
            if (existing->name != base) {
                c.execute(QStringLiteral(
                              "UPDATE playlists SET name = ?3, updated_at = ?4 WHERE id = ?2 AND workspace_id IS ?1"),
                          {wsParam(ws), existing->id, base, now}, {QStringLiteral("playlists")});
                playlist.name = base;
            }
            c.execute(QStringLiteral("DELETE FROM playlist_entries WHERE playlist_id = ?2 AND workspace_id IS ?1"),
                      {wsParam(ws), existing->id}, {QStringLiteral("playlist_entries")});
        } else {
            QStringList names;
            for (const ContentPlaylist &p : selectPlaylists(c, ws))
                names.append(p.name);
            playlist = {generateContentId(QStringLiteral("playlist")), nextUniqueName(base, names)};
            c.insert(PlaylistValues::insert(playlist.id, playlist.name, now, now, externalId, wsColumn(ws)));
        }
        // Each draft goes through appendEntry, so the rebuilt entries get sort orders 0..n-1 in
        // draft order. Any draft naming a presentation outside the workspace throws ArgumentError
        // out of the transaction.
        for (const PlaylistEntryDraft &d : entries) {
            const ContentPlaylistEntry entry =
                appendEntry(c, ws, playlist.id, d.type, d.presentationId, d.label, d.snapshotJson, now);
            // The arrangement is set afterwards because appendEntry does not take one. The
            // statement matches only on the entry id that was just generated.
            if (d.arrangementId)
                c.execute(QStringLiteral("UPDATE playlist_entries SET arrangement_id = ?2 WHERE id = ?1"),
                          {entry.id, *d.arrangementId}, {QStringLiteral("playlist_entries")});
        }
    });
    return playlist;
}

// The workspace id is trimmed once here; every method uses this trimmed value.
SqliteContentRepository::SqliteContentRepository(TavixDatabase *db, const QString &workspaceId)
    : m_db(db), m_workspaceId(workspaceId.trimmed())
{}

// ---- libraries ----------------------------------------------------------------

QueryWatch *SqliteContentRepository::watchLibraries(QObject *context, WatchCallback<QList<ContentLibrary>> onResult)
{
    // The lambdas capture a copy of the workspace id rather than this. The watch re-runs whenever
    // the libraries table is reported as changed.
    const QString ws = m_workspaceId;
    return m_db->watchQuery(
        {QStringLiteral("libraries")}, [ws](SqlConnection &c) { return selectLibraries(c, ws); }, context,
        std::move(onResult));
}

// The timestamp is taken on the calling thread before the lambda is queued; the other write
// methods do the same.
QFuture<QString> SqliteContentRepository::ensureDefaultLibrary()
{
    const auto ws = wsColumn(m_workspaceId);
    const qint64 now = m_db->nowMs();
    return m_db->run([ws, now](SqlConnection &c) { return schema::ensureDefaultLibrary(c, ws, now); });
}

QFuture<QList<ContentLibrary>> SqliteContentRepository::getLibraries()
{
    const QString ws = m_workspaceId;
    return m_db->run([ws](SqlConnection &c) { return selectLibraries(c, ws); });
}

// Wraps insertLibrary in a transaction so the name uniqueness check and the insert happen
// together.
QFuture<ContentLibrary> SqliteContentRepository::createLibrary(const QString &name,
                                                               const std::optional<QString> &iconName)
{
    const QString ws = m_workspaceId;
    const qint64 now = m_db->nowMs();
    return m_db->run([=](SqlConnection &c) {
        ContentLibrary library;
        c.transaction([&] { library = insertLibrary(c, ws, name, iconName, now); });
        return library;
    });
}

// A blank name returns an already finished future and writes nothing. A non-blank name is stored
// trimmed and is not made unique.
QFuture<void> SqliteContentRepository::renameLibrary(const QString &id, const QString &name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return QtFuture::makeReadyFuture();
    const QString ws = m_workspaceId;
    const qint64 now = m_db->nowMs();
    return m_db->run([=](SqlConnection &c) {
        c.execute(
            QStringLiteral("UPDATE libraries SET name = ?3, updated_at = ?4 WHERE id = ?2 AND workspace_id IS ?1"),
            {wsParam(ws), id, trimmed, now}, {QStringLiteral("libraries")});
    });
}

QFuture<void> SqliteContentRepository::setLibraryIcon(const QString &id, const std::optional<QString> &iconName)
{
    const QString ws = m_workspaceId;
    const qint64 now = m_db->nowMs();
    return m_db->run([=](SqlConnection &c) {
        c.execute(
            QStringLiteral("UPDATE libraries SET icon_name = ?3, updated_at = ?4 WHERE id = ?2 AND workspace_id IS ?1"),
            {wsParam(ws), id, toSql(iconName), now}, {QStringLiteral("libraries")});
    });
}

// Each listed id gets its list index as sort_order: the first gets 0, the second 1, and so on.
// Libraries left out of the list keep their old sort_order, and ids not in the workspace update
// nothing. All the updates share one transaction.
QFuture<void> SqliteContentRepository::reorderLibraries(const QStringList &ids)
{
    const QString ws = m_workspaceId;
    return m_db->run([=](SqlConnection &c) {
        c.transaction([&] {
            for (int i = 0; i < ids.size(); ++i)
                c.execute(QStringLiteral("UPDATE libraries SET sort_order = ?3 WHERE id = ?2 AND workspace_id IS ?1"),
                          {wsParam(ws), ids.at(i), qint64(i)}, {QStringLiteral("libraries")});
        });
    });
}

// Does nothing when the library is not in this workspace.
QFuture<void> SqliteContentRepository::deleteLibrary(const QString &id)
{
    const QString ws = m_workspaceId;
    const qint64 now = m_db->nowMs();
    return m_db->run([=](SqlConnection &c) {
        c.transaction([&] {
            if (!libraryExists(c, ws, id))
                return;
            // Where its presentations go: the default folder, else the first
            // other folder, else a new "Default" (made unique while the old
            // folder still exists, so it may be "Default 2").
            QString fallback = schema::ensureDefaultLibrary(c, wsColumn(ws), now);
            // The ensured default is the folder being deleted, so the search falls back to another
            // folder or, failing that, a new one.
            if (fallback == id) {
                fallback.clear();
                for (const ContentLibrary &l : selectLibraries(c, ws)) {
                    if (l.id != id) {
                        fallback = l.id;
                        break;
                    }
                }
                if (fallback.isEmpty())
                    fallback = insertLibrary(c, ws, QStringLiteral("Default"), std::nullopt, now).id;
            }
            // Presentations are moved before the library row is deleted, so none is left pointing
            // at a deleted folder.
            c.execute(QStringLiteral("UPDATE presentations SET library_id = ?3, updated_at = ?4 "
                                     "WHERE library_id = ?2 AND workspace_id IS ?1"),
                      {wsParam(ws), id, fallback, now}, {QStringLiteral("presentations")});
            c.execute(QStringLiteral("DELETE FROM libraries WHERE id = ?2 AND workspace_id IS ?1"), {wsParam(ws), id},
                      {QStringLiteral("libraries"), QStringLiteral("presentations")});
        });
    });
}

// ---- presentations ------------------------------------------------------------

QueryWatch *SqliteContentRepository::watchPresentation(const QString &id, QObject *context,
                                                       WatchCallback<std::optional<ContentPresentation>> onResult)
{
    // Re-runs on any change to the presentations table and delivers nullopt when the presentation
    // is absent from the workspace.
    const QString ws = m_workspaceId;
    return m_db->watchQuery(
        {QStringLiteral("presentations")},
        [ws, id](SqlConnection &c) -> std::optional<ContentPresentation> {
            const auto row = selectPresentation(c, ws, id);
            return row ? std::optional(toPresentation(*row)) : std::nullopt;
        },
        context, std::move(onResult));
}

QFuture<std::optional<ContentPresentation>> SqliteContentRepository::getPresentation(const QString &id)
{
    const QString ws = m_workspaceId;
    return m_db->run([ws, id](SqlConnection &c) -> std::optional<ContentPresentation> {
        const auto row = selectPresentation(c, ws, id);
        return row ? std::optional(toPresentation(*row)) : std::nullopt;
    });
}

// Lists only presentations that pass kListed, oldest update first.
QueryWatch *SqliteContentRepository::watchPresentationsForLibrary(const QString &libraryId, QObject *context,
                                                                  WatchCallback<QList<ContentPresentation>> onResult)
{
    const QString ws = m_workspaceId;
    return m_db->watchQuery(
        {QStringLiteral("presentations")},
        [ws, libraryId](SqlConnection &c) {
            return selectPresentations(c,
                                       QStringLiteral("WHERE workspace_id IS ?1 AND library_id = ?2 AND ") + kListed +
                                           QStringLiteral(" ORDER BY updated_at ASC, created_at ASC"),
                                       {wsParam(ws), libraryId});
        },
        context, std::move(onResult));
}

// The type names are sorted, so the same set always produces the same placeholder order.
// Placeholders start at ?2 because ?1 is the workspace; two types give "type IN (?2, ?3)". An
// empty set delivers an empty list without querying. Results are newest update first.
QueryWatch *SqliteContentRepository::watchPresentationsOfTypes(const QSet<PresentationType> &types, QObject *context,
                                                               WatchCallback<QList<ContentPresentation>> onResult)
{
    const QString ws = m_workspaceId;
    QStringList names;
    for (PresentationType t : types)
        names.append(presentationTypeToString(t));
    names.sort();
    return m_db->watchQuery(
        {QStringLiteral("presentations")},
        [ws, names](SqlConnection &c) -> QList<ContentPresentation> {
            if (names.isEmpty())
                return {};
            SqlParams params{wsParam(ws)};
            QStringList marks;
            for (const QString &n : names) {
                params.append(n);
                marks.append(QStringLiteral("?%1").arg(params.size()));
            }
            return selectPresentations(
                c,
                QStringLiteral("WHERE workspace_id IS ?1 AND type IN (%1) AND ").arg(marks.join(", ")) + kListed +
                    QStringLiteral(" ORDER BY updated_at DESC, created_at DESC"),
                params);
        },
        context, std::move(onResult));
}

// Maps a library id to the number of listed presentations it holds. Libraries without any such
// presentation are missing from the map rather than mapped to 0.
QueryWatch *SqliteContentRepository::watchLibraryPresentationCounts(QObject *context,
                                                                    WatchCallback<QMap<QString, qint64>> onResult)
{
    const QString ws = m_workspaceId;
    return m_db->watchQuery(
        {QStringLiteral("presentations")},
        [ws](SqlConnection &c) {
            QMap<QString, qint64> counts;
            for (const SqlRecord &r :
                 c.select(QStringLiteral("SELECT library_id, COUNT(id) FROM presentations WHERE workspace_id IS ?1 "
                                         "AND library_id IS NOT NULL AND ") +
                              kListed + QStringLiteral(" GROUP BY library_id"),
                          {wsParam(ws)}))
                counts.insert(r.get<QString>(0), r.get<qint64>(1));
            return counts;
        },
        context, std::move(onResult));
}

// Counts are added with += because GROUP BY groups by the stored string. Different strings that
// presentationTypeFromString maps to the same type are summed into one key.
QueryWatch *SqliteContentRepository::watchPresentationTypeCounts(QObject *context,
                                                                 WatchCallback<QMap<PresentationType, qint64>> onResult)
{
    const QString ws = m_workspaceId;
    return m_db->watchQuery(
        {QStringLiteral("presentations")},
        [ws](SqlConnection &c) {
            QMap<PresentationType, qint64> counts;
            for (const SqlRecord &r : c.select(QStringLiteral("SELECT type, COUNT(id) FROM presentations WHERE "
                                                              "workspace_id IS ?1 AND ") +
                                                   kListed + QStringLiteral(" GROUP BY type"),
                                               {wsParam(ws)}))
                counts[presentationTypeFromString(r.get<QString>(0))] += r.get<qint64>(1);
            return counts;
        },
        context, std::move(onResult));
}

QFuture<ContentPresentation> SqliteContentRepository::createPresentation(const QString &title,
                                                                         const CreatePresentationOptions &o)
{
    const QString ws = m_workspaceId;
    const qint64 now = m_db->nowMs();
    return m_db->run([=](SqlConnection &c) { return insertPresentationRow(c, ws, title, o, now); });
}

// The found flag from updatePresentationRow is dropped, so updating a missing presentation
// finishes without an error.
QFuture<void> SqliteContentRepository::updatePresentation(const ContentPresentation &p)
{
    const QString ws = m_workspaceId;
    const qint64 now = m_db->nowMs();
    return m_db->run([=](SqlConnection &c) { updatePresentationRow(c, ws, p, now); });
}

// Deletes a presentation, the playlist entries that reference it and its slide deck in one
// transaction. Nothing happens if the presentation is not in this workspace. Entries are deleted
// first and are matched by presentation id alone. The deck is deleted last, using the deck id read
// from the row.
QFuture<void> SqliteContentRepository::deletePresentation(const QString &id)
{
    const QString ws = m_workspaceId;
    return m_db->run([=](SqlConnection &c) {
        c.transaction([&] {
            const auto row = selectPresentation(c, ws, id);
            if (!row)
                return;
            c.execute(QStringLiteral("DELETE FROM playlist_entries WHERE presentation_id = ?1"), {id},
                      {QStringLiteral("playlist_entries")});
            c.execute(QStringLiteral("DELETE FROM presentations WHERE id = ?2 AND workspace_id IS ?1"),
                      {wsParam(ws), id}, {QStringLiteral("presentations")});
            c.execute(QStringLiteral("DELETE FROM slide_decks WHERE id = ?2 AND workspace_id IS ?1"),
                      {wsParam(ws), row->deckId},
                      {QStringLiteral("slide_decks"), QStringLiteral("slides"), QStringLiteral("presentations"),
                       QStringLiteral("playlist_entries")});
        });
    });
}

// LIMIT 1 with no ORDER BY: if several presentations share an external id, which one is returned
// is left to SQLite.
QFuture<std::optional<ContentPresentation>>
SqliteContentRepository::findPresentationByExternalId(const QString &externalId)
{
    const QString ws = m_workspaceId;
    return m_db->run([=](SqlConnection &c) -> std::optional<ContentPresentation> {
        const auto row = c.selectRow<PresentationRow>(
            QStringLiteral("WHERE external_id = ?2 AND workspace_id IS ?1 LIMIT 1"), {wsParam(ws), externalId});
        return row ? std::optional(toPresentation(*row)) : std::nullopt;
    });
}

// Returns nullopt both when the presentation is missing and when its song_json is NULL; callers
// cannot tell the two apart.
QFuture<std::optional<QString>> SqliteContentRepository::getSongJson(const QString &presentationId)
{
    const QString ws = m_workspaceId;
    return m_db->run([=](SqlConnection &c) -> std::optional<QString> {
        const auto row =
            c.selectOne(QStringLiteral("SELECT song_json FROM presentations WHERE id = ?2 AND workspace_id IS ?1"),
                        {wsParam(ws), presentationId});
        return row ? row->get<OptText>(0) : std::nullopt;
    });
}

// Writes only song_json. updated_at is left unchanged, unlike updatePresentation.
QFuture<void> SqliteContentRepository::updateSongJson(const QString &presentationId,
                                                      const std::optional<QString> &songJson)
{
    const QString ws = m_workspaceId;
    return m_db->run([=](SqlConnection &c) {
        c.transaction([&] {
            c.execute(QStringLiteral("UPDATE presentations SET song_json = ?3 WHERE id = ?2 AND workspace_id IS ?1"),
                      {wsParam(ws), presentationId, toSql(songJson)}, {QStringLiteral("presentations")});
        });
    });
}

// Returns the ids of presentations in the workspace whose text contains the query, compared
// case-insensitively through LOWER. A trimmed query shorter than 2 characters returns an empty set
// without touching the database. The query is lowercased and LIKE-escaped, then wrapped in % on
// both sides.
QFuture<QSet<QString>> SqliteContentRepository::searchPresentationIdsByText(const QString &query)
{
    const QString q = query.trimmed().toLower();
    if (q.size() < 2)
        return QtFuture::makeReadyFuture(QSet<QString>());
    const QString pattern = u'%' + likeEscape(q) + u'%';
    const QString ws = m_workspaceId;
    return m_db->run([=](SqlConnection &c) {
        // A presentation matches if any value under $.details in its song JSON matches, or if the
        // $.text of any element on a slide of its deck matches. JSON that fails json_valid is
        // replaced by an empty object or array, so it matches nothing instead of raising an error.
        // kListed is not applied here.
        static const QString sql = QStringLiteral(
            "SELECT p.id FROM presentations p WHERE p.workspace_id IS ?1 AND ("
            "EXISTS (SELECT 1 FROM json_each(CASE WHEN json_valid(p.song_json) THEN p.song_json ELSE '{}' END, "
            "'$.details') d WHERE LOWER(d.value) LIKE ?2 ESCAPE '\\') OR "
            "EXISTS (SELECT 1 FROM slides s, json_each(CASE WHEN json_valid(s.elements_json) THEN s.elements_json "
            "ELSE '[]' END) e WHERE s.deck_id = p.deck_id AND LOWER(json_extract(e.value, '$.text')) LIKE ?2 "
            "ESCAPE '\\'))");
        QSet<QString> ids;
        for (const SqlRecord &r : c.select(sql, {wsParam(ws), pattern}))
            ids.insert(r.get<QString>(0));
        return ids;
    });
}

// Makes sure the presentation whose id equals deckId exists in this workspace for the given deck,
// and keeps its title and updated_at in step with the deck. A presentation with that id in another
// workspace raises StateError. A deck row owned by another workspace raises ArgumentError; a
// missing deck row does not. A new row gets the cut transition with 320 ms, not the workspace
// default. updatedAt is used for both timestamps; now is used only when the default library is
// ensured.
void ensurePresentationRowForDeck(SqlConnection &c, const QString &ws, const QString &deckId, const QString &name,
                                  qint64 updatedAt, qint64 now)
{
    c.transaction([&] {
        const auto found = c.selectRow<PresentationRow>(QStringLiteral("WHERE deck_id = ?2 AND workspace_id IS ?1"),
                                                        {wsParam(ws), deckId});
        if (!found && c.selectOne(QStringLiteral("SELECT 1 FROM presentations WHERE id = ?1"), {deckId}))
            throw StateError(QStringLiteral("Presentation ") + deckId + QStringLiteral(" belongs to another library."));
        // A deck of another library never gets a presentation here.
        const auto deck = c.selectOne(QStringLiteral("SELECT workspace_id FROM slide_decks WHERE id = ?1"), {deckId});
        // Compares the deck's nullable workspace with wsColumn, so a NULL deck workspace matches
        // only an empty workspace id.
        if (deck && deck->get<OptText>(0) != wsColumn(ws))
            throw ArgumentError(QStringLiteral("deckId"), deckId, QStringLiteral("The deck is not in this library."));
        // An existing presentation keeps its library. Otherwise, including when its library_id is
        // NULL, it goes to the workspace's default library.
        const QString libraryId =
            found && found->libraryId ? *found->libraryId : schema::ensureDefaultLibrary(c, wsColumn(ws), now);
        if (!found) {
            c.insert(PresentationValues::insert(deckId, deckId, name, QStringLiteral("presentation"), updatedAt,
                                                updatedAt, OptText(libraryId), wsColumn(ws), {}, {}, {},
                                                QStringLiteral("cut"), qint64(320)));
        } else {
            c.execute(QStringLiteral("UPDATE presentations SET library_id = ?3, title = ?4, updated_at = ?5 "
                                     "WHERE id = ?2 AND workspace_id IS ?1"),
                      {wsParam(ws), found->id, libraryId, name, updatedAt}, {QStringLiteral("presentations")});
        }
    });
}

QFuture<void> SqliteContentRepository::ensurePresentationForDeck(const QString &deckId, const QString &name,
                                                                 qint64 updatedAt)
{
    const QString ws = m_workspaceId;
    const qint64 now = m_db->nowMs();
    return m_db->run([=](SqlConnection &c) { ensurePresentationRowForDeck(c, ws, deckId, name, updatedAt, now); });
}

// ---- playlists ----------------------------------------------------------------

QueryWatch *SqliteContentRepository::watchPlaylists(QObject *context, WatchCallback<QList<ContentPlaylist>> onResult)
{
    const QString ws = m_workspaceId;
    return m_db->watchQuery(
        {QStringLiteral("playlists")}, [ws](SqlConnection &c) { return selectPlaylists(c, ws); }, context,
        std::move(onResult));
}

QFuture<QList<ContentPlaylist>> SqliteContentRepository::getPlaylists()
{
    const QString ws = m_workspaceId;
    return m_db->run([ws](SqlConnection &c) { return selectPlaylists(c, ws); });
}

// A missing or blank name falls back to "Playlist". The name is then made unique among the
// workspace's playlists inside the same transaction as the insert.
QFuture<ContentPlaylist> SqliteContentRepository::createPlaylist(const std::optional<QString> &name,
                                                                 const std::optional<QString> &externalId)
{
    const QString ws = m_workspaceId;
    const qint64 now = m_db->nowMs();
    return m_db->run([=](SqlConnection &c) {
        ContentPlaylist playlist;
        c.transaction([&] {
            QStringList names;
            for (const ContentPlaylist &p : selectPlaylists(c, ws))
                names.append(p.name);
            const QString base = name && !name->trimmed().isEmpty() ? name->trimmed() : QStringLiteral("Playlist");
            playlist = {generateContentId(QStringLiteral("playlist")), nextUniqueName(base, names)};
            c.insert(PlaylistValues::insert(playlist.id, playlist.name, now, now, externalId, wsColumn(ws)));
        });
        return playlist;
    });
}

// A blank name returns a finished future and writes nothing. A non-blank name is stored trimmed
// and is not made unique.
QFuture<void> SqliteContentRepository::renamePlaylist(const QString &id, const QString &name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty())
        return QtFuture::makeReadyFuture();
    const QString ws = m_workspaceId;
    const qint64 now = m_db->nowMs();
    return m_db->run([=](SqlConnection &c) {
        c.execute(
            QStringLiteral("UPDATE playlists SET name = ?3, updated_at = ?4 WHERE id = ?2 AND workspace_id IS ?1"),
            {wsParam(ws), id, trimmed, now}, {QStringLiteral("playlists")});
    });
}

// Deletes only the playlist row, matched within the workspace. The change list also names
// playlist_entries, so watches on entries are notified too.
QFuture<void> SqliteContentRepository::deletePlaylist(const QString &id)
{
    const QString ws = m_workspaceId;
    return m_db->run([=](SqlConnection &c) {
        c.execute(QStringLiteral("DELETE FROM playlists WHERE id = ?2 AND workspace_id IS ?1"), {wsParam(ws), id},
                  {QStringLiteral("playlists"), QStringLiteral("playlist_entries")});
    });
}

QFuture<std::optional<ContentPlaylist>> SqliteContentRepository::findPlaylistByExternalId(const QString &externalId)
{
    const QString ws = m_workspaceId;
    return m_db->run([=](SqlConnection &c) -> std::optional<ContentPlaylist> {
        const auto row = c.selectRow<PlaylistRow>(
            QStringLiteral("WHERE external_id = ?2 AND workspace_id IS ?1 LIMIT 1"), {wsParam(ws), externalId});
        return row ? std::optional(ContentPlaylist{row->id, row->name}) : std::nullopt;
    });
}

// Delegates to writePlaylistRows on the database thread. The timestamp is fixed at call time and
// shared by every row written.
QFuture<ContentPlaylist> SqliteContentRepository::writePlaylist(const std::optional<QString> &existingId,
                                                                const QString &name,
                                                                const std::optional<QString> &externalId,
                                                                const QList<PlaylistEntryDraft> &entries)
{
    const QString ws = m_workspaceId;
    const qint64 now = m_db->nowMs();
    return m_db->run(
        [=](SqlConnection &c) { return writePlaylistRows(c, ws, existingId, name, externalId, entries, now); });
}

// Returns true if any of the given presentation ids or playlist ids appears as an external_id in
// the matching table within the workspace. Presentations are checked first, and playlists are
// checked only when no presentation matched. Empty lists produce no query and give false.
QFuture<bool> SqliteContentRepository::anyExternalId(const QStringList &presentationIds, const QStringList &playlistIds)
{
    const QString ws = m_workspaceId;
    return m_db->read([=](SqlConnection &c) {
        const auto any = [&](const QString &table, const QStringList &ids) {
            // In chunks, so a show of thousands stays under SQLite's variable limit.
            for (qsizetype start = 0; start < ids.size(); start += 500) {
                SqlParams params{wsParam(ws)};
                QStringList marks;
                for (const QString &id : ids.mid(start, 500)) {
                    params.append(id);
                    marks.append(QStringLiteral("?%1").arg(params.size()));
                }
                // Only the two table-name literals passed below are interpolated into the SQL; the
                // ids are always bound.
                if (c.selectOne(QStringLiteral("SELECT 1 FROM %1 WHERE workspace_id IS ?1 AND external_id IN (%2) "
                                               "LIMIT 1")
                                    .arg(table, marks.join(QLatin1Char(','))),
                                params))
                    return true;
            }
            return false;
        };
        return any(QStringLiteral("presentations"), presentationIds) || any(QStringLiteral("playlists"), playlistIds);
    });
}

// ---- playlist entries -----------------------------------------------------------

QueryWatch *SqliteContentRepository::watchEntriesForPlaylist(const QString &playlistId, QObject *context,
                                                             WatchCallback<QList<ContentPlaylistEntryRecord>> onResult)
{
    // Delivers each entry in sort order, paired with its presentation when that presentation
    // exists in the workspace. It uses two queries: one for the entries, then one batched IN query
    // for the distinct presentation ids they reference. An entry whose presentation is missing is
    // still delivered, with no presentation attached.
    const QString ws = m_workspaceId;
    return m_db->watchQuery(
        {QStringLiteral("playlist_entries")},
        [ws, playlistId](SqlConnection &c) {
            const QList<PlaylistEntryRow> rows = c.selectRows<PlaylistEntryRow>(
                QStringLiteral("WHERE playlist_id = ?2 AND workspace_id IS ?1 ORDER BY sort_order ASC"),
                {wsParam(ws), playlistId});
            QHash<QString, ContentPresentation> presentations;
            SqlParams params{wsParam(ws)};
            QStringList marks;
            QSet<QString> seen;
            for (const PlaylistEntryRow &r : rows) {
                // The seen set deduplicates ids, so a presentation used by several entries is
                // bound and loaded only once.
                if (r.presentationId && !seen.contains(*r.presentationId)) {
                    seen.insert(*r.presentationId);
                    params.append(*r.presentationId);
                    marks.append(QStringLiteral("?%1").arg(params.size()));
                }
            }
            // Headers-only or empty playlists skip the second query entirely.
            if (!marks.isEmpty()) {
                for (const ContentPresentation &p : selectPresentations(
                         c, QStringLiteral("WHERE workspace_id IS ?1 AND id IN (%1)").arg(marks.join(", ")), params))
                    presentations.insert(p.id, p);
            }
            QList<ContentPlaylistEntryRecord> records;
            for (const PlaylistEntryRow &r : rows) {
                ContentPlaylistEntryRecord record{toEntry(r), std::nullopt};
                if (r.presentationId && presentations.contains(*r.presentationId))
                    record.presentation = presentations.value(*r.presentationId);
                records.append(record);
            }
            return records;
        },
        context, std::move(onResult));
}

// Appends at the end of the playlist; appendEntry throws ArgumentError when the playlist or the
// presentation is not in this workspace.
QFuture<ContentPlaylistEntry> SqliteContentRepository::addPresentationToPlaylist(const QString &playlistId,
                                                                                 const QString &presentationId)
{
    const QString ws = m_workspaceId;
    const qint64 now = m_db->nowMs();
    return m_db->run([=](SqlConnection &c) {
        return appendEntry(c, ws, playlistId, PlaylistEntryType::presentation, presentationId, std::nullopt,
                           std::nullopt, now);
    });
}

// The header label is trimmed by appendEntry, and a blank label is stored as NULL.
QFuture<ContentPlaylistEntry> SqliteContentRepository::addHeaderToPlaylist(const QString &playlistId,
                                                                           const QString &label,
                                                                           const std::optional<QString> &snapshotJson)
{
    const QString ws = m_workspaceId;
    const qint64 now = m_db->nowMs();
    return m_db->run([=](SqlConnection &c) {
        return appendEntry(c, ws, playlistId, PlaylistEntryType::header, std::nullopt, label, snapshotJson, now);
    });
}

// Deletes one entry, then renumbers the rest of its playlist to 0..n-1 so that appendEntry's
// count-based ordering stays correct. Only rows whose order actually changes are updated. For
// example, removing the entry at order 1 from 0, 1, 2, 3 leaves 0, 2, 3, which become 0, 1, 2
// through two updates. An unknown entry id changes nothing.
QFuture<void> SqliteContentRepository::removePlaylistEntry(const QString &entryId)
{
    const QString ws = m_workspaceId;
    return m_db->run([=](SqlConnection &c) {
        c.transaction([&] {
            const auto entry = c.selectRow<PlaylistEntryRow>(QStringLiteral("WHERE id = ?2 AND workspace_id IS ?1"),
                                                             {wsParam(ws), entryId});
            if (!entry)
                return;
            c.execute(QStringLiteral("DELETE FROM playlist_entries WHERE id = ?2 AND workspace_id IS ?1"),
                      {wsParam(ws), entryId}, {QStringLiteral("playlist_entries")});
            const auto rest =
                c.select(QStringLiteral("SELECT id, sort_order FROM playlist_entries WHERE "
                                        "playlist_id = ?2 AND workspace_id IS ?1 ORDER BY sort_order ASC"),
                         {wsParam(ws), entry->playlistId});
            for (int i = 0; i < rest.size(); ++i) {
                if (rest.at(i).get<qint64>(1) != i)
                    c.execute(QStringLiteral("UPDATE playlist_entries SET sort_order = ?2 WHERE id = ?1"),
                              {rest.at(i).get<QString>(0), qint64(i)}, {QStringLiteral("playlist_entries")});
            }
        });
    });
}

// The label is trimmed, and a blank label clears the override to NULL.
QFuture<void> SqliteContentRepository::updatePlaylistEntryLabel(const QString &entryId, const QString &label)
{
    const QString ws = m_workspaceId;
    const qint64 now = m_db->nowMs();
    const QString trimmed = label.trimmed();
    return m_db->run([=](SqlConnection &c) {
        c.execute(QStringLiteral("UPDATE playlist_entries SET label_override = ?3, updated_at = ?4 "
                                 "WHERE id = ?2 AND workspace_id IS ?1"),
                  {wsParam(ws), entryId, trimmed.isEmpty() ? SqlValue() : SqlValue(trimmed), now},
                  {QStringLiteral("playlist_entries")});
    });
}

// A nullopt arrangement clears the column. The entry is matched within the workspace, and
// updated_at is refreshed.
QFuture<void> SqliteContentRepository::setPlaylistEntryArrangement(const QString &entryId,
                                                                   const std::optional<QString> &arrangementId)
{
    const QString ws = m_workspaceId;
    const qint64 now = m_db->nowMs();
    return m_db->run([=](SqlConnection &c) {
        c.execute(QStringLiteral("UPDATE playlist_entries SET arrangement_id = ?3, updated_at = ?4 "
                                 "WHERE id = ?2 AND workspace_id IS ?1"),
                  {wsParam(ws), entryId, toSql(arrangementId), now}, {QStringLiteral("playlist_entries")});
    });
}

} // namespace tavix::core
