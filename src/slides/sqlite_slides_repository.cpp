/*
 * The SQLite version of SlidesRepository. It maps slide_decks and slides rows to decks and slides
 * and back, and limits every statement to decks whose workspace_id matches this repository. Reads
 * go through m_db->read or watchQuery, look up background media paths once per read, and reuse
 * decoded element lists from a DeckElementsCache that all reads share. Writes go through m_db->run
 * inside one transaction: they write rows with writeSlideRow or saveSlideInPlace, then call
 * touchDeck to move updated_at forward and keep the presentation row in step. normalizeDeckOrder
 * keeps sort orders dense after deletes and moves. watchDeck listens to slide_decks, which is why
 * every slide write ends by touching its deck row.
 */
#include "slides/sqlite_slides_repository.h"

#include "core/content/content_model.h"
#include "core/content/content_repository.h"
#include "core/database/tavix_database.h"
#include "core/errors.h"
#include "slides/internal/stored_background.h"
#include "slides/slide_templates.h"

#include <QFuture>
#include <QSet>

#include <mutex>

namespace tavix::slides {

using core::OptText;
using core::SlideDeckRow;
using core::SlideRow;
using core::SqlConnection;
using core::SqlParams;
using core::SqlValue;
using internal::MediaPathMap;
using internal::StoredBackgroundImage;

namespace {

const QString kSlides = QStringLiteral("slides");
const QString kDecks = QStringLiteral("slide_decks");
// The only deck id that upsertDeck may take over from another library.
const QString kTransientScriptureDeck = QStringLiteral("transient_scripture_deck");
// Parameter ?1 is always the repository's workspace (NULL when it has none).
const QString kOwnDecks = QStringLiteral("deck_id IN (SELECT id FROM slide_decks WHERE workspace_id IS ?1)");

SqlValue wsParam(const QString &ws)
{
    // An empty workspace binds SQL NULL. Because the statements use "workspace_id IS ?1", NULL
    // then matches NULL rows.
    return ws.isEmpty() ? SqlValue{} : SqlValue{ws};
}
OptText wsColumn(const QString &ws)
{
    // The same mapping on the C++ side, for comparing a stored workspace_id column.
    return ws.isEmpty() ? OptText{} : OptText{ws};
}

std::optional<SlideDeckRow> ownDeckRow(SqlConnection &c, const QString &ws, const QString &deckId)
{
    return c.selectRow<SlideDeckRow>(QStringLiteral("WHERE id = ?2 AND workspace_id IS ?1"), {wsParam(ws), deckId});
}

// True for an own deck, false for a missing one (and for the transient
// scripture deck of another library when it may be claimed); a deck of
// another library throws.
bool deckIsOwn(SqlConnection &c, const QString &ws, const QString &deckId, bool claimTransient = false)
{
    // The deck is looked up without the workspace filter, so a missing deck can be told apart from
    // a deck of another library.
    const auto row = c.selectOne(QStringLiteral("SELECT workspace_id FROM slide_decks WHERE id = ?1"), {deckId});
    if (!row)
        return false;
    if (row->get<OptText>(0) == wsColumn(ws))
        return true;
    // Answering false makes writeDeckRows treat the deck like a new one, and its upsert then sets
    // workspace_id to this library.
    if (claimTransient && deckId == kTransientScriptureDeck)
        return false;
    throw core::StateError(QStringLiteral("Deck %1 belongs to another library.").arg(deckId));
}

bool deckIsOwnQuietly(SqlConnection &c, const QString &ws, const QString &deckId)
{
    try {
        // Only StateError becomes false; any other error still propagates.
        return deckIsOwn(c, ws, deckId);
    } catch (const core::StateError &) {
        return false;
    }
}

// Keeps the presentation row of a listed deck in step, inside the caller's
// transaction: the deck and its presentation commit or fail together.
void syncPresentation(SqlConnection &c, const QString &ws, const QString &deckId, const QString &name, qint64 updatedAt,
                      qint64 now)
{
    // Decks that core::isUnlistedDeckId picks out get no presentation row.
    if (!core::isUnlistedDeckId(deckId))
        core::ensurePresentationRowForDeck(c, ws, deckId, name, updatedAt, now);
}

// Moves the deck's updated_at forward (never back, never standing still) and
// tells its presentation row.
void touchDeck(SqlConnection &c, const QString &ws, const QString &deckId, qint64 now)
{
    const auto row = ownDeckRow(c, ws, deckId);
    if (!row)
        return;
    // Examples: now 1000 with stored 1000 gives 1001; stored 1200 gives 1201; now 1300 with stored
    // 1200 gives 1300. The value always grows, so watchers see a change.
    const qint64 updated = now > row->updatedAt ? now : row->updatedAt + 1;
    c.execute(QStringLiteral("UPDATE slide_decks SET updated_at = ?3 WHERE id = ?2 AND workspace_id IS ?1"),
              {wsParam(ws), deckId, updated}, {kDecks});
    syncPresentation(c, ws, deckId, row->name, updated, now);
}

MediaPathMap loadMediaPathMap(SqlConnection &c, const QString &ws, const QList<StoredBackgroundImage> &stored)
{
    // Distinct trimmed keys from every row, blanks skipped, so one query serves the whole read.
    QSet<QString> keys;
    for (const auto &s : stored) {
        for (const auto &k : {s.imageMediaKey, s.videoMediaKey}) {
            if (k && !k->trimmed().isEmpty())
                keys.insert(k->trimmed());
        }
    }
    MediaPathMap map;
    if (keys.isEmpty())
        return map;
    SqlParams params{wsParam(ws)};
    QStringList marks;
    // Placeholders start at ?2 because ?1 is the workspace. Example: two keys give "?2,?3". The
    // keys are bound as parameters, not pasted into the SQL.
    for (const auto &k : keys) {
        params.append(k);
        marks << QStringLiteral("?%1").arg(params.size());
    }
    const auto rows = c.select(QStringLiteral("SELECT media_key, file_path FROM media_items "
                                              "WHERE workspace_id IS ?1 AND media_key IN (%1)")
                                   .arg(marks.join(QLatin1Char(','))),
                               params);
    for (const auto &r : rows) {
        const QString path = r.get<QString>(1).trimmed();
        // Items with a blank path are left out, so the map has no entry for them.
        if (!path.isEmpty())
            map.insert(r.get<QString>(0).trimmed(), path);
    }
    return map;
}

std::optional<SlideGroup> groupFromColumn(const OptText &text)
{
    if (!text)
        return std::nullopt;
    // With exceptions turned off, bad JSON parses to a discarded value. That value is not an
    // object, so malformed column text just gives no group.
    const auto json = OJson::parse(text->toStdString(), nullptr, false);
    if (!json.is_object())
        return std::nullopt;
    auto it = json.find("group");
    if (it == json.end() || !it->is_string())
        return std::nullopt;
    return slideGroupFromName(QString::fromStdString(it->get<std::string>()));
}

} // namespace

// Element lists of the decks read lately, by their stored JSON text. An
// autosave changes one slide, so the re-read every watcher of its deck waits
// for decodes one list instead of every slide's. Element values are
// immutable, so one decoded list may go to several reads and threads.
class DeckElementsCache {
public:
    using Decoded = QHash<QString, SlideElements>;
    // At most this many decks keep their decoded lists. keep() evicts the deck whose last read is
    // oldest.
    static constexpr qsizetype kDecks = 8;

