// Pressables, buttons, keycaps, the switch and the double-tap gate.
#include "ds4/buttons.h"
#include "ds4/switch.h"
#include "ds4_fixture.h"

#include <QTest>

namespace tavix::ds4::test {
namespace {

// Ds4Test provides the fake clock, the key helper and showActive used below.
class Ds4ButtonTest : public Ds4Test {
protected:
    // Expected colours are read from the light token set.
    const Ds4Colors &c = *ds4LightTokens().colors;
};

TEST_F(Ds4ButtonTest, ClickSpaceAndEnterActivateOnceEach)
{
    Ds4Button b(QStringLiteral("Go"));
    int taps = 0;
    b.setOnTap([&] { ++taps; });
    b.show();
    QTest::mouseClick(&b, Qt::LeftButton);
    EXPECT_EQ(taps, 1);
    // Space, Return and Enter each count once per hold. The repeated release and press pairs,
    // marked by the true flag, add nothing.
    for (int k : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter}) {
        SCOPED_TRACE(k);
        const int before = taps;
        key(&b, QEvent::KeyPress, k);
        // Holding the key: repeats are swallowed.
        for (int i = 0; i < 5; ++i) {
            key(&b, QEvent::KeyRelease, k, true);
            key(&b, QEvent::KeyPress, k, true);
        }
        key(&b, QEvent::KeyRelease, k);
        EXPECT_EQ(taps, before + 1);
    }
    // With a modifier the key is not an activation.
    key(&b, QEvent::KeyPress, Qt::Key_Space, false, Qt::ControlModifier);
    // 4 is the mouse click plus one per key. Ctrl+Space adds none.
    EXPECT_EQ(taps, 4);
}

TEST_F(Ds4ButtonTest, PressOutsideThenReleaseDoesNotActivate)
{
    Ds4Button b(QStringLiteral("Go"));
    int taps = 0;
    b.setOnTap([&] { ++taps; });
    b.show();
    QTest::mousePress(&b, Qt::LeftButton);
    EXPECT_TRUE(b.pressState().pressed);
    // Releasing at (-20, -20), outside the button, cancels the press: no tap, and the pressed
    // state clears.
    QTest::mouseRelease(&b, Qt::LeftButton, {}, QPoint(-20, -20));
    EXPECT_EQ(taps, 0);
    EXPECT_FALSE(b.pressState().pressed);
}

TEST_F(Ds4ButtonTest, WithoutHandlerIsDisabled)
{
    Ds4Button b(QStringLiteral("Go"));
    b.setKind(Ds4ButtonKind::prominent);
    b.setShortcut(QStringLiteral("Ctrl+K"));
    b.show();
    // With no tap handler the button is disabled: no focus, an arrow cursor, presses ignored, and
    // the gray fill with quaternary text.
    EXPECT_EQ(b.focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(b.cursor().shape(), Qt::ArrowCursor);
    b.setDisplayState(std::nullopt);
    QTest::mousePress(&b, Qt::LeftButton);
    EXPECT_FALSE(b.pressState().pressed);
    EXPECT_EQ(b.currentColors().background, c.fill.color());
    EXPECT_EQ(b.currentColors().label, c.textQuaternary.color());
    EXPECT_FALSE(b.keycapsOnFill());
    // Any handler, even an empty one, enables the button and brings back the pointing cursor.
    b.setOnTap([] {});
    EXPECT_EQ(b.cursor().shape(), Qt::PointingHandCursor);
    EXPECT_TRUE(b.keycapsOnFill()); // prominent and enabled
}

TEST_F(Ds4ButtonTest, BusyKeepsRestingColoursAndIgnoresInput)
{
    Ds4Button b(QStringLiteral("Save"));
    int taps = 0;
    b.setOnTap([&] { ++taps; });
    b.setKind(Ds4ButtonKind::gray);
    b.show();
    // Busy ignores both mouse and keyboard. It keeps gray's resting colours, text on fill, rather
    // than the disabled quaternary label.
    b.setBusy(true);
    QTest::mouseClick(&b, Qt::LeftButton);
    key(&b, QEvent::KeyPress, Qt::Key_Space);
    EXPECT_EQ(taps, 0);
    EXPECT_EQ(b.currentColors().background, c.fill.color());
    EXPECT_EQ(b.currentColors().label, c.text.color());
    b.setBusy(false);
    QTest::mouseClick(&b, Qt::LeftButton);
    EXPECT_EQ(taps, 1);
}

TEST_F(Ds4ButtonTest, ColourTable)
{
    // Arguments are hovered, pressed, focused and enabled, in that order; the 0 and 1 values
    // convert to bool.
    const auto S = [](bool h, bool p, bool f, bool e = true) { return Ds4PressState{h, p, f, e}; };
    const QColor white(Qt::white), none(Qt::transparent);
    struct Row {
        const char *name;
        Ds4ButtonKind kind;
        bool selected;
        Ds4PressState state;
        QColor bg, label;
    };
    // Priority shown by the rows: disabled comes first, then selected, which overrides hover and
    // press. Destructive turns red only when pressed (dangerFill with white); hover or focus keeps
    // a neutral fill and only turns the label to danger. destructiveQuiet stays gray even when
    // pressed. Tinted hover blends fillHover over accentSubtle.
    const Row rows[] = {
        {"disabled plain", Ds4ButtonKind::plain, false, S(0, 0, 0, false), none, c.textQuaternary},
        {"disabled gray", Ds4ButtonKind::gray, false, S(0, 0, 0, false), c.fill, c.textQuaternary},
        {"selected destructive", Ds4ButtonKind::destructive, true, S(1, 1, 0), c.text, c.canvas},
        {"prominent rest", Ds4ButtonKind::prominent, false, S(0, 0, 0), c.accent, white},
        {"prominent pressed", Ds4ButtonKind::prominent, false, S(1, 1, 0), c.accentPressed, white},
        {"prominent hovered", Ds4ButtonKind::prominent, false, S(1, 0, 0), c.accentHover, white},
        {"tinted rest", Ds4ButtonKind::tinted, false, S(0, 0, 0), c.accentSubtle, c.accentText},
        {"tinted hovered", Ds4ButtonKind::tinted, false, S(1, 0, 0), ds4BlendOver(c.fillHover, c.accentSubtle),
         c.accentText},
        {"gray pressed", Ds4ButtonKind::gray, false, S(1, 1, 0), c.fillPressed, c.text},
        {"plain rest", Ds4ButtonKind::plain, false, S(0, 0, 0), none, c.accentText},
        {"plainNeutral hovered", Ds4ButtonKind::plainNeutral, false, S(1, 0, 0), c.fillHover, c.textSecondary},
        {"destructive rest", Ds4ButtonKind::destructive, false, S(0, 0, 0), c.fill, c.text},
        {"destructive focused", Ds4ButtonKind::destructive, false, S(0, 0, 1), c.fill, c.danger},
        {"destructive hovered", Ds4ButtonKind::destructive, false, S(1, 0, 0), c.fillHover, c.danger},
        {"destructive pressed", Ds4ButtonKind::destructive, false, S(1, 1, 0), c.dangerFill, white},
        {"destructiveQuiet pressed", Ds4ButtonKind::destructiveQuiet, false, S(0, 1, 0), c.fillPressed, c.text},
        {"destructiveQuiet focused", Ds4ButtonKind::destructiveQuiet, false, S(0, 0, 1), c.fill, c.danger},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        const Ds4ButtonColors got = ds4ButtonColors(c, r.kind, r.selected, r.state);
        EXPECT_EQ(got.background.rgba(), r.bg.rgba());
        EXPECT_EQ(got.label.rgba(), r.label.rgba());
    }
}

TEST_F(Ds4ButtonTest, FocusRingFollowsKeyboardFocusAndKeepsPills)
{
    QWidget host;
    auto *medium = new Ds4Button(QStringLiteral("A"), &host);
    auto *pill = new Ds4Button(QStringLiteral("B"), &host);
    pill->setSize(Ds4ControlSize::large);
    pill->move(0, 60);
    medium->setOnTap([] {});
    pill->setOnTap([] {});
    showActive(&host);
    medium->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(medium->hasFocus());
    EXPECT_TRUE(medium->focusRing()->isVisible());
    EXPECT_EQ(medium->focusRing()->ringRadius(), 11);
    // The ring sits 4 px outside the button on every side, with radius 11 for this medium button.
    // A large button is a pill, and its ring keeps kDs4Pill.
    EXPECT_EQ(medium->focusRing()->geometry(), medium->geometry().adjusted(-4, -4, 4, 4));
    // The ring fades in over 120 ms.
    EXPECT_LT(medium->focusRing()->opacity(), 0.01);
    // The fade-in runs on the test clock, so advancing 120 ms completes it.
    clock.advance(120);
    EXPECT_DOUBLE_EQ(medium->focusRing()->opacity(), 1.0);
    pill->setFocus(Qt::TabFocusReason);
    EXPECT_FALSE(medium->focusRing()->isVisible()); // disappears at once
    EXPECT_EQ(pill->focusRing()->ringRadius(), kDs4Pill);
}

TEST_F(Ds4ButtonTest, LargeButtonsScaleWhilePressedUnlessReducedMotion)
{
    // An xLarge button shrinks to 0.97 while held once the animation settles; with reduced motion
    // it stays at 1.0. Either way, releasing brings it back to 1.0.
    for (bool reduced : {false, true}) {
        SCOPED_TRACE(reduced);
        Ds4Environment::instance().setReducedMotionOverride(reduced);
        Ds4Button b(QStringLiteral("Go"));
        b.setSize(Ds4ControlSize::xLarge);
        b.setOnTap([] {});
        b.show();
        QTest::mousePress(&b, Qt::LeftButton);
        clock.advance(1000);
        EXPECT_NEAR(b.pressScale(), reduced ? 1.0 : 0.97, 1e-6);
        QTest::mouseRelease(&b, Qt::LeftButton);
        clock.advance(1000);
        EXPECT_EQ(b.pressScale(), 1.0);
    }
}

TEST_F(Ds4ButtonTest, IconButtonColours)
{
    // A new icon button has no handler, so it shows the disabled icon colour. Once selected, it
    // shows the accent-subtle background with accent text.
    Ds4IconButton b(0xE021, QStringLiteral("Close"));
    EXPECT_EQ(b.currentBackground(), QColor(Qt::transparent));
    EXPECT_EQ(b.currentIconColor(), c.textQuaternary.color()); // no handler: disabled
    b.setOnTap([] {});
    EXPECT_EQ(b.currentIconColor(), c.textSecondary.color());
    b.setSelected(true);
    EXPECT_EQ(b.currentBackground(), c.accentSubtle.color());
    EXPECT_EQ(b.currentIconColor(), c.accentText.color());
    EXPECT_EQ(b.toolTip(), QStringLiteral("Close"));
}

TEST(Ds4Keycaps, Labels)
{
    struct Row {
        const char *in;
        QStringList out;
    };
    // Plus separates names, but a plus at the end is a key of its own, so Ctrl++ and ⌘++ end in a
    // plus cap. Without plus signs, each modifier symbol becomes its own cap, and a word such as
    // Esc stays whole.
    const Row rows[] = {{"", {}},
                        {"+", {"+"}},
                        {"⌘+", {"⌘", "+"}},
                        {"⌘++", {"⌘", "+"}},
                        {"Ctrl+Shift+K", {"Ctrl", "Shift", "K"}},
                        {"Ctrl++", {"Ctrl", "+"}},
                        {"⌘⇧K", {"⌘", "⇧", "K"}},
                        {"Esc", {"Esc"}},
                        {"⌘↩", {"⌘", "↩"}},
                        {"⌥", {"⌥"}}};
    for (const Row &r : rows) {
        SCOPED_TRACE(r.in);
        EXPECT_EQ(ds4KeycapLabels(QString::fromUtf8(r.in)), r.out);
    }
}

class Ds4SwitchTest : public Ds4Test {};

TEST_F(Ds4SwitchTest, TapReportsNegatedValueAndKnobSprings)
{
    Ds4Switch s;
    std::optional<bool> reported;
    s.setOnChanged([&](bool v) { reported = v; });
    s.setValue(false);
    s.show();
    // A tap does not flip the switch by itself: it reports the negated value and waits for
    // setValue.
    QTest::mouseClick(&s, Qt::LeftButton);
    ASSERT_TRUE(reported.has_value());
    EXPECT_TRUE(*reported);
    s.setValue(true);
    // setValue starts a spring from the old position. The knob stays at 0 until the clock moves,
    // is past 0.3 after 100 ms, and has settled at exactly 1 after 2 s more.
    EXPECT_EQ(s.knobPosition(), 0.0);
    clock.advance(100);
    EXPECT_GT(s.knobPosition(), 0.3);
    clock.advance(2000);
    EXPECT_EQ(s.knobPosition(), 1.0);
}

TEST_F(Ds4SwitchTest, DisabledIgnoresTaps)
{
    // A switch with no change handler is disabled, so neither a click nor Space does anything.
    Ds4Switch s;
    s.show();
    QTest::mouseClick(&s, Qt::LeftButton);
    key(&s, QEvent::KeyPress, Qt::Key_Space);
    EXPECT_FALSE(s.pressState().enabled);
    EXPECT_EQ(s.cursor().shape(), Qt::ArrowCursor);
}

class Ds4GateTest : public Ds4Test {};

TEST_F(Ds4GateTest, TellsDoubleTapsFromSingleOnes)
{
    struct Row {
        const char *name;
        std::vector<int> gapsMs; // before each tap after the first
        std::vector<bool> expected;
    };
    // A tap within the window of the previous one is a double; the rows put 274 ms inside the
    // window and 300 ms outside. The tap after a double starts fresh, so three quick taps give
    // false, true, false. A slow tap simply becomes the first of the next pair.
    const Row rows[] = {{"three quick taps", {100, 100}, {false, true, false}},
                        {"300 ms apart", {300}, {false, false}},
                        {"at 274 ms", {274}, {false, true}},
                        {"slow then quick", {400, 50}, {false, false, true}}};
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        Ds4DoubleTapGate gate(&clock);
        std::vector<bool> got{gate.tap()};
        for (int gap : r.gapsMs) {
            clock.advance(gap);
            got.push_back(gate.tap());
        }
        EXPECT_EQ(got, r.expected);
    }
}

} // namespace
} // namespace tavix::ds4::test

