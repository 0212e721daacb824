// Error line, editor minimum width, window chrome and the window buttons.
#include "ds4/assets.h"
#include "ds4/empty_state.h"
#include "ds4/window_chrome.h"
#include "ds4_fixture.h"

#include <QTest>

namespace tavix::ds4::test {
namespace {

class Ds4WindowPiecesTest : public Ds4Test {};

// Without a message the line is hidden and asks for no height, so an empty error takes no room in
// a form. Setting a message shows it, sets its accessible name and needs one 16 px line. Clearing
// the message hides the line again.
TEST_F(Ds4WindowPiecesTest, ErrorLineShowsOnlyWithAMessage)
{
    QWidget form;
    Ds4ErrorLine line(QString(), &form);
    form.show();
    EXPECT_FALSE(line.isVisible());
    EXPECT_EQ(line.heightForWidth(200), 0);
    line.setMessage(QStringLiteral("The name is already taken"));
    EXPECT_TRUE(line.isVisible());
    EXPECT_EQ(line.accessibleName(), QStringLiteral("The name is already taken"));
    EXPECT_EQ(line.heightForWidth(400), 16) << "one line of the 12 px style";
    line.setMessage(QString());
    EXPECT_FALSE(line.isVisible());
}

// At 220 px the text wraps to four lines. A cap below that truncates to the cap, and an ellipsis
// ends the last line only when eliding is on. A cap of 20 leaves the four natural lines untouched.
// Height is always 16 px per shown line.
TEST_F(Ds4WindowPiecesTest, ErrorLineWrapsUpToMaxLinesThenElides)
{
    const QString text = QStringLiteral("The file could not be read because it is not a presentation this program "
                                        "knows how to open, or it was cut short while copying");
    struct Case {
        int maxLines;
        bool elide;
        int lines;
        bool endsWithEllipsis;
    };
    const Case cases[] = {{1, true, 1, true}, {2, true, 2, true}, {2, false, 2, false}, {20, true, 4, false}};
    for (const Case &k : cases) {
        SCOPED_TRACE(testing::Message() << k.maxLines << k.elide);
        Ds4ErrorLine line(text);
        line.setMaxLines(k.maxLines, k.elide);
        const QStringList lines = line.shownLines(220);
        ASSERT_EQ(lines.size(), k.lines);
        EXPECT_EQ(lines.back().endsWith(QChar(0x2026)), k.endsWithEllipsis);
        EXPECT_EQ(line.heightForWidth(220), 16 * k.lines);
    }
}

// Below 960 the editor keeps a width of 960 from x=0 and is clipped on the right. At or above 960
// it fills the box. The height always follows the box.
TEST_F(Ds4WindowPiecesTest, EditorKeepsItsMinimumWidth)
{
    const std::pair<int, int> cases[] = {{800, 960}, {960, 960}, {1200, 1200}};
    for (const auto &[available, laidOut] : cases) {
        SCOPED_TRACE(available);
        auto *editor = new QWidget;
        Ds4EditorMinWidth box(editor);
        box.resize(available, 600);
        box.show();
        EXPECT_EQ(editor->geometry(), QRect(0, 0, laidOut, 600)) << "start-aligned, clipped on the right";
    }
}

// maybeOf finds the chrome from itself or from any descendant of its content, and returns null for
// an unrelated widget. The callback given to the constructor is exposed as dragArea.
TEST_F(Ds4WindowPiecesTest, ChromeIsFoundFromInsideAndTellsOfNewDragAreas)
{
    auto *content = new QWidget;
    auto *inner = new QWidget(content);
    QWidget *dragged = nullptr;
    Ds4WindowChrome chrome(content, 72, [&](QWidget *region) { dragged = region; });
    EXPECT_EQ(Ds4WindowChrome::maybeOf(inner), &chrome);
    EXPECT_EQ(Ds4WindowChrome::maybeOf(&chrome), &chrome);
    QWidget outside;
    EXPECT_EQ(Ds4WindowChrome::maybeOf(&outside), nullptr);
    EXPECT_EQ(chrome.leadingInset(), 72);
    chrome.dragArea()(inner);
    EXPECT_EQ(dragged, inner);
    int changes = 0;
    QObject::connect(&chrome, &Ds4WindowChrome::dragAreaChanged, [&] { ++changes; });
    // Clearing the drag area emits dragAreaChanged once. Afterwards dragArea is still a non-empty
    // callable.
    chrome.setDragArea({});
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(bool(chrome.dragArea())) << "back to the window-system drag";
}

// Each of the three buttons is 46 wide and 44 tall. The maximize button calls maximize or
// unmaximize depending on the window's current state. Its glyph switches to restore when the
// window is maximised and back when the state is cleared.
TEST_F(Ds4WindowPiecesTest, WindowButtonsCallTheOperationsAndFollowTheMaximisedState)
{
    QWidget window;
    auto *controls = new TavixWindowControls(&window);
    QStringList calls;
    controls->setOperations({[&] { calls << QStringLiteral("minimize"); }, [&] { calls << QStringLiteral("maximize"); },
                             [&] { calls << QStringLiteral("unmaximize"); },
                             [&] { calls << QStringLiteral("close"); }});
    window.show();
    EXPECT_EQ(controls->sizeHint(), QSize(3 * 46, 44));
    EXPECT_EQ(controls->maximizeButton()->glyph(), Ds4Glyph::maximize);
    QTest::mouseClick(controls->minimizeButton(), Qt::LeftButton);
    QTest::mouseClick(controls->maximizeButton(), Qt::LeftButton);
    // The window reports it is maximised: the glyph and the action follow.
    window.setWindowState(Qt::WindowMaximized);
    EXPECT_TRUE(controls->isMaximized());
    EXPECT_EQ(controls->maximizeButton()->glyph(), Ds4Glyph::restore);
    // With the window maximised, this click must call unmaximize rather than maximize, which makes
    // the recorded order minimize, maximize, unmaximize, close.
    QTest::mouseClick(controls->maximizeButton(), Qt::LeftButton);
    QTest::mouseClick(controls->closeButton(), Qt::LeftButton);
    EXPECT_EQ(calls, (QStringList{QStringLiteral("minimize"), QStringLiteral("maximize"), QStringLiteral("unmaximize"),
                                  QStringLiteral("close")}));
    window.setWindowState(Qt::WindowNoState);
    EXPECT_EQ(controls->maximizeButton()->glyph(), Ds4Glyph::maximize);
}

} // namespace
} // namespace tavix::ds4::test
