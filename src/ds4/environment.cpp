/*
 * Holds the single design environment and the font helpers built on it. setTheme and setScale
 * store a value and emit changed() only when it differs from the stored one; the scale is clamped
 * first. reducedMotion prefers an explicit override and otherwise detects once, caching the
 * result. ds4Font and ds4LineHeight read the current scale on every call, so callers rebuild fonts
 * after changed().
 */
#include "ds4/environment.h"

#include "core/clock.h"

#include <QProcess>
#include <QStandardPaths>
#include <algorithm>

namespace tavix::ds4 {

namespace {

// The GNOME-family desktops keep the animation switch in gsettings; other
// desktops have no switch we can read, so animations stay on there.
bool desktopDisablesAnimations()
{
    // Without gsettings, or on the headless offscreen platform, no process is started and
    // animations count as enabled.
    const QString gsettings = QStandardPaths::findExecutable(QStringLiteral("gsettings"));
    if (gsettings.isEmpty() || qgetenv("QT_QPA_PLATFORM") == "offscreen")
        return false;
    QProcess p;
    p.start(gsettings, {QStringLiteral("get"), QStringLiteral("org.gnome.desktop.interface"),
                        QStringLiteral("enable-animations")});
    // The query gets at most 500 ms; a hung gsettings is killed and read as animations on, so a
    // slow desktop cannot block the first paint for long.
    if (!p.waitForFinished(500)) {
        p.kill();
        p.waitForFinished(100);
        return false;
    }
    // gsettings prints the value with a trailing newline, hence trimmed(); any failure exit counts
    // as animations on.
    return p.exitCode() == 0 && p.readAllStandardOutput().trimmed() == "false";
}

} // namespace

Ds4Environment::Ds4Environment() = default;

Ds4Environment &Ds4Environment::instance()
{
    static Ds4Environment *env = new Ds4Environment; // lives for the process; never destroyed mid-paint
    return *env;
}

void Ds4Environment::setTheme(const Ds4Theme &theme)
{
    if (theme == m_theme)
        return;
    m_theme = theme;
    emit changed();
}

void Ds4Environment::setScale(double scale)
{
    // Clamping comes before the comparison: after setScale(2.0) stores 1.4, a later setScale(1.6)
    // also clamps to 1.4 and emits nothing.
    scale = std::clamp(scale, kMinScale, kMaxScale);
    if (scale == m_scale)
        return;
    m_scale = scale;
    emit changed();
}

bool Ds4Environment::reducedMotion() const
{
    if (m_reducedOverride)
        return *m_reducedOverride;
    // Detection runs on the first call only; later changes to the variable or the desktop setting
    // are not seen. An override never touches this cache, so clearing it returns to the cached
    // answer.
    if (!m_reducedDetected)
        m_reducedDetected = qgetenv("TAVIX_REDUCED_MOTION") == "1" || desktopDisablesAnimations();
    return *m_reducedDetected;
}

void Ds4Environment::setReducedMotionOverride(std::optional<bool> reduced)
{
    m_reducedOverride = reduced;
}

core::Clock &Ds4Environment::clock() const
{
    return m_clock ? *m_clock : core::SystemClock::instance();
}

void Ds4Environment::setClock(core::Clock *clock)
{
    m_clock = clock;
}

QFont ds4Font(const Ds4TextStyle &style, int weight, double size)
{
    const double scale = Ds4Environment::instance().scale();
    // A style with no family falls back to the interface family; any named family also gets a
    // Monospace style hint.
    QFont f(QString::fromLatin1(style.family ? style.family : kDs4InterfaceFamily));
    if (style.family)
        f.setStyleHint(QFont::Monospace);
    // For example, size 13 at scale 0.7 gives 9.1, rounded to 9 px; tiny results are held at 1 px.
    f.setPixelSize(std::max(1, qRound((size > 0 ? size : style.size) * scale)));
    f.setWeight(static_cast<QFont::Weight>(weight > 0 ? weight : style.weight));
    if (style.letterSpacing != 0)
        f.setLetterSpacing(QFont::AbsoluteSpacing, style.letterSpacing * scale);
    return f;
}

double ds4LineHeight(const Ds4TextStyle &style, double size)
{
    const double s = size > 0 ? size : style.size;
    return s * style.heightFactor() * Ds4Environment::instance().scale();
}

} // namespace tavix::ds4
