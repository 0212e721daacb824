#pragma once
// The small part of RTF that presentation text needs: characters, paragraphs
// with one alignment, line spacing and letter spacing each, and runs of text
// with font family, size, bold, italic, underline and colour.
//
// parseRtf reads the bytes in one forward pass (each byte is one character,
// codes 0x80..0x9F through Windows-1252, the rest as Latin-1; "\uN" gives
// UTF-16 code units). Destinations other than the font and colour tables
// (stylesheet, info, pictures, "\*" groups, ...) are skipped whole.
//
// It never fails: input that does not start with "{\rtf", a parameter that
// does not fit 64 bits or a "\u" code outside 0..0x10FFFF give the empty text.
// Extra closing braces are ignored; groups left open keep their text.
// Pure functions; any thread.
#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace tavix::pp7 {

enum class RtfAlign { left, center, right, justify };

struct RtfRun {
    QString text; // never empty in a parsed result
    std::optional<QString> font;
    std::optional<double> size; // points
    bool bold = false;
    bool italic = false;
    bool underline = false;
    std::optional<quint32> color; // ARGB, alpha always 0xFF

    RtfRun withText(const QString &newText) const;
    // Font, size, bold, italic, underline and colour all equal.
    bool sameStyle(const RtfRun &other) const;
    bool operator==(const RtfRun &) const = default;
};

struct RtfParagraph {
    QList<RtfRun> runs; // empty for an empty paragraph inside the text
    std::optional<RtfAlign> align;
    std::optional<double> lineMultiple;  // multiple of single spacing
    std::optional<double> letterSpacing; // extra points between characters

    QString text() const;
    bool operator==(const RtfParagraph &) const = default;
};

struct RtfText {
    QList<RtfParagraph> paragraphs;

    // The paragraphs' texts joined with "\n".
    QString plainText() const;
    std::optional<RtfParagraph> firstParagraph() const;
    // The run with the most non-space characters (the earlier on a tie; the
    // first run even when it is all spaces); none without runs.
    std::optional<RtfRun> dominantRun() const;
};

RtfText parseRtf(const QByteArray &bytes);

} // namespace tavix::pp7
