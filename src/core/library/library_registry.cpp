/*
 * Reads and rewrites three settings rows: the library registry, the active library and the pending
 * switch. Each worker-side function has an asynchronous store wrapper, and a controller
 * republishes the result. Every registry change starts from list(), which puts the computer
 * library first, so upsert and remove always write back a full list that contains it. The store
 * methods read the clock on the calling thread before they queue the job. The controller follows
 * each change with load(), and load() emits changed only when the new state differs from the
 * published one.
 */
#include "core/library/library_registry.h"

#include "core/continue_on.h"
#include "core/database/settings_rows.h"
#include "core/library/library_errors.h"

namespace tavix::core {

namespace library_registry {

namespace {

StoredRegistry readStored(SqlConnection &c)
{
    // A missing or empty row gives an empty record list; parseStoredRegistry decides what
    // unreadable text gives.
    return parseStoredRegistry(settings_rows::read(c, kLibrariesRegistryKey));
}

void writeList(SqlConnection &c, const QList<LibraryRecord> &records, qint64 nowMs)
{
    // Writes the whole list as one JSON array and replaces whatever text the key held.
    settings_rows::write(c, kLibrariesRegistryKey, encodeRegistry(records), nowMs);
}

bool holds(const QList<LibraryRecord> &records, const QString &workspaceId)
{
    return std::any_of(records.begin(), records.end(),
                       [&](const LibraryRecord &r) { return r.workspaceId == workspaceId; });
}

} // namespace

// Returns the stored records with the computer library at the front. Stored [church.a, computer]
// comes back as [computer, church.a] and nothing is written. Stored [church.a] comes back as
// [computer created at nowMs, church.a], and that list is written back.
QList<LibraryRecord> list(SqlConnection &c, qint64 nowMs)
{
    StoredRegistry stored = readStored(c);
    QList<LibraryRecord> &records = stored.records;
    for (int i = 0; i < records.size(); ++i) {
        if (records.at(i).workspaceId == kComputerWorkspaceId) {
            if (i > 0)
                records.move(i, 0);
            return records;
        }
    }
    records.prepend(LibraryRecord::computer(nowMs));
    // Only a rewritable registry is saved; otherwise the prepended computer record lives only in
    // the returned list and the stored text stays as it was.
    if (stored.rewritable)
        writeList(c, records, nowMs);
    return records;
}

QStringList storedWorkspaceIds(SqlConnection &c)
{
    QStringList ids;
    for (const LibraryRecord &r : readStored(c).records)
        ids.append(r.workspaceId);
    return ids;
}

// The stored value is trimmed first. A missing key, a blank value or an id no longer in the list
// all fall back to the computer library. The call to list() here may write the computer record
// back as well.
QString activeWorkspaceId(SqlConnection &c, qint64 nowMs)
{
    const QString stored = settings_rows::read(c, kLibrariesActiveKey).value_or(QString()).trimmed();
    if (stored.isEmpty())
        return kComputerWorkspaceId;
    return holds(list(c, nowMs), stored) ? stored : kComputerWorkspaceId;
}

// Ids not in the list are ignored without error, so this never stores an unregistered id as
// active.
void setActive(SqlConnection &c, const QString &workspaceId, qint64 nowMs)
{
    if (holds(list(c, nowMs), workspaceId))
        settings_rows::write(c, kLibrariesActiveKey, workspaceId, nowMs);
}

// A record whose workspace id already exists is replaced in place and keeps its position; any
// other record is appended. Because the list comes from list(), the written array always includes
// the computer record.
void upsert(SqlConnection &c, const LibraryRecord &record, qint64 nowMs)
{
    QList<LibraryRecord> records = list(c, nowMs);
    bool replaced = false;
    for (LibraryRecord &r : records) {
        if (r.workspaceId == record.workspaceId) {
            r = record;
            replaced = true;
            break;
        }
    }
    if (!replaced)
        records.append(record);
    writeList(c, records, nowMs);
}

// The computer library is never removed. The active key is read before the write so that, if the
// removed library was active, activity falls back to the computer library. An unknown id still
// rewrites the list, unchanged.
void remove(SqlConnection &c, const QString &workspaceId, qint64 nowMs)
{
    if (workspaceId == kComputerWorkspaceId)
        return;
    const QString active = settings_rows::read(c, kLibrariesActiveKey).value_or(QString()).trimmed();
    QList<LibraryRecord> records = list(c, nowMs);
    records.removeIf([&](const LibraryRecord &r) { return r.workspaceId == workspaceId; });
    writeList(c, records, nowMs);
    if (active == workspaceId)
        settings_rows::write(c, kLibrariesActiveKey, kComputerWorkspaceId, nowMs);
}

// A missing or empty key, text that is not JSON, and JSON that librarySwitchTryFromJson rejects
// all read as no pending switch.
std::optional<LibrarySwitch> pendingSwitch(SqlConnection &c)
{
    const auto text = settings_rows::read(c, kLibrariesPendingKey);
    if (!text || text->isEmpty())
        return std::nullopt;
    const auto json = parseJson(text->toUtf8());
    if (!json)
        return std::nullopt;
    return librarySwitchTryFromJson(*json);
}

void setPendingSwitch(SqlConnection &c, const std::optional<LibrarySwitch> &target, qint64 nowMs)
{
    if (!target)
        settings_rows::remove(c, kLibrariesPendingKey);
    else
        settings_rows::write(c, kLibrariesPendingKey, QString::fromStdString(librarySwitchToJson(*target).dump()),
                             nowMs);
}

// When resolving adds a church record, upsert runs before setActive, so the new id is already
// registered when it is activated.
void applyPendingSwitch(SqlConnection &c, qint64 nowMs)
{
    try {
        const auto pending = pendingSwitch(c);
        if (pending) {
            const ResolvedLibrarySwitch resolved = resolveLibrarySwitch(list(c, nowMs), *pending, nowMs);
            if (resolved.recordToAdd)
                upsert(c, *resolved.recordToAdd, nowMs);
            setActive(c, resolved.workspaceId, nowMs);
        }
    } catch (...) {
        // Clearing the key on failure as well means a switch that throws is not attempted again by
        // the next load.
        settings_rows::remove(c, kLibrariesPendingKey);
        throw;
    }
    settings_rows::remove(c, kLibrariesPendingKey);
}

// A pending switch that fails is logged (when a logger is set) and swallowed, so the registry
// still loads. Errors while reading the list or the active key reach the future.
LibraryRegistryState loadState(SqlConnection &c, bool applyPending, qint64 nowMs, const Logger &log)
{
    if (applyPending) {
        try {
            applyPendingSwitch(c, nowMs);
        } catch (...) {
            if (log)
                log(errorLogLine(std::current_exception()));
        }
    }
    LibraryRegistryState state;
    state.records = list(c, nowMs);
    state.activeWorkspaceId = activeWorkspaceId(c, nowMs);
    // The controller treats a state without this flag as the not-loaded placeholder.
    state.isLoaded = true;
    return state;
}

} // namespace library_registry

QFuture<QList<LibraryRecord>> LibraryRegistryStore::list()
{
    // Because the time is read before queuing, a computer record created by list() carries the
    // time of the request.
    const qint64 now = m_db->nowMs();
    return m_db->run([now](SqlConnection &c) { return library_registry::list(c, now); });
}

QFuture<QStringList> LibraryRegistryStore::storedWorkspaceIds()
{
    return m_db->run([](SqlConnection &c) { return library_registry::storedWorkspaceIds(c); });
}

QFuture<QString> LibraryRegistryStore::activeWorkspaceId()
{
    const qint64 now = m_db->nowMs();
    return m_db->run([now](SqlConnection &c) { return library_registry::activeWorkspaceId(c, now); });
}

QFuture<void> LibraryRegistryStore::setActive(const QString &workspaceId)
{
    const qint64 now = m_db->nowMs();
    return m_db->run([=](SqlConnection &c) { library_registry::setActive(c, workspaceId, now); });
}

QFuture<void> LibraryRegistryStore::upsert(const LibraryRecord &record)
{
    const qint64 now = m_db->nowMs();
    return m_db->run([=](SqlConnection &c) { library_registry::upsert(c, record, now); });
}

QFuture<void> LibraryRegistryStore::remove(const QString &workspaceId)
{
    const qint64 now = m_db->nowMs();
    return m_db->run([=](SqlConnection &c) { library_registry::remove(c, workspaceId, now); });
}

QFuture<std::optional<LibrarySwitch>> LibraryRegistryStore::pendingSwitch()
{
    return m_db->run([](SqlConnection &c) { return library_registry::pendingSwitch(c); });
}

QFuture<void> LibraryRegistryStore::setPendingSwitch(const std::optional<LibrarySwitch> &target)
{
    const qint64 now = m_db->nowMs();
    return m_db->run([=](SqlConnection &c) { library_registry::setPendingSwitch(c, target, now); });
}

QFuture<void> LibraryRegistryStore::applyPendingSwitch()
{
    const qint64 now = m_db->nowMs();
    return m_db->run([now](SqlConnection &c) { library_registry::applyPendingSwitch(c, now); });
}

QFuture<LibraryRegistryState> loadLibraryRegistryState(TavixDatabase *db, bool applyPendingSwitch, Logger log)
{
    const qint64 now = db->nowMs();
    return db->run([=](SqlConnection &c) { return library_registry::loadState(c, applyPendingSwitch, now, log); });
}

// load() starts only when there is a database and the initial state is not loaded; a computerOnly
// state without a database stays as it is.
LibraryRegistryController::LibraryRegistryController(TavixDatabase *db,
                                                     std::optional<LibraryRegistryState> initialState, QObject *parent)
    : QObject(parent), m_db(db)
{
    if (initialState)
        m_state = *initialState;
    else if (!db)
        m_state = LibraryRegistryState::computerOnly();
    else
        m_state = LibraryRegistryState::notLoaded();
    if (db && !m_state.isLoaded)
        load(); // a failure leaves the state not loaded
}

void LibraryRegistryController::publish(const LibraryRegistryState &state)
{
    // Equal states are skipped, so a reload after a change that altered nothing does not emit
    // changed.
    if (state == m_state)
        return;
    m_state = state;
    emit changed();
}

QFuture<void> LibraryRegistryController::load()
{
    if (!m_db)
        return QtFuture::makeReadyFuture();
    // Reloads never apply a pending switch.
    return continueWithResult(this, loadLibraryRegistryState(m_db, false),
                              [this](const LibraryRegistryState &state) { publish(state); });
}

QFuture<void> LibraryRegistryController::activate(const QString &workspaceId)
{
    // The check runs against the published state, not the store, so an id unknown to the last load
    // is ignored without touching the database.
    if (!m_db || !std::any_of(m_state.records.begin(), m_state.records.end(),
                              [&](const LibraryRecord &r) { return r.workspaceId == workspaceId; }))
        return QtFuture::makeReadyFuture();
    // unwrap flattens the future of load() returned by the continuation, so the returned future
    // finishes only after the reload.
    return continueWithResult(this, LibraryRegistryStore(m_db).setActive(workspaceId), [this] { return load(); })
        .unwrap();
}

QFuture<void> LibraryRegistryController::add(const LibraryRecord &record)
{
    if (!m_db)
        return QtFuture::makeReadyFuture();
    return continueWithResult(this, LibraryRegistryStore(m_db).upsert(record), [this] { return load(); }).unwrap();
}

QFuture<bool> LibraryRegistryController::linkComputerLibrary(const QString &organizationId)
{
    if (!m_db)
        return QtFuture::makeReadyFuture(false);
    const qint64 now = m_db->nowMs();
    // The check and the upsert run in one worker job, so no other registry operation can fall
    // between them.
    const QFuture<bool> linked = m_db->run([=](SqlConnection &c) {
        const QList<LibraryRecord> records = library_registry::list(c, now);
        // An invalid organization id skips the check, because churchWorkspaceId would throw on it;
        // the computer record is then linked to that id as given.
        if (isValidOrganizationId(organizationId)) {
            const QString own = churchWorkspaceId(organizationId);
            for (const LibraryRecord &r : records)
                if (r.workspaceId == own)
                    return false;
        }
        LibraryRecord computer = records.first(); // list() always puts it first
        // copyWith keeps the workspace id, kind, label and creation time and changes only
        // organizationId.
        library_registry::upsert(c, computer.copyWith(organizationId), now);
        return true;
    });
    return continueWithResult(this, linked,
                              [this](bool linked) {
                                  // When nothing was written there is nothing to reload.
                                  if (!linked)
                                      return QtFuture::makeReadyFuture(false);
                                  return load().then([] { return true; });
                              })
        .unwrap();
}

} // namespace tavix::core
