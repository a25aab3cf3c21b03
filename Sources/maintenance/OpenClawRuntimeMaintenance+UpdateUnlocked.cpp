// The verified update or repair of the selected runtime as one transaction: checks and target,
// recovery backup and updater, then the completion; every failure becomes its one report.
#include "maintenance/OpenClawRuntimeMaintenance.h"

#include <QtCore/QFile>

#include <filesystem>
#include <system_error>

namespace {

// The recovery updater is a temporary copy of OpenClaw: it never outlives the transaction, and a
// failure to delete it must not hide the transaction's own result.
void removeRecoveryUpdater(OpenClawUpdateTransaction &transaction)
{
    if (!transaction.recoveryUpdaterFolder)
        return;
    std::error_code ignored;
    std::filesystem::remove_all(std::filesystem::path(QFile::encodeName(*transaction.recoveryUpdaterFolder).toStdString()), ignored);
    transaction.recoveryUpdaterFolder.reset();
}

} // namespace

StepResult OpenClawRuntimeMaintenance::updateUnlocked(bool requiresOfflineBackup, bool repairConfiguration,
                                                      bool forceCurrentRelease)
{
    OpenClawUpdateTransaction transaction;
    backupPath.reset();
    try {
        std::optional<StepResult> result = checkUpdate(transaction, repairConfiguration, forceCurrentRelease);
        if (!result) {
            const QString updater = prepareUpdate(transaction, requiresOfflineBackup);
            result = finishUpdate(*transaction.runtime, transaction.target, updater, transaction.sameVersionRepair);
        }
        transaction.mutationMarker.reset();
        removeRecoveryUpdater(transaction);
        return *result;
    } catch (...) {
        removeRecoveryUpdater(transaction);
        return updateFailureReport(std::current_exception(), transaction);
    }
}
