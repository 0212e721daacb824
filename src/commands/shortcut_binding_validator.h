#pragma once
// ShortcutBindingValidator decides whether bindings may be stored for one
// command on one platform, and whether a whole override set is sound. It
// normalises what it accepts (key id trimmed and lower-cased, context trimmed,
// no context on a global binding), returns the accepted bindings in a fixed
// order, and reports every problem as an issue with a code and a sentence for
// the operator. It never throws; callers that must refuse a change on error
// use hasErrors() and throw ShortcutBindingValidationException with the first
// issue's message.
//
// Checks of one binding, in order (a binding collects every issue that
// applies; it is accepted only without any):
//   wrongPlatform        its platform is not the one validated for
//   unsupportedBinding   key id empty or "unknown"  (else)
//   modifierOnly         key is a modifier key
//   disallowedScope      the command does not allow its scope
//   missingContext       a non-global binding without context (nothing else
//                        is checked after it)
//   scopeContextMismatch the context lacks the scope's prefix ("workspace.",
//                        "panel.", "modal.")
//   disallowedContext    the command does not list the context
//   duplicateBinding     same identity as a binding already accepted
// unexpectedContext (a context on a global binding) is never reported:
// normalisation drops such a context first.
//
// Order of accepted bindings: serialised keystroke, then modal, focused
// panel, workspace, global, then context id (all by code units).
//
// Threads: pure functions, any thread.
#include "commands/shortcut_model.h"

namespace tavix::commands {

enum class ShortcutBindingValidationCode {
    duplicateBinding,
    disallowedContext,
    disallowedScope,
    duplicateOverrideEntry,
    missingContext,
    modifierOnly,
    scopeContextMismatch,
    unexpectedContext,
    unknownCommand,
    unsupportedBinding,
    wrongPlatform,
};

enum class ShortcutBindingValidationSeverity { error };

struct ShortcutBindingValidationIssue {
    ShortcutBindingValidationCode code;
    QString message;
    ShortcutBindingValidationSeverity severity = ShortcutBindingValidationSeverity::error;
    // The normalised binding; none for duplicateOverrideEntry and unknownCommand.
    std::optional<ShortcutBinding> binding;
    bool operator==(const ShortcutBindingValidationIssue &) const = default;
};

struct ShortcutBindingValidationResult {
    QList<ShortcutBinding> bindings; // accepted, normalised, sorted
    QList<ShortcutBindingValidationIssue> issues;
    bool hasErrors() const { return !issues.isEmpty(); }
};

// One issue of one override entry (or about the entry itself).
struct ShortcutOverrideValidationIssue {
    QString commandId;
    ShortcutPlatform platform = ShortcutPlatform::windows;
    ShortcutBindingValidationIssue issue;
};

struct ShortcutOverridesValidationResult {
    KeyboardShortcutOverrides overrides; // one normalised entry per known command and platform
    QList<ShortcutOverrideValidationIssue> issues;
    bool hasErrors() const { return !issues.isEmpty(); }
};

// Thrown by callers that refuse a change (never by the validator).
class ShortcutBindingValidationException : public core::UserFacingError {
public:
    using core::UserFacingError::UserFacingError;
};

// The sentence of a code: {title} the command's title, the scope, context
// and platforms those of `binding`, the platform validated for `target`.
QString shortcutValidationMessage(ShortcutBindingValidationCode code, const QString &title,
                                  const ShortcutBinding &binding, ShortcutPlatform target);

class ShortcutBindingValidator {
public:
    // Normalised for the platform; a global binding loses its context.
    static ShortcutBinding normalizeBinding(const ShortcutBinding &binding, ShortcutPlatform platform);
    static QList<ShortcutBinding> sortBindings(QList<ShortcutBinding> bindings);

    static ShortcutBindingValidationResult validateCommandBindings(const CommandDefinition &command,
                                                                   ShortcutPlatform platform,
                                                                   const QList<ShortcutBinding> &bindings);
    // Entries keyed by command id and platform: a second entry for a key is a
    // duplicateOverrideEntry and replaces the first; an unregistered command
    // is an unknownCommand and its entry is dropped; an entry whose bindings
    // were all refused stays with none. Entries come back in key order.
    static ShortcutOverridesValidationResult validateOverrides(const QList<CommandDefinition> &commands,
                                                               const KeyboardShortcutOverrides &overrides);
};

} // namespace tavix::commands
