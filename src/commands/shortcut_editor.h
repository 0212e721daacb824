#pragma once
// Judging a key before it is stored: what the keymap would look like if a
// command had given bindings (its validation and the conflicts it would
// create), taking one binding away, the safety of bare keys on live commands,
// and the outcome of recording one keystroke for a command:
//
//   Ds4RecordSaved     store these overrides now (maybe unchanged)
//   Ds4RecordWarning   store them only when the operator accepts the warning
//   Ds4RecordBlocked   the key cannot be used (one reason); nothing stored
//   Ds4RecordConflict  the key is used elsewhere: replace (take it from the
//                      others), keep both (only when every conflict is in
//                      another scope), or cancel
//
// ShortcutRecording is the recording of the keyboard shortcuts page as a
// state machine: a modifier alone keeps recording, Escape stops without a
// change, a blocked key shows its reason and recording goes on, a pending
// conflict or warning waits for a choice, and focus leaving the row drops it
// without storing anything.
//
// Everything here is pure computation over immutable values; storing the
// overrides is KeyboardShortcutsController::replaceOverrides.
//
// Threads: any thread.
#include "commands/shortcut_binding_validator.h"
#include "commands/shortcuts_service.h"

#include <variant>

namespace tavix::commands {

struct ShortcutEditorPreview {
    KeyboardShortcutOverrides overrides; // the candidate set
    ShortcutBindingValidationResult validation;
    QList<ShortcutConflictDetails> conflicts;
};

enum class ShortcutSafetyNoticeSeverity { warning, error };

struct ShortcutSafetyNotice {
    ShortcutSafetyNoticeSeverity severity;
    QString message;
    bool operator==(const ShortcutSafetyNotice &) const = default;
};

struct ShortcutSafetyAssessment {
    QList<ShortcutSafetyNotice> notices; // in binding order
    bool hasErrors() const;
};

class ShortcutEditorService {
public:
    // `overrides` is the set being edited (the user's changes to the active
    // preset); `baseOverrides` the preset's own differences from the catalogue.
    ShortcutEditorService(QList<CommandDefinition> commands, KeyboardShortcutOverrides overrides,
                          ShortcutPlatform platform, KeyboardShortcutOverrides baseOverrides);

    // The id must be registered.
    const CommandDefinition &command(const QString &commandId) const;
    QList<ShortcutBinding> bindingsForCommand(const QString &commandId) const;
    ShortcutEditorPreview previewBindings(const QList<ShortcutBinding> &bindings, const QString &commandId) const;
    KeyboardShortcutOverrides removeBindingFromCommand(const QString &commandId, const ShortcutBinding &binding) const;
    // Bare keys (no modifier): an error on a live-impact command, a warning on
    // a guarded one, nothing on a safe one.
    ShortcutSafetyAssessment assessBindings(const QList<ShortcutBinding> &bindings,
                                            const CommandDefinition &command) const;

private:
    QList<ShortcutBinding> baseline(const CommandDefinition &command) const;
    KeyboardShortcutOverrides withCommandBindings(const KeyboardShortcutOverrides &set,
                                                  const CommandDefinition &command,
                                                  const QList<ShortcutBinding> &bindings) const;

    QList<CommandDefinition> m_commands;
    QHash<QString, CommandDefinition> m_byId;
    KeyboardShortcutOverrides m_overrides;
    ShortcutPlatform m_platform;
    KeyboardShortcutOverrides m_base;
};

struct Ds4RecordSaved {
    KeyboardShortcutOverrides overrides;
};
struct Ds4RecordWarning {
    QString message;
    KeyboardShortcutOverrides overrides;
};
struct Ds4RecordBlocked {
    QString message;
};
struct Ds4RecordConflict {
    QList<ShortcutConflictDetails> conflicts;
    KeyboardShortcutOverrides replaceOverrides;
    std::optional<KeyboardShortcutOverrides> keepBothOverrides; // when every conflict is contextual
    std::optional<QString> warningMessage;
};
using Ds4RecordOutcome = std::variant<Ds4RecordSaved, Ds4RecordWarning, Ds4RecordBlocked, Ds4RecordConflict>;

// The command id must be one of `commands`.
Ds4RecordOutcome ds4RecordShortcut(const KeyboardShortcutOverrides &baseOverrides, const QString &commandId,
                                   const QList<CommandDefinition> &commands, const ShortcutKeystroke &keystroke,
                                   const KeyboardShortcutOverrides &overrides, ShortcutPlatform platform);

// The scope and context a recorded key receives: the template's (else the
// command's first default binding's on the platform); without either, global
// when the command allows it, else its lowest scope and first context (in
// text order).
ShortcutBinding ds4BindingFor(const CommandDefinition &command, ShortcutPlatform platform,
                              const ShortcutKeystroke &keystroke,
                              const std::optional<ShortcutBinding> &templateBinding);
// The shortcuts page's search: title, description and category, or a key
// label with spaces and plus signs ignored on both sides.
bool ds4ShortcutMatches(const CommandShortcutState &row, ShortcutPlatform platform, const QString &query);
// Modifier caps in the order control, alt, shift, meta, then the key.
QStringList ds4KeycapParts(const ShortcutKeystroke &keystroke, ShortcutPlatform platform);

class ShortcutRecording {
public:
    // What the keymap needs to judge a key, read when the key comes.
    struct Keymap {
        QList<CommandDefinition> commands;
        KeyboardShortcutOverrides overrides;     // the active preset's changes
        KeyboardShortcutOverrides baseOverrides; // the active preset's defaults
        ShortcutPlatform platform = kShortcutPlatform;
    };

    std::optional<QString> commandId() const { return m_commandId; }
    bool isRecording() const { return m_commandId.has_value(); }
    const std::optional<QString> &blockedMessage() const { return m_blocked; }
    const std::optional<Ds4RecordConflict> &pendingConflict() const { return m_conflict; }
    const std::optional<Ds4RecordWarning> &pendingWarning() const { return m_warning; }

    void start(const QString &commandId);
    // Stops and forgets whatever was pending: Cancel, Escape, focus leaving
    // the row, a preset switch, restoring defaults.
    void stop();
    // A key pressed while recording. Escape stops; a modifier alone or an
    // unsupported key is ignored. Answers the overrides to store now (the
    // recording has then stopped).
    std::optional<KeyboardShortcutOverrides> keyPressed(const ShortcutKeystroke &keystroke, const Keymap &keymap);
    // The pending conflict's or warning's choices; each stops recording and
    // answers what to store (none when that choice is not on offer).
    std::optional<KeyboardShortcutOverrides> keepBoth();
    std::optional<KeyboardShortcutOverrides> replace();
    std::optional<KeyboardShortcutOverrides> useAnyway();

private:
    void clearPending();

    std::optional<QString> m_commandId;
    std::optional<QString> m_blocked;
    std::optional<Ds4RecordConflict> m_conflict;
    std::optional<Ds4RecordWarning> m_warning;
};

} // namespace tavix::commands
