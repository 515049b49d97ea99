/*
 * Limits one connection's reads of messages: a temporary view of that name shows only
 * main.messages rows to or from one employee, and an SQLite authorizer refuses ATTACH and any read
 * of the stored table except through that view. LimitMessagesTo lifts any earlier limit before
 * setting its own.
 */
#include "data/MessageReadLimit.h"

#include <sqlite3.h>
#include <QByteArray>

#include "data/Store.h"

namespace {

bool Named(const char* Name, const char* Expected) { return Name && sqlite3_stricmp(Name, Expected) == 0; }

// Reads of the stored table pass only through the view that limits them.
int Authorize(void*, int Action, const char* Table, const char*, const char* Schema, const char* Through) {
    if (Action == SQLITE_ATTACH) return SQLITE_DENY;
    // Reads inside the view itself and reads of temp.messages pass.
    if (Action == SQLITE_READ && Named(Table, "messages") && !Named(Schema, "temp") && !Named(Through, "messages"))
        return SQLITE_DENY;
    return SQLITE_OK;
}

}  // namespace

void LimitMessagesTo(TStore& Store, std::optional<qint64> EmployeeId) {
    // Without an employee the filter is WHERE 0, so the view shows no rows.
    const QByteArray rows = EmployeeId ? QByteArray("employee_to_id=") + QByteArray::number(*EmployeeId) +
                                             " OR employee_from_id=" + QByteArray::number(*EmployeeId)
                                       : QByteArray("0");
    LiftMessageLimit(Store);
    // A temporary object shadows a main one of the same name, so an unqualified messages in later
    // statements means this view.
    Store.ExecRaw(("CREATE TEMP VIEW messages AS SELECT * FROM main.messages WHERE " + rows).constData());
    sqlite3_set_authorizer(Store.Handle(), &Authorize, nullptr);
}

void LiftMessageLimit(TStore& Store) {
    if (!Store.IsAttached()) return;
    sqlite3_set_authorizer(Store.Handle(), nullptr, nullptr);
    Store.ExecRaw("DROP VIEW IF EXISTS temp.messages");
}
