// Text fields, colour values and the colour well.
#include "ds4/color_well.h"
#include "ds4/text_fields.h"
#include "ds4_fixture.h"

#include <QClipboard>
#include <QTest>

namespace tavix::ds4::test {
namespace {

// An empty subclass so these tests form their own suite while sharing the Ds4Test fixture helpers
// used below.
class Ds4FieldsTest : public Ds4Test {};

TEST_F(Ds4FieldsTest, CodeFieldPasteFillsAllBoxesAndReportsOnce)
{
    // Each pasted form (with a space, with a hyphen, and bare) must end as the same six digits, so
    // separators in the clipboard text are dropped rather than rejecting the paste.
    for (const char *pasted : {"123 456", "123-456", "123456"}) {
        SCOPED_TRACE(pasted);
        Ds4CodeField field;
        QStringList completed;
        field.onCompleted = [&](const QString &code) { completed << code; };
        field.resize(360, 60);
        showActive(&field);
        // Focus starts in the third box, not the first, so the expected code shows that a paste
        // fills every box from the start rather than from the focused box.
        field.box(2)->setFocus();
        QGuiApplication::clipboard()->setText(QString::fromUtf8(pasted));
        // QKeySequence::Paste sends the platform paste shortcut, so the field's own paste handling
        // reads the clipboard text set just above.
        QTest::keySequence(field.box(2), QKeySequence::Paste);
        EXPECT_EQ(field.code(), QStringLiteral("123456"));
        // Exactly one entry proves that the six boxes filling in one paste do not each fire
        // onCompleted.
        EXPECT_EQ(completed, QStringList{QStringLiteral("123456")});
        // After the paste, focus sits in the last box, index 5.
        EXPECT_TRUE(field.box(5)->hasFocus());
    }
}

TEST_F(Ds4FieldsTest, CodeFieldTypingRejectsLettersAndAdvances)
{
    Ds4CodeField field;
    QStringList changes;
    QString completed;
    field.onChanged = [&](const QString &t) { changes << t; };
    field.onCompleted = [&](const QString &code) { completed = code; };
    field.resize(360, 60);
    showActive(&field);
    ASSERT_TRUE(field.box(0)->hasFocus()); // the first box takes focus when shown
    // A letter is refused, so the first box stays empty and focus does not move.
    QTest::keyClicks(field.box(0), QStringLiteral("a"));
    EXPECT_EQ(field.box(0)->text(), QString());
    QTest::keyClicks(field.box(0), QStringLiteral("7"));
    EXPECT_EQ(field.box(0)->text(), QStringLiteral("7"));
    // An accepted digit moves focus on to the next box by itself.
    EXPECT_TRUE(field.box(1)->hasFocus());
    // Typing over a filled box replaces its digit and advances.
    field.box(0)->setFocus();
    // Box 0 already holds 7; the new digit replaces it instead of being refused for lack of room.
    QTest::keyClicks(field.box(0), QStringLiteral("8"));
    EXPECT_EQ(field.box(0)->text(), QStringLiteral("8"));
    EXPECT_TRUE(field.box(1)->hasFocus());
    // Backspace in an empty box goes back.
    QTest::keyClick(field.box(1), Qt::Key_Backspace);
    // Box 1 is still empty at this point, so Backspace there moves focus back to box 0.
    EXPECT_TRUE(field.box(0)->hasFocus());
    field.box(1)->setFocus();
    for (QChar ch : QStringLiteral("12345")) // each key goes where focus went
        QTest::keyClicks(QApplication::focusWidget(), QString(ch));
    // Box 0 holds 8 from the overwrite and boxes 1 to 5 receive 1 to 5, which gives 812345.
    EXPECT_EQ(completed, QStringLiteral("812345"));
    // onChanged reports the whole code so far on each edit: the first report is the lone 7 and the
    // last is the full code.
    EXPECT_EQ(changes.front(), QStringLiteral("7"));
    EXPECT_EQ(changes.back(), QStringLiteral("812345"));
}

TEST_F(Ds4FieldsTest, NumberFieldClampsRestoresAndSteps)
{
    QWidget host;
    // The field and a plain QLineEdit share one host so focus can move between them; moving focus
    // to the other editor is how leaving the field is simulated.
    auto *field = new Ds4NumberField(QStringLiteral("Size"), &host);
    auto *other = new QLineEdit(&host);
    other->move(0, 40);
    field->setRange(0, 100);
    field->setValue(10);
    std::vector<double> reported;
    // The handler records each report and writes it back with setValue, acting as an owner that
    // accepts the value; the next test covers an owner that does not.
    field->onChanged = [&](double v) {
        reported.push_back(v);
        field->setValue(v); // the parent adopts
    };
    showActive(&host);
    field->editor()->setFocus();
    field->editor()->selectAll();
    QTest::keyClicks(field->editor(), QStringLiteral("150"));
    QTest::keyClick(field->editor(), Qt::Key_Return);
    // 150 is above the range 0 to 100 set earlier, so Return clamps it, shows 100 and reports 100
    // rather than 150.
    EXPECT_EQ(field->editor()->text(), QStringLiteral("100"));
    EXPECT_EQ(reported, std::vector<double>{100});
    // Letters and leaving the field restore the last value.
    field->editor()->selectAll();
    QTest::keyClicks(field->editor(), QStringLiteral("abc"));
    other->setFocus();
    EXPECT_EQ(field->editor()->text(), QStringLiteral("100"));
    // Still a single report, so text that does not parse is discarded on blur without calling
    // onChanged.
    EXPECT_EQ(reported.size(), 1u);
    // Arrows step; Shift steps by ten; repeats keep stepping.
    field->editor()->setFocus();
    // Shift with Down steps by ten, from 100 to 90.
    key(field->editor(), QEvent::KeyPress, Qt::Key_Down, false, Qt::ShiftModifier);
    EXPECT_EQ(field->shownValue(), 90);
    // Both presses are flagged as auto-repeat, and each still steps by one: 90 to 89, then 89 to
    // 88.
    key(field->editor(), QEvent::KeyPress, Qt::Key_Down, true);
    key(field->editor(), QEvent::KeyPress, Qt::Key_Down, true);
    EXPECT_EQ(field->shownValue(), 88);
    // Escape restores the formatted shown value.
    field->editor()->setText(QStringLiteral("5x"));
    // Escape throws away the half-typed 5x and writes the shown value 88 back as text.
    key(field->editor(), QEvent::KeyPress, Qt::Key_Escape);
    EXPECT_EQ(field->editor()->text(), QStringLiteral("88"));
}

TEST_F(Ds4FieldsTest, NumberFieldReturnsToParentValueWhenNotAdopted)
{
    Ds4NumberField field;
    field.setDecimals(1);
    field.setValue(2);
    // The handler ignores the value, so nothing calls setValue with the stepped number.
    field.onChanged = [](double) {};
    field.show();
    // Up steps 2 to 3 at once, so shownValue reads 3 before any events run.
    key(field.editor(), QEvent::KeyPress, Qt::Key_Up);
    EXPECT_EQ(field.shownValue(), 3);
    // Once pending events run, the field falls back to 2, the last value given by setValue,
    // because no owner adopted 3.
    QCoreApplication::processEvents();
    EXPECT_EQ(field.shownValue(), 2);
    // With one decimal set, the value 2 is formatted as 2.0.
    EXPECT_EQ(field.editor()->text(), QStringLiteral("2.0"));
}

TEST_F(Ds4FieldsTest, CommitFieldReportsOnlyChanges)
{
    QWidget host;
    auto *field = new Ds4CommitField(QStringLiteral("Main"), QString(), &host);
    auto *other = new QLineEdit(&host);
    other->move(0, 40);
    QStringList commits;
    field->onCommit = [&](const QString &t) { commits << t; };
    showActive(&host);
    field->editor()->setFocus();
    other->setFocus(); // unchanged: nothing on blur
    EXPECT_TRUE(commits.isEmpty());
    field->editor()->setFocus();
    field->editor()->setText(QStringLiteral("Side"));
    // Return commits the text Side through onCommit.
    QTest::keyClick(field->editor(), Qt::Key_Return);
    other->setFocus(); // same text again: reported once
    EXPECT_EQ(commits, QStringList{QStringLiteral("Side")});
    // setValue from the owner replaces the editor text directly.
    field->setValue(QStringLiteral("Other"));
    EXPECT_EQ(field->editor()->text(), QStringLiteral("Other"));
}

TEST_F(Ds4FieldsTest, SearchFieldClearsOnEscapeOnlyWithText)
{
    Ds4SearchField field(QStringLiteral("Search"));
    QStringList changes;
    field.onChanged = [&](const QString &t) { changes << t; };
    field.resize(200, 24);
    field.show();
    QTest::keyClicks(field.editor(), QStringLiteral("ab"));
    EXPECT_TRUE(field.clearButton()->isVisible());
    // With text present, the first Escape clears it, reports an empty string through onChanged and
    // hides the clear button; the event is accepted, so it stops at the field.
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(field.editor(), &esc);
    EXPECT_TRUE(esc.isAccepted());
    EXPECT_EQ(changes.back(), QString());
    EXPECT_FALSE(field.clearButton()->isVisible());
    QKeyEvent again(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(field.editor(), &again);
    EXPECT_FALSE(again.isAccepted()); // reaches outer handlers
    // The clear button carries its own accessible name, which does not use the Search label given
    // to the field.
    EXPECT_EQ(field.clearButton()->accessibleName(), QStringLiteral("Clear search"));
}

TEST_F(Ds4FieldsTest, WellFieldRevealsPassword)
{
    Ds4WellField row(QStringLiteral("Password"));
    // setObscure puts the editor in password echo and gives the reveal button its show tooltip;
    // one click flips both the echo mode and the tooltip.
    row.setObscure(true);
    EXPECT_EQ(row.editor()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(row.revealButton()->toolTip(), QStringLiteral("Show password"));
    row.show();
    QTest::mouseClick(row.revealButton(), Qt::LeftButton);
    EXPECT_TRUE(row.isRevealed());
    EXPECT_EQ(row.editor()->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(row.revealButton()->toolTip(), QStringLiteral("Hide password"));
}

TEST(Ds4ColorValues, ParseFormatAndTallyTest)
{
    struct Parse {
        const char *in;
        std::optional<QRgb> out;
    };
    // The table fixes the parsing rules: surrounding spaces are trimmed, one leading # is allowed,
    // exactly six hex digits in either case are needed, and the result is opaque; three digits,
    // non-hex letters, a doubled # or seven digits give nullopt.
    const Parse parses[] = {{"abc", std::nullopt},    {"  #1a2B3c ", 0xFF1A2B3C}, {"1A2B3C", 0xFF1A2B3C},
                            {"zzzzzz", std::nullopt}, {"##1A2B3C", std::nullopt}, {"1A2B3C4", std::nullopt}};
    for (const Parse &p : parses) {
        SCOPED_TRACE(p.in);
        const auto got = ds4ParseHex(QString::fromLatin1(p.in));
        ASSERT_EQ(got.has_value(), p.out.has_value());
        if (got) {
            EXPECT_EQ(got->rgba(), *p.out);
        }
    }
    // ds4HexOf drops the alpha byte, so 0x800A0B0C formats as 0A0B0C, in upper case and without a
    // #.
    EXPECT_EQ(ds4HexOf(QColor::fromRgba(0x800A0B0C)), QStringLiteral("0A0B0C"));
    struct Tally {
        QRgb c;
        bool tally;
    };
    const Tally tallies[] = {{0xFF795548, false}, {0xFFF44336, true}, {0xFF808080, false},
                             {0xFF4CAF50, true},  {0xFF8BC34A, true}, {0xFF2196F3, false}};
    for (const Tally &t : tallies) {
        SCOPED_TRACE(QColor::fromRgba(t.c).name().toStdString());
        EXPECT_EQ(isTallyLikeColor(t.c), t.tally);
    }
    // The section palette holds eleven swatches and leaves out 0xFFF44336, which the table above
    // expects to be tally-like.
    EXPECT_EQ(sectionColorSwatches().size(), 11);
    EXPECT_FALSE(sectionColorSwatches().contains(0xFFF44336));
}

TEST_F(Ds4FieldsTest, ColourWellPicksFromThePopover)
{
    // The pass runs once without and once with the alpha control; only the alpha of the picked
    // colour differs between the two.
    for (bool showAlpha : {false, true}) {
        SCOPED_TRACE(showAlpha);
        QWidget window;
        window.resize(600, 400);
        auto *well = new Ds4ColorWell(QColor::fromRgba(0x80112233), &window);
        well->move(40, 40);
        well->setShowAlpha(showAlpha);
        QColor reported;
        well->onChanged = [&](const QColor &c) { reported = c; };
        showActive(&window);
        // A click on the well opens its popover route, which popover() then returns.
        QTest::mouseClick(well, Qt::LeftButton);
        Ds4OverlayRoute *route = well->popover();
        ASSERT_NE(route, nullptr);
        // A ds4 popover in the well's window, 232 wide, below the well.
        EXPECT_EQ(route->parentWidget(), &window);
        EXPECT_EQ(route->barrierLabel(), QStringLiteral("Close Colour"));
        EXPECT_EQ(route->contentRect().width(), 232);
        // The content top is the well's bottom edge plus one, because QRect::bottom is the last
        // pixel row, plus a six-pixel gap.
        EXPECT_EQ(route->contentRect().top(), well->geometry().bottom() + 1 + 6);
        auto *content = route->findChild<Ds4ColorPopover *>();
        ASSERT_NE(content, nullptr);
        EXPECT_TRUE(content->hexEditor()->hasFocus()) << "the hex entry has the focus";
        // An invalid hex keeps it open; a valid one picks.
        content->hexEditor()->setText(QStringLiteral("12"));
        QTest::keyClick(content->hexEditor(), Qt::Key_Return);
        EXPECT_FALSE(reported.isValid());
        EXPECT_FALSE(route->isClosing());
        content->hexEditor()->setText(QStringLiteral("#00BCD4"));
        QTest::keyClick(content->hexEditor(), Qt::Key_Return);
        EXPECT_EQ(reported.rgb(), QColor::fromRgba(0xFF00BCD4).rgb());
        // With the alpha control shown, the pick keeps the well's 0x80 alpha; without it, the
        // picked colour is opaque.
        EXPECT_EQ(reported.alpha(), showAlpha ? 0x80 : 255);
        // A valid pick starts closing the route.
        EXPECT_TRUE(route->isClosing());
    }
    // A swatch tap picks too, by its key; Escape picks nothing.
    QWidget window;
    window.resize(600, 400);
    auto *well = new Ds4ColorWell(QColor::fromRgba(0x80112233), &window);
    QColor reported;
    well->onChanged = [&](const QColor &c) { reported = c; };
    showActive(&window);
    QTest::mouseClick(well, Qt::LeftButton);
    auto *content = well->popover()->findChild<Ds4ColorPopover *>();
    // swatch() looks a swatch up by its ARGB key; its object name uses the lowercase eight-digit
    // key and its accessible name the #RRGGBB form.
    Ds4Pressable *swatch = content->swatch(0xFF9C27B0);
    ASSERT_NE(swatch, nullptr);
    EXPECT_EQ(swatch->objectName(), QStringLiteral("ds4-color-swatch-ff9c27b0"));
    EXPECT_EQ(swatch->accessibleName(), QStringLiteral("#9C27B0"));
    QTest::mouseClick(swatch, Qt::LeftButton);
    EXPECT_EQ(reported.rgba(), 0xFF9C27B0u);
    // Advancing the fixture clock by 400 lets the closing popover run its course before the well
    // is clicked again.
    clock.advance(400);
    reported = QColor();
    QTest::mouseClick(well, Qt::LeftButton);
    QTest::keyClick(well->popover()->findChild<Ds4ColorPopover *>()->hexEditor(), Qt::Key_Escape);
    // Escape may already have removed the route or may only have started closing it, so either
    // state passes.
    EXPECT_TRUE(well->popover() == nullptr || well->popover()->isClosing());
    EXPECT_FALSE(reported.isValid()) << "dismissed: nothing picked";
}

TEST_F(Ds4FieldsTest, ColourWellAlphaPercent)
{
    Ds4ColorWell well(QColor::fromRgba(0xFF112233));
    well.setShowAlpha(true);
    QColor reported;
    well.onChanged = [&](const QColor &c) { reported = c; };
    // Alpha 0xFF shows as 100 percent even before the well is shown.
    EXPECT_EQ(well.alphaField()->editor()->text(), QStringLiteral("100"));
    well.show();
    well.alphaField()->editor()->setText(QStringLiteral("50"));
    QTest::keyClick(well.alphaField()->editor(), Qt::Key_Return);
    EXPECT_EQ(reported.alpha(), 127); // 50 x 2.55 is 127.4999… in floating point, rounded
}

} // namespace
} // namespace tavix::ds4::test
