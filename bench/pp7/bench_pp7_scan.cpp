// Scans a library folder of N copies of the sample presentations (default
// 1,000) and prints the time of each of three runs and the best, as JSON.
// Goal: under 3 s for 1,000 files.
//
//   bench_pp7_scan [count]
#include "pp7/pp7_readers.h"
#include "pp7/pp_source_scanner.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QUuid>
#include <cstdio>

using namespace tavix::pp7;

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 1000;
    const QString samples = QStringLiteral(TAVIX_SHARED_DATA_DIR "/pp7/all-songs");
    QStringList sources;
    for (const QFileInfo &f : QDir(samples).entryInfoList({QStringLiteral("*.pro")}, QDir::Files)) {
        if (f.size() > 0)
            sources.append(f.absoluteFilePath());
    }
    sources.append(QStringLiteral(TAVIX_SHARED_DATA_DIR "/pp7/Test.pro"));
    sources.append(QStringLiteral(TAVIX_SHARED_DATA_DIR "/pp7/TestTranslated.pro"));
    QTemporaryDir dir;
    const QString library = dir.filePath(QStringLiteral("Show/Libraries/Default"));
    QDir().mkpath(library);
    // Each copy gets an id of its own (same length, so the encoding stays
    // valid), as distinct songs would have.
    for (int i = 0; i < count; ++i) {
        const QString from = sources[i % sources.size()];
        QFile in(from);
        in.open(QIODevice::ReadOnly);
        QByteArray bytes = in.readAll();
        const QByteArray id = readPp7Presentation(bytes).id.toUtf8();
        bytes.replace(id, QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toUtf8());
        QFile out(library + QStringLiteral("/%1 %2").arg(i, 4, 10, QLatin1Char('0')).arg(QFileInfo(from).fileName()));
        out.open(QIODevice::WriteOnly);
        out.write(bytes);
    }
    double best = 1e9;
    QStringList runs;
    PpScan scan;
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer timer;
        timer.start();
        scan = scanSourceNow(dir.filePath(QStringLiteral("Show")));
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        best = std::min(best, seconds);
        runs.append(QString::number(seconds, 'f', 3));
    }
    std::printf("{\"files\": %d, \"presentations\": %lld, \"warnings\": %lld, \"runs_s\": [%s], \"best_s\": %.3f}\n",
                count, qlonglong(scan.presentations.size()), qlonglong(scan.warnings.size()),
                qPrintable(runs.join(QStringLiteral(", "))), best);
    return 0;
}
