#pragma once
// The program that runs in every output window: prepares its window, answers
// the main window's messages ("projector.ready", "projector.configure",
// "projector.close"), covers its display and closes itself. What a configure
// carries is read by configure_reader.h; what is drawn is DrawnOutputContent,
// fed through the content sink.
//
// Order matters on the wire: "projector.ready" is answered only after the
// window's set-up; a configure that moves the window waits for the set-up too,
// and its content is stored only if no later configure stored content while it
// waited (so a late move never brings back an older picture).
//
// Threading: UI thread only; every reply is sent once.
#include "core/clock.h"
#include "core/windows/multi_window.h"
#include "core/windows/presentation_channel.h"
#include "live/output_management.h"
#include "output/configure_reader.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QRectF>

#include <functional>
#include <optional>
#include <vector>

namespace tavix::output {

// The window manager of one output window. Calls that can be refused answer
// false; the program then falls back as its display rule says.
class OutputWindowManager {
public:
    virtual ~OutputWindowManager() = default;
    virtual void ensureInitialized() = 0;
    // Runs `ready` once the window can be shown (at once when it already can).
    virtual void waitUntilReadyToShow(std::function<void()> ready) = 0;
    virtual void hide() = 0;
    virtual void show() = 0;
    virtual void focus() = 0;
    virtual void close() = 0;
    virtual void setOpacity(double opacity) = 0;
    virtual void setBackgroundColor(const QColor &color) = 0;
    // The native window number; none when the window has none yet.
    virtual std::optional<qint64> windowNumber() = 0;
    // No title bar, no window buttons.
    virtual void setTitleBarHidden() = 0;
    virtual void setHasShadow(bool shadow) = 0;
    virtual void setResizable(bool resizable) = 0;
    virtual void setMinimizable(bool minimizable) = 0;
    virtual void setMaximizable(bool maximizable) = 0;
    virtual void setFullScreen(bool fullScreen) = 0;
    // Global logical coordinates, no animation.
    virtual bool setBounds(const QRectF &bounds) = 0;
    virtual bool setAlwaysOnTop(bool onTop) = 0;
    virtual void setSkipTaskbar(bool skip) = 0;
    virtual void setVisibleOnAllWorkspaces(bool visible) = 0;
};

struct OutputWindowState {
    bool ready = false;      // set-up finished
    bool configured = false; // a configure stored its content
    bool shown = false;
    bool closed = false; // the close sequence ran
    bool hiddenPrepared = false;
    bool inNativeFullScreen = false;
    bool projectorModeEnabled = false;
    std::optional<qint64> windowNumber;
    std::optional<QString> hostWindowId;
    std::optional<QRectF> lastAppliedRect;
    std::optional<double> width;
    std::optional<double> height;
    std::optional<double> displayScaleFactor;
    OutputConfigure content; // the last configure whose content was stored
};

class OutputWindowProgram final : public QObject {
    Q_OBJECT
public:
    struct Dependencies {
        core::MultiWindowFacility &windows;
        OutputWindowManager &windowManager;
        core::PresentationChannel &presentation;
        const core::Clock &clock;
        // Receives each configure's content once it is stored.
        std::function<void(const OutputConfigure &)> applyContent;
    };

    OutputWindowProgram(live::ManagedOutputRole role, Dependencies dependencies, QObject *parent = nullptr);
    // Disposal: ends projector mode without waiting for anything.
    ~OutputWindowProgram() override;

    // Starts the window's set-up and installs the message handler on this
    // window's controller.
    void start();

    const OutputWindowState &state() const { return m_state; }
    live::ManagedOutputRole role() const { return m_role; }

    // The hover close button's action: asks the main window to close this
    // output; closes the window itself unless the main window answers that it
    // did (or when the main window is unknown).
    void requestClose();

    // Calls `method` on the main window; false (nothing sent) while its id is
    // unknown.
    bool callHost(const QString &method, const OJson &arguments, core::WindowReply reply = {});

    // Answers methods the program does not know (test hooks); returns true
    // when it took the call.
    using ExtraHandler = std::function<bool(const QString &method, const OJson &arguments, const core::WindowReply &)>;
    void setExtraHandler(ExtraHandler handler) { m_extraHandler = std::move(handler); }

    // The handler installed on the window controller (exposed for tests).
    void handleMethodCall(const QString &method, const OJson &arguments, const core::WindowReply &reply);

signals:
    void changed();

private:
    void whenReady(std::function<void()> work);
    void initWindow();
    void prepareHiddenWindow();
    void enableProjectorMode();
    void endProjectorMode();
    // False when the window manager refused a step.
    bool applyDisplayRect(const OutputConfigure &configure);
    void configure(const OJson &arguments, const core::WindowReply &reply);
    void closeSelf();
    void setState(const std::function<void(OutputWindowState &)> &change);

    live::ManagedOutputRole m_role;
    Dependencies m_deps;
    OutputWindowState m_state;
    std::vector<std::function<void()>> m_readyWaiters;
    quint64 m_configureSequence = 0;
    quint64 m_storedSequence = 0;
    ExtraHandler m_extraHandler;
};

} // namespace tavix::output
