/*
 * Builds the command palette module against real layout, navigation, runtime, workflow,
 * audience-layer and settings controllers that share one fake clock, plus fakes that record what
 * commands ask of transport, shell, media, scripture, import and window. The constructor wires
 * each environment accessor to a fixture member through lambdas capturing this, so a test can
 * change the fakes or the with* switches after construction and the next command sees the change.
 * run() executes a command through the service with a UI source and the context as it stands at
 * that moment. It expects the returned future to be finished already, since the fakes answer with
 * ready futures.
 */
#pragma once
// The catalogue over real shell-layout and live-runtime controllers, with
// fakes for the subsystems above the commands (transport, shell, media,
// scripture, import, window).
#include "commands/command_catalogue.h"
#include "commands/command_context.h"
#include "commands/commands_service.h"
#include "commands/focus_registries.h"
#include "core/layout/app_layout_controller.h"
#include "core/layout/app_navigation.h"
#include "live/audience_layers.h"
#include "live/presentation_runtime.h"
#include "live/service_workflow.h"
#include "settings/general_settings_controller.h"
#include "songs/song_slots.h"
#include "support/fake_clock.h"

#include <QStringList>
#include <gtest/gtest.h>
#include <memory>

namespace tavix::commands::test {

// Minimal slide for test decks: the id doubles as its name, and order is stored as given.
inline slides::Slide slide(const QString &id, int order)
{
    slides::Slide s;
    s.id = id;
    s.order = order;
    s.name = id;
    return s;
}

// A frame whose slide name is its id, always tagged with deck-1, the same deck id that
// threeSlides() in the catalogue test uses.
inline live::PresentationFrame frame(const QString &slideId)
{
    live::PresentationFrame f;
    f.slideId = slideId;
    f.slideName = slideId;
    f.deckId = QStringLiteral("deck-1");
    return f;
}

// Logs each transport call by name into calls instead of acting on it. Only clearLive also reaches
// the runtime, so tests can check both the call log and the cleared output.
class FakeTransport : public CueTransport {
public:
    explicit FakeTransport(live::PresentationRuntimeController &runtime) : runtime(runtime) {}

    QFuture<void> previewSelected() override { return record("previewSelected"); }
    QFuture<void> previous() override { return record("previous"); }
    QFuture<void> next() override { return record("next"); }
    QFuture<void> goLive() override { return record("goLive"); }
    QFuture<void> retriggerCurrentLive() override { return record("retrigger"); }
    QFuture<void> clearLive(std::optional<live::PresentationOutputChannel> channel) override
    {
        // With no channel given, clears whatever output the runtime has selected and logs its
        // name, e.g. clearLive:audience when the audience is selected.
        const auto c = channel.value_or(runtime.state().selectedOutputChannel);
        runtime.clearLive(c);
        return record("clearLive:" + live::presentationOutputChannelName(c));
    }
    // Hands back deck as set by the test; it is empty by default, which commands see as no open
    // deck.
    QFuture<std::optional<slides::SlideDeck>> activeDeck() override { return QtFuture::makeReadyFuture(deck); }
    QFuture<QList<songs::SongSlot>> activeSlots() override
    {
        // A set slotList wins even when it is an empty list. Otherwise the deck is turned into
        // slots by songSlotsFor, and no deck yields no slots.
        if (slotList)
            return QtFuture::makeReadyFuture(*slotList);
        return QtFuture::makeReadyFuture(deck ? songs::songSlotsFor(*deck, std::nullopt, std::nullopt)
                                              : QList<songs::SongSlot>{});
    }

    // Appends the call name and returns an already finished future, which run() depends on to read
    // the result at once.
    QFuture<void> record(const QString &call)
    {
        calls << call;
        return QtFuture::makeReadyFuture();
    }

