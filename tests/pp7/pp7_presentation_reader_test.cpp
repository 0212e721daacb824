/*
 * Checks readPp7Presentation against presentations built with the fixtures and against sample
 * files. Each case encodes a message, reads it back, and compares fields of the resulting
 * PpPresentation: slide order, groups, kind, size, backgrounds, elements, text, transitions and
 * warnings. formatError turns a refusal into its message so that error cases can be compared as
 * strings.
 */
#include "pp7/pp7_readers.h"
#include "pp7_fixtures.h"

#include <gtest/gtest.h>

using namespace tavix::pp7;
using namespace rv::data;
using namespace pp7test;

namespace {

QStringList slideIds(const PpPresentation &p)
{
    QStringList ids;
    // Ids in the order the reader put the slides.
    for (const PpSlide &s : p.slides)
        ids.append(s.id);
    return ids;
}

QString slideText(const PpSlide &slide)
{
    // Returns the text of the first text element. A slide with no text element gives an empty
    // string, which is what the ANNOUNCEMENTS sample expects.
    for (const PpElement &e : slide.elements) {
        if (const auto *t = std::get_if<PpTextElement>(&e))
            return t->text;
    }
    return {};
}

QString formatError(const QByteArray &bytes)
{
    try {
        readPp7Presentation(bytes);
    } catch (const PpFormatException &e) {
        return e.message();
    }
    // A marker that cannot match any error message, so a read that succeeds fails the comparison.
    return QStringLiteral("(read)");
}

} // namespace

TEST(Pp7PresentationReader, RefusesWhatIsNotAPresentation)
{
    // Empty input gets its own message with no detail in parentheses.
    EXPECT_EQ(formatError({}), QStringLiteral("Empty file"));
    EXPECT_TRUE(formatError(QByteArray("\xff\xff\xff\xff garbage", 13))
                    .startsWith(QStringLiteral("Not a ProPresenter 7 presentation (")));
    // A valid message with neither id nor cues.
    Presentation named;
    named.set_name("Lonely");
    // A message that decodes cleanly but has no id or cues is refused without a parenthesised
    // detail.
    EXPECT_EQ(formatError(encode(named)), QStringLiteral("Not a ProPresenter 7 presentation"));
    // A truncated real file.
    const QByteArray real = readAll(sharedData(QStringLiteral("pp7/Test.pro")));
    ASSERT_FALSE(real.isEmpty());
    // Cutting 7 bytes off the real file makes decoding fail, so a detail in parentheses follows.
    EXPECT_TRUE(
        formatError(real.left(real.size() - 7)).startsWith(QStringLiteral("Not a ProPresenter 7 presentation (")));
}

TEST(Pp7PresentationReader, SlideOrderFollowsGroupsThenLooseCues)
{
    Presentation p;
    for (const char *id : {"A", "B", "C", "D"})
        addCue(p, id);
    addGroup(p, "g1", "Verse 1", {"A", "B", "missing"});
    addGroup(p, "g2", "Chorus", {"C"});
    const PpPresentation read = readPp7Presentation(encode(p));
    // Slides follow the groups in group order, then the ungrouped D in stored order.
    EXPECT_EQ(slideIds(read), QStringList({"A", "B", "C", "D"}));
    ASSERT_EQ(read.groups.size(), 2);
    // Unlike "missing", the grouped ids A and B each give a slide.
    EXPECT_EQ(read.groups[0].slideIds, QStringList({"A", "B"})); // the missing id gives no slide
    // A group stored without a colour gets this fixed colour, the same one the pictures sample
    // expects.
    EXPECT_EQ(read.groups[0].colorArgb, 0xFF5B6475u);
    // Two named groups make a song.
    EXPECT_EQ(read.kind, PpKind::song);

    // A cue named twice is taken twice; ungrouped cues keep stored order.
    Presentation twice;
    for (const char *id : {"X", "C", "Y"})
        addCue(twice, id);
    addGroup(twice, "g1", "Chorus", {"C", "C"});
    addGroup(twice, "g2", "", {"C"});
    const PpPresentation read2 = readPp7Presentation(encode(twice));
    // C is taken once for each mention in the groups: twice in g1 and once in the unnamed g2. X
    // and Y follow as loose cues.
    EXPECT_EQ(slideIds(read2), QStringList({"C", "C", "C", "X", "Y"}));
    EXPECT_EQ(read2.kind, PpKind::other); // one named group is not enough
}

