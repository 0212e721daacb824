/*
 * Declares the row and row values structs by running each table's column X-macro through
 * TAVIX_DECLARE_ROW and TAVIX_DECLARE_ROW_VALUES. rows.cpp expands the same lists for the
 * definitions, so adding an entry to a list changes the struct fields, the descriptor, the reader,
 * JSON, text, hashing and assignments together. Data is read from a SqlRecord through
 * Row::fromRecord into plain fields. It goes back out as a values object from Values::fromRow or
 * Values::insert, whose assignments() hands the present columns to the writer.
 */
#pragma once
// The typed form of the twelve tables. Their SQL names are a stored format:
// the library backup and restore and hand-written SQL elsewhere use them
// verbatim, so a column is never renamed.
//
// For each table there is
//   - a row class (AppSettingRow, SlideDeckRow, ...): one field per column in
//     column order, value equality, qHash, toString() ("Row(field: value, ...)")
//     and toJson() keyed by the field names;
//   - a row values class (AppSettingValues, ...; themes has none): per
//     column a Value<T> that is either a value or absent. Only present columns
//     are written, so row values serve inserts and partial updates alike.
//     Values::insert(...) takes exactly the NOT NULL columns that have no
//     default and are not auto-increment keys;
//   - the table descriptor, Row::schema() (== Values::schema()).
//
// Column lists are written once, as X-macros below: type, field, SQL name,
// SQL definition (type, NOT NULL, DEFAULT, REFERENCES, CHECK), and whether an
// insert must give it. Creation, the upgrade's ADD COLUMN steps, the readers
// and the row values are all generated from these lists.
#include "core/database/table_schema.h"
#include "core/json.h"

#include <QHash>
#include <optional>

