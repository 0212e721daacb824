// import_files FILE...
//
// Imports each file, in order, into the active library of the data folder
// that XDG_DATA_HOME names, through the same services the program uses, and
// prints one JSON object per line and file:
//   {"file", "ok": true, "presentations": [{"title", "slides": [{"texts"}],
//    "sections": [{"name", "color"}], "arrangements": [[section names]]}],
//    "playlists": [{"title", "items": [titles]}], "media": n, "warnings": [sentences]}
// or {"file", "ok": false, "error": "<the sentence the operator would see>"}.
// Exits 0 when it ran, whatever the files held.
//
// ProPresenter sources (files, folders, playlists, bundles) are imported with
// the default choices: every library and playlist, duplicates skipped, media
// from outside the source left out. Each kind of file has its own importer in
// the dispatch table below.
#include "core/app_paths.h"
#include "core/content/content_repository.h"
#include "core/database/tavix_database.h"
#include "core/fonts/shipped_fonts.h"
#include "core/json.h"
#include "core/library/library_registry.h"
#include "pp7/pp_local_install.h"
#include "ppimport/pp_import_controller.h"
#include "slides/sqlite_slides_repository.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTextStream>

using namespace tavix;

namespace {

// The open database and the workspace id that every query and import below is scoped to; an empty
// id stands for no workspace.
struct Library {
    core::TavixDatabase *db = nullptr;
    QString workspaceId;
};

// Reads one imported presentation back from the database into the JSON shape main prints; an id
// that no longer resolves gives an empty object, not an error.
OJson presentationJson(const Library &lib, const QString &id)
{
    core::SqliteContentRepository content(lib.db, lib.workspaceId);
    slides::SqliteSlidesRepository slidesRepo(lib.db, lib.workspaceId);
    const std::optional<core::ContentPresentation> p = content.getPresentation(id).result();
    OJson out = OJson::object();
    if (!p)
        return out;
    out["title"] = p->title;
    OJson slideList = OJson::array();
    // Only text elements contribute, but each slide still gets an entry, so a picture-only slide
    // shows as {"texts": []}.
    if (const auto deck = slidesRepo.getDeck(p->deckId).result()) {
        for (const slides::Slide &s : deck->slides) {
            OJson texts = OJson::array();
            for (const slides::SlideElementPtr &e : s.elements) {
                if (const auto *t = slides::elementAs<slides::TextSlideElement>(e))
                    texts.push_back(t->text);
            }
            slideList.push_back(OJson{{"texts", texts}});
        }
    }
    out["slides"] = slideList;
    OJson sections = OJson::array();
    OJson arrangements = OJson::array();
    // With no song, or when decoding its re-encoded form yields nothing, sections and arrangements
    // stay empty arrays.
    if (const auto song = p->song ? songs::Song::decode(p->song->encode()) : std::nullopt) {
        for (const songs::SongSection &s : song->sections)
            sections.push_back(OJson{{"name", s.name}, {"color", s.color}});
        for (const songs::SongArrangement &a : song->arrangements) {
            OJson names = OJson::array();
            // Arrangement entries are resolved to section names, and an id that matches no section
            // is dropped: an arrangement [a, x, b] with no section x lists two names.
            for (const QString &sectionId : a.sectionIds) {
                if (const songs::SongSection *s = song->sectionById(sectionId))
                    names.push_back(s->name);
            }
            arrangements.push_back(names);
        }
    }
    out["sections"] = sections;
    out["arrangements"] = arrangements;
    return out;
}

// Builds the title and ordered item names of one playlist with a single joined query.
OJson playlistJson(const Library &lib, const QString &id)
{
    const QString ws = lib.workspaceId;
    const auto rows =
        lib.db
            ->read([ws, id](core::SqlConnection &c) {
                // The LEFT JOINs keep a playlist with no entries as one row whose label and title
                // are NULL, and IS lets an empty workspace id, bound as NULL, match rows whose
                // workspace is NULL.
                return c.select(QStringLiteral("SELECT pl.name, e.label_override, p.title FROM playlists pl "
                                               "LEFT JOIN playlist_entries e ON e.playlist_id = pl.id "
                                               "LEFT JOIN presentations p ON p.id = e.presentation_id "
                                               "WHERE pl.id = ?1 AND pl.workspace_id IS ?2 ORDER BY e.sort_order"),
                                {id, ws.isEmpty() ? core::SqlValue() : core::SqlValue(ws)});
            })
            .result();
    OJson items = OJson::array();
    QString title;
    for (const auto &row : rows) {
        // Every row repeats the playlist name, so the last assignment gives the same title; when
        // no rows come back the title stays empty.
        title = row.get<QString>(0);
        const auto label = row.get<std::optional<QString>>(1);
        const auto presentation = row.get<std::optional<QString>>(2);
        // A non-blank label override wins over the presentation title, and a label of only spaces
        // falls back to the title. A row with neither, such as the entry-less row, adds no item.
        if (label && !label->trimmed().isEmpty())
            items.push_back(*label);
        else if (presentation)
            items.push_back(*presentation);
    }
    return OJson{{"title", title}, {"items", items}};
}

OJson failure(const QString &file, const QString &error)
{
    return OJson{{"file", file}, {"ok", false}, {"error", error}};
}

// Scans the source, imports everything it found into the workspace, then reports what landed by
// reading it back. Exceptions from scanning or importing become failure lines through ppErrorText.
OJson importProPresenter(const Library &lib, const QString &file)
{
    pp7::PpScan scan;
    try {
        scan = pp7::scanSourceNow(file, pp7::ppRealHomeDir());
    } catch (...) {
        return failure(file, ppimport::ppErrorText(std::current_exception()));
    }
    // An empty scan is reported as a failure, using the scan warnings when there are any, joined
    // with ". ".
    if (scan.presentations.isEmpty() && scan.playlists.isEmpty()) {
        // What the preview would say, with nothing to import.
        ppimport::PpTextImportResult nothing;
        nothing.warnings = scan.warnings;
        const QStringList lines = ppimport::buildPpImportReport(nothing, std::nullopt, false).lines;
        return failure(file, lines.isEmpty() ? QStringLiteral("There is nothing to import here")
                                             : lines.join(QStringLiteral(". ")));
    }
    ppimport::PpImportPlan plan;
    plan.scan = scan;
    // Selecting every library that has a scanned presentation and every scanned playlist gives the
    // default choice of importing all.
    for (const pp7::PpScannedPresentation &p : scan.presentations)
        plan.selectedLibraries.insert(p.library);
    for (const pp7::PpPlaylist &p : scan.playlists)
        plan.selectedPlaylistIds.insert(p.id);
    plan.workspaceId = lib.workspaceId;
    plan.policy = ppimport::PpDuplicatePolicy::skip;

    ppimport::PpImportOutcome outcome;
    try {
        outcome = ppimport::runPpImportNow(plan, lib.db, {}, {},
                                           ppimport::defaultPpMediaImporter(lib.db, lib.workspaceId), {});
    } catch (...) {
        return failure(file, ppimport::ppErrorText(std::current_exception()));
    }
    const ppimport::PpImportReport report = ppimport::buildPpImportReport(outcome.text, outcome.media, false);
    OJson presentations = OJson::array();
    // Each imported id is read back through presentationJson, so the output reflects what the
    // database holds after the import.
    for (const QString &id : outcome.text.presentationIds)
        presentations.push_back(presentationJson(lib, id));
    OJson playlists = OJson::array();
    for (const QString &id : outcome.text.playlistIds)
        playlists.push_back(playlistJson(lib, id));
    OJson warnings = OJson::array();
    for (const QString &line : report.lines)
        warnings.push_back(line);
    return OJson{
        {"file", file},          {"ok", true},          {"presentations", presentations}, {"playlists", playlists},
        {"media", report.media}, {"warnings", warnings}};
}

// One importer per kind of file, asked in order; the first that takes the
// file imports it.
struct Importer {
    std::function<bool(const QString &file)> accepts;
    std::function<OJson(const Library &, const QString &file)> run;
};

// Built once on first use. The list is searched in order, so an acceptor placed earlier takes any
// file it accepts before later ones are asked.
const QList<Importer> &importers()
{
    static const QList<Importer> list{
        {[](const QString &f) { return pp7::sniffSource(f) != pp7::PpSourceKind::unknown; }, importProPresenter},
    };
    return list;
}

// A missing path fails before any importer is asked, so acceptors only see existing files.
OJson importFile(const Library &lib, const QString &file)
{
    if (!QFileInfo::exists(file))
        return failure(file, QStringLiteral("The file does not exist"));
    for (const Importer &importer : importers()) {
        if (importer.accepts(file))
            return importer.run(lib, file);
    }
    return failure(file, QStringLiteral("Tavix can't import this kind of file"));
}

} // namespace

