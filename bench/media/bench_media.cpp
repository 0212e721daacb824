// Media import and thumbnail throughput on the fixtures of the media tests:
//   1. import of 200 mixed files (pictures, videos, sound) into a fresh
//      library, probing included, thumbnails excluded: files per second;
//   2. thumbnails of 50 distinct videos through the host channel on the
//      thread pool: videos per second.
// Runs in a temporary data folder (XDG_DATA_HOME), touching nothing else.
#include "core/database/tavix_database.h"
#include "core/media/media_import.h"
#include "core/media/video_thumbnails.h"
#include "host/media_thumbnails_channel.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>
#include <cstdio>

using namespace tavix;

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir tmp;
    qputenv("XDG_DATA_HOME", tmp.filePath("xdg").toUtf8());
    const QString fixtures = QStringLiteral(TAVIX_SOURCE_DIR "/tests/core/media/data/");
    const QStringList kinds{"still.png",   "still.jpg",    "still.webp",  "still.gif", "pattern.mp4",
                            "pattern.mkv", "pattern.webm", "pattern.mov", "tone.wav",  "tone.mp3"};

    // 200 distinct source files, copies of the fixtures.
    QDir().mkpath(tmp.filePath("src"));
    QStringList sources;
    for (int i = 0; i < 200; ++i) {
        const QString kind = kinds.at(i % kinds.size());
        const QString target = tmp.filePath(QString("src/%1_%2").arg(i).arg(kind));
        QFile::copy(fixtures + kind, target);
        sources << target;
    }

    auto db = core::TavixDatabase::openAtPath(tmp.filePath("tavix.db"), {});
    core::MediaStorageService storage(tmp.filePath("support"));
    const core::MediaImportService service(db.get(), "bench", storage, {}, {});
    QElapsedTimer timer;
    timer.start();
    const core::MediaImportBatch batch = service.importBatch(sources);
    const double importSeconds = timer.elapsed() / 1000.0;
    std::printf("import: %d files (%d failed) in %.2f s = %.1f files/s\n", int(batch.imported.size()),
                int(batch.failures.size()), importSeconds, batch.imported.size() / importSeconds);

    QStringList videos;
    for (const core::MediaItemRecord &item : batch.imported)
        if (item.type == core::MediaItemType::video && videos.size() < 50)
            videos << item.filePath;
    host::QtMediaThumbnailsChannel channel;
    const core::VideoThumbnailService thumbnails(
        storage, [&channel](const QString &v, const QString &o) { return channel.generateVideoThumbnail(v, o); });
    timer.restart();
    QAtomicInt made = 0;
    QtConcurrent::blockingMap(videos, [&](const QString &video) {
        if (thumbnails.ensureThumbnailForVideo(video))
            made.fetchAndAddRelaxed(1);
    });
    const double thumbSeconds = timer.elapsed() / 1000.0;
    std::printf("thumbnails: %d of %d videos in %.2f s = %.1f videos/s (%d threads)\n", made.loadRelaxed(),
                int(videos.size()), thumbSeconds, videos.size() / thumbSeconds,
                QThreadPool::globalInstance()->maxThreadCount());
    return 0;
}
