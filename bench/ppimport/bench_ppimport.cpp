// Imports a show folder of N copies of the sample presentations (default 500)
// into a new library and prints the scan, import and total times as JSON.
// Goal: under 10 s for 500 songs.
//
//   bench_ppimport [count]
#include "core/database/tavix_database.h"
#include "pp7/pp7_readers.h"
#include "pp7/pp_source_scanner.h"
#include "ppimport/pp_import_controller.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QUuid>
#include <cstdio>

using namespace tavix;

int main(int argc, char **argv)
{
    // Sets the offscreen platform only when none is set, so the benchmark can run without a
    // display while an explicit choice still wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // A non-numeric argument turns into 0 copies.
    const int count = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 500;
    QStringList sources;
    // Only non-empty sample files are collected; the two test presentations are added after them.
    for (const QFileInfo &f : QDir(QStringLiteral(TAVIX_SHARED_DATA_DIR "/pp7/all-songs"))
                                  .entryInfoList({QStringLiteral("*.pro")}, QDir::Files)) {
        if (f.size() > 0)
            sources.append(f.absoluteFilePath());
    }
    sources.append(QStringLiteral(TAVIX_SHARED_DATA_DIR "/pp7/Test.pro"));
    sources.append(QStringLiteral(TAVIX_SHARED_DATA_DIR "/pp7/TestTranslated.pro"));
    QTemporaryDir dir;
    // Qt's per-user data location follows XDG_DATA_HOME, so pointing it into the temporary folder
    // keeps anything stored there out of the real profile and removes it afterwards.
    qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("xdg")).toUtf8());
    const QString library = dir.filePath(QStringLiteral("Show/Libraries/Default"));
    QDir().mkpath(library);
    // Each copy gets an id of its own (same length, so the encoding stays valid).
    for (int i = 0; i < count; ++i) {
        // Copies cycle through the sources: with 3 sources, copy 4 is taken from source 1.
        const QString from = sources[i % sources.size()];
        QFile in(from);
        if (!in.open(QIODevice::ReadOnly))
            return 1;
        QByteArray bytes = in.readAll();
        // Every occurrence of the presentation's id in the raw bytes is replaced by a fresh
        // upper-case UUID without braces.
        const QByteArray id = pp7::readPp7Presentation(bytes).id.toUtf8();
        bytes.replace(id, QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toUtf8());
        // The index is zero-padded to four digits, so copy 7 of "Song.pro" becomes "0007
        // Song.pro".
        QFile out(library + QStringLiteral("/%1 %2").arg(i, 4, 10, QLatin1Char('0')).arg(QFileInfo(from).fileName()));
        if (!out.open(QIODevice::WriteOnly))
            return 1;
        out.write(bytes);
    }

    // The database is opened before the timer starts, so its setup is not counted.
    const auto db = core::TavixDatabase::openAtPath(dir.filePath(QStringLiteral("tavix.db")), {});
    QElapsedTimer timer;
    timer.start();
    const pp7::PpScan scan = pp7::scanSourceNow(dir.filePath(QStringLiteral("Show")));
    // The timer keeps running, so the later reading includes the scan, and the import time printed
    // below is total minus scanned.
    const double scanned = double(timer.nsecsElapsed()) / 1e9;
    ppimport::PpImportPlan plan;
    plan.scan = scan;
    // Only "Default" is selected, which is the library folder the copies were written into.
    plan.selectedLibraries.insert(QStringLiteral("Default"));
    plan.workspaceId = QStringLiteral("org.default");
    const ppimport::PpImportOutcome outcome = ppimport::runPpImportNow(
        plan, db.get(), {}, {}, ppimport::defaultPpMediaImporter(db.get(), plan.workspaceId), {});
    const double total = double(timer.nsecsElapsed()) / 1e9;
    db->close();
    std::printf("{\"files\": %d, \"created\": %d, \"songs\": %d, \"scan_s\": %.3f, \"import_s\": %.3f, "
                "\"total_s\": %.3f}\n",
                count, outcome.text.created, outcome.text.songs, scanned, total - scanned, total);
    // Exits with 0 only when one item was created per scanned presentation.
    return outcome.text.created == scan.presentations.size() ? 0 : 1;
}
