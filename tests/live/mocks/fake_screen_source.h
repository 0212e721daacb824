/*
 * Fakes the screen source with a mode for each of its two queries: answer replies at once with the
 * stored fields, fail replies with false and no data, and hold keeps the reply in heldList or
 * heldPrimary for the test to call later, or never. The host display id is read straight from
 * host.
 */
#pragma once
// A screen source that answers when the test says so: at once, later, with a
// failure, or never.
#include "live/screen_source.h"

namespace tavix::live::test {

class FakeScreenSource final : public ScreenSource {
public:
    enum class Mode { answer, fail, hold };

    QList<ScreenDescriptor> displays;
    std::optional<QString> primary;
    std::optional<QString> host;
    Mode listMode = Mode::answer;
    Mode primaryMode = Mode::answer;
    DisplaysReply heldList;
    PrimaryReply heldPrimary;

    void listDisplays(DisplaysReply reply) override
    {
        if (listMode == Mode::answer)
            reply(true, displays);
        else if (listMode == Mode::fail)
            reply(false, {});
        else
            heldList = std::move(reply);
    }
    void primaryDisplay(PrimaryReply reply) override
    {
        if (primaryMode == Mode::answer)
            reply(true, primary);
        else if (primaryMode == Mode::fail)
            reply(false, std::nullopt);
        else
            heldPrimary = std::move(reply);
    }
    std::optional<QString> hostDisplayId() const override { return host; }

    // Raises screensChanged the way a screen change would.
    void emitChanged() { emit screensChanged(); }
};

// Builds a descriptor of 1920 × 1080 at scale 1.0 unless told otherwise, with no visible position
// by default.
inline ScreenDescriptor screen(const QString &id, const std::optional<QString> &name = std::nullopt,
                               double width = 1920, double height = 1080, std::optional<double> scale = 1.0,
                               std::optional<QPointF> pos = std::nullopt)
{
    ScreenDescriptor d;
    d.id = id;
    d.name = name;
    d.size = QSizeF(width, height);
    d.visiblePosition = pos;
    d.scaleFactor = scale;
    return d;
}

} // namespace tavix::live::test
