#pragma once

#include <QtCore/QObject>

class CommandCenterScreenModel;

namespace viewtest {

// Puts a Control Center screen into the states its gallery pages show, from canned figures:
// nothing on this machine is sampled or touched. Registered for the pages as the singleton
// CommandCenterStates of the module Quillmere.ViewTest.
class CommandCenterGalleryStates : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    static void registerForPages();

    // Monitoring on with a busy machine's sample and twelve heavy processes.
    Q_INVOKABLE void showMonitoring(CommandCenterScreenModel *screen);
    // A health check with each state: ok, warning with a hint, failed with a hint.
    Q_INVOKABLE void showCheckWithFailures(CommandCenterScreenModel *screen);
    // A gateway start that failed because its service is not installed, as the Overview shows it.
    Q_INVOKABLE void showStartFailed(CommandCenterScreenModel *screen);
    // The log at its cap, every level among its newest lines.
    Q_INVOKABLE void fillLog(CommandCenterScreenModel *screen);
};

} // namespace viewtest
