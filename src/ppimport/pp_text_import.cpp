/*
 * Writes a chosen part of a scan into the content and slides databases and collects media jobs for
 * a later step. Writer::run picks presentations from the selected libraries plus those referenced
 * by selected playlists, each once. It imports all of those presentations first and the playlists
 * afterwards, because playlist entries are resolved through m_imported, which importPresentation
 * fills. The duplicate policy decides, per item, whether an earlier copy found by external id is
 * kept, updated or ignored. Earlier items listed in inUse are never overwritten. Cancellation is
 * checked before each presentation and playlist, and whatever was written so far stays in the
 * result.
 */
#include "ppimport/pp_text_import.h"

#include "core/clock.h"
#include "core/content/content_repository.h"
#include "core/json.h"
#include "ppimport/pp_presentation_mapper.h"
#include "slides/sqlite_slides_repository.h"

#include <QHash>

namespace tavix::ppimport {

namespace {

using namespace tavix::pp7;

// Returns the value of the repository call once it is done; void futures are only waited on.
template <class T> T take(QFuture<T> future)
{
    future.waitForFinished(); // rethrows the job's failure
    if constexpr (!std::is_void_v<T>)
        return future.result();
}

// What one source presentation became, kept so playlist entries can point at it.
struct Imported {
    core::ContentPresentation presentation;
    QHash<QString, QString> arrangements; // source arrangement id -> stored id
};

// Holds references to all of its inputs, so they must outlive the call; one Writer performs one
// run.
class Writer {
public:
    Writer(const PpImportPlan &plan, core::SqliteContentRepository &content, const QSet<QString> &inUse,
           const std::function<bool()> &isCancelled, const QList<songs::SongSectionPreset> &presets,
           slides::SqliteSlidesRepository &slides, const core::Clock *clock)
        : m_plan(plan), m_content(content), m_inUse(inUse), m_isCancelled(isCancelled), m_presets(presets),
          m_slides(slides), m_clock(clock)
    {}

    PpTextImportResult run()
    {
        const PpScan &scan = m_plan.scan;
        // The readers' warnings of a presentation come with it when it is imported.
        QList<PpWarning> own;
        for (const PpScannedPresentation &p : scan.presentations)
            own.append(p.presentation.warnings);
        for (const PpWarning &w : scan.warnings) {
            if (!own.contains(w))
                m_result.warnings.append(w);
        }

        // Selected playlists are taken in scan order. chosen holds presentations from selected
        // libraries first, then those reached only through playlists, and seen compares pointers
        // into the scan so none is imported twice.
        QList<const PpPlaylist *> playlists;
        for (const PpPlaylist &p : scan.playlists) {
            if (m_plan.selectedPlaylistIds.contains(p.id))
                playlists.append(&p);
        }
        QList<const PpScannedPresentation *> chosen;
        QSet<const PpScannedPresentation *> seen;
        for (const PpScannedPresentation &p : scan.presentations) {
            if (m_plan.selectedLibraries.contains(p.library)) {
                chosen.append(&p);
                seen.insert(&p);
            }
        }
        for (const PpPlaylist *playlist : playlists) {
            for (const PpPlaylistItem &item : playlist->items) {
                const auto *ref = std::get_if<PpPresentationItem>(&item);
                if (!ref)
                    continue;
                // presentationFor may give null for a reference that matches nothing; that item is
                // skipped here and becomes a warning in importPlaylist.
                const PpScannedPresentation *p = scan.presentationFor(*ref);
                if (p && !seen.contains(p)) {
                    chosen.append(p);
                    seen.insert(p);
                }
            }
        }

        for (const PpScannedPresentation *p : chosen) {
            if (cancelled())
                return m_result;
            importPresentation(*p);
        }
        for (const PpPlaylist *p : playlists) {
            if (cancelled())
                return m_result;
            importPlaylist(*p);
        }
        return m_result;
    }

private:
    // Once the callback reports cancellation the flag stays set, and later calls return true
    // without asking again.
    bool cancelled()
    {
        if (!m_result.cancelled && m_isCancelled && m_isCancelled())
            m_result.cancelled = true;
        return m_result.cancelled;
    }

    qint64 now() const { return m_clock ? m_clock->nowMs() : core::SystemClock::instance().nowMs(); }

    // Records the import for playlist lookups; a presentation id is listed once even when two
    // sources lead to the same stored presentation.
    void remember(const PpScannedPresentation &source, const Imported &imported)
    {
        m_imported.insert(&source, imported);
        if (!m_result.presentationIds.contains(imported.presentation.id))
            m_result.presentationIds.append(imported.presentation.id);
    }

