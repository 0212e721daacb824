#pragma once
// "tavix/main_window": what the program asks of the desktop about its main
// window: read and restore its placement, centre it at a size, give it an
// exact capture size, fade it, and switch launch mode.
//
// Placement text (stored in the general settings and handed back at the next
// start, so it is a persisted format): "x y w h|z0" or "x y w h|z1". The four
// numbers are the window's normal geometry in global screen coordinates (Qt's:
// origin top-left, y downwards), each followed by a blank; the flag says
// whether the window was maximised (the numbers are then the last normal
// geometry). Further numbers before "|" are tolerated and never read.
//
// Every method answers; none throws. A request that cannot be carried out
// answers false (or none). Arguments arrive as loosely typed values because the
// caller may send anything; the implementation validates them.
//
// Threading: UI thread only.
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

namespace tavix::host {

class MainWindowChannel {
public:
    virtual ~MainWindowChannel() = default;

    // The placement text; none in full screen or without a window.
    virtual std::optional<QString> getPlacement() = 0;
    // Argument: the placement text. True when applied; the window is not
    // touched when the text is malformed or would land off every screen.
    virtual bool applyPlacement(const QVariant &placement) = 0;
    // Argument: {"width": n, "height": n}. Sizes the window (clamped to its
    // screen's available area) and centres it there.
    virtual bool applyCentred(const QVariant &size) = 0;
    // Argument: {"width": n, "height": n}. Exact size at the top centre of the
    // screen, not clamped; true only when the window got exactly that size.
    virtual bool applyCaptureFrame(const QVariant &size) = 0;
    // Argument: a bare boolean; anything else is ignored.
    virtual void setLaunchMode(const QVariant &on) = 0;
    // Argument: {"opacity": 0..1, "durationMs": >= 0}. Replies true when the
    // animation has finished, false at once for a bad argument or no window.
    virtual void fade(const QVariant &request, std::function<void(bool)> reply) = 0;
};

struct DecodedPlacement {
    QString descriptor; // the text before the last "|", unchanged
    bool zoomed = false;
    QRectF frame;
};

struct FadeRequest {
    double opacity = 1.0;
    double durationSeconds = 0.0;
};

// Pure helpers behind the channel, testable without a window.
namespace MainWindowGeometry {
std::optional<DecodedPlacement> decode(const QString &placement);
// True when some screen area overlaps the frame by at least 160 x 120.
bool placementVisible(const QRectF &frame, const QList<QRectF> &screens);
std::optional<QSizeF> centredSize(const QVariant &argument);
std::optional<FadeRequest> fade(const QVariant &argument);
// The placement text for a normal geometry and maximised flag.
QString encode(const QRect &normalGeometry, bool zoomed);
} // namespace MainWindowGeometry

} // namespace tavix::host
