#pragma once
// What the ProPresenter import takes from a source, and nothing more: the
// readers (pp7_readers.h) turn each decoded document into these values so
// that no generated protocol-buffer type leaves this module.
//
// Every value is made once by a reader (or by the import that adds its own
// warnings) and never changed. Colours are 32-bit ARGB (0xFF000000 is opaque
// black). Identifiers are the source's UUID strings as stored. Rectangles are
// fractions of the slide's width and height and may reach beyond 0..1.
//
// The caller that writes these into the library (the ProPresenter import of
// the operator window) is built separately; nothing in the program calls this
// module yet.
#include "pp7/rtf_reader.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>
#include <variant>

namespace tavix::pp7 {

enum class PpFormat { pp7 };
enum class PpKind { song, scripture, other };
enum class PpShapeKind { rectangle, ellipse };
// The readers raise only unsupportedAction and bibleText; the scanner raises
// unreadable, notDownloaded, olderFormat and duplicate; the import the rest.
enum class PpWarningKind {
    unreadable,
    notDownloaded,
    mediaMissing,
    textStyleFlattened,
    perSlideTransition,
    disabledSlide,
    unsupportedAction,
    bibleText,
    olderFormat,
    duplicate,
    inUse,
    copyFailed,
};

// "PpKind.song", "PpWarningKind.duplicate", ...
QString toText(PpFormat value);
QString toText(PpKind value);
QString toText(PpShapeKind value);
QString toText(PpWarningKind value);

struct PpCcli {
    QString author;
    QString artistCredits;
    QString songTitle;
    QString publisher;
    QString copyrightYear; // decimal, empty when the document holds 0
    QString songNumber;    // decimal, empty when the document holds 0
    bool operator==(const PpCcli &) const = default;
};

struct PpGroup {
    QString id;
    QString name; // as stored, not trimmed
    quint32 colorArgb = 0;
    QStringList slideIds; // only ids of slides that exist, repetitions kept
    bool operator==(const PpGroup &) const = default;
};

struct PpArrangement {
    QString id;
    QString name;
    QStringList groupIds; // play order, repetitions kept, not checked
    bool operator==(const PpArrangement &) const = default;
};

struct PpTransition {
    QString kind;        // "dissolve", "push", "cut" or "fade"
    double duration = 0; // seconds, as stored
    bool operator==(const PpTransition &) const = default;
};

// Where a picture, video or presentation file was on the machine that made
// the document. Nothing here is trusted as a path: PpMediaResolver decides
// what it may point to.
struct PpMediaRef {
    std::optional<QString> absoluteUrl;
    // URL.LocalRelativePath.Root numbers: 1 boot volume, 2 home, 3 documents,
    // 4 downloads, 5 music, 6 pictures, 7 videos, 8 application support,
    // 9 shared, 10 show folder, 11 desktop, 12 current resource.
    std::optional<int> root;
    std::optional<QString> relativePath;
    std::optional<QString> volumeName;

    // A "file" URL's path (escapes decoded); any other text percent-decoded
    // whole; the stored text when that fails (a malformed escape, a file URL
    // with a host, a query or a fragment). None without an absolute URL.
    std::optional<QString> absolutePath() const;
    // The last component of the relative path (else the absolute path), with
    // backslashes read as "/"; empty when there is neither.
    QString basename() const;
    bool operator==(const PpMediaRef &) const = default;
};

struct PpBackground {
    std::optional<quint32> colorArgb;
    std::optional<PpMediaRef> media;
    bool isVideo = false;
    bool operator==(const PpBackground &) const = default;
};

struct PpRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    bool operator==(const PpRect &) const = default;
};

struct PpMediaElement {
    PpRect rect;
    double rotation = 0; // degrees, 0 <= r < 360
    double opacity = 1;
    PpMediaRef media;
    bool isVideo = false;
    bool operator==(const PpMediaElement &) const = default;
};

