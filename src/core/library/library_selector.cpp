/*
 * Carries out library switches driven by account events, and deletes organisation libraries. Each
 * request gets a new generation number and writes its target to the pending setting on
 * m_persistChain. It is then held in m_pending while something is on air, or appended to
 * m_applyQueue. Each apply loads the registry, adds a missing record, activates the workspace and
 * clears the pending setting if it is still the newest request. Deletion checks its preconditions,
 * switches away from the library, checks again, deletes the rows in one transaction, then clears
 * backup and restore state and the collected media files.
 */
#include "core/library/library_selector.h"

#include "core/continue_on.h"
#include "core/library/library_data_operations.h"
#include "core/library/library_errors.h"

namespace tavix::core {

namespace {

// An already finished future; it seeds both chains and stands in for steps that have nothing to
// do.
QFuture<void> ready()
{
    return QtFuture::makeReadyFuture();
}

// Ends once step has: a failure is logged ({"error": ...}) and goes no
// further, so later steps chained on the result still run.
QFuture<void> logFailure(QObject *context, QFuture<void> step, const Logger &log)
{
    // The continuation catches every exception and does not rethrow, so the returned future
    // finishes normally even when step failed; a chain built from these futures keeps going.
    return continueOn(context, std::move(step), [log](QFuture<void> done) {
        try {
            done.waitForFinished();
        } catch (...) {
            if (log)
                log(errorLogLine(std::current_exception()));
        }
    });
}

} // namespace

// Both chains start as finished futures, so the first persist or apply chained onto them can start
// at once.
LibrarySelector::LibrarySelector(TavixDatabase *db, LibraryRegistryController *registry, OnAirMonitor *onAir,
                                 AccountService *account, QObject *parent, Logger log)
    : QObject(parent), m_db(db), m_registry(registry), m_onAir(onAir), m_account(account), m_log(std::move(log)),
      m_applyQueue(ready()), m_persistChain(ready())
{}

void LibrarySelector::start()
{
    if (m_started)
        return;
    m_started = true;
    // A null account or on-air monitor just means that source of switches is not followed.
    if (m_account)
        connect(m_account, &AccountService::accountEvent, this, &LibrarySelector::onAccountEvent);
    if (m_onAir)
        connect(m_onAir, &OnAirMonitor::anythingOnAirChanged, this, [this](bool onAir) {
            // Only the transition to "nothing on air" releases a deferred request; going on air
            // does nothing here.
            if (!onAir)
                applyPending();
        });
}

void LibrarySelector::onAccountEvent(AccountEvent event)
{
    switch (event) {
    case AccountEvent::signedIn: {
        // A missing session or missing organization gives an empty id, which then fails the
        // validity check, so no switch is requested.
        const auto session = m_account ? m_account->session() : std::nullopt;
        const QString organizationId = session ? session->organizationId.value_or(QString()) : QString();
        if (!isValidOrganizationId(organizationId))
            return;
        // The label is the display name with surrounding blanks removed, or the e-mail when that
        // leaves nothing.
        const QString name = session->displayName.trimmed();
        request(SwitchToChurchLibrary{organizationId, name.isEmpty() ? session->email : name});
        return;
    }
    case AccountEvent::signedOut:
        request(SwitchToComputerLibrary{});
        return;
    // A lost session keeps whatever library is active; only an explicit sign-out goes back to this
    // computer's library.
    case AccountEvent::sessionLost:
        return;
    }
}

void LibrarySelector::requestChurchLibrary(const QString &organizationId, const QString &label)
{
    if (!isValidOrganizationId(organizationId))
        return;
    request(SwitchToChurchLibrary{organizationId, label});
}

void LibrarySelector::request(const LibrarySwitch &target)
{
    // Raising m_generation at once makes every earlier request stale. For example, sign-in gets 1
    // and sign-out 2; when apply(1) runs, m_generation is 2, so it does nothing and only the
    // sign-out's library is activated.
    const Request r{++m_generation, target};
    // The target is written whether or not the switch is deferred, so the stored pending switch
    // always names the newest request.
    persist(target);
    if (onAir()) {
        setPending(r);
        return;
    }
    // A request made while nothing is on air supersedes any deferred one, so the deferred one is
    // dropped before queueing.
    setPending(std::nullopt);
    enqueue(r);
}

QFuture<void> LibrarySelector::persist(const std::optional<LibrarySwitch> &target)
{
    if (!m_db)
        return ready();
    TavixDatabase *db = m_db;
    // Each write is chained behind the previous one, so the pending setting ends with the last
    // value requested; a failed write is logged and the next still runs.
    m_persistChain =
        logFailure(this,
                   continueWithResult(this, m_persistChain,
                                      [db, target] { return LibraryRegistryStore(db).setPendingSwitch(target); })
                       .unwrap(),
                   m_log);
    return m_persistChain;
}

void LibrarySelector::enqueue(const Request &r)
{
    // apply is called only when the previous apply has ended, so two switches never interleave
    // their load, add and activate steps.
    m_applyQueue =
        logFailure(this, continueWithResult(this, m_applyQueue, [this, r] { return apply(r); }).unwrap(), m_log);
}

QFuture<void> LibrarySelector::apply(const Request &r)
{
    // Stale requests end here without touching the registry.
    if (r.generation != m_generation)
        return ready();
    return continueWithResult(
               this, m_registry->load(),
               [this, r] {
                   // The on-air check is repeated after each asynchronous step, because the
                   // outputs can go on air while the registry loads or the record is being added.
                   if (deferIfOnAir(r))
                       return ready();
                   const ResolvedLibrarySwitch resolved =
                       resolveLibrarySwitch(m_registry->state().records, r.target, m_db ? m_db->nowMs() : 0);
                   // Only a target with no registered record yields a record to add; otherwise the
                   // add step is skipped.
                   QFuture<void> added = resolved.recordToAdd ? m_registry->add(*resolved.recordToAdd) : ready();
                   const QString workspaceId = resolved.workspaceId;
                   return continueWithResult(this, added,
                                             [this, r, workspaceId] {
                                                 if (deferIfOnAir(r))
                                                     return ready();
                                                 // Activation is skipped when the target is already
                                                 // active, e.g. signing in again to the same
                                                 // organisation.
                                                 QFuture<void> activated =
                                                     m_registry->state().activeWorkspaceId != workspaceId
                                                         ? m_registry->activate(workspaceId)
                                                         : ready();
                                                 // The final write is part of the apply, so
                                                 // whenSettled() covers it.
                                                 return continueWithResult(this, activated,
                                                                           [this, r] {
                                                                               // Clearing the pending setting only for the newest
                                                                               // request keeps a newer request's stored target;
                                                                               // otherwise a restart would lose it.
                                                                               return r.generation == m_generation
                                                                                          ? persist(std::nullopt)
                                                                                          : ready();
                                                                           })
                                                     .unwrap();
                                             })
                       .unwrap();
               })
        .unwrap();
}

bool LibrarySelector::deferIfOnAir(const Request &r)
{
    if (!onAir())
        return false;
    // Only the newest request can become pending, and an already pending copy of it is not set
    // again, which avoids an extra switchPendingChanged.
    if (r.generation == m_generation && (!m_pending || m_pending->generation < r.generation))
        setPending(r);
    return true;
}

void LibrarySelector::setPending(const std::optional<Request> &r)
{
    // switchPendingChanged fires only when the pending state flips, not when one pending request
    // replaces another.
    const bool was = m_pending.has_value();
    m_pending = r;
    if (was != m_pending.has_value())
        emit switchPendingChanged(m_pending.has_value());
}

void LibrarySelector::applyPending()
{
    if (!m_pending)
        return;
    const Request r = *m_pending;
    // Clearing first lets a request that is deferred again during its apply become pending anew
    // through deferIfOnAir.
    setPending(std::nullopt);
    enqueue(r);
}

QFuture<void> LibrarySelector::whenSettled()
{
    // m_persistChain is read only after the applies end, so it includes the final pending-setting
    // write each apply issued.
    return continueWithResult(this, m_applyQueue, [this] { return m_persistChain; }).unwrap();
}

// ---- deletion -------------------------------------------------------------------

namespace {

QString refusalName(LibraryDeletionRefusal refusal)
{
    // Every value other than onAir maps to backupNotUpToDate.
    return refusal == LibraryDeletionRefusal::onAir ? QStringLiteral("onAir") : QStringLiteral("backupNotUpToDate");
}

} // namespace

// The message reads, for example, "LibraryDeletionRefused(LibraryDeletionRefusal.onAir)".
LibraryDeletionRefused::LibraryDeletionRefused(LibraryDeletionRefusal refusal)
    : std::runtime_error(
          (QStringLiteral("LibraryDeletionRefused(LibraryDeletionRefusal.") + refusalName(refusal) + u')')
              .toStdString()),
      m_refusal(refusal)
{}

LibraryDeletion::LibraryDeletion(TavixDatabase *db, LibraryRegistryController *registry, OnAirMonitor *onAir,
                                 BackupService *backup, RestoreService *restore, DeleteManagedFile deleteManagedFile,
                                 QObject *parent, Logger log)
    : QObject(parent), m_db(db), m_registry(registry), m_onAir(onAir), m_backup(backup), m_restore(restore),
      m_deleteManagedFile(std::move(deleteManagedFile)), m_log(std::move(log))
{}

bool LibraryDeletion::deletionAllowed(const QString &workspaceId) const
{
    // Without a backup service no library may ever be deleted.
    return m_backup && m_backup->deletionAllowed(workspaceId);
}

void LibraryDeletion::checkDeletable(const QString &workspaceId) const
{
    // The id is compared after trimming, so " org.default" is refused too.
    if (workspaceId.trimmed() == kComputerWorkspaceId)
        throw ArgumentError(QStringLiteral("workspaceId"), workspaceId,
                            QStringLiteral("The computer library cannot be deleted"));
    if (m_onAir && m_onAir->isAnythingOnAir())
        throw LibraryDeletionRefused(LibraryDeletionRefusal::onAir);
    if (!deletionAllowed(workspaceId))
        throw LibraryDeletionRefused(LibraryDeletionRefusal::backupNotUpToDate);
}

// Precondition errors come back as a failed future instead of a throw, so callers handle every
// failure in one place.
QFuture<void> LibraryDeletion::deleteChurchLibrary(const QString &workspaceId)
{
    try {
        checkDeletable(workspaceId);
    } catch (...) {
        return QtFuture::makeExceptionalFuture<void>(std::current_exception());
    }
    // Without a database the checks still run, but nothing is deleted.
    if (!m_db)
        return ready();
    TavixDatabase *db = m_db;
    // The registry is loaded first so that the active id it reports is current.
    const auto switchedAway = continueWithResult(this, m_registry->load(), [this, workspaceId] {
                                  return m_registry->state().activeWorkspaceId == workspaceId
                                             ? m_registry->activate(kComputerWorkspaceId)
                                             : ready();
                              }).unwrap();
    const auto deleted = continueWithResult(this, switchedAway, [this, db, workspaceId] {
                             // Both checks are repeated because the activation may not have taken
                             // effect, and the outputs or the backup may have changed while it
                             // ran.
                             if (m_registry->state().activeWorkspaceId == workspaceId)
                                 throw StateError(QStringLiteral("Library is still active; refusing to delete it"));
                             checkDeletable(workspaceId);
                             // The registered ids are collected before the delete and passed to
                             // deleteWorkspace.
                             QStringList knownIds;
                             for (const LibraryRecord &r : m_registry->state().records)
                                 knownIds.append(r.workspaceId);
                             const qint64 now = db->nowMs();
                             return db->run([workspaceId, knownIds, now](SqlConnection &c) {
                                 // The file paths are read before the transaction and deleted only
                                 // after it commits, so a failed transaction leaves every file in
                                 // place.
                                 const QStringList paths = library_data::mediaFilePathsOnlyIn(c, workspaceId);
                                 c.transaction([&] {
                                     library_data::deleteWorkspace(c, workspaceId, knownIds);
                                     library_registry::remove(c, workspaceId, now);
                                 });
                                 return paths;
                             });
                         }).unwrap();
    return continueWithResult(
               this, deleted,
               [this, workspaceId](const QStringList &paths) {
                   return continueWithResult(
                              this, m_registry->load(),
                              [this, workspaceId, paths] {
                                  // Each forget step is logged and swallowed, so the restore step
                                  // and the file deletion still run after a failure.
                                  const QFuture<void> backup = logFailure(
                                      this, m_backup ? m_backup->forgetLibrary(workspaceId) : ready(), m_log);
                                  const QFuture<void> restore = logFailure(
                                      this,
                                      continueWithResult(this, backup,
                                                         [this, workspaceId] {
                                                             return m_restore ? m_restore->forgetLibrary(workspaceId)
                                                                              : ready();
                                                         })
                                          .unwrap(),
                                      m_log);
                                  return continueWithResult(this, restore, [this, paths] {
                                      // An error on one file is logged, and the remaining paths
                                      // are still deleted.
                                      for (const QString &path : paths) {
                                          try {
                                              if (m_deleteManagedFile)
                                                  m_deleteManagedFile(path);
                                          } catch (...) {
                                              if (m_log)
                                                  m_log(errorLogLine(std::current_exception()));
                                          }
                                      }
                                  });
                              })
                       .unwrap();
               })
        .unwrap();
}

} // namespace tavix::core
