#pragma once
// Which slide of which deck the slide editor has open, and the launch
// arguments of an editor (used directly by the main window; nothing reads
// their JSON back).
#include "core/json.h"

#include <QString>

namespace tavix::slides {

struct SlideEditorSession {
    QString deckId;
    QString slideId;

    // Both ids non-blank after trimming.
    bool isValid() const { return !deckId.trimmed().isEmpty() && !slideId.trimmed().isEmpty(); }
    bool operator==(const SlideEditorSession &) const = default;
};

struct SlideEditorWindowArgs {
    QString mainWindowId;
    QString deckId;
    QString slideId;

    OJson toJson() const
    {
        OJson j = OJson::object();
        j["type"] = "slide-editor";
        j["mainWindowId"] = mainWindowId.toStdString();
        j["deckId"] = deckId.toStdString();
        j["slideId"] = slideId.toStdString();
        return j;
    }
    bool operator==(const SlideEditorWindowArgs &) const = default;
};

} // namespace tavix::slides
