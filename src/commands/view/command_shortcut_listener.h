#pragma once
// The keyboard road into the commands.
//
// CommandShortcutListener wraps the shell (and each pop-over's content) and
// receives every key press of its subtree that no inner widget used (Qt
// passes unused keys up to the parents). For each press:
//   - keys typed into a text field are the field's, even those it ignores;
//     auto-repeat (X11 sends it as release/press pairs) and a modifier alone
//     run nothing;
//   - the keystroke is resolved by the keymap of the moment in the current
//     command context; an ambiguous key runs nothing;
//   - a macro trigger wins over a command key that is still a built-in
//     default, never over a key that a preset or the user assigned;
//   - a guarded live key goes to the live-key guard (hold 1 s, or press
//     twice within 1 s); any other command runs at once;
//   - a run that answers blocked or failed says so in the hint for 2.2 s.
// Key releases go to the guard, which may answer with a hint: "Hold Black for
// 1 second." or "Press F1 again within 1 second to clear all.".
//
// KeyboardMonitor knows which keys are down (the guard asks it when the
// second is up) and tells when the program loses the keyboard (the guard is
// then cancelled).
//
// ShortcutHint is the one hint of the program: a small box at the bottom of
// the window that a newer hint replaces and a timer removes.
//
// Threads: UI thread only.
#include "commands/commands_service.h"
#include "commands/live_key_guard.h"
#include "commands/shortcuts_service.h"
#include "core/clock.h"

#include <QPointer>
#include <QSet>
#include <QWidget>
#include <functional>
#include <memory>

class QKeyEvent;

namespace tavix::commands {

// The physical key of an event: the native scan code when the platform gives
// one, else the Qt key.
int physicalKeyOf(const QKeyEvent &event);

// True when the widget is an editable text or lies inside one.
bool isTextInput(const QWidget *widget);

class KeyboardMonitor : public QObject {
    Q_OBJECT
public:
    // Watches the whole application (an event filter on qApp).
    explicit KeyboardMonitor(QObject *parent = nullptr);
    ~KeyboardMonitor() override;

    bool isDown(int physicalKey) const { return m_down.contains(physicalKey); }

signals:
    // The program left the foreground or no window of it has focus.
    void keyboardLost();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void lose();
    QSet<int> m_down;
};

// What the key listener asks of the macros (their triggers come with the
// macros; until then no listener is given one).
class MacroKeyboardTriggers {
public:
    struct Match {
        QString macroId;
        QString macroName;
        bool hasLiveSteps = false;
        ShortcutBinding trigger;
    };
    virtual ~MacroKeyboardTriggers() = default;
    // The match for matched only.
    virtual std::pair<ShortcutResolutionStatus, std::optional<Match>>
    resolve(const ShortcutKeystroke &keystroke, const core::CommandContextSnapshot &context) const = 0;
    // Runs the macro with source keyboard; asks for confirmation and reports
    // its outcome itself, over `listener`.
    virtual void runFromKeyboard(const Match &match, const core::CommandContextSnapshot &context,
                                 const QVariantMap &metadata, QWidget *listener) = 0;
};

class ShortcutHint : public QWidget {
    Q_OBJECT
public:
    static constexpr std::int64_t kHintMs = 2200;
    static constexpr std::int64_t kArmedHintMs = 1000;

    // Shows `message` at the bottom of `anchor`'s window for `durationMs`,
    // replacing the hint that is showing. Nothing without a window.
    static void showMessage(QWidget *anchor, const QString &message, std::int64_t durationMs, core::Clock &clock);
    // The hint showing now, or null.
    static ShortcutHint *current();

    QString message() const { return m_message; }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ShortcutHint(QWidget *window, const QString &message);
    void place();

    QString m_message;
    std::unique_ptr<core::Clock::Timer> m_timer;
};

class CommandShortcutListener : public QWidget {
    Q_OBJECT
public:
    // Each must outlive the listener but `macros`, which may be null.
    struct Dependencies {
        const CommandsService *commands = nullptr;
        const ShortcutKeymap *keymap = nullptr;
        LiveKeyGuard *guard = nullptr;
        std::function<core::CommandContextSnapshot()> context;
        core::Clock *clock = nullptr; // hint timers
        MacroKeyboardTriggers *macros = nullptr;
    };

    explicit CommandShortcutListener(Dependencies deps, QWidget *parent = nullptr);
    ~CommandShortcutListener() override;

    // The one child, filling the listener.
    void setChild(QWidget *child);
    QWidget *child() const { return m_child; }

signals:
    // A command ran from a key (after the guard, when it had to wait).
    void commandExecuted(const QString &commandId, const tavix::core::CommandExecutionResult &result);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    bool runMacroPath(const ShortcutKeystroke &keystroke, const core::CommandContextSnapshot &context);
    void run(const QString &commandId, const core::CommandInvocation &invocation);
    void finished(const QString &commandId, const core::CommandExecutionResult &result);
    void hint(const QString &message, std::int64_t durationMs);

    Dependencies m_deps;
    QPointer<QWidget> m_child;
};

} // namespace tavix::commands
