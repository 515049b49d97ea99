-- Presenzo database, schema version 1.
-- Date/time columns hold days since 1899-12-30 00:00 with the time of day as the fraction.
-- Flags hold 0 or 1. Text columns compare without regard to letter case.

CREATE TABLE employees (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    employee_name VARCHAR(50) COLLATE NOCASE,
    checked_in BOOLEAN,
    time_back TIME,
    date_back DATE,
    time_left TIME,
    comment VARCHAR(255) COLLATE NOCASE,
    password VARCHAR(255) COLLATE NOCASE,
    security_level INTEGER
);

CREATE TABLE resources (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    resource_name VARCHAR(50) COLLATE NOCASE,
    checked_in BOOLEAN,
    time_back TIME,
    date_back DATE,
    time_left TIME,
    comment VARCHAR(255) COLLATE NOCASE,
    manager_id INTEGER
);

CREATE TABLE time_audit (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    employee_id INTEGER,
    resource_id INTEGER,
    login_id INTEGER,
    time_in DATETIME,
    time_out DATETIME
);

CREATE TABLE users (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    login_name VARCHAR(30) COLLATE NOCASE,
    last_in DATETIME,
    last_out DATETIME
);

-- The message list reads SELECT * by position: keep this column order.
CREATE TABLE messages (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    employee_to_id INTEGER,
    employee_from_id INTEGER,
    subject VARCHAR(255) COLLATE NOCASE,
    message LONGTEXT COLLATE NOCASE,
    time_sent DATETIME DEFAULT (julianday('now', 'localtime') - 2415018.5),
    message_read BOOLEAN DEFAULT 0
);

CREATE INDEX time_audit_employee_time_in ON time_audit (employee_id, time_in);
CREATE INDEX time_audit_resource ON time_audit (resource_id);
CREATE INDEX messages_employee_to ON messages (employee_to_id);
CREATE INDEX employees_name ON employees (employee_name);
CREATE INDEX resources_name ON resources (resource_name);
CREATE INDEX users_login_name ON users (login_name);

PRAGMA user_version = 1;