TEST(Pp7PresentationReader, KindFromCcliAndBibleReference)
{
    Presentation p;
    addCue(p, "A");
    // With no CCLI data, no Bible reference and no named groups, the kind is other.
    EXPECT_EQ(readPp7Presentation(encode(p)).kind, PpKind::other);
    p.mutable_ccli()->set_songnumber(42);
    // A CCLI song number alone makes a song.
    EXPECT_EQ(readPp7Presentation(encode(p)).kind, PpKind::song);
    p.mutable_biblereference()->set_translationname("KJV");
    EXPECT_EQ(readPp7Presentation(encode(p)).kind, PpKind::song); // no book name: not scripture, no warning
    EXPECT_TRUE(readPp7Presentation(encode(p)).warnings.isEmpty());
    p.mutable_biblereference()->set_bookname("John");
    const PpPresentation scripture = readPp7Presentation(encode(p));
    // Adding a book name turns the reference into scripture and adds one bibleText warning
    // carrying the translation name.
    EXPECT_EQ(scripture.kind, PpKind::scripture);
    ASSERT_EQ(scripture.warnings.size(), 1);
    EXPECT_EQ(scripture.warnings[0], (PpWarning{PpWarningKind::bibleText, QString(), QStringLiteral("KJV")}));
    EXPECT_EQ(scripture.ccli.songNumber, QStringLiteral("42"));
    EXPECT_EQ(scripture.ccli.copyrightYear, QString());
}

TEST(Pp7PresentationReader, SlideSizeFromTheFirstSlideThatHasOne)
{
    Presentation p;
    // Cue A has no slide size; only cue B sets one.
    auto *box = addElement(addCue(p, "A"), 640, 360, 640, 360);
    box->mutable_path()->mutable_shape();
    box->mutable_fill()->set_enable(true);
    box->mutable_fill()->mutable_color()->set_red(1);
    addCue(p, "B", 1280, 720);
    const PpPresentation read = readPp7Presentation(encode(p));
    EXPECT_EQ(read.width, 1280);
    EXPECT_EQ(read.height, 720);
    ASSERT_EQ(read.slides[0].elements.size(), 1);
    // A's box is measured against B's size: 640 / 1280 = 0.5 and 360 / 720 = 0.5, for both origin
    // and size.
    EXPECT_EQ(std::get<PpShapeElement>(read.slides[0].elements[0]).rect, (PpRect{0.5, 0.5, 0.5, 0.5}));

    Presentation none;
    addCue(none, "A");
    // With no slide giving a size, the reader falls back to 1920×1080.
    EXPECT_EQ(readPp7Presentation(encode(none)).width, 1920);
    EXPECT_EQ(readPp7Presentation(encode(none)).height, 1080);
}

TEST(Pp7PresentationReader, BackgroundsAreCarriedUntilAClear)
{
    Presentation p;
    addCue(p, "1");
    addMedia(addCue(p, "2"), "file:///m/loop.mov", Action_LayerType_LAYER_TYPE_BACKGROUND, true);
    auto *third = addCue(p, "3");
    baseOf(third)->set_drawsbackgroundcolor(true);
    baseOf(third)->mutable_backgroundcolor()->set_blue(1);
    addAction(addCue(p, "4"), Action_ActionType_ACTION_TYPE_CLEAR);
    auto *fifth = addCue(p, "5");
    addMedia(fifth, "file:///m/sky.jpg", Action_LayerType_LAYER_TYPE_BACKGROUND, false);
    addAction(fifth, Action_ActionType_ACTION_TYPE_CLEAR); // the clear comes first, wherever it stands

    const PpPresentation read = readPp7Presentation(encode(p));
    ASSERT_EQ(read.slides.size(), 5);
    // Slide 1 has no background to carry.
    EXPECT_FALSE(read.slides[0].background);
    ASSERT_TRUE(read.slides[1].background);
    EXPECT_TRUE(read.slides[1].background->isVideo);
    EXPECT_EQ(read.slides[1].background->media->absoluteUrl, QStringLiteral("file:///m/loop.mov"));
    // Slide 3 keeps slide 2's video and adds its own blue colour; blue 1 with full alpha gives
    // 0xFF0000FF.
    ASSERT_TRUE(read.slides[2].background);
    EXPECT_EQ(read.slides[2].background->colorArgb, 0xFF0000FFu);
    EXPECT_EQ(read.slides[2].background->media, read.slides[1].background->media);
    // The clear on slide 4 drops the carried background.
    EXPECT_FALSE(read.slides[3].background);
    // Slide 5's clear is applied before its picture, so the picture survives as a still-image
    // background.
    ASSERT_TRUE(read.slides[4].background);
    EXPECT_FALSE(read.slides[4].background->isVideo);
}

