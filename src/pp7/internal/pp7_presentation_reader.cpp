// The presentation reader walks one decoded rv.data Presentation:
//
//   groups    -> slide order (grouped cues first, group by group, then the
//                cues no group names, in stored order)
//   cues      -> slides; a background picture or video set by one cue is
//                carried to the following ones until a clear action
//   elements  -> boxes (fill, stroke, picture fill) and text, back to front
//
// NOTE: the writers of this format leave out a scalar at its default, so an
// alpha or an opacity of 0 means "not given" and reads as 1.
#include "pp7/internal/pp7_decode.h"
#include "pp7/pp7_readers.h"
#include "schema/rvdata.pb.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <cmath>
#include <numbers>

namespace tavix::pp7 {

using namespace rv::data;

namespace internal {

quint32 argbOf(const Color &color)
{
    // A NaN channel becomes 0 before clamping, so a corrupt float still packs as a byte in 0..255.
    const auto channel = [](float value) {
        const double v = std::isnan(value) ? 0.0 : std::clamp(double(value), 0.0, 1.0);
        return quint32(std::round(v * 255.0));
    };
    const float alpha = color.alpha() == 0.0f ? 1.0f : color.alpha();
    // Alpha goes in the top byte, then red, green and blue, so the result is the ARGB order that
    // callers mask with 0x00FFFFFF and shift by 24.
    return channel(alpha) << 24 | channel(color.red()) << 16 | channel(color.green()) << 8 | channel(color.blue());
}

// Fields stay unset unless the URL carries them. The local path takes priority over the top-level
// relative path, and a volume name is read only from the macOS external part.
PpMediaRef mediaRefOf(const URL &url)
{
    PpMediaRef ref;
    if (!url.absolutestring().empty())
        ref.absoluteUrl = QString::fromStdString(url.absolutestring());
    if (url.has_local()) {
        // The root is the raw enumeration number, not passed through declaredOrZero, so an
        // undeclared root is kept as it is.
        ref.root = int(url.local().root());
        if (!url.local().path().empty())
            ref.relativePath = QString::fromStdString(url.local().path());
    }
    // Fallback only: an empty local path, or no local part at all, lets the top-level relative
    // path fill relativePath.
    if (!ref.relativePath && !url.relativepath().empty())
        ref.relativePath = QString::fromStdString(url.relativepath());
    if (url.has_external() && url.external().has_macos())
        ref.volumeName = QString::fromStdString(url.external().macos().volumename());
    return ref;
}

// Example failure text: "malformed or truncated rv.data.Presentation data, 12 bytes"; callers wrap
// it in their own PpFormatException message.
bool decodeMessage(google::protobuf::MessageLite &message, const QByteArray &bytes, QString *error)
{
    if (message.ParseFromArray(bytes.constData(), int(bytes.size())))
        return true;
    // The error pointer may be null when the caller only wants the boolean.
    if (error) {
        *error = QStringLiteral("malformed or truncated %1 data, %2 bytes")
                     .arg(QString::fromStdString(message.GetTypeName()))
                     .arg(bytes.size());
    }
    return false;
}

} // namespace internal

using internal::argbOf;
using internal::declaredOrZero;
using internal::mediaRefOf;

// Matching is by case-insensitive substring, and the first rule that hits wins. "Push Dissolve" is
// a dissolve, and an unknown name such as "Cube" is a cut at duration 0 and a fade otherwise.
PpTransition transitionOf(const QString &effectName, double duration)
{
    const QString name = effectName.toLower();
    QString kind;
    if (name.contains(QLatin1String("dissolve")))
        kind = QStringLiteral("dissolve");
    else if (name.contains(QLatin1String("push")) || name.contains(QLatin1String("slide")) ||
             name.contains(QLatin1String("wipe")))
        kind = QStringLiteral("push");
    else if (name.contains(QLatin1String("cut")))
        kind = QStringLiteral("cut");
    else
        kind = duration <= 0 ? QStringLiteral("cut") : QStringLiteral("fade");
    return PpTransition{kind, duration};
}

namespace {

QString str(const std::string &s)
{
    return QString::fromStdString(s);
}

// Undeclared numbers collapse to 0 here, so the switch in readSlide and actionTypeDetail only see
// declared action types.
int actionType(const Action &action)
{
    return declaredOrZero(action.type(), Action_ActionType_IsValid);
}

// "ACTION_TYPE_STAGE_LAYOUT" -> "stage_layout"
QString actionTypeDetail(int type)
{
    // "ACTION_TYPE_" is 12 characters, so mid(12) leaves the bare suffix that is then lowercased.
    QString name = str(Action_ActionType_Name(Action_ActionType(type)));
    if (name.startsWith(QLatin1String("ACTION_TYPE_")))
        name = name.mid(12);
    return name.toLower();
}

// Holds a reference to the decoded Presentation, which must outlive the reader. The cue map and
// warnings are only ever added to, so read() is meant to run once per reader.
class PresentationReader {
public:
    explicit PresentationReader(const Presentation &p) : m_p(p), m_name(str(p.name())) {}

