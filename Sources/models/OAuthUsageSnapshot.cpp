/*
 * Reads a provider usage reply into a snapshot and words it for a button and a tooltip. Decoding
 * finds the provider list, picks one entry, then turns its windows into labels with a used share
 * between 0 and 100 and an optional reset time. The value readers accept numbers as well as
 * numeric text and return none for what they cannot read. A broken provider list fails the whole
 * reply, whereas a broken window is merely skipped. The label functions take the current time as
 * an argument, so they give the same text for the same input.
 */
#include "models/OAuthUsageSnapshot.h"

#include "models/InternetDateTime.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QLocale>

#include <algorithm>
#include <cmath>

namespace {

const QString usageSeparator = QStringLiteral(" \u00b7 ");

// Doubles at or beyond 2^63 cannot become a 64-bit integer.
std::optional<qint64> roundedUsageNumber(double number)
{
    // This is 2^63, which a double holds exactly. It is itself one too large for the integer,
    // hence the test with >=, while -2^63 still fits.
    constexpr double limit = 9223372036854775808.0;
    const double rounded = std::round(number); // halves away from zero
    if (!std::isfinite(rounded) || rounded >= limit || rounded < -limit)
        return std::nullopt;
    return static_cast<qint64>(rounded);
}

std::optional<double> decimalUsageText(const QString &text)
{
    // The C locale keeps the decimal point a point whatever the user's language, as the text comes
    // from a program.
    bool ok = false;
    const double number = QLocale::c().toDouble(text, &ok);
    return ok ? std::optional(number) : std::nullopt;
}

std::optional<QString> usageText(const QJsonObject &object, const char *key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    return value.isString() ? std::optional(value.toString()) : std::nullopt;
}

// The first of `keys` that is present, whatever its value.
QJsonValue firstPresentUsageValue(const QJsonObject &object, std::initializer_list<const char *> keys)
{
    // A key that is present with null ends the search: null under "usedPercent" hides a number
    // under "usagePercent".
    for (const char *key : keys) {
        if (object.contains(QLatin1String(key)))
            return object.value(QLatin1String(key));
    }
    return QJsonValue(QJsonValue::Undefined);
}

qint64 percentLeft(qint64 used)
{
    return std::max<qint64>(0, 100 - used);
}

} // namespace

std::optional<QString> OAuthUsageWindow::resetLabel(const QDateTime &now) const
{
    if (!resetAt)
        return std::nullopt;
    const qint64 seconds = now.msecsTo(*resetAt) / 1000; // truncated toward zero
    // Less than a full second ahead, or already past, counts as now.
    if (seconds < 1)
        return QStringLiteral("resets now");
    // Minutes are held at 1 or more so that "0m" is not shown: 45 seconds read "resets 1m", and
    // 5400 seconds read "resets 1h 30m".
    const qint64 minutes = std::max<qint64>(1, (seconds % 3600) / 60);
    if (seconds < 3600)
        return QStringLiteral("resets %1m").arg(minutes);
    return QStringLiteral("resets %1h %2m").arg(seconds / 3600).arg(minutes);
}

QString OAuthUsageWindow::detailLabel(const QDateTime &now) const
{
    // A window labelled "5h" with 42 used and 90 minutes to go reads "5h · resets 1h 30m · 58%
    // left".
    QStringList parts{label};
    if (const std::optional<QString> reset = resetLabel(now))
        parts.append(*reset);
    parts.append(QStringLiteral("%1% left").arg(percentLeft(usedPercent)));
    return parts.join(usageSeparator);
}

QString OAuthUsageSnapshot::buttonLabel() const
{
    // The first window speaks for the whole snapshot, and its figure takes precedence over an
    // error, which the button shows only when there are no windows.
    if (!windows.isEmpty())
        return QStringLiteral("Usage %1% left").arg(percentLeft(windows.first().usedPercent));
    if (error && !error->isEmpty())
        return QStringLiteral("Usage unavailable");
    return QStringLiteral("Usage");
}

QString OAuthUsageSnapshot::tooltipLabel(const QDateTime &now) const
{
    QStringList parts{displayName};
    if (plan && !plan->isEmpty())
        parts.append(*plan);
    for (const OAuthUsageWindow &window : windows)
        parts.append(window.detailLabel(now));
    // The used share is given once, for the same first window as on the button; the other windows
    // show only what is left.
    if (!windows.isEmpty())
        parts.append(QStringLiteral("%1% used").arg(windows.first().usedPercent));
    if (error && !error->isEmpty())
        parts.append(*error);
    return parts.join(usageSeparator);
}

std::optional<qint64> OAuthUsageSnapshot::intFromUsageValue(const QJsonValue &value)
{
    if (value.isDouble())
        return roundedUsageNumber(value.toDouble());
    if (!value.isString())
        return std::nullopt;
    QString text = value.toString();
    // The sign goes before the trimming, so that the blank left by "42 %" is removed as well.
    // "42.5%" becomes 42.5 and rounds to 43.
    text.remove(QLatin1Char('%'));
    const std::optional<double> number = decimalUsageText(text.trimmed());
    return number ? roundedUsageNumber(*number) : std::nullopt;
}

