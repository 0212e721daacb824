#include "core/database/schema_ops.h"

#include "core/database/bible_installs.h"
#include "core/database/media_search.h"
#include "core/database/rows.h"
#include "core/errors.h"
#include "core/utils.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <sqlite3.h>
#include <vector>

namespace tavix::core::schema {

// Shown by runOpeningSequence when the stored user_version is above kSchemaVersion, before
// anything is written.
QString newerVersionMessage()
{
    return QStringLiteral("This library was saved by a newer version of Tavix.");
}

// Raised by readUserVersion when SQLite reports the file as not a database or as corrupt.
QString notADatabaseMessage()
{
    return QStringLiteral("The library file could not be read. It is not a Tavix library or it is damaged.");
}

// ---- full-text objects -----------------------------------------------------------

const QStringList &ftsCreateStatements()
{
    // Built once and shared by every caller. Every statement uses IF NOT EXISTS, so running the
    // whole list on each open leaves existing objects untouched. The three indexes are
    // external-content: FTS5 keeps only the index and reads text from the content table by rowid.
    // The triggers must therefore mirror every insert, delete and update. A removal uses the
    // special 'delete' command with the old values, which must equal what was indexed. The media
    // index also keeps prefix indexes of 1, 2 and 3 characters for short typed prefixes.
    static const QStringList statements{
        QStringLiteral("CREATE VIRTUAL TABLE IF NOT EXISTS lyrics_lines_fts\n"
                       "USING fts5(\n"
                       "  line_text,\n"
                       "  doc_id UNINDEXED,\n"
                       "  content='lyrics_lines',\n"
                       "  content_rowid='id'\n"
                       ");"),
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS lyrics_lines_ai\n"
                       "AFTER INSERT ON lyrics_lines\n"
                       "BEGIN\n"
                       "  INSERT INTO lyrics_lines_fts(rowid, line_text, doc_id)\n"
                       "  VALUES (new.id, new.line_text, new.doc_id);\n"
                       "END;"),
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS lyrics_lines_ad\n"
                       "AFTER DELETE ON lyrics_lines\n"
                       "BEGIN\n"
                       "  INSERT INTO lyrics_lines_fts(lyrics_lines_fts, rowid, line_text, doc_id)\n"
                       "  VALUES ('delete', old.id, old.line_text, old.doc_id);\n"
                       "END;"),
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS lyrics_lines_au\n"
                       "AFTER UPDATE ON lyrics_lines\n"
                       "BEGIN\n"
                       "  INSERT INTO lyrics_lines_fts(lyrics_lines_fts, rowid, line_text, doc_id)\n"
                       "  VALUES ('delete', old.id, old.line_text, old.doc_id);\n"
                       "  INSERT INTO lyrics_lines_fts(rowid, line_text, doc_id)\n"
                       "  VALUES (new.id, new.line_text, new.doc_id);\n"
                       "END;"),
        QStringLiteral("CREATE VIRTUAL TABLE IF NOT EXISTS bible_verses_fts\n"
                       "USING fts5(\n"
                       "  verse_text,\n"
                       "  version UNINDEXED,\n"
                       "  book UNINDEXED,\n"
                       "  chapter UNINDEXED,\n"
                       "  verse UNINDEXED,\n"
                       "  content='bible_verses',\n"
                       "  content_rowid='id'\n"
                       ");"),
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS bible_verses_ai\n"
                       "AFTER INSERT ON bible_verses\n"
                       "BEGIN\n"
                       "  INSERT INTO bible_verses_fts(rowid, verse_text, version, book, chapter, verse)\n"
                       "  VALUES (new.id, new.verse_text, new.version, new.book, new.chapter, new.verse);\n"
                       "END;"),
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS bible_verses_ad\n"
                       "AFTER DELETE ON bible_verses\n"
                       "BEGIN\n"
                       "  INSERT INTO bible_verses_fts(\n"
                       "    bible_verses_fts, rowid, verse_text, version, book, chapter, verse\n"
                       "  )\n"
                       "  VALUES (\n"
                       "    'delete', old.id, old.verse_text, old.version, old.book, old.chapter, old.verse\n"
                       "  );\n"
                       "END;"),
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS bible_verses_au\n"
                       "AFTER UPDATE ON bible_verses\n"
                       "BEGIN\n"
                       "  INSERT INTO bible_verses_fts(\n"
                       "    bible_verses_fts, rowid, verse_text, version, book, chapter, verse\n"
                       "  )\n"
                       "  VALUES (\n"
                       "    'delete', old.id, old.verse_text, old.version, old.book, old.chapter, old.verse\n"
                       "  );\n"
                       "  INSERT INTO bible_verses_fts(rowid, verse_text, version, book, chapter, verse)\n"
                       "  VALUES (new.id, new.verse_text, new.version, new.book, new.chapter, new.verse);\n"
                       "END;"),
        QStringLiteral("CREATE VIRTUAL TABLE IF NOT EXISTS media_items_fts\n"
                       "USING fts5(\n"
                       "  display_name,\n"
                       "  metadata_text,\n"
                       "  media_key UNINDEXED,\n"
                       "  content='media_items',\n"
                       "  content_rowid='id',\n"
                       "  prefix='1 2 3'\n"
                       ");"),
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS media_items_ai\n"
                       "AFTER INSERT ON media_items\n"
                       "BEGIN\n"
                       "  INSERT INTO media_items_fts(rowid, display_name, metadata_text, media_key)\n"
                       "  VALUES (new.id, new.display_name, new.metadata_text, new.media_key);\n"
                       "END;"),
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS media_items_ad\n"
                       "AFTER DELETE ON media_items\n"
                       "BEGIN\n"
                       "  INSERT INTO media_items_fts(\n"
                       "    media_items_fts, rowid, display_name, metadata_text, media_key\n"
                       "  )\n"
                       "  VALUES (\n"
                       "    'delete', old.id, old.display_name, old.metadata_text, old.media_key\n"
                       "  );\n"
                       "END;"),
        QStringLiteral("CREATE TRIGGER IF NOT EXISTS media_items_au\n"
                       "AFTER UPDATE ON media_items\n"
                       "BEGIN\n"
                       "  INSERT INTO media_items_fts(\n"
                       "    media_items_fts, rowid, display_name, metadata_text, media_key\n"
                       "  )\n"
                       "  VALUES (\n"
                       "    'delete', old.id, old.display_name, old.metadata_text, old.media_key\n"
                       "  );\n"
                       "  INSERT INTO media_items_fts(rowid, display_name, metadata_text, media_key)\n"
                       "  VALUES (new.id, new.display_name, new.metadata_text, new.media_key);\n"
                       "END;"),
    };
    return statements;
}

