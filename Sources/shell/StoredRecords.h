#pragma once

#include "automation/AutomationReceipt.h"
#include "automation/CronRunHistoryStore.h"
#include "board/KanbanBoardStore.h"
#include "chat/ChatProject.h"
#include "chat/ChatSession.h"
#include "chat/ChatStore.h"
#include "developer/DeveloperProject.h"
#include "models/ModelUsageRecord.h"
#include "platform/Environment.h"
#include "platform/Preferences.h"

#include <QtCore/QFuture>
#include <QtCore/QList>
#include <QtCore/QPromise>
#include <QtCore/QMap>
#include <QtCore/QStringList>
#include <QtCore/QVariantMap>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

// The stored records the state shows (conversations, notes, developer projects, model usage, the
// task board), read and decoded on a worker at start, so that a long history never delays the
// window. What the stores write back while restoring (a normalised list, a damaged value kept
// aside) is collected in `writes` and written by the main thread, which owns the preferences.
struct StoredRecords
{
    std::optional<QList<ChatProject>> chatProjects;
    std::optional<QMap<QString, QStringList>> chatProjectMemories;
    ChatStore::RestoredSessions chatSessions;
    std::optional<QStringList> chatSavedNotes;
    std::optional<QList<DeveloperProject>> developerProjects;
    QString selectedDeveloperProjectID;
    std::optional<QList<ModelUsageRecord>> modelUsageRecords;
    QList<AutomationReceipt> automationReceipts;
    QList<CronRunHistoryRecord> cronRunHistories;
    KanbanBoardStore::Restored kanbanBoard;
    QVariantMap writes;

    // Reads only; safe on a worker while the main thread uses the preferences. `sessions`: the
    // ones the state holds before the restore.
    static StoredRecords read(const platform::Preferences &preferences, QList<ChatSession> sessions,
                              const QString &home, const platform::Environment &environment);
};

class QThreadPool;

// The reading of the records, started on a worker. Whoever needs them first reads them: a worker
// of the pool, or the caller of wait() while every worker is still busy with other work.
class StoredRecordsReading : public std::enable_shared_from_this<StoredRecordsReading>
{
public:
    static std::shared_ptr<StoredRecordsReading> start(QThreadPool &pool, std::function<StoredRecords()> read);
    // A reading that no worker begins until begin() is called (wait() still reads it at once).
    static std::shared_ptr<StoredRecordsReading> prepare(std::function<StoredRecords()> read);
    // Hands the reading to a worker of `pool`; once only.
    void begin(QThreadPool &pool);
    QFuture<StoredRecords> future() const { return m_future; }
    // The records, once read (here when no worker has begun them).
    StoredRecords wait();
    // Returns once no worker reads any more; a reading not begun is dropped.
    void stop();

private:
    void readOnce();

    std::function<StoredRecords()> m_read;
    std::atomic_bool m_claimed = false;
    bool m_begun = false;
    QPromise<StoredRecords> m_promise;
    QFuture<StoredRecords> m_future;
};