    PpPresentation read()
    {
        PpPresentation out;
        // The uuid map must be built before readGroups, which drops cue ids it cannot find. With
        // duplicate uuids, the later cue wins.
        for (const Cue &cue : m_p.cues())
            m_cues.insert(str(cue.uuid().string()), &cue);
        out.groups = readGroups();
        // findSize has to run before any slide is read, because readElement divides every bounds
        // value by m_width and m_height.
        const QList<const Cue *> ordered = orderCues(out.groups);
        findSize(ordered);
        out.width = m_width;
        out.height = m_height;
        // One carried background threads through every slide in slide order, which is how a
        // background set by one cue reaches the following ones.
        std::optional<PpBackground> carried;
        for (const Cue *cue : ordered)
            out.slides.append(readSlide(*cue, carried));

        const bool scripture = m_p.has_biblereference() && !m_p.biblereference().bookname().empty();
        if (scripture) {
            // A scripture presentation is still read in full; the warning only records the
            // translation name for the caller.
            m_warnings.append(PpWarning{PpWarningKind::bibleText, m_name, str(m_p.biblereference().translationname())});
        }
        const Presentation_CCLI &ccli = m_p.ccli();
        // Year and song number 0 are the format's "not given" and become empty strings rather than
        // "0".
        const auto number = [](quint32 v) { return v == 0 ? QString() : QString::number(v); };
        out.ccli = PpCcli{str(ccli.author()),    str(ccli.artistcredits()),    str(ccli.songtitle()),
                          str(ccli.publisher()), number(ccli.copyrightyear()), number(ccli.songnumber())};
        int namedGroups = 0;
        for (const PpGroup &g : out.groups)
            namedGroups += ppIsBlank(g.name) ? 0 : 1;
        // Scripture wins over song. Example: no CCLI title, song number 0 and groups "Verse 1" and
        // "Chorus" make a song, while a single named group makes other.
        if (scripture)
            out.kind = PpKind::scripture;
        else if (!ccli.songtitle().empty() || ccli.songnumber() != 0 || namedGroups >= 2)
            out.kind = PpKind::song;
        else
            out.kind = PpKind::other;
        // An empty selected-arrangement uuid leaves selectedArrangementId unset instead of storing
        // an empty id.
        if (!m_p.selectedarrangement().string().empty())
            out.selectedArrangementId = str(m_p.selectedarrangement().string());
        for (const Presentation_Arrangement &a : m_p.arrangements()) {
            PpArrangement arrangement{str(a.uuid().string()), str(a.name()), {}};
            // Group ids are copied as stored, without checking them against the groups read above.
            for (const UUID &id : a.groupidentifiers())
                arrangement.groupIds.append(str(id.string()));
            out.arrangements.append(arrangement);
        }
        if (m_p.has_transition())
            out.transition = transitionOf(str(m_p.transition().effect().name()), m_p.transition().duration());
        out.format = PpFormat::pp7;
        out.id = str(m_p.uuid().string());
        out.name = m_name;
        out.warnings = m_warnings;
        return out;
    }

private:
    // Each group keeps only cue ids that exist in the presentation, so a group whose cues are all
    // missing is still returned, with no slides. A group without a color gets the fixed grey
    // 0xFF5B6475.
    QList<PpGroup> readGroups()
    {
        QList<PpGroup> groups;
        for (const Presentation_CueGroup &cg : m_p.cuegroups()) {
            PpGroup g;
            g.id = str(cg.group().uuid().string());
            g.name = str(cg.group().name());
            g.colorArgb = cg.group().has_color() ? argbOf(cg.group().color()) : 0xFF5B6475u;
            for (const UUID &id : cg.cueidentifiers()) {
                const QString cueId = str(id.string());
                if (m_cues.contains(cueId))
                    g.slideIds.append(cueId);
            }
            groups.append(g);
        }
        return groups;
    }

