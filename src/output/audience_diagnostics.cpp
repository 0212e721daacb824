/*
 * Turns an output's configure and the live engine figures into what the audience diagnostics
 * overlay shows: a summary card and nine text lines. buildAudienceDiagnosticsOverlay is the gate.
 * It returns nothing unless diagnostics are enabled and the role is audience; otherwise it feeds
 * the same configure and inputs to audienceDiagnosticsLines and audienceDiagnosticsDataFor. The
 * helpers in the unnamed namespace turn missing, non-finite or blank values into "-" so those
 * fields read as absent rather than as garbage.
 */
#include "output/audience_diagnostics.h"

#include <cmath>

namespace tavix::output {

namespace {

// Rounds each side to the nearest whole pixel, so 1919.6 by 1080.4 gives "1920x1080"; a zero,
// negative, NaN or infinite side gives "-".
QString sizeText(double w, double h)
{
    if (!(std::isfinite(w) && std::isfinite(h) && w > 0 && h > 0))
        return QStringLiteral("-");
    return QStringLiteral("%1x%2").arg(std::llround(w)).arg(std::llround(h));
}

// Reads one engine figure. A missing key gives an invalid QVariant, and text that doesn't parse or
// a NaN or infinite number also yields nullopt, so callers treat absent and unusable alike; a
// string such as "59.9" still converts.
std::optional<double> number(const QVariantMap &stats, const char *key)
{
    const QVariant v = stats.value(QString::fromLatin1(key));
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!v.isValid() || !ok || !std::isfinite(d))
        return std::nullopt;
    return d;
}

// 59.94 shows as "59.9", and no value shows as "-".
QString oneDecimal(const std::optional<double> &v)
{
    return v ? QString::number(*v, 'f', 1) : QStringLiteral("-");
}

// Backslashes are folded to slashes first so Windows paths split too: "C:\media\loop.mp4" gives
// "loop.mp4". A path with no separator comes back whole, because lastIndexOf returns -1 and mid(0)
// keeps everything.
QString fileNameOf(const QString &path)
{
    if (path.trimmed().isEmpty())
        return QStringLiteral("-");
    QString p = path;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return p.mid(p.lastIndexOf(QLatin1Char('/')) + 1);
}

} // namespace

AudienceDiagnosticsData audienceDiagnosticsDataFor(bool hasAnnouncement, const QVariantMap &stats, bool mediaShowing,
                                                   bool messagesShowing, bool nativeEngineOn, const QString &screenName,
                                                   double width, double height, bool slidesLayerActive,
                                                   const QString &slideId, const QString &shortcutLabel)
{
    AudienceDiagnosticsData d;
    d.shortcutLabel = shortcutLabel;
    d.title = QStringLiteral("Audience");
    // The subtitle is the trimmed screen name and the rounded size joined with " · ", e.g. "Main ·
    // 1920×1080"; either part drops out when blank or not positive, and with both missing the
    // subtitle is empty.
    QStringList parts;
    if (!screenName.trimmed().isEmpty())
        parts.append(screenName.trimmed());
    if (width > 0 && height > 0)
        parts.append(QStringLiteral("%1×%2").arg(std::llround(width)).arg(std::llround(height)));
    d.subtitle = parts.join(QStringLiteral(" · "));
    // This build draws every picture itself when the engine is off.
    d.renderer = nativeEngineOn ? QStringLiteral("Native engine") : QStringLiteral("Drawn");
    // Frame figures stay unset while the engine is off, even if stats holds them; dropped frames
    // are rounded to an int, so 3.6 becomes 4.
    if (nativeEngineOn) {
        d.framesPerSecond = number(stats, "fps");
        if (const auto dropped = number(stats, "droppedFrames"))
            d.droppedFrames = int(std::llround(*dropped));
    }
    // A slide id beginning "black_" marks blackout. slideShowing needs the slides layer active
    // with no announcement and no blackout.
    const bool black = slideId.startsWith(QLatin1String("black_"));
    d.messagesShowing = messagesShowing;
    d.mediaShowing = mediaShowing;
    d.slideShowing = slidesLayerActive && !hasAnnouncement && !black;
    d.blackout = black;
    return d;
}

