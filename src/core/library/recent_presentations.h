#pragma once
// The presentations the operator opened last in one library: ten ids at
// most, newest first, without repeats, stored under the library's
// "library.recentPresentations" setting and resolved into presentations for
// the library browser's "Recent" category.
//
// One controller per library: a library switch (a new session key) makes a
// new controller with an empty list, which loads that library's stored ids.
// Ids recorded before that load finished come first in the merged list and
// are stored only after it.
//
// Threads: UI thread only.
#include "core/content/content_repository.h"
#include "core/database/tavix_database.h"

#include <QFuture>
#include <QObject>
#include <QSet>

namespace tavix::core {

inline constexpr int kMaxRecentPresentations = 10;

// id, then the other ids without it, cut to ten.
QStringList withRecentFirst(const QStringList &ids, const QString &id);
// The stored JSON array's non-empty strings, in order; [] for no row, text
// that is not JSON or not an array.
QStringList decodeRecentPresentationIds(const std::optional<QString> &storedText);

// What the service workflow reports when its open presentation changes.
struct OpenedPresentation {
    QString id;
    QString deckId;
    bool isNone = true;                    // nothing is open
    bool openedFromRecentCategory = false; // the active collection is the "recent" category
};

class RecentPresentationsController : public QObject {
    Q_OBJECT
public:
    // workspaceId null: the registry is not loaded yet, so nothing is loaded
    // or stored. presentations (may be null) tells which ids still exist.
    RecentPresentationsController(TavixDatabase *db, std::optional<QString> workspaceId,
                                  PresentationsRepository *presentations, QObject *parent = nullptr);

    const QStringList &ids() const { return m_ids; }
    QFuture<void> firstLoad() const { return m_loaded; }

    // Puts the id first (dropping ids whose presentation is gone) and stores
    // the list once the first load has ended.
    void record(const QString &presentationId);
    // The workflow's listener: records a newly opened, listed presentation
    // unless it was opened from the Recent list itself.
    void openPresentationChanged(const OpenedPresentation &opened);

    // The recent presentations in order, skipping ids without one; null
    // while the first load or the presentation list is still loading.
    std::optional<QList<ContentPresentation>> recentPresentations() const;

signals:
    void changed();

private:
    void setIds(const QStringList &ids);

    TavixDatabase *m_db;
    std::optional<QString> m_workspaceId;
    QStringList m_ids;
    QFuture<void> m_loaded;
    bool m_loadDone = false;
    std::optional<QHash<QString, ContentPresentation>> m_presentations;
    QString m_lastOpenedId;
};

} // namespace tavix::core
