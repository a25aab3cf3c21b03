#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <functional>
#include <initializer_list>

// The state object (the application's, or one feature's) that a view model follows. Pointing it
// elsewhere drops every connection the follower made to the previous one and to the objects that
// one owns (the application's core and feature controllers), so that a replaced state object no
// longer reaches it.
template <typename Followed>
class FollowedObject
{
public:
    explicit FollowedObject(QObject *follower)
        : m_follower(follower)
    {
    }

    Followed *get() const { return m_followed; }
    Followed *operator->() const { return m_followed; }
    explicit operator bool() const { return !m_followed.isNull(); }

    // False when `followed` is already the one followed; the caller connects to the new one otherwise.
    bool relink(Followed *followed)
    {
        if (followed == m_followed)
            return false;
        if (m_followed) {
            QObject::disconnect(m_followed, nullptr, m_follower, nullptr);
            for (QObject *owned : m_followed->children())
                QObject::disconnect(owned, nullptr, m_follower, nullptr);
        }
        m_followed = followed;
        return true;
    }

    // As above, and drops the follower's connections to the previous one's neighbours too: the
    // objects it was given rather than owns, which are not its children (`neighbours(previous)`).
    template <typename Neighbours>
    bool relinkWithNeighbours(Followed *followed, Neighbours neighbours)
    {
        Followed *previous = m_followed;
        if (!relink(followed))
            return false;
        if (previous) {
            for (QObject *neighbour : std::invoke(neighbours, *previous))
                QObject::disconnect(neighbour, nullptr, m_follower, nullptr);
        }
        return true;
    }

    // As above, and the follower's `slot` runs on each of `changes`, signals of the new one.
    template <typename Follower>
    bool relink(Followed *followed, std::initializer_list<void (Followed::*)()> changes, Follower *follower,
                void (Follower::*slot)())
    {
        if (!relink(followed))
            return false;
        if (m_followed) {
            for (const auto change : changes)
                QObject::connect(m_followed, change, follower, slot);
        }
        return true;
    }

private:
    QObject *m_follower;
    QPointer<Followed> m_followed;
};