namespace {

// Virtual tables are listed in sqlite_master with type 'table', so this also detects the FTS5
// tables by their exact name.
bool tableExists(SqlConnection &c, const QString &name)
{
    return c.selectOne(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1"), {name})
        .has_value();
}

// Every upgrade step that adds columns, in the order of the upgrade table.
struct ColumnStep {
    // Holds a reference to the schema, not a copy; the steps only live for one addColumns call,
    // while the schemas come from the row types.
    const TableSchema &table;
    QString column;
};

// Each step checks for its column first, so rerunning an upgrade block on a partly upgraded file
// adds only the missing columns.
void addColumns(SqlConnection &c, std::initializer_list<ColumnStep> steps)
{
    for (const ColumnStep &s : steps)
        addColumnIfMissing(c, s.table, s.column);
}

} // namespace

void createFtsObjects(SqlConnection &c)
{
    // Existence is recorded before the create statements run, because afterwards all three tables
    // exist and a new index could not be told from an old one.
    const bool hadLyrics = tableExists(c, QStringLiteral("lyrics_lines_fts"));
    const bool hadVerses = tableExists(c, QStringLiteral("bible_verses_fts"));
    // Not const: it is reset below when an outdated media index is dropped, so that index gets
    // recreated and refilled like a new one.
    bool hadMedia = tableExists(c, QStringLiteral("media_items_fts"));
    // A media index made before it kept short prefixes is made again: the
    // search's first letters would otherwise merge every word they begin.
    if (hadMedia && !fromSql<QString>(c.selectValue(QStringLiteral("SELECT sql FROM sqlite_master "
                                                                   "WHERE name = 'media_items_fts'")))
                         .contains(QLatin1String("prefix="))) {
        dropMediaFtsObjects(c);
        hadMedia = false;
    }
    // Runs every statement on every call; objects already present are skipped by IF NOT EXISTS.
    for (const QString &sql : ftsCreateStatements())
        c.execute(sql);
    // External-content indexes made after their content rows exist start
    // empty; fill them once so nothing written earlier is unsearchable.
    if (!hadLyrics)
        rebuildLyricsFtsIndex(c);
    // Only newly made indexes are rebuilt; an existing index has been kept current by its
    // triggers.
    if (!hadVerses)
        rebuildBibleFtsIndex(c);
    if (!hadMedia)
        rebuildMediaFtsIndex(c);
}

// The three triggers and the index go together. A trigger left behind would write into a missing
// table and make every change to media_items fail. Callers recreate all four through
// createFtsObjects.
void dropMediaFtsObjects(SqlConnection &c)
{
    c.execute(QStringLiteral("DROP TRIGGER IF EXISTS media_items_ai"));
    c.execute(QStringLiteral("DROP TRIGGER IF EXISTS media_items_ad"));
    c.execute(QStringLiteral("DROP TRIGGER IF EXISTS media_items_au"));
    c.execute(QStringLiteral("DROP TABLE IF EXISTS media_items_fts"));
}

// The FTS5 'rebuild' command discards the index and rereads every row of the content table, so its
// cost grows with the table.
void rebuildMediaFtsIndex(SqlConnection &c)
{
    c.execute(QStringLiteral("INSERT INTO media_items_fts(media_items_fts) VALUES('rebuild')"));
}

void rebuildBibleFtsIndex(SqlConnection &c)
{
    c.execute(QStringLiteral("INSERT INTO bible_verses_fts(bible_verses_fts) VALUES('rebuild')"));
}

void rebuildLyricsFtsIndex(SqlConnection &c)
{
    c.execute(QStringLiteral("INSERT INTO lyrics_lines_fts(lyrics_lines_fts) VALUES('rebuild')"));
}

// Turns free text into an FTS5 query where every word is a quoted prefix term, and space-separated
// terms must all match. Embedded quotes are doubled to stay inside the string. Example: `  red
// "car ` splits into red and "car, giving "red"* """car"*. Blank or whitespace-only text yields
// nullopt, so callers skip the query entirely.
std::optional<QString> ftsQuery(const QString &text)
{
    static const QRegularExpression space(QStringLiteral("\\s+"));
    const QStringList pieces = text.trimmed().split(space, Qt::SkipEmptyParts);
    if (pieces.isEmpty())
        return std::nullopt;
    QStringList phrases;
    // The piece is taken by value because QString::replace edits it in place.
    for (QString piece : pieces)
        phrases << QLatin1Char('"') + piece.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QStringLiteral("\"*");
    return phrases.join(QLatin1Char(' '));
}

// Returns at most limit hits, best bm25 first, limited to one workspace or to rows without a
// workspace. A first query scores a window of the newest matches. Those scores are cut down to
// limit, and a second query fetches names and highlighted snippets for just the survivors. The
// result follows the ranked order.
QList<MediaSearchHit> searchMedia(SqlConnection &c, const QString &text, int limit,
                                  const std::optional<QString> &workspaceId)
{
    const auto query = ftsQuery(text);
    // Nothing is queried when the text holds no words or the limit is zero or negative.
    if (!query || limit <= 0)
        return {};
    const auto workspace = normalizeWorkspaceId(workspaceId);
    // A missing or blank workspace id matches rows whose workspace_id is NULL, not rows of every
    // workspace.
    const QString inWorkspace =
        workspace ? QStringLiteral("m.workspace_id = ?3") : QStringLiteral("m.workspace_id IS NULL");

    // Ranking every match costs a bm25 per match (60 ms for a one-letter
    // prefix over 100,000 items), so only the newest matches are ranked: all
    // of them when there are no more than the window, which is the common case.
    // FTS5 walks its rowids newest first and stops at the window.
    const qint64 window = std::max<qint64>(kMediaSearchWindow, 4 * qint64(limit));
    // Example: with limit 10 the window is the larger of kMediaSearchWindow and 40. ?1 is the
    // query and ?2 the window; ?3 is appended only when a workspace is given, matching the
    // placeholder chosen above.
    SqlParams params{*query, window};
    if (workspace)
        params << *workspace;
    // Only rowid and score are kept from the ranking pass; the text columns come from the second
    // query.
    struct Candidate {
        qint64 id;
        double score;
    };
    std::vector<Candidate> candidates;
    for (const SqlRecord &r : c.select(QStringLiteral("SELECT media_items_fts.rowid, bm25(media_items_fts)\n"
                                                      "FROM media_items_fts\n"
                                                      "JOIN media_items m ON m.id = media_items_fts.rowid\n"
                                                      "WHERE media_items_fts MATCH ?1\n"
                                                      "AND %1\n"
                                                      "ORDER BY media_items_fts.rowid DESC\n"
                                                      "LIMIT ?2")
                                           .arg(inWorkspace),
                                       params))
        candidates.push_back({r.get<qint64>(0), r.get<double>(1)});
    if (candidates.empty())
        return {};
    // Smaller bm25 is better; equal scores keep the older row first.
    const auto better = [](const Candidate &a, const Candidate &b) {
        // The id tie-break makes the order total, so partial_sort returns the same hits for equal
        // scores on every run.
        return a.score != b.score ? a.score < b.score : a.id < b.id;
    };
    // Example: 500 candidates with limit 20 sort only the first 20 into place; with 8 candidates
    // the cut falls at 8.
    const auto cut = candidates.begin() + std::min<qsizetype>(limit, qsizetype(candidates.size()));
    std::partial_sort(candidates.begin(), cut, candidates.end(), better);
    // After the erase, candidates holds exactly the returned hits in rank order.
    candidates.erase(cut, candidates.end());

    // Snippets only for the rows returned. The rowid range keeps FTS5 to the
    // window's stretch of the index; "+rowid" keeps the list a plain filter
    // instead of one index lookup (and one prefix merge) per row.
    qint64 low = candidates.front().id, high = low;
    QStringList marks;
    // Placeholder layout: ?1 the query, ?2 and ?3 the rowid range (zeros here, filled after the
    // loop), then one placeholder per candidate from ?4 on. Example: ids 90, 42, 77 give marks
    // ?4,?5,?6 with low 42 and high 90.
    SqlParams snippetParams{*query, qint64(0), qint64(0)};
    for (const Candidate &cand : candidates) {
        low = std::min(low, cand.id);
        high = std::max(high, cand.id);
        // size() + 1 is taken before the id is appended, so each mark names the position the id is
        // about to take.
        marks << QStringLiteral("?%1").arg(snippetParams.size() + 1);
        snippetParams << cand.id;
    }
    // The range is written only after the loop has seen every candidate id.
    snippetParams[1] = low;
    snippetParams[2] = high;
    // The snippet query returns rows in index order, so hits are looked up by id and then put back
    // in rank order below.
    QHash<qint64, MediaSearchHit> byId;
    for (const SqlRecord &r :
         c.select(QStringLiteral("SELECT\n"
                                 "  media_items_fts.rowid AS id,\n"
                                 "  m.media_key AS media_key,\n"
                                 "  m.file_path AS file_path,\n"
                                 "  m.display_name AS display_name,\n"
                                 "  snippet(media_items_fts, -1, '<b>', '</b>', ' ... ', 12) AS highlighted\n"
                                 "FROM media_items_fts\n"
                                 "JOIN media_items m ON m.id = media_items_fts.rowid\n"
                                 "WHERE media_items_fts MATCH ?1\n"
                                 "AND media_items_fts.rowid BETWEEN ?2 AND ?3\n"
                                 "AND +media_items_fts.rowid IN (%1)")
                      .arg(marks.join(QLatin1Char(','))),
                  snippetParams))
        byId.insert(r.get<qint64>(0),
                    {r.get<QString>(QStringLiteral("media_key")), r.get<QString>(QStringLiteral("file_path")),
                     r.get<QString>(QStringLiteral("display_name")), r.get<QString>(QStringLiteral("highlighted"))});
    QList<MediaSearchHit> hits;
    hits.reserve(qsizetype(candidates.size()));
    // A candidate that the snippet query did not return is skipped rather than reported with empty
    // fields.
    for (const Candidate &cand : candidates)
        if (const auto it = byId.constFind(cand.id); it != byId.constEnd())
            hits.append(*it);
    return hits;
}

// ---- tables and columns ------------------------------------------------------------

void createTables(SqlConnection &c)
{
    // Creates every table listed by allTableSchemas, each from its schema's own create SQL.
    for (const TableSchema *t : allTableSchemas())
        c.execute(t->createSql());
}

bool addColumnIfMissing(SqlConnection &c, const TableSchema &table, const QString &column)
{
    for (const SqlRecord &r : c.select(QStringLiteral("SELECT name FROM pragma_table_info(?)"), {table.name}))
        if (r.get<QString>(0) == column)
            return false;
    c.execute(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(table.name, table.column(column).fullDefinition()));
    return true;
}

void rebuildMediaItemsTable(SqlConnection &c)
{
    const TableSchema &media = MediaItemRow::schema();
    // The current setting is read first so a connection that had enforcement off is left that way.
    const bool foreignKeys = c.selectValue(QStringLiteral("PRAGMA foreign_keys")) == SqlValue(qint64(1));
    if (foreignKeys)
        c.execute(QStringLiteral("PRAGMA foreign_keys = OFF"));
    try {
        c.transaction([&] {
            QStringList remembered;
            // The table's triggers and indexes are saved before the drop, because DROP TABLE
            // removes them, and they are replayed after the rename.
            for (const SqlRecord &r : c.select(QStringLiteral("SELECT sql FROM sqlite_master WHERE tbl_name = ?1 "
                                                              "AND type IN ('trigger', 'index', 'view')"),
                                               {media.name})) {
                const auto sql = r.get<OptText>(0);
                // Indexes SQLite makes for constraints have NULL sql; they are skipped because the
                // new table's own constraints recreate them.
                if (sql && !sql->isEmpty())
                    remembered << *sql;
            }
            const QString copy = QStringLiteral("tmp_for_copy_") + media.name;
            // Clears a copy left by an attempt that did not finish, so the create below starts
            // clean.
            c.execute(QStringLiteral("DROP TABLE IF EXISTS %1").arg(copy));
            c.execute(media.createSql(copy));
            QStringList columns = media.columnNames();
            // The old table lacks this column, so it is left out of the copy and the new table
            // gives it its default.
            columns.removeAll(QStringLiteral("hash_checked_mtime_ms"));
            const QString list = columns.join(QStringLiteral(", "));
            // The same list fills both sides, so each value lands in the column of the same name.
            c.execute(QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3").arg(copy, list, media.name));
            c.execute(QStringLiteral("DROP TABLE %1").arg(media.name));
            c.execute(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(copy, media.name));
            for (const QString &sql : remembered)
                c.execute(sql);
        });
    } catch (...) {
        // Enforcement is restored before the error is passed on, so a failed rebuild does not
        // leave the connection with foreign keys off.
        if (foreignKeys)
            c.execute(QStringLiteral("PRAGMA foreign_keys = ON"));
        throw;
    }
    if (foreignKeys)
        c.execute(QStringLiteral("PRAGMA foreign_keys = ON"));
    // Drops statements the connection had prepared while the old table still existed.
    c.clearStatementCache();
}

// ---- opening sequence ---------------------------------------------------------------

int readUserVersion(SqlConnection &c)
{
    // A fresh file reads 0. Only the low byte of the error code is compared, because SQLite's
    // extended codes keep the primary code there.
    try {
        return int(fromSql<qint64>(c.selectValue(QStringLiteral("PRAGMA user_version"))));
    } catch (const DatabaseError &e) {
        if ((e.code() & 0xff) == SQLITE_NOTADB || (e.code() & 0xff) == SQLITE_CORRUPT)
            throw UserFacingError(notADatabaseMessage());
        throw;
    }
}

void runOpeningSequence(SqlConnection &c, const std::function<void()> &onMigration,
                        const std::function<qint64()> &nowMs)
{
    const int stored = readUserVersion(c);
    // Refuse before anything is written: the file keeps every byte.
    if (stored > kSchemaVersion)
        throw UserFacingError(newerVersionMessage());
    // WAL lets the read connection run beside the writer. NORMAL syncs at
    // checkpoints only: a crashed process still loses no commit.
    c.execute(QStringLiteral("PRAGMA journal_mode = WAL"));
    c.execute(QStringLiteral("PRAGMA synchronous = NORMAL"));
    // Pages are read through a memory map: the open hook's check of every
    // deck reads thousands of pages of a cold cache, several times faster
    // mapped than copied by one read() each. The read connection does the same.
    c.execute(QStringLiteral("PRAGMA mmap_size = 268435456"));
    // 0 means a new file and gets the creation hook; versions from 1 up to one below
    // kSchemaVersion get the upgrade hook; a current file gets neither. The open hook runs in
    // every case. The version is written last, so an open that fails midway keeps the old number
    // and repeats the work next time; the column steps check before adding, so a repeat adds only
    // what is missing.
    if (stored == 0)
        runCreationHook(c, nowMs);
    else if (stored != kSchemaVersion)
        runUpgradeHook(c, stored, onMigration, nowMs);
    runOpenHook(c, nowMs);
    if (stored != kSchemaVersion)
        c.execute(QStringLiteral("PRAGMA user_version = %1").arg(kSchemaVersion));
}

// Tables come before the FTS objects because the triggers name the content tables. The content
// domain and sample Bible data are set up next; the open hook then runs those steps again and
// finds them done.
void runCreationHook(SqlConnection &c, const std::function<qint64()> &nowMs)
{
    createTables(c);
    createFtsObjects(c);
    ensureContentDomainInitialized(c, nowMs);
    ensureSampleBibleDataInitialized(c, nowMs());
}

// Each `from < n` block brings the file up to version n, and all later blocks also run. Example: a
// version 3 file runs the blocks for 4, 5, 6, 7, 8, 11 and 12, then the index steps.
void runUpgradeHook(SqlConnection &c, int from, const std::function<void()> &onMigration,
                    const std::function<qint64()> &nowMs)
{
    // The callback fires before the first change, so a caller can react before the file is
    // altered.
    if (onMigration)
        onMigration();
    const TableSchema &decks = SlideDeckRow::schema();
    const TableSchema &libraries = LibraryRow::schema();
    const TableSchema &presentations = PresentationRow::schema();
    const TableSchema &playlists = PlaylistRow::schema();
    const TableSchema &entries = PlaylistEntryRow::schema();
    const TableSchema &slides = SlideRow::schema();
    const TableSchema &lyrics = LyricsDocumentRow::schema();
    const TableSchema &media = MediaItemRow::schema();

    if (from < 2) {
        for (const TableSchema *t : {&libraries, &presentations, &playlists, &entries})
            c.execute(t->createSql());
    }
    if (from < 3) {
        c.execute(ThemeRow::schema().createSql());
        addColumns(c, {{presentations, "theme_id"}, {slides, "theme_id"}, {slides, "theme_override_json"}});
    }
    if (from < 4)
        addColumns(c, {{presentations, "transition_type"}, {presentations, "transition_duration_ms"}});
    if (from < 5)
        addColumns(c, {{media, "media_type"}, {media, "source_path"}, {media, "mime_type"}});
    if (from < 6) {
        addColumns(c, {{decks, "workspace_id"},
                       {libraries, "workspace_id"},
                       {presentations, "workspace_id"},
                       {playlists, "workspace_id"},
                       {entries, "workspace_id"},
                       {lyrics, "workspace_id"},
                       {media, "workspace_id"}});
    }
    if (from < 7)
        addColumns(c, {{decks, "template_id"}, {slides, "template_id"}});
    // The rebuild makes the full current table, including hash_checked_mtime_ms, so only a file
    // exactly at version 8 needs that column added on its own.
    if (from < 8)
        rebuildMediaItemsTable(c);
    if (from == 8)
        addColumns(c, {{media, "hash_checked_mtime_ms"}});
    if (from < 11)
        addColumns(c, {{presentations, "song_json"}, {slides, "notes"}, {entries, "arrangement_id"}});
    if (from < 12)
        addColumns(c, {{presentations, "external_id"}, {playlists, "external_id"}});
    // Files below 10 lose the whole media index here; createFtsObjects then recreates it with
    // prefix indexes and refills it.
    if (from < 10)
        dropMediaFtsObjects(c);
    createFtsObjects(c);
    if (from < 10)
        rebuildMediaFtsIndex(c);
    // Run after all columns exist, because the repair reads workspace_id and library_id.
    ensureContentDomainInitialized(c, nowMs);
    ensureSampleBibleDataInitialized(c, nowMs());
}

// Runs on every open. foreign_keys is a per-connection setting, so it is set each time. When the
// indexes already exist, createFtsObjects only reads sqlite_master.
void runOpenHook(SqlConnection &c, const std::function<qint64()> &nowMs)
{
    c.execute(QStringLiteral("PRAGMA foreign_keys = ON"));
    createFtsObjects(c);
    ensureContentDomainInitialized(c, nowMs);
    ensureSampleBibleDataInitialized(c, nowMs());
}

// ---- content domain -----------------------------------------------------------------

std::optional<QString> normalizeWorkspaceId(const std::optional<QString> &workspaceId)
{
    // Blank or whitespace-only ids become nullopt, so they select rows without a workspace.
    return trimmedOrNone(workspaceId);
}

// Matches the default id itself and ids built from it with an underscore, for example the default
// id with _ws1 or _ws1_ and a time in ms, as ensureDefaultLibrary makes them.
bool isDefaultLibraryRowId(const QString &libraryId)
{
    return libraryId == kDefaultLibraryId || libraryId.startsWith(kDefaultLibraryId + QLatin1Char('_'));
}

// These decks are kept out of the presentation list, so the content repair neither creates nor
// fixes presentations for them.
bool isUnlistedDeckId(const QString &deckId)
{
    return deckId == QLatin1String("transient_scripture_deck") ||
           deckId.startsWith(QLatin1String("scripture_template_")) ||
           deckId.startsWith(QLatin1String("slide_template_"));
}

// Returns the folder for a workspace in three steps. First it looks for a library in that
// workspace whose id looks like a default id, by sort_order then age. Failing that it takes the
// first library of the workspace. Only when the workspace has none does it insert one. Example:
// workspace ws gets the default id plus _ws. If that id already belongs to another row, nowMs is
// appended to keep it unique.
QString ensureDefaultLibrary(SqlConnection &c, const std::optional<QString> &workspaceId, qint64 nowMs)
{
    const auto workspace = normalizeWorkspaceId(workspaceId);
    const QString defaultId = workspace ? kDefaultLibraryId + QLatin1Char('_') + *workspace : kDefaultLibraryId;
    const QString order = QStringLiteral("ORDER BY sort_order ASC, created_at ASC");
    const SqlRecords rows =
        workspace ? c.select(QStringLiteral("SELECT id FROM libraries WHERE workspace_id = ?1 ") + order, {*workspace})
                  : c.select(QStringLiteral("SELECT id FROM libraries WHERE workspace_id IS NULL ") + order);
    for (const SqlRecord &r : rows)
        if (isDefaultLibraryRowId(r.get<QString>(0)))
            return r.get<QString>(0);
    if (!rows.isEmpty())
        return rows.first().get<QString>(0);
    const bool taken = c.selectOne(QStringLiteral("SELECT 1 FROM libraries WHERE id = ?1"), {defaultId}).has_value();
    // The suffix makes the id unique against the existing row; that row is in another workspace,
    // since this workspace had no libraries.
    const QString id = taken ? defaultId + QLatin1Char('_') + QString::number(nowMs) : defaultId;
    c.insert(LibraryValues::insert(id, kDefaultLibraryName, nowMs, nowMs, workspace, OptInt(0), OptInt(), OptText()));
    return id;
}

namespace {

// True when the repair below would change nothing, found through the primary
// keys alone (a few milliseconds for ten thousand decks, against a sort of
// every presentation): every listed deck has the presentation the program
// gives it, whose id is the deck's own, and no presentation of a deck lacks
// its folder. A deck whose presentation has another id fails the check and
// takes the full repair, which then finds what is really needed.
bool contentDomainIsHealthy(SqlConnection &c)
{
    // Any presentation of an existing deck that lacks a folder means repair is needed.
    if (c.selectOne(QStringLiteral("SELECT 1 FROM presentations WHERE library_id IS NULL "
                                   "AND deck_id IN (SELECT id FROM slide_decks) LIMIT 1")))
        return false;
    // Lists decks with no presentation of their own id, or whose same-id presentation points at
    // another deck. IS NOT also holds when the left join found nothing and deck_id is NULL.
    const SqlRecords suspects = c.select(QStringLiteral(
        "SELECT d.id FROM slide_decks d LEFT JOIN presentations p ON p.id = d.id WHERE p.deck_id IS NOT d.id"));
    // Unlisted decks are expected to have no presentation and do not count against health.
    for (const SqlRecord &r : suspects)
        if (!isUnlistedDeckId(r.get<QString>(0)))
            return false;
    return true;
}

} // namespace

// Gives every listed slide deck a presentation and every such presentation a library folder,
// creating default folders per workspace as needed. A quick health check ends the call early when
// nothing would change. Otherwise one query lists the broken decks. Missing presentations are
// inserted with the deck's id and name, and folderless ones get their workspace's default folder.
void ensureContentDomainInitialized(SqlConnection &c, const std::function<qint64()> &nowMs)
{
    // Keyed by workspace id; "" stands for rows without workspace (a real
    // workspace id is never blank after normalising).
    QHash<QString, QString> folders;
    // Caches one folder per workspace, so ensureDefaultLibrary runs at most once per workspace in
    // a call.
    const auto folderOf = [&](const std::optional<QString> &workspaceId) {
        const auto workspace = normalizeWorkspaceId(workspaceId);
        const QString key = workspace.value_or(QString());
        auto it = folders.find(key);
        if (it == folders.end())
            it = folders.insert(key, ensureDefaultLibrary(c, workspace, nowMs()));
        return *it;
    };

    // An empty libraries table always gets a folder without workspace, even when the health check
    // then returns early.
    if (!c.selectOne(QStringLiteral("SELECT 1 FROM libraries LIMIT 1")))
        folders.insert(QString(), ensureDefaultLibrary(c, std::nullopt, nowMs()));

    if (contentDomainIsHealthy(c))
        return;
    // One pass finds the decks that need work: those without a presentation
    // and those whose presentation has no folder. A deck's presentation is
    // its first by rowid; the join lets SQLite index presentations once
    // instead of scanning them for every deck, so a healthy library costs
    // one scan at each start.
    const SqlRecords broken = c.select(
        QStringLiteral("SELECT d.id, d.name, d.updated_at, d.workspace_id, p.id, p.workspace_id "
                       "FROM slide_decks d LEFT JOIN ("
                       "  SELECT deck_id, id, library_id, workspace_id, MIN(rowid) FROM presentations GROUP BY deck_id"
                       ") p ON p.deck_id = d.id "
                       "WHERE p.id IS NULL OR p.library_id IS NULL ORDER BY d.rowid"));
    for (const SqlRecord &r : broken) {
        const QString deckId = r.get<QString>(0);
        if (isUnlistedDeckId(deckId))
            continue;
        // A NULL presentation id means the left join found none for this deck.
        const auto presentationId = r.get<OptText>(4);
        if (!presentationId) {
            const qint64 updatedAt = r.get<qint64>(2);
            const auto deckWorkspace = r.get<OptText>(3);
            // The presentation takes the deck's id, name and updated time. InsertOrIgnore leaves a
            // row that already has that id unchanged.
            auto row = PresentationValues::insert(deckId, deckId, r.get<QString>(1), QStringLiteral("presentation"),
                                                  updatedAt, updatedAt);
            row.libraryId = OptText(folderOf(deckWorkspace));
            row.workspaceId = deckWorkspace;
            c.insert(row, InsertMode::InsertOrIgnore);
        } else {
            PresentationValues change;
            // The folder is chosen from the presentation's own workspace, which may differ from
            // the deck's.
            change.libraryId = OptText(folderOf(r.get<OptText>(5)));
            c.update(change, QStringLiteral("id = ?1"), {*presentationId});
        }
    }
}

// Inserts three verses of John 3 under kSampleBibleVersion only when no verse of that version
// exists. It then writes the install record on every call, with a verse count read from the table
// and importedAt set to nowMs.
void ensureSampleBibleDataInitialized(SqlConnection &c, qint64 nowMs)
{
    const bool present =
        c.selectOne(QStringLiteral("SELECT id FROM bible_verses WHERE version = ?1 LIMIT 1"), {kSampleBibleVersion})
            .has_value();
    if (!present) {
        static const struct {
            qint64 verse;
            const char *text;
        } verses[] = {
            {16, "For God so loved the world that he gave his one and only Son."},
            {17, "For God did not send his Son into the world to condemn the world, but to save the world through "
                 "him."},
            {18, "Whoever believes in him is not condemned, but whoever does not believe stands condemned already."},
        };
        // One transaction makes the three inserts all-or-nothing, so the presence check above
        // never sees a partial set.
        c.transaction([&] {
            for (const auto &v : verses)
                c.insert(BibleVerseValues::insert(kSampleBibleVersion, QStringLiteral("John"), 3, v.verse,
                                                  QString::fromUtf8(v.text)));
        });
    }
    BibleTranslationInstall install;
    install.version = kSampleBibleVersion;
    install.displayName = kSampleBibleVersion;
    install.source = QStringLiteral("Built-in fallback sample");
    install.isBundled = true;
    install.isPublicDomain = true;
    // Counted from the table rather than from the array, so the record matches whatever verses of
    // that version are stored.
    install.rowCount = bible::countVersesForVersion(c, kSampleBibleVersion);
    install.importedAt = nowMs;
    bible::upsertInstall(c, install);
}

} // namespace tavix::core::schema
