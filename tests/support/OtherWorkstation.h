#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>

struct sqlite3;

// Another workstation on the same database file: statements run through a connection of its own,
// straight on SQLite, as a second copy of the program would. Values bind to "?" in order.
// A statement that fails fails the test.
class RawDb {
public:
    explicit RawDb(const QString& path, bool create = false);
    ~RawDb();
    RawDb(const RawDb&) = delete;
    RawDb& operator=(const RawDb&) = delete;

    // Runs the statement; returns the id of the row it inserted (0 when it inserted none).
    qint64 exec(const QString& sql, const QVariantList& values = {});
    // The first column of the first row, or an invalid QVariant when there is none (a NULL is a
    // valid but null QVariant).
    QVariant value(const QString& sql, const QVariantList& values = {});
    // Every column of the first row; empty when there is none.
    QVariantList row(const QString& sql, const QVariantList& values = {});
    sqlite3* handle() const { return m_db; }

private:
    struct sqlite3_stmt* prepare(const QString& sql, const QVariantList& values);

    sqlite3* m_db = nullptr;
};
