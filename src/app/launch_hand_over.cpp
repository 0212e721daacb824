/*
 * Runs the launch hand-over as a chain of callbacks tied to one shared HandOver object. start runs
 * placeWindow under one deadline: fade out, minimum size, leave launch mode, restore or centre,
 * then maximise. If placement finishes in time, afterPlacement follows; if it is late, fallback
 * forces a centred placement first. afterPlacement shows the app and fades it in, and finish sets
 * full opacity and reports whether the host placed the window. MainWindowPlacement wraps the host
 * channel, so an exception becomes a logged empty or false answer.
 */
#include "app/launch_hand_over.h"

#include "core/deadline.h"
#include "core/log.h"

#include <QEasingCurve>
#include <cmath>

namespace tavix::app {

QString LaunchTarget::toString() const
{
    return QStringLiteral("LaunchTarget(%1, maximize: %2)")
        .arg(place == LaunchPlace::restoreSaved ? QStringLiteral("restoreSaved") : QStringLiteral("centredDefault"),
             maximize ? QStringLiteral("true") : QStringLiteral("false"));
}

LaunchTarget chooseLaunchTarget(bool maximize, const std::optional<QString> &savedPlacement, bool applied)
{
    // An empty saved string counts as none, so ("", applied true) still gives centredDefault.
    const bool restore = savedPlacement && !savedPlacement->isEmpty() && applied;
    return {restore ? LaunchPlace::restoreSaved : LaunchPlace::centredDefault, maximize};
}

// --- MainWindowPlacement ---------------------------------------------------

std::optional<QString> MainWindowPlacement::getPlacement()
{
    if (!m_channel)
        return std::nullopt;
    try {
        return m_channel->getPlacement();
    } catch (const std::exception &e) {
        core::devLog(QStringLiteral("getPlacement failed: ") + QString::fromUtf8(e.what()));
        return std::nullopt;
    }
}

bool MainWindowPlacement::applyPlacement(const QString &placement)
{
    if (!m_channel)
        return false;
    try {
        return m_channel->applyPlacement(placement);
    } catch (const std::exception &e) {
        core::devLog(QStringLiteral("applyPlacement failed: ") + QString::fromUtf8(e.what()));
        return false;
    }
}

bool MainWindowPlacement::applyCentred(QSize size)
{
    if (!m_channel)
        return false;
    try {
        return m_channel->applyCentred(QVariantMap{{QStringLiteral("width"), double(size.width())},
                                                   {QStringLiteral("height"), double(size.height())}});
    } catch (const std::exception &e) {
        core::devLog(QStringLiteral("applyCentred failed: ") + QString::fromUtf8(e.what()));
        return false;
    }
}

void MainWindowPlacement::setLaunchMode(bool on)
{
    if (!m_channel)
        return;
    try {
        m_channel->setLaunchMode(on);
    } catch (const std::exception &e) {
        core::devLog(QStringLiteral("setLaunchMode failed: ") + QString::fromUtf8(e.what()));
    }
}

// If the channel call throws, done is not called; the hand-over's time limits cover that case.
void MainWindowPlacement::fade(double opacity, int durationMs, std::function<void(bool)> done)
{
    if (!m_channel) {
        done(false);
        return;
    }
    try {
        m_channel->fade(QVariantMap{{QStringLiteral("opacity"), opacity}, {QStringLiteral("durationMs"), durationMs}},
                        std::move(done));
    } catch (const std::exception &e) {
        core::devLog(QStringLiteral("fade failed: ") + QString::fromUtf8(e.what()));
    }
}

// --- hand-over ---------------------------------------------------------------

namespace {

using core::Done;

void withLimit(core::Clock &clock, std::int64_t limitMs, const std::function<void(Done)> &op,
               std::function<void(bool)> then)
{
    core::runWithLimit(clock, limitMs, op, std::move(then));
}

class HandOver : public std::enable_shared_from_this<HandOver> {
public:
    HandOver(bool reducedMotion, LaunchPreferences prefs, ShowAppAction showApp,
             std::shared_ptr<DesktopLaunchWindow> window, core::Clock &clock, std::function<void(bool)> done)
        : m_reducedMotion(reducedMotion), m_prefs(std::move(prefs)), m_showApp(std::move(showApp)),
          m_window(std::move(window)), m_clock(clock), m_done(std::move(done))
    {}

