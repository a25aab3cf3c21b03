#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>

class GoalCenterModel;
class InstallerViewModel;

namespace viewtest {

// Puts the state object and a goal model into one of the Goals screen's named situations; nothing
// runs. Registered for the pages as the singleton GoalStates of the module Quillmere.ViewTest.
//   "newGoalEmpty", "newGoalFilled", "newGoalLarge", "newGoalGenerating",
//   "review1", "review2", "review8", "reviewIssue",
//   "active", "activeRunning", "activeWorking", "paused", "blocked", "completeEarly", "complete",
//   "budgetLimited", "planRequired", "planEmpty", "latestError"
class GoalGalleryStates : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    static void registerForPages();

    // False for a name outside the list.
    Q_INVOKABLE bool show(InstallerViewModel *state, GoalCenterModel *goal, const QString &situation);
};

} // namespace viewtest
