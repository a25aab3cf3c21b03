#pragma once

#include <QtCore/QObject>

class InstallerViewModel;

namespace viewtest {

// Fills the state object with the agents, jobs, cards and skills that the Agents and Skills gallery
// pages show; nothing runs. Registered for the pages as the singleton AgentsStates of the module
// Quillmere.ViewTest.
class AgentsGalleryStates : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    static void registerForPages();

    // The default agent "main" with its emoji, a routed agent with jobs and a card, and an isolated
    // agent without an emoji.
    Q_INVOKABLE void showAgents(InstallerViewModel *state);
    // No agent, job, log or load: the pages share one state object.
    Q_INVOKABLE void showNoAgents(InstallerViewModel *state);
    // No installed skill, result, log or load; the first filter and no search text.
    Q_INVOKABLE void showNoSkills(InstallerViewModel *state);
    // Installed skills of every readiness: ready, lacking a binary, disabled, limited.
    Q_INVOKABLE void showInstalledSkills(InstallerViewModel *state);
    // Two ClawHub results, one with its owner.
    Q_INVOKABLE void showClawHubResults(InstallerViewModel *state);
};

} // namespace viewtest
