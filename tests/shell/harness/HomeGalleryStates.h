#pragma once

#include <QtCore/QObject>

class InstallerViewModel;

namespace viewtest {

// Puts the state object into the states the Home and control centre gallery pages show, from
// canned values: nothing on this machine is probed. Registered for the pages as the singleton
// HomeStates of the module Quillmere.ViewTest.
class HomeGalleryStates : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    static void registerForPages();

    // The placeholder snapshot, before the first capture.
    Q_INVOKABLE void showChecking(InstallerViewModel *state);
    // Attention with this many warnings (a long local model id among the checks).
    Q_INVOKABLE void showAttention(InstallerViewModel *state, int issues);
    // A blocked snapshot with two blocking issues and a warning, nothing loaded.
    Q_INVOKABLE void showBlocked(InstallerViewModel *state);
    // Ready: channels, skills and jobs loaded, usage recorded, activity in every source.
    Q_INVOKABLE void showReady(InstallerViewModel *state);
    // A busy machine's sample in the nine machine fields.
    Q_INVOKABLE void showMachineSample(InstallerViewModel *state, bool measured);
    // Ten heavy processes, a loaded catalogue with the configured model chosen, and a long log.
    Q_INVOKABLE void showControlCenterLoaded(InstallerViewModel *state);
};

} // namespace viewtest
