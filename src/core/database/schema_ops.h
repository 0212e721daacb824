#pragma once
// The schema's life cycle and the hand-written operations on it, as plain
// functions over a SqlConnection. TavixDatabase runs them on its worker;
// repositories may call them inside their own run() jobs (for example
// ensureDefaultLibrary inside a transaction).
//
// OPENING SEQUENCE (runOpeningSequence, once per connection)
//   1. read user_version (0 = new file); then WAL journal, synchronous=NORMAL;
//   2. 0: creation hook; 1..11: upgrade hook; above 12: refused (see below);
//   3. open hook (always);
//   4. when the stored version differed, write user_version = 12.
//   No hook has a transaction of its own, so every step is written to be
//   repeatable: a failed upgrade runs again from the start at the next open.
//
//   Creation: the twelve tables, the full-text objects, the content domain,
//   the sample Bible. Upgrade (from = stored version), after onMigration, in
//   this order: <2 content tables; <3 themes + theme columns; <4 transition
//   columns; <5 media type/source/mime; <6 workspace_id everywhere; <7
//   template ids; <8 rebuild media_items (new unique key, new column); =8 add
//   hash_checked_mtime_ms; <11 song_json, slide notes, arrangement_id; <12
//   external ids; <10 drop media full-text objects; always create full-text
//   objects; <10 rebuild the media index; always content domain + sample Bible.
//   Open hook: foreign keys on, full-text objects, content domain, sample Bible.
//
//   A file whose version is above 12 was written by a newer program: it is
//   refused with UserFacingError("This library was saved by a newer version
//   of Tavix.") before anything is written, so the file stays byte for byte
//   as it was. A file that is not a database at all is refused the same way
//   with its own sentence and is not written either.
//
//   A full-text table that did not exist before the full-text objects were
//   created (an old file that never had it) is rebuilt from its content table
//   right away, so rows written before it existed are searchable.
#include "core/database/sql_connection.h"

#include <functional>
#include <optional>

namespace tavix::core {

// One hit of searchMedia: `highlighted` is a snippet of the best-matching
// column with matches wrapped in <b>...</b> and cuts marked " ... ".
struct MediaSearchHit {
    QString mediaKey;
    QString filePath;
    QString displayName;
    QString highlighted;
    bool operator==(const MediaSearchHit &) const = default;
};

namespace schema {

inline constexpr int kSchemaVersion = 12;
inline const QString kSampleBibleVersion = QStringLiteral("Tavix Sample");
inline const QString kDefaultLibraryId = QStringLiteral("library_default");
inline const QString kDefaultLibraryName = QStringLiteral("Default");

QString newerVersionMessage(); // "This library was saved by a newer version of Tavix."
QString notADatabaseMessage();

// The twelve FTS statements (table + three triggers per content table), in order.
const QStringList &ftsCreateStatements();

int readUserVersion(SqlConnection &c);
void runOpeningSequence(SqlConnection &c, const std::function<void()> &onMigration,
                        const std::function<qint64()> &nowMs);
void runCreationHook(SqlConnection &c, const std::function<qint64()> &nowMs);
void runUpgradeHook(SqlConnection &c, int from, const std::function<void()> &onMigration,
                    const std::function<qint64()> &nowMs);
void runOpenHook(SqlConnection &c, const std::function<qint64()> &nowMs);

void createTables(SqlConnection &c);
// Returns true when the column was added.
bool addColumnIfMissing(SqlConnection &c, const TableSchema &table, const QString &column);
// Copies media_items into a table of the current definition, in one transaction.
void rebuildMediaItemsTable(SqlConnection &c);

void createFtsObjects(SqlConnection &c);
void dropMediaFtsObjects(SqlConnection &c);
void rebuildMediaFtsIndex(SqlConnection &c);
void rebuildBibleFtsIndex(SqlConnection &c);
void rebuildLyricsFtsIndex(SqlConnection &c);

// Each white-space separated piece as a quoted prefix phrase ("amazing"* "gr"*),
// quotes doubled; nullopt when nothing is left.
std::optional<QString> ftsQuery(const QString &text);
QList<MediaSearchHit> searchMedia(SqlConnection &c, const QString &text, int limit,
                                  const std::optional<QString> &workspaceId);

std::optional<QString> normalizeWorkspaceId(const std::optional<QString> &workspaceId);
bool isDefaultLibraryRowId(const QString &libraryId);
bool isUnlistedDeckId(const QString &deckId);
QString ensureDefaultLibrary(SqlConnection &c, const std::optional<QString> &workspaceId, qint64 nowMs);
void ensureContentDomainInitialized(SqlConnection &c, const std::function<qint64()> &nowMs);
void ensureSampleBibleDataInitialized(SqlConnection &c, qint64 nowMs);

} // namespace schema
} // namespace tavix::core
