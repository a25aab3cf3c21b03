#pragma once

#include "shell/InstallerViewModel.h"

#include <QtCore/QPointer>

#include <initializer_list>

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

    // As above, and the follower's `slot` runs on each of `changes`, signals of the new state object.
    template <typename Follower>
    bool relink(InstallerViewModel *state, std::initializer_list<void (InstallerViewModel::*)()> changes,
                Follower *follower, void (Follower::*slot)())
    {
        if (!relink(state))
            return false;
        if (m_state) {
            for (const auto change : changes)
                QObject::connect(m_state, change, follower, slot);
        }
        return true;
    }

private:
    QObject *m_follower;
    QPointer<InstallerViewModel> m_state;
};
