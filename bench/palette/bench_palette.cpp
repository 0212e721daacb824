// Palette figures per keystroke over a library of 10,000 presentations and
// 5,000 media items: the command palette's rows (every command, every
// presentation, a reference, Setup) matched, ranked, grouped and capped, and
// quick open, which also waits for the media search at the database.
//
// Each query is typed one character at a time; every prefix is one
// keystroke. Figures are milliseconds: p50, p95 and the slowest keystroke.
//
// Usage: palette_bench
#include "commands/command_catalogue.h"
#include "commands/palette_model.h"
#include "commands/shortcuts_service.h"
#include "core/database/sql_connection.h"
#include "core/database/tavix_database.h"
#include "core/media/media_activity.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

using namespace tavix;
using namespace tavix::commands;

namespace {

// Converts the timer's nanoseconds to fractional milliseconds.
double ms(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

// Index floor(p × size), clamped to the last: p 0.5 of 40 times gives index 20, p 0.95 gives 38;
// callers pass times from non-empty queries.
double percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

void report(const char *what, const std::vector<double> &times)
{
    std::printf("%-44s %5zu keystrokes  p50 %6.2f ms  p95 %6.2f ms  max %6.2f ms\n", what, times.size(),
                percentile(times, 0.5), percentile(times, 0.95), *std::max_element(times.begin(), times.end()));
}

const char *const kWords[] = {"amazing", "grace", "holy",  "spirit", "morning", "song",   "praise",   "light",
                              "river",   "king",  "glory", "shine",  "welcome", "easter", "advent",   "hope",
                              "peace",   "joy",   "mercy", "faith",  "sunday",  "choir",  "offering", "prayer"};

// One to four random words, the first capitalised, then a number below 1000, as in "Grace holy
// 417"; duplicate titles are possible.
QString title(QRandomGenerator &rng)
{
    QStringList words;
    const int n = 1 + int(rng.bounded(4));
    for (int i = 0; i < n; ++i)
        words << QString::fromLatin1(kWords[rng.bounded(int(std::size(kWords)))]);
    words.first()[0] = words.first()[0].toUpper();
    return words.join(QLatin1Char(' ')) + QStringLiteral(" %1").arg(rng.bounded(1000));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // A fixed seed, so every run builds the same library.
    QRandomGenerator rng(31);

    CommandPaletteModule module{CommandEnvironment{}};
    core::AudioModule audio;
    // The command list comes from just the palette module and the audio module.
    const QList<CommandDefinition> commands = core::ModuleRegistry::build({&module, &audio})->commands();
    const ShortcutsService shortcuts(commands, {}, core::ShortcutPlatform::windows);
    // Action rows are built once and shared by every keystroke through a pointer.
    const QList<PaletteResult> actions = paletteActionResults(shortcuts);

    QList<PaletteResult> presentations;
    // Twenty libraries of 500 give the 10,000 presentations.
    for (int lib = 0; lib < 20; ++lib) {
        const core::ContentLibrary library{
            QStringLiteral("lib-%1").arg(lib), QStringLiteral("Library %1").arg(lib), {}, {}};
        for (int i = 0; i < 500; ++i) {
            core::ContentPresentation p;
            p.id = QStringLiteral("p-%1-%2").arg(lib).arg(i);
            p.title = title(rng);
            // Two thirds are songs; every third presentation (i % 3 == 0) is a plain presentation.
            p.type = i % 3 ? core::PresentationType::song : core::PresentationType::presentation;
            presentations << palettePresentationResult(library, p);
        }
    }

    QTemporaryDir dir;
    auto db = core::TavixDatabase::openAtPath(dir.filePath("palette.db"), {});
    const QString workspace = QStringLiteral("org.bench");
    // All inserts run in one transaction, and waitForFinished blocks until they are done, so no
    // insert overlaps the timing.
    db->run([&](core::SqlConnection &c) {
          c.transaction([&] {
              // A separate generator seeded 7, so media titles do not shift the presentation
              // titles drawn from rng.
              QRandomGenerator media(7);
              for (int i = 0; i < 5000; ++i) {
                  // Every fifth item is audio (1,000), the rest alternate image for odd and video
                  // for even.
                  const QString type = i % 5 == 0 ? QStringLiteral("audio")
                                                  : (i % 2 ? QStringLiteral("image") : QStringLiteral("video"));
                  c.execute(QStringLiteral("INSERT INTO media_items (media_key, workspace_id, media_type, file_path, "
                                           "display_name, metadata_text, width_px, height_px, created_at, updated_at) "
                                           "VALUES (?, ?, ?, ?, ?, '', 1920, 1080, ?, ?)"),
                            {QStringLiteral("m-%1").arg(i), workspace, type, QStringLiteral("/media/%1").arg(i),
                             title(media), qint64(i), qint64(i)},
                            {QStringLiteral("media_items")});
              }
          });
      }).waitForFinished();

    const QStringList queries{
        QStringLiteral("amazing grace"),       QStringLiteral("song 12"),   QStringLiteral("key:ctrl"),
        QStringLiteral("is:custom side"),      QStringLiteral("john 3:16"), QStringLiteral("toggle black"),
        QStringLiteral("holy spirit morning"), QStringLiteral("welcome 5")};

    std::vector<double> palette, quickOpen, quickOpenMedia;
    // Five passes over every prefix of every query, so each keystroke is measured five times.
    for (int round = 0; round < 5; ++round)
        for (const QString &q : queries)
            for (qsizetype n = 1; n <= q.size(); ++n) {
                const QString typed = q.left(n);
                PaletteInputs in;
                in.query = typed;
                in.actions = &actions;
                in.presentations = &presentations;
                QElapsedTimer t;
                t.start();
                // The first call leaves mode at its default; only its groups are kept, for the
                // empty-result check.
                const QList<PaletteGroupRows> groups = paletteGroupsFor(in);
                palette.push_back(ms(t));

                in.mode = PaletteMode::quickOpen;
                t.restart();
                (void)paletteGroupsFor(in);
                quickOpen.push_back(ms(t));

                // With the media search's answer: the database query, then the rows again.
                t.restart();
                // A blank prefix skips the database; otherwise result() blocks until the search
                // answers, so the database time is inside the figure.
                const QList<core::MediaItemRecord> found =
                    typed.trimmed().isEmpty() ? QList<core::MediaItemRecord>{}
                                              : core::getMediaItems(db.get(), workspace, 5, typed.trimmed()).result();
                // in is rebuilt every keystroke, so this pointer never outlives found.
                in.media = &found;
                (void)paletteGroupsFor(in);
                quickOpenMedia.push_back(ms(t));
                // An empty result is reported once per query, for the full query in the first
                // round only.
                if (groups.isEmpty() && round == 0 && n == q.size())
                    std::printf("(no rows for \"%s\")\n", qPrintable(typed));
            }

    std::printf("library: %lld presentations, 5000 media items, %lld commands\n", presentations.size(), actions.size());
    report("command palette rows", palette);
    report("quick open rows (before the media answer)", quickOpen);
    report("quick open with the media search", quickOpenMedia);
    db->close();
    return 0;
}