    live::PresentationRuntimeController &runtime;
    std::optional<slides::SlideDeck> deck;
    std::optional<QList<songs::SongSlot>> slotList; // none: one slot per slide
    QStringList calls;
};

// Logs shell calls. sendBlackFrame also blacks out the selected output with a fresh frame, so a
// black toggle can be observed on the runtime state.
class FakeShell : public ShellCommandActions {
public:
    explicit FakeShell(live::PresentationRuntimeController &runtime) : runtime(runtime) {}
    void clearAll() override { calls << "clearAll"; }
    void sendBlackFrame() override
    {
        calls << "sendBlackFrame";
        // Numbers black frames from 1, so successive calls produce black_1, black_2 and so on. The
        // toggle test expects exactly that sequence.
        const QString id = QStringLiteral("black_%1").arg(++blacks);
        runtime.blackOut(runtime.state().selectedOutputChannel, frame(id), id);
    }
    live::PresentationRuntimeController &runtime;
    int blacks = 0;
    QStringList calls;
};

// Media fake driven by its public fields. Import returns imported, and selection and recent items
// come from selected and recent. setAsBackground answers backgroundApplies, and items sent to the
// audience are logged by display name in sent.
class FakeMedia : public MediaCommandActions {
public:
    QFuture<QList<core::MediaItemRecord>> importMedia() override { return QtFuture::makeReadyFuture(imported); }
    std::optional<core::MediaItemRecord> selectedItem() const override { return selected; }
    QFuture<bool> setAsBackground(const core::MediaItemRecord &) override
    {
        return QtFuture::makeReadyFuture(backgroundApplies);
    }
    void sendToAudienceMediaLayer(const core::MediaItemRecord &item) override { sent << item.displayName; }
    QList<core::MediaItemRecord> recentVisualMedia() const override { return recent; }

    QList<core::MediaItemRecord> imported;
    std::optional<core::MediaItemRecord> selected;
    bool backgroundApplies = true;
    QList<core::MediaItemRecord> recent;
    QStringList sent;
};

// Scripture fake: hasResolvedPassage reports resolved, run logs each command in ran, and
// lastOutcome returns whatever outcome a test set.
class FakeScripture : public ScriptureCommandActions {
public:
    bool hasResolvedPassage() const override { return resolved; }
    QFuture<void> run(ScriptureCommand command) override
    {
        ran.append(command);
        return QtFuture::makeReadyFuture();
    }
    Outcome lastOutcome() const override { return outcome; }
    bool resolved = true;
    Outcome outcome;
    QList<ScriptureCommand> ran;
};

// Import fake that counts pickSource calls, so a test can show that a busy import leads to no
// pick.
class FakeImport : public ProPresenterImportActions {
public:
    bool isBusy() const override { return busy; }
    QFuture<void> pickSource() override
    {
        ++picks;
        return QtFuture::makeReadyFuture();
    }
    bool busy = false;
    int picks = 0;
};

// Full-screen state kept as a plain flag that the toggle command reads and sets.
class FakeWindow : public FullScreenWindow {
public:
    bool isFullScreen() const override { return fullScreen; }
    void setFullScreen(bool on) override { fullScreen = on; }
    bool fullScreen = false;
};

// Media record whose key and path derive from id and name. For example, id 7 with name Sunrise
// gives key-7 and /media/Sunrise.
inline core::MediaItemRecord mediaItem(std::int64_t id, core::MediaItemType type, const QString &name)
{
    core::MediaItemRecord m;
    m.id = id;
    m.type = type;
    m.displayName = name;
    m.mediaKey = QStringLiteral("key-%1").arg(id);
    m.filePath = QStringLiteral("/media/%1").arg(name);
    return m;
}

class CatalogueFixture {
public:
    // Members are initialised in declaration order, not list order. The clock therefore exists
    // before layout, runtime and layers take it, and runtime exists before transport and shell
    // bind to it.
    CatalogueFixture()
        : layout(nullptr, clock), navigation([this] { return &layout; },
                                             [this](const QVariant &s) {
                                                 // The navigation setter only records a settings
                                                 // section. A value of any other type is ignored,
                                                 // leaving settingsSection as it was.
                                                 if (s.canConvert<settings::SettingsSection>())
                                                     settingsSection = s.value<settings::SettingsSection>();
                                             }),
          runtime(clock), layers(clock), settings(nullptr), transport(runtime), shell(runtime)
    {
        // Every accessor is a lambda over this that is read when a command runs, so changes a test
        // makes after construction still apply.
        CommandEnvironment env;
        env.layout = [this] { return &layout; };
        env.navigation = [this] { return &navigation; };
        env.settingsSection = [this] { return settingsSection; };
        env.focusShortcutCommand = [this](const QString &id) { focusedShortcutCommand = id; };
        env.activeContext = [this] { return context(); };
        env.panelFocus = [this] { return &panelFocus; };
        env.modalActions = [this] { return &modalActions; };
        env.workspaceSearch = [this] { return &workspaceSearch; };
        env.shortcutContext = [this] { return &shortcutContext; };
        env.runtime = [this] { return &runtime; };
        env.workflow = [this] { return &workflow; };
        // The with* switches let a case drop a collaborator: the accessor then returns null. The
        // cases for clearAll without a shell and scripture.goLive without scripture exercise this
        // path.
        env.transport = [this]() -> CueTransport * { return withTransport ? &transport : nullptr; };
        env.audienceLayers = [this] { return &layers; };
        env.generalSettings = [this] { return &settings; };
        env.shell = [this]() -> ShellCommandActions * { return withShell ? &shell : nullptr; };
        env.media = [this]() -> MediaCommandActions * { return withMedia ? &media : nullptr; };
        env.scripture = [this]() -> ScriptureCommandActions * { return withScripture ? &scripture : nullptr; };
        env.proPresenter = [this] { return &import; };
        env.window = [this] { return &window; };
        // The module and registry are locals of the constructor. Only the command list taken from
        // the registry is kept, in the service.
        CommandPaletteModule module(std::move(env));
        core::ModuleRegistry registry;
        module.registerCommands(registry);
        service = std::make_unique<CommandsService>(registry.commands());
    }