    void start()
    {
        // One deadline covers the whole placement phase; fallback gets whatever is left of it.
        m_deadlineAt = m_clock.nowMs() + kHandOverDeadlineMs;
        auto self = shared_from_this();
        withLimit(
            m_clock, remaining(), [self](Done d) { self->placeWindow(std::move(d)); },
            [self](bool inTime) {
                if (inTime)
                    self->afterPlacement();
                else
                    self->fallback();
            });
    }

private:
    std::int64_t remaining() const { return m_deadlineAt - m_clock.nowMs(); }

    void placeWindow(Done done)
    {
        auto self = shared_from_this();
        // Each stage re-checks m_finished because fallback may have taken over while the host was
        // slow. A late callback then returns without touching the window.
        auto afterFadeOut = [self, done] {
            if (self->m_finished)
                return;
            self->m_window->setMinSize();
            if (self->m_finished)
                return;
            self->m_window->setLaunchModeOff([self, done] {
                if (self->m_finished)
                    return;
                const QString saved = self->m_prefs.mainWindowPlacement;
                auto choose = [self, done, saved](bool applied) {
                    if (self->m_finished)
                        return;
                    self->m_placed = applied;
                    const auto target = chooseLaunchTarget(self->m_prefs.openWindowMaximized, saved, applied);
                    auto finish = [self, done, target] {
                        // Maximising happens after placement, whichever place was chosen.
                        if (target.maximize)
                            self->m_window->maximize();
                        done();
                    };
                    if (target.place == LaunchPlace::centredDefault)
                        self->placeCentred([self] { return self->m_finished; },
                                           [self, finish] {
                                               if (!self->m_finished)
                                                   finish();
                                           });
                    else
                        finish();
                };
                // With no saved placement, the host is not asked, and choose(false) leads to the
                // default centring.
                if (saved.isEmpty())
                    choose(false);
                else
                    self->m_window->applyPlacement(saved, choose);
            });
        };
        // With reduced motion, the window drops to the minimum opacity at once instead of fading.
        if (m_reducedMotion)
            m_window->setOpacity(kMinimumOpacity, afterFadeOut);
        else
            fade(1.0, kMinimumOpacity, kFadeOutMs, afterFadeOut);
    }

    // giveUp is checked when the host answers, so a late answer is dropped. If the host fails, the
    // window is resized to 1280 x 800 and centred here, and m_placed stays unchanged.
    void placeCentred(std::function<bool()> giveUp, Done done)
    {
        auto self = shared_from_this();
        m_window->applyCentred([self, giveUp, done](bool ok) {
            if (giveUp())
                return;
            if (ok)
                self->m_placed = true;
            else
                self->m_window->resizeAndCentre(kDefaultWindowSize);
            done();
        });
    }

    void fallback()
    {
        // Setting finished first halts every pending step of placeWindow, including a running
        // fade, before the forced placement starts.
        m_finished = true;
        m_placed = false;
        auto self = shared_from_this();
        // The three requests go out together; when the deadline has passed
        // already they are sent but not waited for.
        withLimit(
            m_clock, remaining(),
            [self](Done d) {
                // Counts the two requests that report completion (setMinSize has none); d runs
                // once both have answered.
                auto left = std::make_shared<int>(2);
                auto one = [left, d] {
                    if (--*left == 0)
                        d();
                };
                self->placeCentred([self] { return self->m_abandoned; }, one);
                self->m_window->setLaunchModeOff(one);
                self->m_window->setMinSize();
            },
            [self](bool) {
                // After the limit, a late answer to placeCentred is ignored. The app is shown
                // whether or not the requests completed.
                self->m_abandoned = true;
                self->afterPlacement();
            });
    }

    void afterPlacement()
    {
        auto self = shared_from_this();
        // Showing the app and fading it in each get a fresh 3 s limit rather than what is left of
        // the deadline.
        withLimit(
            m_clock, kHandOverDeadlineMs, [self](Done d) { self->m_showApp(d); },
            [self](bool) {
                if (self->m_reducedMotion) {
                    self->finish();
                    return;
                }
                withLimit(
                    self->m_clock, kHandOverDeadlineMs,
                    [self](Done d) { self->fade(kMinimumOpacity, 1.0, kFadeInMs, d); },
                    [self](bool) { self->finish(); });
            });
    }

