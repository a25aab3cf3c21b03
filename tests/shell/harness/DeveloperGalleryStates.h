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
};

} // namespace viewtest