    // A cue listed in two groups is appended twice, so it yields two slides. m_cues.value never
    // returns null here, because readGroups already filtered the ids.
    QList<const Cue *> orderCues(const QList<PpGroup> &groups) const
    {
        QList<const Cue *> ordered;
        QSet<QString> grouped;
        for (const PpGroup &g : groups) {
            for (const QString &id : g.slideIds) {
                grouped.insert(id);
                ordered.append(m_cues.value(id));
            }
        }
        // Cues that no group names follow the grouped ones, in the order they are stored.
        for (const Cue &cue : m_p.cues()) {
            if (!grouped.contains(str(cue.uuid().string())))
                ordered.append(&cue);
        }
        return ordered;
    }

    // Looks at any action carrying a presentation slide, whatever its action type, whereas
    // readSlide only takes one from PRESENTATION_SLIDE actions.
    static const PresentationSlide *slideOf(const Cue &cue)
    {
        for (const Action &action : cue.actions()) {
            if (action.has_slide() && action.slide().has_presentation())
                return &action.slide().presentation();
        }
        return nullptr;
    }

    // The first cue in slide order with a positive size sets the size for every slide. If none has
    // one, the 1920×1080 defaults stay.
    void findSize(const QList<const Cue *> &ordered)
    {
        for (const Cue *cue : ordered) {
            const PresentationSlide *slide = slideOf(*cue);
            if (!slide || !slide->baseslide().has_size())
                continue;
            const Graphics_Size &size = slide->baseslide().size();
            if (size.width() > 0 && size.height() > 0) {
                m_width = size.width();
                m_height = size.height();
                return;
            }
        }
    }

    PpSlide readSlide(const Cue &cue, std::optional<PpBackground> &carried)
    {
        PpSlide slide;
        for (const Action &action : cue.actions()) {
            // A clear anywhere in the cue drops the carried background before the actions run. A
            // background media action in the same cue therefore still sets the new one.
            if (actionType(action) == Action_ActionType_ACTION_TYPE_CLEAR) {
                carried.reset();
                break;
            }
        }
        const PresentationSlide *taken = nullptr;
        for (const Action &action : cue.actions()) {
            const int type = actionType(action);
            switch (type) {
            case Action_ActionType_ACTION_TYPE_PRESENTATION_SLIDE:
                // Only the first presentation-slide action of a cue supplies elements, notes and
                // transition; later ones are ignored.
                if (!taken && action.has_slide() && action.slide().has_presentation())
                    taken = &action.slide().presentation();
                break;
            case Action_ActionType_ACTION_TYPE_MEDIA:
                readMediaAction(action, slide, carried);
                break;
            case Action_ActionType_ACTION_TYPE_CLEAR:
            case Action_ActionType_ACTION_TYPE_SLIDE_DESTINATION:
            case Action_ActionType_ACTION_TYPE_UNKNOWN:
                break;
            default:
                // Each unsupported action adds one warning, so the same type seen on several cues
                // is reported several times.
                m_warnings.append(PpWarning{PpWarningKind::unsupportedAction, m_name, actionTypeDetail(type)});
                break;
            }
        }
        std::optional<quint32> backgroundColor;
        if (taken) {
            const Slide &base = taken->baseslide();
            if (base.drawsbackgroundcolor() && base.has_backgroundcolor())
                backgroundColor = argbOf(base.backgroundcolor());
            // Walks from the last stored element to the first, so slide.elements comes out in the
            // reverse of the stored order. Media elements added by foreground actions above stay
            // in front of them.
            for (int i = base.elements_size() - 1; i >= 0; --i)
                readElement(base.elements(i).element(), slide.elements);
            if (taken->has_notes())
                slide.notes = ppTrim(parseRtf(QByteArray::fromStdString(taken->notes().rtfdata())).plainText());
            slide.hasOwnTransition = taken->has_transition() && !taken->transition().effect().name().empty();
        }
        // The color comes only from this cue's slide, while the media comes from the carried
        // background. Example: a video set two cues earlier plus this slide's red fill gives one
        // background with both.
        if (carried || backgroundColor) {
            PpBackground background;
            background.colorArgb = backgroundColor;
            if (carried) {
                background.media = carried->media;
                background.isVideo = carried->isVideo;
            }
            slide.background = background;
        }
        slide.id = str(cue.uuid().string());
        slide.name = str(cue.name());
        slide.enabled = cue.isenabled();
        return slide;
    }

