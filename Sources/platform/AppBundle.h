#pragma once

#include <QtCore/QString>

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
};

} // namespace platform
