/*
 * Builds the command palette's fixed command table and registers it. Each Row carries a command's
 * id, texts, scopes, modal or workspace contexts, macro flag, safety level, default keys and
 * handler. registerCommands turns each row into a CommandDefinition, deriving its default bindings
 * from the row's keys or, for close and confirm, from the modal contexts. Handlers receive one
 * shared CommandEnvironment, reach each service through an accessor that may be empty, and answer
 * with a future: ready for immediate actions, chained for transport, scripture and media work.
 */
#include "commands/command_catalogue.h"

#include "commands/command_context.h"
#include "commands/focus_registries.h"
#include "commands/shortcut_model.h"
#include "core/layout/app_navigation.h"
#include "live/audience_layers.h"
#include "live/display_settings.h"
#include "live/service_workflow.h"
#include "settings/general_settings_controller.h"
#include "slides/slide_projection.h"

namespace tavix::commands {

namespace {

using core::ActivityId;
using core::CommandExecutionResult;
using core::CommandInvocation;
using core::CommandSafetyLevel;
using Result = CommandExecutionResult;
using Env = std::shared_ptr<const CommandEnvironment>;

// An unset accessor yields null, so every environment service is optional and each handler has to
// check the pointer before use.
template <class T> T *get(const std::function<T *()> &accessor)
{
    return accessor ? accessor() : nullptr;
}

// Wraps a result in an already finished future so synchronous handlers share the asynchronous
// handler signature.
QFuture<Result> ready(Result result)
{
    return QtFuture::makeReadyFuture(std::move(result));
}

// The common answer when a required service accessor is unset or returns null.
QFuture<Result> unavailable()
{
    return ready(Result::blocked(kNotAvailableMessage));
}

// `result` once `work` has ended; a failure of the work passes on.
QFuture<Result> after(QFuture<void> work, Result result)
{
    // Qt skips a value-less continuation when the source future carries an exception and passes
    // that exception on, so `result` only appears if the work finished normally.
    return work.then([result] { return result; });
}

// Treats a missing value and a whitespace-only value alike; for example " " counts as blank.
bool blank(const std::optional<QString> &text)
{
    return !text || text->trimmed().isEmpty();
}

// ---- definitions --------------------------------------------------------------

using Handler = std::function<QFuture<Result>(const Env &, const CommandInvocation &)>;

// Default keystrokes in serialised form, one list per keymap; a command can have several keys per
// keymap, as the slide-step rows do.
struct Keys {
    QStringList ctrlKeymap; // serialised keystrokes of the Linux (Ctrl) keymap
    QStringList macKeymap;
};

// One command as declared in the table; the const char* texts are converted when the row is
// registered.
struct Row {
    const char *id;
    const char *title;
    const char *description;
    const char *category;
    QSet<core::ShortcutScope> scopes;
    // Context ids that narrow the scopes, such as workspace or modal ids; empty for commands that
    // run anywhere.
    QStringList contexts;
    bool macro;
    CommandSafetyLevel safety;
    Keys keys;
    Handler handler;
};

// Every Ctrl-keymap key is registered under the windows platform and every Mac key under macos,
// all with global scope and no context.
QList<core::ShortcutBinding> globalBindings(const Keys &keys)
{
    QList<core::ShortcutBinding> out;
    for (const QString &k : keys.ctrlKeymap)
        out.append({core::ShortcutPlatform::windows, keystrokeFromSerialized(k), core::ShortcutScope::global, {}});
    for (const QString &k : keys.macKeymap)
        out.append({core::ShortcutPlatform::macos, keystrokeFromSerialized(k), core::ShortcutScope::global, {}});
    return out;
}

// The modal commands' keys: one binding per platform in each modal context.
QList<core::ShortcutBinding> modalBindings(const QString &key, const QStringList &contexts)
{
    QList<core::ShortcutBinding> out;
    // Produces platforms × contexts bindings: with the two modal contexts that is four bindings
    // for one key.
    for (core::ShortcutPlatform platform : {core::ShortcutPlatform::windows, core::ShortcutPlatform::macos})
        for (const QString &context : contexts)
            out.append({platform, keystrokeFromSerialized(key), core::ShortcutScope::modal, context});
    return out;
}

// ---- handlers -----------------------------------------------------------------

template <class F> Handler withLayout(F f)
{
    // Adapts a plain layout action into a handler; the action's own return value is ignored and
    // success is reported at once.
    return [f](const Env &env, const CommandInvocation &) {
        core::AppLayoutController *layout = get(env->layout);
        if (!layout)
            return unavailable();
        f(*layout);
        return ready(Result::executed());
    };
}

template <class F> Handler withNavigation(F f)
{
    // Same shape as withLayout but for navigation actions, which are reached through a const
    // pointer.
    return [f](const Env &env, const CommandInvocation &) {
        const core::AppNavigationActions *navigation = get(env->navigation);
        if (!navigation)
            return unavailable();
        f(*navigation);
        return ready(Result::executed());
    };
}

// A modal id carried by the invocation takes precedence; the environment's active context is asked
// only when the invocation has none, and an unset activeContext accessor gives no modal.
std::optional<QString> modalIdOf(const Env &env, const CommandInvocation &invocation)
{
    if (invocation.context.modalContextId)
        return invocation.context.modalContextId;
    return env->activeContext ? env->activeContext().modalContextId : std::nullopt;
}

// Used by both modal.close and modal.cancel. An absent or empty modal id is blocked; otherwise the
// result is executed whatever cancel did.
QFuture<Result> closeModal(const Env &env, const CommandInvocation &invocation)
{
    const std::optional<QString> modal = modalIdOf(env, invocation);
    if (!modal || modal->isEmpty())
        return ready(Result::blocked(QStringLiteral("No modal is open.")));
    const ModalActionController *actions = get(env->modalActions);
    // When no modal action controller is available or the modal did not handle cancel, the
    // layout's overlay is hidden instead, so Escape still closes a modal without a registered
    // cancel.
    if (!actions || !actions->cancel(*modal))
        if (core::AppLayoutController *layout = get(env->layout))
            layout->hideOverlay();
    return ready(Result::executed());
}

// Unlike closeModal there is no fallback: a modal without a confirm action blocks the command.
QFuture<Result> confirmModal(const Env &env, const CommandInvocation &invocation)
{
    const std::optional<QString> modal = modalIdOf(env, invocation);
    if (!modal || modal->isEmpty())
        return ready(Result::blocked(QStringLiteral("No modal is open.")));
    const ModalActionController *actions = get(env->modalActions);
    if (!actions || !actions->confirm(*modal))
        return ready(Result::blocked(QStringLiteral("No confirm action is available for this modal.")));
    return ready(Result::executed());
}

// The layout is required even when a search controller exists, because the selected activity tells
// the search controller which workspace to focus.
QFuture<Result> focusSearch(const Env &env, const CommandInvocation &)
{
    core::AppLayoutController *layout = get(env->layout);
    if (!layout)
        return unavailable();
    const WorkspaceSearchController *search = get(env->workspaceSearch);
    // When the search controller is missing or declines, Quick Open is shown instead and the
    // result says so.
    if (search && search->focusSearch(layout->state().selectedActivity))
        return ready(Result::executed());
    layout->showQuickOpen();
    return ready(Result::executed(QStringLiteral("Opened Quick Open because no workspace search is active.")));
}

// The right bar toggles only when the Show (tavix) or Scripture activity is selected; elsewhere
// the command is blocked.
QFuture<Result> toggleInspector(const Env &env, const CommandInvocation &)
{
    core::AppLayoutController *layout = get(env->layout);
    if (!layout)
        return unavailable();
    const ActivityId activity = layout->state().selectedActivity;
    if (activity != ActivityId::tavix && activity != ActivityId::scripture)
        return ready(Result::blocked(QStringLiteral("The inspector is on Show and Scripture.")));
    layout->toggleRightBar();
    return ready(Result::executed());
}

// Focus moves into the panel when it registered a focus action; otherwise the
// focused-panel context follows all the same (unless `followContext` is off).
void focusPanel(const Env &env, const QString &panelId, bool followContext)
{
    // A successful focus request ends here; the shortcut context is updated only when the panel
    // could not take focus.
    const PanelFocusController *panels = get(env->panelFocus);
    if (panels && panels->requestFocus(panelId))
        return;
    if (followContext)
        if (ShortcutContextController *context = get(env->shortcutContext))
            context->focusPanel(panelId);
}

// A null `reveal` skips the layout entirely, so focusing the workspace panel works even without a
// layout controller.
Handler revealAndFocus(void (core::AppLayoutController::*reveal)(), QString panelId, bool followContext)
{
    return [reveal, panelId, followContext](const Env &env, const CommandInvocation &) {
        // When a reveal method is given, a missing layout makes the whole command unavailable
        // before any focus is attempted.
        if (reveal) {
            core::AppLayoutController *layout = get(env->layout);
            if (!layout)
                return unavailable();
            (layout->*reveal)();
        }
        focusPanel(env, panelId, followContext);
        return ready(Result::executed());
    };
}

// Steps through workspaceCycleOrder with wrap-around in either direction.
Handler cycleWorkspace(int step)
{
    return withLayout([step](core::AppLayoutController &layout) {
        const auto &order = workspaceCycleOrder();
        const qsizetype n = order.size();
        // An activity outside the cycle, such as account, gives indexOf -1, which is clamped to 0,
        // so the next step from account lands on scripture.
        const qsizetype i = std::max<qsizetype>(0, order.indexOf(layout.state().selectedActivity));
        // The double modulo keeps negative steps in range. With four entries and tavix at 0, step
        // -1 gives ((0-1)%4+4)%4 = 3, which is settings; from media at 2, step +1 gives 3 as well.
        layout.selectActivity(order[((i + step) % n + n) % n]);
    });
}

// Opens the keyboard-shortcuts settings section and hides any overlay; the navigation actions are
// required, the layout is optional.
QFuture<Result> openShortcutsPage(const Env &env, const CommandInvocation &invocation)
{
    const core::AppNavigationActions *navigation = get(env->navigation);
    if (!navigation)
        return unavailable();
    // A commandId argument is honoured only when it is a non-blank string and the environment
    // offers focusShortcutCommand; otherwise the page just opens.
    const QVariant commandId = invocation.arguments.value(QStringLiteral("commandId"));
    if (commandId.typeId() == QMetaType::QString && !commandId.toString().trimmed().isEmpty() &&
        env->focusShortcutCommand)
        env->focusShortcutCommand(commandId.toString());
    navigation->openSettings(QVariant::fromValue(settings::SettingsSection::keyboardShortcuts));
    if (core::AppLayoutController *layout = get(env->layout))
        layout->hideOverlay();
    return ready(Result::executed());
}

// Both navigation and layout are required here, because the decision reads the selected activity
// from the layout.
QFuture<Result> toggleShortcutsPage(const Env &env, const CommandInvocation &)
{
    const core::AppNavigationActions *navigation = get(env->navigation);
    core::AppLayoutController *layout = get(env->layout);
    if (!navigation || !layout)
        return unavailable();
    const bool shortcutsShown =
        env->settingsSection && env->settingsSection() == settings::SettingsSection::keyboardShortcuts;
    // Only when Settings is selected and its shown section is keyboard shortcuts does the command
    // leave to Show; any other state, including an unset settingsSection accessor, opens the
    // shortcuts page.
    if (layout->state().selectedActivity == ActivityId::settings && shortcutsShown)
        navigation->openTavix();
    else
        navigation->openSettings(QVariant::fromValue(settings::SettingsSection::keyboardShortcuts));
    return ready(Result::executed());
}

// Moves the cue selection by `step` without touching Preview. The active deck and then the active
// slots are fetched in turn, and the nested future is flattened with unwrap.
Handler stepCue(int step)
{
    return [step](const Env &env, const CommandInvocation &) -> QFuture<Result> {
        const QString noDeck = QStringLiteral("Open a presentation before selecting cues.");
        CueTransport *transport = get(env->transport);
        if (!transport)
            return ready(Result::blocked(noDeck));
        // No deck or a deck without slides blocks with the same message as a missing transport.
        return transport->activeDeck()
            .then([env, step, noDeck](const std::optional<slides::SlideDeck> &deck) {
                if (!deck || deck->slides.isEmpty())
                    return ready(Result::blocked(noDeck));
                // The transport is fetched again inside the continuation instead of reusing the
                // earlier pointer, since the continuation runs after the deck future finishes.
                CueTransport *transport = get(env->transport);
                if (!transport)
                    return ready(Result::blocked(noDeck));
                // The deck is copied into the slot continuation because the fallback below needs
                // it after the outer lambda's argument is gone.
                return transport->activeSlots().then(
                    [env, step, deck = *deck](const QList<songs::SongSlot> &slotList) -> Result {
                        live::PresentationRuntimeController *runtime = get(env->runtime);
                        if (!runtime)
                            return Result::blocked(kNotAvailableMessage);
                        const live::PresentationRuntimeState &s = runtime->state();
                        const songs::SlotCursor cursor{s.selectedSlotKey, s.selectedSlideId, s.previewSlotKey,
                                                       s.previewSlideId,  s.liveSlotKey,     s.liveSlideId};
                        // The cursor carries the selected, preview and live positions so
                        // stepCueSlot can pick the slot one step away from them.
                        const std::optional<songs::SongSlot> slot = songs::stepCueSlot(slotList, cursor, step);
                        if (slot) {
                            runtime->selectSlide(slot->slide.id, slot->key());
                        } else {
                            // When no slot is found by stepping, selection falls back to the first
                            // slide of the deck's ordered slides, passed with no slot key.
                            const QList<slides::Slide> ordered = slides::buildOrderedSlides(deck);
                            if (ordered.isEmpty())
                                return Result::blocked(QStringLiteral("Open a presentation before selecting cues."));
                            runtime->selectSlide(ordered.first().id, std::nullopt);
                        }
                        return Result::executed();
                    });
            })
            .unwrap();
    };
}

// A transport step guarded by a precondition on the runtime and workflow.
template <class Pre, class Step> Handler transportStep(QString blockedMessage, Pre precondition, Step step)
{
    // The precondition is checked before the transport is looked up, so a failing precondition
    // reports its own message rather than "not available".
    return [blockedMessage, precondition, step](const Env &env, const CommandInvocation &) {
        // Preconditions read runtime or workflow state through the environment; each one defined
        // in catalogue() treats a missing controller as failure.
        if (!precondition(env))
            return ready(Result::blocked(blockedMessage));
        CueTransport *transport = get(env->transport);
        if (!transport)
            return unavailable();
        return after(step(*transport), Result::executed());
    };
}

// Returns a pointer into the runtime controller's own state, or null when the runtime is
// unavailable.
const live::PresentationRuntimeState *runtimeState(const Env &env)
{
    const live::PresentationRuntimeController *runtime = get(env->runtime);
    return runtime ? &runtime->state() : nullptr;
}

// Picks one of three actions for the selected output channel: clear a black frame that went live,
// release a stashed blackout, or send a new black frame.
QFuture<Result> toggleBlack(const Env &env, const CommandInvocation &)
{
    live::PresentationRuntimeController *runtime = get(env->runtime);
    if (!runtime)
        return unavailable();
    const live::PresentationOutputChannel channel = runtime->state().selectedOutputChannel;
    const bool blackOn = live::isBlackOn(runtime->state(), channel);
    // Black is showing but the channel holds no blackout state, so clearing the live channel
    // through the transport is the only way back.
    if (blackOn && !runtime->state().isBlackedOut(channel)) {
        // A black frame went live without a stash: clearing is all there is.
        CueTransport *transport = get(env->transport);
        if (!transport)
            return unavailable();
        return after(transport->clearLive(channel), Result::executed(QStringLiteral("Cleared black frame.")));
    }
    // A real blackout is released with the active presentation's transition when a workflow
    // controller exists, otherwise with a default transition, tagged "toggle_black".
    if (blackOn) {
        const live::ServiceWorkflowController *workflow = get(env->workflow);
        const live::PresentationTransition transition =
            workflow ? workflow->state().activePresentation.transition : live::PresentationTransition{};
        runtime->releaseBlack(channel, live::PendingTransitionMetadata{transition, QStringLiteral("toggle_black")});
        return ready(Result::executed(QStringLiteral("Brought back the slide.")));
    }
    // Sending black needs the shell actions; the black frame is sent synchronously and reported at
    // once.
    ShellCommandActions *shell = get(env->shell);
    if (!shell)
        return unavailable();
    shell->sendBlackFrame();
    return ready(Result::executed(QStringLiteral("Sent black frame.")));
}

// Logo hold works only on the Audience channel and needs an image among the recent visual media.
QFuture<Result> toggleLogo(const Env &env, const CommandInvocation &)
{
    const live::PresentationRuntimeState *state = runtimeState(env);
    if (!state)
        return unavailable();
    if (state->selectedOutputChannel != live::PresentationOutputChannel::audience)
        return ready(Result::blocked(QStringLiteral("Select the Audience output before toggling logo hold.")));
    const MediaCommandActions *media = get(env->media);
    const QList<core::MediaItemRecord> items = media ? media->recentVisualMedia() : QList<core::MediaItemRecord>{};
    // The logo is the first image in recent media; with no media controller the list is empty and
    // the command is blocked.
    const std::optional<core::MediaItemRecord> logo = logoMediaItem(items);
    if (!logo)
        return ready(Result::blocked(QStringLiteral("Import an image into Media before using logo hold.")));
    live::AudienceLayerController *layers = get(env->audienceLayers);
    if (!layers)
        return unavailable();
    // If the media layer already shows the logo's item id, the media layer is cleared; otherwise
    // the logo item is sent to it.
    if (isLogoShowing(layers->state(), items)) {
        layers->clearMedia();
        return ready(Result::executed(QStringLiteral("Cleared logo hold.")));
    }
    layers->sendMediaItem(*logo);
    return ready(Result::executed(QStringLiteral("Sent logo hold to audience output.")));
}

// Takes a pointer to one of the audience layer controller's clear methods, so each clear row
// shares the same lookup and result.
Handler withLayers(void (live::AudienceLayerController::*clear)())
{
    return [clear](const Env &env, const CommandInvocation &) {
        live::AudienceLayerController *layers = get(env->audienceLayers);
        if (!layers)
            return unavailable();
        (layers->*clear)();
        return ready(Result::executed());
    };
}

// Blocks until a passage is resolved, runs the scripture command, then reads the controller's last
// outcome to choose the result.
Handler scriptureAction(ScriptureCommand command, QString failure)
{
    return [command, failure](const Env &env, const CommandInvocation &) {
        ScriptureCommandActions *scripture = get(env->scripture);
        if (!scripture || !scripture->hasResolvedPassage())
            return ready(Result::blocked(QStringLiteral("Resolve a scripture passage first.")));
        // The controller is looked up again after the run; if it is gone a default Outcome is read
        // instead.
        return scripture->run(command).then([env, failure] {
            ScriptureCommandActions *scripture = get(env->scripture);
            const ScriptureCommandActions::Outcome outcome =
                scripture ? scripture->lastOutcome() : ScriptureCommandActions::Outcome{};
            // An error outcome uses its own message when present, else the row's `failure` text;
            // success passes the optional message on.
            if (outcome.error)
                return Result::blocked(outcome.message.value_or(failure));
            return Result::executed(outcome.message);
        });
    };
}

// Opens the data settings section and hides any overlay before checking the importer, so the page
// shows even when the import is unavailable or already running.
QFuture<Result> importProPresenter(const Env &env, const CommandInvocation &)
{
    const core::AppNavigationActions *navigation = get(env->navigation);
    if (!navigation)
        return unavailable();
    navigation->openSettings(QVariant::fromValue(settings::SettingsSection::data));
    if (core::AppLayoutController *layout = get(env->layout))
        layout->hideOverlay();
    // A busy importer blocks a second start; otherwise the command completes when the source
    // picker's future does.
    ProPresenterImportActions *import = get(env->proPresenter);
    if (!import)
        return unavailable();
    if (import->isBusy())
        return ready(Result::blocked(QStringLiteral("A ProPresenter import is already running.")));
    return after(import->pickSource(), Result::executed());
}

// Reports on what the import returned: an empty list is blocked, one item is named, several are
// counted, for example "Imported 3 media files.".
QFuture<Result> importMedia(const Env &env, const CommandInvocation &)
{
    const QString nothing = QStringLiteral("No media files were imported.");
    MediaCommandActions *media = get(env->media);
    if (!media)
        return ready(Result::blocked(nothing));
    // The continuation receives the imported records; any message is built only after the import
    // future finishes.
    return media->importMedia().then([nothing](const QList<core::MediaItemRecord> &items) {
        if (items.isEmpty())
            return Result::blocked(nothing);
        if (items.size() == 1)
            return Result::executed(QStringLiteral("Imported %1.").arg(items.first().displayName));
        return Result::executed(QStringLiteral("Imported %1 media files.").arg(items.size()));
    });
}

// Needs a selected media item; the boolean from setAsBackground tells whether a Show cue was there
// to receive it.
QFuture<Result> setSelectedAsBackground(const Env &env, const CommandInvocation &)
{
    MediaCommandActions *media = get(env->media);
    const std::optional<core::MediaItemRecord> item = media ? media->selectedItem() : std::nullopt;
    if (!item)
        return ready(Result::blocked(QStringLiteral("Select a media item first.")));
    // The display name is copied out so the continuation can name the item after the local
    // optional is gone.
    const QString name = item->displayName;
    return media->setAsBackground(*item).then([name](bool applied) {
        if (!applied)
            return Result::blocked(QStringLiteral("Select a Show cue before applying a media background."));
        return Result::executed(QStringLiteral("Applied %1 as background.").arg(name));
    });
}

// The item is sent without waiting, and the command reports success immediately.
QFuture<Result> sendSelectedToAudience(const Env &env, const CommandInvocation &)
{
    MediaCommandActions *media = get(env->media);
    const std::optional<core::MediaItemRecord> item = media ? media->selectedItem() : std::nullopt;
    if (!item)
        return ready(Result::blocked(QStringLiteral("Select a media item first.")));
    media->sendToAudienceMediaLayer(*item);
    return ready(Result::executed(QStringLiteral("Sent %1 to audience media.").arg(item->displayName)));
}

// Flips the window's current full-screen state.
QFuture<Result> toggleFullScreen(const Env &env, const CommandInvocation &)
{
    FullScreenWindow *window = get(env->window);
    if (!window)
        return unavailable();
    window->setFullScreen(!window->isFullScreen());
    return ready(Result::executed());
}

// Delegates to the settings controller and completes when its toggle future finishes.
QFuture<Result> toggleBoothMode(const Env &env, const CommandInvocation &)
{
    settings::GeneralSettingsController *settings = get(env->generalSettings);
    if (!settings)
        return unavailable();
    return after(settings->toggleBoothMode(), Result::executed());
}

// ---- the table ----------------------------------------------------------------

QList<Row> catalogue()
{
    using S = core::ShortcutScope;
    // Scope sets reused across rows; globalOrWorkspace lets a command run anywhere while also
    // listing workspace contexts.
    const QSet<S> global{S::global};
    const QSet<S> workspace{S::activeWorkspace};
    const QSet<S> globalOrWorkspace{S::global, S::activeWorkspace};
    // The modal contexts that modalCommand rows attach, and from which registerCommands builds the
    // Escape and Enter bindings.
    const QStringList modals{QStringLiteral("modal.commandPalette"), QStringLiteral("modal.quickOpen")};
    const QStringList show{QStringLiteral("workspace.tavix")};
    const QStringList scripture{QStringLiteral("workspace.scripture")};
    const QStringList media{QStringLiteral("workspace.media")};
    constexpr auto safe = CommandSafetyLevel::safe;
    constexpr auto guarded = CommandSafetyLevel::guarded;
    constexpr auto live = CommandSafetyLevel::liveImpact;
    const Keys none;
    // `same` puts one key on both keymaps; `keys` gives the Ctrl keymap and the Mac keymap
    // different keys.
    const auto same = [](const char *k) { return Keys{{QString::fromLatin1(k)}, {QString::fromLatin1(k)}}; };
    const auto keys = [](const char *ctrl, const char *mac) {
        return Keys{{QString::fromLatin1(ctrl)}, {QString::fromLatin1(mac)}};
    };

    // Going live needs preview content or a selected slide; a missing runtime fails the check.
    const auto hasPreviewOrSelection = [](const Env &env) {
        const auto *s = runtimeState(env);
        return s && (s->previewContent || s->selectedSlideId);
    };
    const auto hasSelection = [](const Env &env) {
        const auto *s = runtimeState(env);
        return s && !blank(s->selectedSlideId);
    };
    const auto hasLive = [](const Env &env) {
        const auto *s = runtimeState(env);
        return s && !blank(s->liveSlideId);
    };
    const auto selectedChannelLive = [](const Env &env) {
        const auto *s = runtimeState(env);
        // The selected channel counts as live when it has an active output scene; clearing an
        // empty channel is blocked.
        return s && s->activeOutputSceneByChannel.count(s->selectedOutputChannel) > 0;
    };
    const auto hasDeck = [](const Env &env) {
        const live::ServiceWorkflowController *workflow = get(env->workflow);
        return workflow && !blank(workflow->state().activeDeckId());
    };
    // Used where the command has no precondition, so its blocked message is never shown.
    const auto always = [](const Env &) { return true; };
    // Most commands run anywhere: global scope, no context.
    const auto command = [&global](const char *id, const char *title, const char *description, const char *category,
                                   bool macro, CommandSafetyLevel safety, Keys defaultKeys, Handler handler) {
        // Builds a global-scope row with no context ids.
        return Row{
            id, title, description, category, global, {}, macro, safety, std::move(defaultKeys), std::move(handler)};
    };

    // Their keys (Escape, Enter) are made per modal context on registration.
    const auto modalCommand = [&modals](const char *id, const char *title, const char *description, Handler handler) {
        // Modal rows carry no default keys, are never macro-eligible and are always safe; their
        // keys come from registerCommands instead.
        return Row{id, title, description, "Modal", {S::modal}, modals, false, safe, {}, std::move(handler)};
    };

    // Row order here is the order commands are added to the registry.
    return {
        command("commandPalette.show", "Show Command Palette",
                "Open the searchable command palette for all registered commands.", "View", false, safe,
                keys("ctrl+shift+k", "shift+meta+k"), withLayout([](auto &l) { l.showCommandPalette(); })),
        command("quickOpen.show", "Quick Open", "Open the quick switcher for searchable workspace targets.", "View",
                false, safe, keys("ctrl+k", "meta+k"), withLayout([](auto &l) { l.showQuickOpen(); })),
        modalCommand("modal.close", "Close Modal",
                     "Close the active modal overlay such as Command Palette or Quick Open.", closeModal),
        modalCommand("modal.confirm", "Confirm Modal Action", "Confirm the primary action in the active modal overlay.",
                     confirmModal),
        modalCommand("modal.cancel", "Cancel Modal Action", "Cancel the active modal action.", closeModal),
        {"search.focus",
         "Focus Search",
         "Focus the primary search field for the active workspace.",
         "Workspace",
         globalOrWorkspace,
         {QStringLiteral("workspace.media"), QStringLiteral("workspace.scripture"),
          QStringLiteral("workspace.settings")},
         true,
         safe,
         keys("ctrl+f", "meta+f"),
         focusSearch},
        command("layout.toggleSideBar", "Toggle Side Bar", "Show or hide the main left side bar.", "View", true, safe,
                keys("ctrl+alt+s", "ctrl+meta+s"), withLayout([](auto &l) { l.toggleSideBar(); })),
        command("layout.togglePanel", "Toggle Panel", "Show or hide the lower utility panel.", "View", true, safe,
                keys("ctrl+j", "meta+j"), withLayout([](auto &l) { l.togglePanel(); })),
        command("layout.toggleInspector", "Toggle Right Inspector", "Show or hide the right inspector panel.", "View",
                true, safe, keys("ctrl+\\", "meta+\\"), toggleInspector),
        command("layout.focusPanel", "Focus Panel", "Reveal the lower panel for panel-based work.", "View", true, safe,
                none, withLayout([](auto &l) { l.setPanelVisible(); })),
        command("layout.focusSideBar", "Focus Side Bar", "Reveal the left side bar for navigation.", "View", true, safe,
                none,
                revealAndFocus(&core::AppLayoutController::setSideBarVisible, QStringLiteral("panel.shell.leftSidebar"),
                               false)),
        {"layout.focusWorkspace",
         "Focus Workspace",
         "Focus the center workspace panel.",
         "View",
         {S::global, S::focusedPanel},
         {QStringLiteral("panel.shell.leftSidebar"), QStringLiteral("panel.shell.centerWorkspace"),
          QStringLiteral("panel.shell.rightInspector")},
         true,
         safe,
         none,
         revealAndFocus(nullptr, QStringLiteral("panel.shell.centerWorkspace"), true)},
        command("layout.focusInspector", "Focus Right Inspector", "Reveal and focus the right inspector panel.", "View",
                true, safe, none,
                revealAndFocus(&core::AppLayoutController::setRightBarVisible,
                               QStringLiteral("panel.shell.rightInspector"), true)),
        command("activity.switchTavix", "Open Show", "Switch to the main Show workspace.", "Workspace", true, safe,
                keys("ctrl+1", "meta+1"), withNavigation([](const auto &n) { n.openTavix(); })),
        command("activity.switchScripture", "Open Scripture", "Switch to the Scripture workspace.", "Workspace", true,
                safe, keys("ctrl+2", "meta+2"), withNavigation([](const auto &n) { n.openScripture(); })),
        command("activity.switchMedia", "Open Media", "Switch to the Media workspace.", "Workspace", true, safe,
                keys("ctrl+3", "meta+3"), withNavigation([](const auto &n) { n.openMedia(); })),
        command("activity.switchSettings", "Open Settings", "Switch to the settings workspace.", "Workspace", true,
                safe, none, withNavigation([](const auto &n) { n.openSettings(); })),
        command("activity.switchAccount", "Open Account", "Switch to account and workspace details.", "Workspace", true,
                safe, none, withNavigation([](const auto &n) { n.openAccount(); })),
        command("workspace.next", "Next Workspace", "Move to the next workspace tab.", "Workspace", false, safe,
                same("ctrl+pagedown"), cycleWorkspace(+1)),
        command("workspace.previous", "Previous Workspace", "Move to the previous workspace tab.", "Workspace", false,
                safe, same("ctrl+pageup"), cycleWorkspace(-1)),
        command("settings.openKeyboardShortcutsPage", "Open Keyboard Shortcuts Page",
                "Open Settings > Keyboard Shortcuts and focus a command when provided.", "Settings", false, safe, none,
                openShortcutsPage),
        command("settings.toggleKeyboardShortcutsPage", "Toggle Keyboard Shortcuts Page",
                "Open the Keyboard Shortcuts settings page, or leave it when already active.", "Settings", false, safe,
                keys("ctrl+alt+k", "alt+meta+k"), toggleShortcutsPage),
        {"show.selectPreviousCue", "Select Previous Cue",
         "Move cue selection to the previous slide without changing Preview.", "Show", globalOrWorkspace, show, true,
         safe, same("shift+arrowup"), stepCue(-1)},
        {"show.selectNextCue", "Select Next Cue", "Move cue selection to the next slide without changing Preview.",
         "Show", globalOrWorkspace, show, true, safe, same("shift+arrowdown"), stepCue(+1)},
        {"show.previewSelectedCue", "Preview Selected Cue", "Send the selected cue to Preview.", "Show",
         globalOrWorkspace, show, true, safe, same("shift+space"),
         transportStep(QStringLiteral("Select a cue before sending Preview."), hasSelection,
                       [](CueTransport &t) { return t.previewSelected(); })},
        command("presentation.previousSlide", "Previous Slide",
                "Preview the previous slide in the current presentation.", "Presentation", false, safe,
                Keys{{QStringLiteral("arrowleft"), QStringLiteral("pageup")},
                     {QStringLiteral("arrowleft"), QStringLiteral("pageup")}},
                transportStep(QStringLiteral("Open a presentation before stepping slides."), hasDeck,
                              [](CueTransport &t) { return t.previous(); })),
        command("presentation.nextSlide", "Next Slide", "Preview the next slide in the current presentation.",
                "Presentation", false, safe,
                Keys{{QStringLiteral("arrowright"), QStringLiteral("pagedown")},
                     {QStringLiteral("arrowright"), QStringLiteral("pagedown")}},
                transportStep(QStringLiteral("Open a presentation before stepping slides."), hasDeck,
                              [](CueTransport &t) { return t.next(); })),
        command("presentation.goLive", "Go Live", "Promote the current preview to the selected live output channel.",
                "Presentation", true, live, keys("ctrl+l", "meta+l"),
                transportStep(QStringLiteral("Preview or select a slide before going live."), hasPreviewOrSelection,
                              [](CueTransport &t) { return t.goLive(); })),
        command("presentation.retriggerLive", "Retrigger Live", "Re-send the current live cue.", "Presentation", true,
                guarded, none,
                transportStep(QStringLiteral("No live cue is active."), hasLive,
                              [](CueTransport &t) { return t.retriggerCurrentLive(); })),
        command("presentation.clearLive", "Clear Live", "Clear the currently selected live output channel.",
                "Presentation", true, guarded, keys("ctrl+shift+backspace", "shift+meta+backspace"),
                transportStep(QStringLiteral("The selected output is already clear."), selectedChannelLive,
                              [](CueTransport &t) { return t.clearLive(std::nullopt); })),
        command("presentation.clearAll", "Clear All Live Layers", "Clear live outputs and audience overlay layers.",
                "Presentation", true, guarded, same("f1"),
                [](const Env &env, const CommandInvocation &) {
                    // Clear All goes through the shell actions, which clear outputs and audience
                    // layers in one call.
                    ShellCommandActions *shell = get(env->shell);
                    if (!shell)
                        return unavailable();
                    shell->clearAll();
                    return ready(Result::executed());
                }),
        command("presentation.clearMessages", "Clear Messages", "Clear the message on the audience screen.",
                "Presentation", true, guarded, same("f2"), withLayers(&live::AudienceLayerController::clearMessage)),
        command("presentation.clearProps", "Clear Props", "Clear the props on the audience screen.", "Presentation",
                true, guarded, same("f3"), withLayers(&live::AudienceLayerController::clearProps)),
        command("presentation.clearAnnouncements", "Clear Announcements",
                "Clear the announcement on the audience screen.", "Presentation", true, guarded, same("f4"),
                withLayers(&live::AudienceLayerController::clearAnnouncement)),
        command("presentation.clearSlide", "Clear Slide", "Clear the slide on the audience screen.", "Presentation",
                true, guarded, same("f5"),
                transportStep(QString(), always,
                              [](CueTransport &t) { return t.clearLive(live::PresentationOutputChannel::audience); })),
        command("presentation.clearMedia", "Clear Media", "Clear the media layer on the audience screen.",
                "Presentation", true, guarded, same("f6"), withLayers(&live::AudienceLayerController::clearMedia)),
        command("output.toggleDiagnostics", "Show Output Diagnostics",
                "Show or hide the diagnostics overlay on the Audience output.", "Output", true, safe,
                keys("ctrl+shift+d", "shift+meta+d"),
                [](const Env &env, const CommandInvocation &) {
                    // Toggles the diagnostics overlay through the display settings controller,
                    // reporting at once.
                    live::DisplaySettingsController *displays = get(env->displaySettings);
                    if (!displays)
                        return unavailable();
                    displays->toggleProjectorDiagnosticsOverlay();
                    return ready(Result::executed());
                }),
        command("presentation.toggleBlack", "Toggle Black",
                "Send or clear a black frame on the selected live output channel.", "Presentation", true, live,
                same("b"), toggleBlack),
        command("presentation.toggleLogo", "Toggle Logo",
                "Show or clear the current logo hold on the audience output when available.", "Presentation", false,
                live, same("l"), toggleLogo),
        {"scripture.preview", "Scripture Preview", "Stage the resolved scripture passage in Preview.", "Scripture",
         workspace, scripture, true, safe, none,
         scriptureAction(ScriptureCommand::preview, QStringLiteral("Scripture preview failed."))},
        {"scripture.goLive", "Scripture Go Live", "Send the resolved scripture passage live.", "Scripture", workspace,
         scripture, true, live, none,
         scriptureAction(ScriptureCommand::goLive, QStringLiteral("Scripture go live failed."))},
        {"scripture.addToService", "Scripture Add To Service",
         "Add the resolved scripture passage to the active playlist.", "Scripture", workspace, scripture, true, safe,
         none, scriptureAction(ScriptureCommand::addToService, QStringLiteral("Scripture add-to-service failed."))},
        {"scripture.createSlides", "Scripture Create Slides",
         "Create a scripture presentation from the resolved passage.", "Scripture", workspace, scripture, true, safe,
         none, scriptureAction(ScriptureCommand::createSlides, QStringLiteral("Scripture create slides failed."))},
        command("import.propresenter", "Import from ProPresenter…",
                "Import songs, presentations and playlists from ProPresenter.", "Import", false, safe, none,
                importProPresenter),
        {"media.import", "Import Media", "Import media files into the Media workspace.", "Media", workspace, media,
         true, safe, none, importMedia},
        {"media.setSelectedAsBackground", "Set Selected Media As Background",
         "Apply the selected media item to the selected Show cue.", "Media", workspace, media, true, safe, none,
         setSelectedAsBackground},
        {"media.sendSelectedToAudience", "Send Selected Media To Audience",
         "Send the selected media item to the audience media layer.", "Media", workspace, media, true, live, none,
         sendSelectedToAudience},
        command("window.toggleFullScreen", "Toggle Full Screen",
                "Toggle full-screen mode for the main operator window.", "Window", true, safe, same("f11"),
                toggleFullScreen),
        command("view.toggleBoothMode", "Toggle Booth Mode",
                "Switch the high-contrast Booth appearance on or off for this computer.", "View", true, safe,
                keys("ctrl+alt+b", "alt+meta+b"), toggleBoothMode),
    };
}

} // namespace

// The environment is moved into one shared, immutable instance that every registered handler
// captures, so it lives as long as any handler does.
CommandPaletteModule::CommandPaletteModule(CommandEnvironment environment)
    : m_env(std::make_shared<const CommandEnvironment>(std::move(environment)))
{}

void CommandPaletteModule::registerCommands(core::ModuleRegistry &registry)
{
    // The table is rebuilt on each call, and each row's handler is moved out of that temporary
    // into the definition.
    for (Row &row : catalogue()) {
        core::CommandDefinition c;
        c.id = QString::fromLatin1(row.id);
        // Titles and descriptions are read as UTF-8 because a title such as "Import from
        // ProPresenter…" holds a non-ASCII ellipsis; ids and categories are read as Latin-1.
        c.title = QString::fromUtf8(row.title);
        c.description = QString::fromUtf8(row.description);
        c.category = QString::fromLatin1(row.category);
        c.scopes = row.scopes;
        c.contextIds = QSet<QString>(row.contexts.begin(), row.contexts.end());
        // Only modal.close and modal.confirm get per-context keys; modal.cancel, although modal,
        // falls through to globalBindings with empty keys and so has no default binding.
        const bool modal = row.scopes.contains(core::ShortcutScope::modal);
        if (modal && c.id == QLatin1String("modal.close"))
            c.defaultBindings = modalBindings(QStringLiteral("escape"), row.contexts);
        else if (modal && c.id == QLatin1String("modal.confirm"))
            c.defaultBindings = modalBindings(QStringLiteral("enter"), row.contexts);
        else
            c.defaultBindings = globalBindings(row.keys);
        c.macroEligible = row.macro;
        c.safetyLevel = row.safety;
        // The registry's handler takes only the invocation, so the shared environment is bound
        // here.
        c.handler = [env = m_env, handler = std::move(row.handler)](const CommandInvocation &invocation) {
            return handler(env, invocation);
        };
        registry.add(std::move(c));
    }
}

// A function-local static built once; account is not in the cycle, which is why cycleWorkspace
// clamps a missing index.
const QList<core::ActivityId> &workspaceCycleOrder()
{
    static const QList<core::ActivityId> order{ActivityId::tavix, ActivityId::scripture, ActivityId::media,
                                               ActivityId::settings};
    return order;
}

// Picks the first image in list order; the order of the list passed in decides which image is the
// logo.
std::optional<core::MediaItemRecord> logoMediaItem(const QList<core::MediaItemRecord> &media)
{
    for (const auto &item : media)
        if (item.type == core::MediaItemType::image)
            return item;
    return std::nullopt;
}

// The logo counts as showing only when the audience media layer holds exactly that item id; with
// no image in `media` it is false.
bool isLogoShowing(const live::AudienceLayerState &layers, const QList<core::MediaItemRecord> &media)
{
    const std::optional<core::MediaItemRecord> logo = logoMediaItem(media);
    return logo && layers.media && layers.media->mediaItemId == logo->id;
}

} // namespace tavix::commands
