// AwaitedMedia over a MediaPresence on a fake clock: what stands in for a
// missing or downloading file, the 400 ms fade when it lands, jumps without
// a fade, and the disk check ending with the last waiting view.
#include "core/media/media_presence.h"
#include "core/view/awaited_media.h"
#include "ds4/environment.h"
#include "support/fake_clock.h"
#include "support/temp_data_dir.h"

#include <QLabel>
#include <gtest/gtest.h>

using namespace tavix;
using namespace tavix::core;

namespace {

class AwaitedMediaTest : public ::testing::Test {
protected:
    test::TempDataDir dir;
    // Starts at a fixed nonzero time. The fade and the presence's disk check both read this clock,
    // so the tests move time only through advance.
    test::FakeClock clock{1'000'000};
    MediaPresence presence{clock};

    // TearDown puts null back, so the shared environment keeps no pointer to this fixture's clock
    // after the test ends.
    void SetUp() override { ds4::Ds4Environment::instance().setClock(&clock); }
    void TearDown() override { ds4::Ds4Environment::instance().setClock(nullptr); }

    // The test keeps the label pointers only to inspect what the widget shows.
    struct View {
        QLabel *child = new QLabel("child");
        QLabel *placeholder = new QLabel("placeholder");
        QLabel *pending = new QLabel("pending");
        std::unique_ptr<AwaitedMedia> widget;
    };
    View make(const QString &path, bool withPending = true)
    {
        View v;
        // Without a pending label, the widget receives null. The last case of
        // ShowsTheChildOrWhatStandsInForIt checks that a pending file then shows the ordinary
        // placeholder.
        if (!withPending) {
            delete v.pending;
            v.pending = nullptr;
        }
        v.widget = std::make_unique<AwaitedMedia>(path, v.child, v.placeholder, v.pending, nullptr, presence);
        v.widget->resize(160, 90);
        return v;
    }
    QString existing(const QString &name) { return dir.write(name, "bytes"); }
};

} // namespace

TEST_F(AwaitedMediaTest, ShowsTheChildOrWhatStandsInForIt)
{
    const QString here = existing("here.png");
    const QString partial = existing("partial.png"); // written, but its download goes on
    // The file exists on disk, but the pending mark makes it count as not here: the presence, not
    // the disk alone, decides.
    presence.markPending({partial});
    // An empty path counts as here, and a padded path is trimmed before the disk check.
    const struct {
        const char *name;
        QString path;
        bool withPending;
        bool here;
        const char *backdrop; // null: no backdrop
    } cases[] = {
        {"file on disk", " " + here + " ", true, true, nullptr},
        {"empty path", "", true, true, nullptr},
        {"missing file", dir.filePath("missing.png"), true, false, "placeholder"},
        {"pending file", partial, true, false, "pending"},
        {"pending without a pending placeholder", partial, false, false, "placeholder"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        View v = make(c.path, c.withPending);
        EXPECT_EQ(v.widget->isHere(), c.here);
        EXPECT_FALSE(v.widget->isFading());
        // At rest the fade is exactly 1 or 0. Only an arrival sets isFading.
        EXPECT_EQ(v.widget->fade(), c.here ? 1.0 : 0.0);
        EXPECT_EQ(v.child->isVisibleTo(v.widget.get()), c.here);
        QWidget *backdrop = v.widget->shownBackdrop();
        EXPECT_EQ(backdrop ? static_cast<QLabel *>(backdrop)->text() : QString(),
                  c.backdrop ? QString(c.backdrop) : QString());
    }
}

TEST_F(AwaitedMediaTest, ArrivalFadesTheChildInOver400Ms)
{
    const struct {
        const char *name;
        bool pending;
    } cases[] = {{"restore marks it arrived", true}, {"copied by hand, found by the disk check", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The name includes the case flag, so the two rounds use different files.
        const QString path = dir.filePath(QString("late_%1.png").arg(c.pending));
        if (c.pending)
            presence.markPending({path});
        View v = make(path);
        EXPECT_FALSE(v.widget->isHere());
        existing(QFileInfo(path).fileName());
        if (c.pending) {
            EXPECT_FALSE(v.widget->isHere()); // a partial file is not here yet
            presence.markArrived(path);
        } else {
            // With no pending mark, a missing file is only found by the disk check. Advancing 1000
            // ms is enough for it to run.
            EXPECT_TRUE(presence.isPolling());
            clock.advance(1000);
        }
        ASSERT_TRUE(v.widget->isHere());
        EXPECT_TRUE(v.widget->isFading());
        EXPECT_TRUE(v.child->isVisibleTo(v.widget.get()));
        clock.advance(200);
        // 200 ms into the 400 ms kFadeMs, fade() is within 0.05 of 0.5.
        EXPECT_NEAR(v.widget->fade(), 0.5, 0.05);
        EXPECT_NE(v.widget->shownBackdrop(), nullptr); // still under the fading child
        // A full kFadeMs later the fade has ended and the backdrop is dropped. With no missing
        // file left to watch, polling has stopped.
        clock.advance(AwaitedMedia::kFadeMs);
        EXPECT_EQ(v.widget->fade(), 1.0);
        EXPECT_EQ(v.widget->shownBackdrop(), nullptr);
        EXPECT_FALSE(presence.isPolling());
    }
}

TEST_F(AwaitedMediaTest, ChangesOtherThanAnArrivalJumpWithoutAFade)
{
    const QString here = existing("a.png");
    const QString missing = dir.filePath("b.png");
    View v = make(here);

    // Switching to a missing path hides the child at once, with no fade, and starts the disk
    // check.
    v.widget->setPath(missing);
    EXPECT_FALSE(v.widget->isHere());
    EXPECT_EQ(v.widget->fade(), 0.0);
    EXPECT_TRUE(presence.isPolling());

    // Returning to an existing file is not an arrival, so it jumps to fully shown.
    v.widget->setPath(here);
    EXPECT_TRUE(v.widget->isHere());
    EXPECT_FALSE(v.widget->isFading());
    EXPECT_EQ(v.widget->fade(), 1.0);
    EXPECT_FALSE(presence.isPolling()); // nothing missing is watched any more

    // The file goes away under a restore: hidden at once.
    QFile::remove(here);
    // An arrival mark for a file that is gone: the widget goes by the disk rather than the mark,
    // and hides the child without a fade.
    presence.markArrived(here);
    EXPECT_FALSE(v.widget->isHere());
    EXPECT_EQ(v.widget->fade(), 0.0);
    EXPECT_FALSE(v.child->isVisibleTo(v.widget.get()));
}

TEST_F(AwaitedMediaTest, TheLastViewOfAMissingFileStopsTheDiskCheck)
{
    const QString missing = dir.filePath("never.png");
    // Two views share one disk check for the same missing file. The check stops only when the last
    // view is destroyed.
    View a = make(missing);
    View b = make(missing);
    EXPECT_TRUE(presence.isPolling());
    a.widget.reset();
    EXPECT_TRUE(presence.isPolling());
    b.widget.reset();
    EXPECT_FALSE(presence.isPolling());
}
