/*
 * Each test gets a fresh database file in a temporary folder, with content and slides repositories
 * opened on workspace ws over that same database. SetUp opens the database before the
 * repositories, and TearDown drops them before closing it. The helpers cover the rest of an
 * import: planFor turns a scan into a plan, importSource runs a whole import synchronously, count
 * reads a single SQL value, and presentation loads one stored presentation.
 */
#pragma once
// A temporary library and the import of a ProPresenter source into it, as the
// program runs it (scan, plan with everything chosen, text, media).
#include "core/content/content_repository.h"
#include "core/database/tavix_database.h"
#include "pp7/pp_source_scanner.h"
#include "pp7/qt_printers.h"
#include "ppimport/pp_import_controller.h"
#include "slides/sqlite_slides_repository.h"
#include "support/await.h"
#include "support/temp_data_dir.h"

#include <gtest/gtest.h>

namespace pptest {

using namespace tavix;

// Joins the compile-time TAVIX_SHARED_DATA_DIR, the pp7 subfolder and the relative path; it does
// not check that the file exists.
inline QString sharedData(const QString &relative)
{
    return QStringLiteral(TAVIX_SHARED_DATA_DIR "/pp7/") + relative;
}

class PpImportFixture : public ::testing::Test {
protected:
    test::TempDataDir dir;
    std::unique_ptr<core::TavixDatabase> db;
    // Workspace id used by both repositories and by every plan the helpers build.
    const QString ws = QStringLiteral("lib-a");
    std::unique_ptr<core::SqliteContentRepository> content;
    std::unique_ptr<slides::SqliteSlidesRepository> slidesRepo;

    void SetUp() override
    {
        db = core::TavixDatabase::openAtPath(dir.filePath("tavix.db"), {});
        content = std::make_unique<core::SqliteContentRepository>(db.get(), ws);
        slidesRepo = std::make_unique<slides::SqliteSlidesRepository>(db.get(), ws);
    }
    void TearDown() override
    {
        // The repositories are given the raw database pointer, so they are released before the
        // connection closes.
        slidesRepo.reset();
        content.reset();
        db->close();
    }

    // Selects every library of every scanned presentation (the set collapses repeats) and every
    // playlist id. Skip is the default duplicate policy.
    static ppimport::PpImportPlan planFor(const pp7::PpScan &scan, const QString &workspaceId,
                                          ppimport::PpDuplicatePolicy policy = ppimport::PpDuplicatePolicy::skip)
    {
        ppimport::PpImportPlan plan;
        plan.scan = scan;
        for (const pp7::PpScannedPresentation &p : scan.presentations)
            plan.selectedLibraries.insert(p.library);
        for (const pp7::PpPlaylist &p : scan.playlists)
            plan.selectedPlaylistIds.insert(p.id);
        plan.workspaceId = workspaceId;
        plan.policy = policy;
        return plan;
    }

    ppimport::PpImportOutcome importSource(const QString &path,
                                           ppimport::PpDuplicatePolicy policy = ppimport::PpDuplicatePolicy::skip,
                                           const QSet<QString> &inUse = {})
    {
        // Scans synchronously into the temporary folder, then imports with the default media
        // importer for ws; inUse lets a test mark presentations as on air or open.
        const pp7::PpScan scan = pp7::scanSourceNow(path, dir.path());
        return ppimport::runPpImportNow(planFor(scan, ws, policy), db.get(), inUse, {},
                                        ppimport::defaultPpMediaImporter(db.get(), ws), {});
    }

    qint64 count(const QString &sql, const core::SqlParams &params = {})
    {
        // Returns the first column of the first row, so it suits single-value queries such as
        // COUNT(*).
        return test::await(db->select(sql, params)).first().get<qint64>(0);
    }

    core::ContentPresentation presentation(const QString &id)
    {
        // A missing presentation records a non-fatal failure naming the id and yields a
        // default-constructed presentation, so the test continues.
        const auto p = test::await(content->getPresentation(id));
        EXPECT_TRUE(p.has_value()) << id.toStdString();
        return p.value_or(core::ContentPresentation{});
    }
};

} // namespace pptest
