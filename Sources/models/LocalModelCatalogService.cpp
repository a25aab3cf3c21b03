#include "models/LocalModelCatalogService.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QStringList>

namespace {

constexpr qsizetype slugByteLimit = 200;

bool isSlugComponent(const QString &component)
{
    // Anchored: a plain "$" would also match before a final line break.
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9][A-Za-z0-9._-]*")));
    if (component == QLatin1String(".") || component == QLatin1String(".."))
        return false;
    return pattern.match(component).hasMatch();
}

} // namespace

bool LocalModelCatalogService::isValidSlugPath(const QString &value, bool allowsQuantization)
{
    if (value != value.trimmed())
        return false;
    const qsizetype bytes = value.toUtf8().size();
    if (bytes < 1 || bytes > slugByteLimit)
        return false;

    const QStringList pieces = value.split(QLatin1Char('@'));
    if (pieces.size() > (allowsQuantization ? 2 : 1))
        return false;
    const QStringList components = pieces.first().split(QLatin1Char('/'));
    for (const QString &component : components) {
        if (!isSlugComponent(component))
            return false;
    }
    return pieces.size() == 1 || isSlugComponent(pieces[1]);
}
