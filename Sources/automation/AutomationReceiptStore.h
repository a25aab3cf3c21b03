#pragma once

#include "automation/AutomationReceipt.h"
#include "platform/Preferences.h"

#include <QtCore/QList>

// The automation receipts in the preferences: at most 100, newest start first.
class AutomationReceiptStore
{
public:
    AutomationReceiptStore() = delete;

    static const platform::PreferenceKey<QByteArray> receiptsKey;
    static constexpr qsizetype receiptLimit = 100;
    static const QString restartSummary;

    // The stored receipts, newest start first (stable); a run still marked running became unknown
    // with the restart text. A receipt that cannot be read is left out and the stored bytes are
    // kept aside. Stores nothing else: the change reaches the store with the next save.
    static QList<AutomationReceipt> load(platform::Preferences &preferences);
    // Stores the 100 newest by start (the given list is neither sorted nor cut).
    static void save(const QList<AutomationReceipt> &receipts, platform::Preferences &preferences);
};
