/*
 * Builds a topic's help identifier from its number: 60 gives "topic-60".
 */
#include "help/HelpFiles.h"

QString TopicIdentifier(int topic) { return QStringLiteral("topic-") + QString::number(topic); }
