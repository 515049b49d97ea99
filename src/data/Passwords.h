#pragma once

#include <QString>

// Log-in passwords are kept as Argon2id hashes. A stored value that is not a hash (typed into the
// data manager by an administrator) is still accepted once as plain text; see CheckPassword.

// The stored form of a password. Throws AppError when the system cannot hash (out of memory).
QString HashPassword(const QString& Password);

// Whether Stored is a hash this program wrote.
bool IsPasswordHash(const QString& Stored);

// Whether Password matches Stored: a hash is verified; any other stored text is compared exactly
// once blanks at either end of both are removed.
bool PasswordMatches(const QString& Stored, const QString& Password);
