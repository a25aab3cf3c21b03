#pragma once

#include "updates/QuillmereSelfUpdater.h"

#include <QtCore/QString>

#include <functional>

// The one change the self-update makes to the installed application: exchanging it with the
// staged bundle in one atomic rename, and exchanging back when the new one is not accepted.
class QuillmereUpdateTransaction
{
public:
    // Raised when a new application that failed to launch could not be stopped: exchanging back
    // under a running application is not safe, so the exchange stays.
    class RollbackUnsafe : public QuillmereSelfUpdater::UpdateError
    {
    public:
        RollbackUnsafe();
    };

    // 0 or an error number, as platform::FileSystem::exchange.
    using Exchange = std::function<int(const QString &, const QString &)>;

    QuillmereUpdateTransaction();
    explicit QuillmereUpdateTransaction(Exchange exchange);

    void swap(const QString &first, const QString &second) const;
    // Exchanges, runs the check on the destination, and exchanges back when it fails (except for
    // RollbackUnsafe).
    void replace(const QString &candidate, const QString &destination,
                 const std::function<void(const QString &installed)> &acceptInstalled) const;

private:
    Exchange m_exchange;
};
