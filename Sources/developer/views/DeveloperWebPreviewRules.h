#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtQml/qqmlregistration.h>

// The preview page's address rules for its view: which URL an address gives, and whether the
// page shown must be sent to it.
class DeveloperWebPreviewRules : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    Q_INVOKABLE static QUrl normalizedURL(const QString &urlString);
    Q_INVOKABLE static bool shouldLoad(const QUrl &shown, const QString &urlString);
};