std::optional<QDateTime> OAuthUsageSnapshot::dateFromUsageValue(const QJsonValue &value)
{
    std::optional<double> number;
    if (value.isDouble())
        number = value.toDouble();
    else if (value.isString())
        number = decimalUsageText(value.toString());
    else
        return std::nullopt;
    // Text that reads as a number is settled here: if it is out of range the result is none,
    // without a second try as a written date.
    if (number) {
        // OpenClaw writes epoch milliseconds; a ten-digit number is taken as seconds.
        const double milliseconds = *number > 9999999999.0 ? *number : *number * 1000;
        // Cutting the fraction first means the rounding changes nothing, so the helper serves only
        // as the range check.
        const std::optional<qint64> whole = roundedUsageNumber(std::trunc(milliseconds));
        if (!whole)
            return std::nullopt;
        const QDateTime date = QDateTime::fromMSecsSinceEpoch(*whole, Qt::UTC);
        return date.isValid() ? std::optional(date) : std::nullopt;
    }
    // Only text that is not a number gets this far.
    return InternetDateTime::parse(value.toString());
}

std::optional<OAuthUsageWindow> OAuthUsageSnapshot::usageWindow(const QJsonObject &object)
{
    const std::optional<QString> label = usageText(object, "label");
    if (!label)
        return std::nullopt;
    // The used share is preferred. The remaining share is consulted only when that gives no
    // number, and is turned round: 30 remaining means 70 used.
    std::optional<qint64> used = intFromUsageValue(firstPresentUsageValue(object, {"usedPercent", "usagePercent", "percentUsed"}));
    if (!used) {
        const std::optional<qint64> remaining
            = intFromUsageValue(firstPresentUsageValue(object, {"remainingPercent", "leftPercent", "percentRemaining"}));
        if (!remaining)
            return std::nullopt;
        // Clamped first, so that a huge remaining share cannot overflow; the result is clamped anyway.
        used = 100 - std::clamp<qint64>(*remaining, -1, 101);
    }
    // A share of 130 is held at 100. A missing or unreadable reset time does not spoil the window;
    // it merely has no reset text.
    return OAuthUsageWindow{*label, *label, std::clamp<qint64>(*used, 0, 100),
                            dateFromUsageValue(firstPresentUsageValue(object, {"resetAt", "resetsAt"}))};
}

std::optional<OAuthUsageSnapshot> OAuthUsageSnapshot::fromJSON(const QByteArray &json, const QString &providerHint)
{
    const QJsonDocument document = QJsonDocument::fromJson(json);
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject top = document.object();
    const QJsonValue usage = top.value(QLatin1String("usage"));
    // The list may sit inside a "usage" object or directly at the top level; "updatedAt" is later
    // read from the same place.
    const QJsonObject container = usage.isObject() ? usage.toObject() : top;
    const QJsonValue providersValue = container.value(QLatin1String("providers"));
    // An empty list is refused here, which is what makes the fallback to the first provider valid
    // further down.
    if (!providersValue.isArray() || providersValue.toArray().isEmpty())
        return std::nullopt;
    QList<QJsonObject> providers;
    for (const QJsonValue &entry : providersValue.toArray()) {
        if (!entry.isObject())
            return std::nullopt;
        providers.append(entry.toObject());
    }

    // The choice goes from an exact provider match, through a display name containing "codex" in
    // any letter case, to the first entry. An entry without provider text never matches the hint.
    const auto byHint = std::find_if(providers.cbegin(), providers.cend(), [&providerHint](const QJsonObject &entry) {
        return usageText(entry, "provider") == providerHint;
    });
    const auto byName = std::find_if(providers.cbegin(), providers.cend(), [](const QJsonObject &entry) {
        return usageText(entry, "displayName").value_or(QString()).contains(QLatin1String("codex"), Qt::CaseInsensitive);
    });
    // This refers into the list above, which must stay alive and unchanged until the snapshot is
    // filled.
    const QJsonObject &chosen = byHint != providers.cend() ? *byHint : byName != providers.cend() ? *byName : providers.first();

    OAuthUsageSnapshot snapshot;
    snapshot.provider = usageText(chosen, "provider").value_or(providerHint);
    snapshot.displayName = usageText(chosen, "displayName").value_or(QStringLiteral("Codex"));
    snapshot.plan = usageText(chosen, "plan");
    snapshot.error = usageText(chosen, "error");
    const QJsonValue windows = chosen.value(QLatin1String("windows"));
    // Missing or wrongly typed windows give an empty array, so a provider that reports only an
    // error still produces a snapshot.
    for (const QJsonValue &entry : windows.toArray()) {
        if (entry.isObject()) {
            if (std::optional<OAuthUsageWindow> window = usageWindow(entry.toObject()))
                snapshot.windows.append(*window);
        }
    }
    snapshot.updatedAt = dateFromUsageValue(container.value(QLatin1String("updatedAt")));
    return snapshot;
}
