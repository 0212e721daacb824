/*
 * Parses RTF bytes into paragraphs of styled runs in one forward pass. run() reads a byte at a
 * time: braces save and restore the per-group GroupState on a stack, a backslash goes to
 * controlWord, which reads a word and its parameter and hands them to applyWord or controlSymbol,
 * and every other byte becomes a character. character() sends each character into the font table,
 * the colour table or emitCode, depending on the nearest group that declared a table. emitCode
 * builds runs from the current group state and the tables read so far, so a table only affects
 * text that comes after it. finishParagraph closes the current runs together with the
 * paragraph-wide alignment and spacing.
 */
#include "pp7/rtf_reader.h"

#include <QHash>
#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace tavix::pp7 {

// Keeps every style field and replaces only the text.
RtfRun RtfRun::withText(const QString &newText) const
{
    RtfRun copy = *this;
    copy.text = newText;
    return copy;
}

bool RtfRun::sameStyle(const RtfRun &other) const
{
    // Text is not compared, which lets emitCode append a character to the previous run whenever
    // this returns true.
    return font == other.font && size == other.size && bold == other.bold && italic == other.italic &&
           underline == other.underline && color == other.color;
}

QString RtfParagraph::text() const
{
    QString out;
    for (const RtfRun &run : runs)
        out += run.text;
    return out;
}

// A \line inside a paragraph is also a '\n' in the text, so lines of the result do not map
// one-to-one to paragraphs; no paragraphs gives an empty string.
QString RtfText::plainText() const
{
    QStringList texts;
    texts.reserve(paragraphs.size());
    for (const RtfParagraph &p : paragraphs)
        texts.append(p.text());
    return texts.join(QLatin1Char('\n'));
}

std::optional<RtfParagraph> RtfText::firstParagraph() const
{
    if (paragraphs.isEmpty())
        return std::nullopt;
    return paragraphs.first();
}

// Picks the run with the most non-space characters. The comparison is strict, so on a tie the
// earlier run stays; because bestLength starts at -1, a run of only spaces still wins when nothing
// longer exists, and the result is empty only when there are no runs at all.
std::optional<RtfRun> RtfText::dominantRun() const
{
    std::optional<RtfRun> best;
    qsizetype bestLength = -1;
    for (const RtfParagraph &p : paragraphs) {
        for (const RtfRun &run : p.runs) {
            qsizetype length = 0;
            for (QChar c : run.text)
                length += c.isSpace() ? 0 : 1;
            if (length > bestLength) {
                best = run;
                bestLength = length;
            }
        }
    }
    return best;
}

