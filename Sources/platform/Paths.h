#pragma once

#include <QtCore/QString>

namespace platform {

// The user's folders. The layout is the macOS one on every system (Library/Application Support,
// Library/LaunchAgents, Downloads below the home folder), so that what one system writes the other
// reads, and tests that point HOME at a temporary folder see every file the application touches.
class Paths
{
public:
    static QString home(); // $HOME, read afresh on every call
    static QString applicationSupport(); // ~/Library/Application Support/Quillmere
    static QString launchAgents();       // ~/Library/LaunchAgents
    static QString downloads();          // ~/Downloads

    // Quillmere's own Node for this user, installed where the system offers no supported one:
    // <home>/Library/Application Support/Quillmere/Node, with `node` in its bin folder. Every
    // runner's search path names that bin folder first.
    static QString nodeFolder(const QString &home);
    static QString nodeBin(const QString &home);
    // npm's usual prefix for one user's global packages (<home>/.npm-global), where OpenClaw is
    // installed without administrator rights where the system's npm installs into /usr.
    static QString npmUserPrefix(const QString &home);

    // A folder only this user can read (0700), for temporary files with user content. Created on
    // first use; a folder of that name with a wider mode or another owner is not used.
    static QString privateTemporaryDirectory(QString *error = nullptr);
};

} // namespace platform
