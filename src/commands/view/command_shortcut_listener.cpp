/*
 * Turns key events into command or macro runs and shows short on-screen hints. KeyboardMonitor
 * filters every application key event to track which physical keys are down, and it clears them
 * when the app or its focus window goes away. CommandShortcutListener hosts one child widget and
 * resolves each non-repeat key press against the current keymap service and the macro resolver. It
 * then runs the command, hands it to the guard, which may defer it, or runs a macro. Guard
 * refusals and blocked or failed results show through ShortcutHint. A single overlay at the
 * window's bottom shows at a time, removed by a clock timer.
 */
#include "commands/view/command_shortcut_listener.h"

#include "core/continue_on.h"
#include "ds4/environment.h"

#include <QAbstractSpinBox>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWindow>

namespace tavix::commands {

namespace {

// The tag bit keeps scan-code keys apart from plain Qt key codes; a scan code of 0x1E becomes (1
// << 30) | 0x1E.
constexpr int kScanCodeTag = 1 << 30;

// A function-local static QPointer turns null by itself once the hint is deleted, whether by the
// timer's deleteLater or with its window.
QPointer<ShortcutHint> &hintSlot()
{
    static QPointer<ShortcutHint> slot;
    return slot;
}

QString statusName(core::CommandExecutionStatus status)
{
    switch (status) {
    case core::CommandExecutionStatus::executed:
        return QStringLiteral("executed");
    case core::CommandExecutionStatus::blocked:
        return QStringLiteral("blocked");
    case core::CommandExecutionStatus::notFound:
        return QStringLiteral("notFound");
    case core::CommandExecutionStatus::failed:
        return QStringLiteral("failed");
    }
    return {};
}

// An absent contextId is stored as a null QVariant, not as an empty string.
QVariantMap bindingArguments(const ShortcutBinding &binding)
{
    return {{QStringLiteral("scope"), shortcutScopeName(binding.scope)},
            {QStringLiteral("contextId"), binding.contextId ? QVariant(*binding.contextId) : QVariant()}};
}

} // namespace

// The native scan code, masked to 16 bits, is used when the platform reports one, so a press and
// its release map to the same value; otherwise the Qt key code is used.
int physicalKeyOf(const QKeyEvent &event)
{
    if (event.nativeScanCode() != 0)
        return kScanCodeTag | int(event.nativeScanCode() & 0xffff);
    return event.key();
}

bool isTextInput(const QWidget *widget)
{
    // The nearest known editor up to the enclosing window decides. A read-only editor returns
    // false at once, without looking further up. A non-editable combo box lets the walk continue
    // to its parents.
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (const auto *line = qobject_cast<const QLineEdit *>(w))
            return !line->isReadOnly();
        if (const auto *text = qobject_cast<const QTextEdit *>(w))
            return !text->isReadOnly();
        if (const auto *plain = qobject_cast<const QPlainTextEdit *>(w))
            return !plain->isReadOnly();
        if (const auto *spin = qobject_cast<const QAbstractSpinBox *>(w))
            return !spin->isReadOnly();
        if (const auto *combo = qobject_cast<const QComboBox *>(w); combo && combo->isEditable())
            return true;
        if (w->isWindow())
            break;
    }
    return false;
}

// ---- keyboard monitor -----------------------------------------------------------

KeyboardMonitor::KeyboardMonitor(QObject *parent) : QObject(parent)
{
    // The application-wide filter sees each key event before its target does.
    qApp->installEventFilter(this);
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state != Qt::ApplicationActive)
            lose();
    });
    connect(qApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow *window) {
        if (!window)
            lose();
    });
}

KeyboardMonitor::~KeyboardMonitor()
{
    qApp->removeEventFilter(this);
}

void KeyboardMonitor::lose()
{
    // Releases that happen while the app is inactive never arrive, so the set is emptied rather
    // than left with keys stuck down.
    m_down.clear();
    Q_EMIT keyboardLost();
}

