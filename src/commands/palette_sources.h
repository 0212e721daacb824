#pragma once
// What the palette's rows are made from while the program runs: the keymap
// of the moment, every presentation of the active library's content
// libraries (followed through watches, library after library, each in its
// stored order), and the media search for the query being typed.
//
// The presentations list follows every change of the library list and of
// any library's presentations; a library switch starts the watches afresh
// (rewatch). A failed library list gives no presentations.
//
// The media search runs for one query at a time: asking for another query
// drops the answer of the previous one, and an answer that arrives for a
// query no longer asked for is ignored. A failed search leaves the media
// rows empty.
//
// Threads: UI thread only; watch and search results come back on it.
#include "commands/palette_model.h"

#include <QFuture>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

namespace tavix::core {
class LibrariesRepository;
class PresentationsRepository;
class QueryWatch;
} // namespace tavix::core

namespace tavix::commands {

class ShortcutKeymap;

class PaletteSources : public QObject {
    Q_OBJECT
public:
    // The library's visual and sound media found for a query, at most five.
    using MediaSearch = std::function<QFuture<QList<core::MediaItemRecord>>(const QString &query)>;

    // Either repository may be null (no database): no presentations.
    PaletteSources(ShortcutKeymap &keymap, core::LibrariesRepository *libraries,
                   core::PresentationsRepository *presentations, MediaSearch mediaSearch, QObject *parent = nullptr);
    ~PaletteSources() override;

    std::shared_ptr<const ShortcutsService> shortcuts() const;
    const QList<PalettePresentation> &presentations() const { return m_presentations; }
    // The rows that do not depend on the query, made once per change.
    const QList<PaletteResult> &actionResults();
    const QList<PaletteResult> &presentationResults() const { return m_presentationResults; }
    // The search's answer for `query`, empty until it has come (or failed).
    // Asking for a new query starts its search.
    const QList<core::MediaItemRecord> &mediaFor(const QString &query);

    // The library changed: watch its libraries and presentations afresh.
    void rewatch();

signals:
    // Anything a row is made from changed.
    void changed();

private:
    void librariesChanged(const QList<core::ContentLibrary> &libraries);
    void collect();

    ShortcutKeymap &m_keymap;
    core::LibrariesRepository *m_libraries;
    core::PresentationsRepository *m_presentationsRepo;
    MediaSearch m_mediaSearch;
    QPointer<core::QueryWatch> m_librariesWatch;
    QList<core::ContentLibrary> m_libraryList;
    QHash<QString, QPointer<core::QueryWatch>> m_presentationWatches;
    QHash<QString, QList<core::ContentPresentation>> m_byLibrary;
    QList<PalettePresentation> m_presentations;
    QList<PaletteResult> m_presentationResults;
    std::shared_ptr<const ShortcutsService> m_actionsFor; // the keymap the action rows were made for
    QList<PaletteResult> m_actionResults;
    QString m_mediaQuery;
    QList<core::MediaItemRecord> m_media;
    std::unique_ptr<QObject> m_mediaContext; // replaced per query, so late answers go nowhere
};

} // namespace tavix::commands
