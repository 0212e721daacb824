#pragma once
// The screen enumeration facility the display list is read from. The real
// one wraps QGuiApplication::screens() (QtScreenSource); tests pass a fake
// that answers late, fails or never answers.
//
// Answers arrive through callbacks, possibly after the call returns; a source
// calls each callback at most once, on the UI thread. screensChanged() fires
// for every screen event: connected, disconnected, moved or changed.
#include <QList>
#include <QObject>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <functional>
#include <optional>

namespace tavix::live {

// One display as the facility reports it. Size and position are logical units.
struct ScreenDescriptor {
    QString id;
    std::optional<QString> name;
    QSizeF size;
    std::optional<QPointF> visiblePosition;
    std::optional<QSizeF> visibleSize;
    std::optional<double> scaleFactor;
    bool operator==(const ScreenDescriptor &) const = default;
};

class ScreenSource : public QObject {
    Q_OBJECT
public:
    using DisplaysReply = std::function<void(bool ok, const QList<ScreenDescriptor> &displays)>;
    using PrimaryReply = std::function<void(bool ok, const std::optional<QString> &primaryId)>;

    using QObject::QObject;

    virtual void listDisplays(DisplaysReply reply) = 0;
    virtual void primaryDisplay(PrimaryReply reply) = 0;
    // The display that holds the operator's main window, when known. The
    // audience output never defaults onto it.
    virtual std::optional<QString> hostDisplayId() const { return std::nullopt; }

signals:
    void screensChanged();
};

// Calls one callback, with no argument, for every screen event of a source.
// Stops when it is destroyed or the source goes away.
class OutputScreenChangeListener : public QObject {
public:
    OutputScreenChangeListener(ScreenSource &source, std::function<void()> callback, QObject *parent = nullptr)
        : QObject(parent)
    {
        connect(&source, &ScreenSource::screensChanged, this, [cb = std::move(callback)] { cb(); });
    }
};

} // namespace tavix::live
