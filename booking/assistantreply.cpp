#include "booking/assistantreply.h"

#include <QRegularExpression>

namespace vorna::booking {

AssistantReply parseAssistantReply(const QString &text)
{
    // \z is the very end of the text: the list must be the last line, blanks aside.
    static const QRegularExpression marker(QStringLiteral(R"((?:\r?\n)?OPCIONES:\s*([^\n]+)\s*\z)"),
                                           QRegularExpression::CaseInsensitiveOption
                                               | QRegularExpression::UseUnicodePropertiesOption);
    const QRegularExpressionMatch match = marker.match(text);
    if (!match.hasMatch())
        return {text, {}};
    AssistantReply reply;
    reply.body = text.left(match.capturedStart()).trimmed();
    for (const QString &part : match.captured(1).split(QLatin1Char('|'))) {
        const QString option = part.trimmed();
        if (!option.isEmpty() && reply.options.size() < kMaxQuickReplies)
            reply.options.append(option);
    }
    return reply;
}

} // namespace vorna::booking
