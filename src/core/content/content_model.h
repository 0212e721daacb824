#pragma once
// The content of one library as every screen, importer and workflow sees it:
// folders (ContentLibrary), presentations with their type, playlists and their
// entries, the fixed categories of the library browser, the ids of new content
// rows and the rule that hides internal slide decks.
//
// The values are built only by the content repository from rows of the tables
// libraries, presentations, playlists and playlist_entries. They have no JSON
// form of their own: the rows are the stored form.
//
// Two pieces of a presentation row are opaque here and interpreted above core:
// the transition (its stored type key and duration, read by the live runtime's
// PresentationTransition::fromPersistence) and the song document (JSON text,
// read by the songs module). Both are carried exactly as stored.
#include "core/clock.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>

namespace tavix::core {

struct ContentLibrary {
    QString id;
    QString name;
    std::optional<qint64> colorValue; // 32-bit ARGB
    std::optional<QString> iconName;
};

enum class PresentationType { song, presentation, announcement, countdown, media, scripture, lyrics };

inline constexpr PresentationType kAllPresentationTypes[] = {
    PresentationType::song,      PresentationType::presentation, PresentationType::announcement,
    PresentationType::countdown, PresentationType::media,        PresentationType::scripture,
    PresentationType::lyrics,
};

// Trimmed and lower-cased; unknown text (and "presentation") gives presentation.
PresentationType presentationTypeFromString(const QString &text);
QString presentationTypeToString(PresentationType type);

// The transition as stored with a presentation: the type's storage key ("cut",
// "fade", "slide_left", ...) and the duration in ms. The live runtime turns it
// into its PresentationTransition.
struct StoredTransition {
    static constexpr int kMinDurationMs = 240;
    static constexpr int kMaxDurationMs = 4000;

    QString type = QStringLiteral("cut");
    int durationMs = 320;

    // The duration as a presentation row keeps it: clamped to 240..4000 ms.
    int storedDurationMs() const;
    // A stored type text, trimmed and lower-cased, as its storage key:
    // "fade", "dissolve", "slide_left" (also "slideleft", "slide-left"),
    // "slide_right" (likewise), anything else "cut"; a null duration is 320.
    // NOTE: the same reading as the live PresentationTransition's
    // fromPersistence, which sits above core; keep the two in step.
    static StoredTransition fromPersistence(const std::optional<QString> &type, std::optional<qint64> durationMs);
    bool operator==(const StoredTransition &) const = default;
};

// A song document as stored in presentations.song_json. Decoding keeps only
// text that is a JSON object; the songs module reads the document itself.
class SongDocument {
public:
    // Empty for null, blank, non-JSON or non-object text.
    static std::optional<SongDocument> decode(const std::optional<QString> &text);
    const QString &encode() const { return m_json; }
    bool operator==(const SongDocument &) const = default;

private:
    explicit SongDocument(QString json) : m_json(std::move(json)) {}
    QString m_json;
};

struct ContentPresentation {
    QString id;
    QString deckId;
    QString title;
    PresentationType type = PresentationType::presentation;
    StoredTransition transition;
    qint64 createdAt = 0;
    qint64 updatedAt = 0;
    std::optional<QString> libraryId;
    std::optional<QString> notes;
    std::optional<SongDocument> song;
    std::optional<QString> externalId;

    struct Changes {
        std::optional<QString> title;
        std::optional<PresentationType> type;
        std::optional<StoredTransition> transition;
        std::optional<QString> libraryId;
        std::optional<QString> notes;
        std::optional<SongDocument> song;
        bool clearSong = false;
    };
    // Given values replace their fields; clearSong drops the song whatever
    // `song` says. id, deckId, createdAt, updatedAt and externalId are kept.
    ContentPresentation copyWith(const Changes &changes) const;
};

struct ContentPlaylist {
    QString id;
    QString name;
};

enum class PlaylistEntryType { presentation, header };

// Trimmed and lower-cased "header" gives header, anything else presentation.
PlaylistEntryType playlistEntryTypeFromString(const QString &text);
QString playlistEntryTypeToString(PlaylistEntryType type);

struct ContentPlaylistEntry {
    QString id;
    QString playlistId;
    qint64 sortOrder = 0;
    PlaylistEntryType type = PlaylistEntryType::presentation;
    qint64 createdAt = 0;
    qint64 updatedAt = 0;
    std::optional<QString> presentationId;
    std::optional<QString> labelOverride;
    std::optional<QString> snapshotJson;
    std::optional<QString> arrangementId;

    // The integer "headerColor" of a header's snapshot object; null for
    // presentation entries and for anything that does not decode to one.
    std::optional<qint64> headerColorValue() const;
};

struct ContentPlaylistEntryRecord {
    ContentPlaylistEntry entry;
    std::optional<ContentPresentation> presentation;

    // The trimmed label when there is one, else the presentation's title,
    // else "Untitled entry".
    QString displayTitle() const;
};

// The categories of the library browser.
enum class LibraryCategory {
    all,
    recent,
    songs,
    scripture,
    announcements,
    presentations,
    media,
    props,
    stageLayouts,
    audio
};

QString libraryCategoryId(LibraryCategory category); // the member name
QString libraryCategoryLabel(LibraryCategory category);
// The presentation types a category shows; nullopt when it shows none.
std::optional<QSet<PresentationType>> libraryCategoryTypes(LibraryCategory category);
// The type of a presentation created while the category is shown.
std::optional<PresentationType> libraryCategoryNewItemType(LibraryCategory category);
// Exact, case-sensitive match of the member name.
std::optional<LibraryCategory> libraryCategoryFromId(const QString &id);

// Decks that never get a presentation row and are never listed: the
// scripture scratch deck and template decks. Case-sensitive, untrimmed.
bool isUnlistedDeckId(const QString &deckId);

// prefix + "_" + ms since the epoch + "_" + 8 lower-case hex digits of a
// random 32-bit number. The clock gives the time (the system clock when none).
QString generateContentId(const QString &prefix, const Clock *clock = nullptr);

inline size_t qHash(PresentationType type, size_t seed = 0) noexcept
{
    return ::qHash(static_cast<int>(type), seed);
}

} // namespace tavix::core