    void importPresentation(const PpScannedPresentation &source)
    {
        const MappedPresentation mapped = mapPpPresentation(source.presentation, m_presets, source.title(), m_clock);
        std::optional<core::ContentPresentation> earlier;
        // keepBoth never looks up an earlier copy, so every run creates new presentations, stored
        // without an external id.
        if (m_plan.policy != PpDuplicatePolicy::keepBoth)
            earlier = take(m_content.findPresentationByExternalId(mapped.externalId));
        // A presentation counts as in use when either its own id or its deck id is listed. Under
        // update this adds an inUse warning, and under skip or update the earlier copy is left
        // untouched.
        const bool inUse = earlier && (m_inUse.contains(earlier->id) || m_inUse.contains(earlier->deckId));
        if (inUse && m_plan.policy == PpDuplicatePolicy::update)
            m_result.warnings.append({PpWarningKind::inUse, mapped.title, QString()});

        if (earlier && (m_plan.policy == PpDuplicatePolicy::skip || inUse)) {
            // Left as it is; playlist entries still point to it, with its
            // arrangements matched by name.
            Imported kept{*earlier, {}};
            // The stored song is encoded and decoded into a songs::Song. Names are trimmed only on
            // the source side and lowercased on both sides, so "Chorus Only " matches a stored
            // "chorus only".
            const std::optional<songs::Song> song =
                earlier->song ? songs::Song::decode(earlier->song->encode()) : std::nullopt;
            if (song) {
                QHash<QString, QString> byName;
                for (const songs::SongArrangement &a : song->arrangements)
                    byName.insert(a.name.toLower(), a.id);
                for (const PpArrangement &a : source.presentation.arrangements) {
                    if (const auto it = byName.constFind(ppTrim(a.name).toLower()); it != byName.constEnd())
                        kept.arrangements.insert(a.id, *it);
                }
            }
            remember(source, kept);
            return;
        }

        slides::SlideDeck deck;
        deck.name = mapped.title;
        deck.slides = mapped.slides;
        deck.updatedAt = now();
        // The mapped song is carried into the stored document type by encoding and decoding it; a
        // presentation that is not a song has none.
        const std::optional<core::SongDocument> songDocument =
            mapped.song ? core::SongDocument::decode(mapped.song->encode()) : std::nullopt;

        core::ContentPresentation stored;
        // An update starts from the earlier record through copyWith and sets title, type,
        // transition and song. It clears the stored song when the new mapping has none, then
        // writes the record and deck together.
        if (earlier) {
            core::ContentPresentation::Changes changes;
            changes.title = mapped.title;
            changes.type = mapped.type;
            changes.transition = mapped.transition;
            changes.song = songDocument;
            changes.clearSong = !songDocument.has_value();
            stored = earlier->copyWith(changes);
            take(m_slides.updatePresentationWithDeck(stored, deck));
            ++m_result.updated;
        } else {
            core::CreatePresentationOptions options;
            options.type = mapped.type;
            options.libraryId = libraryId(source.library);
            options.song = songDocument;
            options.transition = mapped.transition;
            if (m_plan.policy != PpDuplicatePolicy::keepBoth)
                options.externalId = mapped.externalId;
            stored = take(m_slides.createPresentationWithDeck(mapped.title, options, deck));
            ++m_result.created;
        }
        if (mapped.type == core::PresentationType::song)
            ++m_result.songs;
        m_result.warnings.append(mapped.warnings);

        // Every pending item becomes a job. Its file is none when it cannot be resolved (which
        // adds a mediaMissing warning) or when it lies outside the source and was not included.
        // Jobs without a file are still queued so runPpMediaJobs can remove their empty elements.
        for (const PendingMedia &pending : mapped.pending) {
            std::optional<PpMediaFile> file = source.resolver.resolve(pending.ref);
            if (!file)
                m_result.warnings.append({PpWarningKind::mediaMissing, mapped.title, pending.ref.basename()});
            else if (file->outsideSource && !m_plan.includedOutsideMedia.contains(file->identity()))
                file.reset(); // the operator left it out
            m_result.jobs.append({stored.deckId, pending, file});
        }
        addPresets(mapped);
        remember(source, {stored, mapped.arrangementIdMap});
    }

    // Library ids are cached by exact name. On a miss, existing libraries are searched by trimmed,
    // lowercased name, and a library is created only if none matches, so " Songs" and "songs"
    // share one library under two cache entries.
    QString libraryId(const QString &name)
    {
        if (const auto it = m_libraryIds.constFind(name); it != m_libraryIds.constEnd())
            return *it;
        const QString key = name.trimmed().toLower();
        QString id;
        for (const core::ContentLibrary &l : take(m_content.getLibraries())) {
            if (l.name.trimmed().toLower() == key) {
                id = l.id;
                break;
            }
        }
        if (id.isEmpty())
            id = take(m_content.createLibrary(name)).id;
        m_libraryIds.insert(name, id);
        return id;
    }