    // The decoded lists of the deck's last read.
    Decoded last(const QString &deckId)
    {
        std::lock_guard lock(m_mutex);
        // Returns a copy of the hash, which is empty for a deck not read lately.
        return m_byDeck.value(deckId);
    }
    // Keeps `decoded` as the deck's lists, dropping the oldest deck beyond kDecks.
    void keep(const QString &deckId, Decoded decoded)
    {
        std::lock_guard lock(m_mutex);
        // Moves the deck to the newest end, so a deck read again is not evicted before decks read
        // earlier.
        m_order.removeOne(deckId);
        m_order.append(deckId);
        m_byDeck.insert(deckId, std::move(decoded));
        while (m_order.size() > kDecks)
            m_byDeck.remove(m_order.takeFirst());
    }

private:
    // Guards both containers, because reads may run on several threads at once.
    std::mutex m_mutex;
    QStringList m_order;
    QHash<QString, Decoded> m_byDeck;
};

namespace {

Slide mapSlideRow(const SlideRow &row, const StoredBackgroundImage &stored, const MediaPathMap &map,
                  const SlideElements *decoded = nullptr)
{
    Slide s;
    s.id = row.id;
    // Clamped so an out-of-range stored order cannot overflow int.
    s.order = int(std::clamp<qint64>(row.sortOrder, INT_MIN, INT_MAX));
    s.name = row.name;
    s.aspectRatio = row.aspectRatio;
    s.background = internal::backgroundFromColumns(row.backgroundColor, stored, map);
    s.elements = decoded ? *decoded : internal::decodeElements(row.elementsJson);
    s.updatedAt = row.updatedAt;
    s.templateId = row.templateId;
    s.notes = row.notes;
    s.group = groupFromColumn(row.themeOverrideJson);
    return s;
}

QList<Slide> mapSlideRows(SqlConnection &c, const QString &ws, const QList<SlideRow> &rows,
                          DeckElementsCache::Decoded *decoded = nullptr)
{
    QList<StoredBackgroundImage> stored;
    stored.reserve(rows.size());
    for (const auto &r : rows)
        stored.append(internal::decodeBackgroundMedia(r.backgroundImage));
    const MediaPathMap map = loadMediaPathMap(c, ws, stored);
    QList<Slide> slides;
    slides.reserve(rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const SlideElements *elements = nullptr;
        if (decoded) {
            // Lists are keyed by the exact elements_json text. Slides with identical text share
            // one decoded list, and each distinct text is decoded at most once per read.
            auto it = decoded->find(rows[i].elementsJson);
            if (it == decoded->end())
                it = decoded->insert(rows[i].elementsJson, internal::decodeElements(rows[i].elementsJson));
            elements = &*it;
        }
        slides.append(mapSlideRow(rows[i], stored[i], map, elements));
    }
    return slides;
}

std::optional<SlideDeck> readDeck(SqlConnection &c, const QString &ws, const QString &deckId,
                                  DeckElementsCache *cache = nullptr)
{
    const auto row = ownDeckRow(c, ws, deckId);
    if (!row)
        return std::nullopt;
    // rowid breaks ties between equal sort_order values, the same way normalizeDeckOrder does.
    const auto rows =
        c.selectRows<SlideRow>(QStringLiteral("WHERE deck_id = ?1 ORDER BY sort_order ASC, rowid ASC"), {deckId});
    SlideDeck deck;
    deck.id = row->id;
    deck.name = row->name;
    deck.updatedAt = row->updatedAt;
    deck.templateId = row->templateId;
    if (cache) {
        // Only lists that this read still uses are carried over, and only they are stored back. A
        // slide whose JSON changed is decoded again, and its old list is dropped.
        const DeckElementsCache::Decoded last = cache->last(deckId);
        DeckElementsCache::Decoded used;
        for (const auto &r : rows) {
            if (const auto it = last.constFind(r.elementsJson); it != last.constEnd())
                used.insert(r.elementsJson, *it);
        }
        deck.slides = mapSlideRows(c, ws, rows, &used);
        cache->keep(deckId, std::move(used));
    } else {
        deck.slides = mapSlideRows(c, ws, rows);
    }
    return deck;
}

std::optional<SlideRow> ownSlideRow(SqlConnection &c, const QString &ws, const QString &slideId)
{
    // Finds the slide by id in any deck of this library; the deck itself is not fixed.
    return c.selectRow<SlideRow>(QStringLiteral("WHERE id = ?2 AND ") + kOwnDecks, {wsParam(ws), slideId});
}

// Every column but theme_id. The slide's group has no column of its own; it
// rides in theme_override_json as {"group": name}, merged into whatever
// object the row holds there, so it survives a save and a reload.
void writeSlideRow(SqlConnection &c, const Slide &s, const QString &deckId, bool upsert)
{
    static const QString insert = QStringLiteral(
        "INSERT INTO slides (id, deck_id, sort_order, name, aspect_ratio, background_color, background_image, "
        "elements_json, updated_at, template_id, notes, theme_override_json) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, "
        "?8, ?9, ?10, ?11, CASE WHEN ?12 IS NULL THEN NULL ELSE json_object('group', ?12) END)");
    // The group is merged into the stored object, and invalid stored JSON is replaced by {}. A
    // removed group that leaves {} becomes NULL through NULLIF. Example: '{"x":1,"group":"a"}'
    // with ?12 NULL becomes '{"x":1}'; '{"group":"a"}' becomes NULL. theme_id is not listed, so an
    // upsert keeps it.
    static const QString onConflict = QStringLiteral(
        " ON CONFLICT(id) DO UPDATE SET deck_id = excluded.deck_id, sort_order = excluded.sort_order, "
        "name = excluded.name, aspect_ratio = excluded.aspect_ratio, background_color = excluded.background_color, "
        "background_image = excluded.background_image, elements_json = excluded.elements_json, "
        "updated_at = excluded.updated_at, template_id = excluded.template_id, notes = excluded.notes, "
        "theme_override_json = NULLIF(CASE WHEN ?12 IS NULL "
        "THEN json_remove(CASE WHEN json_valid(slides.theme_override_json) THEN slides.theme_override_json ELSE '{}' "
        "END, '$.group') "
        "ELSE json_set(CASE WHEN json_valid(slides.theme_override_json) THEN slides.theme_override_json ELSE '{}' END, "
        "'$.group', ?12) "
        "END, '{}')");
    // writeDeckRows passes upsert false because it has just deleted the deck's rows. updateSlide
    // passes true because the row exists.
    c.execute(upsert ? insert + onConflict : insert,
              {s.id, deckId, qint64(s.order), s.name, s.aspectRatio, qint64(s.background.colorValue),
               core::toSql(internal::encodeBackgroundImage(s.background)),
               QString::fromStdString(elementsToJson(s.elements).dump()), qint64(s.updatedAt),
               core::toSql(s.templateId), core::toSql(s.notes),
               s.group ? SqlValue{slideGroupName(*s.group)} : SqlValue{}},
              {kSlides});
}

// The common save: the slide already lies in `deckId`, an own deck. Updates
// the slide (keeping its stored order), moves the deck's updated_at forward
// and retitles its presentation, one statement each. Returns false, having
// written nothing, when the slide is not there or the presentation needs the
// full repair of ensurePresentationRowForDeck (none yet, or no folder).
bool saveSlideInPlace(SqlConnection &c, const QString &ws, const QString &deckId, const Slide &input, qint64 now)
{
    const Slide s = input.copyWith({.touch = true});
    // The update hits a row only if the slide is in deckId, deckId is an own deck, and that deck
    // has a presentation row with a non-null library_id. The slide's stored sort_order is never
    // touched.
    const qint64 changed = c.execute(
        QStringLiteral("UPDATE slides SET name = ?3, aspect_ratio = ?4, background_color = ?5, "
                       "background_image = ?6, elements_json = ?7, updated_at = ?8, template_id = ?9, notes = ?10, "
                       "theme_override_json = NULLIF(CASE WHEN ?11 IS NULL "
                       "THEN json_remove(CASE WHEN json_valid(theme_override_json) THEN theme_override_json "
                       "ELSE '{}' END, '$.group') "
                       "ELSE json_set(CASE WHEN json_valid(theme_override_json) THEN theme_override_json "
                       "ELSE '{}' END, '$.group', ?11) END, '{}') "
                       "WHERE id = ?1 AND deck_id = ?2 AND deck_id IN "
                       "(SELECT id FROM slide_decks WHERE id = ?2 AND workspace_id IS ?12) "
                       "AND (SELECT library_id FROM presentations WHERE deck_id = ?2 AND workspace_id IS ?12) "
                       "IS NOT NULL"),
        {s.id, deckId, s.name, s.aspectRatio, qint64(s.background.colorValue),
         core::toSql(internal::encodeBackgroundImage(s.background)),
         QString::fromStdString(elementsToJson(s.elements).dump()), qint64(s.updatedAt), core::toSql(s.templateId),
         core::toSql(s.notes), s.group ? SqlValue{slideGroupName(*s.group)} : SqlValue{}, wsParam(ws)},
        {kSlides});
    // No row updated means nothing was written, and the caller takes the full path.
    if (changed == 0)
        return false;
    // RETURNING gives the new name and updated_at in one statement. It runs through selectOne, not
    // execute, so markWritten then records slide_decks as written for the deck's watchers.
    const auto deck = c.selectOne(
        QStringLiteral("UPDATE slide_decks SET updated_at = CASE WHEN ?3 > updated_at THEN ?3 ELSE updated_at + 1 END "
                       "WHERE id = ?2 AND workspace_id IS ?1 RETURNING name, updated_at"),
        {wsParam(ws), deckId, now});
    c.markWritten({kDecks});
    if (deck && !core::isUnlistedDeckId(deckId)) {
        // Only the title and time change. The WHERE clause above already ensured the presentation
        // row exists.
        c.execute(QStringLiteral("UPDATE presentations SET title = ?3, updated_at = ?4 WHERE rowid = "
                                 "(SELECT rowid FROM presentations WHERE deck_id = ?2 AND workspace_id IS ?1)"),
                  {wsParam(ws), deckId, deck->get<QString>(0), deck->get<qint64>(1)},
                  {QStringLiteral("presentations")});
    }
    return true;
}

// Renumbers the deck's rows 0, 1, 2, ... in their current order.
void normalizeDeckOrder(SqlConnection &c, const QString &deckId)
{
    // Only rows whose order differs are updated. Example: orders 0, 2, 3 become 0, 1, 2 with two
    // updates.
    const auto rows = c.select(
        QStringLiteral("SELECT id, sort_order FROM slides WHERE deck_id = ?1 ORDER BY sort_order ASC, rowid ASC"),
        {deckId});
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (rows[i].get<qint64>(1) != i)
            c.execute(QStringLiteral("UPDATE slides SET sort_order = ?1 WHERE id = ?2"),
                      {qint64(i), rows[i].get<QString>(0)}, {kSlides});
    }
}

qint64 nextFreeOrder(SqlConnection &c, const QString &deckId)
{
    const auto v = c.selectValue(QStringLiteral("SELECT MAX(sort_order) FROM slides WHERE deck_id = ?1"), {deckId});
    // MAX over an empty deck is NULL, which gives 0. Example: orders 0, 1, 4 give 5.
    return core::isNull(v) ? 0 : core::fromSql<qint64>(v) + 1;
}

} // namespace

