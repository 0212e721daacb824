/*
 * Implements the media thumbnails channel with core's frame reader and Qt's file dialog. The
 * thumbnail path checks both paths, reads one frame fitted into 640 x 360 and writes it through a
 * save file. The picker builds its filter from pickableImageExtensions, so the list and the dialog
 * stay in step.
 */
#include "host/media_thumbnails_channel.h"

#include "core/media/video_probe.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QSaveFile>

namespace tavix::host {

QtMediaThumbnailsChannel::QtMediaThumbnailsChannel(QWidget *parent) : m_parent(parent) {}

QStringList QtMediaThumbnailsChannel::pickableImageExtensions()
{
    return {QStringLiteral("png"),  QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("webp"),
            QStringLiteral("gif"),  QStringLiteral("bmp"), QStringLiteral("tif"),  QStringLiteral("tiff"),
            QStringLiteral("heic"), QStringLiteral("heif")};
}

std::optional<QString> QtMediaThumbnailsChannel::generateVideoThumbnail(const std::optional<QString> &videoPath,
                                                                        const std::optional<QString> &outputPath)
{
    // A path made only of blanks counts as absent, so nothing is read or created for it.
    if (!videoPath || videoPath->trimmed().isEmpty() || !outputPath || outputPath->trimmed().isEmpty())
        return std::nullopt;
    try {
        const QImage frame = core::readFirstVideoFrame(*videoPath, QSize(640, 360));
        if (frame.isNull())
            return std::nullopt;
        const QFileInfo target(*outputPath);
        // The folder is made first, because the save file does not create it.
        if (!QDir().mkpath(target.absolutePath()))
            return std::nullopt;
        // Written beside the target and renamed over it: a reader never sees
        // half a picture, and an old thumbnail is replaced whole.
        QSaveFile file(target.absoluteFilePath());
        if (!file.open(QIODevice::WriteOnly) || !frame.save(&file, "PNG"))
            return std::nullopt;
        if (!file.commit())
            return std::nullopt;
        return *outputPath;
    } catch (...) {
        return std::nullopt;
    }
}

std::optional<QString> QtMediaThumbnailsChannel::pickImageFile()
{
    QStringList patterns;
    for (const QString &ext : pickableImageExtensions())
        patterns << QStringLiteral("*.") + ext;
    QFileDialog dialog(m_parent.data(), QStringLiteral("Select Image"));
    dialog.setObjectName(QStringLiteral("host-pick-image-dialog"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Add Image"));
    dialog.setNameFilter(QStringLiteral("Images (%1)").arg(patterns.join(QLatin1Char(' '))));
    // The parent may already be gone. The dialog then opens without an owner and no window is
    // raised.
    if (m_parent) {
        m_parent->window()->raise();
        m_parent->window()->activateWindow();
    }
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty() || files.first().isEmpty())
        return std::nullopt;
    // Links are resolved to the file they name.
    const QString resolved = QFileInfo(files.first()).canonicalFilePath();
    // canonicalFilePath is empty when the path cannot be resolved; the path as chosen is answered
    // instead.
    return resolved.isEmpty() ? files.first() : resolved;
}

} // namespace tavix::host