TEST(Pp7PresentationReader, ActionsAndMediaLayers)
{
    Presentation p;
    p.set_name("Song");
    for (int i = 0; i < 3; ++i)
        addAction(addCue(p, "t" + std::to_string(i)), Action_ActionType_ACTION_TYPE_TIMER);
    auto *cue = addCue(p, "m");
    addMedia(cue, "file:///fg.png", Action_LayerType_LAYER_TYPE_FOREGROUND, false);
    addMedia(cue, "file:///fill.png", Action_LayerType_LAYER_TYPE_FILL, false);
    addMedia(cue, "file:///unset.png", 0, false);
    addAction(cue, Action_ActionType_ACTION_TYPE_BACKGROUND_MEDIA);
    addAction(cue, static_cast<Action_ActionType>(16)); // undeclared: read as unknown, no warning
    addAction(cue, static_cast<Action_ActionType>(99));
    // actions(3) is the third media action, stored with layer 0, which is now changed to an
    // undeclared layer.
    cue->mutable_actions(3)->mutable_media()->set_layertype(
        static_cast<Action_LayerType>(77)); // undeclared: background
    p.mutable_biblereference()->set_bookname("Psalms");

    const PpPresentation read = readPp7Presentation(encode(p));
    QStringList details;
    for (const PpWarning &w : read.warnings) {
        // Every warning names the presentation as its subject.
        EXPECT_EQ(w.subject, QStringLiteral("Song"));
        details.append(w.detail);
    }
    // Expected order: the three timers, the fill layer, the background-media action, then the
    // Bible warning with an empty detail. The undeclared action types 16 and 99 add nothing.
    EXPECT_EQ(details, QStringList({"timer", "timer", "timer", "media layer", "background_media", ""}));
    EXPECT_EQ(read.warnings.last().kind, PpWarningKind::bibleText);
    // The foreground picture comes first, full-slide; the fill layer only warns.
    const PpSlide &slide = read.slides[3];
    ASSERT_FALSE(slide.elements.isEmpty());
    const auto &fg = std::get<PpMediaElement>(slide.elements[0]);
    EXPECT_EQ(fg.rect, (PpRect{0, 0, 1, 1}));
    EXPECT_EQ(fg.media.absoluteUrl, QStringLiteral("file:///fg.png"));
    ASSERT_TRUE(slide.background);
    // The background comes from the action whose layer was set to 77.
    EXPECT_EQ(slide.background->media->absoluteUrl, QStringLiteral("file:///unset.png"));
}

TEST(Pp7PresentationReader, MediaLayerWarningsNameTheLayer)
{
    Presentation p;
    auto *cue = addCue(p, "m");
    addMedia(cue, "file:///a.png", Action_LayerType_LAYER_TYPE_FILL, false);
    addMedia(cue, "file:///b.png", Action_LayerType_LAYER_TYPE_INPUT, false);
    const PpPresentation read = readPp7Presentation(encode(p));
    ASSERT_EQ(read.warnings.size(), 2);
    // The input layer gives the second warning; only the first is checked in detail.
    EXPECT_EQ(read.warnings[0].detail, QStringLiteral("media layer"));
    EXPECT_EQ(read.warnings[0].kind, PpWarningKind::unsupportedAction);
}

