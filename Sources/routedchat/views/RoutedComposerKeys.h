#pragma once

#include <QtCore/QObject>
#include <QtQml/qqmlregistration.h>

// What a key press does in the routed composer, for its key handler.
class RoutedComposerKeys : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    enum Action {
        Default, // the editor's own handling (an input method's composition included)
        Send,
        NewLine,
    };
    Q_ENUM(Action)

    using QObject::QObject;

    Q_INVOKABLE static Action action(int key, int modifiers, bool inputMethodComposing);
};
