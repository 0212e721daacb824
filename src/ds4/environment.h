#pragma once
// The application-wide design-system environment: the theme in force, the
// design-scale factor (the shell zoom, 0.7 to 1.4, that every metric and font
// size is multiplied by), reduced motion, and the clock animations run on.
//
// One instance per process (Ds4Environment::instance()), used from the UI
// thread only. Controls connect to changed() and repaint; tests swap the clock
// for a FakeClock and force reduced motion on or off.
#include "ds4/theme.h"

#include <QFont>
#include <QObject>
#include <optional>

namespace tavix::core {
class Clock;
}

namespace tavix::ds4 {

class Ds4Environment final : public QObject {
    Q_OBJECT
public:
    static Ds4Environment &instance();

    const Ds4Theme &theme() const { return m_theme; }
    void setTheme(const Ds4Theme &theme);

    static constexpr double kMinScale = 0.7;
    static constexpr double kMaxScale = 1.4;
    double scale() const { return m_scale; }
    // Clamped into [0.7, 1.4].
    void setScale(double scale);

    // TAVIX_REDUCED_MOTION=1, or the desktop's "enable-animations" off, unless
    // a test or the settings forced a value.
    bool reducedMotion() const;
    void setReducedMotionOverride(std::optional<bool> reduced);

    core::Clock &clock() const;
    // nullptr returns to the system clock. The clock must outlive its use.
    void setClock(core::Clock *clock);

signals:
    // Theme or scale changed: repaint and re-measure.
    void changed();

private:
    Ds4Environment();
    Ds4Theme m_theme = Ds4Theme::forAppearance(Ds4Appearance::light);
    double m_scale = 1.0;
    std::optional<bool> m_reducedOverride;
    mutable std::optional<bool> m_reducedDetected;
    core::Clock *m_clock = nullptr;
};

// Design units to pixels at the current scale.
inline double ds4Px(double designUnits)
{
    return designUnits * Ds4Environment::instance().scale();
}

// A font for a type-ramp style at the current scale. `weight` overrides the
// style's weight when > 0; `size` overrides its size when > 0 (design units).
QFont ds4Font(const Ds4TextStyle &style, int weight = 0, double size = 0);
// A type-ramp style with the weight and size overrides of ds4Font, kept so a
// widget can make its font again when the scale changes.
struct Ds4FontSpec {
    Ds4FontSpec(const Ds4TextStyle &s, int w = 0, double px = 0) : style(s), weight(w), size(px) {} // NOLINT
    Ds4TextStyle style;
    int weight = 0;
    double size = 0;
    QFont font() const { return ds4Font(style, weight, size); }
};
// The line height of `style` (or of a size override keeping the factor), in px.
double ds4LineHeight(const Ds4TextStyle &style, double size = 0);

} // namespace tavix::ds4
