/*
 * Checks how mapPpPresentation turns an imported presentation into mapped slides, warnings,
 * pending media and song data, and how ppTransition and ppFontFamily translate single values. Each
 * test builds a PpPresentation by hand from the text() and slide() helpers, maps it, and reads the
 * MappedPresentation back. The mapper takes the section presets, a title used as the warnings'
 * subject, and optionally a clock that supplies timestamps and the numbers inside generated ids.
 */
#include "pp7/qt_printers.h"
#include "ppimport/pp_presentation_mapper.h"
#include "support/fake_clock.h"

#include <gtest/gtest.h>
#include <numbers>

using namespace tavix;
using namespace tavix::ppimport;
using namespace tavix::pp7;

namespace {

// Builds a text element whose whole body is a single styled run of the given size, so the mapper
// has a style whose size it can scale; the rectangle is fixed and no test asserts on it.
PpTextElement text(const QString &body, double size = 40)
{
    PpTextElement t;
    t.rect = {0.1, 0.2, 0.8, 0.5};
    t.text = body;
    RtfRun run;
    run.text = body;
    run.size = size;
    t.style = run;
    return t;
}

// Slides default to enabled; passing false lets a test check that switched-off slides are dropped
// and reported.
PpSlide slide(const QString &id, QList<PpElement> elements, bool enabled = true)
{
    PpSlide s;
    s.id = id;
    s.enabled = enabled;
    s.elements = std::move(elements);
    return s;
}

// Reads the i-th mapped element as a text element; the tests call it only where that element was
// built with text().
const slides::TextSlideElement *textOf(const slides::Slide &s, int i = 0)
{
    return slides::elementAs<slides::TextSlideElement>(s.elements.value(i));
}

} // namespace

// Font sizes scale by 1080 over the source height: 40 at 1920x1080 stays 40, and 40 at 1280x720
// becomes 40 * 1080 / 720 = 60. A zero height leaves the size at 40 and the aspect ratio falls
// back to kDefaultAspectRatio.
TEST(PpMapper, ScalesToA1080HighSlide)
{
    struct Case {
        double width, height, fontSize, aspect;
    };
    for (const Case &c : {Case{1920, 1080, 40, 16.0 / 9.0}, Case{1280, 720, 60, 16.0 / 9.0},
                          Case{1024, 0, 40, slides::kDefaultAspectRatio}}) {
        PpPresentation p;
        p.width = c.width;
        p.height = c.height;
        p.slides = {slide("s1", {text("Hello", 40)})};
        const MappedPresentation m = mapPpPresentation(p, songs::defaultSongSectionPresets(), "T");
        ASSERT_EQ(m.slides.size(), 1);
        // Streaming the height labels which case failed, since all three cases run inside one
        // test.
        EXPECT_EQ(textOf(m.slides[0])->fontSize, c.fontSize) << c.height;
        EXPECT_DOUBLE_EQ(m.slides[0].aspectRatio, c.aspect) << c.height;
    }
}

TEST(PpMapper, KeepsOnlyEnabledSlidesAndTextThatIsNotBlank)
{
    PpPresentation p;
    // Five slides: "a" is enabled, "b", "d" and "e" are switched off, and "c" is enabled but holds
    // only spaces, a newline and a tab.
    p.slides = {slide("a", {text("One")}), slide("b", {text("Off")}, false), slide("c", {text(" \n \t")}),
                slide("d", {text("Two")}, false), slide("e", {text("Three")}, false)};
    p.slides[0].hasOwnTransition = true;
    const MappedPresentation m = mapPpPresentation(p, {}, "Title");
    ASSERT_EQ(m.slides.size(), 2);
    // Order and "Slide N" names count only the kept slides, so "c" becomes order 1 and "Slide 2"
    // although it was third in the source.
    EXPECT_EQ(m.slides[0].order, 0);
    EXPECT_EQ(m.slides[1].order, 1);
    EXPECT_EQ(m.slides[0].name, "Slide 1");
    EXPECT_EQ(m.slides[1].name, "Slide 2");
    EXPECT_TRUE(m.slides[1].elements.isEmpty()); // blank text dropped, slide kept
    // The three disabled slides produce one disabledSlide warning whose detail is the count "3",
    // and the single slide with its own transition produces a perSlideTransition warning with "1";
    // the disabled warning comes first.
    ASSERT_EQ(m.warnings.size(), 2);
    EXPECT_EQ(m.warnings[0], (PpWarning{PpWarningKind::disabledSlide, "Title", "3"}));
    EXPECT_EQ(m.warnings[1], (PpWarning{PpWarningKind::perSlideTransition, "Title", "1"}));
    // An empty source id still yields the bare "pp7:" prefix.
    EXPECT_EQ(m.externalId, "pp7:");
}

