/*
 * Gives a runtime snapshot its JSON form and reads it back strictly, words it for the user, and
 * derives the snapshot that follows a stopped gateway. The enum texts are both stored and shown,
 * and reading compares against the same functions that write them, so the two directions agree. A
 * capture time of distantPast marks the placeholder made by checking(), which the freshness
 * methods and withGatewayStopped test before any arithmetic or change. Methods return new values
 * and leave the snapshot they are called on as it was.
 */
#include "engine/RuntimeSnapshot.h"

#include "platform/RecordCoding.h"

#include <QtCore/QJsonArray>

#include <algorithm>
#include <cmath>
#include <limits>

using platform::RecordCoding;

// These texts are the stored form, so rewording one makes records saved with the old text
// unreadable. They can differ from the enumerator's name: Attention is written as "Needs
// attention".
QString rawValue(RuntimeHealth health)
{
    switch (health) {
    case RuntimeHealth::Checking: return QStringLiteral("Checking");
    case RuntimeHealth::Ready: return QStringLiteral("Ready");
    case RuntimeHealth::Attention: return QStringLiteral("Needs attention");
    case RuntimeHealth::Blocked: return QStringLiteral("Blocked");
    }
    return {};
}

// Tries each health's text in turn, with an exact, case-sensitive comparison: "Ready" is found,
// "ready" gives none. A new enumerator must be added to this list too, or its text could be
// written but not read back.
std::optional<RuntimeHealth> runtimeHealthFromRawValue(const QString &raw)
{
    for (RuntimeHealth health :
         {RuntimeHealth::Checking, RuntimeHealth::Ready, RuntimeHealth::Attention, RuntimeHealth::Blocked})
        if (rawValue(health) == raw)
            return health;
    return std::nullopt;
}

// routeLine shows this text as well, so a change here alters both the saved record and what the
// user reads.
QString rawValue(RuntimeRoute route)
{
    switch (route) {
    case RuntimeRoute::Cloud: return QStringLiteral("Cloud LLM");
    case RuntimeRoute::OAuth: return QStringLiteral("OAuth LLM");
    case RuntimeRoute::Local: return QStringLiteral("Local LLM");
    case RuntimeRoute::Custom: return QStringLiteral("Custom LLM");
    case RuntimeRoute::Unavailable: return QStringLiteral("Not configured");
    }
    return {};
}

// Works by comparison as for the health, and its list must likewise name each route that can be
// saved.
std::optional<RuntimeRoute> runtimeRouteFromRawValue(const QString &raw)
{
    for (RuntimeRoute route : {RuntimeRoute::Cloud, RuntimeRoute::OAuth, RuntimeRoute::Local, RuntimeRoute::Custom,
                               RuntimeRoute::Unavailable})
        if (rawValue(route) == raw)
            return route;
    return std::nullopt;
}

QString rawValue(RuntimeIssue::Severity severity)
{
    return severity == RuntimeIssue::Severity::Blocking ? QStringLiteral("blocking") : QStringLiteral("warning");
}

std::optional<RuntimeIssue::Severity> runtimeIssueSeverityFromRawValue(const QString &raw)
{
    for (RuntimeIssue::Severity severity : {RuntimeIssue::Severity::Warning, RuntimeIssue::Severity::Blocking})
        if (rawValue(severity) == raw)
            return severity;
    return std::nullopt;
}

QJsonObject RuntimeIssue::toJson() const
{
    return {{QStringLiteral("id"), id},
            {QStringLiteral("title"), title},
            {QStringLiteral("detail"), detail},
            {QStringLiteral("severity"), rawValue(severity)}};
}

// All or nothing: a missing field or an unknown severity text gives none instead of an issue
// filled with defaults. Other keys in the object are ignored.
std::optional<RuntimeIssue> RuntimeIssue::fromJson(const QJsonObject &object)
{
    const auto id = RecordCoding::string(object, QLatin1String("id"));
    const auto title = RecordCoding::string(object, QLatin1String("title"));
    const auto detail = RecordCoding::string(object, QLatin1String("detail"));
    const auto severityText = RecordCoding::string(object, QLatin1String("severity"));
    const auto severity = severityText ? runtimeIssueSeverityFromRawValue(*severityText) : std::nullopt;
    if (!id || !title || !detail || !severity)
        return std::nullopt;
    return RuntimeIssue{*id, *title, *detail, *severity};
}

