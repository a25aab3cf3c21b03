#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>
#include <QtCore/QTemporaryDir>

// Points HOME at a fresh temporary folder for the life of the object, and restores it after.
// Every test that runs a shell or reads the user's files gets one, so nothing reaches the real home.
// The private temporary folders its data folder was given are removed with it.
class TemporaryHome
{
public:
    // `name` becomes part of the folder name; a name with blanks and quotes tests quoting.
    explicit TemporaryHome(const QString &name = QStringLiteral("home"));
    ~TemporaryHome();
    TemporaryHome(const TemporaryHome &) = delete;
    TemporaryHome &operator=(const TemporaryHome &) = delete;

    QString path() const { return m_home; }
    QString filePath(const QString &relative) const { return m_home + QLatin1Char('/') + relative; }

    // Writes a file below the home folder, creating its folders.
    void write(const QString &relative, const QByteArray &contents) const;

private:
    QTemporaryDir m_root;
    QString m_home;
    QByteArray m_previous;
    bool m_hadPrevious = false;
};
