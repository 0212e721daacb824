// Figures for the road from a live change to an output window's scene:
//   1. the configure message of a full slide with its preloads and all three
//      audience layers: building the map, writing it as the UTF-8 frame that
//      crosses the socket, and reading it back on the window's side
//      (parse + readOutputConfigure), per role;
//   2. per state change: the audience and stage scenes re-derived by their
//      controllers, and the content signatures the sync compares.
// Run: bench_scenes [--quick]. Times are per operation, median and p99.
#include "live/audience_layers.h"
#include "live/output_scene_controllers.h"
#include "live/output_window_messages.h"
#include "live/output_window_sync.h"
#include "live/presentation_runtime.h"
#include "live/production_runtime.h"
#include "live/service_workflow.h"
#include "output/configure_reader.h"
#include "slides/slide_projection.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <functional>

using namespace tavix;
using namespace tavix::live;

namespace {

// Takes the list by value, so sorting leaves the caller's samples untouched; the index is rounded
// to the nearest rank: for 2000 samples p99 is 0.99 * 1999 + 0.5 = 1979.51, giving index 1979, and
// the median is index 1000.
double percentile(QList<double> values, double p)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    const qsizetype i = std::min<qsizetype>(values.size() - 1, qsizetype(p * double(values.size() - 1) + 0.5));
    return values.at(i);
}

// Runs op `runs` times and prints median and p99 in microseconds.
void measure(const char *name, int runs, const std::function<void()> &op)
{
    // Up to 20 unmeasured calls first, so first-use costs do not land in the samples.
    for (int i = 0; i < std::min(runs, 20); ++i)
        op(); // warm-up
    QList<double> us;
    us.reserve(runs);
    QElapsedTimer timer;
    for (int i = 0; i < runs; ++i) {
        // start() restarts the timer each time, so every sample covers exactly one call of op.
        timer.start();
        op();
        us.append(double(timer.nsecsElapsed()) / 1000.0);
    }
    std::printf("  %-52s median %9.1f us   p99 %9.1f us\n", name, percentile(us, 0.5), percentile(us, 0.99));
}

// A lyric slide with six text boxes of real length and an image background,
// the heaviest kind an operator commonly sends.
slides::Slide fullSlide(const QString &deckId, int order)
{
    // The created slide's first element serves as a template for the six text boxes, so they keep
    // its default layout and style.
    OJson json = slides::Slide::create(order, QStringLiteral("Verse %1").arg(order + 1)).toJson();
    // Slide ids are built from the deck id and the order, e.g. "deck-bench-slide-4".
    json["id"] = QStringLiteral("%1-slide-%2").arg(deckId).arg(order).toStdString();
    json["notes"] = "Build on the second line; hold the last chord.";
    json["group"] = "music";
    json["background"]["imagePath"] = "/home/user/.local/share/Tavix/media/images/sunrise-over-the-hills.jpg";
    json["background"]["imageMediaKey"] = "image_1700000000000000";
    const OJson box = json["elements"][0];
    // The element list is cleared before the six copies are appended, so the template does not
    // appear twice.
    json["elements"] = OJson::array();
    for (int e = 0; e < 6; ++e) {
        OJson element = box;
        element["id"] = QStringLiteral("el-%1-%2").arg(order).arg(e).toStdString();
        element["text"] = QStringLiteral("Line %1 of verse %2: when morning gilds the skies, my heart awaking cries; "
                                         "may every tongue be taught to sing and every voice proclaim")
                              .arg(e + 1)
                              .arg(order + 1)
                              .toStdString();
        json["elements"].push_back(element);
    }
    return slides::Slide::fromJson(json);
}

// Twelve slides at orders 0 to 11, which the slide-live measurement below cycles through.
slides::SlideDeck fullDeck(const QString &deckId)
{
    slides::SlideDeck deck;
    deck.id = deckId;
    for (int i = 0; i < 12; ++i)
        deck.slides.append(fullSlide(deckId, i));
    return deck;
}