// The placeholder shown before the first capture. Fields not set here keep the defaults of a new
// snapshot.
RuntimeSnapshot RuntimeSnapshot::checking()
{
    RuntimeSnapshot snapshot;
    snapshot.capturedAt = distantPast;
    snapshot.health = RuntimeHealth::Checking;
    snapshot.gatewayDetail = QStringLiteral("Checking OpenClaw Gateway...");
    snapshot.openClawVersion = QStringLiteral("Checking...");
    snapshot.route = RuntimeRoute::Unavailable;
    snapshot.modelID = QStringLiteral("Checking...");
    snapshot.authLabel = QStringLiteral("Checking...");
    return snapshot;
}

QString RuntimeSnapshot::statusTitle() const
{
    switch (health) {
    case RuntimeHealth::Checking: return QStringLiteral("Checking your setup");
    case RuntimeHealth::Ready: return QStringLiteral("Ready to use");
    // The count takes in all issues whatever their severity: one gives the singular text, three
    // give "Ready with 3 recommendations".
    case RuntimeHealth::Attention:
        return issues.size() == 1 ? QStringLiteral("Ready with one recommendation")
                                  : QStringLiteral("Ready with %1 recommendations").arg(issues.size());
    case RuntimeHealth::Blocked: return QStringLiteral("Action required");
    }
    return {};
}

QString RuntimeSnapshot::freshnessLabel(platform::ReferenceDate now) const
{
    if (capturedAt == distantPast)
        return QStringLiteral("Not checked yet");
    // Whole seconds, cut and not rounded: 4.9 still reads as now, 5.0 as 5s, 59.9 as 59s, and 60
    // as 1m.
    const double age = std::trunc(now.secondsSince(capturedAt));
    if (age < 5) // a capture time in the future reads as now
        return QStringLiteral("Checked now");
    if (age < 60)
        return QStringLiteral("Checked %1s ago").arg(qint64(age));
    // Minutes only: two hours read as 120m. Clamped so that an absurd age cannot overflow.
    const double minutes = std::min(std::trunc(age / 60), double(std::numeric_limits<qint64>::max() / 2));
    // The limit is half the qint64 maximum because the maximum itself, turned into a double,
    // rounds up to 2^63, which no longer fits the type.
    return QStringLiteral("Checked %1m ago").arg(qint64(minutes));
}

// The wait until freshnessLabel would give a different text, for timing the next redraw. Its
// limits of 5 and 60 seconds must stay the same as the label's, or the text would change at
// another moment than the one given here. The placeholder's label does not change with time, hence
// none.
std::optional<double> RuntimeSnapshot::secondsUntilFreshnessChanges(platform::ReferenceDate now) const
{
    if (capturedAt == distantPast)
        return std::nullopt;
    const double age = now.secondsSince(capturedAt);
    // A capture time in the future makes the age negative and the wait longer: an age of -10 gives
    // 15 seconds, as the label says "now" all that time.
    if (age < 5)
        return 5 - age;
    // At an age of 12.3 the next text is due in 0.7 seconds. At 59.4 the result is 0.6, when the
    // label goes over to minutes.
    if (age < 60)
        return std::trunc(age) + 1 - age;
    // At an age of 130 seconds the label reads 2m and changes at 180, so the result is 50. Exactly
    // on a boundary, such as 120, it is a full 60 and never zero.
    return (std::trunc(age / 60) + 1) * 60 - age;
}

GatewayState RuntimeSnapshot::gatewayState() const
{
    // Every capture has a health of its own; only the placeholder, which no gateway answered, is
    // still checking.
    return gatewayStateOf(health != RuntimeHealth::Checking || gatewayReady, gatewayReady, gatewayNotAnswering);
}

