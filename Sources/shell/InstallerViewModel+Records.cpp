#include "shell/InstallerViewModel.h"

#include "developer/DeveloperProjectStore.h"
#include "models/ModelUsageStore.h"
#include "shell/RecordsNotice.h"
#include "shell/StoredRecords.h"
#include "platform/WorkerCall.h"

#include <QtCore/QDir>
#include <QtCore/QThreadPool>
#include <QtCore/QTimer>

// The stored records: read at start on a worker, all of them (the conversations too), and applied
// when they arrive; and the writes of developer projects, model usage and automation receipts. Each
// store reads element by element and keeps unreadable bytes aside before anything overwrites them.

namespace {

platform::Preferences &recordPreferences()
{
    return platform::Preferences::standard();
}

} // namespace

StoredRecords StoredRecords::read(const platform::Preferences &preferences, QList<ChatSession> sessions,
                                  const QString &home, const platform::Environment &environment)
{
    // The stores write back as they read: into an overlay, whose changes the main thread makes.
    const std::unique_ptr<platform::Preferences> overlay = platform::Preferences::makeOverlay(preferences);
    StoredRecords records;
    records.chatProjects = ChatStore::restoreChatProjects(*overlay);
    records.chatProjectMemories = ChatStore::restoreChatProjectMemories(*overlay);
    records.chatSessions = ChatStore::restoreChatSessions(*overlay, std::move(sessions));
    records.chatSavedNotes = ChatStore::restoreChatSavedNotes(*overlay);
    records.developerProjects = DeveloperProjectStore::restoreDeveloperProjects(*overlay);
    records.selectedDeveloperProjectID = overlay->get(DeveloperProjectStore::selectedProjectKey);
    records.modelUsageRecords = ModelUsageStore::restoreModelUsageRecords(*overlay);
    records.kanbanBoard = KanbanBoardStore::restoreKanbanBoard(*overlay, home, environment);
    records.automationReceipts = AutomationReceiptStore::load(*overlay);
    records.cronRunHistories = CronRunHistoryStore::load(*overlay);
    records.writes = overlay->changes();
    return records;
}

std::shared_ptr<StoredRecordsReading> StoredRecordsReading::start(QThreadPool &pool, std::function<StoredRecords()> read)
{
    std::shared_ptr<StoredRecordsReading> reading = prepare(std::move(read));
    reading->begin(pool);
    return reading;
}

std::shared_ptr<StoredRecordsReading> StoredRecordsReading::prepare(std::function<StoredRecords()> read)
{
    auto reading = std::make_shared<StoredRecordsReading>();
    reading->m_read = std::move(read);
    reading->m_future = reading->m_promise.future();
    reading->m_promise.start();
    return reading;
}

void StoredRecordsReading::begin(QThreadPool &pool)
{
    if (std::exchange(m_begun, true))
        return;
    pool.start([reading = shared_from_this()] { reading->readOnce(); });
}

StoredRecords StoredRecordsReading::wait()
{
    readOnce();
    m_future.waitForFinished();
    return m_future.result();
}

void StoredRecordsReading::stop()
{
    if (!m_claimed.exchange(true))
        m_promise.finish();
    m_future.waitForFinished();
}

void StoredRecordsReading::readOnce()
{
    if (m_claimed.exchange(true))
        return;
    m_promise.addResult(m_read());
    m_promise.finish();
}

void InstallerViewModel::restoreStoredRecords()
{
    const platform::Preferences &preferences = recordPreferences();
    m_storedRecords = StoredRecordsReading::prepare([&preferences, sessions = m_chat->chatSessions(), home = QDir::homePath(),
                                         environment = platform::currentEnvironment()] {
            return StoredRecords::read(preferences, sessions, home, environment);
        });
    // Rarely more than a moment: the worker started with the window, and an action that needs the
    // records comes after the user saw them arrive or was quicker than a decode.
    m_core->setRecordsRestore([this] { applyStoredRecords(m_storedRecords->wait()); });
    WorkerCall::whenAnswered(this, m_storedRecords->future(), [this](const StoredRecords &) {
        if (!m_recordsHeld)
            ensureRecordsRestored();
    });
    // A window that shows first has the records read once its first frame is out: the first start
    // after an earlier build moves the whole history into rows while reading it, which would
    // otherwise take the processor from the window's first frame. Without one, they are read now.
    QTimer::singleShot(0, this, [this] {
        if (!m_recordsHeld)
            m_storedRecords->begin(*QThreadPool::globalInstance());
    });
}