namespace tavix::core {

using OptText = std::optional<QString>;
using OptInt = std::optional<qint64>;

// clang-format off
#define TAVIX_APP_SETTINGS_COLUMNS(X) \
    X(QString, key, "key", "TEXT NOT NULL", true) \
    X(QString, value, "value", "TEXT NOT NULL", true) \
    X(qint64, updatedAt, "updated_at", "INTEGER NOT NULL", true)

// slide_decks has three required columns and two nullable ones without defaults, which is why
// SlideDeckValues::insert takes exactly id, name and updatedAt. Deleting a deck also deletes its
// presentation and slides through their ON DELETE CASCADE references.
#define TAVIX_SLIDE_DECKS_COLUMNS(X) \
    X(QString, id, "id", "TEXT NOT NULL", true) \
    X(QString, name, "name", "TEXT NOT NULL", true) \
    X(OptText, workspaceId, "workspace_id", "TEXT NULL", false) \
    X(qint64, updatedAt, "updated_at", "INTEGER NOT NULL", true) \
    X(OptText, templateId, "template_id", "TEXT NULL", false)

// libraries: sort_order and color_value are nullable integers read as OptInt, so a library without
// an explicit order or colour reads back as nullopt rather than 0. Deleting a library leaves its
// presentations in place and sets their library_id to NULL.
#define TAVIX_LIBRARIES_COLUMNS(X) \
    X(QString, id, "id", "TEXT NOT NULL", true) \
    X(QString, name, "name", "TEXT NOT NULL", true) \
    X(OptText, workspaceId, "workspace_id", "TEXT NULL", false) \
    X(OptInt, sortOrder, "sort_order", "INTEGER NULL", false) \
    X(OptInt, colorValue, "color_value", "INTEGER NULL", false) \
    X(OptText, iconName, "icon_name", "TEXT NULL", false) \
    X(qint64, createdAt, "created_at", "INTEGER NOT NULL", true) \
    X(qint64, updatedAt, "updated_at", "INTEGER NOT NULL", true)

// themes: is_built_in maps an INTEGER to a C++ bool, and its CHECK limits stored values to 0 or 1.
// Its DEFAULT 0 is why required is false although the column is NOT NULL. Presentations and slides
// that reference a deleted theme get theme_id NULL.
#define TAVIX_THEMES_COLUMNS(X) \
    X(QString, id, "id", "TEXT NOT NULL", true) \
    X(QString, name, "name", "TEXT NOT NULL", true) \
    X(QString, category, "category", "TEXT NOT NULL", true) \
    X(QString, textStyleJson, "text_style_json", "TEXT NOT NULL", true) \
    X(QString, backgroundJson, "background_json", "TEXT NOT NULL", true) \
    X(QString, layoutJson, "layout_json", "TEXT NOT NULL", true) \
    X(bool, isBuiltIn, "is_built_in", "INTEGER NOT NULL DEFAULT 0 CHECK (is_built_in IN (0, 1))", false) \
    X(qint64, createdAt, "created_at", "INTEGER NOT NULL", true) \
    X(qint64, updatedAt, "updated_at", "INTEGER NOT NULL", true)

// presentations: deck_id cascades, so deleting a slide deck deletes its presentation. library_id
// and theme_id only become NULL when their target is deleted. transition_type and
// transition_duration_ms are NOT NULL but defaulted, which is why required is false and insert
// takes them as optional Value arguments.
#define TAVIX_PRESENTATIONS_COLUMNS(X) \
    X(QString, id, "id", "TEXT NOT NULL", true) \
    X(QString, deckId, "deck_id", "TEXT NOT NULL REFERENCES slide_decks (id) ON DELETE CASCADE", true) \
    X(OptText, libraryId, "library_id", "TEXT NULL REFERENCES libraries (id) ON DELETE SET NULL", false) \
    X(QString, title, "title", "TEXT NOT NULL", true) \
    X(OptText, workspaceId, "workspace_id", "TEXT NULL", false) \
    X(QString, type, "type", "TEXT NOT NULL", true) \
    X(OptText, notes, "notes", "TEXT NULL", false) \
    X(OptText, songJson, "song_json", "TEXT NULL", false) \
    X(OptText, externalId, "external_id", "TEXT NULL", false) \
    X(QString, transitionType, "transition_type", "TEXT NOT NULL DEFAULT 'cut'", false) \
    X(qint64, transitionDurationMs, "transition_duration_ms", "INTEGER NOT NULL DEFAULT 320", false) \
    X(OptText, themeId, "theme_id", "TEXT NULL REFERENCES themes (id) ON DELETE SET NULL", false) \
    X(qint64, createdAt, "created_at", "INTEGER NOT NULL", true) \
    X(qint64, updatedAt, "updated_at", "INTEGER NOT NULL", true)

// playlists: only id, name and the two timestamps are required; external_id and workspace_id are
// nullable without defaults.
#define TAVIX_PLAYLISTS_COLUMNS(X) \
    X(QString, id, "id", "TEXT NOT NULL", true) \
    X(QString, name, "name", "TEXT NOT NULL", true) \
    X(OptText, externalId, "external_id", "TEXT NULL", false) \
    X(OptText, workspaceId, "workspace_id", "TEXT NULL", false) \
    X(qint64, createdAt, "created_at", "INTEGER NOT NULL", true) \
    X(qint64, updatedAt, "updated_at", "INTEGER NOT NULL", true)

// playlist_entries: deleting a playlist deletes its entries, but deleting a presentation only
// clears presentation_id, so an entry can outlive the presentation it pointed to. sort_order has
// no default, so every insert must place the entry; entry_type falls back to 'presentation'.
#define TAVIX_PLAYLIST_ENTRIES_COLUMNS(X) \
    X(QString, id, "id", "TEXT NOT NULL", true) \
    X(QString, playlistId, "playlist_id", "TEXT NOT NULL REFERENCES playlists (id) ON DELETE CASCADE", true) \
    X(OptText, workspaceId, "workspace_id", "TEXT NULL", false) \
    X(OptText, presentationId, "presentation_id", "TEXT NULL REFERENCES presentations (id) ON DELETE SET NULL", false) \
    X(qint64, sortOrder, "sort_order", "INTEGER NOT NULL", true) \
    X(OptText, labelOverride, "label_override", "TEXT NULL", false) \
    X(OptText, snapshotJson, "snapshot_json", "TEXT NULL", false) \
    X(QString, entryType, "entry_type", "TEXT NOT NULL DEFAULT 'presentation'", false) \
    X(OptText, arrangementId, "arrangement_id", "TEXT NULL", false) \
    X(qint64, createdAt, "created_at", "INTEGER NOT NULL", true) \
    X(qint64, updatedAt, "updated_at", "INTEGER NOT NULL", true)

// slides: aspect_ratio is the only REAL column in these lists; it is read as a double and printed
// by toString() with 17 significant digits. background_color is stored as an INTEGER. Slides
// cascade with their deck, theme_id is cleared when its theme is deleted, and theme_override_json
// has no insert parameter.
#define TAVIX_SLIDES_COLUMNS(X) \
    X(QString, id, "id", "TEXT NOT NULL", true) \
    X(QString, deckId, "deck_id", "TEXT NOT NULL REFERENCES slide_decks (id) ON DELETE CASCADE", true) \
    X(qint64, sortOrder, "sort_order", "INTEGER NOT NULL", true) \
    X(QString, name, "name", "TEXT NOT NULL", true) \
    X(double, aspectRatio, "aspect_ratio", "REAL NOT NULL", true) \
    X(qint64, backgroundColor, "background_color", "INTEGER NOT NULL", true) \
    X(OptText, backgroundImage, "background_image", "TEXT NULL", false) \
    X(QString, elementsJson, "elements_json", "TEXT NOT NULL", true) \
    X(OptText, themeId, "theme_id", "TEXT NULL REFERENCES themes (id) ON DELETE SET NULL", false) \
    X(OptText, themeOverrideJson, "theme_override_json", "TEXT NULL", false) \
    X(qint64, updatedAt, "updated_at", "INTEGER NOT NULL", true) \
    X(OptText, templateId, "template_id", "TEXT NULL", false) \
    X(OptText, notes, "notes", "TEXT NULL", false)

// lyrics_documents: parent of lyrics_lines, whose rows are deleted with the document through the
// doc_id reference.
#define TAVIX_LYRICS_DOCUMENTS_COLUMNS(X) \
    X(QString, id, "id", "TEXT NOT NULL", true) \
    X(QString, title, "title", "TEXT NOT NULL", true) \
    X(OptText, workspaceId, "workspace_id", "TEXT NULL", false) \
    X(OptText, source, "source", "TEXT NULL", false) \
    X(qint64, updatedAt, "updated_at", "INTEGER NOT NULL", true)

// lyrics_lines: id has required false because AUTOINCREMENT supplies it, so
// LyricsLineValues::insert does not take it, while LyricsLineRow still reads it back. Nothing in
// this list makes line_order unique within a document.
#define TAVIX_LYRICS_LINES_COLUMNS(X) \
    X(qint64, id, "id", "INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT", false) \
    X(QString, docId, "doc_id", "TEXT NOT NULL REFERENCES lyrics_documents (id) ON DELETE CASCADE", true) \
    X(qint64, lineOrder, "line_order", "INTEGER NOT NULL", true) \
    X(QString, lineText, "line_text", "TEXT NOT NULL", true)

// bible_verses follows the same AUTOINCREMENT id pattern, and its other five columns are required.
// The verse reference is made unique per version by a table constraint given in rows.cpp, not by
// any column definition here.
#define TAVIX_BIBLE_VERSES_COLUMNS(X) \
    X(qint64, id, "id", "INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT", false) \
    X(QString, version, "version", "TEXT NOT NULL", true) \
    X(QString, book, "book", "TEXT NOT NULL", true) \
    X(qint64, chapter, "chapter", "INTEGER NOT NULL", true) \
    X(qint64, verse, "verse", "INTEGER NOT NULL", true) \
    X(QString, verseText, "verse_text", "TEXT NOT NULL", true)

// media_items: only media_key, file_path, display_name and the two timestamps are required,
// matching MediaItemValues::insert. media_type and metadata_text are NOT NULL with defaults, so
// they read as plain QString. The nullable columns read as nullopt when unset. rows.cpp declares
// the unique pair (workspace_id, media_key) alongside the AUTOINCREMENT id.
#define TAVIX_MEDIA_ITEMS_COLUMNS(X) \
    X(qint64, id, "id", "INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT", false) \
    X(QString, mediaKey, "media_key", "TEXT NOT NULL", true) \
    X(OptText, workspaceId, "workspace_id", "TEXT NULL", false) \
    X(QString, mediaType, "media_type", "TEXT NOT NULL DEFAULT 'image'", false) \
    X(QString, filePath, "file_path", "TEXT NOT NULL", true) \
    X(OptText, sourcePath, "source_path", "TEXT NULL", false) \
    X(QString, displayName, "display_name", "TEXT NOT NULL", true) \
    X(OptText, mimeType, "mime_type", "TEXT NULL", false) \
    X(QString, metadataText, "metadata_text", "TEXT NOT NULL DEFAULT ''", false) \
    X(OptText, hash, "hash", "TEXT NULL", false) \
    X(OptInt, sizeBytes, "size_bytes", "INTEGER NULL", false) \
    X(OptInt, widthPx, "width_px", "INTEGER NULL", false) \
    X(OptInt, heightPx, "height_px", "INTEGER NULL", false) \
    X(OptInt, durationMs, "duration_ms", "INTEGER NULL", false) \
    X(OptText, thumbnailPath, "thumbnail_path", "TEXT NULL", false) \
    X(qint64, createdAt, "created_at", "INTEGER NOT NULL", true) \
    X(qint64, updatedAt, "updated_at", "INTEGER NOT NULL", true) \
    X(OptInt, hashCheckedMtimeMs, "hash_checked_mtime_ms", "INTEGER NULL", false)
// clang-format on

#define TAVIX_ROW_FIELD(T, field, sqlName, definition, required) T field{};
// Wraps each column type in Value, so a nullable column becomes Value<OptText> or Value<OptInt>
// with three states: absent and not written, present holding nullopt, or present holding a value.
#define TAVIX_ROW_VALUES_FIELD(T, field, sqlName, definition, required) Value<T> field;

// Fields are value-initialized by T field{} to empty strings, 0, 0.0, false or nullopt, so two
// default-constructed rows compare equal. The defaulted operator== compares every field. qHash is
// a free function in this namespace, so QHash and QSet find it for these types through
// argument-dependent lookup.
#define TAVIX_DECLARE_ROW(Row, COLUMNS)                                                                                \
    struct Row {                                                                                                       \
        COLUMNS(TAVIX_ROW_FIELD)                                                                                       \
        static const TableSchema &schema();                                                                            \
        /* Reads the columns by name; throws DatabaseError when one is missing or NULL where not allowed. */           \
        static Row fromRecord(const SqlRecord &record);                                                                \
        OJson toJson() const;                                                                                          \
        QString toString() const;                                                                                      \
        bool operator==(const Row &) const = default;                                                                  \
    };                                                                                                                 \
    size_t qHash(const Row &row, size_t seed = 0);

// The trailing variadic argument is pasted into the struct body, which is how each table's insert
// factory gets declared inside it; it has to be variadic because those declarations contain
// commas. schema() forwards to the row class, so both return the same descriptor object.
#define TAVIX_DECLARE_ROW_VALUES(Values, Row, COLUMNS, ...)                                                            \
    struct Values {                                                                                                    \
        COLUMNS(TAVIX_ROW_VALUES_FIELD)                                                                                \
        static const TableSchema &schema() { return Row::schema(); }                                                   \
        /* The present columns with their values, in column order. */                                                  \
        SqlAssignments assignments() const;                                                                            \
        /* Every column of a row, present. */                                                                          \
        static Values fromRow(const Row &row);                                                                         \
        bool operator==(const Values &) const = default;                                                               \
        __VA_ARGS__                                                                                                    \
    };

// One row class per table, declared in the same order as allTableSchemas returns their
// descriptors.
TAVIX_DECLARE_ROW(AppSettingRow, TAVIX_APP_SETTINGS_COLUMNS)
TAVIX_DECLARE_ROW(SlideDeckRow, TAVIX_SLIDE_DECKS_COLUMNS)
TAVIX_DECLARE_ROW(LibraryRow, TAVIX_LIBRARIES_COLUMNS)
TAVIX_DECLARE_ROW(ThemeRow, TAVIX_THEMES_COLUMNS)
TAVIX_DECLARE_ROW(PresentationRow, TAVIX_PRESENTATIONS_COLUMNS)
TAVIX_DECLARE_ROW(PlaylistRow, TAVIX_PLAYLISTS_COLUMNS)
TAVIX_DECLARE_ROW(PlaylistEntryRow, TAVIX_PLAYLIST_ENTRIES_COLUMNS)
TAVIX_DECLARE_ROW(SlideRow, TAVIX_SLIDES_COLUMNS)
TAVIX_DECLARE_ROW(LyricsDocumentRow, TAVIX_LYRICS_DOCUMENTS_COLUMNS)
TAVIX_DECLARE_ROW(LyricsLineRow, TAVIX_LYRICS_LINES_COLUMNS)
TAVIX_DECLARE_ROW(BibleVerseRow, TAVIX_BIBLE_VERSES_COLUMNS)
TAVIX_DECLARE_ROW(MediaItemRow, TAVIX_MEDIA_ITEMS_COLUMNS)

TAVIX_DECLARE_ROW_VALUES(AppSettingValues, AppSettingRow, TAVIX_APP_SETTINGS_COLUMNS,
                         static AppSettingValues insert(const QString &key, const QString &value, qint64 updatedAt);)

TAVIX_DECLARE_ROW_VALUES(SlideDeckValues, SlideDeckRow, TAVIX_SLIDE_DECKS_COLUMNS,
                         static SlideDeckValues insert(const QString &id, const QString &name, qint64 updatedAt,
                                                       Value<OptText> workspaceId = {},
                                                       Value<OptText> templateId = {});)

TAVIX_DECLARE_ROW_VALUES(LibraryValues, LibraryRow, TAVIX_LIBRARIES_COLUMNS,
                         static LibraryValues insert(const QString &id, const QString &name, qint64 createdAt,
                                                     qint64 updatedAt, Value<OptText> workspaceId = {},
                                                     Value<OptInt> sortOrder = {}, Value<OptInt> colorValue = {},
                                                     Value<OptText> iconName = {});)

TAVIX_DECLARE_ROW_VALUES(PresentationValues, PresentationRow, TAVIX_PRESENTATIONS_COLUMNS,
                         static PresentationValues insert(const QString &id, const QString &deckId,
                                                          const QString &title, const QString &type, qint64 createdAt,
                                                          qint64 updatedAt, Value<OptText> libraryId = {},
                                                          Value<OptText> workspaceId = {}, Value<OptText> notes = {},
                                                          Value<OptText> songJson = {}, Value<OptText> externalId = {},
                                                          Value<QString> transitionType = {},
                                                          Value<qint64> transitionDurationMs = {});)

TAVIX_DECLARE_ROW_VALUES(PlaylistValues, PlaylistRow, TAVIX_PLAYLISTS_COLUMNS,
                         static PlaylistValues insert(const QString &id, const QString &name, qint64 createdAt,
                                                      qint64 updatedAt, Value<OptText> externalId = {},
                                                      Value<OptText> workspaceId = {});)

TAVIX_DECLARE_ROW_VALUES(PlaylistEntryValues, PlaylistEntryRow, TAVIX_PLAYLIST_ENTRIES_COLUMNS,
                         static PlaylistEntryValues insert(
                             const QString &id, const QString &playlistId, qint64 sortOrder, qint64 createdAt,
                             qint64 updatedAt, Value<OptText> workspaceId = {}, Value<OptText> presentationId = {},
                             Value<OptText> labelOverride = {}, Value<OptText> snapshotJson = {},
                             Value<QString> entryType = {}, Value<OptText> arrangementId = {});)

TAVIX_DECLARE_ROW_VALUES(SlideValues, SlideRow, TAVIX_SLIDES_COLUMNS,
                         static SlideValues insert(const QString &id, const QString &deckId, qint64 sortOrder,
                                                   const QString &name, double aspectRatio, qint64 backgroundColor,
                                                   const QString &elementsJson, qint64 updatedAt,
                                                   Value<OptText> backgroundImage = {}, Value<OptText> templateId = {},
                                                   Value<OptText> notes = {});)

TAVIX_DECLARE_ROW_VALUES(LyricsDocumentValues, LyricsDocumentRow, TAVIX_LYRICS_DOCUMENTS_COLUMNS,
                         static LyricsDocumentValues insert(const QString &id, const QString &title, qint64 updatedAt,
                                                            Value<OptText> workspaceId = {},
                                                            Value<OptText> source = {});)

TAVIX_DECLARE_ROW_VALUES(LyricsLineValues, LyricsLineRow, TAVIX_LYRICS_LINES_COLUMNS,
                         static LyricsLineValues insert(const QString &docId, qint64 lineOrder,
                                                        const QString &lineText);)

TAVIX_DECLARE_ROW_VALUES(BibleVerseValues, BibleVerseRow, TAVIX_BIBLE_VERSES_COLUMNS,
                         static BibleVerseValues insert(const QString &version, const QString &book, qint64 chapter,
                                                        qint64 verse, const QString &verseText);)

TAVIX_DECLARE_ROW_VALUES(MediaItemValues, MediaItemRow, TAVIX_MEDIA_ITEMS_COLUMNS,
                         static MediaItemValues insert(const QString &mediaKey, const QString &filePath,
                                                       const QString &displayName, qint64 createdAt, qint64 updatedAt);)

// The twelve table descriptors in creation order.
const QList<const TableSchema *> &allTableSchemas();

} // namespace tavix::core
