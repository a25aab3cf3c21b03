#pragma once

#include "routedchat/RoutedChatTurnList.h"
#include "routedchat/RoutedChatViewModel.h"

#include <QtCore/QObject>
#include <QtQml/qqml.h>

// The routed conversation's state as the views name it: the main view makes one for the window at
// the first visit of the screen; its turns are listed, never made, by the views.
struct RoutedChatViewModelType
{
    Q_GADGET
    QML_FOREIGN(RoutedChatViewModel)
    QML_NAMED_ELEMENT(RoutedChatViewModel)
};

struct RoutedChatTurnListType
{
    Q_GADGET
    QML_FOREIGN(RoutedChatTurnList)
    QML_NAMED_ELEMENT(RoutedChatTurnList)
    QML_UNCREATABLE("The turns belong to the routed conversation.")
};
