#pragma once

#include <QtCore/QString>

#include <optional>

// The outcome of an engine step. The raw values are the status words the install screens and the
// shared log show.
enum class InstallState { Pending, Ok, Skip, Fail };

QString rawValue(InstallState state);
// Exactly the four raw values, case-sensitive; none for anything else.
std::optional<InstallState> installStateFromRawValue(const QString &raw);

// The result of every install, update, repair and configuration step of the engine.
struct StepResult
{
    InstallState state = InstallState::Pending;
    QString message;

    static StepResult ok(QString message) { return {InstallState::Ok, std::move(message)}; }
    static StepResult skip(QString message) { return {InstallState::Skip, std::move(message)}; }
    static StepResult fail(QString message) { return {InstallState::Fail, std::move(message)}; }

    friend bool operator==(const StepResult &, const StepResult &) = default;
};
