/*
 * Checks and normalises shortcut bindings for one command on one platform, and whole override
 * sets. validateCommandBindings normalises each binding, runs every check on it, and records
 * problems through a local lambda that also marks the binding refused. Only unrefused bindings
 * that are not duplicates are kept, and they are sorted at the end. validateOverrides removes
 * duplicate entries by a command-and-platform key and drops entries for unregistered commands. It
 * then passes each remaining entry to validateCommandBindings and tags that entry's issues with
 * its command id and platform.
 */
#include "commands/shortcut_binding_validator.h"

#include <QMap>
#include <QSet>
#include <algorithm>

namespace tavix::commands {

namespace {

using Code = ShortcutBindingValidationCode;

// modal first, global last.
int scopeRank(ShortcutScope scope)
{
    // Negating the precedence lets the ascending comparison in sortBindings put the
    // highest-precedence scope first.
    return -shortcutScopePrecedence(scope);
}

} // namespace

QString shortcutValidationMessage(ShortcutBindingValidationCode code, const QString &title,
                                  const ShortcutBinding &binding, ShortcutPlatform target)
{
    switch (code) {
    case Code::duplicateBinding:
        return QStringLiteral("Each command can only use one copy of the same shortcut per platform, scope, and "
                              "context.");
    case Code::disallowedContext:
        return QStringLiteral("%1 does not allow shortcuts in %2.").arg(title, commandContextLabel(binding.contextId));
    case Code::disallowedScope:
        return QStringLiteral("%1 does not allow shortcuts in %2.").arg(title, shortcutScopeLabel(binding.scope));
    case Code::duplicateOverrideEntry:
        return QStringLiteral("Only one override entry is allowed per command and platform.");
    case Code::missingContext:
        return QStringLiteral("%1 shortcuts must target a specific context.").arg(shortcutScopeLabel(binding.scope));
    case Code::modifierOnly:
        return QStringLiteral("Modifier-only shortcuts are not supported.");
    case Code::scopeContextMismatch:
        return QStringLiteral("%1 shortcuts cannot target %2.")
            .arg(shortcutScopeLabel(binding.scope), commandContextLabel(binding.contextId));
    case Code::unexpectedContext:
        return QStringLiteral("Global shortcuts cannot target a specific context.");
    case Code::unknownCommand:
        return QStringLiteral("The shortcut override references a command that is no longer registered.");
    case Code::unsupportedBinding:
        return QStringLiteral("This shortcut is malformed or unsupported. Capture it again before saving.");
    case Code::wrongPlatform:
        return QStringLiteral("Bindings for %1 cannot be saved with %2 metadata.")
            .arg(shortcutPlatformLabel(target), shortcutPlatformLabel(binding.platform));
    }
    // Reached only for a value outside the listed enumerators, which yields an empty message.
    return {};
}

ShortcutBinding ShortcutBindingValidator::normalizeBinding(const ShortcutBinding &binding, ShortcutPlatform platform)
{
    ShortcutBinding out = bindingNormalizedForPlatform(binding, platform);
    // Dropping the context of a global binding makes two global bindings that differ only in
    // context normalise alike, so they collide as duplicates later.
    if (out.scope == ShortcutScope::global)
        out.contextId.reset();
    return out;
}

QList<ShortcutBinding> ShortcutBindingValidator::sortBindings(QList<ShortcutBinding> bindings)
{
    // The stable sort leaves bindings that tie on all three keys in their input order. Keystrokes
    // compare as serialised strings by code unit. For an equal keystroke, a modal binding comes
    // before a global one.
    std::stable_sort(bindings.begin(), bindings.end(), [](const ShortcutBinding &a, const ShortcutBinding &b) {
        const QString ka = serializedKeystroke(a.keystroke), kb = serializedKeystroke(b.keystroke);
        if (ka != kb)
            return ka < kb;
        if (a.scope != b.scope)
            return scopeRank(a.scope) < scopeRank(b.scope);
        // A missing context counts as the empty string, so it sorts before any binding that has a
        // context.
        return a.contextId.value_or(QString()) < b.contextId.value_or(QString());
    });
    return bindings;
}

ShortcutBindingValidationResult
ShortcutBindingValidator::validateCommandBindings(const CommandDefinition &command, ShortcutPlatform platform,
                                                  const QList<ShortcutBinding> &bindings)
{
    ShortcutBindingValidationResult result;
    QSet<QString> seen;
    for (const ShortcutBinding &given : bindings) {
        // Every check except the platform check runs on the normalised binding, and the issue
        // records the normalised binding too.
        const ShortcutBinding b = normalizeBinding(given, platform);
        bool refused = false;
        const auto issue = [&](Code code) {
            // The platform in a wrongPlatform message is the binding's own.
            ShortcutBinding shown = b;
            shown.platform = given.platform;
            result.issues.append({code, shortcutValidationMessage(code, command.title, shown, platform),
                                  ShortcutBindingValidationSeverity::error, b});
            refused = true;
        };

        // A wrong platform does not stop the other checks, so one binding can collect several
        // issues.
        if (given.platform != platform)
            issue(Code::wrongPlatform);
        if (!isSupportedKeystroke(b.keystroke))
            issue(Code::unsupportedBinding);
        else if (isModifierOnlyKeystroke(b.keystroke))
            issue(Code::modifierOnly);
        if (!command.scopes.contains(b.scope))
            issue(Code::disallowedScope);
        if (b.scope != ShortcutScope::global) {
            if (!b.contextId) {
                issue(Code::missingContext);
                // Skipping here also skips the duplicate check. A binding without a context is
                // already refused by the lambda.
                continue;
            }
            if (!b.contextId->startsWith(shortcutScopeContextPrefix(b.scope)))
                issue(Code::scopeContextMismatch);
            if (!command.contextIds.contains(*b.contextId))
                issue(Code::disallowedContext);
        }
        // A refused binding never enters `seen`, so a later identical binding can still be
        // accepted.
        if (refused)
            continue;
        const QString identity = bindingIdentityKey(b);
        // The first binding with a given identity is accepted, and each later copy is reported and
        // dropped.
        if (seen.contains(identity)) {
            issue(Code::duplicateBinding);
            continue;
        }
        seen.insert(identity);
        result.bindings.append(b);
    }
    result.bindings = sortBindings(result.bindings);
    return result;
}

ShortcutOverridesValidationResult
ShortcutBindingValidator::validateOverrides(const QList<CommandDefinition> &commands,
                                            const KeyboardShortcutOverrides &overrides)
{
    QHash<QString, CommandDefinition> byId;
    // With repeated command ids the later definition replaces the earlier one.
    for (const CommandDefinition &c : commands)
        byId.insert(c.id, c);

    ShortcutOverridesValidationResult result;
    QMap<QString, KeyboardShortcutOverrideEntry> byKey; // sorted by key
    for (const KeyboardShortcutOverrideEntry &entry : overrides.entries) {
        // The key has the form "commandId:platformName". The QMap keeps keys ordered, and that
        // order is the order of the returned entries.
        const QString key = entry.commandId + u':' + shortcutPlatformName(entry.platform);
        // Each repeat is reported, and the insert below still replaces the stored entry, so the
        // last entry for a key is the one that is validated.
        if (byKey.contains(key))
            result.issues.append({entry.commandId,
                                  entry.platform,
                                  {Code::duplicateOverrideEntry,
                                   shortcutValidationMessage(Code::duplicateOverrideEntry, {}, {}, entry.platform),
                                   ShortcutBindingValidationSeverity::error, std::nullopt}});
        byKey.insert(key, entry);
    }
    for (const KeyboardShortcutOverrideEntry &entry : byKey) {
        const auto command = byId.constFind(entry.commandId);
        // An unregistered command's entry is reported and left out of the result entirely.
        if (command == byId.constEnd()) {
            result.issues.append(
                {entry.commandId,
                 entry.platform,
                 {Code::unknownCommand, shortcutValidationMessage(Code::unknownCommand, {}, {}, entry.platform),
                  ShortcutBindingValidationSeverity::error, std::nullopt}});
            continue;
        }
        const ShortcutBindingValidationResult checked =
            validateCommandBindings(*command, entry.platform, entry.bindings);
        for (const ShortcutBindingValidationIssue &issue : checked.issues)
            result.issues.append({entry.commandId, entry.platform, issue});
        // The entry is kept even when every binding was refused, and it then carries an empty
        // list.
        result.overrides.entries.append({entry.commandId, entry.platform, checked.bindings});
    }
    return result;
}

} // namespace tavix::commands
