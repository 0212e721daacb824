/*
 * Builds the transition controls' pop-up buttons, their menus and the custom-duration dialog. The
 * constructor makes either one compact button or a type button and a duration button, and each
 * press goes through a shared helper to the matching menu. sync() rewrites labels and enabled
 * state from m_transition. Menu callbacks decode the chosen entry's value and emit typeChosen or
 * durationChosen only when it differs from what is shown. "Custom…" goes through chooseCustom to
 * showDs4TransitionDurationDialog, and each callback checks a QPointer to the controls first.
 */
#include "shell/view/transition_controls.h"

#include "ds4/assets.h"
#include "ds4/dialogs.h"
#include "ds4/menus.h"
#include "ds4/settings_form.h"
#include "shell/output_inspector.h"
#include "shell/shell_actions.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>
#include <cmath>

namespace tavix::shell {

using namespace tavix::ds4;

namespace {

// The types offered and their menu order; both the type menu and the combined menu list them from
// this array.
constexpr live::PresentationTransitionType kTypes[] = {
    live::PresentationTransitionType::cut, live::PresentationTransitionType::fade,
    live::PresentationTransitionType::dissolve, live::PresentationTransitionType::slideLeft,
    live::PresentationTransitionType::slideRight};

// Menu values: a type is "type:<n>", a duration its int, Custom… "custom".
QVariant typeValue(live::PresentationTransitionType type)
{
    // Types are strings so the combined menu can tell them from durations, which are plain ints; a
    // type whose int is 1 becomes "type:1", and section(':', 1) gives back "1".
    return QStringLiteral("type:%1").arg(int(type));
}
// Callbacks compare value.toString() with this; an int duration converts to digits, so it never
// matches.
const QString kCustom = QStringLiteral("custom");

// For example, 320 gives "320 ms".
QString msLabel(int ms)
{
    return QString::number(ms) + QStringLiteral(" ms");
}

// The dialog body: the value over its slider; Return applies.
class DurationDialogBody final : public QWidget {
public:
    // onApply is called on Return or Enter; the dialog passes a closure that closes its route with
    // result().
    DurationDialogBody(double value, std::function<void()> onApply) : m_value(value), m_onApply(std::move(onApply))
    {
        // Strong focus lets the body take the focus set later and so receive the Return key.
        setFocusPolicy(Qt::StrongFocus);
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(int(ds4Px(8)));
        m_label = new Ds4Label(QString(), Ds4FontSpec(Ds4Type::mono, 500, 15), &Ds4Colors::text);
        m_label->setObjectName(QStringLiteral("ds4-transition-duration-value"));
        m_label->setAlignment(Qt::AlignCenter);
        column->addWidget(m_label);
        m_slider = new Ds4Slider(value, kOperatorTransitionMinMs, kOperatorTransitionMaxMs);
        m_slider->setObjectName(QStringLiteral("ds4-transition-duration-slider"));
        // Each slider move stores the new value, writes it back to the slider and relabels.
        m_slider->onChanged = [this](double v) {
            m_value = v;
            m_slider->setValue(v);
            sync();
        };
        column->addWidget(m_slider);
        sync();
    }
    // Rounds, then clamps to the operator bounds; 319.6 becomes 320.
    int result() const
    {
        return std::clamp(int(std::lround(m_value)), kOperatorTransitionMinMs, kOperatorTransitionMaxMs);
    }

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        // Return and keypad Enter both apply. Other keys go to QWidget's handler.
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            m_onApply();
            return;
        }
        QWidget::keyPressEvent(event);
    }

private:
    // The label shows the same rounding result() uses, so the number read is the number applied.
    void sync() { m_label->setText(msLabel(int(std::lround(m_value)))); }
    double m_value;
    std::function<void()> m_onApply;
    Ds4Label *m_label;
    Ds4Slider *m_slider;
};

} // namespace

