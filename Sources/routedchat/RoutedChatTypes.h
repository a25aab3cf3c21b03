#pragma once

#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QString>

#include <optional>

// The kind of a routed request; its text value is what the classifier and the stored turns use.
enum class RoutedTask { economical, reasoning, coding, unclear };

QString rawValue(RoutedTask task);
// Exact, case-sensitive: "Coding" or "Simple" give none.
std::optional<RoutedTask> routedTaskFromRawValue(const QString &raw);
const QList<RoutedTask> &allRoutedTasks();

// The classifier's answer for one request, read from the gateway's JSON. Only decoded.
struct RoutedDecision
{
    QString status; // "ok" when the classifier decided; anything else is a refusal
    std::optional<RoutedTask> route;
    std::optional<QMap<QString, double>> probabilities;
    std::optional<QString> routerModel;
    std::optional<QString> providerId;
    std::optional<QString> rubricVersion;
    std::optional<QString> reason;

    // Throws RoutedPlatformError: no "status", a value of the wrong JSON type, an unknown route.
    static RoutedDecision decode(const QJsonObject &object);

    friend bool operator==(const RoutedDecision &, const RoutedDecision &) = default;
};

// What the policy chose for one request; stored with the turn and shown on its route card.
struct RoutedSelection
{
    RoutedTask routerTask = RoutedTask::unclear;
    RoutedTask task = RoutedTask::unclear;
    QString modelID;
    QString explanation;
    std::optional<double> routeMargin;
    bool wasAmbiguous = false;
    bool excerpted = false;
    QString routerModel;
    QMap<QString, double> probabilities;

    QJsonObject encoded() const; // no "routeMargin" key when there is no margin
    // Throws RoutedPlatformError when a key other than "routeMargin" is missing or mistyped.
    static RoutedSelection decode(const QJsonObject &object);

    friend bool operator==(const RoutedSelection &, const RoutedSelection &) = default;
};

// The user's three model choices.
struct RoutedModelMapping
{
    QString economical;
    QString reasoning;
    QString coding;

    friend bool operator==(const RoutedModelMapping &, const RoutedModelMapping &) = default;
};
