/*
 * Decides which installed OpenClaw gateway service an operation works on, and which state folder
 * and config file go with it. The label and profile variables are turned into a service label, the
 * label into a definition file, and the parsed definitions are then narrowed by the state and
 * config variables. A choice that is invalid, contradictory or still ambiguous throws instead of
 * settling on a guess. Finding no service is not an error: the state and config lookups then fall
 * back to the environment and the default folder names. Nothing is cached, so each call lists and
 * parses the definitions again.
 */
#include "engine/OpenClawRuntimeInstallation.h"

#include "engine/OpenClawRuntimeInstallation+Internal.h"
#include "maintenance/MaintenanceError.h"
#include "platform/FileSystem.h"
#include "platform/GatewayServiceManager.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonDocument>

#include <algorithm>

namespace openclaw_runtime {

// Accepts ASCII letters and digits anywhere, with "_" and "-" allowed only after the first
// character: "a-1" passes, while "-a", "a.b" and an empty text fail. Because "/" and "." are
// excluded, an accepted name can be joined into a folder name without changing the path's depth.
bool isProfileName(const QString &text)
{
    if (text.isEmpty())
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        const bool letterOrDigit = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
        if (!letterOrDigit && (i == 0 || (c != u'_' && c != u'-')))
            return false;
    }
    return true;
}

// Reads a decimal port with an optional sign, returning nothing unless the whole text is digits
// and the value lies in 1 to 65535. "+080" gives 80; "-80", "0", "+" and "80 " give nothing.
std::optional<int> portNumber(const QString &text)
{
    QStringView digits(text);
    bool negative = false;
    if (digits.startsWith(QLatin1Char('+')) || digits.startsWith(QLatin1Char('-'))) {
        negative = digits.front() == QLatin1Char('-');
        digits = digits.mid(1);
    }
    if (digits.isEmpty())
        return std::nullopt;
    int value = 0;
    for (const QChar c : digits) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        // Leading zeros are allowed; anything past the port range is not, however long.
        value = std::min(value * 10 + (c.unicode() - u'0'), 65536);
    }
    if (negative || value < 1 || value > 65535)
        return std::nullopt;
    return value;
}

// A relative path is resolved against the process's current folder. "." and ".." are removed from
// the text alone, so symbolic links are not followed here; canonicalPath does that.
QString absolutePath(const QString &path)
{
    return QDir::cleanPath(QDir::isAbsolutePath(path) ? path : QDir::current().absoluteFilePath(path));
}

// The test for a trailing slash keeps a child of the root folder as "/name" rather than "//name".
QString childPath(const QString &folder, const QString &name)
{
    return folder.endsWith(QLatin1Char('/')) ? folder + name : folder + QLatin1Char('/') + name;
}

// Always throws, and callers depend on that: the code after a call assumes that the refused case
// cannot continue.
void refuse(const char *message)
{
    throw MaintenanceError(QString::fromUtf8(message));
}

} // namespace openclaw_runtime

using namespace openclaw_runtime;

namespace {

// A selection variable counts only when it is set to something: an empty value is the same as an
// unset one (a blank value is not, and is refused where the rules say so).
std::optional<QString> variable(const platform::Environment &environment, const QString &key)
{
    const auto found = environment.constFind(key);
    if (found == environment.constEnd() || found->isEmpty())
        return std::nullopt;
    return *found;
}

// The folder of the service manager in use: the LaunchAgents, the systemd user units, or the
// definitions Quillmere keeps for the gateways it supervises.
QString serviceDefinitionsFolder(const QString &home)
{
    return platform::GatewayServiceManager::definitionsFolder(platform::GatewayServiceManager::current(), home);
}

QString serviceDefinitionPath(const QString &home, const QString &label)
{
    return childPath(serviceDefinitionsFolder(home),
                     platform::GatewayServiceManager::definitionFileName(platform::GatewayServiceManager::current(), label));
}

// Systemd units have a parser of their own; every other kind of service manager goes through
// parseManagedService. Both get the home folder, since a definition may be read relative to it.
OpenClawRuntimeInstallation parseServiceDefinition(const QString &path, const QString &home)
{
    if (platform::GatewayServiceManager::current() == platform::GatewayServiceManagerKind::Systemd)
        return OpenClawRuntimeInstallation::parseSystemdService(path, home);
    return OpenClawRuntimeInstallation::parseManagedService(path, home);
}

struct ServiceFile
{
    QString label;
    QString path;
};

// The gateway service definitions of the service manager in use, in directory-listing order. A
// missing or unreadable folder has none.
QList<ServiceFile> gatewayServiceFiles(const QString &home)
{
    const QDir folder(serviceDefinitionsFolder(home));
    QList<ServiceFile> files;
    // Hidden entries are left out; broken links are listed (System), and fail when parsed.
    const QStringList names = folder.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    for (const QString &name : names) {
        const auto label =
            platform::GatewayServiceManager::labelOfDefinitionFile(platform::GatewayServiceManager::current(), name);
        // The label comes from the file name alone, so unrelated files are dropped before anything
        // is opened and cannot cause a parse failure.
        if (label && OpenClawRuntimeInstallation::isGatewayServiceLabel(*label))
            files.append({*label, folder.filePath(name)});
    }
    return files;
}

} // namespace

