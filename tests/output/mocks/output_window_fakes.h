/*
 * Record-only fakes for the output window program's two outside dependencies.
 * FakeOutputWindowManager appends one text line to `log` for each call, so a test can compare the
 * exact order of window operations. Its `waitUntilReadyToShow` either runs the callback at once or
 * parks it in `readyWaiters` until `releaseReady`, which lets a test stop set-up halfway.
 * FakePresentationChannel stores each call as a method name with its arguments in `calls`, and
 * answers `coverDisplay` with `coverAnswer`. The count helpers check how often an entry occurred
 * without checking order.
 */
#pragma once
// Fakes for the output window program: a window manager and a presentation
// channel that record what they are asked (the multi-window facility is
// support/fake_multi_window.h, acting as the output window).
#include "core/windows/multi_window.h"
#include "core/windows/presentation_channel.h"
#include "output/output_window_program.h"
#include "support/fake_multi_window.h"

#include <QStringList>

#include <map>
#include <vector>

namespace tavix::test {

class FakeOutputWindowManager final : public output::OutputWindowManager {
public:
    QStringList log;
    bool deferReady = false; // hold waitUntilReadyToShow until releaseReady()
    // When true, setBounds still logs the rectangle but returns false, so the caller sees the move
    // as failed.
    bool refuseBounds = false;
    // Returned by windowNumber; the program sends it as "windowId". Setting it to nullopt stands
    // for a window that has no number.
    std::optional<qint64> number = 42;
    // Callbacks parked while deferReady is set, kept in arrival order.
    std::vector<std::function<void()>> readyWaiters;

    void releaseReady()
    {
        // Cleared before the waiters run, so a waitUntilReadyToShow made from inside a callback
        // runs at once instead of being parked again.
        deferReady = false;
        // std::exchange empties readyWaiters before the loop, so the loop walks a separate list
        // and the member is left empty afterwards.
        for (auto &ready : std::exchange(readyWaiters, {}))
            ready();
    }
    // Exact match only: "opacity 1" does not count "opacity 0".
    int count(const QString &entry) const { return static_cast<int>(log.count(entry)); }
    // Counts lines that start with the prefix; for example, "bounds " counts every setBounds
    // whatever rectangle it logged.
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
        // HexArgb puts alpha first, so fully transparent black logs as "#00000000".
        log << QStringLiteral("background %1").arg(color.name(QColor::HexArgb));
    }
    std::optional<qint64> windowNumber() override
    {
        log << QStringLiteral("windowNumber");
        return number;
    }
    void setTitleBarHidden() override { log << QStringLiteral("titleBarHidden"); }
    // The bool goes through QString::arg as a number, so the log reads "shadow 0" or "shadow 1";
    // the other flag setters follow the same pattern.
    void setHasShadow(bool on) override { log << QStringLiteral("shadow %1").arg(on); }
    void setResizable(bool on) override { log << QStringLiteral("resizable %1").arg(on); }
    void setMinimizable(bool on) override { log << QStringLiteral("minimizable %1").arg(on); }
    void setMaximizable(bool on) override { log << QStringLiteral("maximizable %1").arg(on); }
    void setFullScreen(bool on) override { log << QStringLiteral("fullScreen %1").arg(on); }
    bool setBounds(const QRectF &r) override
    {
        // Doubles print without trailing zeros, e.g. "bounds 0 0 1920 1080", which is the form
        // tests compare against.
        log << QStringLiteral("bounds %1 %2 %3 %4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
        return !refuseBounds;
    }
    bool setAlwaysOnTop(bool on) override
    {
        log << QStringLiteral("alwaysOnTop %1").arg(on);
        // Always reports success.
        return true;
    }
    void setSkipTaskbar(bool on) override { log << QStringLiteral("skipTaskbar %1").arg(on); }
    void setVisibleOnAllWorkspaces(bool on) override { log << QStringLiteral("allWorkspaces %1").arg(on); }
};

class FakePresentationChannel final : public core::PresentationChannel {
public:
    // One entry per call, in order, named "begin", "end" or "cover".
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

} // namespace tavix::test
