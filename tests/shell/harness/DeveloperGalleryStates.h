#pragma once

#include <QtCore/QObject>

class InstallerViewModel;

namespace viewtest {

// Puts the developer workspace's live activity into the states its gallery pages show. Registered
// for the pages as the singleton DeveloperStates of the module Quillmere.ViewTest.
class DeveloperGalleryStates : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    static void registerForPages();

    // A request begun `elapsedSeconds` ago with a three-minute limit and `steps` tool steps: the
    // newest running, the one before it failed, the others succeeded.
    Q_INVOKABLE void showActivity(InstallerViewModel *state, int steps, int elapsedSeconds);

    // The developer screen's states, in folders of a temporary root that lives as long as the pages.
    // No project listed, an empty transcript and composer, no repository.
    Q_INVOKABLE void showNoProject(InstallerViewModel *state);
    // Several projects, the second current, the third renamed, a fourth whose folder is gone.
    Q_INVOKABLE void showProjects(InstallerViewModel *state);
    // A user request with an image, a reply, a quick edit and a timed-out request's error.
    Q_INVOKABLE void showTranscript(InstallerViewModel *state);
    // One request of the user, with nothing attached.
    Q_INVOKABLE void showRequest(InstallerViewModel *state);
    // A repository on "main" with `changes` changed files; a plain folder with -1.
    Q_INVOKABLE void showGit(InstallerViewModel *state, int changes);
    // A project folder holding `files` files (and a "src" folder), on the Files tab.
    Q_INVOKABLE void showFiles(InstallerViewModel *state, int files);
};

} // namespace viewtest