QStringList audienceDiagnosticsLines(const OutputConfigure &c, const AudienceDiagnosticsInputs &in)
{
    const QString size = sizeText(in.width, in.height);
    // An empty screen name falls back to "Audience"; unlike the card subtitle, the name is not
    // trimmed here.
    const QString screen = c.screenName.isEmpty() ? QStringLiteral("Audience") : c.screenName;
    const auto fps = number(in.engineStats, "fps");
    const auto avg = number(in.engineStats, "avgFrameMs");
    const auto dropped = number(in.engineStats, "droppedFrames");
    // Without a projection packet the scene path reads "unknown".
    const QString realization = in.projection.packet
                                    ? audienceRenderRealizationPathName(in.projection.packet->realizationPath)
                                    : QStringLiteral("unknown");
    const QString background = c.slide ? c.slide->background.videoPath.value_or(QString()).trimmed() : QString();
    const bool hasSlide = c.slide.has_value();
    QStringList lines;
    lines << QStringLiteral("Tavix projector diagnostics");
    // Both %2 markers take the size, so a 1920x1080 output reads "Output: Audience  1920x1080
    // logical  @ 1.00x -> 1920x1080 px".
    lines << QStringLiteral("Output: %1  %2 logical  @ 1.00x -> %2 px").arg(screen, size);
    lines << QStringLiteral("Scene: %1  nativeEngine=%2  engineFps=%3  avg=%4ms  dropped=%5")
                 .arg(realization, in.nativeEngineOn ? QStringLiteral("on") : QStringLiteral("off"), oneDecimal(fps),
                      oneDecimal(avg), dropped ? QString::number(std::llround(*dropped)) : QStringLiteral("-"));
    lines << QStringLiteral("Background: %1  nativeVideo=%2  used=no")
                 .arg(audienceVideoRenderPathName(in.projection.backgroundDecision.renderPath),
                      in.nativeVideoAvailable ? QStringLiteral("on") : QStringLiteral("off"));
    lines << QStringLiteral("Source: ") + fileNameOf(background);
    lines << QStringLiteral("Source media: waiting for metadata");
    // Without a slide the settings line keeps the same layout with placeholder values, so the list
    // always holds nine lines.
    if (hasSlide) {
        const slides::SlideBackground &b = c.slide->background;
        lines << QStringLiteral("Video settings: fit=%1  loop=%2  autoplay=%3  volume=%4")
                     .arg(slides::slideBackgroundImageFitName(b.videoFit),
                          b.videoLoop ? QStringLiteral("yes") : QStringLiteral("no"),
                          b.videoAutoplay ? QStringLiteral("yes") : QStringLiteral("no"),
                          QString::number(b.videoVolume, 'f', 2));
    } else {
        lines << QStringLiteral("Video settings: fit=-  loop=no  autoplay=no  volume=-");
    }
    lines << QStringLiteral("Native video sync: active=0  prewarmed=0  bindings=0  sync=0ms");
    lines << QStringLiteral("Native engine sync: scene=-  apply=0ms  resize=0ms  preload=0ms");
    return lines;
}

std::optional<AudienceDiagnosticsOverlayData> buildAudienceDiagnosticsOverlay(live::ManagedOutputRole role,
                                                                              const OutputConfigure &c,
                                                                              const AudienceDiagnosticsInputs &in)
{
    if (!c.diagnosticsEnabled || role != live::ManagedOutputRole::audience)
        return std::nullopt;
    // Messages count as showing when a message layer was parsed, or when the overlay flag is on
    // with non-blank text.
    const bool messages = c.messageLayer.has_value() || (c.overlayVisible && !c.overlayMessage.trimmed().isEmpty());
    AudienceDiagnosticsOverlayData d;
    d.lines = audienceDiagnosticsLines(c, in);
    // With no slide an empty id is passed, which cannot start with "black_", so blackout stays
    // false.
    d.card = audienceDiagnosticsDataFor(c.announcementLayer.has_value(), in.engineStats, c.mediaLayer.has_value(),
                                        messages, in.nativeEngineOn, c.screenName, in.width, in.height,
                                        c.slidesLayerActive, c.slide ? c.slide->id : QString(), c.diagnosticsShortcut);
    return d;
}

} // namespace tavix::output
