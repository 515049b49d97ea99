#pragma once

#include <QtGlobal>
#include <optional>

class TStore;

// Keeps the messages of others out of what a connection's statements read while the limit stands:
// every statement that names the table messages reads only the rows sent to or by one employee
// (none when there is no employee). A temporary view of that name stands in front of the table,
// and statements that would reach the table some other way (a schema-qualified name, an attached
// copy of the file) are refused with the store's error ("access ... is prohibited"). For report
// queries, whose text is a template's: with security on, only the administrator reads everybody's
// messages.
//
// Setting the limit replaces any limit before it; lifting it restores the table for everyone.
void LimitMessagesTo(TStore& Store, std::optional<qint64> EmployeeId);
void LiftMessageLimit(TStore& Store);