// A selected profile that is not blank wins over the label. Otherwise the name is whatever follows
// the label prefix. The default label is tested before the prefix is cut off, so it yields no
// profile even if it starts with that prefix.
std::optional<QString> OpenClawRuntimeInstallation::profile() const
{
    if (selectedProfile) {
        const QString trimmed = selectedProfile->trimmed();
        if (!trimmed.isEmpty())
            return trimmed;
    }
    if (!serviceLabel || *serviceLabel == defaultServiceLabel || !serviceLabel->startsWith(serviceLabelPrefix))
        return std::nullopt;
    const QString rest = serviceLabel->mid(serviceLabelPrefix.size());
    if (rest.isEmpty())
        return std::nullopt;
    return rest;
}

// Returns nothing, rather than throwing, when the manifest cannot be read, is not a JSON object,
// or names a package other than "openclaw". The name check stops another package's version from
// being reported as OpenClaw's.
std::optional<QString> OpenClawRuntimeInstallation::version() const
{
    const QString path = childPath(package, QStringLiteral("package.json"));
    // A package manifest is a few KiB; anything far larger is not one.
    const std::optional<QByteArray> manifest = platform::FileSystem::readRegularFile(path, 4 * 1024 * 1024);
    if (!manifest)
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(*manifest);
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const QJsonValue name = object.value(QLatin1String("name"));
    const QJsonValue version = object.value(QLatin1String("version"));
    if (!name.isString() || name.toString() != QLatin1String("openclaw") || !version.isString())
        return std::nullopt;
    return version.toString();
}

bool OpenClawRuntimeInstallation::isGatewayServiceLabel(const QString &label)
{
    // The default label is accepted first, so the reserved names below cannot exclude it.
    if (label == defaultServiceLabel)
        return true;
    if (!label.startsWith(serviceLabelPrefix))
        return false;
    const QString profile = label.mid(serviceLabelPrefix.size());
    // These suffixes are refused as profile names although their characters are valid. As managed
    // validates profiles through this method too, a profile called "node" is refused there. The
    // comparison is case-sensitive.
    static const QStringList reserved = {QStringLiteral("gateway"), QStringLiteral("node"),
                                         QStringLiteral("ssh-tunnel")};
    return !reserved.contains(profile) && isProfileName(profile);
}

// Resolves links even when the end of the path does not exist yet. It climbs to the nearest
// existing ancestor, resolves that, and puts the missing names back in order. If "/link" points to
// "/data" and "a" is absent, "/link/a/b" becomes "/data/a/b". If the ancestor cannot be resolved,
// its cleaned path is used as it is.
QString OpenClawRuntimeInstallation::canonicalPath(const QString &path)
{
    QString existing = absolutePath(path);
    QStringList missing;
    while (!QFileInfo::exists(existing)) {
        const QFileInfo info(existing);
        const QString parent = info.path();
        // The root is its own parent, so this ends the climb when no ancestor is reported as
        // existing.
        if (parent == existing)
            break;
        missing.prepend(info.fileName());
        existing = parent;
    }
    QString canonical = QDir::cleanPath(platform::FileSystem::realPath(existing).value_or(existing));
    for (const QString &component : std::as_const(missing))
        canonical = childPath(canonical, component);
    return QDir::cleanPath(canonical);
}

