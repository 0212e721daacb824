#pragma once
// What the audience window's diagnostics overlay shows: nine status lines
// (output, scene, background, source, video settings and the sync figures)
// and the card's data (title, display, renderer, frame figures, the layers
// on screen). Stage windows never show it.
//
// This build draws everything itself: there is no native engine or native
// video player yet, so their figures read as off, "-" or "waiting".
#include "output/configure_reader.h"
#include "output/native_projection_sync.h"

#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <optional>

namespace tavix::output {

struct AudienceDiagnosticsData {
    QString shortcutLabel;
    QString title;
    QString subtitle;
    QString renderer;
    std::optional<double> framesPerSecond;
    std::optional<int> droppedFrames;
    bool messagesShowing = false;
    bool slideShowing = false;
    bool mediaShowing = false;
    bool blackout = false;
    bool operator==(const AudienceDiagnosticsData &) const = default;
};

// The card's data. stats: the native engine's figures ("fps",
// "droppedFrames"), read only while the engine is on.
AudienceDiagnosticsData audienceDiagnosticsDataFor(bool hasAnnouncement, const QVariantMap &stats, bool mediaShowing,
                                                   bool messagesShowing, bool nativeEngineOn, const QString &screenName,
                                                   double width, double height, bool slidesLayerActive,
                                                   const QString &slideId, const QString &shortcutLabel);

// What the lines are made from beyond the configure.
struct AudienceDiagnosticsInputs {
    double width = 0;
    double height = 0;
    NativeProjectionSnapshot projection;
    QVariantMap engineStats; // empty: no engine figures
    bool nativeEngineOn = false;
    bool nativeVideoAvailable = false;
};

// The nine lines, in order.
QStringList audienceDiagnosticsLines(const OutputConfigure &configure, const AudienceDiagnosticsInputs &inputs);

struct AudienceDiagnosticsOverlayData {
    QStringList lines;
    AudienceDiagnosticsData card;
    bool operator==(const AudienceDiagnosticsOverlayData &) const = default;
};

// None unless diagnostics are on and the role is audience.
std::optional<AudienceDiagnosticsOverlayData> buildAudienceDiagnosticsOverlay(live::ManagedOutputRole role,
                                                                              const OutputConfigure &configure,
                                                                              const AudienceDiagnosticsInputs &inputs);

} // namespace tavix::output
