/*
 * Turns window events into one debounced placement save, with each save bounded by a time limit. A
 * shared alive flag keeps a late write callback from touching a destroyed saver.
 */
#include "app/placement_saver.h"

#include "core/deadline.h"
#include "core/log.h"

namespace tavix::app {

MainWindowPlacementSaver::MainWindowPlacementSaver(Reader reader, Writer writer, FullScreenQuery isFullScreen,
                                                   core::Clock &clock, int debounceMs, int flushLimitMs)
    : m_reader(std::move(reader)), m_writer(std::move(writer)), m_isFullScreen(std::move(isFullScreen)), m_clock(clock),
      m_debounceMs(debounceMs), m_flushLimitMs(flushLimitMs)
{}

void MainWindowPlacementSaver::onWindowEvent()
{
    // Each event replaces the pending timer. With the 500 ms default, events at 0, 200 and 400 ms
    // give one flush at 900 ms.
    m_pending = m_clock.singleShot(m_debounceMs, [this] { flush(); });
}

void MainWindowPlacementSaver::flush(Done done)
{
    m_pending.reset();
    if (!done)
        done = [] {};
    auto alive = m_alive;
    core::runWithLimit(
        m_clock, m_flushLimitMs,
        [this, alive](Done saved) {
            if (m_isFullScreen()) {
                saved();
                return;
            }
            const auto placement = m_reader();
            // Skips a missing placement, an empty text, or the text last written successfully.
            // `saved` still runs so the limit wrapper completes.
            if (!placement || placement->isEmpty() || placement == m_lastWritten) {
                saved();
                return;
            }
            const QString text = *placement;
            m_writer(text, [this, alive, text, saved] {
                if (*alive)
                    m_lastWritten = text;
                saved();
            });
        },
        [done](bool) { done(); });
}

void runExitHook(const std::function<void(Done)> &exitAction, core::Clock &clock, Done mayExit, int limitMs)
{
    core::runWithLimit(clock, limitMs, exitAction, [mayExit](bool) { mayExit(); });
}

} // namespace tavix::app
