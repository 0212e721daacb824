/*
 * Keeps one library's list of recently opened presentations, newest first, and stores it in that
 * library's settings. The constructor starts one asynchronous read of the stored ids and watches
 * every presentation type for a map from id to presentation. record() updates the list in memory
 * at once, then queues the write behind the first load. recentPresentations() resolves the ids
 * through the map once both have arrived.
 */
#include "core/library/recent_presentations.h"

#include "core/continue_on.h"
#include "core/settings/settings_keys.h"

namespace tavix::core {

// Later duplicates are skipped as well, and the loop stops at ten ids. Example: ids [a,b,a,c] with
// id b gives [b,a,c].
QStringList withRecentFirst(const QStringList &ids, const QString &id)
{
    QStringList out{id};
    for (const QString &other : ids) {
        if (out.size() >= kMaxRecentPresentations)
            break;
        if (other != id && !out.contains(other))
            out.append(other);
    }
    return out;
}

QStringList decodeRecentPresentationIds(const std::optional<QString> &storedText)
{
    QStringList ids;
    if (!storedText)
        return ids;
    // Non-string and empty elements are skipped: ["x","",3,"y"] gives [x,y].
    const auto json = parseJson(storedText->toUtf8());
    if (!json || !json->is_array())
        return ids;
    for (const OJson &element : *json)
        if (element.is_string() && !element.get<std::string>().empty())
            ids << QString::fromStdString(element.get<std::string>());
    return ids;
}

RecentPresentationsController::RecentPresentationsController(TavixDatabase *db, std::optional<QString> workspaceId,
                                                             PresentationsRepository *presentations, QObject *parent)
    : QObject(parent), m_db(db), m_workspaceId(std::move(workspaceId))
{
    if (presentations) {
        const QSet<PresentationType> all(std::begin(kAllPresentationTypes), std::end(kAllPresentationTypes));
        presentations->watchPresentationsOfTypes(all, this, [this](const QList<ContentPresentation> &list) {
            // When the list repeats an id, the later entry replaces the earlier one.
            QHash<QString, ContentPresentation> byId;
            for (const ContentPresentation &p : list)
                byId.insert(p.id, p);
            m_presentations = byId;
            emit changed();
        });
    }
    // With no database or library, the load counts as finished at once, so the recent list is not
    // blocked and nothing is ever stored.
    if (!m_db || !m_workspaceId) {
        m_loadDone = true;
        m_loaded = QtFuture::makeReadyFuture();
        return;
    }
    // A library switch may destroy this controller while a read or write is
    // in flight: the continuation goes with it.
    const QString key = TavixDatabase::workspaceSettingKey(settings_keys::recentPresentations, m_workspaceId);
    m_loaded = continueOn(this, m_db->getRawAppSetting(key), [this](QFuture<std::optional<QString>> read) {
        try {
            read.waitForFinished();
        } catch (...) {
            // A failed read still ends the wait and notifies listeners; the rethrow leaves
            // m_loaded failed.
            m_loadDone = true;
            emit changed();
            throw; // the load stays failed
        }
        // Ids recorded during the load come first: recorded [p] and stored [q,p,r] give [p,q,r].
        QStringList merged = m_ids;
        for (const QString &id : decodeRecentPresentationIds(read.result()))
            if (!merged.contains(id))
                merged.append(id);
        m_loadDone = true;
        setIds(merged.mid(0, kMaxRecentPresentations));
    });
}

void RecentPresentationsController::setIds(const QStringList &ids)
{
    m_ids = ids;
    emit changed();
}

void RecentPresentationsController::record(const QString &presentationId)
{
    const QString id = presentationId.trimmed();
    if (id.isEmpty())
        return;
    QStringList current = m_ids;
    // Ids whose presentation no longer exists are pruned only once the presentation list has
    // arrived; before that, every id is kept.
    if (m_presentations)
        current.removeIf([this](const QString &known) { return !m_presentations->contains(known); });
    setIds(withRecentFirst(current, id));
    if (!m_db || !m_workspaceId)
        return;
    TavixDatabase *db = m_db;
    const std::optional<QString> workspaceId = m_workspaceId;
    // Stored after the first load, with the list as it is then; a later
    // record replaces it in order, since every write queues behind the last.
    continueWithResult(this, m_loaded, [this, db, workspaceId] {
        OJson list = OJson::array();
        for (const QString &id : m_ids)
            list.push_back(id);
        db->writeSettingsJson(settings_keys::recentPresentations, list, workspaceId);
    });
}

void RecentPresentationsController::openPresentationChanged(const OpenedPresentation &opened)
{
    const QString previous = m_lastOpenedId;
    // The last opened id is updated before the checks, so after nothing is open, reopening the
    // same presentation counts again.
    m_lastOpenedId = opened.isNone ? QString() : opened.id;
    if (opened.isNone || opened.id == previous || isUnlistedDeckId(opened.deckId) || opened.openedFromRecentCategory)
        return;
    record(opened.id);
}

std::optional<QList<ContentPresentation>> RecentPresentationsController::recentPresentations() const
{
    // Null until both the stored ids and the presentation list have arrived.
    if (!m_loadDone || !m_presentations)
        return std::nullopt;
    QList<ContentPresentation> out;
    for (const QString &id : m_ids)
        if (const auto it = m_presentations->constFind(id); it != m_presentations->constEnd())
            out.append(*it);
    return out;
}

} // namespace tavix::core