namespace {

enum class Table { none, fonts, colors };

// Copied onto the stack at '{' and restored at '}', so anything set inside a group ends with it. A
// fontNumber of -1 or a halfPoints of 0 leaves the run's font or size unset.
struct GroupState {
    qint64 fontNumber = -1;
    qint64 halfPoints = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    qint64 colorIndex = 0;
    qint64 unicodeFallback = 1;
    // When set, text in this group and its subgroups is not emitted.
    bool skip = false;
    Table table = Table::none;
    // A "\*" group inside a font or colour table (a panose or alternate
    // name): its characters are kept out of the table entry.
    bool ignoredInTable = false;
};

// Thrown from deep in the parse; parseRtf turns it into an empty result, so a partial parse is
// never returned.
struct Failure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Windows-1252 at 0x80..0x9F; 0 marks the five unassigned positions.
constexpr char16_t kCp1252[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                  0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Bytes 0x80..0x9F are looked up at index byte - 0x80; a zero entry and every byte outside that
// range map to the byte's own value.
char32_t fromCodePage(unsigned char byte)
{
    if (byte >= 0x80 && byte <= 0x9F && kCp1252[byte - 0x80] != 0)
        return kCp1252[byte - 0x80];
    return byte;
}

bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Returns -1 for a non-hex character, which makes controlSymbol drop the escape.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Destinations whose content is not text; applyWord only checks these outside skipped groups and
// tables.
bool isSkippedDestination(std::string_view word)
{
    static const char *const kWords[] = {
        "stylesheet", "info",    "listtable", "listoverridetable",  "pict",         "header",    "footer",   "object",
        "filetbl",    "revtbl",  "themedata", "colorschememapping", "latentstyles", "datastore", "xmlnstbl", "rsidtbl",
        "generator",  "mmathPr", "listtext"};
    for (const char *w : kWords) {
        if (word == w)
            return true;
    }
    return false;
}

class RtfParser {
public:
    // Holds a reference to the bytes, so they must outlive the parser.
    explicit RtfParser(const QByteArray &bytes) : m_in(bytes) {}

    RtfText run()
    {
        const qsizetype n = m_in.size();
        while (m_pos < n) {
            const char c = m_in[m_pos++];
            if (c == '{') {
                // The new group starts with no table of its own; activeTable still finds the
                // enclosing table through the stack.
                m_stack.push_back(m_state);
                m_state.table = Table::none;
            } else if (c == '}') {
                // The last font entry often ends at '}' instead of ';', so the pending name is
                // stored before the group closes.
                if (m_state.table == Table::fonts)
                    finishFont();
                // A '}' with no matching '{' is ignored and the current state stays.
                if (!m_stack.empty()) {
                    m_state = m_stack.back();
                    m_stack.pop_back();
                }
            } else if (c == '\\') {
                controlWord();
            } else if (c == '\r' || c == '\n') {
                // line breaks in the source are formatting only
            } else {
                character(plainCharacter(static_cast<unsigned char>(c)));
            }
        }
        // The last paragraph is closed even without a \par. Only trailing empty paragraphs are
        // dropped, for example the one left after a final "\par}"; empty ones in between stay as
        // blank lines.
        finishParagraph();
        while (!m_paragraphs.isEmpty() && m_paragraphs.last().runs.isEmpty())
            m_paragraphs.removeLast();
        return RtfText{m_paragraphs};
    }

private:
    // The nearest group that declared a table wins, so subgroups such as {\f0 Arial;} inside the
    // font table count as font table.
    Table activeTable() const
    {
        if (m_state.table != Table::none)
            return m_state.table;
        for (auto it = m_stack.rbegin(); it != m_stack.rend(); ++it) {
            if (it->table != Table::none)
                return it->table;
        }
        return Table::none;
    }

    // NOTE: RTF is 7-bit, yet some writers put UTF-8 straight into the text.
    // A byte that starts a well-formed UTF-8 sequence is read with it as one
    // character; any other byte goes through the code page.
    char32_t plainCharacter(unsigned char byte)
    {
        // 0xC2..0xDF starts two bytes, 0xE0..0xEF three, 0xF0..0xF4 four; continuation bytes and
        // 0xC0/0xC1 are length 1. m_pos is already past the lead byte, so length - 1 more bytes
        // must remain.
        int length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC2 ? 2 : 1;
        if (length == 1 || byte > 0xF4 || m_pos + length - 1 > m_in.size())
            return fromCodePage(byte);
        // The mask keeps 5, 4 or 3 payload bits. For C3 A9: 0x03, then 0x03 << 6 | 0x29 gives
        // 0xE9.
        char32_t code = byte & (0x3F >> (length - 1));
        for (int i = 0; i < length - 1; ++i) {
            const auto next = static_cast<unsigned char>(m_in[m_pos + i]);
            if ((next & 0xC0) != 0x80)
                return fromCodePage(byte);
            code = code << 6 | (next & 0x3F);
        }
        // Overlong forms, values above 0x10FFFF and surrogates fall back to the code page for the
        // lead byte alone.
        const char32_t smallest = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
        if (code < smallest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return fromCodePage(byte);
        // Continuation bytes are consumed only once the whole sequence is accepted.
        m_pos += length - 1;
        return code;
    }

    void controlWord()
    {
        const qsizetype n = m_in.size();
        if (m_pos >= n)
            return;
        const char c = m_in[m_pos];
        if (!isLetter(c)) {
            ++m_pos;
            controlSymbol(c);
            return;
        }
        const qsizetype start = m_pos;
        while (m_pos < n && isLetter(m_in[m_pos]))
            ++m_pos;
        const std::string_view word(m_in.constData() + start, size_t(m_pos - start));
        bool negative = false;
        if (m_pos < n && m_in[m_pos] == '-') {
            negative = true;
            ++m_pos;
        }
        std::optional<qint64> param;
        if (m_pos < n && m_in[m_pos] >= '0' && m_in[m_pos] <= '9') {
            qint64 value = 0;
            while (m_pos < n && m_in[m_pos] >= '0' && m_in[m_pos] <= '9') {
                const int digit = m_in[m_pos] - '0';
                // Checks that value * 10 + digit cannot pass INT64_MAX; an overlong number aborts
                // the whole parse.
                if (value > (INT64_MAX - digit) / 10)
                    throw Failure("parameter out of range");
                value = value * 10 + digit;
                ++m_pos;
            }
            param = negative ? -value : value;
        }
        // One space after a control word is its delimiter; any further spaces are text.
        if (m_pos < n && m_in[m_pos] == ' ')
            ++m_pos;
        applyWord(word, param);
    }

    void controlSymbol(char c)
    {
        switch (c) {
        case '\'': {
            // With fewer than two bytes left the escape is dropped; with a bad hex digit both
            // bytes are still consumed and nothing is emitted.
            if (m_pos + 2 > m_in.size())
                return;
            const int hi = hexValue(m_in[m_pos]);
            const int lo = hexValue(m_in[m_pos + 1]);
            m_pos += 2;
            if (hi >= 0 && lo >= 0)
                emitCode(fromCodePage(static_cast<unsigned char>(hi * 16 + lo)));
            return;
        }
        case '*':
            // Skip lasts until this group closes. Inside a table the flag also keeps alternate
            // names and panose data out of font names and colour entries.
            m_state.skip = true;
            if (activeTable() != Table::none)
                m_state.ignoredInTable = true;
            return;
        // A backslash before a line break acts as \par.
        case '\n':
        case '\r':
            if (!m_state.skip)
                finishParagraph();
            return;
        case '\\':
        case '{':
        case '}':
            // Escaped braces and backslashes go through character(), so in the font table they
            // become part of the name.
            character(char32_t(c));
            return;
        case '~':
            emitCode(0x00A0);
            return;
        case '_':
            emitCode(0x2011);
            return;
        default:
            return;
        }
    }

    void applyWord(std::string_view word, std::optional<qint64> param)
    {
        // Table words are handled before the skip check because \fonttbl and \colortbl set skip on
        // their own group while their content must still be read.
        const Table table = activeTable();
        if (table == Table::fonts) {
            // A new \f closes the previous entry first; \f with no number defines font 0.
            if (word == "f" && !m_state.ignoredInTable) {
                finishFont();
                m_definingFont = param.value_or(0);
            }
            return;
        }
        if (table == Table::colors) {
            if (m_state.ignoredInTable)
                return;
            // Components are held until the ';' that ends the entry.
            if (word == "red" || word == "green" || word == "blue") {
                const qint64 v = param.value_or(0);
                (word == "red" ? m_red : word == "green" ? m_green : m_blue) = v;
                m_componentGiven = true;
            }
            return;
        }
        if (m_state.skip)
            return;
        // The table and skip are set on the group that named the table, so both end at its '}',
        // where the last font is finished.
        if (word == "fonttbl") {
            m_state.table = Table::fonts;
            m_state.skip = true;
            m_definingFont = -1;
            m_fontName.clear();
        } else if (word == "colortbl") {
            m_state.table = Table::colors;
            m_state.skip = true;
            m_componentGiven = false;
        } else if (word == "par") {
            finishParagraph();
        } else if (word == "line") {
            emitCode(0x000A);
        } else if (word == "tab") {
            emitCode(0x0009);
        } else if (word == "pard") {
            m_align.reset();
            m_rawLineSpacing = 0;
            m_lineMultiple.reset();
            m_letterSpacing.reset();
        } else if (word == "plain") {
            m_state.bold = m_state.italic = m_state.underline = false;
        } else if (word == "ql") {
            m_align = RtfAlign::left;
        } else if (word == "qc") {
            m_align = RtfAlign::center;
        } else if (word == "qr") {
            m_align = RtfAlign::right;
        } else if (word == "qj") {
            m_align = RtfAlign::justify;
        } else if (word == "f") {
            m_state.fontNumber = param.value_or(0);
        } else if (word == "fs") {
            // \fs with no number means 24 half-points, that is 12 points.
            m_state.halfPoints = param.value_or(24);
        } else if (word == "b") {
            m_state.bold = param.value_or(1) != 0;
        } else if (word == "i") {
            m_state.italic = param.value_or(1) != 0;
        } else if (word == "ul") {
            m_state.underline = param.value_or(1) != 0;
        } else if (word == "ulnone") {
            m_state.underline = false;
        } else if (word == "cf") {
            m_state.colorIndex = param.value_or(0);
        } else if (word == "sl") {
            m_rawLineSpacing = param.value_or(0);
        } else if (word == "slmult") {
            // \sl is in twips and 240 twips is one line, so \sl360\slmult1 gives 1.5. \sl must
            // come first; \slmult0 or a non-positive \sl leaves the multiple as it was.
            if (param == 1 && m_rawLineSpacing > 0)
                m_lineMultiple = double(m_rawLineSpacing) / 240.0;
        } else if (word == "expndtw") {
            // Twips to points: \expndtw40 gives 2.0.
            m_letterSpacing = double(param.value_or(0)) / 20.0;
        } else if (word == "uc") {
            m_state.unicodeFallback = param.value_or(1);
        } else if (word == "u") {
            qint64 code = param.value_or(0);
            if (code < 0)
                code += 65536;
            if (code < 0 || code > 0x10FFFF)
                throw Failure("unicode code out of range");
            emitCode(char32_t(code));
            m_fallbackToSkip = m_state.unicodeFallback;
        } else if (isSkippedDestination(word)) {
            m_state.skip = true;
        }
    }

    // A character that is not a control word, already mapped to Unicode.
    void character(char32_t code)
    {
        switch (activeTable()) {
        case Table::fonts:
            if (m_state.ignoredInTable)
                return;
            if (code == ';')
                finishFont();
            else
                m_fontName.append(QString::fromUcs4(&code, 1));
            return;
        case Table::colors:
            if (m_state.ignoredInTable || code != ';')
                return;
            // An entry with no component, such as the leading ';' of a table, is stored as no
            // colour, keeping later indices aligned.
            if (m_componentGiven) {
                // Components beyond 0..255 would spill into their neighbours.
                const auto channel = [](qint64 v) { return quint32(std::clamp<qint64>(v, 0, 255)); };
                // Each channel is clamped and alpha is set to 0xFF: \red255\green128\blue0; gives
                // 0xFFFF8000.
                m_colors.append(0xFF000000u | channel(m_red) << 16 | channel(m_green) << 8 | channel(m_blue));
            } else {
                m_colors.append(std::nullopt);
            }
            m_red = m_green = m_blue = 0;
            m_componentGiven = false;
            return;
        case Table::none:
            if (!m_state.skip)
                emitCode(code);
            return;
        }
    }

    void finishFont()
    {
        // Entries with no number or a blank name are dropped; a repeated number replaces the
        // earlier name.
        const QString name = m_fontName.trimmed();
        if (m_definingFont >= 0 && !name.isEmpty())
            m_fonts.insert(m_definingFont, name);
        m_fontName.clear();
    }

    void emitCode(char32_t code)
    {
        if (m_state.skip)
            return;
        // The substitute count is spent on any emitted character, including \'xx escapes and \line
        // or \tab.
        if (m_fallbackToSkip > 0) {
            --m_fallbackToSkip;
            return;
        }
        QString chars;
        if (code > 0xFFFF) {
            chars = QString::fromUcs4(&code, 1);
        } else {
            chars = QChar(char16_t(code));
        }
        RtfRun run;
        // Looked up when the character is emitted; a font number missing from the table leaves the
        // run's font unset.
        if (auto it = m_fonts.constFind(m_state.fontNumber); it != m_fonts.cend())
            run.font = it.value();
        // \fs30 gives a size of 15.0.
        if (m_state.halfPoints > 0)
            run.size = double(m_state.halfPoints) / 2.0;
        run.bold = m_state.bold;
        run.italic = m_state.italic;
        run.underline = m_state.underline;
        // Index 0 and indices past the table leave the run's colour unset.
        if (m_state.colorIndex > 0 && m_state.colorIndex < m_colors.size())
            run.color = m_colors[m_state.colorIndex];
        // Appending to a run of the same style keeps runs as long as possible.
        if (!m_runs.isEmpty() && m_runs.last().sameStyle(run)) {
            m_runs.last().text += chars;
        } else {
            run.text = chars;
            m_runs.append(std::move(run));
        }
    }

    void finishParagraph()
    {
        // The paragraph takes the alignment and spacing in force when it closes, not when it
        // began.
        m_paragraphs.append(RtfParagraph{m_runs, m_align, m_lineMultiple, m_letterSpacing});
        m_runs.clear();
    }

    const QByteArray &m_in;
    qsizetype m_pos = 0;
    GroupState m_state;
    std::vector<GroupState> m_stack;
    QHash<qint64, QString> m_fonts;
    QList<std::optional<quint32>> m_colors;
    qint64 m_definingFont = -1;
    QString m_fontName;
    qint64 m_red = 0, m_green = 0, m_blue = 0;
    bool m_componentGiven = false;
    QList<RtfParagraph> m_paragraphs;
    QList<RtfRun> m_runs;
    std::optional<RtfAlign> m_align;
    qint64 m_rawLineSpacing = 0;
    std::optional<double> m_lineMultiple;
    std::optional<double> m_letterSpacing;
    qint64 m_fallbackToSkip = 0;
};

} // namespace

RtfText parseRtf(const QByteArray &bytes)
{
    // Input without the "{\rtf" header and input that fails during parsing both give an empty
    // RtfText.
    if (!bytes.startsWith("{\\rtf"))
        return {};
    try {
        return RtfParser(bytes).run();
    } catch (const Failure &) {
        return {};
    }
}

} // namespace tavix::pp7
