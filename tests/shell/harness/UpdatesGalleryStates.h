#pragma once

#include <QtCore/QObject>

class InstallerViewModel;

namespace viewtest {

// Fills the updates controller's version fields and the core's shared log for the Updates gallery
// pages and view checks; nothing runs. Registered for the pages as the singleton UpdatesStates of
// the module Quillmere.ViewTest.
class UpdatesGalleryStates : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    static void registerForPages();

    // Before the first check has answered: every version "Checking...", the log empty.
    Q_INVOKABLE void showChecking(InstallerViewModel *state);
    // Everything checked and current, with a valid checksum and the gateway running.
    Q_INVOKABLE void showAllCurrent(InstallerViewModel *state);
    // The app and the runtime due, an update running, and a log of `lines` lines.
    Q_INVOKABLE void showUpdating(InstallerViewModel *state, int lines = 400);
    // The release manifest could not be read; OpenClaw's latest version is unknown.
    Q_INVOKABLE void showManifestUnavailable(InstallerViewModel *state);
    // Started again after an app update that failed and was rolled back.
    Q_INVOKABLE void showFailedRelaunch(InstallerViewModel *state);
};

} // namespace viewtest