TEST(Pp7PresentationReader, ElementsBoxesAndText)
{
    Presentation p;
    auto *cue = addCue(p, "A", 1000, 500);
    // Stored first = drawn at the back; the reader lists back to front.
    auto *box = addElement(cue, 0, 0, 1000, 500);
    box->set_rotation(-45);
    box->mutable_fill()->set_enable(true);
    box->mutable_fill()->mutable_color()->set_red(1);
    box->mutable_path()->mutable_shape()->set_type(Graphics_Path_Shape_Type_TYPE_ELLIPSE);
    auto *text = addElement(cue, 100, 50, 800, 400);
    text->set_opacity(0.5);
    text->mutable_fill()->set_enable(true);
    text->mutable_fill()->mutable_color()->set_green(1);
    text->mutable_text()->set_rtfdata(rtf("Hello"));
    auto *hidden = addElement(cue, 0, 0, 10, 10);
    hidden->set_hidden(true);
    hidden->mutable_text()->set_rtfdata(rtf("Hidden"));
    auto *spaces = addElement(cue, 0, 0, 10, 10);
    spaces->mutable_text()->set_rtfdata(rtf("   "));
    auto *stroke = addElement(cue, 0, 0, 10, 10);
    stroke->mutable_path()->mutable_shape();
    stroke->mutable_stroke()->set_enable(true);
    stroke->mutable_stroke()->set_width(3);
    stroke->mutable_stroke()->mutable_color()->set_alpha(0.5f);

    const PpPresentation read = readPp7Presentation(encode(p));
    const auto &elements = read.slides[0].elements;
    // Of five stored elements, the hidden one and the whitespace-only text are dropped. The text
    // with a fill gives two entries, its box and its words, so four entries remain.
    ASSERT_EQ(elements.size(), 4);
    // The list starts with the last stored element (the stroke) and ends with the first (the
    // ellipse).
    const auto &strokeOnly = std::get<PpShapeElement>(elements[0]);
    EXPECT_EQ(strokeOnly.fillArgb, std::nullopt);
    // Alpha 0.5 × 255 = 127.5 rounds to 128 = 0x80, on black.
    EXPECT_EQ(strokeOnly.strokeArgb, 0x80000000u);
    EXPECT_EQ(strokeOnly.strokeWidth, 3);
    const auto &textBox = std::get<PpShapeElement>(elements[1]);
    EXPECT_EQ(textBox.fillArgb, 0xFF00FF00u);
    // The text's own opacity goes to its box.
    EXPECT_EQ(textBox.opacity, 0.5);
    const auto &words = std::get<PpTextElement>(elements[2]);
    EXPECT_EQ(words.text, QStringLiteral("Hello"));
    // Relative to the 1000×500 slide: 100 / 1000 = 0.1, 50 / 500 = 0.1, 800 / 1000 = 0.8 and 400 /
    // 500 = 0.8.
    EXPECT_EQ(words.rect, (PpRect{0.1, 0.1, 0.8, 0.8}));
    EXPECT_EQ(words.style->font, QStringLiteral("HelveticaNeue"));
    // The font and white colour come from the rtf() helper's tables.
    EXPECT_EQ(words.style->color, 0xFFFFFFFFu);
    const auto &back = std::get<PpShapeElement>(elements[3]);
    EXPECT_EQ(back.shape, PpShapeKind::ellipse);
    // −45 is expected as 315, that is, brought into 0 to 360.
    EXPECT_EQ(back.rotation, 315);
    EXPECT_EQ(back.opacity, 1);
    EXPECT_EQ(back.fillArgb, 0xFFFF0000u);
}

TEST(Pp7PresentationReader, GradientFillTakesTheFirstStop)
{
    Presentation p;
    auto *e = addElement(addCue(p, "A"), 0, 0, 10, 10);
    e->mutable_path()->mutable_shape();
    e->mutable_fill()->set_enable(true);
    auto *g = e->mutable_fill()->mutable_gradient();
    auto *late = g->add_stops();
    // The first stored stop sits late, at 0.8; two stops follow at 0.1.
    late->set_position(0.8);
    late->mutable_color()->set_red(1);
    for (float blue : {0.2f, 1.0f}) {
        auto *stop = g->add_stops();
        stop->set_position(0.1);
        stop->mutable_color()->set_blue(blue);
    }
    const auto &shape = std::get<PpShapeElement>(readPp7Presentation(encode(p)).slides[0].elements[0]);
    // 0.2 × 255 = 51 = 0x33, so the expected stop is the earliest by position, and of the two at
    // 0.1 the one stored first.
    EXPECT_EQ(shape.fillArgb, 0xFF000033u);
}