// The id is trimmed, so a blank workspace id acts as empty and binds NULL.
SqliteSlidesRepository::SqliteSlidesRepository(core::TavixDatabase *db, const QString &workspaceId)
    : m_db(db), m_workspaceId(workspaceId.trimmed()), m_elements(std::make_shared<DeckElementsCache>())
{}

SqliteSlidesRepository::~SqliteSlidesRepository() = default;

QFuture<std::optional<SlideDeck>> SqliteSlidesRepository::getDeck(const QString &deckId)
{
    const QString ws = m_workspaceId;
    // The cache is captured by shared_ptr, so it outlives this repository while a read is still
    // pending.
    return m_db->read(
        [ws, deckId, cache = m_elements](SqlConnection &c) { return readDeck(c, ws, deckId, cache.get()); });
}

core::QueryWatch *SqliteSlidesRepository::watchDeck(const QString &deckId, QObject *context,
                                                    std::function<void(const SlideDeck &)> onDeck)
{
    const QString ws = m_workspaceId;
    // Only slide_decks is watched. While the deck is missing, readDeck answers none and onDeck is
    // not called.
    return m_db->watchQuery(
        {kDecks}, [ws, deckId, cache = m_elements](SqlConnection &c) { return readDeck(c, ws, deckId, cache.get()); },
        context,
        [onDeck](const std::optional<SlideDeck> &deck) {
            if (deck)
                onDeck(*deck);
        },
        QStringLiteral("slides.deck\n%1\n%2").arg(ws, deckId));
}