void InstallerViewModel::observeStoredRecords()
{
    // Told on the writer's thread; said on the main one, for as long as this state lives.
    QPointer<InstallerViewModel> self(this);
    m_observedPreferences = &recordPreferences();
    m_observedPreferences->setRecordObserver([self](const platform::Preferences::RecordEvent &event) {
        QMetaObject::invokeMethod(self, [self, event] {
            if (!self)
                return;
            const QString text = RecordsNotice::text(event);
            // A record saved again clears what was said of it alone.
            if (text.isEmpty() && event.key != self->m_recordsNoticeKey)
                return;
            self->m_recordsNoticeKey = event.key;
            if (std::exchange(self->m_recordsNotice, text) != text)
                Q_EMIT self->recordsNoticeChanged();
        }, Qt::QueuedConnection);
    });
}

void InstallerViewModel::dismissRecordsNotice()
{
    m_recordsNoticeKey.clear();
    if (!std::exchange(m_recordsNotice, QString()).isEmpty())
        Q_EMIT recordsNoticeChanged();
}

void InstallerViewModel::holdStoredRecordsUntilShown()
{
    m_recordsHeld = true;
}

void InstallerViewModel::releaseStoredRecords()
{
    m_recordsHeld = false;
    if (m_storedRecords)
        m_storedRecords->begin(*QThreadPool::globalInstance());
    if (m_storedRecords && m_storedRecords->future().isFinished())
        ensureRecordsRestored();
}


void InstallerViewModel::applyStoredRecords(const StoredRecords &records)
{
    // The conversations are written a discussion a part, by their own writer.
    QVariantMap writes = records.writes;
    const bool sessionsRewritten = writes.remove(QString::fromLatin1(ChatStore::sessionsKey.name)) > 0;
    recordPreferences().applyChanges(writes);

    if (records.chatProjects) {
        m_chat->setChatProjects(*records.chatProjects);
        QSet<QString> expanded;
        for (const ChatProject &project : *records.chatProjects)
            expanded.insert(project.id);
        m_chat->setExpandedChatProjectIDs(expanded);
    }
    if (records.chatProjectMemories)
        m_chat->setChatProjectMemories(*records.chatProjectMemories);
    // The selection is stored already; its setter stores it once more, as every assignment does.
    m_chat->setChatSessions(records.chatSessions.sessions);
    m_chat->setSelectedChatSessionID(records.chatSessions.selectedSessionID);
    // Every write of the conversations comes after this, so what was read is what is written, and
    // the first change writes its discussion alone.
    if (sessionsRewritten || records.chatSessions.rewrite)
        m_chat->persistChatSessions();
    else
        m_chat->restoreWrittenChatSessions(records.chatSessions.sessions);
    if (records.chatSavedNotes)
        m_chat->setChatSavedNotes(*records.chatSavedNotes);

    if (records.developerProjects)
        m_developer->setDeveloperProjects(*records.developerProjects);
    // The stored selection stays selected even where it names no project (the list unreadable, the
    // project gone); only a project it names gives the name and the folder.
    const QString &selected = records.selectedDeveloperProjectID;
    m_developer->setSelectedDeveloperProjectID(selected);
    if (const auto &projects = records.developerProjects) {
        const auto chosen = std::find_if(projects->cbegin(), projects->cend(),
                                         [&selected](const DeveloperProject &project) { return project.id == selected; });
        if (!selected.isEmpty() && chosen != projects->cend()) {
            m_developer->setDeveloperProjectName(chosen->name);
            m_developer->setDeveloperProjectPath(chosen->path);
        }
    }

    // Shown, not stored again: what the reading changed is among the writes above.
    if (records.modelUsageRecords)
        m_home->restoreModelUsageRecords(*records.modelUsageRecords);
    m_cron->restoreAutomationReceipts(records.automationReceipts);
    m_cron->applyStoredCronRunHistories(records.cronRunHistories);

    m_board->setKanbanStorageIdentity(records.kanbanBoard.identity);
    m_board->setKanbanColumns(records.kanbanBoard.columns);
    if (records.kanbanBoard.status)
        m_board->setKanbanStatus(*records.kanbanBoard.status);
}
