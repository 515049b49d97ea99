#pragma once

#include <QString>

#include "util/Help.h"

// The identifier under which the help book files a topic number ("topic-60").
QString TopicIdentifier(int topic);
