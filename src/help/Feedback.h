#pragma once

#include <QString>

// The "mailto:" address of a feedback message to the maker's support address, with the subject
// "Presenzo Feedback" and the message as its body, both percent-encoded so that "&", "#", "?" and
// line breaks arrive as typed.
QString FeedbackMailAddress(const QString& message);

// What the user is told when no mail program took the feedback message.
QString FeedbackNotSentText();
