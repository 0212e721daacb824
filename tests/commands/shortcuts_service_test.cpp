/*
 * Tests ShortcutsService against the shared catalogue commands for the Windows platform: it turns
 * a keystroke and a context snapshot into a command, reports conflicts between bindings, and tells
 * preset defaults apart from user changes. Each test builds one service with no overrides, or one
 * with a user keymap made by the helpers below. The tests then read results through resolve, the
 * conflict queries or the per-command binding queries. The helpers keep every case to one line: a
 * binding, an override set, a context and a flattened resolution result.
 */
#include "catalogue_commands.h"
#include "commands/command_catalogue.h"
#include "commands/shortcuts_service.h"

#include <gtest/gtest.h>

using namespace tavix;
using namespace tavix::commands;
using core::ShortcutPlatform;
using core::ShortcutScope;

namespace {

using tavix::test::catalogueCommands;

// Every binding made here is for Windows, and its keys are parsed with keystrokeFromSerialized
// from a Latin-1 string. Scope defaults to global with no context, so binding("f9") is a plain
// global F9.
ShortcutBinding binding(const char *keys, ShortcutScope scope = ShortcutScope::global,
                        std::optional<QString> context = std::nullopt)
{
    return {ShortcutPlatform::windows, keystrokeFromSerialized(QString::fromLatin1(keys)), scope, std::move(context)};
}

// upsert returns a new set rather than changing the one it is called on, so each result is
// assigned back; otherwise every entry would be dropped.
KeyboardShortcutOverrides overrides(std::initializer_list<KeyboardShortcutOverrideEntry> entries)
{
    KeyboardShortcutOverrides set;
    for (const auto &e : entries)
        set = set.upsert(e);
    return set;
}

// The parameters are ordered workspace, modal, panel, but the snapshot is built as workspace,
// panel, modal. So in("workspace.tavix", "modal.commandPalette") sets the modal and leaves the
// panel empty.
core::CommandContextSnapshot in(const char *workspace, std::optional<QString> modal = std::nullopt,
                                std::optional<QString> panel = std::nullopt)
{
    return {QString::fromLatin1(workspace), std::move(panel), std::move(modal)};
}

// Flattens a ShortcutResolution into one optional string so a table row can hold the expected
// outcome. Ambiguity becomes the "<ambiguous>" sentinel, a match becomes its command id, and no
// match becomes nullopt.
std::optional<QString> resolved(const ShortcutsService &service, const char *keys,
                                const core::CommandContextSnapshot &context)
{
    const ShortcutResolution r = service.resolve(keystrokeFromSerialized(QString::fromLatin1(keys)), context);
    // The ambiguous status is checked before match, so an ambiguous result reads as the sentinel
    // whether or not a match is also set.
    if (r.status == ShortcutResolutionStatus::ambiguous)
        return QStringLiteral("<ambiguous>");
    return r.match ? std::optional(r.match->commandId) : std::nullopt;
}

TEST(ShortcutResolution, ByScopeContextAndAssignment)
{
    const QList<CommandDefinition> commands = catalogueCommands();
    // The empty override set leaves only the catalogue's own default bindings.
    const ShortcutsService defaults(commands, {}, ShortcutPlatform::windows);
    // A user keymap: search.focus on F9 in the media workspace; F9 globally
    // for Clear Props; F10 for two commands in the same scope.
    const auto user = overrides({
        {"search.focus", ShortcutPlatform::windows, {binding("f9", ShortcutScope::activeWorkspace, "workspace.media")}},
        {"presentation.clearProps", ShortcutPlatform::windows, {binding("f9")}},
        {"layout.togglePanel", ShortcutPlatform::windows, {binding("f10")}},
        {"layout.focusPanel", ShortcutPlatform::windows, {binding("f10")}},
        // B moves from Toggle Black to Next Slide.
        {"presentation.nextSlide", ShortcutPlatform::windows, {binding("b")}},
        // A key of Toggle Side Bar, which never yields.
        {"quickOpen.show", ShortcutPlatform::windows, {binding("ctrl+alt+s")}},
    });
    // Same commands as defaults plus the user keymap; both services outlive the case table, which
    // holds them by reference.
    const ShortcutsService custom(commands, user, ShortcutPlatform::windows);

    // Each row names the service to ask, so default and customised cases share one loop.
    const struct {
        const char *name;
        const ShortcutsService &service;
        const char *keys;
        core::CommandContextSnapshot context;
        std::optional<QString> expected;
    } cases[] = {
        {"Shift+Down in Show", defaults, "shift+arrowdown", in("workspace.tavix"), "show.selectNextCue"},
        {"Shift+Down in Media (a global default)", defaults, "shift+arrowdown", in("workspace.media"),
         "show.selectNextCue"},
        {"Escape in the palette", defaults, "escape", in("workspace.tavix", "modal.commandPalette"), "modal.close"},
        {"Escape with no overlay", defaults, "escape", in("workspace.tavix"), std::nullopt},
        {"Ctrl+Shift+1: no command", defaults, "ctrl+shift+1", in("workspace.tavix"), std::nullopt},
        {"Ctrl+2", defaults, "ctrl+2", in("workspace.tavix"), "activity.switchScripture"},
        {"a macOS key on Linux", defaults, "meta+k", in("workspace.tavix"), std::nullopt},
        {"workspace binding beats global in its workspace", custom, "f9", in("workspace.media"), "search.focus"},
        {"the global binding elsewhere", custom, "f9", in("workspace.tavix"), "presentation.clearProps"},
        {"two commands in one scope", custom, "f10", in("workspace.tavix"), "<ambiguous>"},
        {"a moved default yields", custom, "b", in("workspace.tavix"), "presentation.nextSlide"},
        {"the assigned key wins over a default that never yields", custom, "ctrl+alt+s", in("workspace.tavix"),
         "quickOpen.show"},
    };
    for (const auto &c : cases) {
        // The case name is attached to any failure, so a failing row can be found without counting
        // rows.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(resolved(c.service, c.keys, c.context), c.expected);
    }

    // Once B is assigned to Next Slide, Toggle Black is expected to have no bindings left. Toggle
    // Side Bar keeps Ctrl+Alt+S even though Quick Open was given it too. An unknown id gives an
    // empty list rather than failing.
    EXPECT_TRUE(custom.bindingsForCommand("presentation.toggleBlack").isEmpty());
    EXPECT_EQ(custom.bindingsForCommand("layout.toggleSideBar"), QList<ShortcutBinding>{binding("ctrl+alt+s")});
    EXPECT_TRUE(custom.bindingsForCommand("presentation.doesNotExist").isEmpty());
}

// Conflict queries over a keymap where F9 is held by two global commands and one workspace-only
// command. F8 is held in two different workspaces, and B moved away from its default.
TEST(ShortcutConflicts, KindsAndOrder)
{
    const QList<CommandDefinition> commands = catalogueCommands();
    const auto user = overrides({
        {"presentation.clearProps", ShortcutPlatform::windows, {binding("f9")}},
        {"layout.togglePanel", ShortcutPlatform::windows, {binding("f9")}},
        {"search.focus", ShortcutPlatform::windows, {binding("f9", ShortcutScope::activeWorkspace, "workspace.media")}},
        {"show.selectNextCue",
         ShortcutPlatform::windows,
         {binding("f8", ShortcutScope::activeWorkspace, "workspace.tavix")}},
        {"show.selectPreviousCue",
         ShortcutPlatform::windows,
         {binding("f8", ShortcutScope::activeWorkspace, "workspace.scripture")}},
        {"presentation.nextSlide", ShortcutPlatform::windows, {binding("b")}},
    });
    const ShortcutsService service(commands, user, ShortcutPlatform::windows);

    // For Clear Props' global F9 there are two details, in this order: a direct conflict with
    // Toggle Panel, which is also global F9, then a contextual one with search.focus, which holds
    // F9 only in the media workspace.
    const QList<ShortcutConflictDetails> details = service.conflictDetailsForCommand("presentation.clearProps");
    ASSERT_EQ(details.size(), 2);
    EXPECT_EQ(details[0].conflict.kind, ShortcutConflictKind::direct);
    EXPECT_EQ(details[0].otherCommand.id, "layout.togglePanel");
    EXPECT_EQ(details[1].conflict.kind, ShortcutConflictKind::contextual);
    EXPECT_EQ(details[1].conflict.otherCommandId, "search.focus");
    // The conflict carries Clear Props' own binding, the global F9, not the other command's
    // workspace-scoped one.
    EXPECT_EQ(details[1].conflict.binding, binding("f9"));

    // The same scope in two different contexts never competes.
    EXPECT_TRUE(service.conflictsForCommand("show.selectNextCue").isEmpty());
    // A default that yielded is no conflict either.
    EXPECT_TRUE(service.conflictsForCommand("presentation.nextSlide").isEmpty());
    // An unregistered id yields an empty list instead of an error.
    EXPECT_TRUE(service.conflictDetailsForCommand("not.registered").isEmpty());
}

// The preset is passed twice: merged with the user set as the effective overrides, and alone as
// the base. The user set is also passed alone. This lets the service tell what the preset changed
// from what the user changed.
TEST(ShortcutsService, PresetDefaultsCustomisationAndLabels)
{
    const QList<CommandDefinition> commands = catalogueCommands();
    const KeyboardShortcutOverrides preset = shippedShortcutPresets()[1].baseOverrides; // Operator Compact
    const auto user = overrides({{"presentation.goLive", ShortcutPlatform::windows, {binding("f12")}}});
    const ShortcutsService service(commands, mergeOverrides(preset, user), ShortcutPlatform::windows, preset, user);

    // The default for Go Live is the preset's Ctrl+L, while the effective binding is the user's
    // F12.
    EXPECT_EQ(service.defaultBindingsForCommand("presentation.goLive"), QList<ShortcutBinding>{binding("ctrl+l")});
    EXPECT_EQ(service.bindingsForCommand("presentation.goLive"), QList<ShortcutBinding>{binding("f12")});
    // Only user overrides count as customised. Next Slide was moved by the preset, so it is not
    // customised, yet it is also no longer on its catalogue default.
    EXPECT_TRUE(service.isCustomized("presentation.goLive"));
    EXPECT_FALSE(service.isCustomized("presentation.nextSlide"));
    EXPECT_FALSE(service.isDefaultBinding("presentation.nextSlide")); // the preset moved it
    EXPECT_TRUE(service.isDefaultBinding("presentation.clearAll"));
    EXPECT_EQ(service.defaultBindingsForCommand("presentation.clearAll"), QList<ShortcutBinding>{binding("f1")});
    EXPECT_TRUE(service.defaultBindingsForCommand("not.registered").isEmpty());

    // Labels are formatted for display, for example "K" or "Ctrl+Shift+D". A command with no
    // binding, such as audio.stop here, has no label at all.
    EXPECT_EQ(service.primaryLabelForCommand("presentation.nextSlide"), "K");
    EXPECT_EQ(service.primaryLabelForCommand("output.toggleDiagnostics"), "Ctrl+Shift+D");
    EXPECT_EQ(service.primaryLabelForCommand("audio.stop"), std::nullopt);
    // commandState bundles the command definition with its flags, so one row holds both the title
    // and the customised state.
    const CommandShortcutState row = service.commandState("presentation.goLive");
    EXPECT_EQ(row.command.title, "Go Live");
    EXPECT_TRUE(row.isCustomized);
}

} // namespace
