#pragma once
#include <QString>
#include <stdexcept>

namespace tavix::slides {

// Slide JSON with a value of the wrong type. The readers throw it and leave
// defaulting to their callers: a broken slide is refused, not guessed at.
class SlideFormatError : public std::runtime_error {
public:
    explicit SlideFormatError(const QString &message) : std::runtime_error(message.toStdString()) {}
};

} // namespace tavix::slides
