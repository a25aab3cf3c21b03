/*
 * Loads the map from symbol names to icon files out of the program's resources, and builds the
 * resource path of a symbol's picture from it. A missing or malformed map gives an empty
 * catalogue, not an error.
 */
#include "shell/SymbolCatalog.h"

#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <algorithm>

namespace {

QByteArray readResource(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

const SymbolCatalog &SymbolCatalog::bundled()
{
    // Built at the first call; later calls share it.
    static const SymbolCatalog catalog(readResource(QStringLiteral(":/quillmere/icons/symbol-map.json")),
                                       QStringLiteral(":/quillmere/icons/svg"));
    return catalog;
}

SymbolCatalog::SymbolCatalog(const QByteArray &json, const QString &iconDirectory)
    : m_iconDirectory(iconDirectory)
{
    const QJsonObject map = QJsonDocument::fromJson(json).object();
    for (auto it = map.begin(); it != map.end(); ++it) {
        const QString icon = it.value().toString();
        // Values that are empty or not text are left out, so contains() agrees with iconPath().
        if (!icon.isEmpty())
            m_icons.insert(it.key(), icon);
    }
}

QString SymbolCatalog::iconPath(const QString &symbol) const
{
    const QString icon = m_icons.value(symbol);
    return icon.isEmpty() ? QString() : m_iconDirectory + QLatin1Char('/') + icon + QStringLiteral(".svg");
}

QStringList SymbolCatalog::symbols() const
{
    QStringList names = m_icons.keys();
    // QHash keeps no order of its own.
    std::sort(names.begin(), names.end());
    return names;
}
