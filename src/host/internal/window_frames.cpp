#include "host/internal/window_frames.h"

#include <QtEndian>

namespace tavix::host::internal {

namespace {

// The JSON of one frame; none when it is not JSON or nests too deep.
std::optional<OJson> parseFrame(const char *begin, const char *end)
{
    bool tooDeep = false;
    // The callback sees each container as it opens, at the number of
    // containers around it. Refusing one makes the parser skip it without
    // building it, so nothing deeper than the limit is ever made.
    const OJson::parser_callback_t limitDepth = [&tooDeep](int depth, OJson::parse_event_t event, OJson &) {
        if ((event == OJson::parse_event_t::object_start || event == OJson::parse_event_t::array_start) &&
            depth >= kMaxFrameDepth)
            tooDeep = true;
        return !tooDeep;
    };
    auto json = OJson::parse(begin, end, limitDepth, false);
    if (tooDeep || json.is_discarded())
        return std::nullopt;
    return json;
}

} // namespace

QByteArray encodeFrame(const OJson &message)
{
    // Replace, not throw, on text that is not valid UTF-8.
    const std::string text = message.dump(-1, ' ', false, OJson::error_handler_t::replace);
    QByteArray frame(4, Qt::Uninitialized);
    qToBigEndian(static_cast<quint32>(text.size()), frame.data());
    frame.append(text.data(), static_cast<qsizetype>(text.size()));
    return frame;
}

void FrameReader::append(const QByteArray &bytes)
{
    if (m_broken)
        return;
    // Drop what was consumed before growing the buffer again.
    if (m_offset > 0) {
        m_buffer.remove(0, m_offset);
        m_offset = 0;
    }
    m_buffer.append(bytes);
}

std::optional<OJson> FrameReader::take()
{
    if (m_broken || m_buffer.size() - m_offset < 4)
        return std::nullopt;
    const quint32 length = qFromBigEndian<quint32>(m_buffer.constData() + m_offset);
    if (static_cast<qint64>(length) > m_max) {
        m_broken = true;
        m_buffer.clear();
        m_offset = 0;
        return std::nullopt;
    }
    if (m_buffer.size() - m_offset - 4 < static_cast<qsizetype>(length))
        return std::nullopt;
    const char *begin = m_buffer.constData() + m_offset + 4;
    auto json = parseFrame(begin, begin + length);
    m_offset += 4 + static_cast<qsizetype>(length);
    if (!json) {
        m_broken = true;
        m_buffer.clear();
        m_offset = 0;
        return std::nullopt;
    }
    return json;
}

} // namespace tavix::host::internal
