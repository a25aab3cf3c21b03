/*
 * Converts a project record to JSON and back, and derives the key that tells which folder a record
 * stands for. Writing and reading share one set of key constants, so a renamed key would make
 * records already stored unreadable. Reading is strict about identity, path and dates, and lenient
 * about appearance.
 */
#include "developer/DeveloperProject.h"

#include "platform/RecordCoding.h"

#include <QtCore/QDir>

using platform::RecordCoding;

namespace {
namespace developerProjectKeys {
constexpr QLatin1String id("id");
constexpr QLatin1String name("name");
constexpr QLatin1String path("path");
constexpr QLatin1String icon("icon");
constexpr QLatin1String colorName("colorName");
constexpr QLatin1String createdAt("createdAt");
constexpr QLatin1String lastOpenedAt("lastOpenedAt");
} // namespace developerProjectKeys
} // namespace

QString DeveloperProject::folderKey() const
{
    // Works on the text alone: "/p/./app//" gives "/p/app", but symbolic links are not resolved,
    // so a link and its target have different keys.
    return path.isEmpty() ? QString() : QDir::cleanPath(path);
}

QJsonObject DeveloperProject::toJson() const
{
    // The keys need their namespace here, because a bare `id` or `name` would be the member
    // itself.
    return QJsonObject{
        {developerProjectKeys::id, id},
        {developerProjectKeys::name, name},
        {developerProjectKeys::path, path},
        {developerProjectKeys::icon, icon},
        {developerProjectKeys::colorName, colorName},
        {developerProjectKeys::createdAt, createdAt.seconds},
        {developerProjectKeys::lastOpenedAt, lastOpenedAt.seconds},
    };
}

std::optional<DeveloperProject> DeveloperProject::fromJson(const QJsonValue &value)
{
    // A value that is no object becomes an empty one, which then fails the check for required
    // fields.
    const QJsonObject object = value.toObject();
    auto id = RecordCoding::string(object, developerProjectKeys::id);
    auto name = RecordCoding::string(object, developerProjectKeys::name);
    auto path = RecordCoding::string(object, developerProjectKeys::path);
    const auto createdAt = RecordCoding::date(object, developerProjectKeys::createdAt);
    const auto lastOpenedAt = RecordCoding::date(object, developerProjectKeys::lastOpenedAt);
    if (!id || !name || !path || !createdAt || !lastOpenedAt)
        return std::nullopt;
    DeveloperProject project;
    project.id = std::move(*id);
    project.name = std::move(*name);
    project.path = std::move(*path);
    if (auto icon = RecordCoding::string(object, developerProjectKeys::icon))
        project.icon = std::move(*icon);
    if (auto colorName = RecordCoding::string(object, developerProjectKeys::colorName))
        project.colorName = std::move(*colorName);
    project.createdAt = *createdAt;
    project.lastOpenedAt = *lastOpenedAt;
    return project;
}
