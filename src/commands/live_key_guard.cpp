/*
 * Runs the live-key guard's state machine. press() looks up the command's rule and then does one
 * of three things: runs a command that is armed, ignores a press while a key is held, or starts
 * holding and schedules a one-shot check. release() turns an early release into either "too short"
 * or an armed wait for a second press. Every path back to idle goes through backToIdle(), which
 * drops the timer and the held key before it publishes the idle state.
 */
#include "commands/live_key_guard.h"

#include <QHash>

namespace tavix::commands {

std::optional<LiveKeyRule> liveKeyRuleFor(const QString &commandId)
{
    // Built on the first call; an id missing from the table gets no rule, so press() hands that
    // command back to the caller.
    static const QHash<QString, LiveKeyRule> rules{
        {QStringLiteral("presentation.clearAll"), LiveKeyRule::holdOrSecondPress},
        {QStringLiteral("presentation.toggleBlack"), LiveKeyRule::holdOnly},
        {QStringLiteral("presentation.toggleLogo"), LiveKeyRule::holdOnly},
        {QStringLiteral("presentation.clearMessages"), LiveKeyRule::holdOrSecondPress},
        {QStringLiteral("presentation.clearProps"), LiveKeyRule::holdOrSecondPress},
        {QStringLiteral("presentation.clearAnnouncements"), LiveKeyRule::holdOrSecondPress},
        {QStringLiteral("presentation.clearSlide"), LiveKeyRule::holdOrSecondPress},
        {QStringLiteral("presentation.clearMedia"), LiveKeyRule::holdOrSecondPress},
        {QStringLiteral("presentation.clearLive"), LiveKeyRule::holdOrSecondPress},
    };
    const auto it = rules.constFind(commandId);
    if (it == rules.constEnd())
        return std::nullopt;
    return *it;
}

QString liveActionName(const QString &commandId, const QString &title, std::optional<bool> blackOn)
{
    if (commandId == QLatin1String("presentation.clearAll"))
        return QStringLiteral("clear all");
    if (commandId == QLatin1String("presentation.toggleLogo"))
        return QStringLiteral("toggle the logo");
    if (commandId == QLatin1String("presentation.toggleBlack") && blackOn)
        return *blackOn ? QStringLiteral("bring the slide back") : QStringLiteral("go to black");
    // Example: the title "Toggle Props" loses its seven-character prefix and becomes "props"; a
    // title without that prefix is only lower-cased.
    QString name = title;
    if (name.startsWith(QLatin1String("Toggle ")))
        name = name.mid(7);
    return name.toLower();
}

LiveKeyGuard::LiveKeyGuard(core::Clock &clock, KeyDownTest isKeyDown, QObject *parent)
    : QObject(parent), m_clock(clock), m_isKeyDown(std::move(isKeyDown))
{}

LiveKeyGuard::~LiveKeyGuard() = default;

void LiveKeyGuard::setState(LiveKeyGuardState state)
{
    // Comparing the whole state means that going idle while already idle, as cancel() does, emits
    // no changed().
    if (state == m_state)
        return;
    m_state = std::move(state);
    Q_EMIT changed();
}

void LiveKeyGuard::backToIdle()
{
    m_timer.reset();
    m_heldKey.reset();
    setState({});
}

void LiveKeyGuard::cancel()
{
    backToIdle();
}

std::optional<LiveKeyPress> LiveKeyGuard::press(const QString &commandId, int key, std::function<void()> run,
                                                const QString &keyLabel)
{
    if (!liveKeyRuleFor(commandId))
        return std::nullopt;
    // While any guarded key is held, another guarded press, even of the same command, is ignored
    // and does not restart the hold.
    if (m_state.phase == LiveKeyPhase::holding)
        return LiveKeyPress::ignored;
    // The second press of the armed command runs it at once; the state is already idle when run
    // executes.
    if (m_state.armed(commandId)) {
        backToIdle();
        if (run)
            run();
        return LiveKeyPress::ran;
    }
    // Dropping the old timer first lets a press of a different command replace an armed state
    // without that state's expiry firing later.
    m_timer.reset();
    m_heldKey = key;
    setState({commandId, LiveKeyPhase::holding, keyLabel});
    // Example: a press at 0 ms is checked at 1000 ms; run executes only if the key is still down
    // then.
    m_timer = m_clock.singleShot(kHoldMs, [this, run = std::move(run)] {
        // The keyboard is asked when the second ends, not when the key went down.
        const bool stillDown = m_heldKey && m_isKeyDown && m_isKeyDown(*m_heldKey);
        backToIdle();
        if (stillDown && run)
            run();
    });
    return LiveKeyPress::started;
}

LiveKeyRelease LiveKeyGuard::release(int key)
{
    // Only a release of the held key during holding counts; releases while idle or armed, or of
    // other keys, return none.
    if (m_state.phase != LiveKeyPhase::holding || !m_heldKey || *m_heldKey != key)
        return LiveKeyRelease::none;
    m_timer.reset();
    const std::optional<LiveKeyRule> rule = liveKeyRuleFor(m_state.commandId.value_or(QString()));
    // Hold-only commands end as too short here; comparing against the optional also treats a
    // missing rule this way.
    if (rule != LiveKeyRule::holdOrSecondPress) {
        backToIdle();
        return LiveKeyRelease::tooShort;
    }
    // The key is cleared while armed, so the next press comes through press() and its armed()
    // check.
    m_heldKey.reset();
    setState({m_state.commandId, LiveKeyPhase::armed, m_state.keyLabel});
    // Without a second press within kSecondPressMs, the guard falls back to idle and nothing runs.
    m_timer = m_clock.singleShot(kSecondPressMs, [this] { backToIdle(); });
    return LiveKeyRelease::armed;
}

} // namespace tavix::commands
