/*
 * Keeps which display each output role uses and whether it is on, and turns the platform's screen
 * list into display entries. OutputManagementController holds one OutputManagementState and
 * replaces it whole through assign, which emits changed. Its setters enable a role only on a
 * discovered display and take a display away from any other role that held it.
 * OutputDisplayRefreshService::refresh asks a ScreenSource for the screens and then for the
 * primary, each step under a time-out. It hands the finished list to a callback, and passing that
 * list on to setDiscoveredDisplays is the caller's job.
 */
#include "live/output_management.h"

#include <QPointer>
#include <QRegularExpression>
#include <cmath>

namespace tavix::live {

QString managedOutputRoleName(ManagedOutputRole role)
{
    // Any role other than stage is named "audience".
    return role == ManagedOutputRole::stage ? QStringLiteral("stage") : QStringLiteral("audience");
}

ManagedOutputAssignment ManagedOutputAssignment::defaultFor(ManagedOutputRole role)
{
    ManagedOutputAssignment a;
    a.role = role;
    if (role == ManagedOutputRole::stage) {
        a.id = QStringLiteral("output_stage");
        a.source = OutputSceneSource::stageConfidence;
    } else {
        a.id = QStringLiteral("output_audience");
        a.source = OutputSceneSource::liveAudience;
    }
    return a;
}

ManagedOutputAssignment ManagedOutputAssignment::withDisplay(const std::optional<QString> &display) const
{
    auto a = *this;
    a.displayId = display;
    return a;
}

ManagedOutputAssignment ManagedOutputAssignment::withEnabled(bool on) const
{
    auto a = *this;
    a.enabled = on;
    return a;
}

OutputManagementState OutputManagementState::initial()
{
    OutputManagementState s;
    for (const auto role : kManagedOutputRoles)
        s.assignments[role] = ManagedOutputAssignment::defaultFor(role);
    return s;
}

ManagedOutputAssignment OutputManagementState::assignmentFor(ManagedOutputRole role) const
{
    const auto it = assignments.find(role);
    // A role missing from the map falls back to its default assignment.
    return it == assignments.end() ? ManagedOutputAssignment::defaultFor(role) : it->second;
}

bool OutputManagementState::hasDisplay(const QString &id) const
{
    return std::any_of(discoveredDisplays.begin(), discoveredDisplays.end(),
                       [&](const OutputDisplayInfo &d) { return d.id == id; });
}

std::optional<OutputDisplayInfo> OutputManagementState::displayForRole(ManagedOutputRole role) const
{
    const auto id = assignmentFor(role).displayId;
    if (!id)
        return std::nullopt;
    for (const auto &d : discoveredDisplays)
        if (d.id == *id)
            return d;
    return std::nullopt;
}

OutputManagementController::OutputManagementController(QObject *parent) : QObject(parent) {}

void OutputManagementController::assign(OutputManagementState next)
{
    // Every change goes through here, so each accepted change emits changed once; the setters
    // return early, emitting nothing, when nothing would change.
    m_state = std::move(next);
    emit changed();
}

void OutputManagementController::setOutputEnabled(ManagedOutputRole role, bool enabled)
{
    const auto current = m_state.assignmentFor(role);
    // Enabling is quietly turned into false when the role has no display or its display is not
    // discovered; e.g. enabling an audience whose display was unplugged emits nothing if it was
    // already off.
    const bool effective = enabled && current.displayId && m_state.hasDisplay(*current.displayId);
    if (current.enabled == effective)
        return;
    auto next = m_state;
    next.assignments[role] = current.withEnabled(effective);
    assign(std::move(next));
}

void OutputManagementController::assignDisplay(ManagedOutputRole role, const std::optional<QString> &displayId)
{
    const auto current = m_state.assignmentFor(role);
    auto next = m_state;
    // A null or blank id clears the display and switches the role off.
    if (!displayId || displayId->trimmed().isEmpty()) {
        if (!current.displayId && !current.enabled)
            return;
        next.assignments[role] = current.withDisplay(std::nullopt).withEnabled(false);
        assign(std::move(next));
        return;
    }
    const auto heldByOther = [&] {
        for (const auto other : kManagedOutputRoles)
            if (other != role && m_state.assignmentFor(other).displayId == displayId)
                return true;
        return false;
    };
    // Re-assigning the same display does nothing, unless another role also holds it; the loop
    // below then takes it from that role.
    if (current.displayId == displayId && !heldByOther())
        return;
    // An id that is not among the discovered displays is ignored and changes nothing.
    if (!m_state.hasDisplay(*displayId))
        return;
    next.assignments[role] = current.withDisplay(displayId);
    // Any other role on the same display loses it and is switched off, e.g. giving stage "d1"
    // while the audience holds it leaves the audience with no display. The assigned role keeps its
    // own enabled flag.
    for (const auto other : kManagedOutputRoles) {
        if (other == role)
            continue;
        const auto a = m_state.assignmentFor(other);
        if (a.displayId == displayId)
            next.assignments[other] = a.withDisplay(std::nullopt).withEnabled(false);
    }
    assign(std::move(next));
}

void OutputManagementController::setDiscoveredDisplays(const QList<OutputDisplayInfo> &displays,
                                                       const std::optional<QString> &primaryDisplayId,
                                                       const std::optional<QString> &hostDisplayId)
{
    const auto connected = [&](const std::optional<QString> &id) {
        return id &&
               std::any_of(displays.begin(), displays.end(), [&](const OutputDisplayInfo &d) { return d.id == *id; });
    };

    auto assignments = m_state.assignments;

    const auto stage = m_state.assignmentFor(ManagedOutputRole::stage);
    const bool stageKeeps = connected(stage.displayId);
    // The stage keeps its display only while that display is connected; otherwise it is cleared
    // and switched off, and it is never given a new one.
    assignments[ManagedOutputRole::stage] = stageKeeps ? stage : stage.withDisplay(std::nullopt).withEnabled(false);

    const auto audience = m_state.assignmentFor(ManagedOutputRole::audience);
    if (connected(audience.displayId)) {
        assignments[ManagedOutputRole::audience] = audience;
    } else if (audience.enabled) {
        // It was showing on the display that vanished: switch it off where it
        // is instead of putting the live picture onto another screen.
        assignments[ManagedOutputRole::audience] = audience.withDisplay(std::nullopt).withEnabled(false);
    } else {
        std::optional<QString> fallback;
        // A disabled audience with no connected display takes the first listed display that is not
        // primary (by flag or id), not the host, and not kept by the stage, but stays off; e.g.
        // [primary P, host H, X] gives X. None found leaves it without a display.
        for (const auto &d : displays) {
            if (d.isPrimary || d.id == primaryDisplayId || d.id == hostDisplayId)
                continue;
            // The display kept by the stage is not free either.
            if (stageKeeps && d.id == stage.displayId)
                continue;
            fallback = d.id;
            break;
        }
        assignments[ManagedOutputRole::audience] = audience.withDisplay(fallback).withEnabled(false);
    }

    // Nothing is emitted when both the list and the assignments are unchanged, so repeated
    // refreshes with the same screens stay quiet.
    if (displays == m_state.discoveredDisplays && assignments == m_state.assignments)
        return;
    OutputManagementState next;
    next.discoveredDisplays = displays;
    next.assignments = std::move(assignments);
    assign(std::move(next));
}

// ---- refresh ----

namespace {

QString roundedPixels(double logical, double scale)
{
    // Logical size times scale, rounded to whole pixels, e.g. 1280 at 1.5 gives "1920".
    return QString::number(static_cast<qint64>(std::round(logical * scale))); // std::round: halves away from zero
}

} // namespace

QString OutputDisplayRefreshService::resolutionLabel(const ScreenDescriptor &display)
{
    // A missing scale counts as 1; e.g. 1440 × 900 at 2.0 gives "2880 x 1800".
    const double s = display.scaleFactor.value_or(1.0);
    return roundedPixels(display.size.width(), s) + QStringLiteral(" x ") + roundedPixels(display.size.height(), s);
}

QString OutputDisplayRefreshService::displayName(const ScreenDescriptor &display, int index)
{
    static const QRegularExpression pattern(QStringLiteral("DISPLAY(\\d+)$"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QString name = display.name.value_or(QString()).trimmed();
    const QString id = display.id.trimmed();
    // A name, or the id when the name is blank, that ends in DISPLAY plus digits in any case
    // becomes "Display" and those digits, e.g. "display3" gives "Display 3". Otherwise a non-blank
    // name is used as is, and failing that "Display" plus the 1-based position.
    const auto match = pattern.match(name.isEmpty() ? id : name);
    if (match.hasMatch())
        return QStringLiteral("Display ") + match.captured(1);
    if (!name.isEmpty())
        return name;
    return QStringLiteral("Display %1").arg(index + 1);
}

QList<OutputDisplayInfo>
OutputDisplayRefreshService::buildProjectorDisplays(const QList<ScreenDescriptor> &displays,
                                                    const std::optional<QString> &primaryDisplayId)
{
    QList<OutputDisplayInfo> out;
    for (int i = 0; i < displays.size(); ++i) {
        const auto &d = displays.at(i);
        OutputDisplayInfo info;
        info.id = d.id;
        info.isPrimary = primaryDisplayId && d.id == *primaryDisplayId;
        info.name = displayName(d, i) + (info.isPrimary ? QStringLiteral(" (Primary)") : QString());
        info.resolutionLabel = resolutionLabel(d);
        // A display with no visible position is placed at 0,0.
        info.x = d.visiblePosition ? d.visiblePosition->x() : 0;
        info.y = d.visiblePosition ? d.visiblePosition->y() : 0;
        info.width = d.size.width();
        info.height = d.size.height();
        info.scaleFactor = d.scaleFactor;
        out.append(info);
    }
    return out;
}

namespace {

const QString kTimedOut = QStringLiteral("Display detection timed out.");
const QString kUnreadable = QStringLiteral("Could not read connected displays.");

// One refresh in flight: the time-outs and the source's late answers meet here,
// and whichever comes first settles it. It deletes itself later, never inside
// its own timer's callback; late answers then find it gone.
class RefreshRun : public QObject {
public:
    QPointer<ScreenSource> source;
    core::Clock *clock = nullptr;
    std::function<void(const OutputDisplayRefreshResult &)> done;
    // Only one timer runs at a time; arm cancels the previous one, so the primary time-out
    // replaces the list time-out.
    std::unique_ptr<core::Clock::Timer> timer;
    QList<ScreenDescriptor> displays;
    // Every callback checks this, so only the first outcome reaches done.
    bool settled = false;

    void finish(const OutputDisplayRefreshResult &result)
    {
        if (settled)
            return;
        settled = true;
        // The timer is cancelled so it cannot fail an already settled run. deleteLater is used
        // because finish can run inside the timer's callback or the source's callback.
        if (timer)
            timer->cancel();
        done(result);
        deleteLater();
    }
    void fail(const QString &error)
    {
        OutputDisplayRefreshResult r;
        r.error = error;
        finish(r);
    }
    void arm(std::int64_t ms)
    {
        if (timer)
            timer->cancel();
        // The QPointer lets a timer that fires after the deletion has taken effect find the run
        // gone.
        timer = clock->singleShot(ms, [self = QPointer<RefreshRun>(this)] {
            if (self)
                self->fail(kTimedOut);
        });
    }
    void complete(const std::optional<QString> &primary)
    {
        OutputDisplayRefreshResult r;
        r.displays = OutputDisplayRefreshService::buildProjectorDisplays(displays, primary);
        const auto listed = [&](const std::optional<QString> &id) {
            return id && std::any_of(r.displays.begin(), r.displays.end(),
                                     [&](const OutputDisplayInfo &d) { return d.id == *id; });
        };
        // The primary and host ids are kept only when they appear in the built list, so an id the
        // source names but did not list is dropped; the host is read now, and a destroyed source
        // gives none.
        if (listed(primary))
            r.primaryDisplayId = primary;
        const auto host = source ? source->hostDisplayId() : std::nullopt;
        if (listed(host))
            r.hostDisplayId = host;
        finish(r);
    }
};

} // namespace

void OutputDisplayRefreshService::refresh(ScreenSource &source, core::Clock &clock,
                                          std::function<void(const OutputDisplayRefreshResult &)> done)
{
    auto *run = new RefreshRun;
    run->source = &source;
    run->clock = &clock;
    run->done = std::move(done);
    // Armed before listDisplays is called. If the source answers at once and asks for the primary,
    // arming afterwards would replace the primary time-out with the list time-out.
    run->arm(kListTimeoutMs);
    source.listDisplays([self = QPointer<RefreshRun>(run)](bool ok, const QList<ScreenDescriptor> &displays) {
        if (!self || self->settled)
            return;
        if (!ok) {
            self->fail(kUnreadable);
            return;
        }
        self->displays = displays;
        // An empty list, or a source destroyed meanwhile, completes with no primary instead of
        // asking for one.
        if (displays.isEmpty() || !self->source) {
            self->complete(std::nullopt);
            return;
        }
        self->arm(kPrimaryTimeoutMs);
        // The second step runs under its own time-out, and its callback again checks the QPointer
        // and settled before acting.
        self->source->primaryDisplay([self](bool primaryOk, const std::optional<QString> &primaryId) {
            if (!self || self->settled)
                return;
            if (!primaryOk) {
                self->fail(kUnreadable);
                return;
            }
            self->complete(primaryId);
        });
    });
}

} // namespace tavix::live
