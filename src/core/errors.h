#pragma once
// Domain failures carry one short sentence meant for the operator. Code that
// catches them shows what(), or errorInWords() picks it out of any exception.
#include <QString>
#include <stdexcept>

namespace tavix::core {

class UserFacingError : public std::runtime_error {
public:
    explicit UserFacingError(const QString &sentence) : std::runtime_error(sentence.toStdString()), m_sentence(sentence)
    {}
    const QString &sentence() const { return m_sentence; }

private:
    QString m_sentence;
};

// A failure of the file system (open, read, write, find, create, access a path).
// osMessage is the operating system's own words, which may be blank.
class FileSystemError : public std::runtime_error {
public:
    FileSystemError(const QString &message, const QString &path, const QString &osMessage = {})
        : std::runtime_error(message.toStdString()), m_message(message), m_path(path), m_osMessage(osMessage)
    {}
    const QString &message() const { return m_message; }
    const QString &path() const { return m_path; }
    const QString &osMessage() const { return m_osMessage; }

private:
    QString m_message;
    QString m_path;
    QString m_osMessage;
};

// An argument that the operation refuses: which one, the value given, and
// a sentence for the operator.
class ArgumentError : public UserFacingError {
public:
    ArgumentError(const QString &name, const QString &invalidValue, const QString &message)
        : UserFacingError(message), m_name(name), m_invalidValue(invalidValue)
    {}
    const QString &name() const { return m_name; }
    const QString &invalidValue() const { return m_invalidValue; }

private:
    QString m_name;
    QString m_invalidValue;
};

// An operation asked for in a state that does not allow it.
class StateError : public std::logic_error {
public:
    explicit StateError(const QString &message) : std::logic_error(message.toStdString()) {}
};

} // namespace tavix::core
