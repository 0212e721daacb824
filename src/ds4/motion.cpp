/*
 * Turns motion descriptions into position and velocity over elapsed time. The Ds4Simulation
 * constructor solves a spring once in closed form: it picks the critically, over- or underdamped
 * solution from the discriminant and stores the roots and coefficients. x and dx then only
 * evaluate that solution at a given time. Curve motions instead interpolate from start to target
 * through the bezier easing. isDone ends a curve when its duration has passed, and a spring when
 * both distance and speed are within the settle tolerance.
 */
#include "ds4/motion.h"

#include <algorithm>
#include <numbers>

namespace tavix::ds4 {

Ds4SpringMotion Ds4SpringMotion::withDurationAndBounce(double durationMs, double bounce)
{
    // The duration is clamped to at least 1 ms and converted to seconds. For example, 300 ms gives
    // d = 0.3 and stiffness = 4π²/0.09 ≈ 438.6.
    const double d = std::max(durationMs, 1.0) / 1000.0;
    Ds4SpringMotion s;
    s.mass = 1;
    s.stiffness = 4 * std::numbers::pi * std::numbers::pi * s.mass / (d * d);
    // A positive bounce gives a ratio below 1 (bounce 0.1 gives 0.9, which overshoots). A negative
    // bounce gives a ratio above 1 (-0.5 gives 2).
    const double ratio = bounce > 0 ? 1 - bounce : 1 / (1 + bounce);
    // Scaling the critical damping 2√(mk) by the ratio makes dampingRatio() return exactly that
    // ratio.
    s.damping = ratio * 2 * std::sqrt(s.mass * s.stiffness);
    return s;
}

double Ds4Cubic::transform(double t) const
{
    t = std::clamp(t, 0.0, 1.0);
    // When both control points lie on the diagonal, the curve is the identity.
    if (t == 0 || t == 1 || (x1 == y1 && x2 == y2))
        return t; // the ends, and any straight line
    const auto bez = [](double a, double b, double m) {
        return 3 * a * (1 - m) * (1 - m) * m + 3 * b * (1 - m) * m * m + m * m * m;
    };
    // Bisection on x(m) = t; 30 steps is well below a pixel's worth of error.
    double lo = 0, hi = 1, m = t;
    for (int i = 0; i < 30; ++i) {
        m = (lo + hi) / 2;
        // Bisection needs x(m) to rise with m, which holds while x1 and x2 stay within 0..1.
        if (bez(x1, x2, m) < t)
            lo = m;
        else
            hi = m;
    }
    // The midpoint of the final bracket is used as the curve parameter for y.
    return bez(y1, y2, (lo + hi) / 2);
}

namespace Ds4Motions {
Ds4Motion pressSpring()
{
    return Ds4SpringMotion::withDurationAndBounce(300, 0.1);
}
Ds4Motion contentSpring()
{
    return Ds4SpringMotion::withDurationAndBounce(420, 0.15);
}
Ds4Motion railSpring()
{
    return Ds4SpringMotion{1, 380, 33.13910077234887};
}
Ds4Motion reducedContent()
{
    return Ds4CurveMotion{120, Ds4Cubic::linear()};
}
Ds4Motion instant()
{
    return Ds4CurveMotion{0, Ds4Cubic::linear()};
}
} // namespace Ds4Motions

Ds4Simulation::Ds4Simulation(const Ds4Motion &motion, double x0, double v0, double target)
    : m_motion(motion), m_x0(x0), m_v0(v0), m_target(target)
{
    // The roots solve m r² + c r + k = 0. The spring decays in p0, its offset from the target.
    if (const auto *s = std::get_if<Ds4SpringMotion>(&m_motion)) {
        const double m = s->mass, k = s->stiffness, c = s->damping;
        const double disc = c * c - 4 * m * k;
        const double p0 = x0 - target;
        // A near-zero discriminant is treated as critical, so the overdamped branch never divides
        // by an r2 - r1 close to 0.
        if (std::abs(disc) < 1e-9) {
            m_kind = 0;
            m_r1 = -c / (2 * m);
            m_c1 = p0;
            // From x'(0) = c2 + r1·c1 = v0.
            m_c2 = v0 - m_r1 * p0;
        } else if (disc > 0) {
            m_kind = 1;
            m_r1 = (-c - std::sqrt(disc)) / (2 * m);
            m_r2 = (-c + std::sqrt(disc)) / (2 * m);
            // Solves c1 + c2 = p0 and r1·c1 + r2·c2 = v0.
            m_c2 = (v0 - m_r1 * p0) / (m_r2 - m_r1);
            m_c1 = p0 - m_c2;
        } else {
            m_kind = 2;
            m_w = std::sqrt(4 * m * k - c * c) / (2 * m);
            m_r1 = -c / (2 * m);
            m_c1 = p0;
            // From x'(0) = r1·c1 + w·c2 = v0.
            m_c2 = (v0 - m_r1 * p0) / m_w;
        }
    } else {
        m_kind = 3;
    }
}

double Ds4Simulation::x(double elapsedMs) const
{
    // A negative elapsed time is clamped to the start.
    const double t = std::max(0.0, elapsedMs) / 1000.0;
    switch (m_kind) {
    case 0:
        return m_target + (m_c1 + m_c2 * t) * std::exp(m_r1 * t);
    case 1:
        return m_target + m_c1 * std::exp(m_r1 * t) + m_c2 * std::exp(m_r2 * t);
    case 2:
        return m_target + std::exp(m_r1 * t) * (m_c1 * std::cos(m_w * t) + m_c2 * std::sin(m_w * t));
    default: {
        const auto &c = std::get<Ds4CurveMotion>(m_motion);
        // A zero duration jumps straight to the target.
        if (c.durationMs <= 0 || elapsedMs >= c.durationMs)
            return m_target;
        return m_x0 + (m_target - m_x0) * c.curve.transform(elapsedMs / c.durationMs);
    }
    }
}

double Ds4Simulation::dx(double elapsedMs) const
{
    const double t = std::max(0.0, elapsedMs) / 1000.0;
    switch (m_kind) {
    case 0:
        return (m_c2 + m_r1 * (m_c1 + m_c2 * t)) * std::exp(m_r1 * t);
    case 1:
        return m_c1 * m_r1 * std::exp(m_r1 * t) + m_c2 * m_r2 * std::exp(m_r2 * t);
    case 2: {
        const double e = std::exp(m_r1 * t);
        const double cs = std::cos(m_w * t), sn = std::sin(m_w * t);
        return e * ((m_c1 * m_r1 + m_c2 * m_w) * cs + (m_c2 * m_r1 - m_c1 * m_w) * sn);
    }
    default: {
        const auto &c = std::get<Ds4CurveMotion>(m_motion);
        if (c.durationMs <= 0 || elapsedMs >= c.durationMs)
            return 0;
        const double h = 1e-3;
        const double u = elapsedMs / c.durationMs;
        // A central difference of the easing, with both sides clamped to 0..1 near the ends.
        // Dividing by the duration in seconds turns slope per unit of progress into units per
        // second.
        const double slope = (c.curve.transform(std::min(1.0, u + h)) - c.curve.transform(std::max(0.0, u - h))) /
                             (std::min(1.0, u + h) - std::max(0.0, u - h));
        return (m_target - m_x0) * slope / (c.durationMs / 1000.0);
    }
    }
}

bool Ds4Simulation::isDone(double elapsedMs) const
{
    if (m_kind == 3) {
        const auto &c = std::get<Ds4CurveMotion>(m_motion);
        // A curve finishes by time alone, not by distance.
        return elapsedMs >= c.durationMs;
    }
    // A spring that is near the target but still fast does not count as settled.
    return std::abs(x(elapsedMs) - m_target) < kDs4SettleTolerance && std::abs(dx(elapsedMs)) < kDs4SettleTolerance;
}

Ds4Motion Ds4ReduceMotion::movement(bool reduced, const Ds4Motion &motion)
{
    return reduced ? Ds4Motions::instant() : motion;
}

Ds4Motion Ds4ReduceMotion::spring(bool reduced)
{
    return reduced ? Ds4Motions::reducedContent() : Ds4Motions::contentSpring();
}

} // namespace tavix::ds4
