#pragma once

#include "routedchat/RoutedChatViewModel.h"

#include <QtCore/QObject>
#include <QtQml/qqmlregistration.h>

// The window's one routed conversation, made at the first visit of its screen and kept until the
// window goes: a visit never starts a second state beside a send, setup or refresh still running in
// the first, which would later save the older conversation over the newer one.
class RoutedChatHolder : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(RoutedChatViewModel *chat READ chat CONSTANT)

public:
    using QObject::QObject;

    RoutedChatViewModel *chat();

private:
    RoutedChatViewModel *m_chat = nullptr;
};
