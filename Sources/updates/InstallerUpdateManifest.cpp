/*
 * Turns the release manifest's JSON into a value and back, and decides whether the release it
 * names is newer than the running one. Decoding checks the shape of the document only; versions
 * stay plain text until releaseStatus compares them through compareVersion. Nothing here throws: a
 * bad document gives no manifest, and a bad version component counts as 0. The functions share no
 * changing state.
 */
#include "updates/InstallerUpdateManifest.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QRegularExpression>
#include <QtCore/QStringList>

#include <algorithm>

namespace {

// Absent and null read as no value; any other type than a string rejects the document.
bool readOptionalManifestText(const QJsonObject &object, const QString &key, std::optional<QString> &out)
{
    // The result tells whether the document is still acceptable, not whether a value was found:
    // for an absent key it is true and `out` stays untouched.
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        return true;
    if (!value.isString())
        return false;
    out = value.toString();
    return true;
}

// Reads one part between the dots. "07" gives 7 and "-2" gives -2, while "3b" gives 0, and so does
// a number too large for 64 bits.
qint64 versionComponentValue(const QString &component)
{
    // toLongLong alone would skip surrounding spaces and read " 3" as 3; the pattern makes that 0.
    static const QRegularExpression decimal(QStringLiteral("^[+-]?[0-9]+$"));
    if (!decimal.match(component).hasMatch())
        return 0;
    bool ok = false;
    const qint64 value = component.toLongLong(&ok);
    return ok ? value : 0;
}

} // namespace

// Unknown keys are ignored, so a manifest may gain fields without being rejected. Empty strings
// are accepted, and neither addresses nor the digest are examined here.
std::optional<InstallerUpdateManifest> InstallerUpdateManifest::decode(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const QJsonValue latestVersion = object.value(QStringLiteral("latestVersion"));
    const QJsonValue dmgUrl = object.value(QStringLiteral("dmgUrl"));
    // isString is false for a missing key as well, so one test covers both absence and a wrong
    // type.
    if (!latestVersion.isString() || !dmgUrl.isString())
        return std::nullopt;
    InstallerUpdateManifest manifest;
    manifest.latestVersion = latestVersion.toString();
    manifest.dmgUrl = dmgUrl.toString();
    if (!readOptionalManifestText(object, QStringLiteral("latestBuild"), manifest.latestBuild)
        || !readOptionalManifestText(object, QStringLiteral("notesUrl"), manifest.notesUrl)
        || !readOptionalManifestText(object, QStringLiteral("sha256"), manifest.sha256))
        return std::nullopt;
    return manifest;
}

// Optional fields without a value are left out rather than written as null; decode reads both the
// same way. An optional holding an empty string is written and comes back as one.
QByteArray InstallerUpdateManifest::encode() const
{
    QJsonObject object{{QStringLiteral("latestVersion"), latestVersion}, {QStringLiteral("dmgUrl"), dmgUrl}};
    if (latestBuild)
        object.insert(QStringLiteral("latestBuild"), *latestBuild);
    if (notesUrl)
        object.insert(QStringLiteral("notesUrl"), *notesUrl);
    if (sha256)
        object.insert(QStringLiteral("sha256"), *sha256);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// The first differing position decides. "1.10" is above "1.9" because 10 > 9 as numbers, and "1.2"
// equals "1.2.0" because the shorter one is filled up with 0.
int UpdateVersioning::compareVersion(const QString &a, const QString &b)
{
    const QStringList left = a.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    const QStringList right = b.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    const qsizetype length = std::max(left.size(), right.size());
    for (qsizetype i = 0; i < length; ++i) {
        const qint64 l = i < left.size() ? versionComponentValue(left.at(i)) : 0;
        const qint64 r = i < right.size() ? versionComponentValue(right.at(i)) : 0;
        if (l != r)
            return l > r ? 1 : -1;
    }
    return 0;
}

QString UpdateVersioning::releaseStatus(const InstallerUpdateManifest &manifest, const QString &currentVersion,
                                        const QString &currentBuild)
{
    const int version = compareVersion(manifest.latestVersion, currentVersion);
    // A build made only of spaces becomes empty and counts as not named.
    const QString build = manifest.latestBuild.value_or(QString()).trimmed();
    bool newer = version == 1;
    // The build matters only at an equal version: 2.1 build 45 is newer than 2.1 build 44, but 2.0
    // build 99 is not newer than 2.1 build 1.
    if (!build.isEmpty())
        newer = newer || (version == 0 && compareVersion(build, currentBuild.trimmed()) == 1);
    return newer ? QStringLiteral("Update available") : QStringLiteral("Up to date");
}

QString UpdateVersioning::publishedDownloadURL(const QString &dmgUrl)
{
    QString url = dmgUrl;
    // The slash is part of the match, so a longer file name that merely ends the same way is
    // untouched. An address without the older name is returned unchanged.
    url.replace(QStringLiteral("/QuillmereInstaller.dmg"), QStringLiteral("/quillmere.dmg"));
    return url;
}