    // A background media action does not touch the slide directly; it replaces carried, and
    // readSlide attaches it after the action loop.
    void readMediaAction(const Action &action, PpSlide &slide, std::optional<PpBackground> &carried)
    {
        if (!action.has_media())
            return;
        const Media &media = action.media().element();
        const PpMediaRef ref = mediaRefOf(media.url());
        const bool isVideo = media.has_video();
        switch (declaredOrZero(action.media().layertype(), Action_LayerType_IsValid)) {
        case Action_LayerType_LAYER_TYPE_BACKGROUND:
            carried = PpBackground{std::nullopt, ref, isVideo};
            break;
        case Action_LayerType_LAYER_TYPE_FOREGROUND:
            // A foreground medium covers the whole slide: normalized rect 0,0,1,1, no rotation,
            // opacity 1.
            slide.elements.append(PpMediaElement{PpRect{0, 0, 1, 1}, 0, 1, ref, isVideo});
            break;
        default:
            m_warnings.append(PpWarning{PpWarningKind::unsupportedAction, m_name, QStringLiteral("media layer")});
            break;
        }
    }

    void readElement(const Graphics_Element &e, QList<PpElement> &out) const
    {
        if (e.hidden())
            return;
        // Bounds become fractions of the presentation size. Example: origin x 480 on a 1920-wide
        // presentation gives 0.25.
        const PpRect rect{e.bounds().origin().x() / m_width, e.bounds().origin().y() / m_height,
                          e.bounds().size().width() / m_width, e.bounds().size().height() / m_height};
        // Example: -90 becomes 270 and 720 becomes 0. A tiny negative remainder plus 360 can round
        // to exactly 360, which the third check folds back to 0.
        double rotation = std::fmod(e.rotation(), 360.0);
        if (std::isnan(rotation))
            rotation = 0;
        if (rotation < 0)
            rotation += 360.0;
        if (rotation >= 360.0)
            rotation = 0;
        const double opacity = e.opacity() == 0.0 ? 1.0 : e.opacity();

        // Text that is present but blank falls through to the shape test below, so an empty text
        // box with a fill still draws as a box.
        if (!e.text().rtfdata().empty()) {
            const RtfText rtf = parseRtf(QByteArray::fromStdString(e.text().rtfdata()));
            const QString plain = rtf.plainText();
            if (!ppIsBlank(plain)) {
                // The box is appended before the text so it sits behind it.
                if (auto box = boxOf(e, rect, rotation, opacity))
                    out.append(*box);
                out.append(textOf(e, rtf, plain, rect, rotation, opacity));
                return;
            }
        }
        // Only a real shape path or an enabled media fill yields a box; other elements without
        // visible text are dropped.
        if ((e.has_path() && e.path().has_shape()) || (e.fill().enable() && e.fill().has_media())) {
            if (auto box = boxOf(e, rect, rotation, opacity))
                out.append(*box);
        }
    }

