#pragma once
// The transition controls of the live output: a type button and a duration
// button side by side (full form), or one button with a combined menu
// (compact form, the output inspector's). Menus open under the pressed
// button; "Custom…" asks for a duration in showDs4TransitionDurationDialog.
// The controls hold no state: every choice that differs from the current
// value is reported, and the caller applies it.
//
// Durations are shown and offered clamped to 120..2000 ms, so a transition
// stored before that limit (2500 ms) reads 2000 ms here.
//
// Threads: UI thread only.
#include "slides/presentation_transition.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

namespace tavix::ds4 {
class Ds4OverlayRoute;
class Ds4PopUpButton;
} // namespace tavix::ds4

namespace tavix::shell {

class Ds4TransitionControls : public QWidget {
    Q_OBJECT
public:
    Ds4TransitionControls(const live::PresentationTransition &transition, bool enabled, bool compact,
                          QWidget *parent = nullptr);
    void setTransition(const live::PresentationTransition &transition, bool enabled);
    const live::PresentationTransition &transition() const { return m_transition; }

    ds4::Ds4PopUpButton *typeButton() const { return m_type; }         // full form
    ds4::Ds4PopUpButton *durationButton() const { return m_duration; } // full form
    ds4::Ds4PopUpButton *compactButton() const { return m_compact; }   // compact form
    // The menu now open, if any (its route).
    QWidget *openMenu() const { return m_menu; }

    // "Cut", or "Fade 0.32 s" (the compact button's label).
    static QString compactLabel(const live::PresentationTransition &transition);

signals:
    void typeChosen(live::PresentationTransitionType type);
    void durationChosen(int durationMs);

private:
    void sync();
    void openTypeMenu(QWidget *button, std::function<void()> done);
    void openDurationMenu(QWidget *button, std::function<void()> done);
    void openCombinedMenu(QWidget *button, std::function<void()> done);
    void chooseCustom();

    live::PresentationTransition m_transition;
    bool m_enabled;
    bool m_isCompact;
    ds4::Ds4PopUpButton *m_type = nullptr;
    ds4::Ds4PopUpButton *m_duration = nullptr;
    ds4::Ds4PopUpButton *m_compact = nullptr;
    QPointer<QWidget> m_menu;
};

// "Transition duration": a slider from 120 to 2000 ms over the value shown
// as "<n> ms". Answers the rounded, clamped value on Apply (or Return), none
// on Cancel (or Escape). The dialog's card is "ds4-transition-duration-dialog".
ds4::Ds4OverlayRoute *showDs4TransitionDurationDialog(QWidget *context, int initialMs,
                                                      std::function<void(std::optional<int>)> onResult);

} // namespace tavix::shell