// Joins model, route, account label and gateway state into one line. A model ID that is empty or
// only white space reads as "No model", and the ID is shown trimmed although the stored one is not
// changed.
QString RuntimeSnapshot::routeLine() const
{
    static const QString separator = QStringLiteral(" \u00B7 ");
    const QString model = modelID.trimmed();
    return QStringLiteral("Next request: ") + (model.isEmpty() ? QStringLiteral("No model") : model) + separator
        + rawValue(route) + separator + authLabel + separator
        + [this] {
              // Offline leaves the switch for the return below it, which also gives the lambda a
              // result for a value outside the enum.
              switch (gatewayState()) {
              case GatewayState::Checking: return QStringLiteral("Checking Gateway...");
              case GatewayState::Online: return QStringLiteral("Gateway online");
              case GatewayState::NotAnswering: return QStringLiteral("Gateway not answering");
              case GatewayState::Offline: break;
              }
              return QStringLiteral("Gateway offline");
          }();
}

// gatewayNotAnswering and gatewayAskedAt are not written, so a snapshot read back has the values
// of a new one there.
QJsonObject RuntimeSnapshot::toJson() const
{
    QJsonArray issueArray;
    for (const RuntimeIssue &issue : issues)
        issueArray.append(issue.toJson());
    QJsonObject object{
        {QStringLiteral("capturedAt"), capturedAt.seconds},
        {QStringLiteral("health"), rawValue(health)},
        {QStringLiteral("gatewayReady"), gatewayReady},
        {QStringLiteral("gatewayDetail"), gatewayDetail},
        {QStringLiteral("openClawInstalled"), openClawInstalled},
        {QStringLiteral("openClawVersion"), openClawVersion},
        {QStringLiteral("route"), rawValue(route)},
        {QStringLiteral("modelID"), modelID},
        {QStringLiteral("modelReady"), modelReady},
        {QStringLiteral("authReady"), authReady},
        {QStringLiteral("authLabel"), authLabel},
        {QStringLiteral("lmStudioInstalled"), lmStudioInstalled},
        {QStringLiteral("connectedChannels"), connectedChannels},
        {QStringLiteral("issues"), issueArray},
    };
    RecordCoding::insertOptional(object, QLatin1String("loadedLocalModel"), loadedLocalModel);
    return object;
}

// Every key but loadedLocalModel is required and must have the right type. One that is missing,
// mistyped or carries an unknown enum text refuses the whole record, so a caller never gets a
// half-filled snapshot.
std::optional<RuntimeSnapshot> RuntimeSnapshot::fromJson(const QJsonObject &object)
{
    const auto capturedAt = RecordCoding::date(object, QLatin1String("capturedAt"));
    const auto healthText = RecordCoding::string(object, QLatin1String("health"));
    const auto health = healthText ? runtimeHealthFromRawValue(*healthText) : std::nullopt;
    const auto gatewayReady = RecordCoding::boolean(object, QLatin1String("gatewayReady"));
    const auto gatewayDetail = RecordCoding::string(object, QLatin1String("gatewayDetail"));
    const auto openClawInstalled = RecordCoding::boolean(object, QLatin1String("openClawInstalled"));
    const auto openClawVersion = RecordCoding::string(object, QLatin1String("openClawVersion"));
    const auto routeText = RecordCoding::string(object, QLatin1String("route"));
    const auto route = routeText ? runtimeRouteFromRawValue(*routeText) : std::nullopt;
    const auto modelID = RecordCoding::string(object, QLatin1String("modelID"));
    const auto modelReady = RecordCoding::boolean(object, QLatin1String("modelReady"));
    const auto authReady = RecordCoding::boolean(object, QLatin1String("authReady"));
    const auto authLabel = RecordCoding::string(object, QLatin1String("authLabel"));
    const auto lmStudioInstalled = RecordCoding::boolean(object, QLatin1String("lmStudioInstalled"));
    const auto connectedChannels = RecordCoding::integer(object, QLatin1String("connectedChannels"));
    const QJsonValue issueValue = object.value(QLatin1String("issues"));
    const QJsonValue loadedValue = object.value(QLatin1String("loadedLocalModel"));
    // The presence tests come first, so the optional channel count is dereferenced only when it
    // holds a value. That count is read in a wider type than the field: 3000000000 is refused here
    // instead of being cut to another number. A loaded model that is absent or null means none,
    // while a number or an object in its place refuses the record.
    if (!capturedAt || !health || !gatewayReady || !gatewayDetail || !openClawInstalled || !openClawVersion || !route
        || !modelID || !modelReady || !authReady || !authLabel || !lmStudioInstalled || !connectedChannels
        || *connectedChannels < std::numeric_limits<int>::min() || *connectedChannels > std::numeric_limits<int>::max()
        || !issueValue.isArray() || !(loadedValue.isUndefined() || loadedValue.isNull() || loadedValue.isString()))
        return std::nullopt;

    RuntimeSnapshot snapshot;
    for (const QJsonValue &element : issueValue.toArray()) {
        // One bad element refuses the whole record. Dropping it alone would show the user fewer
        // problems than were saved.
        const auto issue = element.isObject() ? RuntimeIssue::fromJson(element.toObject()) : std::nullopt;
        if (!issue)
            return std::nullopt;
        snapshot.issues.append(*issue);
    }
    snapshot.capturedAt = *capturedAt;
    snapshot.health = *health;
    snapshot.gatewayReady = *gatewayReady;
    snapshot.gatewayDetail = *gatewayDetail;
    snapshot.openClawInstalled = *openClawInstalled;
    snapshot.openClawVersion = *openClawVersion;
    snapshot.route = *route;
    snapshot.modelID = *modelID;
    snapshot.modelReady = *modelReady;
    snapshot.authReady = *authReady;
    snapshot.authLabel = *authLabel;
    snapshot.lmStudioInstalled = *lmStudioInstalled;
    if (loadedValue.isString())
        snapshot.loadedLocalModel = loadedValue.toString();
    // The range test above makes this narrowing exact.
    snapshot.connectedChannels = int(*connectedChannels);
    return snapshot;
}

