/*
 * Turns a card into shell command lines and reads a job's id back out of what the tool printed.
 * The add and edit commands go through one builder, the run command has its own, and both end in
 * the same joiner, which drops empty pieces, so an option that does not apply is simply an empty
 * string. Reading runs the other way: the output is cut into candidate texts, each is parsed in
 * turn, and the first that yields an id ends the search. Apart from the shared limits, nothing is
 * kept between calls.
 */
#include "board/KanbanJobCommands.h"

#include "platform/ShellQuote.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QJsonParseError>
#include <QtCore/QRegularExpression>

namespace KanbanJobCommands {

// The caller gets a mutable reference to one function-local static, created on the first call. A
// changed value therefore holds for every later reader until it is set back.
Limits &limits()
{
    static Limits shared;
    return shared;
}

namespace {

QString quotedJobWord(const QString &text)
{
    return platform::shellQuote(text);
}

// Pieces are joined as they stand, without quoting, so a value must be quoted before it gets here.
// Dropping the empty ones also avoids double spaces where an option was left out.
QString joinedJobPieces(const QStringList &pieces)
{
    QStringList kept;
    for (const QString &piece : pieces)
        if (!piece.isEmpty())
            kept.append(piece);
    return kept.join(QLatin1Char(' '));
}

// The flag has to bring its own trailing space. With "--to " and a value of two blanks the result
// is empty and the joiner removes it; with " ops " the word quoted is ops.
QString optionalJobFlag(const QString &flag, const QString &value)
{
    const QString trimmed = value.trimmed();
    return trimmed.isEmpty() ? QString() : flag + quotedJobWord(trimmed);
}

QString kanbanCronDeliveryArguments(const KanbanCard &card)
{
    if (card.deliveryMode == QLatin1String("none"))
        return QStringLiteral("--no-deliver");
    // The channel is passed even when account and target are blank; those two vanish from the line
    // when they hold nothing but whitespace.
    if (card.deliveryMode == QLatin1String("channel"))
        return joinedJobPieces({QStringLiteral("--announce"), QStringLiteral("--channel ") + quotedJobWord(card.deliveryChannel),
                                optionalJobFlag(QStringLiteral("--account "), card.deliveryAccount),
                                optionalJobFlag(QStringLiteral("--to "), card.deliveryTo)});
    // A mode other than "none" and "channel" ends here, an empty one included.
    return QStringLiteral("--announce --channel last");
}

QString scheduleJobPiece(const KanbanCard &card)
{
    // The same field, reviewSchedule, holds a cron expression, a point in time or an interval;
    // scheduleKind alone decides which flag it goes under.
    if (card.scheduleKind == QLatin1String("cron"))
        return QStringLiteral("--cron ") + quotedJobWord(card.reviewSchedule);
    if (card.scheduleKind == QLatin1String("at")) {
        QString value = card.reviewSchedule;
        // A leading plus is taken off together with any blanks after it, so "+ 20m" and "+20m"
        // both become 20m. A value without the plus is passed on untouched.
        if (value.startsWith(QLatin1Char('+')))
            value = value.mid(1).trimmed();
        return QStringLiteral("--at ") + quotedJobWord(value);
    }
    // Every other kind is treated as an interval, so a new kind needs its own branch above this
    // line.
    return QStringLiteral("--every ") + quotedJobWord(card.reviewSchedule);
}

enum class JobCommandForm { Add, Edit };

// The add and edit lines share every piece but the head, the declaration key (a job keeps the key
// it was made with) and the edit's explicit keep-after-run for repeating jobs.
QString kanbanJobCommand(const KanbanCard &card, JobCommandForm form, const QString &jobID, const QString &zoneID)
{
    const bool isAt = card.scheduleKind == QLatin1String("at");
    const bool isCron = card.scheduleKind == QLatin1String("cron");
    const QString agent = card.agentID.isEmpty() ? QStringLiteral("main") : card.agentID;
    // The card's own zone wins over the caller's. The result is used only for cron schedules; the
    // other two kinds carry no zone flag.
    const QString zone = card.scheduleTimeZoneID.isEmpty() ? zoneID : card.scheduleTimeZoneID;
    // An edit can turn a one-time job into a repeating one. That is why a one-time card sends
    // --delete-after-run in both forms, while the edit of any other card sends the opposite flag
    // instead of staying silent. The redirection comes last and unquoted, because the shell itself
    // has to act on it; it is also why error text can be mixed into the JSON that is read later.
    return joinedJobPieces({
        form == JobCommandForm::Add ? QStringLiteral("openclaw --no-color cron add")
                                    : QStringLiteral("openclaw --no-color cron edit ") + quotedJobWord(jobID),
        QStringLiteral("--name ") + quotedJobWord(card.title),
        QStringLiteral("--agent ") + quotedJobWord(agent),
        QStringLiteral("--message ") + quotedJobWord(kanbanCardMessage(card)),
        QStringLiteral("--description ") + quotedJobWord(descriptionMarker + card.id),
        form == JobCommandForm::Add ? QStringLiteral("--declaration-key ") + quotedJobWord(declarationKeyMarker + card.id)
                                    : QString(),
        QStringLiteral("--session isolated"),
        scheduleJobPiece(card),
        isCron ? QStringLiteral("--tz ") + quotedJobWord(zone) : QString(),
        isAt ? QStringLiteral("--delete-after-run") : QString(),
        kanbanCronDeliveryArguments(card),
        form == JobCommandForm::Edit && !isAt ? QStringLiteral("--keep-after-run") : QString(),
        QStringLiteral("--json"),
        QStringLiteral("2>&1"),
    });
}

std::optional<QString> jobIDAmongKeys(const QJsonObject &object)
{
    // The order is a preference: "id" wins when several keys are present. JSON keys are
    // case-sensitive, hence both spellings of the last two. A number or an empty string under a
    // key is passed over and the next key is tried.
    for (const char *key : {"id", "jobID", "jobId"}) {
        const QJsonValue value = object.value(QLatin1String(key));
        if (value.isString() && !value.toString().isEmpty())
            return value.toString();
    }
    return std::nullopt;
}

} // namespace

QString kanbanCardMessage(const KanbanCard &card)
{
    QStringList parts;
    // With only one of the two filled in, the join adds no separator, so a card with a title alone
    // gives a message without trailing blank lines.
    for (const QString &part : {card.title.trimmed(), card.detail.trimmed()})
        if (!part.isEmpty())
            parts.append(part);
    return parts.join(QStringLiteral("\n\n"));
}

QString kanbanCronAddCommand(const KanbanCard &card, const QString &zoneID)
{
    // The empty job id is never read, since the Add form has no place for it.
    return kanbanJobCommand(card, JobCommandForm::Add, QString(), zoneID);
}

QString kanbanCronEditCommand(const KanbanCard &card, const QString &jobID, const QString &zoneID)
{
    return kanbanJobCommand(card, JobCommandForm::Edit, jobID, zoneID);
}

QString kanbanRunCommand(const QString &agentID, const QString &message, const QString &deliveryMode,
                         const QString &deliveryChannel, const QString &deliveryAccount, const QString &deliveryTo)
{
    // The 600 seconds here and Limits::run belong together: the process limit has to stay the
    // longer one, or the run would be cut off before the agent's own timeout can end it.
    QStringList pieces{QStringLiteral("openclaw --no-color agent"), QStringLiteral("--agent ") + quotedJobWord(agentID),
                       QStringLiteral("--message ") + quotedJobWord(message), QStringLiteral("--timeout 600")};
    const auto none = QLatin1String("none");
    const auto last = QLatin1String("last");
    // Either value being "none" switches delivery off, and this is tested before "last". A mode of
    // "none" with the channel "last" therefore sends no delivery flags.
    if (deliveryMode != none && deliveryChannel != none) {
        pieces.append(QStringLiteral("--deliver"));
        // The last used channel brings its own account and target, so the card's are left out in
        // this case.
        if (deliveryMode == last || deliveryChannel == last) {
            pieces.append(QStringLiteral("--reply-channel last"));
        } else {
            pieces.append(QStringLiteral("--reply-channel ") + quotedJobWord(deliveryChannel));
            pieces.append(optionalJobFlag(QStringLiteral("--reply-account "), deliveryAccount));
            pieces.append(optionalJobFlag(QStringLiteral("--reply-to "), deliveryTo));
        }
    }
    pieces.append(QStringLiteral("2>&1"));
    return joinedJobPieces(pieces);
}

QString kanbanReceiptDestination(const KanbanCard &card)
{
    // The tests run in the same order as in kanbanRunCommand, "none" before "last", so that the
    // text agrees with the flags the run was started with. Change the two together.
    if (card.deliveryMode == QLatin1String("none") || card.deliveryChannel == QLatin1String("none"))
        return QStringLiteral("No delivery");
    if (card.deliveryMode == QLatin1String("last") || card.deliveryChannel == QLatin1String("last"))
        return QStringLiteral("Last used channel");
    if (card.deliveryTo.isEmpty())
        return card.deliveryChannel;
    return card.deliveryChannel + QStringLiteral(": ") + card.deliveryTo;
}

bool cronRemovalAlreadyComplete(const QString &output)
{
    // The phrases below are compared with lowered text, so a new one must be written in lower case
    // or it can never match.
    const QString lowered = output.toLower();
    for (const char *phrase : {"cron job not found", "automation not found", "unknown cron job", "no such cron job"})
        if (lowered.contains(QLatin1String(phrase)))
            return true;
    return false;
}

QStringList jsonObjectCandidates(const QString &output)
{
    const QString whole = output.trimmed();
    if (whole.isEmpty())
        return {};
    QStringList candidates{whole};
    // A single-line object would turn up three times, as the whole output, as a line and as the
    // stretch between braces; this check keeps it to one parse.
    auto add = [&candidates](const QString &candidate) {
        if (!candidates.contains(candidate))
            candidates.append(candidate);
    };
    // The class also covers vertical tab, form feed and the Unicode line ends. A CR LF pair leaves
    // an empty part between its two characters, which the split skips.
    static const QRegularExpression lineBreak(QStringLiteral("[\\n\\x{000B}\\f\\r\\x{0085}\\x{2028}\\x{2029}]"));
    for (const QString &line : output.split(lineBreak, Qt::SkipEmptyParts)) {
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(QLatin1Char('{')) && trimmed.endsWith(QLatin1Char('}')))
            add(trimmed);
    }
    // This finds an object printed over several lines with other text around it. In warn
    // {"id":"a"} done the braces stand at 5 and 14, so 10 characters are taken from 5. The check
    // on last rejects text such as "} {", where the closing brace comes first.
    const qsizetype first = whole.indexOf(QLatin1Char('{'));
    const qsizetype last = whole.lastIndexOf(QLatin1Char('}'));
    if (first >= 0 && last >= first)
        add(whole.mid(first, last - first + 1));
    return candidates;
}

std::optional<QString> extractCronJobIDFromJSONObject(const QString &candidate)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(candidate.toUtf8(), &error);
    // An array is valid JSON but has no keys to look up, so it counts as no match, just like a
    // parse error.
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    // An id at the top level wins; the nested "job" object is looked at only without one.
    if (std::optional<QString> id = jobIDAmongKeys(object))
        return id;
    const QJsonValue job = object.value(QLatin1String("job"));
    if (job.isObject())
        return jobIDAmongKeys(job.toObject());
    return std::nullopt;
}

std::optional<QString> extractCronJobID(const QString &output)
{
    // An object without an id, such as a log line in JSON, does not stop the search; the next
    // candidate is tried.
    for (const QString &candidate : jsonObjectCandidates(output))
        if (std::optional<QString> id = extractCronJobIDFromJSONObject(candidate))
            return id;
    return std::nullopt;
}

} // namespace KanbanJobCommands
