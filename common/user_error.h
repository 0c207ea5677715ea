#pragma once
// Errors that carry a Persian message meant for the user.

#include <QString>
#include <stdexcept>
#include <string>

namespace tavindo {

class UserError : public std::runtime_error {
public:
    explicit UserError(const QString& message) : std::runtime_error(message.toStdString()) {}
    explicit UserError(const std::string& utf8_message) : std::runtime_error(utf8_message) {}
    explicit UserError(const char* utf8_message) : std::runtime_error(utf8_message) {}

    QString message() const { return QString::fromUtf8(what()); }
};

} // namespace tavindo
