#pragma once

#include "engine/GatewayState.h"
#include "platform/ReferenceDate.h"

#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QString>

#include <chrono>
#include <optional>

// Whether the next request can succeed, in one word. Raw values are the texts shown.
enum class RuntimeHealth { Checking, Ready, Attention, Blocked };

QString rawValue(RuntimeHealth health);
std::optional<RuntimeHealth> runtimeHealthFromRawValue(const QString &raw);

// The kind of backend the configured model reaches. Raw values double as the labels shown.
enum class RuntimeRoute { Cloud, OAuth, Local, Custom, Unavailable };

QString rawValue(RuntimeRoute route);
std::optional<RuntimeRoute> runtimeRouteFromRawValue(const QString &raw);

// One finding of a capture: what is wrong and what to do about it.
struct RuntimeIssue
{
    enum class Severity { Warning, Blocking };

    QString id;     // stable key: "openclaw", "gateway", "model", "auth", "lmstudio", "local-model", "local-load"
    QString title;  // short headline
    QString detail; // what to do, or the gateway's status summary
    Severity severity = Severity::Warning;

    friend bool operator==(const RuntimeIssue &, const RuntimeIssue &) = default;

    QJsonObject toJson() const;
    // None when a key is missing, holds the wrong type or an unknown severity.
    static std::optional<RuntimeIssue> fromJson(const QJsonObject &object);
};

QString rawValue(RuntimeIssue::Severity severity);
std::optional<RuntimeIssue::Severity> runtimeIssueSeverityFromRawValue(const QString &raw);

// One captured picture of the runtime: gateway, OpenClaw, the configured model and its route,
// authentication, LM Studio and the findings. A plain value, safe to hand between threads; built
// only by RuntimeSnapshotResolver::capture and never stored.
struct RuntimeSnapshot
{
    platform::ReferenceDate capturedAt;
    RuntimeHealth health = RuntimeHealth::Checking;
    bool gatewayReady = false;
    // The status ran out of its time: the gateway is not ready, but not known to be down either.
    bool gatewayNotAnswering = false;
    QString gatewayDetail;
    bool openClawInstalled = false;
    QString openClawVersion;
    RuntimeRoute route = RuntimeRoute::Unavailable;
    QString modelID;
    bool modelReady = false;
    bool authReady = false;
    QString authLabel;
    bool lmStudioInstalled = false;
    std::optional<QString> loadedLocalModel;
    int connectedChannels = 0;
    QList<RuntimeIssue> issues;
    // When the gateway status behind gatewayReady was asked (steady clock; not stored, zero when
    // unknown), so that a later-asked answer shown meanwhile is not overwritten by this one.
    std::chrono::steady_clock::time_point gatewayAskedAt;

    friend bool operator==(const RuntimeSnapshot &, const RuntimeSnapshot &) = default;

    // The moment that stands for "never": the placeholder's capture time.
    static constexpr platform::ReferenceDate distantPast{-63114076800.0};

    // The placeholder shown before the first capture.
    static RuntimeSnapshot checking();
    // This capture as it reads once the gateway was stopped and its probe, asked at `askedAt`,
    // found nothing answering: the gateway offline (a blocking finding in place of the gateway's),
    // checked now; the rest as captured. The placeholder stays the placeholder.
    RuntimeSnapshot withGatewayStopped(std::chrono::steady_clock::time_point askedAt) const;

    // Headline for the dashboard, by health and number of issues.
    QString statusTitle() const;
    // How long ago the capture was, in whole seconds or minutes ("Not checked yet" for the
    // placeholder).
    QString freshnessLabel(platform::ReferenceDate now = platform::ReferenceDate::now()) const;
    // Seconds from `now` until freshnessLabel reads otherwise: at 5 s of age, then each second to a
    // minute, then at each whole minute since the capture. None for the placeholder, whose words
    // never change with time.
    std::optional<double> secondsUntilFreshnessChanges(platform::ReferenceDate now) const;
    // What the gateway's part says: checking for the placeholder, else by the status's answer.
    GatewayState gatewayState() const;
    // "Next request: <model> · <route> · <auth label> · <gateway>", the gateway part "Gateway
    // online", "Gateway offline", "Gateway not answering" or, before the first capture, "Checking
    // Gateway...".
    QString routeLine() const;

    // Keys are the field names; enumerations as raw values; `loadedLocalModel` left out when absent.
    QJsonObject toJson() const;
    // None when a key other than `loadedLocalModel` is missing or of the wrong type, or an issue
    // cannot be read.
    static std::optional<RuntimeSnapshot> fromJson(const QJsonObject &object);
};