TEST(Pp7PresentationReader, TextRules)
{
    Presentation p;
    auto *cue = addCue(p, "A");
    auto *caps = addElement(cue, 0, 0, 10, 10);
    caps->mutable_text()->set_rtfdata(rtf("abcdefg"));
    auto *custom = caps->mutable_text()->mutable_attributes()->add_customattributes();
    custom->set_capitalization(Graphics_Text_Attributes_Capitalization_CAPITALIZATION_ALL_CAPS);
    // Range 2 to 5 uppercases indices 2, 3 and 4 (c, d, e); the end index is excluded.
    custom->mutable_range()->set_start(2);
    custom->mutable_range()->set_end(5);
    auto *beyond = caps->mutable_text()->mutable_attributes()->add_customattributes();
    beyond->set_capitalization(Graphics_Text_Attributes_Capitalization_CAPITALIZATION_ALL_CAPS);
    beyond->mutable_range()->set_start(6);
    // An end far past the text is expected to stop at its end, so only g at index 6 changes.
    beyond->mutable_range()->set_end(600);

    auto *whole = addElement(cue, 0, 0, 10, 10);
    // \b starts bold midway, so the element has mixed styles.
    whole->mutable_text()->set_rtfdata(rtf("amazing \\b grace"));
    auto *attrs = whole->mutable_text()->mutable_attributes();
    attrs->set_capitalization(Graphics_Text_Attributes_Capitalization_CAPITALIZATION_ALL_CAPS);
    attrs->mutable_textsolidfill()->set_red(1);
    attrs->mutable_paragraphstyle()->set_alignment(Graphics_Text_Attributes_Alignment_ALIGNMENT_RIGHT);
    attrs->mutable_paragraphstyle()->set_lineheightmultiple(1.2);
    whole->mutable_text()->set_scalebehavior(Graphics_Text_ScaleBehavior_SCALE_BEHAVIOR_SCALE_FONT_UP_DOWN);
    auto *shadow = whole->mutable_text()->mutable_shadow();
    shadow->set_enable(true);
    shadow->set_angle(90);
    // An angle of 90 with offset 4 is expected as dx 0 and dy −4: 4 × cos 90° across and −4 × sin
    // 90° down.
    shadow->set_offset(4);
    // Opacity 0.5 becomes alpha 0x80 on black.
    shadow->set_opacity(0.5);

    const PpPresentation read = readPp7Presentation(encode(p));
    const auto &elements = read.slides[0].elements;
    ASSERT_EQ(elements.size(), 2);
    const auto &w = std::get<PpTextElement>(elements[0]);
    EXPECT_EQ(w.text, QStringLiteral("AMAZING GRACE"));
    EXPECT_TRUE(w.mixedStyles);
    EXPECT_EQ(w.style->text, QStringLiteral("amazing ")); // most letters
    EXPECT_EQ(w.style->color, 0xFFFF0000u);               // the text fill wins over the RTF colour
    EXPECT_EQ(w.align, RtfAlign::right);
    EXPECT_EQ(w.lineMultiple, 1.2);
    EXPECT_TRUE(w.shrinkToFit);
    EXPECT_EQ(w.shadowArgb, 0x80000000u);
    EXPECT_NEAR(w.shadowDx, 0, 1e-9);
    EXPECT_NEAR(w.shadowDy, -4, 1e-9);
    const auto &c = std::get<PpTextElement>(elements[1]);
    // Only the ranges are capitalised: "abcdefg" becomes "abCDEfG".
    EXPECT_EQ(c.text, QStringLiteral("abCDEfG"));
    EXPECT_FALSE(c.mixedStyles);
    EXPECT_EQ(c.align, RtfAlign::left);
    EXPECT_FALSE(c.shrinkToFit);
    EXPECT_EQ(c.shadowArgb, std::nullopt);
}

