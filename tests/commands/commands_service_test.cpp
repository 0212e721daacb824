/*
 * Tests that CommandsService::execute always hands back a future of CommandExecutionResult and
 * never lets a handler's exception escape. One service holds handlers that succeed, refuse, throw,
 * fail later, cancel, are missing, or wait on a promise the test completes. Every id the service
 * knows tells each registered observer exactly once, with the id, the invocation source and the
 * final result. An unknown id gives notFound and tells no observer. When two definitions share an
 * id, the later one is the one that runs.
 */
#include "commands/commands_service.h"
#include "core/errors.h"

#include <QPromise>
#include <gtest/gtest.h>

using namespace tavix;
using namespace tavix::commands;
using core::CommandExecutionResult;
using core::CommandExecutionStatus;

namespace {

// Observer that keeps every notification so the tests can count them and compare their fields.
class Recorder : public CommandExecutionObserver {
public:
    void commandExecuted(const QString &id, const core::CommandInvocation &invocation,
                         const CommandExecutionResult &result) override
    {
        runs.append({id, invocation.source, result});
    }
    struct Run {
        QString id;
        core::CommandSource source;
        CommandExecutionResult result;
    };
    QList<Run> runs;
};

// Builds a definition with only an id and a handler; no title, scope or bindings are needed to
// execute it.
core::CommandDefinition command(const QString &id, core::CommandHandler handler)
{
    core::CommandDefinition c;
    c.id = id;
    c.handler = std::move(handler);
    return c;
}

TEST(CommandsService, NeverThrowsAndTellsObserversOfEveryRun)
{
    // Shared with the handler so the test can finish the "waits" future after execute has
    // returned.
    auto pending = std::make_shared<QPromise<CommandExecutionResult>>();
    auto recorder = std::make_shared<Recorder>();
    const CommandsService service(
        {
            command("ok", [](const auto &) { return QtFuture::makeReadyFuture(CommandExecutionResult::executed()); }),
            command("refuses",
                    [](const auto &) {
                        return QtFuture::makeReadyFuture(CommandExecutionResult::blocked("Open a presentation."));
                    }),
            command("throws",
                    [](const auto &) -> QFuture<CommandExecutionResult> { throw std::runtime_error("disk full"); }),
            command("failsLater",
                    [](const auto &) {
                        // A future that finishes with a UserFacingError becomes a failed result
                        // carrying that error's sentence.
                        return QtFuture::makeExceptionalFuture<CommandExecutionResult>(
                            std::make_exception_ptr(core::UserFacingError("The deck is gone.")));
                    }),
            command("cancelled",
                    [](const auto &) {
                        // The promise is started, its future cancelled and then finished with no
                        // result, which the service reports as "The command did not finish.".
                        QPromise<CommandExecutionResult> p;
                        QFuture<CommandExecutionResult> c = p.future();
                        p.start();
                        c.cancel();
                        p.finish();
                        return c;
                    }),
            command("noHandler", {}),
            command("waits", [pending](const auto &) { return pending->future(); }),
            // The later definition of an id is the one that runs.
            command("ok",
                    [](const auto &) { return QtFuture::makeReadyFuture(CommandExecutionResult::executed("2")); }),
        },
        {recorder});

    const struct {
        const char *id;
        CommandExecutionResult expected;
    } cases[] = {
        {"ok", CommandExecutionResult::executed("2")},
        {"refuses", CommandExecutionResult::blocked("Open a presentation.")},
        {"throws", CommandExecutionResult::failed("disk full")},
        {"failsLater", CommandExecutionResult::failed("The deck is gone.")},
        {"cancelled", CommandExecutionResult::failed("The command did not finish.")},
        {"noHandler", CommandExecutionResult::failed("The command has no handler.")},
        {"unknown.command", CommandExecutionResult::notFound()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.id);
        recorder->runs.clear();
        QFuture<CommandExecutionResult> f = service.execute(c.id, {core::CommandSource::keyboard, {}, {}});
        // Every handler in the table returns an already finished future, so the service's future
        // is finished at once as well.
        ASSERT_TRUE(f.isFinished());
        EXPECT_EQ(f.result(), c.expected);
        // An unknown id produces a result but no observer call.
        if (c.expected.status == CommandExecutionStatus::notFound) {
            EXPECT_TRUE(recorder->runs.isEmpty());
        } else {
            ASSERT_EQ(recorder->runs.size(), 1);
            EXPECT_EQ(recorder->runs[0].id, c.id);
            EXPECT_EQ(recorder->runs[0].source, core::CommandSource::keyboard);
            EXPECT_EQ(recorder->runs[0].result, c.expected);
        }
    }

    // A handler that waits: the result and the observers follow its future.
    recorder->runs.clear();
    // An empty invocation is enough to run a handler.
    QFuture<CommandExecutionResult> waiting = service.execute("waits", {});
    // Until the promise finishes, the service's future stays open and no observer has been told.
    EXPECT_FALSE(waiting.isFinished());
    EXPECT_TRUE(recorder->runs.isEmpty());
    pending->start();
    pending->addResult(CommandExecutionResult::executed("done"));
    pending->finish();
    // Finishing the promise finishes the service's future and sends the single observer
    // notification without any event loop turn in the test.
    ASSERT_TRUE(waiting.isFinished());
    EXPECT_EQ(waiting.result(), CommandExecutionResult::executed("done"));
    EXPECT_EQ(recorder->runs.size(), 1);
}

} // namespace
