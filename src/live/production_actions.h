#pragma once
// Production actions turn a scripture passage into slides and either save
// them as a new scripture presentation (in the current library folder, and
// on the active playlist when asked), or show them at once as the transient
// deck "transient_scripture_deck", which the library never lists. Neither
// switches the operator to the show activity.
//
// Slides come from the active scripture template through the scripture slide
// generator, whose ids are stable per passage. A saved presentation gets
// fresh slide and element ids ("slide_…", "element_…"), so editing it never
// touches the generated slides the scripture workspace is showing.
//
// Failures of the stores propagate through the returned futures; a passage
// with no verses yields no result rather than an empty presentation.
//
// Threading: UI thread; store reads and writes come back by queued
// continuation to this object.
#include "core/clock.h"
#include "core/content/content_model.h"
#include "live/service_workflow.h"
#include "scripture/bible_verse_source.h"
#include "scripture/scripture_templates.h"
#include "slides/slide.h"

#include <QFuture>
#include <QObject>
#include <functional>
#include <optional>

namespace tavix::core {
class PresentationsRepository;
class PlaylistEntriesRepository;
} // namespace tavix::core
namespace tavix::slides {
class SlidesRepository;
}

namespace tavix::live {

class PresentationRuntimeController;

inline const QString kTransientScripturePresentationId = QStringLiteral("transient_scripture_presentation");

// A passage as the scripture workspace names it: the version, the
// translation's book name, the chapter and verse window, and its label.
struct ScripturePassageRequest {
    QString version;
    QString book;
    int chapter = 0;
    int startVerse = 0;
    int endVerse = 0;
    QString label;
};

struct TransientPresentationLoad {
    std::optional<QString> firstSlideId; // none when there were no slides
};

class ProductionActions : public QObject {
    Q_OBJECT
public:
    // Everything must outlive the actions. `bible` answers the active
    // library's verse source (null: no verses). `activeTemplate` gives the
    // active scripture template; empty: the built-in Classic slide.
    struct Dependencies {
        std::function<scripture::BibleVerseSource *()> bible;
        slides::SlidesRepository &slides;
        core::PresentationsRepository &presentations;
        core::PlaylistEntriesRepository &entries;
        ServiceWorkflowController &workflow;
        PresentationRuntimeController &runtime;
        std::function<QFuture<scripture::ScriptureTemplate>()> activeTemplate;
        const core::Clock *clock = nullptr;
    };

    explicit ProductionActions(Dependencies deps, QObject *parent = nullptr);

    // Creates and opens a scripture presentation; none for a passage without
    // verses. With addToPlaylist and an active playlist the presentation is
    // appended to it (exactly one entry) and opened as that entry.
    QFuture<std::optional<core::ContentPresentation>>
    createScripturePresentation(const ScripturePassageRequest &passage, bool addToPlaylist);
    // Generates the passage's slides and stages them as the transient deck;
    // none for a passage without verses.
    QFuture<std::optional<TransientPresentationLoad>>
    prepareTransientScripturePresentation(const ScripturePassageRequest &passage,
                                          const std::optional<PresentationTransition> &transition);
    // Stores the slides as the transient deck (replacing an earlier one) and
    // opens it; the transition defaults to the open presentation's.
    QFuture<TransientPresentationLoad>
    stageTransientScriptureDeck(const QList<slides::Slide> &slides, const QString &title,
                                const std::optional<PresentationTransition> &transition);

    // The passage's slides from a template slide.
    QList<slides::Slide> generateScriptureSlides(const QList<scripture::ScriptureVerse> &verses, const QString &label,
                                                 const std::optional<slides::Slide> &templateSlide) const;

    // Fresh "slide_…" ids for the slides and "element_…" ids for their
    // elements; order and content unchanged.
    static QList<slides::Slide> withFreshIds(const QList<slides::Slide> &slides);

private:
    struct Prepared {
        QString label;
        QList<slides::Slide> slides;
    };
    QFuture<std::optional<Prepared>> prepare(const ScripturePassageRequest &passage);
    std::int64_t nowMs() const;

    Dependencies m_deps;
};

} // namespace tavix::live
