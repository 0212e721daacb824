/*
 * Opens modal platform file dialogs for the media import, one for several images or videos and one
 * for a single audio file, with filter groups built from the shared extension lists.
 */
#include "core/view/media_file_picker.h"

#include "core/media/media_types.h"

#include <QFileDialog>

namespace tavix::core {

namespace {

QString group(const QString &name, const QStringList &extensions)
{
    QStringList patterns;
    for (const QString &ext : extensions)
        patterns << QStringLiteral("*.") + ext;
    // Builds a filter such as "Audio (*.mp3 *.wav)" from a name and bare extensions.
    return QStringLiteral("%1 (%2)").arg(name, patterns.join(QLatin1Char(' ')));
}

} // namespace

QStringList QtMediaFilePicker::pickMediaFiles()
{
    // A parent that has been deleted leaves the QPointer null, and the dialog then opens without a
    // parent.
    QFileDialog dialog(m_parent.data());
    dialog.setObjectName(QStringLiteral("media-import-dialog"));
    dialog.setFileMode(QFileDialog::ExistingFiles);
    // The platform's dialog shows one group at a time: the first takes both,
    // so pictures and videos can be chosen together.
    dialog.setNameFilters({group(QStringLiteral("Images and videos"), imageExtensions() + videoExtensions()),
                           group(QStringLiteral("Images"), imageExtensions()),
                           group(QStringLiteral("Videos"), videoExtensions())});
    // Cancelling answers an empty list.
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}

std::optional<QString> QtMediaFilePicker::pickAudioFile()
{
    QFileDialog dialog(m_parent.data());
    dialog.setObjectName(QStringLiteral("media-import-audio-dialog"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters({group(QStringLiteral("Audio"), audioExtensions())});
    // A cancel and an accepted dialog with no selection both answer none.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().first();
}

} // namespace tavix::core
