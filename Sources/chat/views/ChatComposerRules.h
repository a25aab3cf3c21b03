#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QLocale>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QUrl>
#include <QtQml/qqmlregistration.h>

// The composer's small decisions: which key sends from the prompt editor, when a long prompt is
// flagged, and how an attached image's path is shown and loaded.
class ChatComposerRules : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // The prompt is flagged from this many UTF-8 bytes on.
    static constexpr qsizetype largePromptBytes = 8000;

    // Ctrl (Command on macOS) with Return sends, whatever else is held; Return alone, and Ctrl with
    // any other key, edit the text as usual.
    Q_INVOKABLE static bool submitsOnKey(int key, int modifiers);
    // "Large prompt · <size>" once the text is large, the size in SI units; empty below that.
    static QString promptSizeText(const QString &text, const QLocale &locale);
    Q_INVOKABLE static QString promptSizeText(const QString &text) { return promptSizeText(text, QLocale()); }

    // The attached image's file name, and the address its thumbnail is read from.
    Q_INVOKABLE static QString imageFileName(const QString &path);
    Q_INVOKABLE static QUrl imageUrl(const QString &path);
    // The open panel's answer as a path; empty for anything but a local file.
    Q_INVOKABLE static QString localPath(const QUrl &url);
    // The open panel's one filter: of the seven image types a message can carry, those whose
    // suffixes are among `readable` (the image reader's formats), so that a picture the system
    // cannot read (HEIC without its plugin) is never offered; the second asks this system's reader.
    static QStringList imageNameFilters(const QList<QByteArray> &readable);
    Q_INVOKABLE static QStringList imageNameFilters();
};
