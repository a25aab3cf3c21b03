/*
 * Keeps the receipts as one preferences entry, newest first and limited in number. Loading also
 * settles receipts still marked as running, but only in the returned list; the entry changes when
 * save() is called.
 */
#include "automation/AutomationReceiptStore.h"

#include "platform/StoredData.h"

#include <algorithm>

using platform::StoredData;

const platform::PreferenceKey<QByteArray> AutomationReceiptStore::receiptsKey{"quillmere.automation.receipts.v1", {}};
const QString AutomationReceiptStore::restartSummary = QStringLiteral(
    "Quillmere restarted before completion was confirmed. Check OpenClaw history before retrying.");

namespace {

void sortReceiptsNewestFirst(QList<AutomationReceipt> &receipts)
{
    // Dates are stored in whole seconds, so ties are likely after a reload; a stable sort keeps
    // such receipts in their order.
    std::stable_sort(receipts.begin(), receipts.end(), [](const AutomationReceipt &a, const AutomationReceipt &b) {
        return a.startedAt > b.startedAt;
    });
}

} // namespace

QList<AutomationReceipt> AutomationReceiptStore::load(platform::Preferences &preferences)
{
    QList<AutomationReceipt> receipts =
        StoredData::readList<AutomationReceipt>(preferences, receiptsKey, &AutomationReceipt::fromJson)
            .value_or(QList<AutomationReceipt>());
    for (AutomationReceipt &receipt : receipts) {
        if (receipt.status != AutomationReceipt::Status::running)
            continue;
        // Nothing here follows a run from before the restart, so its end stays open and
        // durationLabel() gives none.
        receipt.status = AutomationReceipt::Status::unknown;
        receipt.finishedAt.reset();
        receipt.summary = restartSummary;
    }
    sortReceiptsNewestFirst(receipts);
    return receipts;
}

void AutomationReceiptStore::save(const QList<AutomationReceipt> &receipts, platform::Preferences &preferences)
{
    QList<AutomationReceipt> stored = receipts;
    // Sorting before the cut makes the oldest receipts the ones dropped.
    sortReceiptsNewestFirst(stored);
    if (stored.size() > receiptLimit)
        stored.resize(receiptLimit);
    StoredData::writeList(preferences, receiptsKey, stored);
}
