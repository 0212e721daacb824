#pragma once
// The theme: one appearance of tokens.h made into what controls read.
//
// Every control asks for its Ds4Theme with ds4ThemeOf(widget) (scope.h): the
// nearest Ds4Scope above the widget, else the application-wide theme held by
// Ds4Environment. Booth is not a third platform mode: it replaces the dark
// tokens and forces dark.
//
// Plain values only (QtGui); no widget code here.
#include "ds4/tokens.h"

#include <QPalette>
#include <cstddef>

namespace tavix::ds4 {

class Ds4Theme {
public:
    // Tokens by the appearance's index (0 light, 1 dark, anything else booth).
    // reduceTransparency is forced on when the tokens' glass is solid (booth).
    static Ds4Theme forAppearance(Ds4Appearance appearance, bool reduceTransparency = false);

    Ds4Appearance appearance() const { return m_appearance; }
    const Ds4Colors &colors() const { return *m_colors; }
    double tallyStroke() const { return m_tallyStroke; }
    bool reduceTransparency() const { return m_reduceTransparency; }
    bool isDark() const { return m_appearance != Ds4Appearance::light; }

    // Booth: the glass role (opaque black); otherwise surface when transparency
    // is reduced, else the translucent glass role.
    QColor glassColor() const;

    // Equal when appearance, the very same colour set, tally stroke and
    // reduceTransparency are equal.
    bool operator==(const Ds4Theme &other) const;
    std::size_t hash() const;

private:
    Ds4Theme(Ds4Appearance a, const Ds4Colors *c, double stroke, bool reduce)
        : m_appearance(a), m_colors(c), m_tallyStroke(stroke), m_reduceTransparency(reduce)
    {}
    Ds4Appearance m_appearance;
    const Ds4Colors *m_colors;
    double m_tallyStroke;
    bool m_reduceTransparency;
};

// The user's appearance choice as the settings store keeps it.
enum class Ds4ThemeMode { light, dark, system };

// What the root application installs: the light and dark themes and the mode
// that picks between them.
struct TavixThemeConfig {
    Ds4Theme lightTheme = Ds4Theme::forAppearance(Ds4Appearance::light);
    Ds4Theme darkTheme = Ds4Theme::forAppearance(Ds4Appearance::dark);
    Ds4ThemeMode mode = Ds4ThemeMode::system;

    // theme = the appearance setting; booth replaces the dark tokens and forces
    // dark mode whatever the setting says.
    static TavixThemeConfig fromAppearance(Ds4ThemeMode theme, bool booth);
    // The theme in force; under `system` the platform brightness decides.
    Ds4Theme effective(bool platformPrefersDark) const;
};

// The platform's light/dark preference, read from a palette's window colour
// (Qt 6.4 has no colour-scheme API). Read it before installing our own palette.
bool ds4PaletteIsDark(const QPalette &platformPalette);

// A QPalette of the theme's roles, for stock Qt pieces (scroll bars, menus,
// selection in editors) that sit among design-system controls: window and
// canvas `canvas`, base `surface`, text `text`, highlight `accentSubtle`,
// placeholder `textTertiary`, link `accentText`, disabled text `textQuaternary`.
QPalette ds4Palette(const Ds4Theme &theme);

// The floating toast look.
struct Ds4SnackBarTheme {
    double width = 420;
    double radius = 12;
    QColor background; // glassColor
    QColor outline;    // separator, 1 px
    QColor text;       // body style
    QColor action;     // accentText
    QColor closeIcon;  // textSecondary
};
Ds4SnackBarTheme ds4SnackBarTheme(const Ds4Theme &theme);

// Source-over composite of a (possibly translucent) colour over an opaque one.
QColor ds4BlendOver(const QColor &top, const QColor &below);

} // namespace tavix::ds4
