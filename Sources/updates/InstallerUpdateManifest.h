#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <optional>

// The release manifest: what the latest application release is and where its disk image lives.
// Read strictly: a missing required key or a value of the wrong type rejects the whole document,
// so that a half-understood manifest never offers an install.
struct InstallerUpdateManifest
{
    QString latestVersion;
    std::optional<QString> latestBuild;
    QString dmgUrl;
    std::optional<QString> notesUrl;
    std::optional<QString> sha256;

    static std::optional<InstallerUpdateManifest> decode(const QByteArray &json);
    QByteArray encode() const;

    friend bool operator==(const InstallerUpdateManifest &, const InstallerUpdateManifest &) = default;
};

namespace UpdateVersioning {

// -1, 0 or 1 as `a` is lower, equal or higher: dot-separated whole numbers, empty components
// dropped, a missing position and anything that is not a plain decimal number counting as 0.
int compareVersion(const QString &a, const QString &b);

// "Update available" when the manifest describes a release newer than the running one (by version,
// or by build at an equal version when it names a build), otherwise "Up to date".
QString releaseStatus(const InstallerUpdateManifest &manifest, const QString &currentVersion,
                      const QString &currentBuild);

// The disk image's address as published: its older file name rewritten to the current one.
QString publishedDownloadURL(const QString &dmgUrl);

} // namespace UpdateVersioning