bool KeyboardMonitor::eventFilter(QObject *watched, QEvent *event)
{
    // A key event passed up the parents is seen once per widget; adding and
    // removing are idempotent, so that does no harm.
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Auto-repeat events are skipped, so only the real press and release change the set.
        if (!key->isAutoRepeat()) {
            if (event->type() == QEvent::KeyPress)
                m_down.insert(physicalKeyOf(*key));
            else
                m_down.remove(physicalKeyOf(*key));
        }
    }
    // Never consumes the event; it only observes it.
    return QObject::eventFilter(watched, event);
}

// ---- hint -------------------------------------------------------------------------

ShortcutHint::ShortcutHint(QWidget *window, const QString &message) : QWidget(window), m_message(message)
{
    setObjectName(QStringLiteral("shortcut-hint"));
    // Mouse clicks pass through the overlay to the widgets under it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
    setAccessibleName(message);
    // Watching the window lets eventFilter re-place the hint on each resize.
    window->installEventFilter(this);
    place();
    raise();
    QWidget::show();
    // Raises an accessibility alert so that assistive tools announce the message.
    QAccessibleEvent alert(this, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
}

void ShortcutHint::showMessage(QWidget *anchor, const QString &message, std::int64_t durationMs, core::Clock &clock)
{
    QWidget *window = anchor ? anchor->window() : nullptr;
    if (!window)
        return;
    // Deletes the previous hint at once, so at most one is on screen.
    delete hintSlot().data();
    auto *hint = new ShortcutHint(window, message);
    hintSlot() = hint;
    // The guard makes the timer callback do nothing if the hint was already replaced or destroyed.
    QPointer<ShortcutHint> guard(hint);
    hint->m_timer = clock.singleShot(durationMs, [guard] {
        if (guard)
            guard->deleteLater();
    });
}

ShortcutHint *ShortcutHint::current()
{
    return hintSlot().data();
}

void ShortcutHint::place()
{
    const QWidget *window = parentWidget();
    const QFont font = ds4::ds4Font(ds4::Ds4Type::body);
    const QFontMetrics metrics(font);
    const int padX = int(ds4::ds4Px(16)), padY = int(ds4::ds4Px(12));
    // The text column is maxWidth minus both paddings. With padX 16, a 300-px-wide window gives
    // maxWidth 268 and a 236-px column; a wide window caps at 420.
    const int maxWidth = std::min(int(ds4::ds4Px(420)), window->width() - 2 * padX);
    const QRect text = metrics.boundingRect(QRect(0, 0, std::max(0, maxWidth - 2 * padX), 10000),
                                            Qt::TextWordWrap | Qt::AlignCenter, m_message);
    const int w = std::min(maxWidth, text.width() + 2 * padX);
    const int h = text.height() + 2 * padY;
    // The hint is centred horizontally, with its bottom edge 24 ds4 px above the window's bottom.
    setGeometry((window->width() - w) / 2, window->height() - int(ds4::ds4Px(24)) - h, w, h);
}

bool ShortcutHint::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        place();
    return QWidget::eventFilter(watched, event);
}

void ShortcutHint::paintEvent(QPaintEvent *)
{
    const ds4::Ds4Theme &theme = ds4::Ds4Environment::instance().theme();
    const ds4::Ds4Colors &colors = theme.colors();
    // An opaque surface is used in booth appearance or with reduced transparency; otherwise the
    // translucent glass colour is used.
    const bool opaque = theme.appearance() == ds4::Ds4Appearance::booth || theme.reduceTransparency();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A half-pixel inset keeps the 1-px border inside the widget and crisp.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = ds4::ds4Px(12);
    p.setPen(QPen(colors.border.color(), 1));
    p.setBrush(opaque ? colors.surface.color() : colors.glass.color());
    p.drawRoundedRect(box, radius, radius);
    p.setPen(colors.text.color());
    p.setFont(ds4::ds4Font(ds4::Ds4Type::body));
    p.drawText(rect().adjusted(int(ds4::ds4Px(16)), int(ds4::ds4Px(12)), -int(ds4::ds4Px(16)), -int(ds4::ds4Px(12))),
               Qt::TextWordWrap | Qt::AlignCenter, m_message);
}

