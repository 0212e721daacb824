/*
 * Generates the bodies of the row and row values classes declared in rows.h by passing each
 * table's column X-macro through the per-column TAVIX_*_FIELD macros below, each of which turns
 * one column into one statement. The overloaded jsonOf, textOf and hashOf helpers choose the
 * conversion from the column's C++ type, so one macro line serves QString, qint64, double, bool
 * and their optional forms alike. Hand-written insert factories then fill exactly the columns an
 * insert needs. allTableSchemas gathers the per-table descriptors, each built once on first use.
 */
#include "core/database/rows.h"

#include <QHashFunctions>

namespace tavix::core {
namespace {

// JSON encoders, overloaded on the column type so TAVIX_JSON_FIELD can call jsonOf(field) for any
// column; QString::toStdString produces UTF-8, so text columns appear in JSON as UTF-8 strings.
OJson jsonOf(const QString &v)
{
    return v.toStdString();
}
OJson jsonOf(qint64 v)
{
    return v;
}
OJson jsonOf(double v)
{
    return v;
}
OJson jsonOf(bool v)
{
    return v;
}
// An empty optional becomes JSON null, so a NULL column still appears under its key in toJson()
// instead of being dropped; a present value goes through the plain overload for T.
template <class T> OJson jsonOf(const std::optional<T> &v)
{
    return v ? jsonOf(*v) : OJson(nullptr);
}

// Text renderers for toString(); strings are inserted as they are, without quotes or escaping.
QString textOf(const QString &v)
{
    return v;
}
QString textOf(qint64 v)
{
    return QString::number(v);
}
// 17 significant digits keep distinct doubles distinct in the text: 1.0000001 and 1.0000002 both
// print as 1 at the default precision of 6, but stay apart here.
QString textOf(double v)
{
    return QString::number(v, 'g', 17);
}
QString textOf(bool v)
{
    return v ? QStringLiteral("true") : QStringLiteral("false");
}
// An empty optional prints as the bare word null; a present one uses the plain overload for T.
template <class T> QString textOf(const std::optional<T> &v)
{
    return v ? textOf(*v) : QStringLiteral("null");
}

// Hash helpers for TAVIX_HASH_FIELD. The global qualification is needed because this namespace
// declares its own qHash overloads for the row types, which would hide Qt's overloads from
// unqualified lookup, and fundamental types such as qint64 and bool get no argument-dependent
// lookup to find them again.
size_t hashOf(const QString &v, size_t seed)
{
    return ::qHash(v, seed);
}
size_t hashOf(qint64 v, size_t seed)
{
    return ::qHash(v, seed);
}
size_t hashOf(double v, size_t seed)
{
    return ::qHash(v, seed);
}
size_t hashOf(bool v, size_t seed)
{
    return ::qHash(v, seed);
}
// A present value is hashed with the seed altered by a fixed constant, an absent one as the
// integer 0 with the plain seed, so an OptInt holding 0 and an empty OptInt normally hash
// differently.
template <class T> size_t hashOf(const std::optional<T> &v, size_t seed)
{
    return v ? hashOf(*v, seed ^ 0x9e3779b9u) : ::qHash(0, seed);
}

} // namespace

// Each TAVIX_*_FIELD macro takes the five arguments of one X-macro entry and uses only those it
// needs. This one emits a ColumnSchema with the SQL name, definition and required flag, followed
// by a comma so that the expansions form one initializer list.
#define TAVIX_SCHEMA_COLUMN(T, field, sqlName, definition, required)                                                   \
    ColumnSchema{QStringLiteral(sqlName), QStringLiteral(definition), required},
// Reads by SQL name rather than position, so the record's column order does not matter; the
// field's type T picks which SqlRecord::get conversion runs.
#define TAVIX_READ_FIELD(T, field, sqlName, definition, required) row.field = record.get<T>(QStringLiteral(sqlName));
// Keys come from the C++ field name through #field, so toJson() writes updatedAt where the table
// has updated_at.
#define TAVIX_JSON_FIELD(T, field, sqlName, definition, required) json[#field] = jsonOf(field);
// Labels also come from the field name; TAVIX_DEFINE_ROW joins the parts with ", ".
#define TAVIX_TEXT_FIELD(T, field, sqlName, definition, required) parts << QStringLiteral(#field ": ") + textOf(field);
// Folds the columns into one hash in column order. Each column is hashed with the running seed as
// its seed, and the result times 31 plus 7 becomes the next seed, so swapping the values of two
// columns of the same type normally changes the hash. Equal rows run the same chain and therefore
// hash equal, as QHash requires alongside the defaulted operator==.
#define TAVIX_HASH_FIELD(T, field, sqlName, definition, required) seed = hashOf(row.field, seed) * 31u + 7u;
// Only present columns produce an assignment. An absent Value leaves the column out of the
// statement entirely, while a present value, even an empty optional, is passed to toSql and
// written.
#define TAVIX_ASSIGN_FIELD(T, field, sqlName, definition, required)                                                    \
    if (field.present())                                                                                               \
        out.append({QStringLiteral(sqlName), toSql(field.get())});
// Assigning each plain row field into its Value makes that column present, so
// fromRow(row).assignments() lists every column of the row.
#define TAVIX_FROM_ROW_FIELD(T, field, sqlName, definition, required) c.field = row.field;

// Defines the five row members for one table. schema() keeps its descriptor in a function-local
// static, so it is built on the first call and the same object is returned afterwards;
// allTableSchemas relies on this when it stores pointers to it. pk, uniques and constraints go
// straight into the TableSchema initializer, and TAVIX_NONE gives an empty one.
#define TAVIX_DEFINE_ROW(Row, COLUMNS, tableName, pk, uniques, constraints)                                            \
    const TableSchema &Row::schema()                                                                                   \
    {                                                                                                                  \
        static const TableSchema s{                                                                                    \
            QStringLiteral(tableName), {COLUMNS(TAVIX_SCHEMA_COLUMN)}, pk, uniques, constraints};                      \
        return s;                                                                                                      \
    }                                                                                                                  \
    Row Row::fromRecord(const SqlRecord &record)                                                                       \
    {                                                                                                                  \
        Row row;                                                                                                       \
        COLUMNS(TAVIX_READ_FIELD)                                                                                      \
        return row;                                                                                                    \
    }                                                                                                                  \
    OJson Row::toJson() const                                                                                          \
    {                                                                                                                  \
        OJson json = OJson::object();                                                                                  \
        COLUMNS(TAVIX_JSON_FIELD)                                                                                      \
        return json;                                                                                                   \
    }                                                                                                                  \
    QString Row::toString() const                                                                                      \
    {                                                                                                                  \
        QStringList parts;                                                                                             \
        COLUMNS(TAVIX_TEXT_FIELD)                                                                                      \
        return QStringLiteral(#Row "(") + parts.join(QStringLiteral(", ")) + QStringLiteral(")");                      \
    }                                                                                                                  \
    size_t qHash(const Row &row, size_t seed)                                                                          \
    {                                                                                                                  \
        COLUMNS(TAVIX_HASH_FIELD)                                                                                      \
        return seed;                                                                                                   \
    }

// Defines assignments() and fromRow() for a row values class. Row must be the row class built from
// the same COLUMNS list, since fromRow reads the same field names from it.
#define TAVIX_DEFINE_ROW_VALUES(Values, Row, COLUMNS)                                                                  \
    SqlAssignments Values::assignments() const                                                                         \
    {                                                                                                                  \
        SqlAssignments out;                                                                                            \
        COLUMNS(TAVIX_ASSIGN_FIELD)                                                                                    \
        return out;                                                                                                    \
    }                                                                                                                  \
    Values Values::fromRow(const Row &row)                                                                             \
    {                                                                                                                  \
        Values c;                                                                                                      \
        COLUMNS(TAVIX_FROM_ROW_FIELD)                                                                                  \
        return c;                                                                                                      \
    }

// Builds a QStringList brace initializer from column names. Because the commas sit inside this
// macro's parentheses, a key of several columns travels through a single argument of
// TAVIX_DEFINE_ROW.
#define TAVIX_KEY(...)                                                                                                 \
    QStringList                                                                                                        \
    {                                                                                                                  \
        __VA_ARGS__                                                                                                    \
    }
// An empty brace initializer, meaning no primary key list, no unique keys or no extra constraints
// in TAVIX_DEFINE_ROW.
#define TAVIX_NONE                                                                                                     \
    {}

// Tables whose key is text name it as pk through TAVIX_KEY. lyrics_lines, bible_verses and
// media_items pass TAVIX_NONE because their INTEGER id carries PRIMARY KEY AUTOINCREMENT in its
// own column definition. The extra constraints allow at most one presentation per deck_id and one
// verse per (version, book, chapter, verse). media_items adds a unique key over the pair
// (workspace_id, media_key).
TAVIX_DEFINE_ROW(AppSettingRow, TAVIX_APP_SETTINGS_COLUMNS, "app_settings", TAVIX_KEY("key"), TAVIX_NONE, TAVIX_NONE)
TAVIX_DEFINE_ROW(SlideDeckRow, TAVIX_SLIDE_DECKS_COLUMNS, "slide_decks", TAVIX_KEY("id"), TAVIX_NONE, TAVIX_NONE)
TAVIX_DEFINE_ROW(LibraryRow, TAVIX_LIBRARIES_COLUMNS, "libraries", TAVIX_KEY("id"), TAVIX_NONE, TAVIX_NONE)
TAVIX_DEFINE_ROW(ThemeRow, TAVIX_THEMES_COLUMNS, "themes", TAVIX_KEY("id"), TAVIX_NONE, TAVIX_NONE)
TAVIX_DEFINE_ROW(PresentationRow, TAVIX_PRESENTATIONS_COLUMNS, "presentations", TAVIX_KEY("id"), TAVIX_NONE,
                 QStringList{QStringLiteral("UNIQUE(deck_id)")})
TAVIX_DEFINE_ROW(PlaylistRow, TAVIX_PLAYLISTS_COLUMNS, "playlists", TAVIX_KEY("id"), TAVIX_NONE, TAVIX_NONE)
TAVIX_DEFINE_ROW(PlaylistEntryRow, TAVIX_PLAYLIST_ENTRIES_COLUMNS, "playlist_entries", TAVIX_KEY("id"), TAVIX_NONE,
                 TAVIX_NONE)
TAVIX_DEFINE_ROW(SlideRow, TAVIX_SLIDES_COLUMNS, "slides", TAVIX_KEY("id"), TAVIX_NONE, TAVIX_NONE)
TAVIX_DEFINE_ROW(LyricsDocumentRow, TAVIX_LYRICS_DOCUMENTS_COLUMNS, "lyrics_documents", TAVIX_KEY("id"), TAVIX_NONE,
                 TAVIX_NONE)
TAVIX_DEFINE_ROW(LyricsLineRow, TAVIX_LYRICS_LINES_COLUMNS, "lyrics_lines", TAVIX_NONE, TAVIX_NONE, TAVIX_NONE)
TAVIX_DEFINE_ROW(BibleVerseRow, TAVIX_BIBLE_VERSES_COLUMNS, "bible_verses", TAVIX_NONE, TAVIX_NONE,
                 QStringList{QStringLiteral("UNIQUE(version, book, chapter, verse)")})
TAVIX_DEFINE_ROW(MediaItemRow, TAVIX_MEDIA_ITEMS_COLUMNS, "media_items", TAVIX_NONE,
                 (QList<QStringList>{TAVIX_KEY("workspace_id", "media_key")}), TAVIX_NONE)

TAVIX_DEFINE_ROW_VALUES(AppSettingValues, AppSettingRow, TAVIX_APP_SETTINGS_COLUMNS)
TAVIX_DEFINE_ROW_VALUES(SlideDeckValues, SlideDeckRow, TAVIX_SLIDE_DECKS_COLUMNS)
TAVIX_DEFINE_ROW_VALUES(LibraryValues, LibraryRow, TAVIX_LIBRARIES_COLUMNS)
TAVIX_DEFINE_ROW_VALUES(PresentationValues, PresentationRow, TAVIX_PRESENTATIONS_COLUMNS)
TAVIX_DEFINE_ROW_VALUES(PlaylistValues, PlaylistRow, TAVIX_PLAYLISTS_COLUMNS)
TAVIX_DEFINE_ROW_VALUES(PlaylistEntryValues, PlaylistEntryRow, TAVIX_PLAYLIST_ENTRIES_COLUMNS)
TAVIX_DEFINE_ROW_VALUES(SlideValues, SlideRow, TAVIX_SLIDES_COLUMNS)
TAVIX_DEFINE_ROW_VALUES(LyricsDocumentValues, LyricsDocumentRow, TAVIX_LYRICS_DOCUMENTS_COLUMNS)
TAVIX_DEFINE_ROW_VALUES(LyricsLineValues, LyricsLineRow, TAVIX_LYRICS_LINES_COLUMNS)
TAVIX_DEFINE_ROW_VALUES(BibleVerseValues, BibleVerseRow, TAVIX_BIBLE_VERSES_COLUMNS)
TAVIX_DEFINE_ROW_VALUES(MediaItemValues, MediaItemRow, TAVIX_MEDIA_ITEMS_COLUMNS)

AppSettingValues AppSettingValues::insert(const QString &key, const QString &value, qint64 updatedAt)
{
    // A default-constructed values object has every column absent; insert makes exactly the given
    // columns present.
    AppSettingValues c;
    c.key = key;
    c.value = value;
    c.updatedAt = updatedAt;
    return c;
}

// The optional columns are copied as Value, so a caller's absent argument stays absent and the
// column is stored as NULL. An explicit argument, even an empty optional, makes the column
// present.
SlideDeckValues SlideDeckValues::insert(const QString &id, const QString &name, qint64 updatedAt,
                                        Value<OptText> workspaceId, Value<OptText> templateId)
{
    SlideDeckValues c;
    c.id = id;
    c.name = name;
    c.updatedAt = updatedAt;
    c.workspaceId = workspaceId;
    c.templateId = templateId;
    return c;
}

// Parameters come required-first rather than in table order; assignments() still emits them in
// column order, with workspace_id before created_at.
LibraryValues LibraryValues::insert(const QString &id, const QString &name, qint64 createdAt, qint64 updatedAt,
                                    Value<OptText> workspaceId, Value<OptInt> sortOrder, Value<OptInt> colorValue,
                                    Value<OptText> iconName)
{
    LibraryValues c;
    c.id = id;
    c.name = name;
    c.createdAt = createdAt;
    c.updatedAt = updatedAt;
    c.workspaceId = workspaceId;
    c.sortOrder = sortOrder;
    c.colorValue = colorValue;
    c.iconName = iconName;
    return c;
}

// Leaving transitionType or transitionDurationMs absent omits them, so the table defaults apply.
// For example, insert(id, deck, title, type, t, t) stores transition_type 'cut' and
// transition_duration_ms 320. themeId has no parameter and stays absent, so a new presentation's
// theme_id is NULL unless it is set on the returned values.
PresentationValues PresentationValues::insert(const QString &id, const QString &deckId, const QString &title,
                                              const QString &type, qint64 createdAt, qint64 updatedAt,
                                              Value<OptText> libraryId, Value<OptText> workspaceId,
                                              Value<OptText> notes, Value<OptText> songJson, Value<OptText> externalId,
                                              Value<QString> transitionType, Value<qint64> transitionDurationMs)
{
    PresentationValues c;
    c.id = id;
    c.deckId = deckId;
    c.title = title;
    c.type = type;
    c.createdAt = createdAt;
    c.updatedAt = updatedAt;
    c.libraryId = libraryId;
    c.workspaceId = workspaceId;
    c.notes = notes;
    c.songJson = songJson;
    c.externalId = externalId;
    c.transitionType = transitionType;
    c.transitionDurationMs = transitionDurationMs;
    return c;
}

// Both optional columns are nullable without a default, so omitting them stores NULL.
PlaylistValues PlaylistValues::insert(const QString &id, const QString &name, qint64 createdAt, qint64 updatedAt,
                                      Value<OptText> externalId, Value<OptText> workspaceId)
{
    PlaylistValues c;
    c.id = id;
    c.name = name;
    c.createdAt = createdAt;
    c.updatedAt = updatedAt;
    c.externalId = externalId;
    c.workspaceId = workspaceId;
    return c;
}

// An absent entryType lets the column default 'presentation' apply. presentationId may stay absent
// because that reference column accepts NULL.
PlaylistEntryValues PlaylistEntryValues::insert(const QString &id, const QString &playlistId, qint64 sortOrder,
                                                qint64 createdAt, qint64 updatedAt, Value<OptText> workspaceId,
                                                Value<OptText> presentationId, Value<OptText> labelOverride,
                                                Value<OptText> snapshotJson, Value<QString> entryType,
                                                Value<OptText> arrangementId)
{
    PlaylistEntryValues c;
    c.id = id;
    c.playlistId = playlistId;
    c.sortOrder = sortOrder;
    c.createdAt = createdAt;
    c.updatedAt = updatedAt;
    c.workspaceId = workspaceId;
    c.presentationId = presentationId;
    c.labelOverride = labelOverride;
    c.snapshotJson = snapshotJson;
    c.entryType = entryType;
    c.arrangementId = arrangementId;
    return c;
}

// aspectRatio and backgroundColor have no default, so every new slide must state them. themeId and
// themeOverrideJson have no parameter and stay absent, which stores NULL.
SlideValues SlideValues::insert(const QString &id, const QString &deckId, qint64 sortOrder, const QString &name,
                                double aspectRatio, qint64 backgroundColor, const QString &elementsJson,
                                qint64 updatedAt, Value<OptText> backgroundImage, Value<OptText> templateId,
                                Value<OptText> notes)
{
    SlideValues c;
    c.id = id;
    c.deckId = deckId;
    c.sortOrder = sortOrder;
    c.name = name;
    c.aspectRatio = aspectRatio;
    c.backgroundColor = backgroundColor;
    c.elementsJson = elementsJson;
    c.updatedAt = updatedAt;
    c.backgroundImage = backgroundImage;
    c.templateId = templateId;
    c.notes = notes;
    return c;
}

// workspaceId and source are nullable without a default; omitted, they are stored as NULL.
LyricsDocumentValues LyricsDocumentValues::insert(const QString &id, const QString &title, qint64 updatedAt,
                                                  Value<OptText> workspaceId, Value<OptText> source)
{
    LyricsDocumentValues c;
    c.id = id;
    c.title = title;
    c.updatedAt = updatedAt;
    c.workspaceId = workspaceId;
    c.source = source;
    return c;
}

// id is never set, so the insert leaves it out and the database assigns it through AUTOINCREMENT.
LyricsLineValues LyricsLineValues::insert(const QString &docId, qint64 lineOrder, const QString &lineText)
{
    LyricsLineValues c;
    c.docId = docId;
    c.lineOrder = lineOrder;
    c.lineText = lineText;
    return c;
}

// id is likewise left to AUTOINCREMENT. Inserting a second verse with the same version, book,
// chapter and verse violates the table's UNIQUE constraint.
BibleVerseValues BibleVerseValues::insert(const QString &version, const QString &book, qint64 chapter, qint64 verse,
                                          const QString &verseText)
{
    BibleVerseValues c;
    c.version = version;
    c.book = book;
    c.chapter = chapter;
    c.verse = verse;
    c.verseText = verseText;
    return c;
}

// Every other column stays absent. media_type becomes 'image' and metadata_text '' through their
// defaults, and workspace_id and the remaining nullable columns become NULL. An item of another
// type needs mediaType set on the returned values before it is written, or it is stored as
// 'image'.
MediaItemValues MediaItemValues::insert(const QString &mediaKey, const QString &filePath, const QString &displayName,
                                        qint64 createdAt, qint64 updatedAt)
{
    MediaItemValues c;
    c.mediaKey = mediaKey;
    c.filePath = filePath;
    c.displayName = displayName;
    c.createdAt = createdAt;
    c.updatedAt = updatedAt;
    return c;
}

// Each referenced table comes before the tables that reference it. slide_decks, libraries and
// themes precede presentations and slides, presentations and playlists precede playlist_entries,
// and lyrics_documents precedes lyrics_lines, so every REFERENCES clause points at a table created
// earlier. The list is built once and holds pointers to the static descriptors, which live for the
// whole program.
const QList<const TableSchema *> &allTableSchemas()
{
    static const QList<const TableSchema *> all{
        &AppSettingRow::schema(),     &SlideDeckRow::schema(),  &LibraryRow::schema(),       &ThemeRow::schema(),
        &PresentationRow::schema(),   &PlaylistRow::schema(),   &PlaylistEntryRow::schema(), &SlideRow::schema(),
        &LyricsDocumentRow::schema(), &LyricsLineRow::schema(), &BibleVerseRow::schema(),    &MediaItemRow::schema(),
    };
    return all;
}

} // namespace tavix::core
