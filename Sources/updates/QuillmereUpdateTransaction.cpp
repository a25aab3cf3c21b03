/*
 * Exchanges two bundles and keeps the result only if the caller's check accepts it. The previous
 * bundle is never deleted here: after the first exchange it lies at the candidate path, ready to
 * be put back. How the check fails decides the outcome, since an ordinary UpdateError leads to a
 * rollback and RollbackUnsafe forbids one.
 */
#include "updates/QuillmereUpdateTransaction.h"

#include "platform/FileSystem.h"

#include <cstring>

using QuillmereSelfUpdater::UpdateError;

QuillmereUpdateTransaction::RollbackUnsafe::RollbackUnsafe()
    : UpdateError(QStringLiteral("The updated Quillmere could not be stopped after failing to launch. Automatic "
                                 "rollback was paused; the previous app is preserved in the update staging folder."))
{
}

QuillmereUpdateTransaction::QuillmereUpdateTransaction()
    : QuillmereUpdateTransaction(platform::FileSystem::exchange)
{
}

QuillmereUpdateTransaction::QuillmereUpdateTransaction(Exchange exchange)
    : m_exchange(std::move(exchange))
{
}

void QuillmereUpdateTransaction::swap(const QString &first, const QString &second) const
{
    const QString a = QuillmereSelfUpdater::standardized(first);
    const QString b = QuillmereSelfUpdater::standardized(second);
    // A path that changes when links are resolved runs through a symbolic link, so the exchange
    // could hit something other than the named bundle. Identical paths would exchange nothing.
    if (a == b || QuillmereSelfUpdater::resolvingSymlinks(a) != a || QuillmereSelfUpdater::resolvingSymlinks(b) != b)
        throw UpdateError(QStringLiteral("Unsafe application replacement paths."));
    // The exchange function returns zero on success and otherwise an errno value, which becomes
    // the text of the error.
    if (const int code = m_exchange(a, b))
        throw UpdateError(QStringLiteral("macOS could not replace Quillmere: %1. The installed app was preserved.")
                              .arg(QString::fromLocal8Bit(std::strerror(code))));
}

void QuillmereUpdateTransaction::replace(const QString &candidate, const QString &destination,
                                         const std::function<void(const QString &)> &acceptInstalled) const
{
    // Outside the try block: if this first exchange fails, there is nothing to undo.
    swap(candidate, destination);
    try {
        acceptInstalled(QuillmereSelfUpdater::standardized(destination));
    } catch (const RollbackUnsafe &) {
        throw; // exchanging back under a running application is not safe
    } catch (const UpdateError &) {
        try {
            // An exchange is its own inverse, so the same call with the same arguments restores
            // the previous bundle.
            swap(candidate, destination);
        } catch (const UpdateError &undo) {
            throw UpdateError(QStringLiteral("Update verification failed, and automatic rollback failed: %1. "
                                             "The previous app is preserved at %2.")
                                  .arg(undo.message(), QuillmereSelfUpdater::standardized(candidate)));
        }
        // Rethrows the reason the new bundle was rejected, so the caller learns that and not
        // merely that a rollback took place.
        throw;
    }
}
