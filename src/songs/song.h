#pragma once
// A song is structure laid over an ordinary slide deck: which slides belong to
// which section, the section colours, named section orders (arrangements), the
// default arrangement and the credits. The slides keep the words; the song
// names them by slide id only.
//
// THE SONG JSON (presentations.song_json)
// Song::encode writes one compact object with exactly these keys, in order:
//   {"v":1,
//    "details":{"artist","author","publisher","copyrightYear","ccliNumber","notes"},
//    "sections":[{"id","name","color","slideIds":[...]}, ...],
//    "arrangements":[{"id","name","sectionIds":[...]}, ...],
//    "defaultArrangementId": text or null}
// Colours are written as the plain unsigned value of the 32-bit ARGB word.
//
// Reading is lenient and never throws: text that is empty, not JSON or not an
// object is no song; inside, a value of the wrong type takes its default, and
// a section or arrangement without a non-empty string id is dropped. "v" is
// not read. An integer colour outside 0..0xFFFFFFFF (a writer that stores ARGB
// as a signed 32-bit number gives -16777216 for opaque black) is read as its
// low 32 bits, so every colour in memory is an ARGB word again; a colour with
// a fraction is no integer and takes the slate default.
//
// References are not checked when reading: a section may list slides that no
// longer exist, an arrangement sections that were deleted. Readers that need
// a consistent song prune it against the deck first (Song::pruned).
#include "core/json.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>

namespace tavix::songs {

// Slate: the colour of a section that no preset names.
inline constexpr std::int64_t kFallbackSectionColor = 0xFF5B6475;

struct SongDetails {
    QString artist;
    QString author;
    QString publisher;
    QString copyrightYear;
    QString ccliNumber;
    QString notes;

    // A non-object gives empty details; a field that is not a string is empty.
    static SongDetails fromJson(const OJson &json);
    OJson toJson() const;

    struct Changes {
        std::optional<QString> artist, author, publisher, copyrightYear, ccliNumber, notes;
    };
    SongDetails copyWith(const Changes &c) const;

    bool operator==(const SongDetails &) const = default;
};

struct SongSection {
    QString id;
    QString name;
    std::int64_t color = kFallbackSectionColor;
    QStringList slideIds;

    // Nothing unless json is an object with a non-empty string "id".
    static std::optional<SongSection> fromJson(const OJson &json);
    OJson toJson() const;

    bool operator==(const SongSection &) const = default;
};

struct SongArrangement {
    QString id;
    QString name;
    QStringList sectionIds; // may repeat, may name missing sections

    // Nothing unless json is an object with a non-empty string "id".
    static std::optional<SongArrangement> fromJson(const OJson &json);
    OJson toJson() const;

    struct Changes {
        std::optional<QString> name;
        std::optional<QStringList> sectionIds;
    };
    SongArrangement copyWith(const Changes &c) const;

    bool operator==(const SongArrangement &) const = default;
};

struct Song {
    SongDetails details;
    QList<SongSection> sections;
    QList<SongArrangement> arrangements;
    std::optional<QString> defaultArrangementId;

    bool hasSections() const { return !sections.isEmpty(); }

    QString encode() const;
    OJson toJson() const;
    // See the file comment; nullopt for no song.
    static std::optional<Song> decode(const std::optional<QString> &text);
    static std::optional<Song> fromJson(const OJson &json);

    struct Changes {
        std::optional<SongDetails> details;
        std::optional<QList<SongSection>> sections;
        std::optional<QList<SongArrangement>> arrangements;
        std::optional<QString> defaultArrangementId;
        bool clearDefaultArrangement = false; // wins over defaultArrangementId
    };
    Song copyWith(const Changes &c) const;

    // The first arrangement with that id; nothing for an absent id.
    std::optional<SongArrangement> arrangementById(const std::optional<QString> &id) const;
    // The first section with that id.
    const SongSection *sectionById(const QString &id) const;

    // Against the deck's slide ids: every section kept with only the valid
    // slide ids (order and repeats kept, possibly none left), arrangement
    // entries of sections the song lacks removed, a default naming no
    // arrangement cleared. Details unchanged.
    Song pruned(const QSet<QString> &validSlideIds) const;
    // For a duplicated deck: each section's slide ids mapped old -> new, ids
    // without a mapping dropped. Everything else unchanged.
    Song withSlideIdsMapped(const QHash<QString, QString> &mapping) const;

    bool operator==(const Song &) const = default;
};

// A name-to-colour rule for new sections.
struct SongSectionPreset {
    QString name;
    std::int64_t color = kFallbackSectionColor;

    // Nothing unless json is an object whose "name" is a string that is not
    // blank (kept untrimmed) and whose "color" is an integer.
    static std::optional<SongSectionPreset> fromJson(const OJson &json);
    OJson toJson() const;

    bool operator==(const SongSectionPreset &) const = default;
};

// The twelve built-in presets, "Verse" to "Blank".
const QList<SongSectionPreset> &defaultSongSectionPresets();

// The operator's list when there is one (even an empty one), else the
// built-in list.
QList<SongSectionPreset> effectiveSectionPresets(const std::optional<QList<SongSectionPreset>> &operatorPresets);

// The colour of the first preset whose name equals the name (both trimmed,
// case ignored); failing that, the same with a trailing number removed from
// the name ("Verse 2", "verse3" -> "Verse"); else slate.
std::int64_t colorForSectionName(const QString &name, const QList<SongSectionPreset> &presets);

size_t qHash(const SongDetails &d, size_t seed = 0);
size_t qHash(const SongSection &s, size_t seed = 0);
size_t qHash(const SongArrangement &a, size_t seed = 0);
size_t qHash(const Song &s, size_t seed = 0);
size_t qHash(const SongSectionPreset &p, size_t seed = 0);

} // namespace tavix::songs