struct PpShapeElement {
    PpRect rect;
    double rotation = 0;
    double opacity = 1;
    PpShapeKind shape = PpShapeKind::rectangle;
    std::optional<quint32> fillArgb; // at least one of fill and stroke is set
    std::optional<quint32> strokeArgb;
    double strokeWidth = 0;
    bool operator==(const PpShapeElement &) const = default;
};

struct PpTextElement {
    PpRect rect;
    double rotation = 0;
    double opacity = 1;
    QString text; // paragraphs joined with "\n", capitalised; never blank
    // The run whose style stands for the whole element; its colour is the
    // element's text fill when it has one.
    std::optional<RtfRun> style;
    RtfAlign align = RtfAlign::left;
    std::optional<double> lineMultiple;
    std::optional<double> letterSpacing; // points
    bool shrinkToFit = false;
    std::optional<quint32> shadowArgb; // shadow opacity folded into alpha
    double shadowDx = 0;
    double shadowDy = 0;
    bool mixedStyles = false; // more than one style: `style` flattens it
    bool operator==(const PpTextElement &) const = default;
};

using PpElement = std::variant<PpMediaElement, PpShapeElement, PpTextElement>;

struct PpSlide {
    QString id;
    QString name;
    bool enabled = false;
    QString notes; // plain text, trimmed
    std::optional<PpBackground> background;
    QList<PpElement> elements; // back to front
    bool hasOwnTransition = false;
    bool operator==(const PpSlide &) const = default;
};

struct PpWarning {
    PpWarningKind kind = PpWarningKind::unreadable;
    QString subject; // what it is about (a presentation's or file's name)
    QString detail;
    bool operator==(const PpWarning &) const = default;
};

struct PpPresentation {
    PpFormat format = PpFormat::pp7;
    QString id;
    QString name;
    PpKind kind = PpKind::other;
    PpCcli ccli;
    QList<PpGroup> groups;
    QList<PpArrangement> arrangements;
    std::optional<QString> selectedArrangementId;
    QList<PpSlide> slides; // presentation order: grouped first, then the rest
    std::optional<PpTransition> transition;
    double width = 1920;
    double height = 1080;
    QList<PpWarning> warnings;
    bool operator==(const PpPresentation &) const = default;
};

struct PpHeaderItem {
    QString name;
    std::optional<quint32> colorArgb;
    bool operator==(const PpHeaderItem &) const = default;
};

struct PpPresentationItem {
    QString name;
    PpMediaRef document;
    std::optional<QString> arrangementId;
    bool operator==(const PpPresentationItem &) const = default;
};

struct PpOtherItem {
    QString name;
    QString kind; // "media cue", "Planning Center" or "placeholder"
    bool operator==(const PpOtherItem &) const = default;
};

using PpPlaylistItem = std::variant<PpHeaderItem, PpPresentationItem, PpOtherItem>;

struct PpPlaylist {
    PpFormat format = PpFormat::pp7;
    QString id;
    QString name;
    QStringList folderPath; // enclosing folders, outermost first
    QList<PpPlaylistItem> items;
    bool operator==(const PpPlaylist &) const = default;
};

struct PpGroupPreset {
    QString name; // as stored; never blank
    bool operator==(const PpGroupPreset &) const = default;
};

// A file that cannot be read at all. Every lesser problem is a PpWarning.
class PpFormatException : public std::runtime_error {
public:
    explicit PpFormatException(const QString &message);
    const QString &message() const { return m_message; }
    // "PpFormatException: " and the message.
    QString toString() const;

private:
    QString m_message;
};

// Trims the white space the source format knows (U+0009..U+000D, U+0020,
// U+0085, U+00A0, U+1680, U+2000..U+200A, U+2028, U+2029, U+202F, U+205F,
// U+3000, U+FEFF) from both ends.
QString ppTrim(const QString &text);
bool ppIsBlank(const QString &text);

} // namespace tavix::pp7
