#pragma once

#include "platform/Preferences.h"

#include <QtCore/QString>

// What the window says of the stored records: a change that could not be saved (once per record,
// not per message), and an earlier build's records joined to the stored ones.
class RecordsNotice
{
public:
    RecordsNotice() = delete;

    // The notice for the event; empty when the event clears the one shown for its record.
    static QString text(const platform::Preferences::RecordEvent &event);
    // What the user calls the record stored under the key ("conversations", "task board" …).
    static QString recordName(const QString &key);
};
