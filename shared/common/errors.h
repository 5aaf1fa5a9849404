#pragma once

#include <QString>
#include <stdexcept>

namespace tarv {

// Base of the errors raised by the shared code. The message is kept as a
// QString so French texts survive; what() gives it in UTF-8.
class Error : public std::runtime_error {
public:
    explicit Error(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const noexcept { return m_message; }

private:
    QString m_message;
};

// A file that cannot be opened, read or written.
class FileError : public Error {
public:
    using Error::Error;
};

// A text that cannot be converted to the number or time asked for.
class ConvertError : public Error {
public:
    using Error::Error;
};

// An operation that a storage class does not offer.
class NotSupportedError : public Error {
public:
    using Error::Error;
};

} // namespace tarv
