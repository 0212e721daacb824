/*
 * Builds rv.data protobuf messages in memory and turns them into bytes for the ProPresenter 7
 * readers. A test adds cues with addCue, then reaches the first action's base slide through baseOf
 * to stack elements. It can also add actions, media and cue groups to a cue or presentation.
 * encode serialises the finished message for a reader, while sharedData and readAll load the
 * sample files instead.
 */
#pragma once
// Small rv.data documents built in code, for the cases the sample files do
// not show. Only tests encode; the program never does.
#include "qt_printers.h"
#include "schema/rvdata.pb.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <string>

namespace pp7test {

inline QString sharedData(const QString &relative)
{
    // TAVIX_SHARED_DATA_DIR must expand to a string literal, since it is joined to "/" by literal
    // concatenation at compile time.
    return QStringLiteral(TAVIX_SHARED_DATA_DIR "/") + relative;
}

inline QByteArray readAll(const QString &path)
{
    QFile f(path);
    // A file that cannot be opened yields an empty array, so a missing sample shows up as empty
    // input to the reader rather than as an error here.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

inline QByteArray encode(const google::protobuf::MessageLite &message)
{
    const std::string bytes = message.SerializeAsString();
    return QByteArray(bytes.data(), qsizetype(bytes.size()));
}

inline std::string rtf(const std::string &body)
{
    // Font 0 is HelveticaNeue and colour-table entry 1 is white; \fs100 sets the size in
    // half-points and \cf1 picks white. The text tests expect exactly this font and colour. body
    // is pasted in raw, so RTF control words inside it, such as \b, take effect.
    return "{\\rtf1\\ansi{\\fonttbl\\f0\\fnil "
           "HelveticaNeue;}{\\colortbl;\\red255\\green255\\blue255;}\\f0\\fs100\\cf1 " +
           body + "}";
}

// A cue whose first action shows a presentation slide of the given size.
inline rv::data::Cue *addCue(rv::data::Presentation &p, const std::string &id, double width = 0, double height = 0)
{
    rv::data::Cue *cue = p.add_cues();
    cue->mutable_uuid()->set_string(id);
    cue->set_isenabled(true);
    rv::data::Action *action = cue->add_actions();
    action->set_type(rv::data::Action_ActionType_ACTION_TYPE_PRESENTATION_SLIDE);
    rv::data::Slide *base = action->mutable_slide()->mutable_presentation()->mutable_baseslide();
    // A size is written only when one side is positive, so addCue(p, id) leaves the slide with no
    // size at all.
    if (width > 0 || height > 0) {
        base->mutable_size()->set_width(width);
        base->mutable_size()->set_height(height);
    }
    return cue;
}

inline rv::data::Slide *baseOf(rv::data::Cue *cue)
{
    // Relies on addCue having made action 0 the slide action.
    return cue->mutable_actions(0)->mutable_slide()->mutable_presentation()->mutable_baseslide();
}

inline rv::data::Graphics_Element *addElement(rv::data::Cue *cue, double x, double y, double w, double h)
{
    rv::data::Graphics_Element *e = baseOf(cue)->add_elements()->mutable_element();
    e->mutable_bounds()->mutable_origin()->set_x(x);
    e->mutable_bounds()->mutable_origin()->set_y(y);
    e->mutable_bounds()->mutable_size()->set_width(w);
    e->mutable_bounds()->mutable_size()->set_height(h);
    return e;
}

inline rv::data::Action *addAction(rv::data::Cue *cue, rv::data::Action_ActionType type)
{
    rv::data::Action *action = cue->add_actions();
    action->set_type(type);
    return action;
}

inline rv::data::Action *addMedia(rv::data::Cue *cue, const std::string &url, int layer, bool video)
{
    rv::data::Action *action = addAction(cue, rv::data::Action_ActionType_ACTION_TYPE_MEDIA);
    rv::data::Media *media = action->mutable_media()->mutable_element();
    media->mutable_url()->set_absolutestring(url);
    // Creating an empty video or image message is enough to mark which kind the media is.
    if (video)
        media->mutable_video();
    else
        media->mutable_image();
    // layer is a plain int, so tests can pass 0 for an unset layer.
    action->mutable_media()->set_layertype(static_cast<rv::data::Action_LayerType>(layer));
    return action;
}

inline void addGroup(rv::data::Presentation &p, const std::string &id, const std::string &name,
                     std::initializer_list<std::string> cues)
{
    rv::data::Presentation_CueGroup *g = p.add_cuegroups();
    g->mutable_group()->mutable_uuid()->set_string(id);
    g->mutable_group()->set_name(name);
    // Ids are not checked against the presentation's cues, so a group may name a cue that does not
    // exist.
    for (const std::string &c : cues)
        g->add_cueidentifiers()->set_string(c);
}

} // namespace pp7test
