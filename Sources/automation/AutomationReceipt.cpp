/*
 * Converts run receipts to and from JSON, and ends or finds a receipt in a list. The texts for
 * source and status are the stored form: toJson writes them and fromJson maps them back by the
 * same functions. A missing required field rejects the whole record, whereas a missing optional
 * one just stays unset. Ending a run edits the receipt in place, and the search for the latest one
 * relies on the order of the list it is given.
 */
#include "automation/AutomationReceipt.h"

#include "engine/SecretRedactor.h"
#include "platform/RecordCoding.h"
#include "platform/UserCharacters.h"

#include <algorithm>
#include <cmath>

using platform::RecordCoding;

namespace {
namespace receiptKeys {
// These names are part of the saved data. Changing a required one makes stored receipts
// unreadable, and changing an optional one loses its value on the next load.
constexpr QLatin1String id("id");
constexpr QLatin1String source("source");
constexpr QLatin1String sourceID("sourceID");
constexpr QLatin1String title("title");
constexpr QLatin1String startedAt("startedAt");
constexpr QLatin1String finishedAt("finishedAt");
constexpr QLatin1String status("status");
constexpr QLatin1String agentID("agentID");
constexpr QLatin1String modelID("modelID");
constexpr QLatin1String destination("destination");
constexpr QLatin1String summary("summary");
constexpr QLatin1String error("error");
} // namespace receiptKeys
} // namespace

QString AutomationReceipt::sourceText(Source source)
{
    // Everything but cron takes the second text, so a new source needs a branch of its own here
    // and a place in the list of sourceFromText().
    return source == Source::cron ? QStringLiteral("Cron Job") : QStringLiteral("Kanban");
}

std::optional<AutomationReceipt::Source> AutomationReceipt::sourceFromText(const QString &text)
{
    // Trying each source against sourceText() keeps the two directions in step. The match is
    // exact, so "kanban" in lower case gives none.
    for (const Source candidate : {Source::cron, Source::kanban}) {
        if (sourceText(candidate) == text)
            return candidate;
    }
    return std::nullopt;
}

QString AutomationReceipt::statusText(Status status)
{
    // Without a default case, compilers can warn when a new status has no text here. Such a status
    // must also join the list in statusFromText(), or it cannot be read back.
    switch (status) {
    case Status::running:
        return QStringLiteral("Running");
    case Status::succeeded:
        return QStringLiteral("Succeeded");
    case Status::failed:
        return QStringLiteral("Failed");
    case Status::unknown:
        return QStringLiteral("Unknown");
    }
    return {};
}

std::optional<AutomationReceipt::Status> AutomationReceipt::statusFromText(const QString &text)
{
    for (const Status candidate : {Status::running, Status::succeeded, Status::failed, Status::unknown}) {
        if (statusText(candidate) == text)
            return candidate;
    }
    return std::nullopt;
}

std::optional<QString> AutomationReceipt::durationLabel() const
{
    if (!finishedAt)
        return std::nullopt;
    // A clock set back during the run would give a negative span, which counts as zero.
    const double elapsed = std::max(0.0, finishedAt->secondsSince(startedAt));
    if (elapsed < 60)
        return QString::asprintf("%.1fs", elapsed);
    // The fraction is cut, not rounded: 125.9 becomes 125, then 125 / 60 = 2 and 125 % 60 = 5 give
    // "2m 5s".
    const qint64 wholeSeconds = qint64(elapsed);
    return QString::number(wholeSeconds / 60) + QLatin1String("m ") + QString::number(wholeSeconds % 60)
        + QLatin1Char('s');
}

QJsonObject AutomationReceipt::toJson() const
{
    QJsonObject object{
        {receiptKeys::id, RecordCoding::uuidText(id)},
        {receiptKeys::source, sourceText(source)},
        {receiptKeys::sourceID, sourceID},
        {receiptKeys::title, title},
        {receiptKeys::startedAt, RecordCoding::isoText(startedAt)},
        {receiptKeys::status, statusText(status)},
    };
    if (finishedAt)
        object.insert(receiptKeys::finishedAt, RecordCoding::isoText(*finishedAt));
    RecordCoding::insertOptional(object, receiptKeys::agentID, agentID);
    RecordCoding::insertOptional(object, receiptKeys::modelID, modelID);
    RecordCoding::insertOptional(object, receiptKeys::destination, destination);
    RecordCoding::insertOptional(object, receiptKeys::summary, summary);
    RecordCoding::insertOptional(object, receiptKeys::error, error);
    return object;
}