namespace {

// Replaces the deck row and all its slide rows (the deck normalised already).
void writeDeckRows(SqlConnection &c, const QString &ws, const SlideDeck &deck, qint64 nowMs)
{
    c.transaction([&] {
        // Called for its throw on a deck of another library; the answer is ignored. The transient
        // deck passes, and the upsert below gives it this workspace.
        deckIsOwn(c, ws, deck.id, true);
        c.execute(QStringLiteral("INSERT INTO slide_decks (id, name, workspace_id, updated_at, template_id) "
                                 "VALUES (?1, ?2, ?3, ?4, ?5) ON CONFLICT(id) DO UPDATE SET name = excluded.name, "
                                 "workspace_id = excluded.workspace_id, updated_at = excluded.updated_at, "
                                 "template_id = excluded.template_id"),
                  {deck.id, deck.name, wsParam(ws), qint64(deck.updatedAt), core::toSql(deck.templateId)}, {kDecks});
        syncPresentation(c, ws, deck.id, deck.name, deck.updatedAt, nowMs);
        // Every slide row is deleted and written again, so slides missing from the list are
        // removed and the deck's normalised orders replace the stored ones.
        c.execute(QStringLiteral("DELETE FROM slides WHERE deck_id = ?1"), {deck.id}, {kSlides});
        for (const auto &s : deck.slides)
            writeSlideRow(c, s, deck.id, false);
    });
}

} // namespace

