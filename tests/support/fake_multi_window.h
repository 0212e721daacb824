#pragma once
// A multi-window facility in memory, for both sides of the window link.
//
// Main window side (the default): `main` is the current window; windows made
// with createWindow answer "projector.ready" as ready for the role of their
// creation argument, accept every other call and disappear from the window
// list on "projector.close", unless a test changes their responder or makes
// them linger. A responder that returns none holds the reply (the window never
// answers; the reply waits in `held` and in the call).
//
// Output window side (actAsOutputWindow()): `own` is the current window, whose
// installed handler the test drives with deliver(); `main` records what the
// output window asks of it and answers nothing until the test calls a held
// reply.
#include "core/windows/multi_window.h"

#include <QList>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace tavix::test {

class FakeMultiWindowFacility;

class FakeWindow final : public core::WindowController {
public:
    using Responder = std::function<std::optional<core::WindowMethodResult>(const QString &, const OJson &)>;
    struct Call {
        QString method;
        OJson arguments;
        core::WindowReply reply;
    };

    FakeWindow(FakeMultiWindowFacility *facility, QString id, QString role)
        : m_facility(facility), m_id(std::move(id)), m_role(std::move(role))
    {}

    // A responder that never answers.
    static Responder silent()
    {
        return [](const QString &, const OJson &) { return std::optional<core::WindowMethodResult>(); };
    }

    QString windowId() const override { return m_id; }
    void invokeMethod(const QString &method, const OJson &arguments, core::WindowReply reply) override;
    void setMethodHandler(core::WindowMethodHandler handler) override { m_handler = std::move(handler); }

    // What the window would answer by default.
    std::optional<core::WindowMethodResult> defaultAnswer(const QString &method, const OJson &) const
    {
        if (method == QLatin1String("projector.ready"))
            return core::WindowMethodResult::success(OJson{{"ready", true}, {"role", m_role.toStdString()}});
        return core::WindowMethodResult::success();
    }

    int count(const QString &method) const
    {
        int n = 0;
        for (const auto &c : calls)
            n += c.method == method ? 1 : 0;
        return n;
    }
    // Arguments of the last call of the method (null when none).
    OJson lastArguments(const QString &method) const
    {
        for (auto it = calls.rbegin(); it != calls.rend(); ++it)
            if (it->method == method)
                return it->arguments;
        return nullptr;
    }

    // Calls the handler installed on this window and returns its answer if it
    // gave one at once. `caller` is the window the facility says the call
    // came from.
    std::optional<core::WindowMethodResult> callHandler(const QString &method, const OJson &arguments,
                                                        const QString &caller = {});
    // Calls the installed handler; its answer, now or later, lands in `replies`.
    void deliver(const QString &method, const OJson &arguments = nullptr)
    {
        m_handler(method, arguments,
                  [this, method](const core::WindowMethodResult &result) { replies.emplace_back(method, result); });
    }

    std::vector<Call> calls;
    std::vector<std::pair<QString, core::WindowMethodResult>> replies;
    Responder responder;
    QList<core::WindowReply> held;
    bool linger = false; // stays listed after "projector.close"
    bool closed = false; // gone: every call fails with "window-closed"

private:
    FakeMultiWindowFacility *m_facility;
    QString m_id;
    QString m_role;
    core::WindowMethodHandler m_handler;
};

class FakeMultiWindowFacility final : public core::MultiWindowFacility {
public:
    FakeMultiWindowFacility() : main(std::make_shared<FakeWindow>(this, QStringLiteral("0"), QString())) {}

    // This process is the output window `ownId`; the main window stays silent.
    void actAsOutputWindow(const QString &ownId = QStringLiteral("3"))
    {
        own = std::make_shared<FakeWindow>(this, ownId, QString());
        main->responder = FakeWindow::silent();
    }

    std::shared_ptr<core::WindowController> createWindow(const QString &argument) override
    {
        const auto parsed = OJson::parse(argument.toStdString(), nullptr, false);
        const QString role = parsed.is_object() && parsed.contains("role")
                                 ? QString::fromStdString(parsed["role"].get<std::string>())
                                 : QString();
        auto w = std::make_shared<FakeWindow>(this, QString::number(m_nextId++), role);
        w->responder = nextResponder;
        created.append(w);
        return w;
    }
    QStringList windowIds() const override
    {
        QStringList ids;
        if (own)
            ids << own->windowId();
        for (const auto &w : created)
            if (!w->closed)
                ids << w->windowId();
        return ids;
    }
    std::shared_ptr<core::WindowController> windowById(const QString &id) override
    {
        if (own && id == own->windowId())
            return own;
        if (own && id == main->windowId())
            return main;
        for (const auto &w : created)
            if (w->windowId() == id && !w->closed)
                return w;
        return nullptr;
    }
    std::shared_ptr<core::WindowController> currentWindow() override { return own ? own : main; }
    QString callingWindowId() const override { return calling; }

    std::shared_ptr<FakeWindow> main;
    std::shared_ptr<FakeWindow> own; // set by actAsOutputWindow()
    QList<std::shared_ptr<FakeWindow>> created;
    FakeWindow::Responder nextResponder; // given to each new window
    QString calling;                     // set while a handler runs for a window's call

private:
    int m_nextId = 1;
};

inline std::optional<core::WindowMethodResult> FakeWindow::callHandler(const QString &method, const OJson &arguments,
                                                                       const QString &caller)
{
    std::optional<core::WindowMethodResult> answer;
    if (!m_handler)
        return answer;
    m_facility->calling = caller;
    m_handler(method, arguments, [&](const core::WindowMethodResult &r) { answer = r; });
    m_facility->calling.clear();
    return answer;
}

inline void FakeWindow::invokeMethod(const QString &method, const OJson &arguments, core::WindowReply reply)
{
    calls.push_back({method, arguments, reply});
    if (closed)
        return reply(core::WindowMethodResult::failure(QStringLiteral("window-closed"), QStringLiteral("gone")));
    const auto answer = responder ? responder(method, arguments) : defaultAnswer(method, arguments);
    if (!answer) {
        held.append(std::move(reply));
        return;
    }
    if (method == QLatin1String("projector.close") && !linger)
        closed = true;
    reply(*answer);
}

} // namespace tavix::test
