/*
 * Creates chat projects and converts them to and from JSON under one shared set of keys. Writing
 * puts out each field; reading checks the required ones first and only then fills a default-built
 * project, so no half-read project is returned.
 */
#include "chat/ChatProject.h"

#include "platform/RecordCoding.h"

#include <QtCore/QUuid>

using platform::RecordCoding;

namespace {
namespace projectKeys {
constexpr QLatin1String id("id");
constexpr QLatin1String title("title");
constexpr QLatin1String icon("icon");
constexpr QLatin1String colorName("colorName");
constexpr QLatin1String brief("brief");
constexpr QLatin1String createdAt("createdAt");
} // namespace projectKeys
} // namespace

const QString ChatProject::idPrefix = QStringLiteral("quillmere-chat-project-");

ChatProject ChatProject::fresh(int index)
{
    ChatProject project;
    // Identity rests on the UUID alone. The title comes from the index as given, so fresh(3) is
    // "Project 3" even if another project has that title.
    project.id = idPrefix + RecordCoding::uuidText(QUuid::createUuid());
    project.title = QStringLiteral("Project ") + QString::number(index);
    project.createdAt = platform::ReferenceDate::now();
    return project;
}

QJsonObject ChatProject::toJson() const
{
    return QJsonObject{
        {projectKeys::id, id},
        {projectKeys::title, title},
        {projectKeys::icon, icon},
        {projectKeys::colorName, colorName},
        {projectKeys::brief, brief},
        {projectKeys::createdAt, createdAt.seconds},
    };
}

std::optional<ChatProject> ChatProject::fromJson(const QJsonValue &value)
{
    // A value that is not an object becomes an empty one here, so it fails the required-key check
    // below.
    const QJsonObject object = value.toObject();
    auto id = RecordCoding::string(object, projectKeys::id);
    auto title = RecordCoding::string(object, projectKeys::title);
    auto createdAt = RecordCoding::date(object, projectKeys::createdAt);
    if (!id || !title || !createdAt)
        return std::nullopt;
    ChatProject project;
    project.id = std::move(*id);
    project.title = std::move(*title);
    // Assigned only when present, because the new project already holds "folder" and "red".
    if (auto icon = RecordCoding::string(object, projectKeys::icon))
        project.icon = std::move(*icon);
    if (auto colorName = RecordCoding::string(object, projectKeys::colorName))
        project.colorName = std::move(*colorName);
    project.brief = RecordCoding::string(object, projectKeys::brief).value_or(QString());
    project.createdAt = *createdAt;
    return project;
}