// ---- listener -----------------------------------------------------------------------

CommandShortcutListener::CommandShortcutListener(Dependencies deps, QWidget *parent)
    : QWidget(parent), m_deps(std::move(deps))
{
    setObjectName(QStringLiteral("command-shortcut-listener"));
    // StrongFocus lets showEvent give the listener focus when the window has no focus widget.
    setFocusPolicy(Qt::StrongFocus);
}

CommandShortcutListener::~CommandShortcutListener() = default;

void CommandShortcutListener::setChild(QWidget *child)
{
    // The previous child is deleted, not merely detached.
    delete m_child;
    m_child = child;
    if (child) {
        child->setParent(this);
        child->setGeometry(rect());
        child->show();
    }
}

void CommandShortcutListener::resizeEvent(QResizeEvent *)
{
    if (m_child)
        m_child->setGeometry(rect());
}

void CommandShortcutListener::showEvent(QShowEvent *)
{
    // Keys need a focus widget to arrive at all; without one, the listener takes it.
    if (!window()->focusWidget())
        setFocus(Qt::OtherFocusReason);
}

void CommandShortcutListener::hint(const QString &message, std::int64_t durationMs)
{
    if (m_deps.clock)
        ShortcutHint::showMessage(this, message, durationMs, *m_deps.clock);
}

void CommandShortcutListener::keyReleaseEvent(QKeyEvent *event)
{
    // The event is ignored, so it keeps propagating; the guard here only observes releases.
    event->ignore();
    if (event->isAutoRepeat() || !m_deps.guard)
        return;
    // The guard state is captured before release, because the hint needs the command id and key
    // label from the press.
    const LiveKeyGuardState before = m_deps.guard->state();
    const LiveKeyRelease answer = m_deps.guard->release(physicalKeyOf(*event));
    if (answer == LiveKeyRelease::none)
        return;
    const QString id = before.commandId.value_or(QString());
    std::optional<CommandDefinition> command = m_deps.commands ? m_deps.commands->command(id) : std::nullopt;
    const QString title = command ? command->title : id;
    if (answer == LiveKeyRelease::tooShort) {
        // Strips a leading "Toggle ", which is 7 characters: "Toggle Mute" gives "Hold Mute for 1
        // second."
        const QString shortTitle = title.startsWith(QLatin1String("Toggle ")) ? title.mid(7) : title;
        hint(QStringLiteral("Hold %1 for 1 second.").arg(shortTitle), ShortcutHint::kHintMs);
    } else {
        // Any answer other than none or tooShort means the release armed the guard for a second
        // press.
        hint(QStringLiteral("Press %1 again within 1 second to %2.")
                 .arg(before.keyLabel.value_or(QStringLiteral("the key")), liveActionName(id, title)),
             ShortcutHint::kArmedHintMs);
    }
}