QFuture<void> SqliteSlidesRepository::upsertDeck(const SlideDeck &input)
{
    const SlideDeck deck = input.normalizedOrder();
    const QString ws = m_workspaceId;
    core::TavixDatabase *db = m_db;
    return m_db->run([ws, db, deck](SqlConnection &c) { writeDeckRows(c, ws, deck, db->nowMs()); });
}

QFuture<core::ContentPresentation>
SqliteSlidesRepository::createPresentationWithDeck(const QString &title, const core::CreatePresentationOptions &options,
                                                   const SlideDeck &deck)
{
    const QString ws = m_workspaceId;
    core::TavixDatabase *db = m_db;
    return m_db->run([ws, db, title, options, deck](SqlConnection &c) {
        core::ContentPresentation created;
        c.transaction([&] {
            const qint64 now = db->nowMs();
            // The new presentation row supplies the deck id and title, which replace the given
            // deck's own id and name.
            created = core::insertPresentationRow(c, ws, title, options, now);
            SlideDeck own = deck.normalizedOrder();
            own.id = created.deckId;
            own.name = created.title;
            writeDeckRows(c, ws, own, now);
        });
        return created;
    });
}

QFuture<void> SqliteSlidesRepository::updatePresentationWithDeck(const core::ContentPresentation &presentation,
                                                                 const SlideDeck &deck)
{
    const QString ws = m_workspaceId;
    core::TavixDatabase *db = m_db;
    return m_db->run([ws, db, presentation, deck](SqlConnection &c) {
        c.transaction([&] {
            const qint64 now = db->nowMs();
            SlideDeck own = deck.normalizedOrder();
            own.id = presentation.deckId;
            writeDeckRows(c, ws, own, now);
            // The deck rows are written first, so this throw also undoes them together with the
            // presentation update.
            if (!core::updatePresentationRow(c, ws, presentation, now))
                throw core::StateError(QStringLiteral("The presentation is no longer in this library."));
        });
    });
}

