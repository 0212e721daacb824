/*
 * Loads one library's scripture settings document, and saves changes to it through a load gate.
 * The constructor starts the read, and finishLoading() runs whether the read succeeds or fails.
 * Until then, loaded() callers and save() calls are queued, each with its own promise. After the
 * load, every change is a function of the current settings. apply() runs it, publishes the new
 * state with changed(), then writes the document. Without a database, everything is applied in
 * memory only.
 */
#include "scripture/scripture_settings.h"

#include "core/continue_on.h"
#include "core/database/tavix_database.h"
#include "core/log.h"
#include "core/utils.h"

namespace tavix::scripture {

ScriptureSettings ScriptureSettings::fromJson(const OJson &json)
{
    ScriptureSettings s;
    // Any non-object document, such as an array or null, gives default settings.
    if (!json.is_object())
        return s;
    // Any value is read as its text form, trimmed; blank reads as none.
    s.defaultVersion = core::trimmedOrNone(core::jsonOptionalText(core::jsonField(json, "defaultVersion")));
    s.activeTemplateDeckId = core::trimmedOrNone(core::jsonOptionalText(core::jsonField(json, "activeTemplateDeckId")));
    // Each id is stored trimmed, and blank ids are skipped, so "  a " becomes "a".
    for (const QString &item : core::jsonStrings(json, "templateDeckIds"))
        if (const auto id = core::trimmedOrNone(item))
            s.templateDeckIds << *id;
    return s;
}

OJson ScriptureSettings::toJson() const
{
    OJson json = OJson::object();
    // An absent value is written as JSON null rather than being left out, so the document always
    // has all three keys.
    json["defaultVersion"] = defaultVersion ? OJson(defaultVersion->toStdString()) : OJson(nullptr);
    OJson ids = OJson::array();
    for (const QString &id : templateDeckIds)
        ids.push_back(id.toStdString());
    json["templateDeckIds"] = ids;
    json["activeTemplateDeckId"] = activeTemplateDeckId ? OJson(activeTemplateDeckId->toStdString()) : OJson(nullptr);
    return json;
}

ScriptureSettings ScriptureSettings::copyWith(const Changes &c) const
{
    // Fields the change does not mention keep their current values.
    ScriptureSettings s = *this;
    if (c.defaultVersion)
        s.defaultVersion = c.defaultVersion;
    if (c.templateDeckIds)
        s.templateDeckIds = *c.templateDeckIds;
    if (c.activeTemplateDeckId)
        s.activeTemplateDeckId = c.activeTemplateDeckId;
    // The clear flags are checked after the sets, which is why a clear wins over a value given in
    // the same change.
    if (c.clearDefaultVersion)
        s.defaultVersion.reset();
    if (c.clearActiveTemplate)
        s.activeTemplateDeckId.reset();
    return s;
}

ScriptureSettingsController::ScriptureSettingsController(core::TavixDatabase *db,
                                                         std::optional<QString> settingsWorkspaceId, QObject *parent)
    : QObject(parent), m_db(db), m_workspaceId(std::move(settingsWorkspaceId))
{
    // Without a database there is nothing to read, so the controller is loaded at once and later
    // saves apply immediately.
    if (!m_db) {
        m_loaded = true;
        return;
    }
    core::continueOn(this, m_db->readSettingsDocument<ScriptureSettings>(kScriptureSettingsKey, m_workspaceId),
                     [this](QFuture<ScriptureSettings> done) {
                         try {
                             // result() rethrows a read failure, which lands in the catch and
                             // leaves the default state in place.
                             setState({done.result()});
                         } catch (const std::exception &e) {
                             core::devLog(QStringLiteral("scripture settings could not be read: ") +
                                          QString::fromUtf8(e.what()));
                         }
                         // This runs after success and after failure alike, so waiters and queued
                         // saves are never left hanging.
                         finishLoading();
                     });
}

QFuture<void> ScriptureSettingsController::loaded()
{
    if (m_loaded)
        return QtFuture::makeReadyFuture();
    // The promise is started here and finished by finishLoading(), and the caller holds only its
    // future.
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    m_loadWaiters.append(promise);
    return promise->future();
}

void ScriptureSettingsController::finishLoading()
{
    // The flag is set before the queues are drained, so a save issued from a waiter's continuation
    // applies directly instead of being queued again.
    m_loaded = true;
    for (const auto &waiter : std::exchange(m_loadWaiters, {}))
        waiter->finish();
    // Queued changes run in call order, each on the result of the previous one. A failed write is
    // passed to that caller's promise as an exception.
    for (const PendingSave &pending : std::exchange(m_pendingSaves, {})) {
        apply(pending.change)
            .then([promise = pending.promise]() { promise->finish(); })
            .onFailed([promise = pending.promise](const std::exception &) {
                promise->setException(std::current_exception());
                promise->finish();
            });
    }
}

QFuture<void> ScriptureSettingsController::setDefaultVersion(const QString &version)
{
    const QString trimmed = version.trimmed();
    // The change reads the settings as they are when it is applied, not when this is called, so it
    // builds on a load that finishes later.
    return save([trimmed](const ScriptureSettings &s) {
        if (trimmed.isEmpty())
            return s.copyWith({.clearDefaultVersion = true});
        return s.copyWith({.defaultVersion = trimmed});
    });
}

QFuture<void> ScriptureSettingsController::setTemplates(const QStringList &templateDeckIds,
                                                        const std::optional<QString> &activeTemplateDeckId)
{
    // Both fields are replaced together. An absent active id resets the stored one.
    return save([templateDeckIds, activeTemplateDeckId](const ScriptureSettings &s) {
        ScriptureSettings next = s;
        next.templateDeckIds = templateDeckIds;
        next.activeTemplateDeckId = activeTemplateDeckId;
        return next;
    });
}

QFuture<void> ScriptureSettingsController::save(Change change)
{
    if (m_loaded)
        return apply(change);
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    m_pendingSaves.append({std::move(change), promise});
    return promise->future();
}

QFuture<void> ScriptureSettingsController::apply(const Change &change)
{
    // The state is updated and changed() emitted before the write starts, and a failed write does
    // not roll it back.
    const ScriptureSettings next = change(m_state.settings);
    setState({next});
    if (!m_db)
        return QtFuture::makeReadyFuture();
    return m_db->writeSettingsDocument(kScriptureSettingsKey, next, m_workspaceId);
}

void ScriptureSettingsController::setState(const ScriptureSettingsState &state)
{
    // An equal state emits nothing, so a change that alters nothing does not notify listeners.
    if (state == m_state)
        return;
    m_state = state;
    emit changed();
}

} // namespace tavix::scripture
