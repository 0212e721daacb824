#pragma once
// The host side of "tavix/media_thumbnails": the two media services the
// program asks of the desktop. "generateVideoThumbnail" writes a PNG still of
// a video's first frame; "pickImageFile" lets the operator choose one picture
// (it answers on this channel too, as the slide editor asks for it).
//
// Contract of every method: never throws; failure and cancel answer nullopt.
#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>

namespace tavix::host {

class MediaThumbnailsChannel {
public:
    virtual ~MediaThumbnailsChannel() = default;

    // "generateVideoThumbnail" {"videoPath", "outputPath"}: an absent or blank
    // path answers nullopt at once. Otherwise writes the first frame, upright
    // and fitted inside 640 x 360 (never enlarged), as PNG to outputPath
    // (creating its folder, replacing any file there, atomically) and answers
    // outputPath exactly as received. Thread: any; calls share nothing.
    virtual std::optional<QString> generateVideoThumbnail(const std::optional<QString> &videoPath,
                                                          const std::optional<QString> &outputPath) = 0;

    // "pickImageFile": the chosen picture's path, or nullopt when cancelled.
    // Thread: the UI thread; modal until the operator answers.
    virtual std::optional<QString> pickImageFile() = 0;
};

// The in-process implementation: libmpv's software renderer for frames and
// the platform's file dialog for pictures.
class QtMediaThumbnailsChannel final : public MediaThumbnailsChannel {
public:
    // parent: the window the dialog belongs to (may be null).
    explicit QtMediaThumbnailsChannel(QWidget *parent = nullptr);

    std::optional<QString> generateVideoThumbnail(const std::optional<QString> &videoPath,
                                                  const std::optional<QString> &outputPath) override;
    std::optional<QString> pickImageFile() override;

    // The dialog's filter: "png", "jpg", ... "heic", "heif".
    static QStringList pickableImageExtensions();

private:
    QPointer<QWidget> m_parent;
};

} // namespace tavix::host
