/*
 * Turns candidate bindings into previews, overrides and recording outcomes. ShortcutEditorService
 * holds the commands, the edited overrides, the preset's base overrides and the platform. Each
 * query builds a fresh ShortcutsService over the base and edited overrides merged.
 * ds4RecordShortcut builds such a service for one keystroke, then checks safety, validation and
 * conflicts in that order and returns one outcome. ShortcutRecording holds the command being
 * recorded and at most one pending blocked message, conflict or warning. It feeds each accepted
 * key to ds4RecordShortcut.
 */
#include "commands/shortcut_editor.h"

#include <QRegularExpression>
#include <algorithm>

namespace tavix::commands {

namespace {

QString squashed(const QString &text)
{
    // Lower-cases the text and removes whitespace and plus signs, so "Ctrl + K" becomes "ctrlk".
    static const QRegularExpression noise(QStringLiteral("[\\s+]"));
    return text.toLower().remove(noise);
}

} // namespace

bool ShortcutSafetyAssessment::hasErrors() const
{
    // Warnings alone do not count as errors.
    return std::any_of(notices.begin(), notices.end(),
                       [](const auto &n) { return n.severity == ShortcutSafetyNoticeSeverity::error; });
}

ShortcutEditorService::ShortcutEditorService(QList<CommandDefinition> commands, KeyboardShortcutOverrides overrides,
                                             ShortcutPlatform platform, KeyboardShortcutOverrides baseOverrides)
    : m_commands(std::move(commands)), m_overrides(std::move(overrides)), m_platform(platform),
      m_base(std::move(baseOverrides))
{
    for (const CommandDefinition &c : m_commands)
        m_byId.insert(c.id, c);
}

const CommandDefinition &ShortcutEditorService::command(const QString &commandId) const
{
    const auto it = m_byId.constFind(commandId);
    // Callers must pass a registered id, and the assertion checks this only in debug builds.
    Q_ASSERT(it != m_byId.constEnd());
    return *it;
}

QList<ShortcutBinding> ShortcutEditorService::bindingsForCommand(const QString &commandId) const
{
    // The effective bindings come from the preset's base overrides merged with the user's edits.
    const ShortcutsService service(m_commands, mergeOverrides(m_base, m_overrides), m_platform, m_base, m_overrides);
    return service.bindingsForCommand(commandId);
}

QList<ShortcutBinding> ShortcutEditorService::baseline(const CommandDefinition &command) const
{
    // The preset's own entry wins. Otherwise the baseline is the catalogue defaults for this
    // platform, normalised and sorted the same way validateCommandBindings returns bindings.
    if (const auto entry = m_base.entryFor(command.id, m_platform))
        return entry->bindings;
    QList<ShortcutBinding> defaults;
    for (const ShortcutBinding &b : command.defaultBindings)
        if (b.platform == m_platform)
            defaults.append(ShortcutBindingValidator::normalizeBinding(b, m_platform));
    return ShortcutBindingValidator::sortBindings(defaults);
}

KeyboardShortcutOverrides ShortcutEditorService::withCommandBindings(const KeyboardShortcutOverrides &set,
                                                                     const CommandDefinition &command,
                                                                     const QList<ShortcutBinding> &bindings) const
{
    const QList<ShortcutBinding> accepted =
        ShortcutBindingValidator::validateCommandBindings(command, m_platform, bindings).bindings;
    // Bindings equal to the baseline remove the entry instead of storing it, so the set keeps only
    // real differences. The list comparison depends on order.
    if (accepted == baseline(command))
        return set.remove(command.id, m_platform);
    return set.upsert({command.id, m_platform, accepted});
}

ShortcutEditorPreview ShortcutEditorService::previewBindings(const QList<ShortcutBinding> &bindings,
                                                             const QString &commandId) const
{
    const CommandDefinition &c = command(commandId);
    ShortcutEditorPreview preview;
    preview.validation = ShortcutBindingValidator::validateCommandBindings(c, m_platform, bindings);
    // Refused bindings never reach the candidate set, because only the validated list is applied.
    preview.overrides = withCommandBindings(m_overrides, c, preview.validation.bindings);
    // Conflicts are read from a service built over the candidate set, not over the stored
    // overrides.
    const ShortcutsService service(m_commands, mergeOverrides(m_base, preview.overrides), m_platform, m_base,
                                   preview.overrides, /*yieldMovedDefaults=*/false);
    preview.conflicts = service.conflictDetailsForCommand(commandId);
    return preview;
}

KeyboardShortcutOverrides ShortcutEditorService::removeBindingFromCommand(const QString &commandId,
                                                                          const ShortcutBinding &binding) const
{
    QList<ShortcutBinding> rest = bindingsForCommand(commandId);
    // Removes every equal copy. The remainder then goes through withCommandBindings, so the entry
    // disappears when the rest matches the baseline.
    rest.removeAll(binding);
    return withCommandBindings(m_overrides, command(commandId), rest);
}

ShortcutSafetyAssessment ShortcutEditorService::assessBindings(const QList<ShortcutBinding> &bindings,
                                                               const CommandDefinition &command) const
{
    ShortcutSafetyAssessment assessment;
    // A safe command gets no notices, whatever its keys.
    if (command.safetyLevel == core::CommandSafetyLevel::safe)
        return assessment;
    for (const ShortcutBinding &b : bindings) {
        // Any modifier makes a binding acceptable here. Only bare keys produce notices.
        if (hasModifier(b.keystroke))
            continue;
        const QString key = keystrokeDisplayLabel(b.keystroke, m_platform);
        // A live-impact command gets an error. Any other level that is not safe gets a warning.
        if (command.safetyLevel == core::CommandSafetyLevel::liveImpact)
            assessment.notices.append(
                {ShortcutSafetyNoticeSeverity::error,
                 QStringLiteral("%1 cannot be assigned because Live Impact commands require modifier keys.").arg(key)});
        else
            assessment.notices.append(
                {ShortcutSafetyNoticeSeverity::warning,
                 QStringLiteral("%1 is easy to trigger accidentally on a Guarded command. Prefer a more deliberate "
                                "shortcut.")
                     .arg(key)});
    }
    return assessment;
}

Ds4RecordOutcome ds4RecordShortcut(const KeyboardShortcutOverrides &baseOverrides, const QString &commandId,
                                   const QList<CommandDefinition> &commands, const ShortcutKeystroke &keystroke,
                                   const KeyboardShortcutOverrides &overrides, ShortcutPlatform platform)
{
    const ShortcutEditorService editor(commands, overrides, platform, baseOverrides);
    const CommandDefinition &command = editor.command(commandId);
    const QList<ShortcutBinding> effective = editor.bindingsForCommand(commandId);
    // If the command already has this keystroke, the outcome is a save with the overrides
    // unchanged, and nothing else is checked.
    for (const ShortcutBinding &b : effective)
        if (b.keystroke == keystroke)
            return Ds4RecordSaved{overrides};

    // The first effective binding serves as the template, so the new key takes its scope and
    // context.
    const ShortcutBinding added =
        ds4BindingFor(command, platform, keystroke,
                      effective.isEmpty() ? std::nullopt : std::optional<ShortcutBinding>(effective.first()));
    // With zero or one binding the new key replaces it. With two or more it is added, so [Ctrl+K]
    // becomes [new] but [Ctrl+K, F5] becomes [Ctrl+K, F5, new].
    QList<ShortcutBinding> proposed = effective.size() <= 1 ? QList<ShortcutBinding>{} : effective;
    proposed.append(added);

    // Only the new key is assessed. The first error blocks, and the first warning is carried
    // forward.
    const ShortcutSafetyAssessment safety = editor.assessBindings({added}, command);
    std::optional<QString> warning;
    for (const ShortcutSafetyNotice &n : safety.notices)
        if (n.severity == ShortcutSafetyNoticeSeverity::error)
            return Ds4RecordBlocked{n.message};
    if (!safety.notices.isEmpty())
        warning = safety.notices.first().message;

    const ShortcutEditorPreview preview = editor.previewBindings(proposed, commandId);
    // The whole proposed list is validated, so an issue on any kept binding also blocks, and only
    // the first message is shown.
    if (!preview.validation.issues.isEmpty())
        return Ds4RecordBlocked{preview.validation.issues.first().message};

    QList<ShortcutConflictDetails> kept;
    // Only conflicts on the recorded keystroke matter. Conflicts among the command's other
    // bindings are ignored.
    for (const ShortcutConflictDetails &d : preview.conflicts)
        if (d.conflict.binding.keystroke == keystroke)
            kept.append(d);
    if (kept.isEmpty()) {
        if (warning)
            return Ds4RecordWarning{*warning, preview.overrides};
        return Ds4RecordSaved{preview.overrides};
    }

    KeyboardShortcutOverrides replace = preview.overrides;
    // Each removal runs on the set left by the previous one, so taking the key from several
    // commands accumulates.
    for (const ShortcutConflictDetails &d : kept)
        replace = ShortcutEditorService(commands, replace, platform, baseOverrides)
                      .removeBindingFromCommand(d.conflict.otherCommandId, d.conflict.otherBinding);
    // Keeping both is offered only when every kept conflict is contextual. The list is not empty
    // at this point.
    const bool allContextual = std::all_of(kept.begin(), kept.end(), [](const ShortcutConflictDetails &d) {
        return d.conflict.kind == ShortcutConflictKind::contextual;
    });
    return Ds4RecordConflict{kept, replace,
                             allContextual ? std::optional<KeyboardShortcutOverrides>(preview.overrides) : std::nullopt,
                             warning};
}

ShortcutBinding ds4BindingFor(const CommandDefinition &command, ShortcutPlatform platform,
                              const ShortcutKeystroke &keystroke, const std::optional<ShortcutBinding> &templateBinding)
{
    std::optional<ShortcutBinding> model = templateBinding;
    // Without a template, the first default binding for the platform in list order supplies the
    // scope and context.
    if (!model)
        for (const ShortcutBinding &b : command.defaultBindings)
            if (b.platform == platform) {
                model = b;
                break;
            }
    if (model)
        return {platform, keystroke, model->scope, model->contextId};
    // A command that lists no scopes, or allows global, gets a global binding with no context.
    if (command.scopes.isEmpty() || command.scopes.contains(ShortcutScope::global))
        return {platform, keystroke, ShortcutScope::global, std::nullopt};
    // The lowest scope is chosen by the enum's integer value.
    const ShortcutScope scope =
        *std::min_element(command.scopes.begin(), command.scopes.end(), [](auto a, auto b) { return int(a) < int(b); });
    // Contexts are sorted as text and the first is used. A command with no contexts gets none.
    QStringList contexts(command.contextIds.begin(), command.contextIds.end());
    contexts.sort();
    return {platform, keystroke, scope, contexts.isEmpty() ? std::nullopt : std::optional<QString>(contexts.first())};
}

bool ds4ShortcutMatches(const CommandShortcutState &row, ShortcutPlatform platform, const QString &query)
{
    const QString q = query.trimmed().toLower();
    // A blank query matches every row.
    if (q.isEmpty())
        return true;
    // Title, description and category are joined with spaces, so "play media" can match a title of
    // "Play" and a category of "Media".
    const QString text =
        QStringList{row.command.title, row.command.description, row.command.category}.join(u' ').toLower();
    if (text.contains(q))
        return true;
    // The query and each key label are both squashed, so "ctrl + k" matches any label that
    // squashes to "ctrlk".
    const QString key = squashed(q);
    return std::any_of(row.bindings.begin(), row.bindings.end(), [&](const ShortcutBinding &b) {
        return squashed(keystrokeDisplayLabel(b.keystroke, platform)).contains(key);
    });
}

QStringList ds4KeycapParts(const ShortcutKeystroke &keystroke, ShortcutPlatform platform)
{
    // macOS shows modifier symbols, and other platforms show modifier names.
    const bool mac = platform == ShortcutPlatform::macos;
    QStringList parts;
    if (keystroke.control)
        parts << (mac ? QStringLiteral("⌃") : QStringLiteral("Ctrl"));
    if (keystroke.alt)
        parts << (mac ? QStringLiteral("⌥") : QStringLiteral("Alt"));
    if (keystroke.shift)
        parts << (mac ? QStringLiteral("⇧") : QStringLiteral("Shift"));
    if (keystroke.meta)
        parts << (mac ? QStringLiteral("⌘") : QStringLiteral("Super"));
    // The key's label is built from its key id alone, so its modifiers are not repeated after the
    // caps.
    parts << keystrokeDisplayLabel({keystroke.keyId}, platform);
    return parts;
}

// ---- recording ------------------------------------------------------------------

void ShortcutRecording::clearPending()
{
    // Clears all three so that at most one pending result is ever set.
    m_blocked.reset();
    m_conflict.reset();
    m_warning.reset();
}

void ShortcutRecording::start(const QString &commandId)
{
    // Starting a recording drops anything left pending from an earlier command.
    clearPending();
    m_commandId = commandId;
}

void ShortcutRecording::stop()
{
    clearPending();
    m_commandId.reset();
}

std::optional<KeyboardShortcutOverrides> ShortcutRecording::keyPressed(const ShortcutKeystroke &keystroke,
                                                                       const Keymap &keymap)
{
    if (!m_commandId)
        return std::nullopt;
    // Only a bare Escape stops the recording. Escape with a modifier is judged like any other key.
    if (keystroke.keyId == QLatin1String("escape") && !hasModifier(keystroke)) {
        stop();
        return std::nullopt;
    }
    // Ignored keys leave the recording and any pending result untouched.
    if (isModifierOnlyKeystroke(keystroke) || !isSupportedKeystroke(keystroke))
        return std::nullopt;
    const bool known = std::any_of(keymap.commands.begin(), keymap.commands.end(),
                                   [&](const CommandDefinition &c) { return c.id == *m_commandId; });
    // If the command has vanished from the keymap, the recording stops without a change.
    if (!known) {
        stop();
        return std::nullopt;
    }
    const Ds4RecordOutcome outcome = ds4RecordShortcut(keymap.baseOverrides, *m_commandId, keymap.commands, keystroke,
                                                       keymap.overrides, keymap.platform);
    // A new outcome replaces whatever was pending from the previous key.
    clearPending();
    if (const auto *saved = std::get_if<Ds4RecordSaved>(&outcome)) {
        stop();
        return saved->overrides;
    }
    // Blocked, conflict and warning outcomes stay pending while the recording continues.
    if (const auto *blocked = std::get_if<Ds4RecordBlocked>(&outcome))
        m_blocked = blocked->message;
    else if (const auto *conflict = std::get_if<Ds4RecordConflict>(&outcome))
        m_conflict = *conflict;
    else if (const auto *warning = std::get_if<Ds4RecordWarning>(&outcome))
        m_warning = *warning;
    return std::nullopt;
}

std::optional<KeyboardShortcutOverrides> ShortcutRecording::keepBoth()
{
    // Without a pending conflict that offers keep-both, nothing is returned and the recording
    // continues.
    const std::optional<KeyboardShortcutOverrides> chosen =
        m_conflict ? m_conflict->keepBothOverrides : std::optional<KeyboardShortcutOverrides>();
    if (chosen)
        stop();
    return chosen;
}

std::optional<KeyboardShortcutOverrides> ShortcutRecording::replace()
{
    // Replacing needs a pending conflict. Otherwise nothing happens.
    if (!m_conflict)
        return std::nullopt;
    const KeyboardShortcutOverrides chosen = m_conflict->replaceOverrides;
    stop();
    return chosen;
}

std::optional<KeyboardShortcutOverrides> ShortcutRecording::useAnyway()
{
    // Using anyway needs a pending warning outcome. Otherwise nothing happens.
    if (!m_warning)
        return std::nullopt;
    const KeyboardShortcutOverrides chosen = m_warning->overrides;
    stop();
    return chosen;
}

} // namespace tavix::commands
