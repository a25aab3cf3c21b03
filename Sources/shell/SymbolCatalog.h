#pragma once

#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QStringList>

// The views name their icons by SF Symbol names, as the product has them on macOS. This map
// turns each name into one picture of the bundled open-licence icon set (Resources/icons): the
// names are data in symbol-map.json, compiled into the program with the pictures.
class SymbolCatalog
{
public:
    // The catalogue built into the program, read once.
    static const SymbolCatalog &bundled();

    bool contains(const QString &symbol) const { return m_icons.contains(symbol); }
    // The picture's resource path, or an empty text for a name the map does not know.
    QString iconPath(const QString &symbol) const;
    QStringList symbols() const; // sorted

private:
    // `json` maps each symbol name to an icon file name without its ".svg".
    SymbolCatalog(const QByteArray &json, const QString &iconDirectory);

    QHash<QString, QString> m_icons;
    QString m_iconDirectory;
};
