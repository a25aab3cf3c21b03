/*
 * Leaves all keys but Return and Enter to the editor; while composing, a Return that does not send
 * stays there too.
 */
#include "RoutedComposerKeys.h"

#include "routedchat/RoutedChatScreenRules.h"

RoutedComposerKeys::Action RoutedComposerKeys::action(int key, int modifiers, bool inputMethodComposing)
{
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return Default;
    if (RoutedChatScreenRules::keySends(key, Qt::KeyboardModifiers(modifiers), inputMethodComposing))
        return Send;
    return inputMethodComposing ? Default : NewLine;
}
