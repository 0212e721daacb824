/*
 * Maintains library data in the SQLite database. It deletes a workspace's content and settings,
 * tells whether a workspace has content, and hands rows and settings that have no workspace to one
 * workspace. It also keeps media records: paths used by only one workspace, deletion by key,
 * slide-background use counts and updates by id. The free functions in library_data do the work on
 * a given SqlConnection, and the multi-step ones run inside one c.transaction.
 * LibraryDataOperations wraps each function in m_db->run and returns its QFuture. Workspace ids
 * are trimmed first. A blank id makes most functions return early. deleteMediaItemsByKeys instead
 * targets rows with a NULL workspace, and summarizeMediaUsage scans every slide.
 */
#include "core/library/library_data_operations.h"

#include "core/database/settings_rows.h"
#include "core/library/library_errors.h"
#include "core/library/library_registry_model.h"
#include "core/settings/settings_keys.h"
#include "core/settings/stage_camera.h"
#include "core/utils.h"

#include <QSet>

namespace tavix::core {

namespace library_data {

namespace {

// The set of tables passed with each delete statement in deleteWorkspaceContent.
const TableSet kContentTables = {
    QStringLiteral("slides"),           QStringLiteral("lyrics_lines"),  QStringLiteral("playlist_entries"),
    QStringLiteral("playlists"),        QStringLiteral("presentations"), QStringLiteral("slide_decks"),
    QStringLiteral("lyrics_documents"), QStringLiteral("media_items"),   QStringLiteral("libraries"),
};

// Copies a global setting into the workspace's own key only when the workspace has no row yet and
// the global row exists. The global row stays, so running the claim again writes nothing.
void copyLegacySetting(SqlConnection &c, const QString &name, const QString &ws, qint64 now)
{
    const QString key = TavixDatabase::workspaceSettingKey(name, ws);
    if (settings_rows::read(c, key))
        return;
    const auto global = settings_rows::read(c, name);
    if (!global)
        return;
    settings_rows::write(c, key, *global, now);
}

// Moves a legacy camera device from the stage display settings into its own setting. It then gives
// the workspace a copy of the stage settings as returned by stage_camera::withDevice with no
// device.
void claimLegacyStageSettings(SqlConnection &c, const QString &ws, qint64 now)
{
    const QString &name = settings_keys::stageDisplaySettings;
    const auto raw = settings_rows::read(c, name);
    if (!raw)
        return;
    const auto json = parseJson(raw->toUtf8());
    if (!json || !json->is_object())
        return;
    std::optional<QString> legacyDevice;
    // Keeps the first non-empty string videoDeviceId it meets. The top-level object is checked
    // first, then each object in otherLayouts in order; later ids are ignored.
    auto takeDevice = [&](const OJson &object) {
        const auto it = object.find("videoDeviceId");
        if (!legacyDevice && it != object.end() && it->is_string() && !it->get<std::string>().empty())
            legacyDevice = qs(*it);
    };
    takeDevice(*json);
    if (const auto others = json->find("otherLayouts"); others != json->end() && others->is_array())
        for (const OJson &layout : *others)
            if (layout.is_object())
                takeDevice(layout);
    const OJson stripped = stage_camera::withDevice(*json, std::nullopt);
    const QString strippedText = QString::fromStdString(stripped.dump());
    // The legacy device is written only when the separate device setting does not already decode
    // to a device, so an existing choice is kept.
    if (legacyDevice && !stage_camera::decodeDeviceId(settings_rows::read(c, settings_keys::stageVideoDevice)))
        settings_rows::write(c, settings_keys::stageVideoDevice, stage_camera::encodeDeviceId(*legacyDevice), now);
    // Comparing the dumps rewrites the global row only when withDevice changed the document, so a
    // second run writes nothing here.
    if (stripped.dump() != json->dump())
        settings_rows::write(c, name, strippedText, now);
    const QString own = TavixDatabase::workspaceSettingKey(name, ws);
    // The workspace copy is made only once; an existing workspace row is left as it is.
    if (!settings_rows::read(c, own))
        settings_rows::write(c, own, strippedText, now);
}

} // namespace

void deleteWorkspaceContent(SqlConnection &c, const std::optional<QString> &workspaceId,
                            const QStringList &knownWorkspaceIds)
{
    const auto ws = trimmedOrNone(workspaceId);
    if (!ws)
        return;
    // Slides and lyrics lines are deleted first because their subqueries find parents by
    // workspace_id. If slide_decks or lyrics_documents went first, those subqueries would match
    // nothing and the children would remain.
    c.transaction([&] {
        static const char *const statements[] = {
            "DELETE FROM slides WHERE deck_id IN (SELECT id FROM slide_decks WHERE workspace_id = ?1)",
            "DELETE FROM lyrics_lines WHERE doc_id IN (SELECT id FROM lyrics_documents WHERE workspace_id = ?1)",
            "DELETE FROM playlist_entries WHERE workspace_id = ?1",
            "DELETE FROM playlists WHERE workspace_id = ?1",
            "DELETE FROM presentations WHERE workspace_id = ?1",
            "DELETE FROM slide_decks WHERE workspace_id = ?1",
            "DELETE FROM lyrics_documents WHERE workspace_id = ?1",
            "DELETE FROM media_items WHERE workspace_id = ?1",
            "DELETE FROM libraries WHERE workspace_id = ?1",
        };
        for (const char *sql : statements)
            c.execute(QString::fromLatin1(sql), {*ws}, kContentTables);

        // Every app_settings key under "workspace.<id>." goes, except keys under another known
        // workspace whose prefix starts with this one. For example, deleting "a" gives
        // "workspace.a."; a known id "a.b" has "workspace.a.b.", so its keys are kept.
        const QString prefix = QStringLiteral("workspace.") + *ws + u'.';
        QStringList protectedPrefixes;
        for (const QString &known : knownWorkspaceIds) {
            const QString other = known.trimmed();
            if (other.isEmpty() || other == *ws)
                continue;
            const QString otherPrefix = QStringLiteral("workspace.") + other + u'.';
            if (otherPrefix.startsWith(prefix))
                protectedPrefixes.append(otherPrefix);
        }
        // substr() counts characters (code points), not UTF-16 units.
        const qint64 length = prefix.toUcs4().size();
        // ?2 is the prefix length in code points, matching how substr counts. For example,
        // "workspace.é." is 12 characters long.
        const auto keys =
            c.select(QStringLiteral("SELECT key FROM app_settings WHERE substr(key, 1, ?2) = ?1"), {prefix, length});
        for (const SqlRecord &r : keys) {
            const QString key = r.get<QString>(0);
            const bool keep = std::any_of(protectedPrefixes.begin(), protectedPrefixes.end(),
                                          [&](const QString &p) { return key.startsWith(p); });
            if (!keep)
                settings_rows::remove(c, key);
        }
    });
}

void deleteWorkspace(SqlConnection &c, const std::optional<QString> &workspaceId, const QStringList &knownWorkspaceIds)
{
    const auto ws = trimmedOrNone(workspaceId);
    if (!ws)
        return;
    // The computer workspace is refused before anything is deleted. The error carries the id as
    // passed, untrimmed.
    if (*ws == kComputerWorkspaceId)
        throw ArgumentError(QStringLiteral("workspaceId"), workspaceId.value_or(QString()),
                            QStringLiteral("The computer library cannot be deleted"));
    deleteWorkspaceContent(c, ws, knownWorkspaceIds);
}

bool isWorkspaceEmpty(SqlConnection &c, const std::optional<QString> &workspaceId)
{
    const auto ws = trimmedOrNone(workspaceId);
    if (!ws)
        return true;
    // Only these three tables are checked. A workspace holding just slide decks, lyrics or a
    // libraries row still counts as empty.
    for (const char *table : {"presentations", "playlists", "media_items"}) {
        if (c.selectOne(QStringLiteral("SELECT 1 FROM ") + QLatin1String(table) +
                            QStringLiteral(" WHERE workspace_id = ?1 LIMIT 1"),
                        {*ws}))
            return false;
    }
    return true;
}

void claimLegacyWorkspaceData(SqlConnection &c, const std::optional<QString> &workspaceId, qint64 nowMs)
{
    const auto ws = trimmedOrNone(workspaceId);
    if (!ws)
        return;
    c.transaction([&] {
        // A media key may exist once per library. A legacy row whose key the
        // library already has (or that an older legacy row shares) would
        // break that key and with it the whole claim, on every start. The
        // library's row wins: slides and settings refer to media by key, so
        // once the legacy content joins the library its references resolve to
        // the kept row, and the duplicate row goes.
        c.execute(QStringLiteral("DELETE FROM media_items WHERE workspace_id IS NULL AND ("
                                 "EXISTS (SELECT 1 FROM media_items m WHERE m.workspace_id = ?1 AND m.media_key = "
                                 "media_items.media_key) "
                                 "OR EXISTS (SELECT 1 FROM media_items m WHERE m.workspace_id IS NULL "
                                 "AND m.media_key = media_items.media_key AND m.id < media_items.id))"),
                  {*ws}, {QStringLiteral("media_items")});
        // Each UPDATE touches only rows whose workspace_id is NULL, so repeating the claim after
        // it has succeeded changes no content rows.
        for (const char *table : {"libraries", "slide_decks", "presentations", "playlists", "playlist_entries",
                                  "lyrics_documents", "media_items"}) {
            const QString name = QLatin1String(table);
            c.execute(QStringLiteral("UPDATE ") + name +
                          QStringLiteral(" SET workspace_id = ?1 WHERE workspace_id IS NULL"),
                      {*ws}, {name});
        }
        for (const QString &name :
             {settings_keys::presentationSettings, settings_keys::scriptureSettings, settings_keys::macroStore,
              settings_keys::macroTemplatePackStore, settings_keys::macroRunHistory,
              settings_keys::keyboardShortcutOverrides, settings_keys::shortcutPresetStore})
            copyLegacySetting(c, name, *ws, nowMs);
        claimLegacyStageSettings(c, *ws, nowMs);
        // Runs last, after the legacy libraries rows have been given to this workspace, inside the
        // same transaction.
        schema::ensureDefaultLibrary(c, ws, nowMs);
    });
}

QStringList mediaFilePathsOnlyIn(SqlConnection &c, const std::optional<QString> &workspaceId)
{
    const auto ws = trimmedOrNone(workspaceId);
    if (!ws)
        return {};
    const auto own =
        c.select(QStringLiteral("SELECT file_path, thumbnail_path FROM media_items WHERE workspace_id = ?1"), {*ws});
    // `workspace_id <> ?1` alone would skip NULL rows, because a comparison with NULL is unknown.
    // The IS NULL branch counts legacy rows as used elsewhere.
    const auto others = c.select(QStringLiteral("SELECT file_path, thumbnail_path FROM media_items "
                                                "WHERE workspace_id IS NULL OR workspace_id <> ?1"),
                                 {*ws});
    QSet<QString> usedElsewhere;
    for (const SqlRecord &r : others)
        for (int i = 0; i < 2; ++i)
            if (const auto path = r.get<OptText>(i); path && !path->isEmpty())
                usedElsewhere.insert(*path);
    QStringList result;
    QSet<QString> taken;
    // Paths come out once each, in row order, with the file before the thumbnail. For example, own
    // rows (a.mp4, t.png) and (b.mp4, t.png), plus another row using b.mp4, give [a.mp4, t.png].
    for (const SqlRecord &r : own) {
        for (int i = 0; i < 2; ++i) {
            const auto path = r.get<OptText>(i);
            if (!path || path->isEmpty() || usedElsewhere.contains(*path) || taken.contains(*path))
                continue;
            taken.insert(*path);
            result.append(*path);
        }
    }
    return result;
}

qint64 deleteMediaItemsByKeys(SqlConnection &c, const QStringList &mediaKeys, const std::optional<QString> &workspaceId)
{
    QStringList keys;
    for (const QString &k : mediaKeys)
        if (!k.trimmed().isEmpty())
            keys.append(k.trimmed());
    if (keys.isEmpty())
        return 0;
    // ?1 is the workspace, and each key takes the next number. For example, [" k1", "", "k2"]
    // gives parameters [ws, k1, k2] and marks "?2, ?3". IS rather than = lets a NULL workspace
    // match the legacy rows.
    SqlParams params{SqlValue(trimmedOrNone(workspaceId))};
    QStringList marks;
    for (const QString &k : keys) {
        params.append(k);
        marks.append(QStringLiteral("?%1").arg(params.size()));
    }
    return c.execute(QStringLiteral("DELETE FROM media_items WHERE workspace_id IS ?1 AND media_key IN (%1)")
                         .arg(marks.join(QStringLiteral(", "))),
                     params, {QStringLiteral("media_items")});
}

QStringList backgroundMediaKeys(const std::optional<QString> &backgroundText)
{
    if (!backgroundText || backgroundText->trimmed().isEmpty())
        return {};
    const auto json = parseJson(backgroundText->trimmed().toUtf8());
    if (!json || !json->is_object())
        return {};
    auto keyOf = [&](const char *name) -> QString {
        const auto it = json->find(name);
        if (it == json->end() || it->is_null())
            return {};
        // A string value is trimmed. Any other non-null value uses its JSON text, so 42 gives
        // "42". Null, a missing key, blank text or an unparsable document gives no key.
        return (it->is_string() ? qs(*it) : QString::fromStdString(it->dump())).trimmed();
    };
    QStringList keys;
    for (const char *name : {"imageMediaKey", "videoMediaKey"})
        if (const QString key = keyOf(name); !key.isEmpty())
            keys.append(key);
    return keys;
}

MediaUsageMap summarizeMediaUsage(SqlConnection &c, const QStringList &mediaKeys,
                                  const std::optional<QString> &workspaceId)
{
    MediaUsageMap result;
    QHash<QString, int> index;
    // Keeps trimmed keys in the order they first appear, dropping blanks and repeats; index maps
    // each key to its position in result. For example, [" k", "k", ""] gives one entry, "k".
    for (const QString &k : mediaKeys) {
        const QString key = k.trimmed();
        if (key.isEmpty() || index.contains(key))
            continue;
        index.insert(key, int(result.size()));
        result.append({key, MediaUsageSummary{}});
    }
    if (result.isEmpty())
        return result;
    const auto ws = trimmedOrNone(workspaceId);
    // With a workspace, only slides whose deck belongs to it are scanned; without one, every slide
    // with a background is scanned.
    const SqlRecords backgrounds =
        ws ? c.select(QStringLiteral("SELECT s.background_image AS background_image FROM slides s "
                                     "JOIN slide_decks d ON d.id = s.deck_id "
                                     "WHERE s.background_image IS NOT NULL AND d.workspace_id = ?1"),
                      {*ws})
           : c.select(QStringLiteral("SELECT background_image FROM slides WHERE background_image IS NOT NULL"));
    // Each key found in a background adds one to that key's slideCount. Keys not asked for are
    // ignored.
    for (const SqlRecord &r : backgrounds)
        for (const QString &key : backgroundMediaKeys(r.get<OptText>(0)))
            if (const auto it = index.constFind(key); it != index.constEnd())
                ++result[*it].second.slideCount;
    return result;
}

bool updateMediaItemById(SqlConnection &c, qint64 id, const MediaItemValues &values)
{
    // A non-positive id or an empty set of assignments returns false without touching the
    // database. Otherwise the result is true only when c.update reports a positive count.
    if (id <= 0 || values.assignments().isEmpty())
        return false;
    return c.update(values, QStringLiteral("id = ?1"), {id}) > 0;
}

} // namespace library_data

QFuture<void> LibraryDataOperations::deleteWorkspaceContent(const std::optional<QString> &workspaceId,
                                                            const QStringList &knownWorkspaceIds)
{
    // The lambda copies its arguments, so they stay valid for as long as the returned future waits
    // on the run.
    return m_db->run(
        [=](SqlConnection &c) { library_data::deleteWorkspaceContent(c, workspaceId, knownWorkspaceIds); });
}

QFuture<void> LibraryDataOperations::deleteWorkspace(const std::optional<QString> &workspaceId,
                                                     const QStringList &knownWorkspaceIds)
{
    return m_db->run([=](SqlConnection &c) { library_data::deleteWorkspace(c, workspaceId, knownWorkspaceIds); });
}

QFuture<bool> LibraryDataOperations::isWorkspaceEmpty(const std::optional<QString> &workspaceId)
{
    return m_db->run([=](SqlConnection &c) { return library_data::isWorkspaceEmpty(c, workspaceId); });
}

QFuture<void> LibraryDataOperations::claimLegacyWorkspaceData(const QString &workspaceId)
{
    // The timestamp is taken when the request is made, before the work is handed to m_db->run.
    const qint64 now = m_db->nowMs();
    return m_db->run([=](SqlConnection &c) { library_data::claimLegacyWorkspaceData(c, workspaceId, now); });
}

QFuture<QStringList> LibraryDataOperations::mediaFilePathsOnlyIn(const std::optional<QString> &workspaceId)
{
    return m_db->run([=](SqlConnection &c) { return library_data::mediaFilePathsOnlyIn(c, workspaceId); });
}

QFuture<qint64> LibraryDataOperations::deleteMediaItemsByKeys(const QStringList &mediaKeys,
                                                              const std::optional<QString> &workspaceId)
{
    return m_db->run([=](SqlConnection &c) { return library_data::deleteMediaItemsByKeys(c, mediaKeys, workspaceId); });
}

QFuture<MediaUsageMap> LibraryDataOperations::summarizeMediaUsage(const QStringList &mediaKeys,
                                                                  const std::optional<QString> &workspaceId)
{
    return m_db->run([=](SqlConnection &c) { return library_data::summarizeMediaUsage(c, mediaKeys, workspaceId); });
}

QFuture<bool> LibraryDataOperations::updateMediaItemById(qint64 id, const MediaItemValues &values)
{
    return m_db->run([=](SqlConnection &c) { return library_data::updateMediaItemById(c, id, values); });
}

} // namespace tavix::core
