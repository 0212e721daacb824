/*
 * Turns key presses that the widgets beneath leave unhandled into command runs. keyIdOf and
 * keystrokeFromKeyEvent reduce a QKeyEvent to a keystroke: a key id plus four modifier flags. A
 * CommandResolver maps that keystroke to a command definition. CommandShortcutListener wraps a
 * single child, calls the command's handler, and logs a result that did not execute once its
 * future completes. defaultBindingResolver builds a resolver from the module registry's default
 * bindings.
 */
#include "app/command_shortcut_listener.h"

#include "core/log.h"

#include <QApplication>
#include <QHash>
#include <QKeyEvent>

namespace tavix::app {

namespace {

// Built on first use and shared. Shifted punctuation gives its unshifted key's id, so Plus and
// Equal both give "=", and Return and keypad Enter both give "enter".
const QHash<int, QString> &namedKeys()
{
    static const QHash<int, QString> keys{
        {Qt::Key_Up, QStringLiteral("arrowup")},
        {Qt::Key_Down, QStringLiteral("arrowdown")},
        {Qt::Key_Left, QStringLiteral("arrowleft")},
        {Qt::Key_Right, QStringLiteral("arrowright")},
        {Qt::Key_Return, QStringLiteral("enter")},
        {Qt::Key_Enter, QStringLiteral("enter")},
        {Qt::Key_Escape, QStringLiteral("escape")},
        {Qt::Key_Backspace, QStringLiteral("backspace")},
        {Qt::Key_Delete, QStringLiteral("delete")},
        {Qt::Key_Tab, QStringLiteral("tab")},
        {Qt::Key_Backtab, QStringLiteral("tab")},
        {Qt::Key_Space, QStringLiteral("space")},
        {Qt::Key_PageUp, QStringLiteral("pageup")},
        {Qt::Key_PageDown, QStringLiteral("pagedown")},
        {Qt::Key_Home, QStringLiteral("home")},
        {Qt::Key_End, QStringLiteral("end")},
        {Qt::Key_Insert, QStringLiteral("insert")},
        {Qt::Key_Minus, QStringLiteral("-")},
        {Qt::Key_Underscore, QStringLiteral("-")},
        {Qt::Key_Equal, QStringLiteral("=")},
        {Qt::Key_Plus, QStringLiteral("=")},
        {Qt::Key_BracketLeft, QStringLiteral("[")},
        {Qt::Key_BraceLeft, QStringLiteral("[")},
        {Qt::Key_BracketRight, QStringLiteral("]")},
        {Qt::Key_BraceRight, QStringLiteral("]")},
        {Qt::Key_Backslash, QStringLiteral("\\")},
        {Qt::Key_Bar, QStringLiteral("\\")},
        {Qt::Key_Semicolon, QStringLiteral(";")},
        {Qt::Key_Colon, QStringLiteral(";")},
        {Qt::Key_Apostrophe, QStringLiteral("'")},
        {Qt::Key_QuoteDbl, QStringLiteral("'")},
        {Qt::Key_Comma, QStringLiteral(",")},
        {Qt::Key_Less, QStringLiteral(",")},
        {Qt::Key_Period, QStringLiteral(".")},
        {Qt::Key_Greater, QStringLiteral(".")},
        {Qt::Key_Slash, QStringLiteral("/")},
        {Qt::Key_Question, QStringLiteral("/")},
        {Qt::Key_QuoteLeft, QStringLiteral("`")},
        {Qt::Key_AsciiTilde, QStringLiteral("`")},
        {Qt::Key_Shift, QStringLiteral("shift")},
        {Qt::Key_Control, QStringLiteral("control")},
        {Qt::Key_Meta, QStringLiteral("meta")},
        {Qt::Key_Super_L, QStringLiteral("meta")},
        {Qt::Key_Super_R, QStringLiteral("meta")},
        {Qt::Key_Alt, QStringLiteral("alt")},
        // X11 reports Shift with a digit as the shifted character.
        {Qt::Key_Exclam, QStringLiteral("1")},
        {Qt::Key_At, QStringLiteral("2")},
        {Qt::Key_NumberSign, QStringLiteral("3")},
        {Qt::Key_Dollar, QStringLiteral("4")},
        {Qt::Key_Percent, QStringLiteral("5")},
        {Qt::Key_AsciiCircum, QStringLiteral("6")},
        {Qt::Key_Ampersand, QStringLiteral("7")},
        {Qt::Key_Asterisk, QStringLiteral("8")},
        {Qt::Key_ParenLeft, QStringLiteral("9")},
        {Qt::Key_ParenRight, QStringLiteral("0")},
    };
    return keys;
}

} // namespace

QString keyIdOf(int qtKey)
{
    // The table is consulted first, so a key listed there never reaches the ranges below.
    if (const auto it = namedKeys().constFind(qtKey); it != namedKeys().constEnd())
        return *it;
    // Qt's letter codes are the uppercase ASCII values, so the id is lowercase: Qt::Key_C gives
    // "c".
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)
        return QString(QChar(u'a' + (qtKey - Qt::Key_A)));
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return QString(QChar(u'0' + (qtKey - Qt::Key_0)));
    // The F-key codes are contiguous: Key_F1 + 4 is Key_F5, which gives "f5".
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F35)
        return QStringLiteral("f%1").arg(qtKey - Qt::Key_F1 + 1);
    return QStringLiteral("unknown");
}

