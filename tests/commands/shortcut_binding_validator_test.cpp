/*
 * Checks the shortcut binding validator on one command's binding list and on a whole override set.
 * Each case of the first test builds bindings with binding(), runs validateCommandBindings, and
 * compares the issue codes, their messages and the accepted, normalised list, after setting that
 * list's platforms to the case's platform. The second test gives validateOverrides a set with a
 * repeated command entry, an unregistered command and a modifier-only key. It checks the order of
 * the issues and which entries survive.
 */
#include "commands/shortcut_binding_validator.h"

#include <gtest/gtest.h>

using namespace tavix;
using namespace tavix::commands;
using core::ShortcutPlatform;
using core::ShortcutScope;
using Code = ShortcutBindingValidationCode;

namespace {

// Allows global and active workspace scopes in two workspace contexts, and neither panel nor modal
// scopes, which the disallowed scope and context cases rely on.
CommandDefinition searchFocus()
{
    CommandDefinition c;
    c.id = "search.focus";
    c.title = "Focus Search";
    c.scopes = {ShortcutScope::global, ShortcutScope::activeWorkspace};
    c.contextIds = {"workspace.media", "workspace.scripture"};
    return c;
}

// Allows global, focused panel and modal scopes in one panel context and one modal context, so the
// normalising case can use all three.
CommandDefinition focusWorkspace()
{
    CommandDefinition c;
    c.id = "layout.focusWorkspace";
    c.title = "Focus Workspace";
    c.scopes = {ShortcutScope::global, ShortcutScope::focusedPanel, ShortcutScope::modal};
    c.contextIds = {"panel.shell.leftSidebar", "modal.quickOpen"};
    return c;
}

// Defaults to a Windows global binding with no context, and reads the keys through
// keystrokeFromSerialized.
ShortcutBinding binding(const char *keys, ShortcutScope scope = ShortcutScope::global,
                        std::optional<QString> context = std::nullopt,
                        ShortcutPlatform platform = ShortcutPlatform::windows)
{
    return {platform, keystrokeFromSerialized(QString::fromLatin1(keys)), scope, std::move(context)};
}

// Codes are kept in the order the result reports its issues.
QList<Code> codesOf(const ShortcutBindingValidationResult &r)
{
    QList<Code> codes;
    for (const auto &issue : r.issues)
        codes << issue.code;
    return codes;
}

// One binding can raise two issues in order: the modal binding gives disallowedScope then
// disallowedContext. Duplicate detection ignores key case and padding around the context, so "F3"
// in " workspace.media " duplicates "f3" in "workspace.media". Only one copy is kept, along with
// the scripture binding.
TEST(ShortcutBindingValidator, EveryCodeOfOneCommandsBindings)
{
    const struct {
        const char *name;
        CommandDefinition command;
        ShortcutPlatform platform;
        QList<ShortcutBinding> bindings;
        QList<Code> codes;
        QStringList messages;
        QList<ShortcutBinding> accepted;
    } cases[] = {
        {"no bindings", searchFocus(), ShortcutPlatform::windows, {}, {}, {}, {}},
        {"a binding of the other platform",
         searchFocus(),
         ShortcutPlatform::macos,
         {binding("ctrl+f")},
         {Code::wrongPlatform},
         {"Bindings for macOS cannot be saved with Linux metadata."},
         {}},
        {"a modifier alone",
         searchFocus(),
         ShortcutPlatform::windows,
         {binding("shift left")},
         {Code::modifierOnly},
         {"Modifier-only shortcuts are not supported."},
         {}},
        {"Shift alone as recorded",
         searchFocus(),
         ShortcutPlatform::windows,
         {binding("shift+shift")},
         {Code::modifierOnly},
         {"Modifier-only shortcuts are not supported."},
         {}},
        {"an unknown key is unsupported, never also modifier-only",
         searchFocus(),
         ShortcutPlatform::windows,
         {binding("unknown"), binding("ctrl+")},
         {Code::unsupportedBinding, Code::unsupportedBinding},
         {"This shortcut is malformed or unsupported. Capture it again before saving.",
          "This shortcut is malformed or unsupported. Capture it again before saving."},
         {}},
        {"a scope the command does not allow",
         searchFocus(),
         ShortcutPlatform::windows,
         {binding("f2", ShortcutScope::modal, "modal.quickOpen")},
         {Code::disallowedScope, Code::disallowedContext},
         {"Focus Search does not allow shortcuts in Modal.", "Focus Search does not allow shortcuts in Quick Open."},
         {}},
        {"a workspace binding naming a panel",
         searchFocus(),
         ShortcutPlatform::windows,
         {binding("f2", ShortcutScope::activeWorkspace, "panel.shell.leftSidebar")},
         {Code::scopeContextMismatch, Code::disallowedContext},
         {"Workspace shortcuts cannot target Left Sidebar.", "Focus Search does not allow shortcuts in Left Sidebar."},
         {}},
        {"a panel binding without context",
         focusWorkspace(),
         ShortcutPlatform::windows,
         {binding("f2", ShortcutScope::focusedPanel, "  ")},
         {Code::missingContext},
         {"Focused Panel shortcuts must target a specific context."},
         {}},
        {"the same key twice in one context, once in another",
         searchFocus(),
         ShortcutPlatform::windows,
         {binding("F3", ShortcutScope::activeWorkspace, " workspace.media "),
          binding("f3", ShortcutScope::activeWorkspace, "workspace.media"),
          binding("f3", ShortcutScope::activeWorkspace, "workspace.scripture")},
         {Code::duplicateBinding},
         {"Each command can only use one copy of the same shortcut per platform, scope, and context."},
         {binding("f3", ShortcutScope::activeWorkspace, "workspace.media"),
          binding("f3", ShortcutScope::activeWorkspace, "workspace.scripture")}},
        {"a global binding loses its context and is sorted",
         focusWorkspace(),
         ShortcutPlatform::windows,
         {binding("f4", ShortcutScope::global, "workspace.media"),
          binding("f4", ShortcutScope::focusedPanel, "panel.shell.leftSidebar"),
          binding("f4", ShortcutScope::modal, "modal.quickOpen"), binding("ctrl+f4")},
         {},
         {},
         {binding("ctrl+f4"), binding("f4", ShortcutScope::modal, "modal.quickOpen"),
          binding("f4", ShortcutScope::focusedPanel, "panel.shell.leftSidebar"), binding("f4")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const ShortcutBindingValidationResult r =
            ShortcutBindingValidator::validateCommandBindings(c.command, c.platform, c.bindings);
        // In the last case the global binding's context is dropped, and the accepted list is
        // sorted as ctrl+f4, then modal, then focused panel, then global.
        EXPECT_EQ(codesOf(r), c.codes);
        QStringList messages;
        for (const auto &issue : r.issues)
            messages << issue.message;
        EXPECT_EQ(messages, c.messages);
        // Expected bindings are written with binding()'s Windows default, so their platform is set
        // to the case's platform before the comparison.
        QList<ShortcutBinding> accepted = c.accepted;
        for (auto &b : accepted)
            b.platform = c.platform;
        EXPECT_EQ(r.bindings, accepted);
        // hasErrors must be true exactly when a case expects at least one code, so the no-bindings
        // and normalising cases report none.
        EXPECT_EQ(r.hasErrors(), !c.codes.isEmpty());
    }
    // Never reported (normalisation drops a global binding's context), but it has its words.
    EXPECT_EQ(shortcutValidationMessage(Code::unexpectedContext, {}, {}, ShortcutPlatform::windows),
              "Global shortcuts cannot target a specific context.");
}

TEST(ShortcutBindingValidator, OverrideSets)
{
    CommandDefinition boothToggle;
    boothToggle.id = "view.toggleBoothMode";
    boothToggle.title = "Toggle Booth Mode";
    boothToggle.scopes = {ShortcutScope::global};
    KeyboardShortcutOverrides set;
    // Booth mode appears twice. The second entry holds F9 and f9, which count as one key.
    // gone.command is not among the commands passed in, and search.focus gets Shift alone.
    set.entries = {
        {"view.toggleBoothMode", ShortcutPlatform::windows, {binding("f7")}},
        {"gone.command", ShortcutPlatform::windows, {binding("f8")}},
        {"search.focus", ShortcutPlatform::windows, {binding("shift")}},
        {"view.toggleBoothMode", ShortcutPlatform::windows, {binding("F9"), binding("f9")}},
    };
    const ShortcutOverridesValidationResult r =
        ShortcutBindingValidator::validateOverrides({searchFocus(), boothToggle}, set);
    QList<Code> codes;
    for (const auto &i : r.issues)
        codes << i.issue.code;
    // Issues come in this order: the repeated booth entry, the unknown command, search.focus's
    // modifier-only key, and then the F9/f9 duplicate within the kept booth entry.
    EXPECT_EQ(codes, (QList<Code>{Code::duplicateOverrideEntry, Code::unknownCommand, Code::modifierOnly,
                                  Code::duplicateBinding}));
    EXPECT_EQ(r.issues[0].issue.message, "Only one override entry is allowed per command and platform.");
    EXPECT_EQ(r.issues[1].issue.message, "The shortcut override references a command that is no longer registered.");
    // An unknown command issue carries no binding, because the whole entry is at fault.
    EXPECT_EQ(r.issues[1].issue.binding, std::nullopt);
    EXPECT_TRUE(r.hasErrors());
    // The later entry of booth mode is the one kept; search.focus stays with no keys.
    ASSERT_EQ(r.overrides.entries.size(), 2);
    // gone.command is dropped, and search.focus now comes before booth mode.
    EXPECT_EQ(r.overrides.entries[0].commandId, "search.focus");
    EXPECT_TRUE(r.overrides.entries[0].bindings.isEmpty());
    // F9 and f9 collapse into a single lower-case f9.
    EXPECT_EQ(r.overrides.entries[1].bindings, QList<ShortcutBinding>{binding("f9")});
}

} // namespace
