#pragma once

#include <QString>
#include <QTemporaryDir>

// A new database file in a folder of its own, holding Employees employees who are all out.
struct EmployeesDatabase {
    QTemporaryDir folder;
    QString path;
    explicit EmployeesDatabase(int employees);
};
