/*
 * Holds the work done on one model entry: reading it from JSON, writing it back, turning its size
 * and context into display text, narrowing it for the ranking, and hashing it. Reading is all or
 * nothing: a local candidate is filled key by key and handed out only when each required key had
 * its JSON type. Reading and writing share the same key names, so the two have to change together.
 * None of these steps judges whether a value makes sense.
 */
#include "models/LocalModelCandidate.h"

#include "models/JSONInteger.h"

#include <QtCore/QHashFunctions>
#include <QtCore/QJsonArray>
#include <QtCore/QLocale>

#include <algorithm>
#include <cmath>
#include <limits>

QString LocalModelCandidate::size() const
{
    const double rounded = std::round(fileSizeGB); // halves away from zero
    // Exact comparison is intended: 19.0 equals its rounded value and becomes "19 GB", while 16.1
    // rounds to 16 and falls through. The 9.2e18 limit stays just under the qint64 maximum of
    // about 9.22e18, because casting a double outside that range is undefined behaviour.
    if (rounded == fileSizeGB) {
        // Sizes have no upper bound in the catalog: a whole value beyond 64 bits is still written
        // without a fraction or an exponent.
        if (std::abs(rounded) < 9.2e18)
            return QString::number(static_cast<qint64>(rounded)) + QStringLiteral(" GB");
        return QString::number(rounded, 'f', 0) + QStringLiteral(" GB");
    }
    // The shortest form is the fewest digits that read back as the same double, so 16.1 does not
    // show its binary rounding error.
    return QString::number(fileSizeGB, 'g', QLocale::FloatingPointShortest) + QStringLiteral(" GB");
}

QString LocalModelCandidate::context() const
{
    if (maxContextK < 1000)
        return QString::number(maxContextK) + QLatin1Char('K');
    // Integer division drops the remainder: 1000 and 1999 both give "1M", 2000 gives "2M".
    return QString::number(maxContextK / 1000) + QLatin1Char('M');
}

LocalModelScoringInput LocalModelCandidate::scoringInput() const
{
    // The ranking holds the context as an int and the catalog sets no upper limit, so a plain cast
    // could change the value entirely. Clamped, 3000000000 becomes 2147483647.
    const auto context = static_cast<int>(std::clamp<qint64>(maxContextK, std::numeric_limits<int>::min(),
                                                             std::numeric_limits<int>::max()));
    // Filled by position, so the order must follow the fields of LocalModelScoringInput. The five
    // scores are all doubles: two swapped ones would still compile.
    return {name, fileSizeGB, context, qualityScore, codingScore, reasoningScore, speedScore, toolUseScore, multimodal};
}

namespace {

// An absent key reads as an undefined value, which is not a string, so missing and wrongly typed
// keys fail alike. The target is written only on success.
bool readCandidateText(const QJsonObject &object, const char *key, QString &target)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isString())
        return false;
    target = value.toString();
    return true;
}

// JSON has one number type, so 19 and 19.0 both pass, while the string "19" is refused.
bool readCandidateNumber(const QJsonObject &object, const char *key, double &target)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isDouble())
        return false;
    target = value.toDouble();
    return true;
}

} // namespace

std::optional<LocalModelCandidate> LocalModelCandidate::fromJson(const QJsonObject &object)
{
    LocalModelCandidate candidate;
    // The chain stops at the first key that fails; whatever was filled until then is dropped with
    // the local candidate.
    if (!readCandidateText(object, "name", candidate.name) || !readCandidateText(object, "query", candidate.query)
        || !readCandidateText(object, "providerId", candidate.providerId)
        || !readCandidateText(object, "family", candidate.family)
        || !readCandidateText(object, "summary", candidate.summary)
        || !readCandidateNumber(object, "fileSizeGB", candidate.fileSizeGB)
        || !readCandidateNumber(object, "qualityScore", candidate.qualityScore)
        || !readCandidateNumber(object, "codingScore", candidate.codingScore)
        || !readCandidateNumber(object, "reasoningScore", candidate.reasoningScore)
        || !readCandidateNumber(object, "speedScore", candidate.speedScore)
        || !readCandidateNumber(object, "toolUseScore", candidate.toolUseScore))
        return std::nullopt;
    const std::optional<qint64> context = strictJsonInteger(object.value(QLatin1String("maxContextK")));
    const QJsonValue multimodal = object.value(QLatin1String("multimodal"));
    const QJsonValue badges = object.value(QLatin1String("badges"));
    if (!context || !multimodal.isBool() || !badges.isArray())
        return std::nullopt;
    candidate.maxContextK = *context;
    candidate.multimodal = multimodal.toBool();
    // One badge that is not a string refuses the whole entry, but an empty array is accepted.
    for (const QJsonValue &badge : badges.toArray()) {
        if (!badge.isString())
            return std::nullopt;
        candidate.badges.append(badge.toString());
    }
    return candidate;
}

QJsonObject LocalModelCandidate::toJson() const
{
    return {{QStringLiteral("name"), name},
            {QStringLiteral("query"), query},
            {QStringLiteral("providerId"), providerId},
            {QStringLiteral("family"), family},
            {QStringLiteral("summary"), summary},
            {QStringLiteral("fileSizeGB"), fileSizeGB},
            {QStringLiteral("maxContextK"), maxContextK},
            {QStringLiteral("qualityScore"), qualityScore},
            {QStringLiteral("codingScore"), codingScore},
            {QStringLiteral("reasoningScore"), reasoningScore},
            {QStringLiteral("speedScore"), speedScore},
            {QStringLiteral("toolUseScore"), toolUseScore},
            {QStringLiteral("multimodal"), multimodal},
            {QStringLiteral("badges"), QJsonArray::fromStringList(badges)}};
}

// Covers the same fields as the defaulted equality, badges in order, so equal candidates get equal
// hashes. A field that equality ignored must not be added here, or equal candidates could land in
// different buckets.
size_t qHash(const LocalModelCandidate &candidate, size_t seed)
{
    // -0.0 and 0.0 are equal, so they must hash alike.
    const auto number = [](double value) { return value == 0 ? 0.0 : value; };
    QtPrivate::QHashCombine combine;
    seed = combine(seed, candidate.name);
    seed = combine(seed, candidate.query);
    seed = combine(seed, candidate.providerId);
    seed = combine(seed, candidate.family);
    seed = combine(seed, candidate.summary);
    seed = combine(seed, number(candidate.fileSizeGB));
    seed = combine(seed, candidate.maxContextK);
    seed = combine(seed, number(candidate.qualityScore));
    seed = combine(seed, number(candidate.codingScore));
    seed = combine(seed, number(candidate.reasoningScore));
    seed = combine(seed, number(candidate.speedScore));
    seed = combine(seed, number(candidate.toolUseScore));
    seed = combine(seed, candidate.multimodal);
    return combine(seed, candidate.badges);
}
