#pragma once
// The assistant's answers may end in a line of quick replies ("OPCIONES: 9:00 | 10:30 | Otro
// día"). This splits an answer into the text of its bubble and those replies.

#include <QString>
#include <QStringList>

namespace vorna::booking {

inline constexpr int kMaxQuickReplies = 5;

struct AssistantReply {
    QString body;          // what the bubble shows
    QStringList options;   // at most kMaxQuickReplies, trimmed, none empty
};

// The first "OPCIONES:" (any case, optionally after one line break) followed by white space
// and an option list that runs to the end of the text on one line (only white space after it)
// is cut off: the body is the text before it, trimmed, and the options are that list split at
// "|". An answer without such a marker is all body. A marker followed only by blanks is cut off
// and gives no options; a list broken over two lines is not a marker.
AssistantReply parseAssistantReply(const QString &text);

} // namespace vorna::booking
