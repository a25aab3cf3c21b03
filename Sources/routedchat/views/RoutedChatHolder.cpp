/*
 * Makes the state on the first call; the holder, as parent, destroys it.
 */
#include "RoutedChatHolder.h"

RoutedChatViewModel *RoutedChatHolder::chat()
{
    if (!m_chat)
        m_chat = new RoutedChatViewModel(this);
    return m_chat;
}
