#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtQml/qqmlregistration.h>

// What the views may say about the machine they run on: on macOS its own words ("this Mac", the
// rows of what only macOS has), elsewhere "this computer" and no such rows.
class ThisSystem : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(bool isMacOS READ isMacOS CONSTANT)
    // "this Mac" or "this computer", for a sentence.
    Q_PROPERTY(QString machine READ machine CONSTANT)
    // "Mac" or "computer", for a label such as "RAM used (Mac)".
    Q_PROPERTY(QString machineWord READ machineWord CONSTANT)
    // "Activity Monitor" or "a system monitor".
    Q_PROPERTY(QString systemMonitor READ systemMonitor CONSTANT)
    // "Terminal" or "a terminal window", for a sentence such as "without opening …".
    Q_PROPERTY(QString terminal READ terminal CONSTANT)

public:
    using QObject::QObject;

    static bool isMacOS();
    static QString machine();
    static QString machineWord();
    static QString systemMonitor();
    static QString terminal();
};