QFuture<std::optional<Slide>> SqliteSlidesRepository::getSlide(const QString &slideId)
{
    const QString ws = m_workspaceId;
    return m_db->read([ws, slideId](SqlConnection &c) -> std::optional<Slide> {
        const auto row = ownSlideRow(c, ws, slideId);
        if (!row)
            return std::nullopt;
        // A one-row list goes through mapSlideRows so that background media paths are looked up as
        // they are for decks.
        return mapSlideRows(c, ws, {*row}).first();
    });
}

QFuture<void> SqliteSlidesRepository::updateSlide(const QString &deckId, const Slide &slide)
{
    const QString ws = m_workspaceId;
    core::TavixDatabase *db = m_db;
    return m_db->run([ws, db, deckId, slide](SqlConnection &c) {
        c.transaction([&] {
            // An edit of a slide that stays in its deck (every autosave) is
            // three statements; anything else takes the full path.
            if (saveSlideInPlace(c, ws, deckId, slide, db->nowMs()))
                return;
            // Reached when the fast path wrote nothing. A slide that is not in this library leaves
            // nothing written.
            const auto stored = ownSlideRow(c, ws, slide.id);
            if (!stored)
                return;
            const bool moving = stored->deckId != deckId;
            // A target deck that is missing or belongs to another library stops the move, and
            // nothing is written.
            if (moving && !deckIsOwnQuietly(c, ws, deckId))
                return;
            // The stored order wins, except that a slide moving to another
            // deck is appended there and leaves no gap behind.
            const qint64 order = moving ? nextFreeOrder(c, deckId) : stored->sortOrder;
            writeSlideRow(c, slide.copyWith({.order = int(order), .touch = true}), deckId, true);
            const qint64 now = db->nowMs();
            if (moving) {
                // The deck the slide left closes its gap and is touched, so watchers of both decks
                // see the move.
                normalizeDeckOrder(c, stored->deckId);
                touchDeck(c, ws, stored->deckId, now);
            }
            touchDeck(c, ws, deckId, now);
        });
    });
}

