/*
 * Builds theme values from the appearance tokens and turns them into what Qt and the controls
 * read: a Ds4Theme per appearance, a light/dark pair with the mode that picks one, a QPalette for
 * stock widgets, the snack bar colours, and a source-over colour blend. A Ds4Theme holds a pointer
 * to the tokens' colour set. Equality and hashing therefore compare that address rather than the
 * colours themselves.
 */
#include "ds4/theme.h"

#include <functional>

namespace tavix::ds4 {

Ds4Theme Ds4Theme::forAppearance(Ds4Appearance appearance, bool reduceTransparency)
{
    const Ds4AppearanceTokens &t = ds4TokensFor(appearance);
    // Solid glass tokens turn reduceTransparency on even when the caller passed false. For such
    // tokens glassColor() then yields surface, unless the appearance is booth.
    return Ds4Theme(t.appearance, t.colors, t.tallyStroke, reduceTransparency || t.glassStyle == Ds4Glass::solid);
}

QColor Ds4Theme::glassColor() const
{
    // Booth is checked first, so its glass role wins whatever reduceTransparency holds.
    if (m_appearance == Ds4Appearance::booth)
        return m_colors->glass;
    return m_reduceTransparency ? m_colors->surface.color() : m_colors->glass.color();
}

bool Ds4Theme::operator==(const Ds4Theme &o) const
{
    return m_appearance == o.m_appearance && m_colors == o.m_colors && m_tallyStroke == o.m_tallyStroke &&
           m_reduceTransparency == o.m_reduceTransparency;
}

std::size_t Ds4Theme::hash() const
{
    // Mixes the same four fields that operator== compares, with the colour set hashed by address.
    // Equal themes therefore hash equal.
    std::size_t h = std::hash<int>{}(static_cast<int>(m_appearance));
    const auto mix = [&h](std::size_t v) { h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
    mix(std::hash<const void *>{}(m_colors));
    mix(std::hash<double>{}(m_tallyStroke));
    mix(std::hash<bool>{}(m_reduceTransparency));
    return h;
}

TavixThemeConfig TavixThemeConfig::fromAppearance(Ds4ThemeMode theme, bool booth)
{
    TavixThemeConfig c;
    c.lightTheme = Ds4Theme::forAppearance(Ds4Appearance::light);
    c.darkTheme = Ds4Theme::forAppearance(booth ? Ds4Appearance::booth : Ds4Appearance::dark);
    // Booth forces dark mode, so effective() returns the booth theme whatever the platform
    // prefers.
    c.mode = booth ? Ds4ThemeMode::dark : theme;
    return c;
}

Ds4Theme TavixThemeConfig::effective(bool platformPrefersDark) const
{
    switch (mode) {
    case Ds4ThemeMode::light:
        return lightTheme;
    case Ds4ThemeMode::dark:
        return darkTheme;
    case Ds4ThemeMode::system:
        break;
    }
    return platformPrefersDark ? darkTheme : lightTheme;
}

bool ds4PaletteIsDark(const QPalette &platformPalette)
{
    // lightness() runs from 0 to 255, so a window colour below the midpoint counts as dark.
    return platformPalette.color(QPalette::Active, QPalette::Window).lightness() < 128;
}

QPalette ds4Palette(const Ds4Theme &theme)
{
    const Ds4Colors &c = theme.colors();
    QPalette p;
    // QPalette::setColor without a group sets every colour group. The Disabled overrides below
    // must therefore come after these calls, or they would be overwritten.
    const auto both = [&p](QPalette::ColorRole role, const QColor &color) { p.setColor(role, color); };
    both(QPalette::Window, c.canvas);
    both(QPalette::WindowText, c.text);
    both(QPalette::Base, c.surface);
    both(QPalette::AlternateBase, c.surfaceAlt);
    both(QPalette::Text, c.text);
    both(QPalette::PlaceholderText, c.textTertiary);
    both(QPalette::Button, c.surface);
    both(QPalette::ButtonText, c.text);
    both(QPalette::BrightText, c.onAccent);
    both(QPalette::Highlight, c.accentSubtle);
    both(QPalette::HighlightedText, c.text);
    both(QPalette::Link, c.accentText);
    both(QPalette::LinkVisited, c.accentText);
    both(QPalette::ToolTipBase, QColor::fromRgba(0xFF2B2B2B));
    both(QPalette::ToolTipText, QColor::fromRgba(0xFFF3F6FA));
    p.setColor(QPalette::Disabled, QPalette::Text, c.textQuaternary);
    p.setColor(QPalette::Disabled, QPalette::WindowText, c.textQuaternary);
    p.setColor(QPalette::Disabled, QPalette::ButtonText, c.textQuaternary);
    return p;
}

Ds4SnackBarTheme ds4SnackBarTheme(const Ds4Theme &theme)
{
    const Ds4Colors &c = theme.colors();
    Ds4SnackBarTheme s;
    s.background = theme.glassColor();
    s.outline = c.separator;
    s.text = c.text;
    s.action = c.accentText;
    s.closeIcon = c.textSecondary;
    return s;
}

QColor ds4BlendOver(const QColor &top, const QColor &below)
{
    const double a = top.alphaF();
    const double b = below.alphaF();
    // Example: half-transparent red over opaque white gives outA = 0.5 + 1 × 0.5 = 1, red (1×0.5 +
    // 1×1×0.5)/1 = 1 and green (0×0.5 + 1×1×0.5)/1 = 0.5, giving the opaque colour (1, 0.5, 0.5).
    const double outA = a + b * (1 - a);
    // When both inputs are fully transparent, this returns transparent black rather than dividing
    // by zero in ch.
    if (outA <= 0)
        return QColor(0, 0, 0, 0);
    const auto ch = [&](double t, double u) { return (t * a + u * b * (1 - a)) / outA; };
    QColor out;
    out.setRgbF(float(ch(top.redF(), below.redF())), float(ch(top.greenF(), below.greenF())),
                float(ch(top.blueF(), below.blueF())), float(outA));
    return out;
}

} // namespace tavix::ds4
