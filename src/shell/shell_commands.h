#pragma once
// The commands the operator window's own buttons run, by their catalogue ids,
// turned into calls on the shell's facades and the layout. The toolbar runs
// every button through here so that a button, a key and (once the command
// catalogue takes these handlers) the palette and the remote control do the
// same thing.
//
// Threads: UI thread only.
#include "core/commands/command_types.h"

#include <QFuture>
#include <QObject>
#include <QStringList>

namespace tavix::core {
class AppLayoutController;
}
namespace tavix::live {
class ServiceTransportController;
}

namespace tavix::shell {

class TavixShellActions;

class ShellCommandRunner : public QObject {
    Q_OBJECT
public:
    struct Dependencies {
        core::AppLayoutController &layout;
        TavixShellActions &actions;
        live::ServiceTransportController &transport;
    };
    explicit ShellCommandRunner(Dependencies deps, QObject *parent = nullptr);

    // The ids this runner answers.
    static const QStringList &commandIds();
    // notFound for an id it does not know; failed when the action threw or
    // its future failed (never thrown to the caller).
    QFuture<core::CommandExecutionResult> run(const QString &commandId);

signals:
    // A command was run from a button.
    void commandRun(const QString &commandId);

private:
    Dependencies m_deps;
};

} // namespace tavix::shell
