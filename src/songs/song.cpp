/*
 * Converts song data between its in-memory types and JSON objects, and adds lookups, clean-up
 * after deck changes, section-colour presets and hashing. Reading is lenient: sections and
 * arrangements without a non-empty id are dropped, missing strings become empty, and colours are
 * cut to their low 32 bits both on read and on write. Song::decode and encode wrap fromJson and
 * toJson for stored text. pruned and withSlideIdsMapped keep a song's references consistent with a
 * changed deck, and colorForSectionName picks a colour by section name from a preset list.
 */
#include "songs/song.h"

#include <QRegularExpression>

namespace tavix::songs {

namespace {

// An integer ARGB colour, reduced to its 32-bit word; nothing for anything
// that is not a JSON integer (a number with a fraction included).
std::optional<std::int64_t> argbOf(const OJson *value)
{
    if (!value || !value->is_number_integer())
        return std::nullopt;
    // Negative integers keep their two's-complement bits, so -1 becomes 0xFFFFFFFF after masking,
    // and an unsigned 0x1FF0078CC becomes 0xFF0078CC.
    const std::uint64_t bits = value->is_number_unsigned() ? value->get<std::uint64_t>()
                                                           : static_cast<std::uint64_t>(value->get<std::int64_t>());
    return static_cast<std::int64_t>(bits & 0xFFFFFFFFu);
}

// An element whose id reads as absent or empty is unusable; callers drop it.
std::optional<QString> nonEmptyId(const OJson &json)
{
    if (!json.is_object())
        return std::nullopt;
    const QString id = core::jsonString(json, "id").value_or(QString());
    if (id.isEmpty())
        return std::nullopt;
    return id;
}

OJson stringArray(const QStringList &list)
{
    OJson arr = OJson::array();
    for (const QString &s : list)
        arr.push_back(s);
    return arr;
}

size_t hashList(const QStringList &list, size_t seed)
{
    // Folds each string into the seed in order, so the same ids in another order hash differently.
    for (const QString &s : list)
        seed = ::qHash(s, seed) ^ (seed << 1);
    return seed;
}

} // namespace

// ---- SongDetails ----------------------------------------------------------

SongDetails SongDetails::fromJson(const OJson &json)
{
    SongDetails d;
    // A missing or non-object details value leaves every field empty.
    if (!json.is_object())
        return d;
    d.artist = core::jsonString(json, "artist").value_or(QString());
    d.author = core::jsonString(json, "author").value_or(QString());
    d.publisher = core::jsonString(json, "publisher").value_or(QString());
    d.copyrightYear = core::jsonString(json, "copyrightYear").value_or(QString());
    d.ccliNumber = core::jsonString(json, "ccliNumber").value_or(QString());
    d.notes = core::jsonString(json, "notes").value_or(QString());
    return d;
}

OJson SongDetails::toJson() const
{
    OJson j = OJson::object();
    j["artist"] = artist;
    j["author"] = author;
    j["publisher"] = publisher;
    j["copyrightYear"] = copyrightYear;
    j["ccliNumber"] = ccliNumber;
    j["notes"] = notes;
    return j;
}

SongDetails SongDetails::copyWith(const Changes &c) const
{
    // Only the fields set in Changes are replaced; setting one to an empty string clears it.
    SongDetails d = *this;
    if (c.artist)
        d.artist = *c.artist;
    if (c.author)
        d.author = *c.author;
    if (c.publisher)
        d.publisher = *c.publisher;
    if (c.copyrightYear)
        d.copyrightYear = *c.copyrightYear;
    if (c.ccliNumber)
        d.ccliNumber = *c.ccliNumber;
    if (c.notes)
        d.notes = *c.notes;
    return d;
}

// ---- SongSection / SongArrangement ------------------------------------------

std::optional<SongSection> SongSection::fromJson(const OJson &json)
{
    const auto id = nonEmptyId(json);
    if (!id)
        return std::nullopt;
    SongSection s;
    s.id = *id;
    s.name = core::jsonString(json, "name").value_or(QString());
    // A colour that is missing or not an integer falls back to kFallbackSectionColor, so a section
    // is never dropped over its colour.
    s.color = argbOf(core::jsonField(json, "color")).value_or(kFallbackSectionColor);
    s.slideIds = core::jsonStrings(json, "slideIds");
    return s;
}

OJson SongSection::toJson() const
{
    OJson j = OJson::object();
    j["id"] = id;
    j["name"] = name;
    // Converted through uint64 and masked, so the stored number always lies in 0 to 0xFFFFFFFF,
    // whatever the sign of the value in memory.
    j["color"] = static_cast<std::int64_t>(static_cast<std::uint64_t>(color) & 0xFFFFFFFFu);
    j["slideIds"] = stringArray(slideIds);
    return j;
}

std::optional<SongArrangement> SongArrangement::fromJson(const OJson &json)
{
    const auto id = nonEmptyId(json);
    if (!id)
        return std::nullopt;
    SongArrangement a;
    a.id = *id;
    a.name = core::jsonString(json, "name").value_or(QString());
    a.sectionIds = core::jsonStrings(json, "sectionIds");
    return a;
}

OJson SongArrangement::toJson() const
{
    OJson j = OJson::object();
    j["id"] = id;
    j["name"] = name;
    j["sectionIds"] = stringArray(sectionIds);
    return j;
}

SongArrangement SongArrangement::copyWith(const Changes &c) const
{
    SongArrangement a = *this;
    if (c.name)
        a.name = *c.name;
    if (c.sectionIds)
        a.sectionIds = *c.sectionIds;
    return a;
}

// ---- Song -------------------------------------------------------------------

OJson Song::toJson() const
{
    OJson j = OJson::object();
    // Version 1 is written, but fromJson does not read it back.
    j["v"] = 1;
    j["details"] = details.toJson();
    OJson secs = OJson::array();
    for (const SongSection &s : sections)
        secs.push_back(s.toJson());
    j["sections"] = std::move(secs);
    OJson arrs = OJson::array();
    for (const SongArrangement &a : arrangements)
        arrs.push_back(a.toJson());
    j["arrangements"] = std::move(arrs);
    // An absent default is written as an explicit null. fromJson accepts only a string, so null
    // reads back as absent.
    if (defaultArrangementId)
        j["defaultArrangementId"] = *defaultArrangementId;
    else
        j["defaultArrangementId"] = nullptr;
    return j;
}

QString Song::encode() const
{
    return QString::fromStdString(toJson().dump());
}

std::optional<Song> Song::fromJson(const OJson &json)
{
    if (!json.is_object())
        return std::nullopt;
    Song song;
    // Every key is optional: an object with none of them gives an empty song rather than nothing.
    if (const auto it = json.find("details"); it != json.end())
        song.details = SongDetails::fromJson(*it);
    if (const auto it = json.find("sections"); it != json.end() && it->is_array()) {
        for (const OJson &e : *it) {
            if (auto s = SongSection::fromJson(e))
                song.sections.append(std::move(*s));
        }
    }
    if (const auto it = json.find("arrangements"); it != json.end() && it->is_array()) {
        for (const OJson &e : *it) {
            if (auto a = SongArrangement::fromJson(e))
                song.arrangements.append(std::move(*a));
        }
    }
    if (const auto it = json.find("defaultArrangementId"); it != json.end() && it->is_string())
        song.defaultArrangementId = core::qs(*it);
    return song;
}

std::optional<Song> Song::decode(const std::optional<QString> &text)
{
    // Gives nothing for absent or whitespace-only text, for text parseJson rejects, and through
    // fromJson for a JSON value that is not an object.
    if (!text || text->trimmed().isEmpty())
        return std::nullopt;
    const auto json = core::parseJson(text->toUtf8());
    if (!json)
        return std::nullopt;
    return fromJson(*json);
}

Song Song::copyWith(const Changes &c) const
{
    Song s = *this;
    if (c.details)
        s.details = *c.details;
    if (c.sections)
        s.sections = *c.sections;
    if (c.arrangements)
        s.arrangements = *c.arrangements;
    if (c.defaultArrangementId)
        s.defaultArrangementId = *c.defaultArrangementId;
    // Applied after defaultArrangementId, so when both are given the default ends up cleared.
    if (c.clearDefaultArrangement)
        s.defaultArrangementId.reset();
    return s;
}

// Gives nothing for an absent id or one matching no arrangement; among duplicate ids the first
// wins.
std::optional<SongArrangement> Song::arrangementById(const std::optional<QString> &id) const
{
    if (!id)
        return std::nullopt;
    for (const SongArrangement &a : arrangements) {
        if (a.id == *id)
            return a;
    }
    return std::nullopt;
}

// The pointer points into sections and is valid only while that list is unchanged.
const SongSection *Song::sectionById(const QString &id) const
{
    for (const SongSection &s : sections) {
        if (s.id == id)
            return &s;
    }
    return nullptr;
}

// Filters references only; every section stays, even when left empty. For example, slides a,b,c
// with valid set {a,c} keep a,c. Arrangements lose ids that name no section, and a default naming
// no arrangement is cleared.
Song Song::pruned(const QSet<QString> &validSlideIds) const
{
    Song out = *this;
    QSet<QString> sectionIds;
    for (SongSection &s : out.sections) {
        QStringList kept;
        for (const QString &id : std::as_const(s.slideIds)) {
            if (validSlideIds.contains(id))
                kept.append(id);
        }
        s.slideIds = kept;
        sectionIds.insert(s.id);
    }
    for (SongArrangement &a : out.arrangements) {
        QStringList kept;
        for (const QString &id : std::as_const(a.sectionIds)) {
            if (sectionIds.contains(id))
                kept.append(id);
        }
        a.sectionIds = kept;
    }
    if (out.defaultArrangementId && !out.arrangementById(out.defaultArrangementId))
        out.defaultArrangementId.reset();
    return out;
}

// Ids missing from the mapping are dropped, so a mapping from old to new slides also removes
// deleted ones. Arrangements are untouched because they refer to sections.
Song Song::withSlideIdsMapped(const QHash<QString, QString> &mapping) const
{
    Song out = *this;
    for (SongSection &s : out.sections) {
        QStringList mapped;
        for (const QString &id : std::as_const(s.slideIds)) {
            const auto it = mapping.constFind(id);
            if (it != mapping.constEnd())
                mapped.append(*it);
        }
        s.slideIds = mapped;
    }
    return out;
}

// ---- presets ------------------------------------------------------------------

std::optional<SongSectionPreset> SongSectionPreset::fromJson(const OJson &json)
{
    if (!json.is_object())
        return std::nullopt;
    const auto name = json.find("name");
    // Unlike a section, a preset is rejected whole for a missing or blank name or a non-integer
    // colour. The name is kept untrimmed.
    if (name == json.end() || !name->is_string())
        return std::nullopt;
    const QString text = core::qs(*name);
    if (text.trimmed().isEmpty())
        return std::nullopt;
    const auto color = argbOf(core::jsonField(json, "color"));
    if (!color)
        return std::nullopt;
    return SongSectionPreset{text, *color};
}

OJson SongSectionPreset::toJson() const
{
    OJson j = OJson::object();
    j["name"] = name;
    j["color"] = static_cast<std::int64_t>(static_cast<std::uint64_t>(color) & 0xFFFFFFFFu);
    return j;
}

const QList<SongSectionPreset> &defaultSongSectionPresets()
{
    static const QList<SongSectionPreset> presets = {
        {QStringLiteral("Verse"), 0xFF0078CC},      {QStringLiteral("Chorus"), 0xFFB4009E},
        {QStringLiteral("Pre-Chorus"), 0xFFE07B00}, {QStringLiteral("Bridge"), 0xFF7500CC},
        {QStringLiteral("Tag"), 0xFF0891B2},        {QStringLiteral("Intro"), 0xFF5B6475},
        {QStringLiteral("Ending"), 0xFF5B6475},     {QStringLiteral("Outro"), 0xFF5B6475},
        {QStringLiteral("Interlude"), 0xFF008C8C},  {QStringLiteral("Vamp"), 0xFFB8860B},
        {QStringLiteral("Turnaround"), 0xFF8B5A2B}, {QStringLiteral("Blank"), 0xFF3A3A3A},
    };
    return presets;
}

QList<SongSectionPreset> effectiveSectionPresets(const std::optional<QList<SongSectionPreset>> &operatorPresets)
{
    // A saved list is used as it is, even when empty; only the absence of a list brings the
    // defaults.
    return operatorPresets ? *operatorPresets : defaultSongSectionPresets();
}

std::int64_t colorForSectionName(const QString &name, const QList<SongSectionPreset> &presets)
{
    const auto lookup = [&presets](const QString &n) -> std::optional<std::int64_t> {
        // Names compare trimmed and without case, and the first preset with that name wins.
        const QString key = n.trimmed().toLower();
        for (const SongSectionPreset &p : presets) {
            if (p.name.trimmed().toLower() == key)
                return p.color;
        }
        return std::nullopt;
    };
    if (const auto c = lookup(name))
        return *c;
    // The second try removes trailing digits and the spaces before them. With the default presets,
    // "Verse 2" misses, becomes "Verse" and gets 0xFF0078CC, and "Bridge2" becomes "Bridge".
    static const QRegularExpression trailingNumber(QStringLiteral("\\s*\\d+$"));
    QString base = name;
    base.remove(trailingNumber);
    if (const auto c = lookup(base))
        return *c;
    return kFallbackSectionColor;
}

// ---- hashes -------------------------------------------------------------------

size_t qHash(const SongDetails &d, size_t seed)
{
    return qHashMulti(seed, d.artist, d.author, d.publisher, d.copyrightYear, d.ccliNumber, d.notes);
}

size_t qHash(const SongSection &s, size_t seed)
{
    // Slide ids are folded after id, name and colour, so their order matters.
    return hashList(s.slideIds, qHashMulti(seed, s.id, s.name, static_cast<qint64>(s.color)));
}

size_t qHash(const SongArrangement &a, size_t seed)
{
    return hashList(a.sectionIds, qHashMulti(seed, a.id, a.name));
}

size_t qHash(const Song &s, size_t seed)
{
    // Sections and arrangements are folded in list order, so reordering them changes the hash.
    seed = qHash(s.details, seed);
    for (const SongSection &x : s.sections)
        seed = qHash(x, seed);
    for (const SongArrangement &x : s.arrangements)
        seed = qHash(x, seed);
    // A present default id is mixed in with a changed seed; an absent one leaves the seed as it
    // is.
    return s.defaultArrangementId ? ::qHash(*s.defaultArrangementId, seed ^ 0x9e3779b9u) : seed;
}

size_t qHash(const SongSectionPreset &p, size_t seed)
{
    return qHashMulti(seed, p.name, static_cast<qint64>(p.color));
}

} // namespace tavix::songs
