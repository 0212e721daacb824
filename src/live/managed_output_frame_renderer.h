#pragma once
// Pictures of what an output shows, without a window: a ManagedOutputScene
// or a single slide painted off-screen and read back as PNG or raw pixels.
// The NDI output asks for raw frames at its resolution, the remote control
// for PNG snapshots.
//
// The painted renderer keeps one surface of the last requested size (and the
// decoded pictures and video stills of its media), so a run of frames of one
// size costs a paint and a read-back, not new allocations. Frames are painted
// on black, so PNG snapshots are written opaque and for speed (see
// encodeOpaquePng).
//
// Threading: the UI thread.
#include "live/audience_layer_views.h"
#include "live/output_scene.h"
#include "slides/slide.h"

#include <QByteArray>
#include <QImage>
#include <QSizeF>

#include <optional>

namespace tavix::live {

enum class ManagedOutputFrameFormat { png, rgba8888, bgra8888 };

struct ManagedOutputFrame {
    int width = 0;
    int height = 0;
    // png: a whole PNG file; rgba8888/bgra8888: width × height × 4 bytes,
    // top row first, no padding (alpha premultiplied).
    QByteArray bytes;
    ManagedOutputFrameFormat format = ManagedOutputFrameFormat::png;

    bool operator==(const ManagedOutputFrame &) const = default;
};

// Exchanges bytes i and i + 2 of every whole group of four, in place; a
// trailing partial group stays as it is.
void swapRedBlueChannels(QByteArray &bytes);

// A whole PNG file (8-bit RGB, no alpha) of an opaque picture; alpha is
// dropped. Made for speed over size, since a snapshot is asked for while a
// show runs: every row takes the "sub" filter (no per-row filter search) and
// strips of rows are deflated at level 1 on the global thread pool, joined
// into one stream. A 1080p frame takes a few milliseconds where a general
// writer takes tens. Empty for a null picture or when compression fails.
QByteArray encodeOpaquePng(const QImage &image);

class ManagedOutputFrameRenderer {
public:
    static constexpr double kDefaultWidth = 1920.0;
    static constexpr double kDefaultHeight = 1080.0;

    virtual ~ManagedOutputFrameRenderer() = default;

    // Nothing for no scene. The frame has logicalSize's sides truncated to
    // whole pixels. With preferNativeVideoPaths videos are left to native
    // players: a slide's background video shows its colour, a media-layer
    // video a black box; without it their current picture is drawn.
    virtual std::optional<ManagedOutputFrame> renderSceneFrame(
        const std::optional<ManagedOutputScene> &scene, ManagedOutputFrameFormat format = ManagedOutputFrameFormat::png,
        QSizeF logicalSize = QSizeF(kDefaultWidth, kDefaultHeight), bool preferNativeVideoPaths = true) = 0;

    // Nothing for no slide; else a 1920 × 1080 PNG of the slide on black.
    virtual std::optional<ManagedOutputFrame> renderSlideFrame(const std::optional<slides::Slide> &slide) = 0;
};

class PaintedManagedOutputFrameRenderer final : public ManagedOutputFrameRenderer {
public:
    // services: where pictures and presence come from (null: the shared ones).
    explicit PaintedManagedOutputFrameRenderer(AudienceViewServices services = {});

    std::optional<ManagedOutputFrame> renderSceneFrame(const std::optional<ManagedOutputScene> &scene,
                                                       ManagedOutputFrameFormat format = ManagedOutputFrameFormat::png,
                                                       QSizeF logicalSize = QSizeF(kDefaultWidth, kDefaultHeight),
                                                       bool preferNativeVideoPaths = true) override;
    std::optional<ManagedOutputFrame> renderSlideFrame(const std::optional<slides::Slide> &slide) override;

    // How many scene surfaces were made so far (a new one per size change).
    int surfacesCreated() const { return m_surfacesCreated; }
    QSizeF surfaceLogicalSize() const { return m_surfaceSize; }

private:
    static std::optional<ManagedOutputFrame> readBack(const QImage &image, ManagedOutputFrameFormat format);

    AudienceViewServices m_services;
    QImage m_surface;
    QSizeF m_surfaceSize;
    int m_surfacesCreated = 0;
};

} // namespace tavix::live
