/*
 * Reconstructs the schema of an older file version from two lookup tables that record in which
 * version each table and each table.column pair appeared, with anything unlisted counting as
 * version 1. createSqlAt turns a current TableSchema into that version's CREATE TABLE by dropping
 * later columns. buildSchema runs it for every table that existed then, adds that version's
 * full-text objects and stamps user_version. insertSampleRows then fills the file through
 * insertAt, which drops the same later columns from each row, so it must run after buildSchema on
 * the same connection.
 */
#include "legacy_schema.h"

#include "core/database/rows.h"
#include "core/database/schema_ops.h"

#include <QHash>

using namespace tavix::core;

namespace tavix::test::legacy {
namespace {

// Tables missing here date from version 1, which tableIntroducedIn supplies as the default.
const QHash<QString, int> &tableHistory()
{
    static const QHash<QString, int> h{
        {"libraries", 2}, {"presentations", 2}, {"playlists", 2}, {"playlist_entries", 2}, {"themes", 3},
    };
    return h;
}

// Keys are table.column, and columnIntroducedIn combines each entry with its table's version, so
// an entry only matters when it is later than the table.
const QHash<QString, int> &columnHistory()
{
    static const QHash<QString, int> h{
        {"presentations.theme_id", 3},
        {"slides.theme_id", 3},
        {"slides.theme_override_json", 3},
        {"presentations.transition_type", 4},
        {"presentations.transition_duration_ms", 4},
        {"media_items.media_type", 5},
        {"media_items.source_path", 5},
        {"media_items.mime_type", 5},
        {"slide_decks.workspace_id", 6},
        {"libraries.workspace_id", 6},
        {"presentations.workspace_id", 6},
        {"playlists.workspace_id", 6},
        {"playlist_entries.workspace_id", 6},
        {"lyrics_documents.workspace_id", 6},
        {"media_items.workspace_id", 6},
        {"slide_decks.template_id", 7},
        {"slides.template_id", 7},
        {"media_items.hash_checked_mtime_ms", 8},
        {"presentations.song_json", 11},
        {"slides.notes", 11},
        {"playlist_entries.arrangement_id", 11},
        {"presentations.external_id", 12},
        {"playlists.external_id", 12},
    };
    return h;
}

// Keeps every current column whose version is at or below the target, in schema order. For
// example, presentations at version 3 keeps theme_id (3) but not transition_type (4) or
// workspace_id (6). The primary key, unique keys and custom constraints come from the current
// schema unchanged.
QString createSqlAt(const TableSchema &t, int version)
{
    QStringList parts;
    for (const ColumnSchema &col : t.columns)
        if (columnIntroducedIn(t.name, col.name) <= version)
            parts << col.fullDefinition();
    if (!t.primaryKey.isEmpty())
        parts << QStringLiteral("PRIMARY KEY (%1)").arg(t.primaryKey.join(", "));
    // Below version 8, media_items gets the single-column key in place of every current unique
    // key.
    if (t.name == "media_items" && version < 8)
        parts << QStringLiteral("UNIQUE (media_key)"); // one key per file before workspaces had their own
    else
        for (const QStringList &u : t.uniqueKeys)
            parts << QStringLiteral("UNIQUE (%1)").arg(u.join(", "));
    parts << t.customConstraints;
    return QStringLiteral("CREATE TABLE %1 (%2)").arg(t.name, parts.join(", "));
}

// Creates the media index used before version 10: an fts5 table whose content lives in
// media_items, indexed on display_name only, plus three triggers that keep it in step. Because the
// content is external, removals go through the special 'delete' insert with the old values, and an
// update is that delete followed by an insert of the new values.
void createOldMediaFts(SqlConnection &c)
{
    c.execute(
        "CREATE VIRTUAL TABLE media_items_fts USING fts5(display_name, content='media_items', content_rowid='id')");
    c.execute("CREATE TRIGGER media_items_ai AFTER INSERT ON media_items BEGIN "
              "INSERT INTO media_items_fts(rowid, display_name) VALUES (new.id, new.display_name); END");
    c.execute("CREATE TRIGGER media_items_ad AFTER DELETE ON media_items BEGIN "
              "INSERT INTO media_items_fts(media_items_fts, rowid, display_name) "
              "VALUES ('delete', old.id, old.display_name); END");
    c.execute("CREATE TRIGGER media_items_au AFTER UPDATE ON media_items BEGIN "
              "INSERT INTO media_items_fts(media_items_fts, rowid, display_name) "
              "VALUES ('delete', old.id, old.display_name); "
              "INSERT INTO media_items_fts(rowid, display_name) VALUES (new.id, new.display_name); END");
}

// Inserts only the columns the version had.
void insertAt(SqlConnection &c, int version, const QString &table, const QList<std::pair<QString, SqlValue>> &values)
{
    // Placeholders are numbered from params.size() after each append, so skipped columns leave no
    // gaps. At version 1 a media_items row gives id ?1 and media_key ?2, skips media_type, and
    // gives file_path ?3. A table the version lacks would leave no columns at all.
    QStringList names, marks;
    SqlParams params;
    for (const auto &[name, value] : values) {
        if (columnIntroducedIn(table, name) > version)
            continue;
        names << name;
        params << value;
        marks << QStringLiteral("?%1").arg(params.size());
    }
    c.execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, names.join(", "), marks.join(", ")), params);
}

} // namespace

