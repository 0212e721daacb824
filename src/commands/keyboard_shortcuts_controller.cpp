/*
 * Keeps one library's shortcut presets in normal form and turns every edit into a new store that
 * is normalized, applied to memory and written back. The free helpers canonicalize overrides by
 * dropping any entry that only repeats the layer beneath it: the catalogue default for a preset's
 * base, and the preset's base (or else the catalogue default) for the user's changes. The
 * controller loads once at construction. Every public edit goes through afterLoad, which waits for
 * that load and turns a throw into a failed future, then builds the next store and hands it to
 * save. save runs setFromStore, which derives the merged keymap and emits changed only when the
 * state differs.
 */
#include "commands/keyboard_shortcuts_controller.h"

#include "core/continue_on.h"
#include "core/database/tavix_database.h"
#include "core/log.h"
#include "core/settings/settings_keys.h"

#include <QRegularExpression>
#include <QSet>

namespace tavix::commands {

namespace {

// The type tag written by exportPresetJson, and required by importPresetJson of any file without a
// top-level "entries" key.
const QString kPresetFileType = QStringLiteral("tavix.shortcuts.preset");
// Name given to an import whose file has no usable name, which includes every bare override set.
const QString kImportedName = QStringLiteral("Imported Preset");

// Trims and turns each inner run of whitespace into one space, so "  Sunday   AM " becomes "Sunday
// AM". A name of only spaces becomes empty, which callers treat as missing.
QString collapsed(const QString &name)
{
    return name.simplified();
}

// Lowercases, turns each run of characters outside a-z and 0-9 into one dash, then strips dashes
// at both ends: "Sunday AM!" gives "sunday-am". Non-ASCII letters are replaced too, and a name
// with nothing left gives "preset".
QString slugOf(const QString &name)
{
    static const QRegularExpression other(QStringLiteral("[^a-z0-9]+"));
    static const QRegularExpression dashes(QStringLiteral("-+"));
    QString slug = name.toLower().replace(other, QStringLiteral("-")).replace(dashes, QStringLiteral("-"));
    while (slug.startsWith(u'-'))
        slug.remove(0, 1);
    while (slug.endsWith(u'-'))
        slug.chop(1);
    return slug.isEmpty() ? QStringLiteral("preset") : slug;
}

// A repeated id keeps its later definition, since QHash::insert replaces.
QHash<QString, CommandDefinition> indexed(const QList<CommandDefinition> &commands)
{
    QHash<QString, CommandDefinition> byId;
    for (const CommandDefinition &c : commands)
        byId.insert(c.id, c);
    return byId;
}

// The catalogue defaults of a command on a platform, in validated form.
QList<ShortcutBinding> defaultBindings(const QHash<QString, CommandDefinition> &byId, const QString &commandId,
                                       ShortcutPlatform platform)
{
    const auto it = byId.constFind(commandId);
    if (it == byId.constEnd())
        return {};
    // Normalized and sorted because callers compare this list with stored bindings by plain list
    // equality, where order and form count.
    QList<ShortcutBinding> out;
    for (const ShortcutBinding &b : it->defaultBindings)
        if (b.platform == platform)
            out.append(ShortcutBindingValidator::normalizeBinding(b, platform));
    return ShortcutBindingValidator::sortBindings(out);
}

KeyboardShortcutOverrides canonicalBaseOf(const KeyboardShortcutOverrides &base,
                                          const QHash<QString, CommandDefinition> &byId)
{
    KeyboardShortcutOverrides out;
    // A base entry is kept only where it differs from the catalogue. For example, an entry giving
    // a command on one platform exactly its catalogue bindings is dropped, and the command still
    // gets them from the catalogue.
    for (const auto &entry : base.entries)
        if (entry.bindings != defaultBindings(byId, entry.commandId, entry.platform))
            out = out.upsert(entry);
    return out;
}

KeyboardShortcutOverrides canonicalChangesOf(const KeyboardShortcutOverrides &changes,
                                             const KeyboardShortcutOverrides &presetBase,
                                             const QHash<QString, CommandDefinition> &byId)
{
    KeyboardShortcutOverrides out;
    // A change is measured against the preset's own base entry when there is one, else against the
    // catalogue default. So a change that restores the catalogue bindings over a differing base
    // entry is kept, while one equal to the base entry is dropped.
    for (const auto &entry : changes.entries) {
        const auto base = presetBase.entryFor(entry.commandId, entry.platform);
        const QList<ShortcutBinding> presetDefault =
            base ? base->bindings : defaultBindings(byId, entry.commandId, entry.platform);
        if (entry.bindings != presetDefault)
            out = out.upsert(entry);
    }
    return out;
}

std::optional<ShortcutPreset> presetById(const ShortcutPresetStore &store, const QString &id)
{
    // Shipped presets are searched first, so a user preset can never shadow a shipped id.
    for (const ShortcutPreset &p : shippedShortcutPresets())
        if (p.id == id)
            return p;
    return store.userPresetById(id);
}

QString firstIssueMessage(const ShortcutOverridesValidationResult &result)
{
    return result.issues.isEmpty() ? QString() : result.issues.first().issue.message;
}

// Carries a caught exception into a future, so afterLoad's callers see a failure rather than a
// throw.
template <class T> QFuture<T> failed(std::exception_ptr error)
{
    return QtFuture::makeExceptionalFuture<T>(std::move(error));
}

// Single-line JSON text, used in load to compare documents by content.
QString compact(const OJson &json)
{
    return QString::fromStdString(json.dump());
}

} // namespace

QList<ShortcutPreset> KeyboardShortcutsState::presets() const
{
    // newUserPresetId checks new ids against this whole list, shipped ids included.
    return shippedShortcutPresets() + presetStore.userPresets;
}

ShortcutPreset KeyboardShortcutsState::activePreset() const
{
    // An active id that names no preset falls back to the first shipped preset.
    return presetById(presetStore, presetStore.activePresetId).value_or(shippedShortcutPresets().first());
}

QString newUserPresetId(const QString &name, const QList<ShortcutPreset> &presets)
{
    QSet<QString> taken;
    for (const ShortcutPreset &p : presets)
        taken.insert(p.id);
    const QString base = QStringLiteral("user.") + slugOf(name);
    if (!taken.contains(base))
        return base;
    // The loop ends because only finitely many ids are taken. Numbering starts at 2: with
    // "user.sunday-am" and "user.sunday-am.2" taken, it answers "user.sunday-am.3".
    for (int n = 2;; ++n) {
        const QString id = QStringLiteral("%1.%2").arg(base).arg(n);
        if (!taken.contains(id))
            return id;
    }
}

ShortcutPresetStore normalizeShortcutPresetStore(const ShortcutPresetStore &store,
                                                 const QList<CommandDefinition> &commands)
{
    const QHash<QString, CommandDefinition> byId = indexed(commands);
    ShortcutPresetStore out;
    // A version below 1 is raised to 1.
    out.schemaVersion = std::max(1, store.schemaVersion);

    QSet<QString> seen;
    // User presets are rebuilt from id, name and base only. An entry is dropped when its trimmed
    // id or collapsed name is empty, when it reuses a shipped id, or when an earlier entry had the
    // same id, so the first one wins.
    for (const ShortcutPreset &stored : store.userPresets) {
        ShortcutPreset p;
        p.id = stored.id.trimmed();
        p.name = collapsed(stored.name);
        if (p.id.isEmpty() || p.name.isEmpty() || isShippedPresetId(p.id) || seen.contains(p.id))
            continue;
        seen.insert(p.id);
        // The base is validated, then stripped of entries equal to catalogue defaults.
        p.baseOverrides = canonicalBaseOf(
            ShortcutBindingValidator::validateOverrides(commands, stored.baseOverrides).overrides, byId);
        out = out.upsertUserPreset(p);
    }

    QSet<QString> seenChanges;
    // Change sets are looked up in the store being built, so those for presets dropped above or
    // for unknown ids are discarded. For a repeated preset id, only the first set counts.
    for (const ShortcutPresetOverridesEntry &entry : store.presetOverrides) {
        const std::optional<ShortcutPreset> preset = presetById(out, entry.presetId);
        if (!preset || seenChanges.contains(entry.presetId))
            continue;
        seenChanges.insert(entry.presetId);
        // Changes are compared with their preset's already normalized base, so a change the base
        // now holds disappears.
        const KeyboardShortcutOverrides changes =
            canonicalChangesOf(ShortcutBindingValidator::validateOverrides(commands, entry.overrides).overrides,
                               preset->baseOverrides, byId);
        out = out.setPresetOverrides(entry.presetId, changes);
    }

    // The active id survives only if it names a shipped preset or a user preset kept above.
    out.activePresetId = presetById(out, store.activePresetId) ? store.activePresetId : kDefaultPresetId;
    return out;
}

// ---- controller ----------------------------------------------------------------

KeyboardShortcutsController::KeyboardShortcutsController(core::TavixDatabase *database,
                                                         std::optional<QString> workspaceId,
                                                         QList<CommandDefinition> commands, QObject *parent)
    : QObject(parent), m_database(database), m_workspaceId(std::move(workspaceId)), m_commands(std::move(commands)),
      m_loaded(QtFuture::makeReadyFuture())
{
    // m_loaded starts as a ready future. So without a database or workspace id, load returns at
    // once and afterLoad runs edits immediately.
    load();
}

KeyboardShortcutsController::~KeyboardShortcutsController() = default;

KeyboardShortcutOverrides KeyboardShortcutsController::canonicalChanges(const QString &presetId,
                                                                        const KeyboardShortcutOverrides &changes) const
{
    // An unknown preset id canonicalizes against an empty base, that is, against catalogue
    // defaults alone.
    const std::optional<ShortcutPreset> preset = presetById(m_state.presetStore, presetId);
    return canonicalChangesOf(changes, preset ? preset->baseOverrides : KeyboardShortcutOverrides{},
                              indexed(m_commands));
}

KeyboardShortcutOverrides KeyboardShortcutsController::canonicalBase(const KeyboardShortcutOverrides &base) const
{
    return canonicalBaseOf(base, indexed(m_commands));
}

void KeyboardShortcutsController::setFromStore(const ShortcutPresetStore &store)
{
    KeyboardShortcutsState next;
    next.presetStore = store;
    // The active preset is resolved with activePreset's fallback, and the change set used is the
    // one stored under the resolved id.
    const ShortcutPreset preset = next.activePreset();
    const auto changes = store.overridesEntryForPreset(preset.id);
    next.activePresetDefaults = preset.baseOverrides;
    next.activePresetOverrides = changes ? changes->overrides : KeyboardShortcutOverrides{};
    next.overrides = mergeOverrides(next.activePresetDefaults, next.activePresetOverrides);
    // The state is derived entirely from the store, so an equal state means nothing visible
    // changed and no signal is emitted.
    if (next == m_state)
        return;
    m_state = std::move(next);
    Q_EMIT changed();
}

void KeyboardShortcutsController::load()
{
    // With nothing to read from, state stays as constructed and m_loaded stays ready.
    if (!m_database || !m_workspaceId)
        return;
    core::TavixDatabase *db = m_database;
    const QString workspace = *m_workspaceId;
    QFuture<ShortcutPresetStore> storeRead =
        db->readSettingsDocument<ShortcutPresetStore>(core::settings_keys::shortcutPresetStore, workspace);
    QFuture<KeyboardShortcutOverrides> legacyRead =
        db->readSettingsDocument<KeyboardShortcutOverrides>(core::settings_keys::keyboardShortcutOverrides, workspace);
    // Statements run in the order issued: when the second read is in, so is the first.
    m_loaded =
        core::continueOn(this, legacyRead, [this, storeRead, legacyRead](auto) {
            // Both documents are read into locals first, so a failure of either leaves the state
            // untouched. The error is logged, nothing is written, and the keymap stays at its
            // constructed defaults.
            ShortcutPresetStore stored;
            KeyboardShortcutOverrides legacy;
            try {
                stored = storeRead.result();
                legacy = legacyRead.result();
            } catch (const std::exception &e) {
                core::devLog(QStringLiteral("Keyboard shortcuts did not load: %1").arg(e.what()));
                return QtFuture::makeReadyFuture();
            }
            ShortcutPresetStore store = normalizeShortcutPresetStore(stored, m_commands);
            // Migration runs only for a store with no user presets and no change sets, so stored
            // changes are never overwritten by the older document.
            if (store.userPresets.isEmpty() && store.presetOverrides.isEmpty() && !legacy.isEmpty()) {
                // An older build kept only the overrides: they are the
                // user's changes to the default preset.
                const KeyboardShortcutOverrides valid =
                    ShortcutBindingValidator::validateOverrides(m_commands, legacy).overrides;
                // Changes are first compared with the catalogue alone. The second normalization
                // then compares them with the default preset's actual base and drops any that
                // repeat it.
                store = store.setPresetOverrides(kDefaultPresetId, canonicalChangesOf(valid, {}, indexed(m_commands)));
                store = normalizeShortcutPresetStore(store, m_commands);
            }
            setFromStore(store);
            // A write-back happens when normalization changed the stored store, or when the older
            // overrides document no longer matches the active preset's changes, as after a
            // migration. Returning save's future makes m_loaded end only after that write.
            if (compact(store.toJson()) != compact(stored.toJson()) ||
                compact(legacy.toJson()) != compact(m_state.activePresetOverrides.toJson()))
                return save(store);
            return QtFuture::makeReadyFuture();
        }).unwrap();
}

QFuture<void> KeyboardShortcutsController::save(const ShortcutPresetStore &store)
{
    // Every store that reaches memory or disk is normalized here, so callers may hand in
    // unnormalized stores.
    const ShortcutPresetStore normal = normalizeShortcutPresetStore(store, m_commands);
    // Memory is updated and changed is emitted before the writes start, and nothing reverts this
    // if a write fails.
    setFromStore(normal);
    // A destroyed database reads as null through the QPointer, so edits then stay in memory only.
    if (!m_database || !m_workspaceId)
        return QtFuture::makeReadyFuture();
    // This write's future is dropped. Callers get the second write's future, which relies on
    // statements running in the order issued.
    m_database->writeSettingsDocument(core::settings_keys::shortcutPresetStore, normal, m_workspaceId);
    return m_database->writeSettingsDocument(core::settings_keys::keyboardShortcutOverrides,
                                             m_state.activePresetOverrides, m_workspaceId);
}

template <class T> QFuture<T> KeyboardShortcutsController::afterLoad(std::function<QFuture<T>()> change)
{
    // Any throw from the edit becomes a failed future. Edits throw before calling save, so state
    // and storage stay untouched.
    auto guarded = [change = std::move(change)]() -> QFuture<T> {
        try {
            return change();
        } catch (...) {
            return failed<T>(std::current_exception());
        }
    };
    // Once loading has ended, the edit runs synchronously, so m_state already reflects it when the
    // call returns. Otherwise it is chained after m_loaded, and unwrap flattens the nested future.
    if (m_loaded.isFinished())
        return guarded();
    return core::continueOn(this, m_loaded, [guarded](QFuture<void>) { return guarded(); }).unwrap();
}

QFuture<void> KeyboardShortcutsController::replaceOverrides(const KeyboardShortcutOverrides &overrides)
{
    return afterLoad<void>([this, overrides] {
        // The whole set is validated, and any error rejects all of it, with the first issue's
        // message as the exception text.
        const ShortcutOverridesValidationResult checked =
            ShortcutBindingValidator::validateOverrides(m_commands, overrides);
        if (checked.hasErrors())
            throw ShortcutBindingValidationException(firstIssueMessage(checked));
        const QString active = m_state.activePreset().id;
        // Only the active preset's change set is replaced, canonicalized against that preset's
        // base; other presets' changes stay stored.
        return save(m_state.presetStore.setPresetOverrides(active, canonicalChanges(active, checked.overrides)));
    });
}

QFuture<void> KeyboardShortcutsController::setBindings(const QString &commandId, ShortcutPlatform platform,
                                                       const QList<ShortcutBinding> &bindings)
{
    return afterLoad<void>([this, commandId, platform, bindings] {
        // An unknown id is rejected with a message naming it.
        const QHash<QString, CommandDefinition> byId = indexed(m_commands);
        const auto command = byId.constFind(commandId);
        if (command == byId.constEnd())
            throw ShortcutBindingValidationException(
                QStringLiteral("Unknown command `%1` cannot be updated.").arg(commandId));
        const ShortcutBindingValidationResult checked =
            ShortcutBindingValidator::validateCommandBindings(*command, platform, bindings);
        if (checked.hasErrors())
            throw ShortcutBindingValidationException(checked.issues.first().message);
        // Bindings equal to what the preset already gives mean no change. If the active preset's
        // base binds a command to one shortcut and the user sets exactly that, the entry is
        // removed rather than stored.
        const auto base = m_state.activePresetDefaults.entryFor(commandId, platform);
        const QList<ShortcutBinding> presetDefault = base ? base->bindings : defaultBindings(byId, commandId, platform);
        const KeyboardShortcutOverrides changes =
            checked.bindings == presetDefault
                ? m_state.activePresetOverrides.remove(commandId, platform)
                : m_state.activePresetOverrides.upsert({commandId, platform, checked.bindings});
        // replaceOverrides revalidates and canonicalizes the whole set. Loading has ended by now,
        // so its own afterLoad runs at once.
        return replaceOverrides(changes);
    });
}

QFuture<void> KeyboardShortcutsController::resetCommand(const QString &commandId, ShortcutPlatform platform)
{
    return afterLoad<void>([this, commandId, platform] {
        // Removing the change makes the command fall back to the active preset's base entry, or
        // else to the catalogue.
        return replaceOverrides(m_state.activePresetOverrides.remove(commandId, platform));
    });
}

QFuture<void> KeyboardShortcutsController::resetActivePresetToDefaults()
{
    // An empty change set leaves the keymap equal to the active preset's base; replaceOverrides
    // already waits for loading.
    return replaceOverrides({});
}

QFuture<void> KeyboardShortcutsController::switchActivePreset(const QString &presetId)
{
    return afterLoad<void>([this, presetId] {
        ShortcutPresetStore store = m_state.presetStore;
        // Change sets of the preset left behind stay in the store, so switching back restores
        // them.
        store.activePresetId = presetById(store, presetId) ? presetId : kDefaultPresetId;
        return save(store);
    });
}

QFuture<QString> KeyboardShortcutsController::duplicateActivePreset(const QString &name)
{
    return afterLoad<QString>([this, name] {
        QString presetName = collapsed(name);
        if (presetName.isEmpty())
            presetName = m_state.activePreset().name + QStringLiteral(" Copy");
        const QString id = newUserPresetId(presetName, m_state.presets());
        // The new preset's base is the merged keymap and its changes are empty, so the keymap
        // stays the same. save then drops base entries equal to catalogue defaults.
        ShortcutPresetStore store = m_state.presetStore.upsertUserPreset({id, presetName, m_state.overrides, false});
        store = store.setPresetOverrides(id, {});
        store.activePresetId = id;
        // The id is computed before saving and handed on once the write ends.
        return save(store).then([id] { return id; });
    });
}

QFuture<void> KeyboardShortcutsController::renameUserPreset(const QString &presetId, const QString &name)
{
    return afterLoad<void>([this, presetId, name] {
        const QString presetName = collapsed(name);
        if (presetName.isEmpty())
            throw ShortcutPresetArgumentError(QStringLiteral("Preset name cannot be empty."));
        // A shipped id is not a user preset, so renaming one fails here. Only the name changes,
        // never the id.
        std::optional<ShortcutPreset> preset = m_state.presetStore.userPresetById(presetId);
        if (!preset)
            throw ShortcutPresetArgumentError(QStringLiteral("Only user presets can be renamed."));
        preset->name = presetName;
        return save(m_state.presetStore.upsertUserPreset(*preset));
    });
}

QFuture<void> KeyboardShortcutsController::deleteUserPreset(const QString &presetId)
{
    return afterLoad<void>([this, presetId] {
        if (!m_state.presetStore.userPresetById(presetId))
            throw ShortcutPresetArgumentError(QStringLiteral("Only user presets can be deleted."));
        ShortcutPresetStore store = m_state.presetStore.removeUserPreset(presetId);
        // Deleting the active preset makes the default id active.
        if (store.activePresetId == presetId)
            store.activePresetId = kDefaultPresetId;
        return save(store);
    });
}

QString KeyboardShortcutsController::exportPresetJson() const
{
    // Reads memory without waiting for the load. The merged keymap is exported, so the file
    // recreates the keymap without needing the source preset.
    const ShortcutPreset preset = m_state.activePreset();
    OJson payload = OJson::object();
    payload["name"] = preset.name;
    payload["sourcePresetId"] = preset.id;
    payload["overrides"] = m_state.overrides.toJson();
    OJson file = OJson::object();
    file["type"] = kPresetFileType;
    file["version"] = 1;
    file["preset"] = std::move(payload);
    return QString::fromUtf8(core::prettyJson(file));
}

QFuture<ShortcutPresetImportResult> KeyboardShortcutsController::importPresetJson(const QString &text)
{
    return afterLoad<ShortcutPresetImportResult>([this, text] {
        const std::optional<OJson> json = core::parseJson(text.toUtf8());
        if (!json)
            throw ShortcutFormatError(QStringLiteral("Shortcut preset file is not valid JSON."));
        if (!json->is_object())
            throw ShortcutFormatError(QStringLiteral("Shortcut preset file is not a JSON object."));

        QString name = kImportedName;
        KeyboardShortcutOverrides read;
        // A top-level "entries" key marks a bare override set. Type, version and name are not
        // checked, and the preset keeps the default import name.
        if (json->contains("entries")) {
            read = KeyboardShortcutOverrides::fromJson(*json);
        } else {
            const auto type = json->find("type");
            const QString typeText = type != json->end() && type->is_string() ? core::qs(*type).trimmed() : QString();
            // The type is compared after trimming, so surrounding spaces are accepted.
            if (typeText != kPresetFileType)
                throw ShortcutFormatError(
                    QStringLiteral("Unsupported preset file type. Expected `tavix.shortcuts.preset`."));
            const auto version = json->find("version");
            // An absent or null version passes. A number is truncated before the check, so 1.9
            // passes and 2 fails. A non-number such as the string "1" fails, and its JSON text
            // appears in the message.
            if (version != json->end() && !version->is_null()) {
                if (!version->is_number() || qint64(version->get<double>()) > 1)
                    throw ShortcutFormatError(QStringLiteral("Preset format version %1 is not supported by this build.")
                                                  .arg(version->is_number()
                                                           ? QString::number(qint64(version->get<double>()))
                                                           : QString::fromStdString(version->dump())));
            }
            const auto preset = json->find("preset");
            if (preset == json->end() || !preset->is_object())
                throw ShortcutFormatError(QStringLiteral("Preset file is missing `preset` payload."));
            // A missing or non-string name keeps the default. A string of only spaces collapses to
            // empty and is replaced below.
            if (const auto n = preset->find("name"); n != preset->end() && n->is_string())
                name = collapsed(core::qs(*n));
            const auto overrides = preset->find("overrides");
            if (overrides == preset->end() || !overrides->is_object())
                throw ShortcutFormatError(QStringLiteral("Preset file is missing `preset.overrides` payload."));
            read = KeyboardShortcutOverrides::fromJson(*overrides);
        }

        const QHash<QString, CommandDefinition> byId = indexed(m_commands);
        KeyboardShortcutOverrides kept;
        // Entries for commands this build lacks are skipped, but one invalid entry for a known
        // command fails the whole import before anything is saved.
        for (const KeyboardShortcutOverrideEntry &entry : read.entries) {
            const auto command = byId.constFind(entry.commandId);
            if (command == byId.constEnd())
                continue; // a command this build does not have
            const ShortcutBindingValidationResult checked =
                ShortcutBindingValidator::validateCommandBindings(*command, entry.platform, entry.bindings);
            if (checked.hasErrors())
                throw ShortcutBindingValidationException(checked.issues.first().message);
            kept = kept.upsert({entry.commandId, entry.platform, checked.bindings});
        }

        if (name.isEmpty())
            name = kImportedName;
        const QString id = newUserPresetId(name, m_state.presets());
        // The imported bindings become the new preset's base, minus entries equal to catalogue
        // defaults, with empty changes. The new preset becomes active, and no existing preset
        // changes.
        ShortcutPresetStore store = m_state.presetStore.upsertUserPreset({id, name, canonicalBase(kept), false});
        store = store.setPresetOverrides(id, {});
        store.activePresetId = id;
        return save(store).then([id] { return ShortcutPresetImportResult{id}; });
    });
}

} // namespace tavix::commands