    // Proposes presets for new section names, skipping names already among the given presets or
    // earlier proposals, ignoring case. The colour is that of the first section with exactly that
    // name, which is the source group's colour, else the neutral grey.
    void addPresets(const MappedPresentation &mapped)
    {
        const auto named = [](const QList<songs::SongSectionPreset> &list, const QString &name) {
            for (const songs::SongSectionPreset &p : list) {
                if (p.name.compare(name, Qt::CaseInsensitive) == 0)
                    return true;
            }
            return false;
        };
        for (const QString &name : mapped.newSectionNames) {
            if (named(m_presets, name) || named(m_result.newPresets, name))
                continue;
            std::int64_t color = kPpNeutralSectionColor;
            if (mapped.song) {
                for (const songs::SongSection &s : mapped.song->sections) {
                    if (s.name == name) {
                        color = s.color;
                        break;
                    }
                }
            }
            m_result.newPresets.append({name, color});
        }
    }

    // Under skip, an earlier copy's id is reported without rewriting it. An earlier copy that is
    // in use is left alone with a warning and is not listed. Otherwise entries are built in source
    // order and written, with the earlier id when there is one.
    void importPlaylist(const PpPlaylist &playlist)
    {
        const QString externalId = ppExternalId(playlist.id);
        const QString name = ppPlaylistDisplayName(playlist);
        std::optional<core::ContentPlaylist> earlier;
        if (m_plan.policy != PpDuplicatePolicy::keepBoth)
            earlier = take(m_content.findPlaylistByExternalId(externalId));
        if (earlier && m_plan.policy == PpDuplicatePolicy::skip) {
            m_result.playlistIds.append(earlier->id);
            return;
        }
        if (earlier && m_inUse.contains(earlier->id)) {
            m_result.warnings.append({PpWarningKind::inUse, name, QString()});
            return;
        }

        QList<core::PlaylistEntryDraft> entries;
        for (const PpPlaylistItem &item : playlist.items) {
            if (const auto *header = std::get_if<PpHeaderItem>(&item)) {
                core::PlaylistEntryDraft d;
                d.type = core::PlaylistEntryType::header;
                d.label = header->name;
                if (header->colorArgb)
                    d.snapshotJson = QString::fromStdString(OJson{{"headerColor", qint64(*header->colorArgb)}}.dump());
                entries.append(d);
            } else if (const auto *ref = std::get_if<PpPresentationItem>(&item)) {
                const PpScannedPresentation *source = m_plan.scan.presentationFor(*ref);
                // A reference that matches no imported presentation gives an unreadable warning
                // naming the item and the playlist, and adds no entry.
                const auto it = source ? m_imported.constFind(source) : m_imported.constEnd();
                if (it == m_imported.constEnd()) {
                    m_result.warnings.append({PpWarningKind::unreadable, ref->name, playlist.name});
                    continue;
                }
                core::PlaylistEntryDraft d;
                d.presentationId = it->presentation.id;
                // An arrangement id with no mapped counterpart leaves arrangementId unset, so the
                // entry carries no arrangement.
                if (ref->arrangementId) {
                    if (const auto a = it->arrangements.constFind(*ref->arrangementId);
                        a != it->arrangements.constEnd())
                        d.arrangementId = *a;
                }
                entries.append(d);
            } else {
                // Any other item kind is dropped with an unsupportedAction warning carrying its
                // kind.
                const auto &other = std::get<PpOtherItem>(item);
                m_result.warnings.append({PpWarningKind::unsupportedAction, other.name, other.kind});
            }
        }
        // The playlist is tagged with its external id only when duplicates are tracked, matching
        // the lookup above.
        const std::optional<QString> tag =
            m_plan.policy == PpDuplicatePolicy::keepBoth ? std::nullopt : std::optional<QString>(externalId);
        const core::ContentPlaylist written =
            take(m_content.writePlaylist(earlier ? std::optional(earlier->id) : std::nullopt, name, tag, entries));
        ++m_result.playlists;
        m_result.playlistIds.append(written.id);
    }

    const PpImportPlan &m_plan;
    core::SqliteContentRepository &m_content;
    const QSet<QString> &m_inUse;
    const std::function<bool()> &m_isCancelled;
    const QList<songs::SongSectionPreset> &m_presets;
    slides::SqliteSlidesRepository &m_slides;
    const core::Clock *m_clock;
    PpTextImportResult m_result;
    QHash<QString, QString> m_libraryIds;
    QHash<const PpScannedPresentation *, Imported> m_imported;
};

} // namespace

// Joins the folder path and the name with " / ": folders ["Sunday", "Morning"] and name "Set" give
// "Sunday / Morning / Set".
QString ppPlaylistDisplayName(const pp7::PpPlaylist &playlist)
{
    QStringList parts = playlist.folderPath;
    parts.append(playlist.name);
    return parts.join(QStringLiteral(" / "));
}

PpTextImportResult writePpTextImport(const PpImportPlan &plan, core::SqliteContentRepository &content,
                                     const QSet<QString> &inUse, const std::function<bool()> &isCancelled,
                                     const QList<songs::SongSectionPreset> &presets,
                                     slides::SqliteSlidesRepository &slides, const core::Clock *clock)
{
    return Writer(plan, content, inUse, isCancelled, presets, slides, clock).run();
}

} // namespace tavix::ppimport
