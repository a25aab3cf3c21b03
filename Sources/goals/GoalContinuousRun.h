#pragma once

#include "goals/GoalCenterModel.h"

// One continuous run: what it captured when it started and what it carries from turn to turn.
struct GoalCenterModel::ContinuousRun
{
    std::shared_ptr<GoalRunHost> host;
    bool cancelled = false;
    // Captured at the start, never read again.
    QString sessionID;
    bool local = false;
    qint64 tokenBaseline = 0;
    // Carried from turn to turn.
    bool starting = false;
    bool runLimitRetry = false;
    std::optional<QUuid> replyMark;
};