void CommandShortcutListener::keyPressEvent(QKeyEvent *event)
{
    // The event stays ignored unless a command or macro claims it further down.
    event->ignore();
    if (event->isAutoRepeat() || !m_deps.keymap || !m_deps.commands)
        return;
    // A text field owns every key while it has focus, even those it ignores.
    if (isTextInput(QApplication::focusWidget()))
        return;
    const ShortcutKeystroke keystroke = keystrokeFromKeyEvent(*event);
    // Modifier-only presses, such as a lone Shift, and unsupported keystrokes are dropped before
    // resolution.
    if (isModifierOnlyKeystroke(keystroke) || !isSupportedKeystroke(keystroke))
        return;

    // The local shared_ptr keeps this service alive for the whole call, even if setOverrides
    // replaces it meanwhile.
    const std::shared_ptr<const ShortcutsService> keymap = m_deps.keymap->service();
    const core::CommandContextSnapshot context = m_deps.context ? m_deps.context() : core::CommandContextSnapshot{};
    const ShortcutResolution resolution = keymap->resolve(keystroke, context);

    // A command still on its defaults gives the key up to a matching macro; commands that were
    // assigned by the user or a preset keep it.
    const bool macroFirst = resolution.status == ShortcutResolutionStatus::matched && m_deps.macros &&
                            keymap->isDefaultBinding(resolution.match->commandId) &&
                            m_deps.macros->resolve(keystroke, context).first == ShortcutResolutionStatus::matched;
    // The key is accepted only when the macro path actually handled it.
    if (resolution.status == ShortcutResolutionStatus::noMatch || macroFirst) {
        if (runMacroPath(keystroke, context))
            event->accept();
        return;
    }
    // An ambiguous key is accepted, so no other handler gets it, but nothing runs.
    event->accept();
    if (resolution.status == ShortcutResolutionStatus::ambiguous)
        return;

    const ShortcutMatch match = *resolution.match;
    const core::CommandInvocation invocation{core::CommandSource::keyboard, context, bindingArguments(match.binding)};
    QPointer<CommandShortcutListener> self(this);
    // The QPointer lets the guard call runLater later without touching a destroyed listener.
    auto runLater = [self, id = match.commandId, invocation] {
        if (self)
            self->run(id, invocation);
    };
    const QString label = keystrokeDisplayLabel(keystroke, keymap->platform());
    // When press returns false, or there is no guard, the command runs immediately.
    if (!m_deps.guard || !m_deps.guard->press(match.commandId, physicalKeyOf(*event), runLater, label))
        run(match.commandId, invocation);
}

bool CommandShortcutListener::runMacroPath(const ShortcutKeystroke &keystroke,
                                           const core::CommandContextSnapshot &context)
{
    if (!m_deps.macros)
        return false;
    // The macro keystroke is resolved again here, so when macroFirst holds it is resolved twice
    // per press.
    const auto [status, match] = m_deps.macros->resolve(keystroke, context);
    switch (status) {
    case ShortcutResolutionStatus::noMatch:
        return false;
    case ShortcutResolutionStatus::ambiguous:
        hint(QStringLiteral("Macro trigger is ambiguous in the current context."), ShortcutHint::kHintMs);
        return true;
    case ShortcutResolutionStatus::matched:
        break;
    }
    // An unmodified key on a macro with live steps is refused with a hint, but it still counts as
    // handled.
    if (!hasModifier(keystroke) && match->hasLiveSteps) {
        hint(QStringLiteral("“%1” has live steps: give it a shortcut with a modifier key in Setup › Keyboard & "
                            "Macros.")
                 .arg(match->macroName),
             ShortcutHint::kHintMs);
        return true;
    }
    m_deps.macros->runFromKeyboard(*match, context, bindingArguments(match->trigger), this);
    return true;
}

void CommandShortcutListener::run(const QString &commandId, const core::CommandInvocation &invocation)
{
    // An already-finished future is reported synchronously; otherwise continueOn delivers it later
    // on this object.
    QFuture<core::CommandExecutionResult> result = m_deps.commands->execute(commandId, invocation);
    if (result.isFinished()) {
        finished(commandId, result.result());
        return;
    }
    core::continueOn(this, result, [this, commandId](QFuture<core::CommandExecutionResult> done) {
        // execute never fails; a cancelled future would have no result.
        if (done.resultCount() > 0)
            finished(commandId, done.result());
    });
}

void CommandShortcutListener::finished(const QString &commandId, const core::CommandExecutionResult &result)
{
    // Only blocked and failed results show a hint, with a fallback message such as "Command
    // blocked."; commandExecuted is emitted for every status.
    if (result.status == core::CommandExecutionStatus::blocked || result.status == core::CommandExecutionStatus::failed)
        hint(result.message.value_or(QStringLiteral("Command %1.").arg(statusName(result.status))),
             ShortcutHint::kHintMs);
    Q_EMIT commandExecuted(commandId, result);
}

} // namespace tavix::commands
