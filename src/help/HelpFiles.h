#pragma once

#include <QString>

// The help book as the build makes it, in the program's folder: the collection, the compressed
// help it names, and the user manual printed from the same pages.
inline const QString HelpCollectionName = QStringLiteral("Presenzo.qhc");
inline const QString HelpDocumentationName = QStringLiteral("Presenzo.qch");
inline const QString UserManualName = QStringLiteral("UserManual-en.pdf");

// The identifier under which the help book files a topic number ("topic-60").
QString TopicIdentifier(int topic);

// The user manual in the given program folder (ending with "/").
QString UserManualFile(const QString& programFolder);
