#pragma once
// After the hand-over the main window's placement is recorded whenever it
// moves, resizes, maximises or restores: one save 500 ms after the last event,
// never for a full-screen window, and never the same text twice. At exit the
// exit hook flushes the pending save (1 s limit) and then closes the database,
// the whole limited to 3 s.
#include "core/clock.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace tavix::app {

using Done = std::function<void()>;

class MainWindowPlacementSaver {
public:
    using Reader = std::function<std::optional<QString>()>;
    using Writer = std::function<void(const QString &placement, Done written)>;
    using FullScreenQuery = std::function<bool()>;

    MainWindowPlacementSaver(Reader reader, Writer writer, FullScreenQuery isFullScreen, core::Clock &clock,
                             int debounceMs = 500, int flushLimitMs = 1000);

    // Any move, resize, maximise, unmaximise or restore of the window.
    void onWindowEvent();
    // Saves now (cancelling a pending save); `done` runs when the save ended
    // or after the flush limit. Never fails.
    void flush(Done done = {});

    std::optional<QString> lastWritten() const { return m_lastWritten; }

private:
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    Reader m_reader;
    Writer m_writer;
    FullScreenQuery m_isFullScreen;
    core::Clock &m_clock;
    int m_debounceMs;
    int m_flushLimitMs;
    std::unique_ptr<core::Clock::Timer> m_pending;
    std::optional<QString> m_lastWritten;

public:
    ~MainWindowPlacementSaver() { *m_alive = false; }
};

// Runs `exitAction` with a 3 s limit and then always lets the program exit
// (`mayExit`). Errors and time-outs are swallowed: leaving must never hang.
void runExitHook(const std::function<void(Done)> &exitAction, core::Clock &clock, Done mayExit, int limitMs = 3000);

} // namespace tavix::app
