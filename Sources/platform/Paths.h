#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

namespace platform {

// The user's folders. The application's data folder is each system's own (macOS's Application
// Support, the XDG data folder elsewhere); every other folder is named as on macOS (Library/LaunchAgents,
// Downloads below the home folder). Each is derived from the home folder, so tests that point HOME
// at a temporary folder see every file the application touches.
class Paths
{
public:
    static QString home(); // $HOME, read afresh on every call
    static QString applicationSupport(); // dataFolder(home())
    // The application's data folder for a home: <home>/Library/Application Support/Quillmere on
    // macOS; elsewhere $XDG_DATA_HOME/Quillmere where that is set and absolute (as the XDG rules
    // say a relative one is ignored), else <home>/.local/share/Quillmere.
    static QString dataFolder(const QString &home);
    static QString dataFolder(const QString &home, const QString &xdgDataHome);
    // Where builds before the XDG folder kept their data on Linux (the macOS folder); empty on
    // macOS, where the data folder never moved.
    static QString earlierDataFolder(const QString &home);
    static QString launchAgents();       // ~/Library/LaunchAgents
    static QString downloads();          // ~/Downloads

    // Quillmere's own Node for this user, installed where the system offers no supported one:
    // <data folder>/Node, with `node` in its bin folder (the earlier folder's while only that one
    // has it). Every
    // runner's search path names that bin folder first.
    static QString nodeFolder(const QString &home);
    static QString nodeBin(const QString &home);
    // npm's usual prefix for one user's global packages (<home>/.npm-global), where OpenClaw is
    // installed without administrator rights where the system's npm installs into /usr.
    static QString npmUserPrefix(const QString &home);

    // Whether a folder is one that the user's programs share, or lies above one: the home folder,
    // the XDG base folders (as the environment sets them, and their defaults below the home
    // folder), ~/.local/bin, ~/Downloads and the shared folders of ~/Library. Where the program has
    // to create one on the way to a folder of its own, it makes it 0755 as any program would.
    static bool isSharedFolder(const QString &path);

    // A short name for a data folder (hex of its digest): what belongs to one data folder, and
    // so to one running instance, is told apart from another's by it.
    static QString dataFolderTag(const QString &dataFolder);

    // A folder only this user can read (0700), for temporary files with user content, one for each
    // data folder: "quillmere-files-<tag>" in $XDG_RUNTIME_DIR where that is an absolute folder
    // (not a link) of this user's that nobody else may open; elsewhere a folder with an
    // unpredictable name, made as mkdtemp makes it in the system's temporary folder, whose path
    // the data folder keeps ("temporary-folder") so that later starts use it again. A folder that
    // is a link, another user's or open to others is never used. Made on first use; empty, with
    // `error` saying why, when none can be had.
    static QString privateTemporaryDirectory(QString *error = nullptr);
    static QString privateTemporaryDirectory(const QString &dataFolder, const QString &runtimeDirectory,
                                             QString *error = nullptr);
    // The private temporary folders of a data folder that exist already (the runtime folder's, the
    // kept one), where an earlier run may have left files. Makes nothing.
    static QStringList existingPrivateTemporaryDirectories();
    static QStringList existingPrivateTemporaryDirectories(const QString &dataFolder, const QString &runtimeDirectory);
};

} // namespace platform