    // An enabled media fill takes priority over any color. A box with neither a fill color nor a
    // visible stroke returns nullopt.
    static std::optional<PpElement> boxOf(const Graphics_Element &e, const PpRect &rect, double rotation,
                                          double opacity)
    {
        const Graphics_Fill &fill = e.fill();
        if (fill.enable() && fill.has_media()) {
            return PpMediaElement{rect, rotation, opacity, mediaRefOf(fill.media().url()), fill.media().has_video()};
        }
        std::optional<quint32> fillArgb;
        if (fill.enable()) {
            if (fill.has_color()) {
                fillArgb = argbOf(fill.color());
            } else if (fill.has_gradient() && fill.gradient().stops_size() > 0) {
                const auto &stops = fill.gradient().stops();
                // A gradient is reduced to the color of its lowest-position stop; on ties,
                // min_element keeps the earlier stop.
                const auto first = std::min_element(stops.begin(), stops.end(), [](const auto &a, const auto &b) {
                    return a.position() < b.position();
                });
                fillArgb = argbOf(first->color());
            }
        }
        std::optional<quint32> strokeArgb;
        const Graphics_Stroke &stroke = e.stroke();
        // A stroke of width 0 or less counts as no stroke, and then the stored width is forced to
        // 0.
        if (stroke.enable() && stroke.has_color() && stroke.width() > 0)
            strokeArgb = argbOf(stroke.color());
        if (!fillArgb && !strokeArgb)
            return std::nullopt;
        // Without a path, the default shape type is read. Every type other than an ellipse becomes
        // a rectangle.
        const bool ellipse = declaredOrZero(e.path().shape().type(), Graphics_Path_Shape_Type_IsValid) ==
                             Graphics_Path_Shape_Type_TYPE_ELLIPSE;
        return PpShapeElement{rect,
                              rotation,
                              opacity,
                              ellipse ? PpShapeKind::ellipse : PpShapeKind::rectangle,
                              fillArgb,
                              strokeArgb,
                              strokeArgb ? stroke.width() : 0.0};
    }

