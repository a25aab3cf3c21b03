#pragma once

#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QString>

#include <optional>

// Facts about the outcome of an OpenClaw update or repair run, read from its JSON result document
// (the envelope) in output that carries other text and other JSON around it. Pure functions of
// their input; safe on any thread.
class OpenClawUpdateResult
{
public:
    OpenClawUpdateResult() = delete;

    // The JSON objects of the text in order of appearance; a value nested in one that parsed is not
    // reported again, and a parsed array is dropped whole. Time proportional to the text's length
    // for ordinary output.
    static QList<QJsonObject> objects(const QString &text);

    // The last object with string "status", "root" and "mode" and either a "steps" array or the
    // finalize members (mode "finalize", restart false, a "phaseTimings" array, a "postUpdate"
    // object).
    static std::optional<QJsonObject> envelope(const QString &text);

    // OpenClaw could not confirm that a restart is safe: the message stored as the activation
    // block's reason.
    static std::optional<QString> serviceRecoveryRefusal(const QJsonObject &envelope);

    // A finished finalisation in which only known advisory warnings remain.
    static bool isStructurallyAdvisoryFinalization(const QJsonObject &envelope, int exitCode);

    // A completed package upgrade; with the allowance, plaintext-secret advisories of OpenClaw's
    // Doctor may remain.
    static bool isStructurallyCompletedPackageUpgrade(const QJsonObject &envelope, bool allowPlaintextAdvisory);

    // The plugin section failed or warns: what the user is told, followed by the section's JSON.
    static std::optional<QString> pluginFailure(const QJsonObject &envelope);

    // Any text whose primary section asks for the user's approval of plugin capabilities.
    static bool needsPluginApproval(const QString &text);

private:
    static bool hasOnlyPlaintextSecretAdvisories(const QJsonObject &parent, const char *key);
    static bool isPlaintextSecretConvergenceAdvisory(const QJsonObject &lint, const QJsonObject &plugins);
    static bool completedPackageRecoveryIsSafe(const QJsonObject &envelope);
    static bool passesStepTest(const QJsonObject &step);
    // The plugin section's sync reported nothing and no npm outcome failed or asks for consent.
    static bool hasCleanSyncAndOutcomes(const QJsonObject &plugins);
};
