/*
 * Builds, for one platform, each registered command's effective bindings and the pairwise
 * conflicts between commands, then answers read-only queries from those tables. The constructor
 * runs in three steps. It dedupes commands into m_order and m_byId. It picks each command's
 * bindings from its override entry or from its platform defaults minus yielding ones. It then
 * pairs every binding with every later one to record conflicts on both sides. resolve narrows the
 * matches by keystroke, context, scope precedence and assignment. ShortcutKeymap swaps in a fresh
 * const service on each setOverrides and then emits changed.
 */
#include "commands/shortcuts_service.h"

#include <algorithm>

namespace tavix::commands {

namespace {

const QString kSideBarToggle = QStringLiteral("layout.toggleSideBar");

// A scoped binding applies only when its contextId equals the matching field of the snapshot; a
// scope value outside the enum falls through to false.
bool scopeApplies(const ShortcutBinding &binding, const core::CommandContextSnapshot &context)
{
    switch (binding.scope) {
    case ShortcutScope::global:
        return true;
    case ShortcutScope::activeWorkspace:
        return binding.contextId == context.workspaceContextId;
    case ShortcutScope::focusedPanel:
        return binding.contextId == context.focusedPanelId;
    case ShortcutScope::modal:
        return binding.contextId == context.modalContextId;
    }
    return false;
}

// Callers pass only equal-keystroke pairs from different commands. A workspace binding against a
// global one is contextual; two panel bindings with different contextIds give no conflict, since
// they never apply together; two global bindings are direct whatever their contextIds.
std::optional<ShortcutConflictKind> conflictKind(const ShortcutBinding &a, const ShortcutBinding &b)
{
    if (a.scope != b.scope)
        return ShortcutConflictKind::contextual;
    if (a.scope == ShortcutScope::global || a.contextId == b.contextId)
        return ShortcutConflictKind::direct;
    return std::nullopt;
}

} // namespace

ShortcutsService::ShortcutsService(QList<CommandDefinition> commands, KeyboardShortcutOverrides overrides,
                                   ShortcutPlatform platform, KeyboardShortcutOverrides activePresetDefaults,
                                   KeyboardShortcutOverrides activePresetOverrides, bool yieldMovedDefaults)
    : m_commands(std::move(commands)), m_overrides(std::move(overrides)), m_platform(platform),
      m_presetDefaults(std::move(activePresetDefaults)), m_presetOverrides(std::move(activePresetOverrides))
{
    // A repeated id keeps its first position in m_order, but its later definition replaces the
    // earlier one in m_byId.
    for (const CommandDefinition &c : m_commands) {
        if (!m_byId.contains(c.id))
            m_order.append(c.id);
        m_byId.insert(c.id, c);
    }

    // Keystrokes that an override entry of this platform gives to a command.
    QList<QPair<QString, ShortcutKeystroke>> assigned;
    // This includes each command's own entry; the a.first != commandId test in yields keeps a
    // command from yielding to itself.
    for (const auto &entry : m_overrides.entries)
        if (entry.platform == m_platform)
            for (const auto &b : entry.bindings)
                assigned.append({entry.commandId, b.keystroke});
    // With yieldMovedDefaults false, nothing yields. Example: if command A's entry holds Ctrl+K
    // and B still has a Ctrl+K default, B loses that default, but B's other defaults stay.
    const auto yields = [&](const QString &commandId, const ShortcutBinding &binding) {
        if (!yieldMovedDefaults || commandId == kSideBarToggle)
            return false;
        return std::any_of(assigned.begin(), assigned.end(),
                           [&](const auto &a) { return a.first != commandId && a.second == binding.keystroke; });
    };

    for (const QString &id : m_order) {
        // An entry replaces all defaults even when its binding list is empty, which leaves the
        // command unbound.
        if (const auto entry = m_overrides.entryFor(id, m_platform)) {
            m_effective.insert(id, entry->bindings);
            continue;
        }
        QList<ShortcutBinding> bindings;
        for (const ShortcutBinding &b : m_byId[id].defaultBindings)
            if (b.platform == m_platform && !yields(id, b))
                bindings.append(b);
        m_effective.insert(id, bindings);
    }

    // Flattening in registry order makes the conflict lists' order follow the registry. Each
    // unordered pair is visited once (j > i) and stored on both commands, with binding and
    // otherBinding swapped.
    QList<QPair<QString, ShortcutBinding>> pairs;
    for (const QString &id : m_order)
        for (const ShortcutBinding &b : m_effective[id])
            pairs.append({id, b});
    for (qsizetype i = 0; i < pairs.size(); ++i) {
        for (qsizetype j = i + 1; j < pairs.size(); ++j) {
            const auto &[firstId, first] = pairs[i];
            const auto &[secondId, second] = pairs[j];
            // Two bindings of one command on the same key are not a conflict.
            if (firstId == secondId || first.keystroke != second.keystroke)
                continue;
            const auto kind = conflictKind(first, second);
            if (!kind)
                continue;
            m_conflicts[firstId].append({*kind, secondId, first, second});
            m_conflicts[secondId].append({*kind, firstId, second, first});
        }
    }
}

ShortcutResolution ShortcutsService::resolve(const ShortcutKeystroke &keystroke,
                                             const core::CommandContextSnapshot &context) const
{
    QList<ShortcutMatch> matches;
    for (const QString &id : m_order)
        for (const ShortcutBinding &b : m_effective[id])
            if (b.keystroke == keystroke && scopeApplies(b, context))
                matches.append({id, b});
    if (matches.isEmpty())
        return {};

    // Keeps only the matches whose scope precedence equals the highest among them, so a key bound
    // both globally and in the active modal context resolves to the modal binding alone.
    int top = 0;
    for (const auto &m : matches)
        top = std::max(top, shortcutScopePrecedence(m.binding.scope));
    matches.removeIf([top](const ShortcutMatch &m) { return shortcutScopePrecedence(m.binding.scope) != top; });

    // A key assigned by a preset or the user wins over defaults that share it.
    const auto assigned = [this](const ShortcutMatch &m) {
        // True when the effective overrides hold an entry for the command on this platform,
        // whether it came from the preset base or from the user.
        return m_overrides.entryFor(m.commandId, m_platform).has_value();
    };
    const auto assignedCount = std::count_if(matches.begin(), matches.end(), assigned);
    // Filters only when assigned and unassigned matches are mixed; if all or none are assigned,
    // every remaining match stays.
    if (assignedCount > 0 && assignedCount < matches.size())
        matches.removeIf([&](const ShortcutMatch &m) { return !assigned(m); });

    // Several bindings of the same command still count as matched, and the first one in registry
    // order is returned.
    for (const auto &m : matches)
        if (m.commandId != matches.first().commandId)
            return {ShortcutResolutionStatus::ambiguous, std::nullopt};
    return {ShortcutResolutionStatus::matched, matches.first()};
}

QList<ShortcutBinding> ShortcutsService::bindingsForCommand(const QString &commandId) const
{
    return m_effective.value(commandId);
}

QList<ShortcutBinding> ShortcutsService::defaultBindingsForCommand(const QString &commandId) const
{
    // An unregistered id yields nothing, even if the preset base has an entry for it. Yielding is
    // not applied here, so this can list keys that bindingsForCommand lacks.
    const auto it = m_byId.constFind(commandId);
    if (it == m_byId.constEnd())
        return {};
    if (const auto entry = m_presetDefaults.entryFor(commandId, m_platform))
        return entry->bindings;
    QList<ShortcutBinding> out;
    for (const ShortcutBinding &b : it->defaultBindings)
        if (b.platform == m_platform)
            out.append(b);
    return out;
}

// Reads only the user's change set, while isDefaultBinding reads the effective set. So a command
// moved by the preset alone is neither customized nor default.
bool ShortcutsService::isCustomized(const QString &commandId) const
{
    return m_presetOverrides.entryFor(commandId, m_platform).has_value();
}

bool ShortcutsService::isDefaultBinding(const QString &commandId) const
{
    return !m_overrides.entryFor(commandId, m_platform).has_value();
}

CommandShortcutState ShortcutsService::commandState(const QString &commandId) const
{
    // An unregistered id gets a default-constructed CommandDefinition.
    return {m_byId.value(commandId), bindingsForCommand(commandId), isCustomized(commandId)};
}

QList<ShortcutConflict> ShortcutsService::conflictsForCommand(const QString &commandId) const
{
    return m_conflicts.value(commandId);
}

QList<ShortcutConflictDetails> ShortcutsService::conflictDetailsForCommand(const QString &commandId) const
{
    if (!m_byId.contains(commandId))
        return {};
    QList<ShortcutConflictDetails> out;
    for (const ShortcutConflict &c : m_conflicts.value(commandId))
        if (const auto it = m_byId.constFind(c.otherCommandId); it != m_byId.constEnd())
            out.append({c, *it});
    // Being a stable sort, it keeps construction order among conflicts that tie on all three keys.
    std::stable_sort(out.begin(), out.end(), [](const ShortcutConflictDetails &a, const ShortcutConflictDetails &b) {
        if (a.conflict.kind != b.conflict.kind)
            return a.conflict.kind == ShortcutConflictKind::direct;
        if (a.otherCommand.title != b.otherCommand.title)
            return a.otherCommand.title < b.otherCommand.title;
        return shortcutScopePrecedence(a.conflict.otherBinding.scope) <
               shortcutScopePrecedence(b.conflict.otherBinding.scope);
    });
    return out;
}

std::optional<QString> ShortcutsService::primaryLabelForCommand(const QString &commandId) const
{
    const QList<ShortcutBinding> bindings = m_effective.value(commandId);
    if (bindings.isEmpty())
        return std::nullopt;
    // The first binding is the first one in the override entry or in the catalogue order.
    return keystrokeDisplayLabel(bindings.first().keystroke, m_platform);
}

// Starts with no overrides, so keystrokes resolve against catalogue defaults before the first
// setOverrides.
ShortcutKeymap::ShortcutKeymap(QList<CommandDefinition> commands, ShortcutPlatform platform, QObject *parent)
    : QObject(parent), m_commands(std::move(commands)), m_platform(platform),
      m_service(std::make_shared<const ShortcutsService>(m_commands, KeyboardShortcutOverrides{}, m_platform))
{}

void ShortcutKeymap::setOverrides(const KeyboardShortcutOverrides &effective,
                                  const KeyboardShortcutOverrides &presetDefaults,
                                  const KeyboardShortcutOverrides &presetOverrides)
{
    // Callers that copied the previous shared_ptr keep a valid old service; only later calls to
    // service() see the new one.
    m_service =
        std::make_shared<const ShortcutsService>(m_commands, effective, m_platform, presetDefaults, presetOverrides);
    Q_EMIT changed();
}

} // namespace tavix::commands