Ds4TransitionControls::Ds4TransitionControls(const live::PresentationTransition &transition, bool enabled, bool compact,
                                             QWidget *parent)
    : QWidget(parent), m_transition(transition), m_enabled(enabled), m_isCompact(compact)
{
    setObjectName(QStringLiteral("ds4-transition-controls"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(int(ds4Px(4)));
    // `open` is a pointer to one of the open…Menu members. When disabled, done() runs at once so
    // the button leaves its pressed state without a menu. The check happens at press time, so a
    // later setTransition changes what happens on the next press.
    const auto popUp = [this, row](const QString &key, auto open) {
        auto *button = new Ds4PopUpButton(QString(), [this, open](Ds4PopUpButton *b, std::function<void()> done) {
            if (!m_enabled) {
                done();
                return;
            }
            (this->*open)(b, std::move(done));
        });
        button->setObjectName(key);
        button->setSize(Ds4ControlSize::small);
        row->addWidget(button);
        return button;
    };
    // The compact form creates only m_compact and the full form only the other two. sync branches
    // on m_isCompact, so it never touches the null buttons.
    if (compact) {
        m_compact = popUp(QStringLiteral("ds4-transition-compact"), &Ds4TransitionControls::openCombinedMenu);
        m_compact->setIcon(Ds4Glyph::transition);
    } else {
        m_type = popUp(QStringLiteral("ds4-transition-type"), &Ds4TransitionControls::openTypeMenu);
        m_duration = popUp(QStringLiteral("ds4-transition-duration"), &Ds4TransitionControls::openDurationMenu);
    }
    // The stretch packs the buttons to the left.
    row->addStretch(1);
    sync();
}

// Replaces the shown state and relabels; nothing is emitted, so echoing a reported choice back
// here does not loop.
void Ds4TransitionControls::setTransition(const live::PresentationTransition &transition, bool enabled)
{
    m_transition = transition;
    m_enabled = enabled;
    sync();
}

// Cut has no duration to show. Other types show their label and the clamped duration in seconds.
QString Ds4TransitionControls::compactLabel(const live::PresentationTransition &transition)
{
    if (transition.type == live::PresentationTransitionType::cut)
        return QStringLiteral("Cut");
    return live::presentationTransitionTypeLabel(transition.type) + QLatin1Char(' ') +
           transitionSecondsLabel(shownTransitionDuration(transition.durationMs));
}

void Ds4TransitionControls::sync()
{
    if (m_isCompact) {
        m_compact->setLabel(compactLabel(m_transition));
        m_compact->setEnabled(m_enabled);
        return;
    }
    m_type->setLabel(live::presentationTransitionTypeLabel(m_transition.type));
    m_duration->setLabel(msLabel(shownTransitionDuration(m_transition.durationMs)));
    m_type->setEnabled(m_enabled);
    m_duration->setEnabled(m_enabled);
}

// The current type is checked. The menu opens at the button's bottom-left in global coordinates.
// m_menu keeps its route for openMenu() and reads null once that route is gone.
void Ds4TransitionControls::openTypeMenu(QWidget *button, std::function<void()> done)
{
    QList<TavixContextMenuEntry> entries;
    for (auto type : kTypes)
        entries.append(TavixContextMenuEntry::action(typeValue(type), live::presentationTransitionTypeLabel(type),
                                                     type == m_transition.type));
    QPointer<Ds4TransitionControls> self(this);
    m_menu = showDs4Menu(
        button, button->mapToGlobal(QPoint(0, button->height())), entries, [self, done](const QVariant &value) {
            // done() runs first so the button resets even when the controls are gone or the menu
            // was dismissed with no valid value.
            done();
            if (!self || !value.isValid())
                return;
            // Decodes "type:<n>" back to the enum.
            const auto type = live::PresentationTransitionType(value.toString().section(u':', 1).toInt());
            if (type != self->m_transition.type)
                emit self->typeChosen(type);
        });
}

void Ds4TransitionControls::openDurationMenu(QWidget *button, std::function<void()> done)
{
    // `current` is the clamped, shown duration. A stored 2500 compares as 2000, so choosing 2000
    // from the menu emits nothing.
    const int current = shownTransitionDuration(m_transition.durationMs);
    QList<TavixContextMenuEntry> entries;
    // The choices come from the stored duration. Only the entry equal to the shown value is
    // checked.
    for (int ms : transitionDurationChoices(m_transition.durationMs))
        entries.append(TavixContextMenuEntry::action(ms, msLabel(ms), ms == current));
    entries.append(TavixContextMenuEntry::separator());
    entries.append(TavixContextMenuEntry::action(kCustom, QStringLiteral("Custom…")));
    QPointer<Ds4TransitionControls> self(this);
    m_menu = showDs4Menu(button, button->mapToGlobal(QPoint(0, button->height())), entries,
                         [self, done, current](const QVariant &value) {
                             done();
                             if (!self || !value.isValid())
                                 return;
                             if (value.toString() == kCustom)
                                 self->chooseCustom();
                             else if (value.toInt() != current)
                                 emit self->durationChosen(value.toInt());
                         });
}

void Ds4TransitionControls::openCombinedMenu(QWidget *button, std::function<void()> done)
{
    // In the combined menu, the duration entries and Custom… get !cut as their last argument. That
    // flag is false while the type is Cut, which has no duration.
    const int current = shownTransitionDuration(m_transition.durationMs);
    const bool cut = m_transition.type == live::PresentationTransitionType::cut;
    QList<TavixContextMenuEntry> entries;
    for (auto type : kTypes)
        entries.append(TavixContextMenuEntry::action(typeValue(type), live::presentationTransitionTypeLabel(type),
                                                     type == m_transition.type));
    entries.append(TavixContextMenuEntry::separator());
    for (int ms : transitionDurationChoices(m_transition.durationMs))
        entries.append(TavixContextMenuEntry::action(ms, transitionSecondsLabel(ms), ms == current, !cut));
    entries.append(TavixContextMenuEntry::action(kCustom, QStringLiteral("Custom…"), false, !cut));
    QPointer<Ds4TransitionControls> self(this);
    m_menu = showDs4Menu(button, button->mapToGlobal(QPoint(0, button->height())), entries,
                         [self, done, current](const QVariant &value) {
                             done();
                             if (!self || !value.isValid())
                                 return;
                             // Three kinds of value share one callback: "custom", a "type:"
                             // string, or else an int duration.
                             const QString text = value.toString();
                             if (text == kCustom) {
                                 self->chooseCustom();
                             } else if (text.startsWith(QStringLiteral("type:"))) {
                                 const auto type = live::PresentationTransitionType(text.section(u':', 1).toInt());
                                 if (type != self->m_transition.type)
                                     emit self->typeChosen(type);
                             } else if (value.toInt() != current) {
                                 emit self->durationChosen(value.toInt());
                             }
                         });
}

void Ds4TransitionControls::chooseCustom()
{
    // The dialog starts at the shown duration. Only an applied value that differs from it is
    // emitted; Cancel gives nullopt and emits nothing.
    const int current = shownTransitionDuration(m_transition.durationMs);
    QPointer<Ds4TransitionControls> self(this);
    showDs4TransitionDurationDialog(this, current, [self, current](std::optional<int> ms) {
        if (self && ms && *ms != current)
            emit self->durationChosen(*ms);
    });
}

Ds4OverlayRoute *showDs4TransitionDurationDialog(QWidget *context, int initialMs,
                                                 std::function<void(std::optional<int>)> onResult)
{
    // The start value is clamped so the slider opens in range; 2500 starts at 2000.
    const double start = std::clamp(initialMs, kOperatorTransitionMinMs, kOperatorTransitionMaxMs);
    return showDs4Dialog(
        context,
        [start](Ds4OverlayRoute &route) -> QWidget * {
            QPointer<Ds4OverlayRoute> r(&route);
            // apply must exist before the body because the body's constructor takes it. So apply
            // reads the body through this shared slot, filled right after; the null check covers
            // the gap.
            auto holder = std::make_shared<DurationDialogBody *>(nullptr);
            // The route is guarded by a QPointer because a key press or tap could arrive after the
            // route is gone.
            const auto apply = [r, holder] {
                if (r && *holder)
                    r->close((*holder)->result());
            };
            auto *body = new DurationDialogBody(start, apply);
            *holder = body;
            auto *cancel = new Ds4Button(QStringLiteral("Cancel"));
            cancel->setObjectName(QStringLiteral("ds4-transition-duration-cancel"));
            cancel->setKind(Ds4ButtonKind::gray);
            cancel->setShortcut(QStringLiteral("Esc"));
            // Cancel closes with no value, so the result handler sees a non-Int QVariant and
            // reports nullopt.
            cancel->setOnTap([r] {
                if (r)
                    r->close();
            });
            auto *ok = new Ds4Button(QStringLiteral("Apply"));
            ok->setObjectName(QStringLiteral("ds4-transition-duration-apply"));
            ok->setKind(Ds4ButtonKind::prominent);
            ok->setShortcut(QStringLiteral("↩︎"));
            ok->setOnTap(apply);
            Ds4AlertDialog::Fields f;
            f.title = QStringLiteral("Transition duration");
            f.message = QStringLiteral("Between 120 and 2000 ms.");
            f.content = body;
            f.actions = {cancel, ok};
            f.width = 420;
            auto *dialog = new Ds4AlertDialog(f);
            dialog->setObjectName(QStringLiteral("ds4-transition-duration-dialog"));
            // Queued so the focus is set once control returns to the event loop, after the dialog
            // built here is in place.
            QMetaObject::invokeMethod(
                body, [body] { body->setFocus(Qt::OtherFocusReason); }, Qt::QueuedConnection);
            return dialog;
        },
        [onResult](const QVariant &result) {
            // Only an Int result counts as applied. Anything else, including Cancel, reports
            // nullopt.
            if (result.typeId() == QMetaType::Int)
                onResult(result.toInt());
            else
                onResult(std::nullopt);
        });
}

} // namespace tavix::shell