QFuture<void> SqliteSlidesRepository::updateSlides(const QString &deckId, const QList<Slide> &slides)
{
    // An empty list finishes at once, without touching the database.
    if (slides.isEmpty())
        return QtFuture::makeReadyFuture();
    const QString ws = m_workspaceId;
    core::TavixDatabase *db = m_db;
    return m_db->run([ws, db, deckId, slides](SqlConnection &c) {
        c.transaction([&] {
            if (!deckIsOwnQuietly(c, ws, deckId))
                return;
            // One query fetches every stored order instead of one lookup per slide. Slides not in
            // the deck are skipped, and each written slide keeps its stored order.
            QHash<QString, qint64> orders;
            for (const auto &r :
                 c.select(QStringLiteral("SELECT id, sort_order FROM slides WHERE deck_id = ?1"), {deckId}))
                orders.insert(r.get<QString>(0), r.get<qint64>(1));
            bool wrote = false;
            for (const auto &s : slides) {
                auto it = orders.constFind(s.id);
                if (it == orders.constEnd())
                    continue;
                writeSlideRow(c, s.copyWith({.order = int(*it), .touch = true}), deckId, true);
                wrote = true;
            }
            // The deck is touched once, and only when at least one slide was written.
            if (wrote)
                touchDeck(c, ws, deckId, db->nowMs());
        });
    });
}

QFuture<Slide> SqliteSlidesRepository::createSlide(const QString &deckId, const std::optional<QString> &title)
{
    const QString ws = m_workspaceId;
    core::TavixDatabase *db = m_db;
    return m_db->run([ws, db, deckId, title](SqlConnection &c) {
        Slide slide;
        c.transaction([&] {
            const qint64 now = db->nowMs();
            // A missing deck is created under a default name. A deck of another library makes
            // deckIsOwn throw.
            if (!deckIsOwn(c, ws, deckId)) {
                const QString name = QStringLiteral("Untitled Deck");
                c.execute(QStringLiteral("INSERT INTO slide_decks (id, name, workspace_id, updated_at) "
                                         "VALUES (?1, ?2, ?3, ?4)"),
                          {deckId, name, wsParam(ws), now}, {kDecks});
            }
            // The count is the next order only while the deck's orders are 0..n-1. Example: orders
            // 0, 1, 2 give 3.
            const qint64 order = core::fromSql<qint64>(
                c.selectValue(QStringLiteral("SELECT COUNT(*) FROM slides WHERE deck_id = ?1"), {deckId}));
            std::optional<Slide> templateSlide;
            QString templateId;
            // The template deck is read without the cache, and only its first slide is used. A
            // missing or empty template gives a plain new slide.
            if (const auto row = ownDeckRow(c, ws, deckId); row && row->templateId) {
                templateId = *row->templateId;
                if (const auto tpl = readDeck(c, ws, templateId); tpl && !tpl->slides.isEmpty())
                    templateSlide = tpl->slides.first();
            }
            slide = templateSlide ? slideFromTemplate(*templateSlide, templateId, int(order), title)
                                  : Slide::create(int(order), title);
            writeSlideRow(c, slide, deckId, false);
            touchDeck(c, ws, deckId, now);
        });
        return slide;
    });
}

