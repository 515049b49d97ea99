#pragma once

#include <QString>

// A column name as a person reads it: "employee_name" is "Employee name", a column holding another
// table's number ("employee_id") names that table ("Employee"), "id" is "Number".
QString FieldTitle(const QString& Name);