int main(int argc, char **argv)
{
    // Keeps a platform chosen by the caller and falls back to offscreen, so the tool runs without
    // a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Tavix"));
    core::registerShippedFonts();
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QStringList files = app.arguments().mid(1);
    // Status 2 marks a usage error, apart from the 1 used when the library cannot be opened.
    if (files.isEmpty()) {
        err << "usage: import_files FILE...\n";
        return 2;
    }

    const QString dataFolder = core::AppDataDir::supportDirectoryPath();
    QDir().mkpath(dataFolder);
    const auto db = core::TavixDatabase::openAtPath(core::AppInstallPaths::forRoot(dataFolder).databasePath, {});
    Library lib{db.get(), {}};
    // Without an active workspace nothing can be imported, so this failure stops the run before
    // any file is read.
    try {
        lib.workspaceId = core::LibraryRegistryStore(db.get()).activeWorkspaceId().result();
    } catch (...) {
        err << "import_files: the library cannot be opened: " << ppimport::ppErrorText(std::current_exception())
            << '\n';
        return 1;
    }
    for (const QString &file : files) {
        OJson line;
        // Each file is guarded on its own, so an unexpected exception still yields a JSON line and
        // the remaining files are processed.
        try {
            line = importFile(lib, file);
        } catch (...) {
            line = failure(file, ppimport::ppErrorText(std::current_exception()));
        }
        out << QString::fromStdString(line.dump()) << '\n';
        // Flushing after every line lets a reading process see each result as soon as that file is
        // done.
        out.flush();
    }
    db->close();
    return 0;
}