#include "ds4/assets.h"

#include <QFontInfo>
#include <QPainter>

namespace tavix::ds4::test {
namespace {

class Ds4AssetsTest : public Ds4Test {};

// The names themselves are mapped by core::registerShippedFonts (tested in
// core); here the design system's own roles reach the shipped families.
TEST_F(Ds4AssetsTest, TextRolesDrawInTheShippedFamilies)
{
    // QFontInfo reports the family actually resolved, so this fails if the shipped font was not
    // registered and another family was used instead.
    EXPECT_EQ(QFontInfo(ds4Font(Ds4Type::body)).family(), QStringLiteral("IBM Plex Sans"));
    const QFont mono = ds4Font(Ds4Type::monoStrong);
    EXPECT_EQ(QFontInfo(mono).family(), QStringLiteral("IBM Plex Mono"));
    EXPECT_EQ(mono.weight(), QFont::DemiBold);
}

TEST_F(Ds4AssetsTest, EveryNamedGlyphDraws)
{
    // Each named glyph must leave at least one non-transparent pixel on a 24 x 24 transparent
    // image.
    for (char16_t g :
         {Ds4Glyph::warning, Ds4Glyph::error, Ds4Glyph::chevronDown, Ds4Glyph::close, Ds4Glyph::radioOff,
          Ds4Glyph::info, Ds4Glyph::radioOn, Ds4Glyph::check, Ds4Glyph::eye, Ds4Glyph::eyeOff, Ds4Glyph::search}) {
        SCOPED_TRACE(int(g));
        QImage img(24, 24, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        QPainter p(&img);
        ASSERT_TRUE(paintDs4Glyph(p, QRectF(0, 0, 24, 24), g, Qt::red));
        p.end();
        bool any = false;
        for (int y = 0; y < 24 && !any; ++y)
            for (int x = 0; x < 24 && !any; ++x)
                any = img.pixelColor(x, y).alpha() > 0;
        EXPECT_TRUE(any);
    }
    // For a code that is not a named glyph, paintDs4Glyph returns false.
    QImage img(4, 4, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&img);
    EXPECT_FALSE(paintDs4Glyph(p, QRectF(0, 0, 4, 4), 0xE999, Qt::red));
}

TEST_F(Ds4AssetsTest, DesignScaleMultipliesMetricsAndFonts)
{
    Ds4Button b(QStringLiteral("Go"));
    const QSize at1 = b.sizeHint();
    // A medium button is 28 px tall at scale 1.
    EXPECT_EQ(at1.height(), 28);
    Ds4Environment::instance().setScale(1.4);
    EXPECT_EQ(b.sizeHint().height(), 40); // 28 x 1.4 = 39.2, rounded up
    EXPECT_GT(b.sizeHint().width(), at1.width());
    EXPECT_EQ(ds4Font(Ds4Type::body).pixelSize(), 18); // 13 x 1.4
    Ds4Environment::instance().setScale(3.0);
    // Scales outside the range are clamped: 3.0 gives 1.4 and 0.1 gives 0.7.
    EXPECT_EQ(Ds4Environment::instance().scale(), 1.4); // clamped
    Ds4Environment::instance().setScale(0.1);
    EXPECT_EQ(Ds4Environment::instance().scale(), 0.7);
}

} // namespace
} // namespace tavix::ds4::test
