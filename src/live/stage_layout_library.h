#pragma once
// The named stage layouts of one library in their working form. They are
// stored as one StageDisplaySettings document: the layout on the stage is the
// root, the others ride in its otherLayouts, their order in layoutOrder.
// fromSettings turns such a root into a flat ordered list plus the id of the
// assigned layout, toSettings turns it back. A document with a single layout
// gets the three built-in layouts (one per preset) around it.
//
// Every operation returns a new library; the assigned layout is always held.
#include "live/stage_settings.h"

#include <QList>
#include <QString>

#include <optional>

namespace tavix::live {

// The built-in layout of a preset: named after it, id "layout-<preset>".
StageDisplaySettings builtInStageLayout(StageLayoutPreset preset);

class StageLayoutLibrary {
public:
    static StageLayoutLibrary fromSettings(const StageDisplaySettings &root);

    const QList<StageDisplaySettings> &layouts() const { return m_layouts; }
    const QString &assignedId() const { return m_assignedId; }
    const StageDisplaySettings &assigned() const;
    std::optional<StageDisplaySettings> byId(const QString &id) const;
    bool contains(const QString &id) const { return byId(id).has_value(); }

    // The root to store: the assigned layout carrying the others.
    StageDisplaySettings toSettings() const;
    StageLayoutLibrary replace(const StageDisplaySettings &layout) const;
    StageLayoutLibrary add(const StageDisplaySettings &layout) const;
    // Removing the assigned layout changes nothing.
    StageLayoutLibrary remove(const QString &id) const;
    // An unknown id changes nothing.
    StageLayoutLibrary assign(const QString &id) const;

private:
    QList<StageDisplaySettings> m_layouts;
    QString m_assignedId;
};

} // namespace tavix::live
