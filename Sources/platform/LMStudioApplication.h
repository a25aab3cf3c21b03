#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <chrono>
#include <optional>

namespace platform {

// LM Studio's application where it has no fixed place: on Linux it is an AppImage the user keeps
// somewhere, a package's executable, or whatever a desktop entry starts. macOS opens it by name and
// needs none of this (every look-up here finds nothing there).
class LMStudioApplication
{
public:
    struct Launcher
    {
        QString program;          // absolute path, started without a shell
        QStringList arguments;    // a desktop entry's Exec arguments, field codes removed
        QString workingDirectory; // empty: the home folder
    };

    // The first that can be started of: the location LM Studio recorded for itself
    // (~/.lmstudio/.internal/app-install-location.json), an LM Studio AppImage in the usual folders
    // (~/Applications, ~/Downloads, ~/.local/bin, /opt; the newest name first), a desktop entry for
    // LM Studio (the user's, then the system's). A record that is missing, unreadable or names
    // nothing executable is passed over. LM Studio is known by what it installs, never by a name
    // alone: an AppImage named as LM Studio names its releases ("LM-Studio-0.3.30-1-x64.AppImage"),
    // and a desktop entry whose command runs such an AppImage or the recorded program.
    static std::optional<Launcher> find();

    // What makes up the application itself on this computer, for its removal: every LM Studio
    // AppImage in the usual folders, and the user's own desktop entries that start LM Studio. Never
    // the downloaded models, the user's chats, the system's entries or the user's own launchers.
    static QStringList appImages();
    static QStringList userDesktopEntries();

    // Where find() looks, in words for the user.
    static QString searchedPlaces();

    struct Started
    {
        bool started = false;
        QString message; // what the user is told, whether it started or not
    };
    // Starts LM Studio from find(), apart from Quillmere: it lives on when Quillmere quits. It counts
    // as started once it still runs after `settle`, or ended well before (a second start hands over
    // to the running LM Studio and ends); ending with a failure, or no start at all, says why.
    static Started start(std::chrono::milliseconds settle = std::chrono::milliseconds(1500));

    // Exec line of a desktop entry as a program and its arguments: quoting and escapes undone,
    // field codes (%f, %U, %i …) removed, "%%" kept as "%". Empty when the line is malformed.
    static QStringList desktopExecArguments(const QString &exec);
};

} // namespace platform