// Delivers the deck at once, as a watch does once its first read is done.
class BenchSlides final : public slides::SlidesRepository {
public:
    explicit BenchSlides(slides::SlideDeck deck) : m_deck(std::move(deck)) {}
    // The callback runs synchronously and only for the deck's own id, and no watch object is
    // returned; all other repository calls return default futures.
    core::QueryWatch *watchDeck(const QString &deckId, QObject *,
                                std::function<void(const slides::SlideDeck &)> onDeck) override
    {
        if (deckId == m_deck.id)
            onDeck(m_deck);
        return nullptr;
    }
    QFuture<std::optional<slides::SlideDeck>> getDeck(const QString &) override { return {}; }
    QFuture<void> upsertDeck(const slides::SlideDeck &) override { return {}; }
    QFuture<std::optional<slides::Slide>> getSlide(const QString &) override { return {}; }
    QFuture<void> updateSlide(const QString &, const slides::Slide &) override { return {}; }
    QFuture<void> updateSlides(const QString &, const QList<slides::Slide> &) override { return {}; }
    QFuture<slides::Slide> createSlide(const QString &, const std::optional<QString> &) override { return {}; }
    QFuture<slides::Slide> duplicateSlide(const QString &, const QString &) override { return {}; }
    QFuture<void> deleteSlide(const QString &, const QString &) override { return {}; }
    QFuture<QList<slides::DeckSlide>> slidesUsingTemplate(const QString &) override { return {}; }

private:
    slides::SlideDeck m_deck;
};