    static PpTextElement textOf(const Graphics_Element &e, const RtfText &rtf, const QString &plain, const PpRect &rect,
                                double rotation, double opacity)
    {
        const Graphics_Text &text = e.text();
        const Graphics_Text_Attributes &attributes = text.attributes();
        PpTextElement out;
        out.rect = rect;
        out.rotation = rotation;
        out.opacity = opacity;

        const auto isAllCaps = [](int value) {
            return declaredOrZero(value, Graphics_Text_Attributes_Capitalization_IsValid) ==
                   Graphics_Text_Attributes_Capitalization_CAPITALIZATION_ALL_CAPS;
        };
        // An all-caps setting on the whole text wins. Otherwise each all-caps custom range is
        // uppercased on its own.
        QString shown = plain;
        if (isAllCaps(attributes.capitalization())) {
            shown = shown.toUpper();
        } else {
            for (const Graphics_Text_Attributes_CustomAttribute &custom : attributes.customattributes()) {
                if (!custom.has_capitalization() || !isAllCaps(custom.capitalization()))
                    continue;
                const qsizetype n = shown.size();
                // Ranges are clamped to the plain text. Example: range 3..100 on a 10-character
                // text uppercases indices 3 to 9; an end before its start uppercases nothing.
                const qsizetype start = std::clamp<qsizetype>(custom.range().start(), 0, n);
                const qsizetype end = std::clamp<qsizetype>(custom.range().end(), start, n);
                for (qsizetype i = start; i < end; ++i)
                    shown[i] = shown[i].toUpper();
            }
        }
        out.text = shown;

        // mixedStyles turns true as soon as any non-blank run differs in style from the first
        // non-blank run; blank runs are never compared.
        const RtfRun *first = nullptr;
        for (const RtfParagraph &p : rtf.paragraphs) {
            for (const RtfRun &run : p.runs) {
                if (ppIsBlank(run.text))
                    continue;
                if (!first)
                    first = &run;
                else if (!run.sameStyle(*first))
                    out.mixedStyles = true;
            }
        }

        out.style = rtf.dominantRun();
        // A solid text fill overrides the RTF color. If the RTF has no dominant run, a default run
        // is created to carry the color.
        if (attributes.has_textsolidfill()) {
            if (!out.style)
                out.style = RtfRun{};
            out.style->color = argbOf(attributes.textsolidfill());
        }

        const std::optional<RtfParagraph> para = rtf.firstParagraph();
        // Alignment from the first RTF paragraph wins. Otherwise the attribute decides, and an
        // unknown or undeclared value centers the text.
        if (para && para->align) {
            out.align = *para->align;
        } else {
            switch (
                declaredOrZero(attributes.paragraphstyle().alignment(), Graphics_Text_Attributes_Alignment_IsValid)) {
            case Graphics_Text_Attributes_Alignment_ALIGNMENT_LEFT:
                out.align = RtfAlign::left;
                break;
            case Graphics_Text_Attributes_Alignment_ALIGNMENT_RIGHT:
                out.align = RtfAlign::right;
                break;
            case Graphics_Text_Attributes_Alignment_ALIGNMENT_JUSTIFIED:
                out.align = RtfAlign::justify;
                break;
            default:
                out.align = RtfAlign::center;
                break;
            }
        }
        // The RTF line multiple wins. The attribute's value is used only when it is positive,
        // since 0 means "not given".
        if (para && para->lineMultiple)
            out.lineMultiple = para->lineMultiple;
        else if (attributes.paragraphstyle().lineheightmultiple() > 0)
            out.lineMultiple = attributes.paragraphstyle().lineheightmultiple();
        if (para)
            out.letterSpacing = para->letterSpacing;

        const int scale = declaredOrZero(text.scalebehavior(), Graphics_Text_ScaleBehavior_IsValid);
        // Only scale-down and scale-up-down count as shrink to fit; scale-up alone does not.
        out.shrinkToFit = scale == Graphics_Text_ScaleBehavior_SCALE_BEHAVIOR_SCALE_FONT_DOWN ||
                          scale == Graphics_Text_ScaleBehavior_SCALE_BEHAVIOR_SCALE_FONT_UP_DOWN;

        if (text.has_shadow() && text.shadow().enable()) {
            const Graphics_Shadow &shadow = text.shadow();
            const quint32 argb = argbOf(shadow.color());
            const double opacity01 = std::isnan(shadow.opacity()) ? 0.0 : std::clamp(shadow.opacity(), 0.0, 1.0);
            // The color's alpha is scaled by the shadow opacity. Example: alpha 255 at opacity 0.5
            // gives 127.5, which rounds to 128.
            const quint32 alpha = quint32(std::round(double(argb >> 24) * opacity01));
            out.shadowArgb = (argb & 0x00FFFFFFu) | alpha << 24;
            const double theta = shadow.angle() * std::numbers::pi / 180.0;
            out.shadowDx = shadow.offset() * std::cos(theta);
            // dy is negated, so at 90° with offset 10 the shadow moves by dx ≈ 0 and dy = -10; at
            // 0° it moves by dx = 10 and dy = 0.
            out.shadowDy = -shadow.offset() * std::sin(theta);
        }
        return out;
    }

    const Presentation &m_p;
    const QString m_name;
    QHash<QString, const Cue *> m_cues;
    QList<PpWarning> m_warnings;
    // Used only when findSize finds no cue with a positive slide size.
    double m_width = 1920;
    double m_height = 1080;
};

} // namespace

PpPresentation readPp7Presentation(const QByteArray &bytes)
{
    // An empty buffer is rejected before decoding, with its own message.
    if (bytes.isEmpty())
        throw PpFormatException(QStringLiteral("Empty file"));
    Presentation presentation;
    QString error;
    if (!internal::decodeMessage(presentation, bytes, &error))
        throw PpFormatException(QStringLiteral("Not a ProPresenter 7 presentation (%1)").arg(error));
    // Successful decoding alone is not taken as proof; a message with neither a uuid nor any cue
    // is rejected as not a presentation.
    if (presentation.uuid().string().empty() && presentation.cues_size() == 0)
        throw PpFormatException(QStringLiteral("Not a ProPresenter 7 presentation"));
    return PresentationReader(presentation).read();
}

} // namespace tavix::pp7