    core::CommandContextSnapshot context() const
    {
        // Recomputed on each call from the layout state, the settings section and the shortcut
        // context, so it follows any state a test changed.
        return activeCommandContext(layout.state(), settingsSection, shortcutContext.state());
    }

    core::CommandExecutionResult run(const QString &id, QVariantMap arguments = {})
    {
        // Commands run as if from the UI, with the context at the moment of the call and the given
        // arguments.
        QFuture<core::CommandExecutionResult> f =
            service->execute(id, {core::CommandSource::ui, context(), std::move(arguments)});
        // The fakes return finished futures, so the result is expected at once. The command id
        // labels any failure.
        EXPECT_TRUE(f.isFinished()) << id.toStdString();
        return f.result();
    }

    // A live slide on the audience channel.
    void goLiveWith(const QString &slideId)
    {
        // Stages the slide in preview, then takes it live on the runtime, leaving an active
        // audience scene.
        runtime.stagePreview(frame(slideId), slideId, std::nullopt);
        runtime.goLive({{}, QStringLiteral("test")});
    }

    tavix::test::FakeClock clock;
    core::AppLayoutController layout;
    settings::SettingsSection settingsSection = settings::SettingsSection::displays;
    std::optional<QString> focusedShortcutCommand;
    int focusRequests = 0; // panel focus actions that ran
    core::AppNavigationActions navigation;
    PanelFocusController panelFocus;
    ModalActionController modalActions;
    WorkspaceSearchController workspaceSearch;
    ShortcutContextController shortcutContext;
    live::PresentationRuntimeController runtime;
    live::ServiceWorkflowController workflow;
    live::AudienceLayerController layers;
    settings::GeneralSettingsController settings;
    FakeTransport transport;
    FakeShell shell;
    FakeMedia media;
    FakeScripture scripture;
    FakeImport import;
    FakeWindow window;
    // Every collaborator is present by default, and a case clears one switch to test the path
    // where it is missing.
    bool withTransport = true, withShell = true, withMedia = true, withScripture = true;
    std::unique_ptr<CommandsService> service;
};

} // namespace tavix::commands::test

// Readable QString values in failure messages.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace tavix::core {
// names is indexed by the integer value of the status, so its order must match the status enum. A
// message, when present, follows in quotes.
inline void PrintTo(const CommandExecutionResult &r, std::ostream *os)
{
    static const char *names[] = {"executed", "blocked", "notFound", "failed"};
    *os << names[int(r.status)];
    if (r.message)
        *os << " \"" << r.message->toStdString() << '"';
}
} // namespace tavix::core
