#pragma once
// Motion descriptions and their simulations.
//
// The design system moves things with a few shared motions: a spring for
// interactive responses (press feedback, sliding indicators), a softer spring
// for opening content, a stiff physical spring for side rails, and short
// curves for fades. All settle within 0.001 in distance and velocity and end
// exactly on their target. Reduced motion swaps springs for short linear curves
// or for the instant motion (Ds4ReduceMotion).
//
// A simulation is started from the current value *and velocity*, so a new
// target given mid-flight continues smoothly (Ds4Animator in animation.h).
// Pure maths, no Qt objects.
#include <cmath>
#include <variant>

namespace tavix::ds4 {

inline constexpr double kDs4SettleTolerance = 0.001;

// A physical spring (mass, stiffness, damping).
struct Ds4SpringMotion {
    double mass = 1;
    double stiffness = 100;
    double damping = 20;
    // A spring by perceived duration (ms) and bounce (-1..1; 0 = critically
    // damped, > 0 overshoots): stiffness = 4 pi^2 m / d^2, damping ratio
    // 1 - bounce (or 1 / (1 + bounce) for negative bounce).
    static Ds4SpringMotion withDurationAndBounce(double durationMs, double bounce);
    double dampingRatio() const { return damping / (2 * std::sqrt(mass * stiffness)); }
};

// A cubic-bezier easing (the CSS form; x1, x2 within 0..1).
struct Ds4Cubic {
    double x1 = 0, y1 = 0, x2 = 1, y2 = 1;
    double transform(double t) const; // t clamped to 0..1
    static constexpr Ds4Cubic linear() { return {0, 0, 1, 1}; }
    static constexpr Ds4Cubic easeOut() { return {0, 0, 0.58, 1}; }
    static constexpr Ds4Cubic easeOutCubic() { return {0.215, 0.61, 0.355, 1}; }
    static constexpr Ds4Cubic emphasized() { return {0.2, 0, 0, 1}; }
};

// A curve over a fixed duration (0 ms = jump at once).
struct Ds4CurveMotion {
    double durationMs = 0;
    Ds4Cubic curve = Ds4Cubic::linear();
};

using Ds4Motion = std::variant<Ds4SpringMotion, Ds4CurveMotion>;

// The named motions.
namespace Ds4Motions {
Ds4Motion pressSpring();                   // 300 ms, bounce 0.1
Ds4Motion contentSpring();                 // 420 ms, bounce 0.15
Ds4Motion railSpring();                    // mass 1, stiffness 380, damping 33.139 (ratio 0.85)
Ds4Motion reducedContent();                // 120 ms linear
Ds4Motion instant();                       // 0 ms
inline constexpr double kStateBoxMs = 120; // decoration changes, ease-out
inline constexpr double kFocusRingFadeMs = 120;
inline constexpr double kSwitcherInMs = 200; // 120 with reduced motion, emphasized curve
inline constexpr double kSwitcherOutMs = 120;
} // namespace Ds4Motions

// One run of a motion from (x0, v0) toward `target`, in time since its start.
class Ds4Simulation {
public:
    Ds4Simulation(const Ds4Motion &motion, double x0, double v0, double target);
    double x(double elapsedMs) const;
    double dx(double elapsedMs) const; // units per second
    bool isDone(double elapsedMs) const;
    double target() const { return m_target; }

private:
    Ds4Motion m_motion;
    double m_x0, m_v0, m_target;
    // spring solution x(t) = target + e^{-zeta w t} (...), in seconds
    double m_r1 = 0, m_r2 = 0, m_c1 = 0, m_c2 = 0, m_w = 0;
    int m_kind = 0; // 0 critical, 1 over, 2 under, 3 curve
};

// Reduced-motion helpers; `reduced` comes from Ds4Environment::reducedMotion().
struct Ds4ReduceMotion {
    // The instant motion when reduced, else `motion` unchanged.
    static Ds4Motion movement(bool reduced, const Ds4Motion &motion);
    // The reduced content motion when reduced, else the content spring.
    static Ds4Motion spring(bool reduced);
};

} // namespace tavix::ds4
