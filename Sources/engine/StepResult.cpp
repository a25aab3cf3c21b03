/*
 * Maps install states to status words and back; the reverse lookup compares against the forward
 * one, so the words stand in one place.
 */
#include "engine/StepResult.h"

QString rawValue(InstallState state)
{
    switch (state) {
    case InstallState::Pending: return QStringLiteral("PENDING");
    case InstallState::Ok: return QStringLiteral("OK");
    case InstallState::Skip: return QStringLiteral("SKIP");
    case InstallState::Fail: return QStringLiteral("FAIL");
    }
    return {};
}

std::optional<InstallState> installStateFromRawValue(const QString &raw)
{
    // A state added to the enum must join this list, or its word reads back as none.
    for (InstallState state : {InstallState::Pending, InstallState::Ok, InstallState::Skip, InstallState::Fail})
        if (rawValue(state) == raw)
            return state;
    return std::nullopt;
}
