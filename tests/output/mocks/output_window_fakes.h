#pragma once
// Fakes for the output window program: a window manager and a presentation
// channel that record what they are asked, and a multi-window facility whose
// own window keeps the installed handler and whose main window records calls.
#include "core/windows/multi_window.h"
#include "core/windows/presentation_channel.h"
#include "output/output_window_program.h"

#include <QStringList>

#include <map>
#include <vector>

namespace tavix::test {

class FakeOutputWindowManager final : public output::OutputWindowManager {
public:
    QStringList log;
    bool deferReady = false; // hold waitUntilReadyToShow until releaseReady()
    bool refuseBounds = false;
    std::optional<qint64> number = 42;
    std::vector<std::function<void()>> readyWaiters;

    void releaseReady()
    {
        deferReady = false;
        for (auto &ready : std::exchange(readyWaiters, {}))
            ready();
    }
    int count(const QString &entry) const { return static_cast<int>(log.count(entry)); }
    int countPrefix(const QString &prefix) const
    {
        int n = 0;
        for (const QString &line : log)
            n += line.startsWith(prefix) ? 1 : 0;
        return n;
    }

    void ensureInitialized() override { log << QStringLiteral("ensureInitialized"); }
    void waitUntilReadyToShow(std::function<void()> ready) override
    {
        log << QStringLiteral("waitUntilReadyToShow");
        if (deferReady)
            readyWaiters.push_back(std::move(ready));
        else
            ready();
    }
    void hide() override { log << QStringLiteral("hide"); }
    void show() override { log << QStringLiteral("show"); }
    void focus() override { log << QStringLiteral("focus"); }
    void close() override { log << QStringLiteral("close"); }
    void setOpacity(double opacity) override { log << QStringLiteral("opacity %1").arg(opacity); }
    void setBackgroundColor(const QColor &color) override
    {
        log << QStringLiteral("background %1").arg(color.name(QColor::HexArgb));
    }
    std::optional<qint64> windowNumber() override
    {
        log << QStringLiteral("windowNumber");
        return number;
    }
    void setTitleBarHidden() override { log << QStringLiteral("titleBarHidden"); }
    void setHasShadow(bool on) override { log << QStringLiteral("shadow %1").arg(on); }
    void setResizable(bool on) override { log << QStringLiteral("resizable %1").arg(on); }
    void setMinimizable(bool on) override { log << QStringLiteral("minimizable %1").arg(on); }
    void setMaximizable(bool on) override { log << QStringLiteral("maximizable %1").arg(on); }
    void setFullScreen(bool on) override { log << QStringLiteral("fullScreen %1").arg(on); }
    bool setBounds(const QRectF &r) override
    {
        log << QStringLiteral("bounds %1 %2 %3 %4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
        return !refuseBounds;
    }
    bool setAlwaysOnTop(bool on) override
    {
        log << QStringLiteral("alwaysOnTop %1").arg(on);
        return true;
    }
    void setSkipTaskbar(bool on) override { log << QStringLiteral("skipTaskbar %1").arg(on); }
    void setVisibleOnAllWorkspaces(bool on) override { log << QStringLiteral("allWorkspaces %1").arg(on); }
};

class FakePresentationChannel final : public core::PresentationChannel {
public:
    std::vector<std::pair<QString, OJson>> calls;
    bool coverAnswer = true;

    void beginProjectorMode(const OJson &arguments) override { calls.emplace_back(QStringLiteral("begin"), arguments); }
    void endProjectorMode(const OJson &arguments) override { calls.emplace_back(QStringLiteral("end"), arguments); }
    bool coverDisplay(const OJson &arguments) override
    {
        calls.emplace_back(QStringLiteral("cover"), arguments);
        return coverAnswer;
    }
    int count(const QString &method) const
    {
        int n = 0;
        for (const auto &call : calls)
            n += call.first == method ? 1 : 0;
        return n;
    }
};

// A window handle that keeps what is done to it.
class FakeWindowController final : public core::WindowController {
public:
    struct Call {
        QString method;
        OJson arguments;
        core::WindowReply reply;
    };
    explicit FakeWindowController(QString id) : m_id(std::move(id)) {}
    QString windowId() const override { return m_id; }
    void invokeMethod(const QString &method, const OJson &arguments, core::WindowReply reply) override
    {
        calls.push_back({method, arguments, std::move(reply)});
    }
    void setMethodHandler(core::WindowMethodHandler h) override { handler = std::move(h); }

    // Delivers a call to the installed handler; the reply lands in `replies`.
    void deliver(const QString &method, const OJson &arguments = nullptr)
    {
        handler(method, arguments,
                [this, method](const core::WindowMethodResult &result) { replies.emplace_back(method, result); });
    }

    core::WindowMethodHandler handler;
    std::vector<Call> calls;
    std::vector<std::pair<QString, core::WindowMethodResult>> replies;

private:
    QString m_id;
};

class FakeMultiWindowFacility final : public core::MultiWindowFacility {
public:
    std::shared_ptr<FakeWindowController> own = std::make_shared<FakeWindowController>(QStringLiteral("3"));
    std::shared_ptr<FakeWindowController> main = std::make_shared<FakeWindowController>(QStringLiteral("0"));

    std::shared_ptr<core::WindowController> createWindow(const QString &) override { return nullptr; }
    QStringList windowIds() const override { return {own->windowId()}; }
    std::shared_ptr<core::WindowController> windowById(const QString &id) override
    {
        if (id == main->windowId())
            return main;
        if (id == own->windowId())
            return own;
        return nullptr;
    }
    std::shared_ptr<core::WindowController> currentWindow() override { return own; }
};

} // namespace tavix::test