QFuture<Slide> SqliteSlidesRepository::duplicateSlide(const QString &deckId, const QString &slideId)
{
    const QString ws = m_workspaceId;
    core::TavixDatabase *db = m_db;
    return m_db->run([ws, db, deckId, slideId](SqlConnection &c) {
        Slide copy;
        c.transaction([&] {
            // The source must be in the given own deck; any other slide fails with the StateError
            // below.
            const auto row = c.selectRow<SlideRow>(QStringLiteral("WHERE id = ?2 AND deck_id = ?3 AND ") + kOwnDecks,
                                                   {wsParam(ws), slideId, deckId});
            if (!row)
                throw core::StateError(QStringLiteral("Slide not found for duplicate operation."));
            const Slide source = mapSlideRows(c, ws, {*row}).first();
            SlideElements elements;
            for (const auto &e : source.elements)
                elements.append(e->withId(generateSlideId(QStringLiteral("element"))));
            copy = source.copyWith({.elements = elements,
                                    .id = generateSlideId(QStringLiteral("slide")),
                                    .name = source.name + QStringLiteral(" (Copy)"),
                                    .order = int(row->sortOrder + 1),
                                    .touch = true});
            copy = keepTemplatePieces(copy, source);
            // Later slides are shifted before the copy is inserted. Example: duplicating the slide
            // at order 1 of orders 0, 1, 2 moves order 2 to 3, and the copy takes 2.
            c.execute(
                QStringLiteral("UPDATE slides SET sort_order = sort_order + 1 WHERE deck_id = ?1 AND sort_order > ?2"),
                {deckId, row->sortOrder}, {kSlides});
            writeSlideRow(c, copy, deckId, false);
            touchDeck(c, ws, deckId, db->nowMs());
        });
        return copy;
    });
}

QFuture<void> SqliteSlidesRepository::deleteSlide(const QString &deckId, const QString &slideId)
{
    const QString ws = m_workspaceId;
    core::TavixDatabase *db = m_db;
    return m_db->run([ws, db, deckId, slideId](SqlConnection &c) {
        c.transaction([&] {
            // A missing deck or a deck of another library leaves everything as it was.
            if (!deckIsOwnQuietly(c, ws, deckId))
                return;
            const qint64 removed = c.execute(QStringLiteral("DELETE FROM slides WHERE id = ?1 AND deck_id = ?2"),
                                             {slideId, deckId}, {kSlides});
            // Deleting nothing skips both the renumbering and the touch.
            if (removed == 0)
                return;
            normalizeDeckOrder(c, deckId);
            touchDeck(c, ws, deckId, db->nowMs());
        });
    });
}

QFuture<QList<DeckSlide>> SqliteSlidesRepository::slidesUsingTemplate(const QString &templateId)
{
    const QString ws = m_workspaceId;
    return m_db->read([ws, templateId](SqlConnection &c) {
        // Finds slides by template_id across every own deck. mapSlideRows keeps row order, so
        // rows[i] and slides[i] belong together.
        const auto rows = c.selectRows<SlideRow>(QStringLiteral("WHERE template_id = ?2 AND ") + kOwnDecks,
                                                 {wsParam(ws), templateId});
        const QList<Slide> slides = mapSlideRows(c, ws, rows);
        QList<DeckSlide> out;
        for (qsizetype i = 0; i < rows.size(); ++i)
            out.append({rows[i].deckId, slides[i]});
        return out;
    });
}

} // namespace tavix::slides
