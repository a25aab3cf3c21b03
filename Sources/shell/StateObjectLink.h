#pragma once

#include "shell/InstallerViewModel.h"

#include <QtCore/QPointer>

// The application state object a view model follows. Pointing it elsewhere drops every connection
// the follower made to the previous one, so that a replaced state object no longer reaches it.
class StateObjectLink
{
public:
    explicit StateObjectLink(QObject *follower)
        : m_follower(follower)
    {
    }

    InstallerViewModel *get() const { return m_state; }
    InstallerViewModel *operator->() const { return m_state; }
    explicit operator bool() const { return !m_state.isNull(); }

    // False when `state` is already the one followed; the caller connects to the new one otherwise.
    bool relink(InstallerViewModel *state)
    {
        if (state == m_state)
            return false;
        if (m_state)
            QObject::disconnect(m_state, nullptr, m_follower, nullptr);
        m_state = state;
        return true;
    }

private:
    QObject *m_follower;
    QPointer<InstallerViewModel> m_state;
};