TEST(PpMapper, RotationIsStoredInRadiansAndMediaIsReset)
{
    PpTextElement t = text("Turned");
    // Source rotation is in degrees: 30 becomes pi / 6 and 90 becomes pi / 2 radians.
    t.rotation = 30;
    t.opacity = 0.5;
    PpShapeElement shape;
    shape.rotation = 90;
    shape.fillArgb = 0xFF112233;
    // Stroke width scales like font size: 2 on a 720-high slide becomes 2 * 1080 / 720 = 3.
    shape.strokeWidth = 2;
    PpMediaElement picture;
    picture.rotation = 30;
    picture.opacity = 0.5;
    picture.media.relativePath = "Media/a.png";
    PpPresentation p;
    p.height = 720;
    p.width = 1280;
    p.slides = {slide("s", {t, shape, picture})};
    const MappedPresentation m = mapPpPresentation(p, {}, "T");
    const auto &els = m.slides[0].elements;
    ASSERT_EQ(els.size(), 3);
    EXPECT_NEAR(els[0]->rotation, std::numbers::pi / 6, 1e-12);
    EXPECT_DOUBLE_EQ(els[0]->opacity, 0.5);
    EXPECT_NEAR(els[1]->rotation, std::numbers::pi / 2, 1e-12);
    EXPECT_DOUBLE_EQ(slides::elementAs<slides::ShapeSlideElement>(els[1])->strokeWidth, 3.0);
    EXPECT_EQ(slides::elementAs<slides::ShapeSlideElement>(els[1])->fillColorValue, 0xFF112233);
    // The picture loses its rotation and opacity (0 and 1) and is listed in pending, tied to its
    // element id and slide id.
    EXPECT_EQ(els[2]->rotation, 0);
    EXPECT_EQ(els[2]->opacity, 1);
    ASSERT_EQ(m.pending.size(), 1);
    EXPECT_EQ(m.pending[0].elementId, els[2]->id);
    EXPECT_EQ(m.pending[0].slideId, m.slides[0].id);
}

TEST(PpMapper, TransitionsAndFontNames)
{
    struct Case {
        std::optional<PpTransition> in;
        QString type;
        int ms;
    };
    // "push" maps to slide_left with seconds turned into milliseconds (0.5 s gives 500). A cut
    // with zero duration and a missing transition both get 320 ms, the missing one as a fade. The
    // unknown "swirl" falls back to fade but keeps its own 300 ms.
    for (const Case &c : {Case{PpTransition{"push", 0.5}, "slide_left", 500}, Case{PpTransition{"cut", 0}, "cut", 320},
                          Case{std::nullopt, "fade", 320}, Case{PpTransition{"dissolve", 1.25}, "dissolve", 1250},
                          Case{PpTransition{"swirl", 0.3}, "fade", 300}}) {
        const core::StoredTransition t = ppTransition(c.in);
        EXPECT_EQ(t.type, c.type);
        EXPECT_EQ(t.durationMs, c.ms);
    }
    // PostScript-style names lose a weight suffix after a hyphen or a trailing "MT", run-together
    // words gain spaces, and a missing or blank name maps to no family.
    const QList<std::pair<std::optional<QString>, std::optional<QString>>> fonts{
        {"Helvetica-Bold", "Helvetica"},      {"ArialMT", "Arial"},         {"Open Sans", "Open Sans"},
        {"TimesNewRoman", "Times New Roman"}, {std::nullopt, std::nullopt}, {"  ", std::nullopt}};
    for (const auto &[in, out] : fonts)
        EXPECT_EQ(ppFontFamily(in), out) << in.value_or("<none>").toStdString();

    PpTextElement plain = text("x");
    // With no style at all the mapper uses its defaults: family "KRD Sans", size 42, weight 400
    // and opaque white.
    plain.style.reset();
    PpPresentation p;
    p.slides = {slide("s", {plain})};
    const auto *e = textOf(mapPpPresentation(p, {}, "T").slides[0]);
    EXPECT_EQ(e->fontFamily, "KRD Sans");
    EXPECT_EQ(e->fontSize, 42);
    EXPECT_EQ(e->fontWeightValue, 400);
    EXPECT_EQ(e->colorValue, 0xFFFFFFFF);
}

