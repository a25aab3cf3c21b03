#pragma once

#include "updates/QuillmereSelfUpdater.h"

#include <QtCore/QString>

#include <functional>
#include <utility>

// What the hand-over and the helper share beyond the public checks.
namespace QuillmereSelfUpdater::detail {

// The bundle's identity must be `expected`, else the manifest mismatch.
void requireIdentity(const QString &bundle, const Identity &expected);

// Throws the system's description of `code` for `path`.
[[noreturn]] void throwSystemError(const QString &path, int code);

// The request file's and the error file's upper bound.
inline constexpr qint64 messageFileLimit = 16384;

// Runs its action when it goes out of scope, unless dismissed.
class ScopeExit
{
public:
    explicit ScopeExit(std::function<void()> action) : m_action(std::move(action)) {}
    ~ScopeExit()
    {
        if (m_action)
            m_action();
    }
    ScopeExit(const ScopeExit &) = delete;
    ScopeExit &operator=(const ScopeExit &) = delete;
    void dismiss() { m_action = nullptr; }

private:
    std::function<void()> m_action;
};

} // namespace QuillmereSelfUpdater::detail
