#pragma once

#include <QString>
#include <stdexcept>

namespace reportengine {

// The engine's own failure: a template that cannot be read, an expression that cannot be parsed or
// evaluated, an export that cannot be written. The text is meant for the user as it stands.
class ReportError : public std::runtime_error {
public:
    explicit ReportError(const QString& message) : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

}  // namespace reportengine
