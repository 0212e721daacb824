#pragma once
// The screen source over QGuiApplication::screens().
//
// Qt gives no stable display id, so one is built from what the display says
// of itself: "<name>|<manufacturer>|<model>|<serial>" (each part trimmed, empty
// when unknown). The connector name keeps two identical monitors apart; when
// two screens still produce one id (two screens reporting one name and no
// serial) the later ones get "#2", "#3" in listing order, so ids are unique
// within one listing. Saved choices are matched by id, then by name and
// resolution (DisplayAssignmentPreferencesService).
//
// Answers are given at once, inside the call. Threading: UI thread only.
#include "live/screen_source.h"

#include <QPointer>
#include <QWindow>

class QScreen;

namespace tavix::live {

// The parts of a screen's identity, as QScreen reports them.
struct ScreenIdentity {
    QString name;
    QString manufacturer;
    QString model;
    QString serialNumber;
};

// "<name>|<manufacturer>|<model>|<serial>", parts trimmed.
QString stableDisplayId(const ScreenIdentity &identity);
// The ids of a listing in order, later duplicates suffixed "#2", "#3", ...
QStringList uniqueDisplayIds(const QList<ScreenIdentity> &identities);
// What the operator is shown as the display's name: "<manufacturer> <model>"
// when the display names its model, else the connector name.
QString screenOperatorName(const ScreenIdentity &identity);

class QtScreenSource final : public ScreenSource {
    Q_OBJECT
public:
    explicit QtScreenSource(QObject *parent = nullptr);

    void listDisplays(DisplaysReply reply) override;
    void primaryDisplay(PrimaryReply reply) override;
    std::optional<QString> hostDisplayId() const override;

    // The operator's main window, whose display the audience never defaults to.
    void setHostWindow(QWindow *window) { m_hostWindow = window; }

    // The current listing, with the ids above.
    QList<ScreenDescriptor> currentDisplays() const;

private:
    void watchScreen(QScreen *screen);
    std::optional<QString> idOf(const QScreen *screen) const;

    QPointer<QWindow> m_hostWindow;
};

} // namespace tavix::live
