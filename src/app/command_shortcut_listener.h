#pragma once
// The keyboard road into the commands: a wrapper around the shell that turns
// key presses beneath it into command runs through the module registry. A key
// reaches it when the focused widget left it unhandled (Qt passes such keys
// up to the parents). Keys typed into a text field are the field's, even
// those the field does not use; auto-repeat is
// dropped (X11 sends it as release/press pairs), so holding a key runs its
// command once.
//
// Which command a keystroke means is the resolver's decision. The one made
// here matches the registry's default bindings of this platform in the global
// scope. It never runs a guarded or live-impact command: those need the hold
// or double-press guard of the shortcut service, which brings its own
// resolver.
//
// Threads: UI thread only.
#include "core/commands/module_registry.h"

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QKeyEvent;

namespace tavix::app {

// Linux uses the Ctrl-based keymap of the "windows" platform.
inline constexpr core::ShortcutPlatform kShortcutPlatform = core::ShortcutPlatform::windows;

// The key id of a key: named keys ("arrowup", "enter", "escape", ...), the
// punctuation keys by their character, letters, digits and "f1".. by their
// label, "unknown" otherwise. Shifted digits and Shift+Tab, which X11
// reports as their own keys, give the unshifted key's id.
QString keyIdOf(int qtKey);
core::ShortcutKeystroke keystrokeFromKeyEvent(const QKeyEvent &event);

// The command a keystroke runs, or none.
using CommandResolver = std::function<std::optional<core::CommandDefinition>(const core::ShortcutKeystroke &)>;
CommandResolver defaultBindingResolver(std::shared_ptr<const core::ModuleRegistry> registry);

class CommandShortcutListener : public QWidget {
    Q_OBJECT
public:
    CommandShortcutListener(CommandResolver resolver, QWidget *parent = nullptr);
    ~CommandShortcutListener() override;

    // The one child, filling the listener.
    void setChild(QWidget *child);
    QWidget *child() const { return m_child; }

signals:
    // A command was run from a key (its result arrives later).
    void commandRun(const QString &commandId);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    CommandResolver m_resolver;
    QPointer<QWidget> m_child;
};

} // namespace tavix::app