core::ShortcutKeystroke keystrokeFromKeyEvent(const QKeyEvent &event)
{
    // Qt leaves a modifier key's own flag out of its press; it is held all the same.
    const Qt::KeyboardModifiers m = event.modifiers();
    const int key = event.key();
    // Example: pressing Shift alone gives id "shift" with shift true and the other three flags
    // false.
    return {keyIdOf(key), m.testFlag(Qt::ControlModifier) || key == Qt::Key_Control,
            m.testFlag(Qt::AltModifier) || key == Qt::Key_Alt, m.testFlag(Qt::ShiftModifier) || key == Qt::Key_Shift,
            m.testFlag(Qt::MetaModifier) || key == Qt::Key_Meta || key == Qt::Key_Super_L || key == Qt::Key_Super_R};
}

CommandResolver defaultBindingResolver(std::shared_ptr<const core::ModuleRegistry> registry)
{
    // The registry is captured by shared pointer, so it stays alive as long as the resolver does.
    return [registry = std::move(registry)](
               const core::ShortcutKeystroke &keystroke) -> std::optional<core::CommandDefinition> {
        if (!registry)
            return std::nullopt;
        for (const core::CommandDefinition &command : registry->commands()) {
            // Only safe commands are considered; any other level is skipped even when a binding
            // matches exactly.
            if (command.safetyLevel != core::CommandSafetyLevel::safe)
                continue;
            // A binding counts only for this platform's keymap, in global scope, with no context
            // id and an equal keystroke. The first matching command in registry order wins.
            for (const core::ShortcutBinding &binding : command.defaultBindings)
                if (binding.platform == kShortcutPlatform && binding.scope == core::ShortcutScope::global &&
                    !binding.contextId && binding.keystroke == keystroke)
                    return command;
        }
        return std::nullopt;
    };
}

CommandShortcutListener::CommandShortcutListener(CommandResolver resolver, QWidget *parent)
    : QWidget(parent), m_resolver(std::move(resolver))
{
    setObjectName(QStringLiteral("command-shortcut-listener"));
}

CommandShortcutListener::~CommandShortcutListener() = default;

// Any previous child is deleted. If that child was already deleted elsewhere, the QPointer is null
// and the delete does nothing. The new child is reparented to the listener; passing nullptr just
// removes the old child.
void CommandShortcutListener::setChild(QWidget *child)
{
    delete m_child;
    m_child = child;
    if (child) {
        child->setParent(this);
        child->setGeometry(rect());
        child->show();
    }
}

// Keeps the child covering the whole listener.
void CommandShortcutListener::resizeEvent(QResizeEvent *)
{
    if (m_child)
        m_child->setGeometry(rect());
}

void CommandShortcutListener::keyPressEvent(QKeyEvent *event)
{
    // The event starts out ignored, so any key that returns early keeps propagating to the parent.
    // Only a key that reaches a handler is accepted.
    event->ignore();
    if (event->isAutoRepeat() || !m_resolver)
        return;
    // A text field owns every key while it has focus, even those it ignores.
    if (const QWidget *focus = QApplication::focusWidget();
        focus && focus->testAttribute(Qt::WA_InputMethodEnabled) && isAncestorOf(focus))
        return;
    const core::ShortcutKeystroke keystroke = keystrokeFromKeyEvent(*event);
    // A key without an id is never resolved.
    if (keystroke.keyId == QLatin1String("unknown"))
        return;
    const std::optional<core::CommandDefinition> command = m_resolver(keystroke);
    // A command without a handler leaves the event ignored.
    if (!command || !command->handler)
        return;
    event->accept();
    const core::CommandInvocation invocation{core::CommandSource::keyboard, {}, {}};
    // The handler returns a future, so commandRun below is emitted before the command has
    // finished.
    QFuture<core::CommandExecutionResult> result = command->handler(invocation);
    const QString id = command->id;
    // The continuation captures only the id, not the command or this. done.result() rethrows an
    // exception stored in the future; it is caught here and logged, not propagated.
    result.then([id](QFuture<core::CommandExecutionResult> done) {
        try {
            const core::CommandExecutionResult r = done.result();
            // Any status other than executed is only logged, along with the message if there is
            // one.
            if (r.status != core::CommandExecutionStatus::executed)
                core::devLog(QStringLiteral("Command %1 did not run: %2").arg(id, r.message.value_or(QString())));
        } catch (const std::exception &e) {
            core::devLog(QStringLiteral("Command %1 failed: %2").arg(id, QString::fromUtf8(e.what())));
        }
    });
    Q_EMIT commandRun(id);
}

} // namespace tavix::app