// Answers with a copy changed to show a stopped gateway, without a new capture. Route, model,
// account and channel values stay as the last capture found them.
RuntimeSnapshot RuntimeSnapshot::withGatewayStopped(std::chrono::steady_clock::time_point askedAt) const
{
    // Nothing has been captured yet, so the placeholder goes back unchanged and still reads as
    // "Not checked yet".
    if (capturedAt == distantPast)
        return *this;
    RuntimeSnapshot stopped = *this;
    // The new time makes freshnessLabel start again at "Checked now".
    stopped.capturedAt = platform::ReferenceDate::now();
    stopped.gatewayReady = false;
    stopped.gatewayNotAnswering = false;
    stopped.gatewayAskedAt = askedAt;
    stopped.gatewayDetail = QStringLiteral("Gateway stopped");
    // The non-const begin() detaches the copy's list from the one it shares with this snapshot, so
    // writing through the iterator changes the copy only. The iterator must be used before
    // anything is inserted, since an insertion can invalidate it.
    const auto gateway = std::find_if(stopped.issues.begin(), stopped.issues.end(),
                                      [](const RuntimeIssue &issue) { return issue.id == QLatin1String("gateway"); });
    const RuntimeIssue offline{QStringLiteral("gateway"), QStringLiteral("Gateway is offline"), stopped.gatewayDetail,
                               RuntimeIssue::Severity::Blocking};
    // Where a capture puts it: after OpenClaw's own finding, before the model's.
    const bool openClawMissing = std::any_of(stopped.issues.cbegin(), stopped.issues.cend(), [](const RuntimeIssue &issue) {
        return issue.id == QLatin1String("openclaw");
    });
    // An existing gateway finding is replaced where it stands, which keeps the order and avoids a
    // second one. Without one, the finding goes first: a list of just a model issue becomes
    // gateway, model. When OpenClaw itself is reported missing and there is no gateway finding,
    // none is added, as the list already names the deeper cause.
    if (gateway != stopped.issues.end())
        *gateway = offline;
    else if (!openClawMissing)
        stopped.issues.insert(0, offline);
    // Set whatever the health was before, and also when no gateway finding was added, so
    // statusTitle reads "Action required".
    stopped.health = RuntimeHealth::Blocked;
    return stopped;
}
