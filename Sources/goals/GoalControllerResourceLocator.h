#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

// The one place that knows where a file shipped in the application's resource bundle can be: in
// the packaged application, next to the executable of a development build, or a few folders up in
// a source checkout. Holds no state.
class GoalControllerResourceLocator
{
public:
    // "quillmere-mac-installer_quillmere-mac-installer.bundle"
    static QString resourceBundleName();

    // Where `scriptName` may be, in the order to try, without duplicates; nothing is tested for
    // existence. Roots: the bundle folder, the resources folder, the executable's folder; from each
    // root up to four parent folders; in each folder <bundle name>/<script>, Resources/<bundle
    // name>/<script>, <script>.
    static QStringList candidateURLs(const QString &bundle, const std::optional<QString> &resources,
                                     const std::optional<QString> &executable, const QString &scriptName);

    // The running program's first candidate that exists and is not a folder (a link to a file
    // counts); none when there is none.
    static std::optional<QString> locate(const QString &scriptName);
};