TEST(PpMapper, SongSectionsArrangementsAndNewPresetNames)
{
    PpPresentation p;
    p.kind = PpKind::song;
    p.id = "uuid-1";
    QStringList ids;
    for (int i = 0; i < 6; ++i) {
        ids << QString("s%1").arg(i);
        // Slides s0 to s5, each with one line of text; only s5 (i == 5) is switched off.
        p.slides.append(slide(ids.last(), {text(QString("Line %1").arg(i))}, i != 5));
    }
    const auto group = [](QString id, QString name, QStringList slides) {
        return PpGroup{id, name, 0xFF010203, slides};
    };
    // g2's name carries surrounding spaces, g3 and g4 differ only in case, and g7 has a blank name
    // and no slides.
    p.groups = {group("g1", "Verse 1", {"s0"}), group("g2", " Verse 2 ", {"s1"}), group("g3", "Coda", {"s2"}),
                group("g4", "coda", {"s3"}),    group("g5", "Intro", {"s4"}),     group("g6", "Intro 2", {"s5"}),
                group("g7", "  ", {})};
    // a1 repeats g1 and includes the blank g7; a2 has no name.
    p.arrangements = {{"a1", "Main", {"g1", "g7", "g3", "g1"}}, {"a2", "", {"g2"}}};
    p.selectedArrangementId = "a1";
    p.ccli.author = "Writer";
    p.ccli.songNumber = "123";

    const MappedPresentation m = mapPpPresentation(p, songs::defaultSongSectionPresets(), "Song");
    EXPECT_EQ(m.type, core::PresentationType::song);
    EXPECT_EQ(m.externalId, "pp7:uuid-1");
    ASSERT_TRUE(m.song);
    const songs::Song &song = *m.song;
    // Seven groups give six sections because the blank-named g7 is dropped; names are trimmed and
    // the group colour carries over.
    ASSERT_EQ(song.sections.size(), 6);
    EXPECT_EQ(song.sections[1].name, "Verse 2");
    EXPECT_EQ(song.sections[0].color, 0xFF010203);
    EXPECT_EQ(song.sections[0].slideIds, QStringList{m.slides[0].id});
    EXPECT_TRUE(song.sections[5].slideIds.isEmpty()); // its slide was switched off
    // Coda is new once; Intro exists (grey) but Intro 2 falls back to that grey.
    EXPECT_EQ(m.newSectionNames, (QStringList{"Coda", "Intro 2"}));

    ASSERT_EQ(song.arrangements.size(), 2);
    EXPECT_EQ(song.arrangements[0].name, "Main");
    // g7 is left out of the arrangement, while the repeated g1 keeps both of its places.
    EXPECT_EQ(song.arrangements[0].sectionIds,
              (QStringList{song.sections[0].id, song.sections[2].id, song.sections[0].id}));
    // An unnamed arrangement is named from its 1-based position.
    EXPECT_EQ(song.arrangements[1].name, "Arrangement 2");
    EXPECT_EQ(song.defaultArrangementId, song.arrangements[0].id);
    // arrangementIdMap translates the source arrangement id to the generated one.
    EXPECT_EQ(m.arrangementIdMap.value("a1"), song.arrangements[0].id);
    EXPECT_EQ(song.details.author, "Writer");
    EXPECT_EQ(song.details.ccliNumber, "123");
}

TEST(PpMapper, IdsAndTimesComeFromTheGivenClock)
{
    // The fake clock's time becomes both updatedAt and the numeric part of the generated slide id.
    test::FakeClock clock(1'234'000);
    PpPresentation p;
    p.slides = {slide("s", {text("x")})};
    const MappedPresentation m = mapPpPresentation(p, {}, "T", &clock);
    EXPECT_EQ(m.slides[0].updatedAt, 1'234'000);
    EXPECT_TRUE(m.slides[0].id.startsWith("slide_1234000_"));
}
