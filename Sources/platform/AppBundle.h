#pragma once

#include <QtCore/QString>

#include <optional>

namespace platform {

// The application's own bundle. Every system builds the same layout,
// Quillmere.app/Contents/{MacOS/Quillmere, Resources/, Info.plist}, so that the code finding its
// version, build and resources is the same on macOS and Linux.
class AppBundle
{
public:
    static QString contentsDirectory();  // …/Quillmere.app/Contents
    static QString resourcesDirectory(); // …/Contents/Resources
    static QString infoPlistPath();      // …/Contents/Info.plist

    // Where the running program's files are, for looking up the files that ship beside it.
    struct Location
    {
        QString bundle;                    // the "Quillmere.app" folder; the executable's folder when unpackaged
        std::optional<QString> resources;  // Contents/Resources of a packaged application
        std::optional<QString> executable; // the executable file
    };
    // The running program: packaged when the folder two levels above the executable has the
    // extension "app" (any letter case); a development run takes its roots from the executable's
    // folder.
    static Location main();
};

} // namespace platform