// Returns nothing only when no service is installed, or when the one named by the profile alone is
// not. Every other failure to arrive at exactly one service throws.
std::optional<OpenClawRuntimeInstallation> OpenClawRuntimeInstallation::managed(
    const QString &home, const platform::Environment &environment)
{
    std::optional<QString> explicitLabel;
    if (const auto raw = variable(environment, labelVariable)) {
        const QString label = raw->trimmed();
        if (label.isEmpty() || !isGatewayServiceLabel(label))
            refuse("OPENCLAW_LAUNCHD_LABEL is invalid. No OpenClaw service was selected.");
        explicitLabel = label;
    }
    std::optional<QString> profileLabel;
    if (const auto raw = variable(environment, profileVariable)) {
        const QString profile = raw->trimmed();
        if (profile.isEmpty())
            refuse("OPENCLAW_PROFILE is empty. No OpenClaw service was selected.");
        // The profile is turned into a label so that both selectors can be compared and looked up
        // in the same form.
        profileLabel = profile == defaultProfile ? defaultServiceLabel : serviceLabelPrefix + profile;
        if (!isGatewayServiceLabel(*profileLabel))
            refuse("OPENCLAW_PROFILE contains unsupported characters. No OpenClaw service was selected.");
    }
    if (explicitLabel && profileLabel && *explicitLabel != *profileLabel)
        refuse(
            "OPENCLAW_LAUNCHD_LABEL and OPENCLAW_PROFILE select different services. No OpenClaw service was changed.");

    QStringList candidates;
    if (const auto label = explicitLabel ? explicitLabel : profileLabel) {
        const QString path = serviceDefinitionPath(home, *label);
        // A missing service is treated differently by selector: an explicit label must exist,
        // while a profile without a service returns nothing, which lets selectedState derive that
        // profile's folder.
        if (QFileInfo::exists(path))
            candidates.append(path);
        else if (explicitLabel)
            refuse("The explicitly selected OpenClaw LaunchAgent is not installed. No other service was selected.");
        else
            return std::nullopt;
    } else {
        QList<ServiceFile> files = gatewayServiceFiles(home);
        // The folder listing has no defined order, so sorting fixes the order of parsing, and with
        // it which definition's error is reported first when several are faulty.
        std::stable_sort(files.begin(), files.end(), [](const ServiceFile &a, const ServiceFile &b) {
            const bool aDefault = a.label == defaultServiceLabel;
            const bool bDefault = b.label == defaultServiceLabel;
            if (aDefault != bDefault)
                return aDefault;
            return a.label < b.label; // UTF-16 code units: capitals before small letters
        });
        for (const ServiceFile &file : std::as_const(files))
            candidates.append(file.path);
        if (candidates.isEmpty())
            return std::nullopt;
    }

    QList<OpenClawRuntimeInstallation> installations;
    // All candidates are parsed before any filter applies, so an exception from one definition
    // ends the selection even if the filters would have chosen another.
    for (const QString &candidate : std::as_const(candidates))
        installations.append(parseServiceDefinition(candidate, home));

    // The filters name locations the way the tool reads them; a blank one filters nothing.
    std::optional<QString> stateFilter;
    if (const QString state = userPath(environment.value(stateVariable), home, environment); !state.isEmpty())
        stateFilter = canonicalPath(state);
    std::optional<QString> configFilter;
    if (const QString config = userPath(environment.value(configVariable), home, environment); !config.isEmpty())
        configFilter = canonicalPath(config);

    if (!stateFilter && !configFilter) {
        // The list cannot be empty here, because both branches above return or throw when they
        // have no candidate. Anything but one therefore means several.
        if (installations.size() == 1)
            return installations.constFirst();
        refuse("Multiple OpenClaw Gateway profiles are installed. Set OPENCLAW_PROFILE before using Quillmere "
               "repair so it cannot target the wrong service.");
    }
    QList<OpenClawRuntimeInstallation> matching;
    for (const OpenClawRuntimeInstallation &installation : std::as_const(installations)) {
        // Both sides are made canonical, so a folder reached through a link matches its real
        // location. The filters also apply to a service chosen by label or profile, so a mismatch
        // is refused rather than ignored.
        if ((!stateFilter || canonicalPath(installation.state) == *stateFilter)
            && (!configFilter || canonicalPath(installation.config) == *configFilter))
            matching.append(installation);
    }
    if (matching.isEmpty())
        refuse("The selected OpenClaw state does not match an installed Gateway service. No service was changed.");
    if (matching.size() > 1)
        refuse("Multiple OpenClaw Gateway services target the requested state. Select one profile before repair.");
    return matching.constFirst();
}

// Ignores the selection variables and keeps the listing order, so callers must not expect the
// default service first. An exception from one definition leaves the caller with no list at all.
QList<OpenClawRuntimeInstallation> OpenClawRuntimeInstallation::installedGatewayServices(const QString &home)
{
    QList<OpenClawRuntimeInstallation> installations;
    for (const ServiceFile &file : gatewayServiceFiles(home))
        installations.append(parseServiceDefinition(file.path, home));
    return installations;
}

// An installed service's own state comes first, then the state variable, then a folder named after
// the profile. Errors from managed pass through, so the fallbacks run only when it finds no
// service. With profile "work" the last step gives ".openclaw-work" inside the OpenClaw home.
QString OpenClawRuntimeInstallation::selectedState(const QString &home, const platform::Environment &environment)
{
    if (const auto installation = managed(home, environment))
        return installation->state;
    const QString state = userPath(environment.value(stateVariable), home, environment);
    if (!state.isEmpty())
        return state;
    const QString profile = environment.value(profileVariable).trimmed();
    if (!profile.isEmpty() && profile != defaultProfile) {
        if (!isProfileName(profile))
            refuse("OPENCLAW_PROFILE contains unsupported characters. No OpenClaw state was selected.");
        return childPath(openClawHome(home, environment), QStringLiteral(".openclaw-") + profile);
    }
    return childPath(openClawHome(home, environment), QStringLiteral(".openclaw"));
}

QString OpenClawRuntimeInstallation::selectedConfig(const QString &home, const platform::Environment &environment)
{
    if (const auto installation = managed(home, environment))
        return installation->config;
    const QString config = userPath(environment.value(configVariable), home, environment);
    if (!config.isEmpty())
        return config;
    // With no service and no config variable, the config sits inside the selected state folder, so
    // a state or profile variable moves it as well.
    return childPath(selectedState(home, environment), QStringLiteral("openclaw.json"));
}
