/*
 * Builds and edits the ordered list of named stage layouts that one StageDisplaySettings root
 * stores. fromSettings flattens the root and its otherLayouts into one list ordered by
 * layoutOrder, and toSettings rebuilds such a root around the assigned layout. The edits copy the
 * library and return the copy, so an instance never changes after fromSettings.
 */
#include "live/stage_layout_library.h"

#include <QHash>

namespace tavix::live {

namespace {

StageDisplaySettings named(StageDisplaySettings s)
{
    // The display name is written into layoutName, so a layout named by its preset keeps that name
    // once it is stored.
    if (!s.layoutName)
        s.layoutName = s.displayName();
    return s;
}

} // namespace

StageDisplaySettings builtInStageLayout(StageLayoutPreset preset)
{
    StageDisplaySettings s; // every default but the preset, name and id
    s.layoutPreset = preset;
    // Revision 2 keeps readOne in stage_settings.cpp from resetting the layout when it is read
    // back.
    s.layoutRevision = 2;
    s.layoutName = s.displayName();
    s.layoutId = QStringLiteral("layout-") + stageLayoutPresetName(preset);
    return s;
}

StageLayoutLibrary StageLayoutLibrary::fromSettings(const StageDisplaySettings &root)
{
    StageLayoutLibrary lib;
    const StageDisplaySettings current = named(root.flattened());
    lib.m_assignedId = current.layoutId;
    // A root with no other layouts and no order is a single-layout document. The current layout
    // takes its own preset's place among the three built-ins.
    if (root.otherLayouts.isEmpty() && root.layoutOrder.isEmpty()) {
        for (StageLayoutPreset p :
             {StageLayoutPreset::presenter, StageLayoutPreset::currentNext, StageLayoutPreset::currentOnly}) {
            if (p == current.layoutPreset) {
                lib.m_layouts.append(current);
                continue;
            }
            StageDisplaySettings builtIn = builtInStageLayout(p);
            // A built-in whose id matches the current layout's id is given a "-2" suffix, so the
            // ids stay distinct. Example: a presenter layout with id "layout-currentNext" makes
            // the built-in "layout-currentNext-2".
            if (builtIn.layoutId == current.layoutId)
                builtIn.layoutId += QStringLiteral("-2");
            lib.m_layouts.append(builtIn);
        }
        return lib;
    }
    QList<QString> insertion;
    QHash<QString, StageDisplaySettings> byId;
    const auto put = [&](const StageDisplaySettings &s) {
        // An id keeps the position where it was first seen. A later layout with the same id
        // replaces the earlier one's contents.
        if (!byId.contains(s.layoutId))
            insertion.append(s.layoutId);
        byId.insert(s.layoutId, s);
    };
    put(current);
    for (const StageDisplaySettings &o : root.otherLayouts)
        put(named(o.flattened()));
    for (const QString &id : root.layoutOrder) {
        auto it = byId.find(id);
        // Unknown ids in layoutOrder are skipped. Erasing each taken layout means an id listed
        // twice is used once, and the layouts not listed follow in insertion order.
        if (it == byId.end())
            continue;
        lib.m_layouts.append(*it);
        byId.erase(it);
    }
    for (const QString &id : insertion)
        if (auto it = byId.find(id); it != byId.end())
            lib.m_layouts.append(*it);
    return lib;
}

const StageDisplaySettings &StageLayoutLibrary::assigned() const
{
    for (const StageDisplaySettings &s : m_layouts)
        if (s.layoutId == m_assignedId)
            return s;
    // Every operation keeps the assigned layout; only a default-made library
    // has none.
    static const StageDisplaySettings fallback;
    return fallback;
}

std::optional<StageDisplaySettings> StageLayoutLibrary::byId(const QString &id) const
{
    for (const StageDisplaySettings &s : m_layouts)
        if (s.layoutId == id)
            return s;
    return std::nullopt;
}

StageDisplaySettings StageLayoutLibrary::toSettings() const
{
    // The assigned layout is listed in layoutOrder like the others but is left out of
    // otherLayouts, because it is the root itself.
    StageDisplaySettings root = assigned().flattened();
    for (const StageDisplaySettings &s : m_layouts) {
        root.layoutOrder.append(s.layoutId);
        if (s.layoutId != m_assignedId)
            root.otherLayouts.append(s);
    }
    return root;
}

StageLayoutLibrary StageLayoutLibrary::replace(const StageDisplaySettings &layout) const
{
    StageLayoutLibrary lib = *this;
    const StageDisplaySettings flat = layout.flattened();
    // A layout with an unknown id leaves the library unchanged.
    for (StageDisplaySettings &s : lib.m_layouts)
        if (s.layoutId == layout.layoutId)
            s = flat;
    return lib;
}

StageLayoutLibrary StageLayoutLibrary::add(const StageDisplaySettings &layout) const
{
    StageLayoutLibrary lib = *this;
    // The id is appended without any check against the ids already in the library.
    lib.m_layouts.append(layout.flattened());
    return lib;
}

StageLayoutLibrary StageLayoutLibrary::remove(const QString &id) const
{
    if (id == m_assignedId)
        return *this;
    StageLayoutLibrary lib = *this;
    lib.m_layouts.removeIf([&](const StageDisplaySettings &s) { return s.layoutId == id; });
    return lib;
}

StageLayoutLibrary StageLayoutLibrary::assign(const QString &id) const
{
    if (!contains(id))
        return *this;
    StageLayoutLibrary lib = *this;
    lib.m_assignedId = id;
    return lib;
}

} // namespace tavix::live