TEST(Pp7PresentationReader, TransitionsArrangementsAndNotes)
{
    struct Case {
        const char *effect;
        double duration;
        const char *kind;
    };
    for (const Case &c : {Case{"Dissolve", 1, "dissolve"}, Case{"Slide Left", 1, "push"}, Case{"Cut", 1, "cut"},
                          Case{"Ripple", 1, "fade"}, Case{"Ripple", 0, "cut"}}) {
        SCOPED_TRACE(c.effect);
        // Dissolve, a slide effect and Cut map to their kinds. An unrecognised effect such as
        // Ripple becomes a fade, or a cut when its duration is 0.
        EXPECT_EQ(transitionOf(QString::fromLatin1(c.effect), c.duration).kind, QLatin1String(c.kind));
    }

    Presentation p;
    auto *cue = addCue(p, "A");
    auto *slide = cue->mutable_actions(0)->mutable_slide()->mutable_presentation();
    // The leading and trailing spaces and the \par are expected to be trimmed from the notes.
    slide->mutable_notes()->set_rtfdata("{\\rtf1  Speak slowly \\par }");
    // A transition on the slide itself sets hasOwnTransition.
    slide->mutable_transition()->mutable_effect()->set_name("Push");
    p.mutable_transition()->set_duration(0.5);
    p.mutable_transition()->mutable_effect()->set_name("Dissolve");
    auto *arrangement = p.add_arrangements();
    arrangement->mutable_uuid()->set_string("arr");
    arrangement->set_name("Short");
    for (const char *g : {"g1", "g2", "g1"})
        arrangement->add_groupidentifiers()->set_string(g);
    p.mutable_selectedarrangement()->set_string("arr");

    const PpPresentation read = readPp7Presentation(encode(p));
    EXPECT_EQ(read.slides[0].notes, QStringLiteral("Speak slowly"));
    EXPECT_TRUE(read.slides[0].hasOwnTransition);
    EXPECT_EQ(read.transition, (PpTransition{QStringLiteral("dissolve"), 0.5}));
    ASSERT_EQ(read.arrangements.size(), 1);
    EXPECT_EQ(read.arrangements[0].groupIds, QStringList({"g1", "g2", "g1"}));
    EXPECT_EQ(read.selectedArrangementId, QStringLiteral("arr"));
    // addCue marks each cue as enabled.
    EXPECT_TRUE(read.slides[0].enabled);
}

TEST(Pp7PresentationReader, UnknownFieldsAreSkipped)
{
    Presentation p;
    p.set_name("Future");
    addCue(p, "A");
    QByteArray bytes = encode(p);
    // Field 99, length-delimited, three bytes: as a newer writer might add.
    bytes.append(QByteArray("\x9a\x06\x03xyz", 6));
    const PpPresentation read = readPp7Presentation(bytes);
    EXPECT_EQ(read.name, QStringLiteral("Future"));
    // Skipping the unknown field leaves the known name and cue intact.
    EXPECT_EQ(read.slides.size(), 1);
}

// What each sample file written by the application must give.
TEST(Pp7PresentationReader, SampleFiles)
{
    // firstText is null where the sample's first text is not checked.
    struct Sample {
        const char *file;
        const char *name;
        PpKind kind;
        QStringList groups;
        int slides;
        const char16_t *firstText;
    };
    // The expected name comes from the document and not from the file name, as with "Translation
    // Sample [TRANS].pro" and "TestMitMakro.pro".
    const Sample samples[] = {
        {"all-songs/Amazing Grace.pro",
         "Amazing Grace",
         PpKind::song,
         {"Verse 1", "Verse 2"},
         3,
         u"Amazing grace how sweet the sound\nThat saved a wretch like me"},
        {"all-songs/Café Über Test.pro",
         "Café Über Test",
         PpKind::other,
         {"Vers"},
         1,
         u"Zeile mit Umlauten: ä ö ü ß\nWeitere Zeile: é è à"},
        {"all-songs/Stille Nacht.pro",
         "Stille Nacht",
         PpKind::other,
         {"Strophe"},
         1,
         u"Stille Nacht, heilige Nacht\nAlles schläft, einsam wacht"},
        {"all-songs/Cornerstone.pro",
         "Cornerstone",
         PpKind::song,
         {"Verse 1", "Chorus", "Verse 2"},
         4,
         u"My hope is built on nothing less\nThan Jesus' blood and righteousness"},
        {"all-songs/-- MODERATION --.pro",
         "-- MODERATION --",
         PpKind::song,
         {"Welcome", "Notice 1", "Notice 2"},
         3,
         u"Welcome — opening remarks"},
        {"all-songs/THEMA - Sample.pro", "THEMA - Sample", PpKind::other, {"Title"}, 1, u"Sample Topic Visual"},
        {"all-songs/-- ANNOUNCEMENTS --.pro", "-- ANNOUNCEMENTS --", PpKind::song, {"Slot 1", "Slot 2"}, 2, u""},
        {"all-songs/Doxology.pro",
         "Doxology",
         PpKind::other,
         {"Verse"},
         2,
         u"Praise God from whom all blessings flow\nPraise Him all creatures here below"},
        {"all-songs/Translation Sample [TRANS].pro",
         "Translation Sample",
         PpKind::song,
         {"Verse 1", "Chorus"},
         3,
         nullptr},
        {"TestMitMakro.pro",
         "Test",
         PpKind::song,
         {"Verse 1", "Verse 2", "Chorus", "COPYRIGHT", "BLANK", "Ending"},
         7,
         nullptr},
        {"Test.pro", "Test", PpKind::song, {"Verse 1", "Verse 2", "Chorus", "Ending"}, 5, nullptr},
        {"TestTranslated.pro",
         "Oceans (Where Feet May Fail) [TRANS]-1",
         PpKind::song,
         {"COPYRIGHT", "Verse 1", "Chorus 1", "Verse 2", "Interlude", "Bridge", "Interlude", "Chorus 2", "BLANK"},
         15,
         nullptr},
    };
    for (const Sample &s : samples) {
        SCOPED_TRACE(s.file);
        const PpPresentation p =
            readPp7Presentation(readAll(sharedData(QStringLiteral("pp7/") + QString::fromUtf8(s.file))));
        EXPECT_EQ(p.name, QString::fromUtf8(s.name));
        EXPECT_EQ(p.kind, s.kind);
        QStringList groups;
        for (const PpGroup &g : p.groups)
            groups.append(g.name);
        EXPECT_EQ(groups, s.groups);
        EXPECT_EQ(p.slides.size(), s.slides);
        EXPECT_FALSE(p.id.isEmpty());
        // Every sample is expected to be 1920 wide.
        EXPECT_EQ(p.width, 1920);
        if (s.firstText && !p.slides.isEmpty()) {
            EXPECT_EQ(slideText(p.slides[0]), QString::fromUtf16(s.firstText));
        }
    }
}

