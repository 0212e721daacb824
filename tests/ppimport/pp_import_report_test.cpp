/*
 * Checks how buildPpImportReport turns a text result, an optional media result and a cancelled
 * flag into report sentences, and how ppReportSummary counts them into one line. Warnings are fed
 * in tables of cases, and each expected list of lines also fixes the order of the sentences.
 */
#include "pp7/qt_printers.h"
#include "ppimport/pp_import_report.h"

#include <gtest/gtest.h>

using namespace tavix::ppimport;
using namespace tavix::pp7;

namespace {

// Every count stays at its default and only the warnings are set, so each case tests the sentences
// alone.
PpTextImportResult withWarnings(QList<PpWarning> warnings)
{
    PpTextImportResult r;
    r.warnings = std::move(warnings);
    return r;
}

PpWarning missing(const QString &name)
{
    // Builds a mediaMissing warning whose subject is "Song" and whose detail is the file name.
    return {PpWarningKind::mediaMissing, "Song", name};
}

} // namespace

TEST(PpImportReport, SummaryCountsAndPlurals)
{
    // With no text, no media and no cancellation there are no lines, yet the summary still states
    // zeros in the plural.
    const PpImportReport empty = buildPpImportReport({}, std::nullopt, false);
    EXPECT_TRUE(empty.lines.isEmpty());
    EXPECT_EQ(ppReportSummary(empty), "0 presentations (0 songs), 0 playlists, 0 media files");

    PpTextImportResult r;
    r.created = 10;
    r.updated = 2;
    r.songs = 1;
    r.playlists = 2;
    // Created 10 plus updated 2 gives "12 presentations"; one song and one media file take the
    // singular.
    const PpImportReport report = buildPpImportReport(r, PpMediaResult{1, {}, false}, false);
    EXPECT_EQ(ppReportSummary(report), "12 presentations (1 song), 2 playlists, 1 media file");
}

TEST(PpImportReport, SentencesInTheirOrder)
{
    struct Case {
        QList<PpWarning> warnings;
        QStringList lines;
    };
    // As expected here, six missing pictures with a.jpg repeated count as 5, only three names are
    // listed before the ellipsis, .MOV counts as a video and a name without an extension as an
    // image. Disabled slide details 3 and 4 add up to 7 slides, while "x" counts as 1. Unreadable
    // files are not merged: x.pro twice gives 2, and both names are listed.
    const QList<Case> cases{
        {{missing("a.jpg"), missing("b.jpg"), missing("c.jpg"), missing("d.jpg"), missing("e.jpg"), missing("a.jpg")},
         {"5 images not found: a.jpg, b.jpg, c.jpg…"}},
        {{missing("CLIP.MOV"), missing("noext")}, {"1 video not found: CLIP.MOV", "1 image not found: noext"}},
        {{{PpWarningKind::disabledSlide, "A", "3"}, {PpWarningKind::disabledSlide, "B", "4"}},
         {"7 slides were switched off in ProPresenter and were skipped"}},
        {{{PpWarningKind::disabledSlide, "A", "x"}}, {"1 slide was switched off in ProPresenter and was skipped"}},
        {{{PpWarningKind::textStyleFlattened, "A", "2"}, {PpWarningKind::perSlideTransition, "A", "1"}},
         {"2 slides used text styles Tavix can't show yet",
          "1 slide had its own transition; Tavix uses one per presentation"}},
        {{{PpWarningKind::unreadable, "x.pro", ""}, {PpWarningKind::unreadable, "x.pro", ""}},
         {"2 files couldn't be read: x.pro, x.pro"}},
        {{{PpWarningKind::unsupportedAction, "Timer", "media cue"},
          {PpWarningKind::notDownloaded, "a", ""},
          {PpWarningKind::notDownloaded, "b", ""}},
         {"Timers, props and macros aren't imported yet", "2 files aren't downloaded from iCloud"}},
        {{{PpWarningKind::bibleText, "John 3", ""}, {PpWarningKind::olderFormat, "old.pro6", ""}},
         {"Scripture slides came from ProPresenter's Bible (1 presentation)",
          "Older ProPresenter files aren't supported yet"}},
        {{{PpWarningKind::duplicate, "A", ""}, {PpWarningKind::inUse, "B", ""}, {PpWarningKind::inUse, "C", ""}},
         {"1 presentation was in ProPresenter twice; one copy came in: A",
          "2 were on air or open, so they weren't updated: B, C"}},
    };
    // Each case compares the whole list of lines, so a sentence in the wrong order fails.
    for (const Case &c : cases)
        EXPECT_EQ(buildPpImportReport(withWarnings(c.warnings), std::nullopt, false).lines, c.lines);
}

TEST(PpImportReport, FailedOrCancelledMediaStep)
{
    // A copyFailed warning's detail becomes the reason in the "stopped" sentence.
    PpMediaResult failed{0, {{PpWarningKind::copyFailed, "", "No space left on device"}}, false};
    EXPECT_EQ(buildPpImportReport({}, failed, false).lines,
              QStringList{"Copying media stopped: No space left on device"});

    const QString cancelled = "Import cancelled. What was already imported stays";
    // Cancellation reported by the media result, by the cancelled argument or by the text result
    // each yields the same single line.
    EXPECT_EQ(buildPpImportReport({}, PpMediaResult{2, {}, true}, false).lines, QStringList{cancelled});
    EXPECT_EQ(buildPpImportReport({}, std::nullopt, true).lines, QStringList{cancelled});
    PpTextImportResult text;
    text.cancelled = true;
    EXPECT_EQ(buildPpImportReport(text, std::nullopt, false).lines, QStringList{cancelled});
}