int tableIntroducedIn(const QString &table)
{
    return tableHistory().value(table, 1);
}

int columnIntroducedIn(const QString &table, const QString &column)
{
    // The max stops a column from predating its table: playlists.external_id gives max(2, 12) =
    // 12, and a themes column with no entry gives max(3, 1) = 3.
    return std::max(tableIntroducedIn(table), columnHistory().value(table + "." + column, 1));
}

void buildSchema(SqlConnection &c, int version)
{
    for (const TableSchema *t : allTableSchemas())
        if (tableIntroducedIn(t->name) <= version)
            c.execute(createSqlAt(*t, version));
    // Lyrics and verse indexes in their current form; the media index in
    // its first form until version 10.
    const QStringList fts = schema::ftsCreateStatements();
    // The first eight statements of ftsCreateStatements run for every version. Statements 8 to 11
    // are used only from version 10; older files get createOldMediaFts instead.
    for (int i = 0; i < 8; ++i)
        c.execute(fts[i]);
    if (version < 10) {
        createOldMediaFts(c);
    } else {
        for (int i = 8; i < 12; ++i)
            c.execute(fts[i]);
    }
    // Set after all objects exist, this is the version the opened file reports.
    c.execute(QStringLiteral("PRAGMA user_version = %1").arg(version));
}

void insertSampleRows(SqlConnection &c, int v)
{
    using P = QList<std::pair<QString, SqlValue>>;
    insertAt(c, v, "app_settings",
             P{{"key", "general.settings"}, {"value", "{\"showTooltips\":false}"}, {"updated_at", qint64(5)}});
    insertAt(c, v, "slide_decks",
             P{{"id", "deck_a"}, {"name", "Amazing Grace"}, {"workspace_id", "w1"}, {"updated_at", qint64(10)}});
    insertAt(c, v, "slide_decks", P{{"id", "slide_template_x"}, {"name", "Template"}, {"updated_at", qint64(11)}});
    insertAt(c, v, "slides",
             P{{"id", "slide_1"},
               {"deck_id", "deck_a"},
               {"sort_order", qint64(0)},
               {"name", "Verse 1"},
               {"aspect_ratio", 16.0 / 9.0},
               {"background_color", qint64(0xff000000)},
               {"elements_json", "[]"},
               {"updated_at", qint64(10)}});
    insertAt(c, v, "lyrics_documents", P{{"id", "doc_1"}, {"title", "Hymn"}, {"updated_at", qint64(3)}});
    insertAt(
        c, v, "lyrics_lines",
        P{{"id", qint64(40)}, {"doc_id", "doc_1"}, {"line_order", qint64(0)}, {"line_text", "Morning has broken"}});
    insertAt(c, v, "bible_verses",
             P{{"id", qint64(70)},
               {"version", "KJV"},
               {"book", "John"},
               {"chapter", qint64(1)},
               {"verse", qint64(1)},
               {"verse_text", "In the beginning was the Word"}});
    // Below version 5 the media_type value is dropped, so after an upgrade this row's type is
    // whatever default the added column has. The same holds for workspace_id below version 6.
    insertAt(c, v, "media_items",
             P{{"id", qint64(5)},
               {"media_key", "image_1"},
               {"media_type", "image"},
               {"file_path", "/media/images/sunrise.png"},
               {"display_name", "Sunrise over hills"},
               {"metadata_text", "golden morning"},
               {"workspace_id", "w1"},
               {"created_at", qint64(1)},
               {"updated_at", qint64(2)}});
    insertAt(c, v, "media_items",
             P{{"id", qint64(9)},
               {"media_key", "video_2"},
               {"media_type", "video"},
               {"file_path", "/media/videos/waves.mp4"},
               {"display_name", "Ocean waves"},
               {"metadata_text", "blue water"},
               {"workspace_id", "w1"},
               {"created_at", qint64(3)},
               {"updated_at", qint64(4)}});
    // These four tables exist only from version 2, and insertAt would otherwise build an INSERT
    // with no columns for them.
    if (v >= 2) {
        insertAt(c, v, "libraries",
                 P{{"id", "lib_songs"},
                   {"name", "Songs"},
                   {"workspace_id", "w1"},
                   {"sort_order", qint64(0)},
                   {"created_at", qint64(1)},
                   {"updated_at", qint64(1)}});
        insertAt(c, v, "presentations",
                 P{{"id", "pres_a"},
                   {"deck_id", "deck_a"},
                   {"library_id", "lib_songs"},
                   {"title", "Amazing Grace"},
                   {"workspace_id", "w1"},
                   {"type", "song"},
                   {"created_at", qint64(1)},
                   {"updated_at", qint64(1)}});
        insertAt(c, v, "playlists",
                 P{{"id", "pl_1"},
                   {"name", "Sunday"},
                   {"workspace_id", "w1"},
                   {"created_at", qint64(1)},
                   {"updated_at", qint64(1)}});
        insertAt(c, v, "playlist_entries",
                 P{{"id", "entry_1"},
                   {"playlist_id", "pl_1"},
                   {"presentation_id", "pres_a"},
                   {"workspace_id", "w1"},
                   {"sort_order", qint64(0)},
                   {"created_at", qint64(1)},
                   {"updated_at", qint64(1)}});
    }
}

} // namespace tavix::test::legacy