    void finish()
    {
        // Also stops any fade step still pending.
        m_finished = true;
        auto self = shared_from_this();
        withLimit(
            m_clock, kHandOverDeadlineMs, [self](Done d) { self->m_window->setOpacity(1.0, d); },
            [self](bool) {
                // m_done is moved out before the call, so a second finish finds it empty.
                if (auto done = std::move(self->m_done))
                    done(self->m_placed);
            });
    }

    // The host animates when it can; otherwise the opacity is stepped here
    // every 16 ms along an ease-out (up) or ease-in (down) curve. Fading up
    // stops one step short: the final opacity 1 is set by finish().
    void fade(double from, double to, int durationMs, Done done)
    {
        auto self = shared_from_this();
        m_window->animateOpacity(to, durationMs, [self, from, to, durationMs, done](bool animated) {
            if (animated) {
                done();
                return;
            }
            // The step count is at least 1. Example: 120 ms gives lround(7.5) = 8 steps, and 200
            // ms gives lround(12.5) = 13.
            const int steps = std::max(1, static_cast<int>(std::lround(durationMs * 1000.0 / (kFadeStepMs * 1000.0))));
            const bool up = to >= from;
            // Fading up stops at steps - 1; fading down runs to steps, which sets the exact
            // target.
            const int last = up ? steps - 1 : steps;
            self->fadeStep(1, last, steps, from, to, durationMs, done);
        });
    }

    void fadeStep(int i, int last, int steps, double from, double to, int durationMs, Done done)
    {
        // m_finished ends a fade early, yet done is still called so the chain moves on.
        if (i > last || m_finished) {
            m_fadeTimer.reset();
            done();
            return;
        }
        const double t = double(i) / steps;
        // cubic(0, 0, 0.58, 1) up, cubic(0.42, 0, 1, 1) down: Qt's OutCubic/InCubic are
        // different curves, so evaluate the Bézier the operator expects.
        QEasingCurve curve(QEasingCurve::BezierSpline);
        if (to >= from)
            curve.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
        else
            curve.addCubicBezierSegment(QPointF(0.42, 0), QPointF(1, 1), QPointF(1, 1));
        // t lies in (0, 1] because i starts at 1; t = 1 bypasses the curve.
        const double eased = (t <= 0 || t >= 1) ? t : curve.valueForProgress(t);
        // The last step uses the target itself rather than the curve's value.
        const double value = i == steps ? to : from + (to - from) * eased;
        auto self = shared_from_this();
        // Clamped so the window never goes below the minimum opacity; the step does not wait for
        // completion.
        m_window->setOpacity(std::max(kMinimumOpacity, value), [] {});
        // The interval uses integer division: 120 / 8 gives 15 ms. m_fadeTimer holds the step
        // pending at the moment.
        m_fadeTimer = m_clock.singleShot(durationMs / steps, [self, i, last, steps, from, to, durationMs, done] {
            self->fadeStep(i + 1, last, steps, from, to, durationMs, done);
        });
    }

    bool m_reducedMotion;
    LaunchPreferences m_prefs;
    ShowAppAction m_showApp;
    std::shared_ptr<DesktopLaunchWindow> m_window;
    core::Clock &m_clock;
    std::function<void(bool)> m_done;
    std::int64_t m_deadlineAt = 0;
    // Set by fallback or finish; pending placement callbacks and fade steps stop when they see it.
    bool m_finished = false;
    // Set when fallback's limit expires, so placeCentred ignores any later answer.
    bool m_abandoned = false;
    // Passed to done: true only when the host applied the saved placement or the centred default.
    bool m_placed = false;
    std::unique_ptr<core::Clock::Timer> m_fadeTimer;
};

} // namespace

void runLaunchHandOver(bool reducedMotion, const LaunchPreferences &preferences, ShowAppAction showApp,
                       std::shared_ptr<DesktopLaunchWindow> window, core::Clock &clock,
                       std::function<void(bool placed)> done)
{
    // The HandOver stays alive through the shared_from_this copies its callbacks capture; the
    // pointer returned here is not kept.
    std::make_shared<HandOver>(reducedMotion, preferences, std::move(showApp), std::move(window), clock,
                               std::move(done))
        ->start();
}

} // namespace tavix::app
