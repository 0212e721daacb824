#pragma once
// What the operator can do with a resolved scripture passage: stage it in
// Preview, send it Live, add it to the active playlist, or save it as a
// scripture presentation; and show one chosen slide of its generated slides.
//
// ScriptureActions does the work through the production actions, the
// runtime and the transport, and remembers each passage it acted on in the
// recents. ScriptureActionController runs those operations for the
// operator and turns each outcome into a busy flag, one feedback line and an
// error flag; it never lets a failure out.
//
// Going live needs a slide of this passage in Preview: when staging yields
// no slide (the translation lost its verses since the passage was
// resolved), nothing is sent and the operator is told so, rather than
// taking whatever was in Preview before live under "Scripture sent Live.".
// Preview reports the same instead of claiming it staged something.
//
// Threading: UI thread; the controller's operations interleave at their
// waits, and the one that finishes last decides the feedback.
#include "core/errors.h"
#include "live/production_actions.h"
#include "scripture/scripture_lookup.h"
#include "scripture/scripture_passage.h"

#include <QFuture>
#include <QObject>
#include <optional>

namespace tavix::live {
class PresentationRuntimeController;
class ServiceTransportController;
class ServiceWorkflowController;
} // namespace tavix::live

namespace tavix::shell {

enum class ScriptureActionType { preview, goLive, addToService, createSlides };

struct ScriptureActionState {
    bool busy = false;
    std::optional<QString> message;
    bool isError = false;
    std::optional<ScriptureActionType> activeAction;
    bool operator==(const ScriptureActionState &) const = default;
};

inline const QString kScriptureNothingStaged =
    QStringLiteral("This passage gave no slides, so nothing was sent. Look it up again.");
inline const QString kScriptureActionFailed = QStringLiteral("Scripture action failed. Try again.");
inline const QString kScriptureNeedsPlaylist = QStringLiteral("Open a playlist to add scripture to the service.");

// The passage as the production actions take it (plain label).
live::ScripturePassageRequest scripturePassageRequest(const scripture::ScriptureResolvedPassage &passage);

class ScriptureActionExecutor {
public:
    virtual ~ScriptureActionExecutor() = default;
    virtual QFuture<void> preview(const scripture::ScriptureResolvedPassage &passage) = 0;
    virtual QFuture<void> goLive(const scripture::ScriptureResolvedPassage &passage) = 0;
    virtual QFuture<void> addToService(const scripture::ScriptureResolvedPassage &passage) = 0;
    virtual QFuture<void> createSlides(const scripture::ScriptureResolvedPassage &passage) = 0;
};

class ScriptureActions : public QObject, public ScriptureActionExecutor {
    Q_OBJECT
public:
    // Everything must outlive the actions.
    struct Dependencies {
        live::ProductionActions &production;
        live::PresentationRuntimeController &runtime;
        live::ServiceTransportController &transport;
        scripture::ScriptureRecentsController &recents;
        const scripture::ScriptureTransitionController &transition;
    };
    explicit ScriptureActions(Dependencies deps, QObject *parent = nullptr);

    // preview and goLive fail with core::UserFacingError(kScriptureNothingStaged)
    // when staging yields no slide; other failures of the services propagate.
    QFuture<void> preview(const scripture::ScriptureResolvedPassage &passage) override;
    QFuture<void> goLive(const scripture::ScriptureResolvedPassage &passage) override;
    QFuture<void> addToService(const scripture::ScriptureResolvedPassage &passage) override;
    QFuture<void> createSlides(const scripture::ScriptureResolvedPassage &passage) override;
    // Stages the generated slides as the transient deck, previews `slideId`
    // and, with goLive, sends it to the audience.
    QFuture<void> showSlide(const scripture::ScriptureResolvedPassage &passage, bool goLive, const QString &slideId,
                            const QList<slides::Slide> &slides);

private:
    // Resolves once the passage's first slide is in Preview.
    QFuture<void> stage(const scripture::ScriptureResolvedPassage &passage);
    void remember(const scripture::ScriptureResolvedPassage &passage);

    Dependencies m_deps;
};

class ScriptureActionController : public QObject {
    Q_OBJECT
public:
    // The executor and the workflow must outlive the controller.
    ScriptureActionController(ScriptureActionExecutor &executor, const live::ServiceWorkflowController &workflow,
                              QObject *parent = nullptr);

    const ScriptureActionState &state() const { return m_state; }

    // Never fail; the outcome is in state() once the future has finished.
    QFuture<void> preview(const scripture::ScriptureResolvedPassage &passage);
    QFuture<void> goLive(const scripture::ScriptureResolvedPassage &passage);
    QFuture<void> addToService(const scripture::ScriptureResolvedPassage &passage);
    QFuture<void> createSlides(const scripture::ScriptureResolvedPassage &passage);
    QFuture<void> run(ScriptureActionType action, const scripture::ScriptureResolvedPassage &passage);
    // Clears the message and the running action (busy stays); nothing when
    // there is neither.
    void clearFeedback();

    static QString successMessage(ScriptureActionType action);

signals:
    void changed();

private:
    void assign(ScriptureActionState next);

    ScriptureActionExecutor &m_executor;
    const live::ServiceWorkflowController &m_workflow;
    ScriptureActionState m_state;
};

} // namespace tavix::shell