// Every item shares id 3; the key serves as both the file name under the media folder and the
// display name.
core::MediaItemRecord mediaItem(core::MediaItemType type, const QString &key)
{
    core::MediaItemRecord item;
    item.id = 3;
    item.mediaKey = key;
    item.type = type;
    item.filePath = QStringLiteral("/home/user/.local/share/Tavix/media/") + key;
    item.displayName = key;
    return item;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const bool quick = app.arguments().contains(QStringLiteral("--quick"));
    // Each measured operation runs 200 times with --quick and 2000 times otherwise.
    const int runs = quick ? 200 : 2000;

    core::SystemClock &clock = core::SystemClock::instance();
    const slides::SlideDeck deck = fullDeck(QStringLiteral("deck-bench"));
    const QList<slides::Slide> ordered = slides::buildOrderedSlides(deck);
    BenchSlides slidesRepo(deck);

    PresentationRuntimeController runtime(clock);
    ServiceWorkflowController workflow;
    ProductionRuntimeController production(clock);
    AudienceLayerController layers(clock);
    // Both scene controllers read from the same runtime and production controllers, so one state
    // change re-derives both scenes.
    AudienceOutputSceneController audience(runtime, layers, production);
    StageOutputSceneController stage(runtime, workflow, production, slidesRepo, nullptr);

    PresentationRef ref;
    ref.id = QStringLiteral("presentation-bench");
    ref.deckId = deck.id;
    ref.title = QStringLiteral("Sunday morning");
    ref.kind = PresentationKind::song;
    workflow.openPresentation(ref);

    // The index is 0-based, so goLive(4) puts the fifth slide live, as the printed summary says.
    auto frameAt = [&](int index) { return slides::buildPresentationFrame(deck.id, ordered, ref.id, ordered[index]); };
    const PendingTransitionMetadata fade{PresentationTransition{PresentationTransitionType::fade, 400},
                                         QStringLiteral("service_transport")};
    // A slide is first staged as preview and then taken live with a fade transition tagged as
    // coming from the service transport.
    auto goLive = [&](int index) {
        const PresentationFrame frame = frameAt(index);
        runtime.stagePreview(frame, frame.slideId, std::nullopt);
        runtime.goLive(fade);
    };
    // Fills every audience layer and the production timer and message before measuring, so the
    // configure frames carry the full load.
    goLive(4);
    layers.sendMediaItem(mediaItem(core::MediaItemType::video, QStringLiteral("video_waves.mp4")));
    layers.sendPropsImageItem(mediaItem(core::MediaItemType::image, QStringLiteral("image_logo.png")));
    layers.showMessage(QStringLiteral("Please silence your phones"), AudienceMessageStylePreset::standard);
    production.startTimer();
    production.showMessage(QStringLiteral("Two minutes"), RuntimeMessageVariant::warning);

    std::printf("Scenes: a 12-slide deck of six-box lyric slides, slide 5 live with %d preloads,\n"
                "media, props and message layers, timer and operator message on; %d runs.\n\n",
                int(audience.scene()->preloadSlides.size()), runs);

    std::printf("1. Configure message (build map, write frame, parse, read)\n");
    for (const ManagedOutputRole role : {ManagedOutputRole::audience, ManagedOutputRole::stage}) {
        // The stage controller returns a plain scene, so it is wrapped in an optional to match the
        // audience type.
        const std::optional<ManagedOutputScene> scene =
            role == ManagedOutputRole::audience ? audience.scene() : std::optional(stage.scene());
        OutputConfigureContext context;
        context.role = role;
        context.display = OutputDisplayInfo{QStringLiteral("display-1"),
                                            QStringLiteral("Projector"),
                                            QStringLiteral("1920 x 1080"),
                                            1920,
                                            0,
                                            1920,
                                            1080,
                                            1.0,
                                            false};
        context.hostWindowId = QStringLiteral("1");
        context.diagnosticsShortcut = QStringLiteral("Ctrl+Shift+D");
        // Builds the frame once, outside the timing, so its size can be printed and the decode
        // step has real input.
        const QByteArray bytes = QByteArray::fromStdString(buildProjectorConfigureMessage(context, scene).dump());
        const char *roleName = role == ManagedOutputRole::audience ? "audience" : "stage";
        std::printf("  %s frame: %lld bytes\n", roleName, static_cast<long long>(bytes.size()));
        QByteArray sink;
        measure(qPrintable(QStringLiteral("%1 encode (map + UTF-8 frame)").arg(QLatin1String(roleName))), runs,
                [&] { sink = QByteArray::fromStdString(buildProjectorConfigureMessage(context, scene).dump()); });
        output::OutputConfigure read;
        measure(qPrintable(QStringLiteral("%1 decode (parse + readOutputConfigure)").arg(QLatin1String(roleName))),
                runs, [&] { read = output::readOutputConfigure(*core::parseJson(bytes), clock); });
        // Checks that the encode and decode round trip kept the activation token.
        if (read.activationToken != scene->activationToken)
            std::printf("  !! %s: the read scene lost its activation token\n", roleName);
    }

    std::printf("\n2. Per state change (both controllers re-derive; then both signatures)\n");
    bool shown = false;
    measure("operator message toggled: re-derive both scenes", runs, [&] {
        // Alternates between showing and hiding, so every run is a real state change rather than a
        // repeat of the same message.
        shown = !shown;
        if (shown)
            production.showMessage(QStringLiteral("Two minutes"), RuntimeMessageVariant::warning);
        else
            production.hideMessage();
    });
    int next = 0;
    // Cycles through indexes 0 to 11, so each run changes the live slide, wrapping after the
    // twelfth.
    measure("slide taken live: re-derive both scenes", runs, [&] { goLive(next++ % 12); });
    QString sink;
    measure("audience content signature", runs, [&] { sink = managedOutputSceneContentSignature(audience.scene()); });
    measure("stage content signature", runs,
            [&] { sink = managedOutputSceneContentSignature(std::optional(stage.scene())); });
    // Prints signature lengths, computed once outside the timing, next to the times.
    std::printf("  signature length: audience %lld, stage %lld characters\n",
                static_cast<long long>(managedOutputSceneContentSignature(audience.scene()).size()),
                static_cast<long long>(managedOutputSceneContentSignature(std::optional(stage.scene())).size()));
    return 0;
}
