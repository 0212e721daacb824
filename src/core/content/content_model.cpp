/*
 * Converts the content values to and from their stored text and answers the fixed questions about
 * them. Type texts are mapped both ways by presentationTypeFromString and
 * presentationTypeToString. The category functions look up a static table indexed by the
 * LibraryCategory value, or switch on it. Decoding helpers accept stored text and return empty
 * optionals rather than failing on bad input. generateContentId combines the clock's time with a
 * global random number to make row ids.
 */
#include "core/content/content_model.h"

#include "core/json.h"

#include <QRandomGenerator>
#include <algorithm>
#include <climits>

namespace tavix::core {

PresentationType presentationTypeFromString(const QString &text)
{
    const QString t = text.trimmed().toLower();
    if (t == u"song")
        return PresentationType::song;
    if (t == u"announcement")
        return PresentationType::announcement;
    if (t == u"countdown")
        return PresentationType::countdown;
    if (t == u"media")
        return PresentationType::media;
    if (t == u"scripture")
        return PresentationType::scripture;
    if (t == u"lyrics")
        return PresentationType::lyrics;
    // Both "presentation" and any unrecognised text end up here.
    return PresentationType::presentation;
}

QString presentationTypeToString(PresentationType type)
{
    switch (type) {
    case PresentationType::song:
        return QStringLiteral("song");
    case PresentationType::presentation:
        return QStringLiteral("presentation");
    case PresentationType::announcement:
        return QStringLiteral("announcement");
    case PresentationType::countdown:
        return QStringLiteral("countdown");
    case PresentationType::media:
        return QStringLiteral("media");
    case PresentationType::scripture:
        return QStringLiteral("scripture");
    case PresentationType::lyrics:
        return QStringLiteral("lyrics");
    }
    // Only reached for a value outside the enum's members.
    return QStringLiteral("presentation");
}

int StoredTransition::storedDurationMs() const
{
    // Example: 100 becomes 240, 5000 becomes 4000, and 320 stays 320.
    return std::clamp(durationMs, kMinDurationMs, kMaxDurationMs);
}

StoredTransition StoredTransition::fromPersistence(const std::optional<QString> &type, std::optional<qint64> durationMs)
{
    StoredTransition t;
    const QString key = type.value_or(QString()).trimmed().toLower();
    // The key is already lower-cased, so "Fade" is stored as "fade". A null, blank or unknown type
    // keeps the default "cut".
    if (key == u"fade" || key == u"dissolve")
        t.type = key;
    else if (key == u"slide_left" || key == u"slideleft" || key == u"slide-left")
        t.type = QStringLiteral("slide_left");
    else if (key == u"slide_right" || key == u"slideright" || key == u"slide-right")
        t.type = QStringLiteral("slide_right");
    if (durationMs)
        t.durationMs = int(std::clamp<qint64>(*durationMs, INT_MIN, INT_MAX));
    return t;
}

std::optional<SongDocument> SongDocument::decode(const std::optional<QString> &text)
{
    if (!text || text->trimmed().isEmpty())
        return std::nullopt;
    const auto json = parseJson(text->toUtf8());
    if (!json || !json->is_object())
        return std::nullopt;
    // Keeps the caller's original text unchanged; the parsed JSON is used only to test the shape
    // and is then discarded.
    return SongDocument(*text);
}

ContentPresentation ContentPresentation::copyWith(const Changes &c) const
{
    ContentPresentation p = *this;
    if (c.title)
        p.title = *c.title;
    if (c.type)
        p.type = *c.type;
    if (c.transition)
        p.transition = *c.transition;
    // libraryId and notes are copied only when set, so Changes can give them new values but cannot
    // clear them.
    if (c.libraryId)
        p.libraryId = c.libraryId;
    if (c.notes)
        p.notes = c.notes;
    // clearSong is checked first, so it wins over any song that is also given.
    if (c.clearSong)
        p.song.reset();
    else if (c.song)
        p.song = c.song;
    return p;
}

PlaylistEntryType playlistEntryTypeFromString(const QString &text)
{
    return text.trimmed().toLower() == u"header" ? PlaylistEntryType::header : PlaylistEntryType::presentation;
}

QString playlistEntryTypeToString(PlaylistEntryType type)
{
    return type == PlaylistEntryType::header ? QStringLiteral("header") : QStringLiteral("presentation");
}

std::optional<qint64> ContentPlaylistEntry::headerColorValue() const
{
    if (type != PlaylistEntryType::header || !snapshotJson)
        return std::nullopt;
    const auto json = parseJson(snapshotJson->toUtf8());
    if (!json || !json->is_object())
        return std::nullopt;
    const auto it = json->find("headerColor");
    // A float such as 1.5 or a string such as "0xff" is not an integer and yields null.
    if (it == json->end() || !it->is_number_integer())
        return std::nullopt;
    return it->get<qint64>();
}

QString ContentPlaylistEntryRecord::displayTitle() const
{
    if (entry.labelOverride) {
        const QString label = entry.labelOverride->trimmed();
        // A label of only spaces trims to empty and falls through to the presentation title.
        if (!label.isEmpty())
            return label;
    }
    if (presentation)
        return presentation->title;
    return QStringLiteral("Untitled entry");
}

namespace {

struct CategoryInfo {
    LibraryCategory category;
    const char *id;
    const char *label;
};

// Rows must stay in the LibraryCategory member order, because infoOf indexes this array by the
// enum's numeric value.
constexpr CategoryInfo kCategories[] = {
    {LibraryCategory::all, "all", "All items"},
    {LibraryCategory::recent, "recent", "Recent"},
    {LibraryCategory::songs, "songs", "Songs"},
    {LibraryCategory::scripture, "scripture", "Scripture"},
    {LibraryCategory::announcements, "announcements", "Announcements"},
    {LibraryCategory::presentations, "presentations", "Presentations"},
    {LibraryCategory::media, "media", "Media"},
    {LibraryCategory::props, "props", "Props"},
    {LibraryCategory::stageLayouts, "stageLayouts", "Stage layouts"},
    {LibraryCategory::audio, "audio", "Audio"},
};

const CategoryInfo &infoOf(LibraryCategory category)
{
    return kCategories[static_cast<int>(category)];
}

} // namespace

QString libraryCategoryId(LibraryCategory category)
{
    return QString::fromLatin1(infoOf(category).id);
}

QString libraryCategoryLabel(LibraryCategory category)
{
    return QString::fromLatin1(infoOf(category).label);
}

std::optional<QSet<PresentationType>> libraryCategoryTypes(LibraryCategory category)
{
    using T = PresentationType;
    switch (category) {
    case LibraryCategory::all:
    case LibraryCategory::recent:
        // All and recent show every presentation type.
        return QSet<T>(std::begin(kAllPresentationTypes), std::end(kAllPresentationTypes));
    case LibraryCategory::songs:
        return QSet<T>{T::song, T::lyrics};
    case LibraryCategory::scripture:
        return QSet<T>{T::scripture};
    case LibraryCategory::announcements:
        return QSet<T>{T::announcement, T::countdown};
    case LibraryCategory::presentations:
        return QSet<T>{T::presentation};
    // Media, props, stage layouts and audio show no presentation types.
    default:
        return std::nullopt;
    }
}

std::optional<PresentationType> libraryCategoryNewItemType(LibraryCategory category)
{
    switch (category) {
    case LibraryCategory::all:
    case LibraryCategory::recent:
    case LibraryCategory::presentations:
        return PresentationType::presentation;
    case LibraryCategory::songs:
        return PresentationType::song;
    case LibraryCategory::scripture:
        return PresentationType::scripture;
    case LibraryCategory::announcements:
        return PresentationType::announcement;
    // The same four categories cannot create a presentation.
    default:
        return std::nullopt;
    }
}

std::optional<LibraryCategory> libraryCategoryFromId(const QString &id)
{
    // A linear scan over ten rows. An unknown id, or one with different case such as "Songs",
    // returns nullopt.
    for (const CategoryInfo &info : kCategories)
        if (id == QLatin1String(info.id))
            return info.category;
    return std::nullopt;
}

bool isUnlistedDeckId(const QString &deckId)
{
    return deckId == u"transient_scripture_deck" || deckId.startsWith(u"scripture_template_") ||
           deckId.startsWith(u"slide_template_");
}

QString generateContentId(const QString &prefix, const Clock *clock)
{
    // When no clock is passed, the process-wide SystemClock is used.
    const qint64 now = (clock ? *clock : static_cast<const Clock &>(SystemClock::instance())).nowMs();
    const quint32 random = QRandomGenerator::global()->generate();
    // Example: prefix "pres", time 1700000000000 and random 255 give
    // "pres_1700000000000_000000ff". The random value is padded to 8 lower-case hex digits.
    return prefix + u'_' + QString::number(now) + u'_' + QStringLiteral("%1").arg(random, 8, 16, QLatin1Char('0'));
}

} // namespace tavix::core