TEST(Pp7PresentationReader, SampleDetails)
{
    const PpPresentation test = readPp7Presentation(readAll(sharedData(QStringLiteral("pp7/Test.pro"))));
    // The CCLI fields are compared in PpCcli's member order.
    EXPECT_EQ(test.ccli, (PpCcli{"Autor", QStringLiteral("Künstler"), "Titel", "Herausgeber", "1234", "123456789"}));
    EXPECT_EQ(test.arrangements.size(), 2);
    ASSERT_GE(test.groups.size(), 3);
    // Verse 1: red 0, green 0.466666669, blue 0.8.
    EXPECT_EQ(test.groups[0].colorArgb, 0xFF0077CCu);
    EXPECT_EQ(test.groups[2].colorArgb, 0xFFCC004Eu);

    const PpPresentation macro = readPp7Presentation(readAll(sharedData(QStringLiteral("pp7/TestMitMakro.pro"))));
    ASSERT_FALSE(macro.warnings.isEmpty());
    // Each warning in the macro sample is the same unsupported macro action naming "Test".
    for (const PpWarning &w : macro.warnings)
        EXPECT_EQ(w, (PpWarning{PpWarningKind::unsupportedAction, QStringLiteral("Test"), QStringLiteral("macro")}));

    const PpPresentation pictures =
        readPp7Presentation(readAll(sharedData(QStringLiteral("pp7/TestMitBildernUndMakro.pro"))));
    ASSERT_EQ(pictures.slides.size(), 2);
    ASSERT_FALSE(pictures.slides[0].elements.isEmpty());
    const auto &picture = std::get<PpMediaElement>(pictures.slides[0].elements[0]);
    EXPECT_EQ(picture.media.root, 2);
    // The media path is kept relative, and basename gives its last component.
    EXPECT_EQ(picture.media.relativePath, QStringLiteral("Sample/Media/sample-image.jpg"));
    EXPECT_EQ(picture.media.basename(), QStringLiteral("sample-image.jpg"));
    EXPECT_FALSE(picture.isVideo);
    EXPECT_EQ(pictures.groups[0].colorArgb, 0xFF5B6475u); // stored without a colour

    // The empty sample is refused with a PpFormatException rather than read as an empty
    // presentation.
    EXPECT_THROW(readPp7Presentation(readAll(sharedData(QStringLiteral("pp7/all-songs/_empty.pro")))),
                 PpFormatException);
}
