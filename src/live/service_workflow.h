#pragma once
// What the operator has open: the collection being browsed, the presentation
// in the show workspace and, when it came from a playlist, its entry. The
// transport takes the active deck from here.
//
// A library switch starts the workflow afresh (onLibrarySessionKeyChanged).
// Nothing here is stored.
//
// Threading: UI thread only.
#include "slides/presentation_transition.h"

#include <QObject>
#include <QString>
#include <optional>

namespace tavix::live {

enum class WorkflowCollectionKind { library, playlist, service, category };

struct WorkflowCollectionRef {
    QString id;
    QString name;
    WorkflowCollectionKind kind = WorkflowCollectionKind::library;
    bool operator==(const WorkflowCollectionRef &) const = default;
};

enum class PresentationKind { none, song, presentation, announcement, countdown, media };

// An open presentation; kind none marks the empty reference.
struct PresentationRef {
    QString id;
    QString deckId;
    QString title;
    QString subtitle; // name of the collection it was opened from
    PresentationKind kind = PresentationKind::none;
    PresentationTransition transition;
    std::optional<WorkflowCollectionRef> collection;

    static PresentationRef empty() { return {}; }
    bool isEmpty() const { return kind == PresentationKind::none; }
    bool operator==(const PresentationRef &) const = default;
};

struct ServiceWorkflowState {
    std::optional<QString> activePlaylistEntryId;
    std::optional<WorkflowCollectionRef> activeCollection;
    PresentationRef activePresentation;

    // None while nothing is open.
    std::optional<QString> selectedPresentationId() const;
    std::optional<QString> currentEditingDeckId() const;
    // The deck the transport works on: currentEditingDeckId, none when it is
    // blank after trimming.
    std::optional<QString> activeDeckId() const;
    // The active collection's id when it is a playlist, none when blank.
    std::optional<QString> activePlaylistId() const;

    bool operator==(const ServiceWorkflowState &) const = default;
};

class ServiceWorkflowController : public QObject {
    Q_OBJECT
public:
    explicit ServiceWorkflowController(QObject *parent = nullptr);

    const ServiceWorkflowState &state() const { return m_state; }

    // The collection used is the given one, else the presentation's own; it
    // is focused first.
    void openPresentation(const PresentationRef &presentation,
                          const std::optional<WorkflowCollectionRef> &collection = std::nullopt,
                          const std::optional<QString> &playlistEntryId = std::nullopt);
    // The entry id survives only when the collection is a playlist.
    void focusCollection(const WorkflowCollectionRef &collection);
    void openCollection(const WorkflowCollectionRef &collection);
    void closePresentation();
    void renameActivePresentation(const QString &title);
    void setActivePresentationTransition(const PresentationTransition &transition);

    // Any change of the library session key starts from the initial state.
    void onLibrarySessionKeyChanged(const std::optional<QString> &key);

signals:
    void changed();

private:
    void assign(ServiceWorkflowState next);

    ServiceWorkflowState m_state;
    std::optional<QString> m_librarySessionKey;
    bool m_sawSessionKey = false;
};

} // namespace tavix::live
