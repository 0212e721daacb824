/*
 * Builds the playing order of a song deck as a list of slots and maps remembered cursor keys back
 * onto that list. buildSongSlots picks an arrangement (the given id, else the song's default, with
 * "" forcing the master order), walks its sections in turn, emits every deck slide each section
 * lists with a per-slide repeat count, and then appends the slides no section lists; masterOrder
 * is the fallback. songSlotsFor and the active* helpers prune the song against the deck's slides
 * before building. resolveSlotIndex, slotAnchorIndex and stepCueSlot turn cursor fields into a
 * position, trying the exact key first and then the first showing of its slide.
 */
#include "songs/song_slots.h"

#include "slides/slide_projection.h"

#include <QHash>
#include <algorithm>

namespace tavix::songs {

using slides::Slide;

// Occurrence 0 keeps the bare slide id, so a plain deck's keys equal its slide ids; slide "s_12"
// at occurrence 2 gives "s_12~2".
QString SongSlot::key() const
{
    return occurrence == 0 ? slide.id : slide.id + QLatin1Char('~') + QString::number(occurrence);
}

namespace {

// Sections are searched in song order, so a slide listed by several sections is attributed to the
// earliest one; null when none lists it.
const SongSection *firstSectionListing(const Song &song, const QString &slideId)
{
    for (const SongSection &s : song.sections) {
        if (s.slideIds.contains(slideId))
            return &s;
    }
    return nullptr;
}

// One slot per slide in the given order: the index equals the slide's position and the occurrence
// is always 0.
QList<SongSlot> masterOrder(const QList<Slide> &slides, const Song &song)
{
    QList<SongSlot> out;
    out.reserve(slides.size());
    for (int i = 0; i < slides.size(); ++i) {
        const SongSection *s = firstSectionListing(song, slides[i].id);
        out.append(SongSlot{slides[i], i, 0, s ? std::optional<SongSection>(*s) : std::nullopt});
    }
    return out;
}

} // namespace

QList<SongSlot> buildSongSlots(const QList<Slide> &orderedSlides, const std::optional<QString> &arrangementId,
                               const std::optional<Song> &song)
{
    // With no song, or a song without sections, every slide appears once with no section attached.
    if (!song || !song->hasSections()) {
        QList<SongSlot> out;
        out.reserve(orderedSlides.size());
        for (int i = 0; i < orderedSlides.size(); ++i)
            out.append(SongSlot{orderedSlides[i], i, 0, std::nullopt});
        return out;
    }

    std::optional<SongArrangement> arrangement;
    // A present but empty id skips the lookup, which leaves the arrangement empty and so selects
    // the master order. Any other id, absent included, is looked up, and the song's default
    // replaces it when nothing is found.
    if (!(arrangementId && arrangementId->isEmpty())) {
        arrangement = song->arrangementById(arrangementId);
        if (!arrangement)
            arrangement = song->arrangementById(song->defaultArrangementId);
    }
    // An arrangement that names no sections also plays the master order.
    if (!arrangement || arrangement->sectionIds.isEmpty())
        return masterOrder(orderedSlides, *song);

    QList<SongSlot> out;
    QHash<QString, int> shown;
    // Unknown section ids are skipped. Within a section, slides follow orderedSlides rather than
    // the order of the section's slideIds. The shown map counts earlier slots of the same slide,
    // so Chorus played twice gives each chorus slide occurrences 0 and 1.
    for (const QString &sectionId : arrangement->sectionIds) {
        const SongSection *section = song->sectionById(sectionId);
        if (!section)
            continue;
        for (const Slide &slide : orderedSlides) {
            if (!section->slideIds.contains(slide.id))
                continue;
            // operator[] inserts 0 on a slide's first showing, so the first slot's key is the bare
            // id.
            int &count = shown[slide.id];
            out.append(SongSlot{slide, int(out.size()), count, *section});
            ++count;
        }
    }
    // Slides in no section are never lost: they play after the arrangement.
    QSet<QString> sectioned;
    // Every section counts here, including sections the arrangement leaves out, so slides that
    // only such sections list are not appended below.
    for (const SongSection &s : song->sections) {
        for (const QString &id : s.slideIds)
            sectioned.insert(id);
    }
    // Unsectioned slides follow in deck order, with counts continuing from the same map.
    for (const Slide &slide : orderedSlides) {
        if (sectioned.contains(slide.id))
            continue;
        int &count = shown[slide.id];
        out.append(SongSlot{slide, int(out.size()), count, std::nullopt});
        ++count;
    }
    // This happens when the arrangement's known sections list none of these slides and every slide
    // belongs to some section.
    if (out.isEmpty())
        return masterOrder(orderedSlides, *song);
    return out;
}

QList<SongSlot> songSlotsFor(const slides::SlideDeck &deck, const std::optional<QString> &arrangementId,
                             const std::optional<Song> &song)
{
    // The song is pruned to the ids of the ordered slides, so its sections name only slides this
    // deck can show.
    const QList<Slide> ordered = slides::buildOrderedSlides(deck);
    std::optional<Song> prunedSong;
    if (song) {
        QSet<QString> ids;
        for (const Slide &s : ordered)
            ids.insert(s.id);
        prunedSong = song->pruned(ids);
    }
    return buildSongSlots(ordered, arrangementId, prunedSong);
}

QString slideIdOfSlotKey(const QString &key)
{
    // "s_12~1" gives "s_12"; a key without "~" comes back whole.
    const qsizetype tilde = key.indexOf(QLatin1Char('~'));
    return tilde < 0 ? key : key.left(tilde);
}

int resolveSlotIndex(const QList<SongSlot> &slotList, const std::optional<QString> &key)
{
    if (!key)
        return -1;
    // The exact key is tried first so a repeat keeps its place; if it is gone (for example
    // "s_12~3" after switching to an arrangement that shows s_12 twice), the first slot showing
    // s_12 is used.
    for (int i = 0; i < slotList.size(); ++i) {
        if (slotList[i].key() == *key)
            return i;
    }
    const QString slideId = slideIdOfSlotKey(*key);
    for (int i = 0; i < slotList.size(); ++i) {
        if (slotList[i].slide.id == slideId)
            return i;
    }
    return -1;
}

namespace {

// Returns the first engaged optional in the order given; each pointer is dereferenced, so none may
// be null.
std::optional<QString> firstPresent(std::initializer_list<const std::optional<QString> *> keys)
{
    for (const auto *k : keys) {
        if (*k)
            return *k;
    }
    return std::nullopt;
}

} // namespace

int slotAnchorIndex(const QList<SongSlot> &slotList, const SlotCursor &c)
{
    // Preview leads here, so the transport steps from what is cued next.
    return resolveSlotIndex(slotList, firstPresent({&c.previewSlotKey, &c.previewSlideId, &c.selectedSlotKey,
                                                    &c.selectedSlideId, &c.liveSlotKey, &c.liveSlideId}));
}

std::optional<SongSlot> stepCueSlot(const QList<SongSlot> &slotList, const SlotCursor &c, int step)
{
    if (slotList.isEmpty())
        return std::nullopt;
    // Selection leads here, unlike slotAnchorIndex.
    const auto key = firstPresent(
        {&c.selectedSlotKey, &c.selectedSlideId, &c.previewSlotKey, &c.previewSlideId, &c.liveSlotKey, &c.liveSlideId});
    int position = resolveSlotIndex(slotList, key);
    if (position < 0)
        position = 0;
    // The sum is widened to qint64 so a large step cannot overflow int. With 5 slots, position 3
    // and step +4, the target is 7, clamped to 4; step -10 gives 0.
    const qint64 target = std::clamp<qint64>(qint64(position) + step, 0, slotList.size() - 1);
    return slotList[int(target)];
}

std::optional<QString> activeArrangementIdFor(const std::optional<PlaylistEntryArrangement> &entry,
                                              const std::optional<Song> &songSource)
{
    // An entry whose choice is "" is present and is returned (master order); an entry with no
    // choice falls through to the song's default.
    if (entry && entry->choice)
        return entry->choice;
    if (songSource)
        return songSource->defaultArrangementId;
    return std::nullopt;
}

std::optional<Song> activeSongFor(const std::optional<Song> &songSource, const std::optional<slides::SlideDeck> &deck)
{
    // Without a song, or without a deck, the source song is returned as it is.
    if (!songSource || !deck)
        return songSource;
    QSet<QString> ids;
    // The ids come from deck->slides directly, whereas songSlotsFor prunes against
    // buildOrderedSlides.
    for (const Slide &s : deck->slides)
        ids.insert(s.id);
    return songSource->pruned(ids);
}

QList<SongSlot> activeSongSlotsFor(const std::optional<slides::SlideDeck> &deck,
                                   const std::optional<QString> &arrangementId, const std::optional<Song> &songSource)
{
    if (!deck)
        return {};
    return songSlotsFor(*deck, arrangementId, songSource);
}

} // namespace tavix::songs
