/*
 * Tests the shortcut recording and editing rules against the command catalogue that
 * CommandPaletteModule registers. Small helpers build Windows keystrokes and bindings from
 * serialized text, and read one command's stored keys back as serialized strings.
 * ds4RecordShortcut is called with a preset base, a command id, the catalogue, a keystroke and the
 * current overrides, and it returns one of four outcome kinds: saved, warning, blocked or
 * conflict. The same calls are then repeated on top of a shipped preset's base overrides, next to
 * ShortcutEditorService queries, search matching, keycap labels and the ShortcutRecording state
 * machine that wraps these outcomes.
 */
#include "commands/command_catalogue.h"
#include "commands/shortcut_editor.h"

#include <gtest/gtest.h>

using namespace tavix;
using namespace tavix::commands;
using core::ShortcutPlatform;
using core::ShortcutScope;

namespace {

// Registers a module built with a default CommandEnvironment into a fresh registry and returns its
// commands. Every test gets the same built-in keys this way, for example ctrl+j for
// layout.togglePanel and arrowright plus pagedown for presentation.nextSlide.
QList<CommandDefinition> catalogue()
{
    CommandPaletteModule module{CommandEnvironment{}};
    core::ModuleRegistry registry;
    module.registerCommands(registry);
    return registry.commands();
}

ShortcutKeystroke keys(const char *serialized)
{
    return keystrokeFromSerialized(QString::fromLatin1(serialized));
}

ShortcutBinding binding(const char *k, ShortcutScope scope = ShortcutScope::global,
                        std::optional<QString> context = std::nullopt)
{
    // Each binding is for Windows, the same platform every call below passes. Stored and expected
    // bindings can therefore be compared with ==.
    return {ShortcutPlatform::windows, keys(k), scope, std::move(context)};
}

QStringList serialized(const QList<ShortcutBinding> &bindings)
{
    QStringList out;
    for (const auto &b : bindings)
        out << serializedKeystroke(b.keystroke);
    return out;
}

std::optional<QStringList> entryKeys(const KeyboardShortcutOverrides &set, const char *id)
{
    // An absent entry gives nullopt, while an entry whose binding list is empty gives an empty
    // list. Tests use this to tell "no override" apart from "override that strips every key".
    const auto e = set.entryFor(QString::fromLatin1(id), ShortcutPlatform::windows);
    return e ? std::optional(serialized(e->bindings)) : std::nullopt;
}

TEST(ShortcutRecord, Outcomes)
{
    const QList<CommandDefinition> commands = catalogue();
    // Starting overrides in which layout.togglePanel already holds ctrl+f10. Cases use it to check
    // whether a record leaves the set unchanged or drops this entry.
    const auto changed =
        KeyboardShortcutOverrides{}.upsert({"layout.togglePanel", ShortcutPlatform::windows, {binding("ctrl+f10")}});

    // The enumerators must stay in the same order as the alternatives of Ds4RecordOutcome, because
    // the loop compares outcome.index() with the enumerator as an int.
    enum Kind { saved, warning, blocked, conflict };
    const struct {
        const char *name;
        const char *command;
        const char *keys;
        KeyboardShortcutOverrides overrides;
        Kind kind;
        const char *message; // warning, blocked, or the conflict's warning
        // Left empty where the outcome kind and message are the whole check; the loop skips an
        // empty function.
        std::function<void(const Ds4RecordOutcome &)> check;
    } cases[] = {
        {"a key the command already has", "presentation.nextSlide", "pagedown", changed, saved, "",
         [&](const auto &o) { EXPECT_EQ(std::get<Ds4RecordSaved>(o).overrides, changed); }},
        {"a command without keys gets one",
         "layout.focusPanel",
         "ctrl+f11",
         {},
         saved,
         "",
         [](const auto &o) {
             EXPECT_EQ(entryKeys(std::get<Ds4RecordSaved>(o).overrides, "layout.focusPanel"), QStringList{"ctrl+f11"});
         }},
        {"a command with one key has it replaced",
         "layout.togglePanel",
         "ctrl+f11",
         {},
         saved,
         "",
         [](const auto &o) {
             // A command with exactly one key has it replaced rather than added to, so ctrl+j
             // gives way to ctrl+f11.
             EXPECT_EQ(entryKeys(std::get<Ds4RecordSaved>(o).overrides, "layout.togglePanel"), QStringList{"ctrl+f11"});
         }},
        {"a command with two keys gains a third",
         "presentation.nextSlide",
         "ctrl+f11",
         {},
         saved,
         "",
         [](const auto &o) {
             // Here the recorded key is added instead. The expected list follows serialized-text
             // order, not the order of recording.
             EXPECT_EQ(entryKeys(std::get<Ds4RecordSaved>(o).overrides, "presentation.nextSlide"),
                       (QStringList{"arrowright", "ctrl+f11", "pagedown"}));
         }},
        {"back to the built-in key removes the entry", "layout.togglePanel", "ctrl+j", changed, saved, "",
         [](const auto &o) { EXPECT_TRUE(std::get<Ds4RecordSaved>(o).overrides.isEmpty()); }},
        {"a bare key on a live-impact command",
         "presentation.goLive",
         "g",
         {},
         blocked,
         "G cannot be assigned because Live Impact commands require modifier keys.",
         {}},
        {"a bare key on a guarded command",
         "presentation.clearProps",
         "y",
         {},
         warning,
         "Y is easy to trigger accidentally on a Guarded command. Prefer a more deliberate shortcut.",
         [](const auto &o) {
             // A warning outcome still carries the overrides that would be stored, so the caller
             // can save them if the user accepts.
             EXPECT_EQ(entryKeys(std::get<Ds4RecordWarning>(o).overrides, "presentation.clearProps"), QStringList{"y"});
         }},
        {"Shift alone",
         "layout.togglePanel",
         "shift+shift",
         {},
         blocked,
         "Modifier-only shortcuts are not supported.",
         {}},
        {"a key of another command in the same scope",
         "layout.togglePanel",
         "ctrl+k",
         {},
         conflict,
         "",
         [](const auto &o) {
             // A same-scope conflict offers no keep-both choice. Replacing gives togglePanel
             // ctrl+k and leaves quickOpen.show with an entry whose list is empty, not with no
             // entry.
             const auto &c = std::get<Ds4RecordConflict>(o);
             ASSERT_EQ(c.conflicts.size(), 1);
             EXPECT_EQ(c.conflicts[0].otherCommand.id, "quickOpen.show");
             EXPECT_FALSE(c.keepBothOverrides);
             EXPECT_EQ(entryKeys(c.replaceOverrides, "layout.togglePanel"), QStringList{"ctrl+k"});
             EXPECT_EQ(entryKeys(c.replaceOverrides, "quickOpen.show"), QStringList{});
         }},
        {"a key used only in the modal scope",
         "layout.togglePanel",
         "escape",
         {},
         conflict,
         "",
         [](const auto &o) {
             // escape is held only in the modal scope, so the first conflict is contextual and
             // keep-both is offered. Keep-both adds no entry for modal.close, while replace strips
             // its keys.
             const auto &c = std::get<Ds4RecordConflict>(o);
             ASSERT_EQ(c.conflicts.size(), 2);
             EXPECT_EQ(c.conflicts[0].conflict.kind, ShortcutConflictKind::contextual);
             ASSERT_TRUE(c.keepBothOverrides);
             EXPECT_FALSE(c.keepBothOverrides->entryFor("modal.close", ShortcutPlatform::windows));
             EXPECT_EQ(entryKeys(c.replaceOverrides, "modal.close"), QStringList{});
         }},
        {"replacing takes only the conflicting key",
         "layout.togglePanel",
         "pagedown",
         {},
         conflict,
         "",
         [](const auto &o) {
             // nextSlide holds arrowright and pagedown; replacing takes only pagedown, so
             // arrowright remains.
             EXPECT_EQ(entryKeys(std::get<Ds4RecordConflict>(o).replaceOverrides, "presentation.nextSlide"),
                       QStringList{"arrowright"});
         }},
        {"a guarded bare key that conflicts keeps its warning",
         "presentation.clearProps",
         "b",
         {},
         conflict,
         "B is easy to trigger accidentally on a Guarded command. Prefer a more deliberate shortcut.",
         {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The preset base is empty here, so built-in keys are the defaults and the case's
        // overrides are the starting user set.
        const Ds4RecordOutcome outcome = ds4RecordShortcut({}, QString::fromLatin1(c.command), commands, keys(c.keys),
                                                           c.overrides, ShortcutPlatform::windows);
        // ASSERT rather than EXPECT so that a wrong kind stops the case before std::get in check
        // throws bad_variant_access.
        ASSERT_EQ(int(outcome.index()), int(c.kind));
        if (const auto *w = std::get_if<Ds4RecordWarning>(&outcome)) {
            EXPECT_EQ(w->message, c.message);
        }
        if (const auto *b = std::get_if<Ds4RecordBlocked>(&outcome)) {
            EXPECT_EQ(b->message, c.message);
        }
        if (const auto *k = std::get_if<Ds4RecordConflict>(&outcome)) {
            // A conflict with no warning reads as the empty string, which matches the "" in most
            // conflict cases.
            EXPECT_EQ(k->warningMessage.value_or(QString()), c.message);
        }
        if (c.check)
            c.check(outcome);
    }
}

TEST(ShortcutRecord, OnTopOfAPresetsKeys)
{
    const QList<CommandDefinition> commands = catalogue();
    // Base overrides of the second shipped preset; later records and edits are judged against them
    // instead of the built-in keys.
    const KeyboardShortcutOverrides compact = shippedShortcutPresets()[1].baseOverrides;
    // Under Operator Compact, K steps slides; recording its built-in key again stores nothing.
    const Ds4RecordOutcome same =
        ds4RecordShortcut(compact, "presentation.nextSlide", commands, keys("k"), {}, ShortcutPlatform::windows);
    // k is already the effective default under this base, so recording it again leaves the user
    // overrides empty.
    EXPECT_TRUE(std::get<Ds4RecordSaved>(same).overrides.isEmpty());

    // Empty user overrides on top of the compact base, so each query reflects the preset's keys,
    // for example ctrl+l for goLive.
    const ShortcutEditorService editor(commands, {}, ShortcutPlatform::windows, compact);
    EXPECT_EQ(serialized(editor.bindingsForCommand("presentation.goLive")), QStringList{"ctrl+l"});
    const ShortcutEditorPreview preview = editor.previewBindings({binding("ctrl+p")}, "quickOpen.show");
    ASSERT_EQ(preview.conflicts.size(), 1); // the compact palette key
    EXPECT_EQ(preview.conflicts[0].otherCommand.id, "commandPalette.show");
    // Removing the preset's only key for nextSlide gives an entry with an empty list rather than
    // no entry.
    const KeyboardShortcutOverrides removed = editor.removeBindingFromCommand("presentation.nextSlide", binding("k"));
    EXPECT_EQ(entryKeys(removed, "presentation.nextSlide"), QStringList{});
}

TEST(ShortcutSearch, MatchesTextsAndKeyLabels)
{
    // A hand-built row; the search is checked against its title, description, category and its
    // bindings' display labels.
    CommandShortcutState row;
    row.command.title = "Clear Live";
    row.command.description = "Clear the currently selected live output channel.";
    row.command.category = "Presentation";
    row.bindings = {binding("ctrl+shift+backspace")};
    const struct {
        const char *query;
        ShortcutPlatform platform;
        bool matches;
    } cases[] = {
        {"  ", ShortcutPlatform::windows, true},
        {"LIVE output", ShortcutPlatform::windows, true},
        {"presentation", ShortcutPlatform::windows, true},
        {"shift backspace", ShortcutPlatform::windows, true},
        {"Ctrl + Shift + Backspace", ShortcutPlatform::windows, true},
        {"ctrlshift", ShortcutPlatform::windows, true},
        {"super", ShortcutPlatform::windows, false},
        {"shift", ShortcutPlatform::macos, false}, // macOS shows ⇧
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.query);
        // A blank query matches, word case is ignored, and key labels match with or without spaces
        // or plus signs ("ctrlshift"). "super" misses on Windows, and "shift" misses on macOS
        // because the label there is a symbol.
        EXPECT_EQ(ds4ShortcutMatches(row, c.platform, c.query), c.matches);
    }
    // The keycaps are split one per key with modifiers first. On macOS modifiers become symbols
    // and the key is title-cased as "Pagedown".
    EXPECT_EQ(ds4KeycapParts(keys("ctrl+shift+k"), ShortcutPlatform::windows), (QStringList{"Ctrl", "Shift", "K"}));
    EXPECT_EQ(ds4KeycapParts(keys("shift+meta+pagedown"), ShortcutPlatform::macos),
              (QStringList{QString::fromUtf8("⇧"), QString::fromUtf8("⌘"), "Pagedown"}));

    // A command without defaults that is not global takes its own scope and context.
    CommandDefinition scripture;
    scripture.scopes = {ShortcutScope::activeWorkspace};
    scripture.contextIds = {"workspace.scripture"};
    // With no default bindings and a non-global scope, the built binding takes the command's scope
    // and context id instead of global.
    EXPECT_EQ(ds4BindingFor(scripture, ShortcutPlatform::windows, keys("ctrl+g"), std::nullopt),
              binding("ctrl+g", ShortcutScope::activeWorkspace, QStringLiteral("workspace.scripture")));
}

TEST(ShortcutRecording, KeysChoicesAndFocusLoss)
{
    // Every keyPressed call below judges the key against this keymap, so all steps see the same
    // catalogue and platform.
    const ShortcutRecording::Keymap keymap{catalogue(), {}, {}, ShortcutPlatform::windows};
    ShortcutRecording recording;

    // Shift alone keeps recording; Escape stops without a change.
    recording.start("layout.togglePanel");
    // A modifier-only press returns nullopt and leaves recording on.
    EXPECT_EQ(recording.keyPressed(keys("shift+shift"), keymap), std::nullopt);
    EXPECT_TRUE(recording.isRecording());
    EXPECT_EQ(recording.keyPressed(keys("escape"), keymap), std::nullopt);
    EXPECT_FALSE(recording.isRecording());

    // A blocked key shows why and recording goes on; the next key is judged afresh.
    recording.start("presentation.goLive");
    // A blocked key returns nullopt but sets blockedMessage, and recording continues.
    EXPECT_EQ(recording.keyPressed(keys("g"), keymap), std::nullopt);
    EXPECT_EQ(recording.blockedMessage(), "G cannot be assigned because Live Impact commands require modifier keys.");
    // An acceptable key returns the overrides to store and ends recording in the same call.
    const auto stored = recording.keyPressed(keys("ctrl+f12"), keymap);
    ASSERT_TRUE(stored);
    EXPECT_EQ(entryKeys(*stored, "presentation.goLive"), QStringList{"ctrl+f12"});
    EXPECT_FALSE(recording.isRecording());

    // A pending conflict is dropped when focus leaves: nothing is stored.
    recording.start("layout.togglePanel");
    EXPECT_EQ(recording.keyPressed(keys("ctrl+k"), keymap), std::nullopt);
    ASSERT_TRUE(recording.pendingConflict());
    // Keep-both is nullopt for a same-scope conflict, matching keepBothOverrides in the record
    // test.
    EXPECT_EQ(recording.keepBoth(), std::nullopt) << "not offered for a direct conflict";
    // stop drops the pending conflict, so a later replace has nothing to apply and returns
    // nullopt.
    recording.stop();
    EXPECT_FALSE(recording.pendingConflict());
    EXPECT_EQ(recording.replace(), std::nullopt);

    // A pending warning stores its overrides only when accepted.
    recording.start("presentation.clearProps");
    recording.keyPressed(keys("y"), keymap);
    ASSERT_TRUE(recording.pendingWarning());
    // useAnyway hands back the warning's overrides and ends recording.
    const auto accepted = recording.useAnyway();
    ASSERT_TRUE(accepted);
    EXPECT_EQ(entryKeys(*accepted, "presentation.clearProps"), QStringList{"y"});
    EXPECT_FALSE(recording.isRecording());
}

} // namespace