std::optional<AutomationReceipt> AutomationReceipt::fromJson(const QJsonValue &value)
{
    // A value that is not an object turns into an empty one, which then fails the check for
    // required fields below.
    const QJsonObject object = value.toObject();
    const auto id = RecordCoding::uuid(object, receiptKeys::id);
    // A missing text is replaced by one that matches no source, so missing and unknown sources are
    // rejected in the same way. The status is read likewise.
    const auto sourceValue = sourceFromText(RecordCoding::string(object, receiptKeys::source).value_or(QString()));
    auto sourceID = RecordCoding::string(object, receiptKeys::sourceID);
    auto title = RecordCoding::string(object, receiptKeys::title);
    const auto startedAt = RecordCoding::isoDate(object, receiptKeys::startedAt);
    const auto statusValue = statusFromText(RecordCoding::string(object, receiptKeys::status).value_or(QString()));
    if (!id || !sourceValue || !sourceID || !title || !startedAt || !statusValue)
        return std::nullopt;
    // The initializers must stay in the order in which the struct declares its fields, as C++
    // demands.
    return AutomationReceipt{
        .id = *id,
        .source = *sourceValue,
        .sourceID = std::move(*sourceID),
        .title = std::move(*title),
        .startedAt = *startedAt,
        .finishedAt = RecordCoding::isoDate(object, receiptKeys::finishedAt),
        .status = *statusValue,
        .agentID = RecordCoding::string(object, receiptKeys::agentID),
        .modelID = RecordCoding::string(object, receiptKeys::modelID),
        .destination = RecordCoding::string(object, receiptKeys::destination),
        .summary = RecordCoding::string(object, receiptKeys::summary),
        .error = RecordCoding::string(object, receiptKeys::error),
    };
}

void AutomationReceipt::finishAutomationReceipt(QList<AutomationReceipt> &receipts, const QUuid &id, Status status,
                                                const QString &output, platform::ReferenceDate now)
{
    const auto receipt = std::find_if(receipts.begin(), receipts.end(),
                                      [&](const AutomationReceipt &candidate) { return candidate.id == id; });
    if (receipt == receipts.end())
        return;
    // Redaction comes before the cut. The other way round, a secret split at the limit could leave
    // a piece that the redactor no longer recognises.
    const QString redacted = SecretRedactor::redactConfigText(output);
    const auto kept = [&](const char *whenEmpty) {
        return redacted.isEmpty() ? QString::fromLatin1(whenEmpty) : platform::UserCharacters::first(redacted, outputLimit);
    };
    receipt->finishedAt = now;
    receipt->status = status;
    // Both texts are cleared first, so a receipt that is ended again holds only the latest result:
    // one that goes from unknown to failed loses its summary and gets an error.
    receipt->summary.reset();
    receipt->error.reset();
    switch (status) {
    case Status::succeeded:
        receipt->summary = kept("Completed without console output");
        break;
    case Status::failed:
        receipt->error = kept("OpenClaw returned an error without details");
        break;
    case Status::unknown:
        receipt->summary = kept("Completion was not proven; check OpenClaw history before retrying");
        break;
    case Status::running:
        // Running is not an end, so the finish time set above is taken back; the output is dropped
        // and both texts stay empty.
        receipt->finishedAt.reset();
        break;
    }
}

std::optional<AutomationReceipt> AutomationReceipt::latestAutomationReceipt(const QList<AutomationReceipt> &receipts,
                                                                            Source source,
                                                                            const std::optional<QString> &sourceID)
{
    // Dates are not compared: the first match counts as the latest, so the list must be newest
    // first, as AutomationReceiptStore::load() returns it. Without a source id any receipt of the
    // source matches.
    for (const AutomationReceipt &receipt : receipts) {
        if (receipt.source == source && (!sourceID || receipt.sourceID == *sourceID))
            return receipt;
    }
    return std::nullopt;
}
