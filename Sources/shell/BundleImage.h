#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtQml/qqmlregistration.h>

// A picture that ships in the application bundle's Resources folder, found by file name:
//     BundleImage { id: logo; name: "quillmere-logo.png" }
//     Image { source: logo.url; visible: logo.available }
// `url` stays empty while the file is missing or is not a readable image, so that a view shows
// its own fallback instead of a broken picture (and nothing is logged).
class BundleImage : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
    Q_PROPERTY(QUrl url READ url NOTIFY changed)
    Q_PROPERTY(bool available READ isAvailable NOTIFY changed)

public:
    explicit BundleImage(QObject *parent = nullptr);

    QString name() const { return m_name; }
    void setName(const QString &name);
    QUrl url() const { return m_url; }
    bool isAvailable() const { return !m_url.isEmpty(); }

    // The file URL of `name` inside `directory` when it is a readable image; otherwise empty.
    static QUrl locate(const QString &directory, const QString &name);

    // Where pictures are looked up: the bundle's Resources folder, unless a test or the view
    // gallery (which run outside the bundle) point elsewhere. An empty text restores it.
    static QString directory();
    static void setDirectoryForTesting(const QString &directory);

signals:
    void changed();

private:
    QString m_name;
    QUrl m_url;
};
