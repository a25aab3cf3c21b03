/*
 * Splits a reply into a decoded report and the text around its block, searching for both tags from
 * the end.
 */
#include "goals/GoalProgressParser.h"

#include <QtCore/QJsonDocument>

GoalProgressParser::Result GoalProgressParser::parse(const QString &reply)
{
    static const QString openingTag = QStringLiteral("<quillmere_progress>");
    static const QString closingTag = QStringLiteral("</quillmere_progress>");
    const qsizetype opening = reply.lastIndexOf(openingTag);
    const qsizetype closing = reply.lastIndexOf(closingTag);
    // The closing tag must start at or after the end of the opening one: with the 20-character
    // opening tag at 5, closing must be at least 25. Otherwise the content length would be
    // negative, so the reply is returned whole.
    if (opening < 0 || closing < 0 || closing < opening + openingTag.size())
        return {std::nullopt, reply.trimmed()};

    const qsizetype contentStart = opening + openingTag.size();
    const QByteArray content = QStringView(reply).sliced(contentStart, closing - contentStart).trimmed().toUtf8();
    Result result;
    const QJsonDocument document = QJsonDocument::fromJson(content);
    if (document.isObject())
        result.report = GoalStepProgressReport::fromJson(document.object());
    const qsizetype blockEnd = closing + closingTag.size();
    // One copy of the text around the block: replies run to megabytes.
    const QStringView before = QStringView(reply).first(opening);
    const QStringView after = QStringView(reply).sliced(blockEnd);
    result.cleanedText.reserve(before.size() + after.size());
    result.cleanedText.append(before).append(after);
    // Only the outer ends are trimmed; blank lines on both sides of a block in mid-text stay.
    result.cleanedText = std::move(result.cleanedText).trimmed();
    return result;
}
