/*
 * Keeps the palette's source rows current for the view. Action rows are rebuilt lazily when the
 * keymap's service object changes. Presentation rows come from one watch on the library list plus
 * one watch per library. Media rows are fetched asynchronously for each trimmed query. collect()
 * rebuilds the presentation rows in library-list order from m_byLibrary, and every update ends in
 * changed(), so the view asks again.
 */
#include "commands/palette_sources.h"

#include "commands/shortcuts_service.h"
#include "core/content/content_repository.h"
#include "core/continue_on.h"

namespace tavix::commands {

PaletteSources::PaletteSources(ShortcutKeymap &keymap, core::LibrariesRepository *libraries,
                               core::PresentationsRepository *presentations, MediaSearch mediaSearch, QObject *parent)
    : QObject(parent), m_keymap(keymap), m_libraries(libraries), m_presentationsRepo(presentations),
      m_mediaSearch(std::move(mediaSearch))
{
    // Keymap changes are forwarded as changed(); the action rows themselves are rebuilt on the
    // next actionResults() call.
    connect(&m_keymap, &ShortcutKeymap::changed, this, &PaletteSources::changed);
    rewatch();
}

PaletteSources::~PaletteSources() = default;

std::shared_ptr<const ShortcutsService> PaletteSources::shortcuts() const
{
    return m_keymap.service();
}

const QList<PaletteResult> &PaletteSources::actionResults()
{
    const std::shared_ptr<const ShortcutsService> now = m_keymap.service();
    // Compares service pointers: a new service object rebuilds the rows, the same object returns
    // the cached ones, and a null service gives an empty list.
    if (now != m_actionsFor) {
        m_actionsFor = now;
        m_actionResults = now ? paletteActionResults(*now) : QList<PaletteResult>{};
    }
    return m_actionResults;
}

void PaletteSources::rewatch()
{
    delete m_librariesWatch.data();
    for (const QPointer<core::QueryWatch> &w : std::as_const(m_presentationWatches))
        delete w.data();
    m_presentationWatches.clear();
    m_byLibrary.clear();
    m_libraryList.clear();
    // collect() runs right after clearing, so the view sees no presentations until the new watches
    // report.
    collect();
    if (!m_libraries || !m_presentationsRepo)
        return;
    m_librariesWatch = m_libraries->watchLibraries(
        this, [this](const QList<core::ContentLibrary> &libraries) { librariesChanged(libraries); });
}

void PaletteSources::librariesChanged(const QList<core::ContentLibrary> &libraries)
{
    m_libraryList = libraries;
    QHash<QString, QPointer<core::QueryWatch>> kept;
    for (const core::ContentLibrary &library : libraries) {
        // take() removes every kept watch from the old map, so what remains afterwards belongs to
        // libraries no longer listed.
        if (QPointer<core::QueryWatch> w = m_presentationWatches.take(library.id)) {
            kept.insert(library.id, w);
            continue;
        }
        const QString id = library.id;
        kept.insert(id, m_presentationsRepo->watchPresentationsForLibrary(
                            id, this, [this, id](const QList<core::ContentPresentation> &list) {
                                m_byLibrary.insert(id, list);
                                collect();
                            }));
    }
    // Libraries that are gone take their watches and rows with them.
    for (auto it = m_presentationWatches.begin(); it != m_presentationWatches.end(); ++it) {
        delete it.value().data();
        m_byLibrary.remove(it.key());
    }
    m_presentationWatches = kept;
    // The rows are collected after reconciling, so removed libraries vanish and the order follows
    // the new list.
    collect();
}

void PaletteSources::collect()
{
    QList<PalettePresentation> all;
    QList<PaletteResult> rows;
    for (const core::ContentLibrary &library : std::as_const(m_libraryList))
        for (const core::ContentPresentation &p : m_byLibrary.value(library.id)) {
            all.append({library, p});
            rows.append(palettePresentationResult(library, p));
        }
    m_presentations = std::move(all);
    m_presentationResults = std::move(rows);
    emit changed();
}

const QList<core::MediaItemRecord> &PaletteSources::mediaFor(const QString &query)
{
    const QString text = query.trimmed();
    // The same trimmed query returns the cached list, possibly still empty while its search runs,
    // so repeated calls do not start new searches.
    if (text == m_mediaQuery)
        return m_media;
    m_mediaQuery = text;
    m_media.clear();
    // A new context object replaces the one the previous search's continuation was tied to.
    m_mediaContext = std::make_unique<QObject>();
    if (text.isEmpty() || !m_mediaSearch)
        return m_media;
    QFuture<QList<core::MediaItemRecord>> search;
    try {
        // A search function that throws leaves the media rows empty.
        search = m_mediaSearch(text);
    } catch (...) {
        return m_media; // no media rows, nothing reported
    }
    QObject *context = m_mediaContext.get();
    core::continueOn(context, search, [this, text](QFuture<QList<core::MediaItemRecord>> done) {
        QList<core::MediaItemRecord> items;
        try {
            done.waitForFinished(); // rethrows a failed search
            if (done.isCanceled() || done.resultCount() == 0)
                return;
            items = done.result();
        } catch (...) {
            return;
        }
        // A result for a query that is no longer the current one is dropped.
        if (text != m_mediaQuery)
            return;
        m_media = items;
        emit changed();
    });
    return m_media;
}

} // namespace tavix::commands
