#pragma once

#include <QList>
#include <QString>
#include <stdexcept>

// The program's errors. Every handler that shows an error to the user catches AppError and
// shows message(); database errors also carry the store's own error list.
class AppError : public std::runtime_error {
public:
    explicit AppError(const QString& message) : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

// A text that is not the number, date or time it should be.
class ConversionError : public AppError {
public:
    using AppError::AppError;
};

// A file or folder operation that failed.
class FileError : public AppError {
public:
    using AppError::AppError;
};

// One entry of the data layer's error list.
struct DbError {
    QString description;
    int nativeCode = 0;
};
using DbErrorList = QList<DbError>;

// A statement the store refused, or a connection that failed. message() is the store's own text.
class DatabaseError : public AppError {
public:
    explicit DatabaseError(const QString& message, DbErrorList errors = {})
        : AppError(message), m_errors(errors.isEmpty() ? DbErrorList{DbError{message, 0}} : std::move(errors)) {}
    const DbErrorList& errors() const { return m_errors; }

private:
    DbErrorList m_errors;
};
