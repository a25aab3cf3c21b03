#include "platform/Preferences.h"

#include "platform/SerialWriter.h"

#include <algorithm>

// Lists kept as elements and entries: read and written on the writer thread, the caller waiting
// (a worker, never the window).

namespace platform {

std::optional<QList<RecordElement>> Preferences::recordElements(const QString &key, const RecordElementForm &form) const
{
    if (m_base) {
        {
            QMutexLocker locker(&m_mutex);
            if (m_memory.contains(key) || m_removed.contains(key))
                return std::nullopt;
        }
        return m_base->recordElements(key, form);
    }
    if (!keepsRecordsInDatabase())
        return std::nullopt;
    std::optional<QList<RecordElement>> elements;
    auto *self = const_cast<Preferences *>(this);
    m_recordWriter->run([self, &key, &form, &elements] {
        self->openDatabase();
        if (!self->m_database->isOpen()) {
            self->noteUnread(key, self->m_openProblem);
            return;
        }
        // What the database could not take before (it would not open, a write failed) goes in first.
        for (QMap<QString, QByteArray> *held : {&self->m_unmoved, &self->m_unsaved}) {
            const auto bytes = held->constFind(key);
            if (bytes == held->cend())
                continue;
            QString problem;
            if (!self->m_database->write(key, *bytes, &problem)) {
                self->noteUnread(key, problem);
                return;
            }
            held->erase(bytes);
        }
        const RecordDatabase::ElementMove moved = self->m_database->moveIntoElements(key, form);
        if (!moved.error.isEmpty()) {
            self->noteUnread(key, moved.error);
            return;
        }
        if (moved.joined)
            self->report({RecordEvent::Kind::EarlierJoined, {}, self->m_databasePath, {key}, moved.keptAside});
        // The list as it was kept before leaves its pages free: given back to the disk.
        if (moved.moved)
            self->m_database->giveBackFreePages(nullptr);
        QString problem;
        elements = self->m_database->readElements(key, &problem);
        if (!elements)
            self->noteUnread(key, problem);
    });
    return elements;
}

std::optional<QList<RecordEntry>> Preferences::recordEntries(const QString &key, const QString &element) const
{
    if (m_base)
        return m_base->recordEntries(key, element);
    if (!keepsRecordsInDatabase())
        return std::nullopt;
    std::optional<QList<RecordEntry>> entries;
    auto *self = const_cast<Preferences *>(this);
    m_recordWriter->run([self, &key, &element, &entries] {
        self->openDatabase();
        QString problem = self->m_openProblem;
        if (self->m_database->isOpen())
            entries = self->m_database->readEntries(key, element, &problem);
        if (!entries)
            self->report({RecordEvent::Kind::NotRead, key, problem});
    });
    return entries;
}

bool Preferences::changeRecordElements(const QString &key, const RecordElementsChange &change)
{
    if (m_base || !keepsRecordsInDatabase())
        return false;
    bool saved = false;
    m_recordWriter->run([this, &key, &change, &saved] {
        if (refuseUnread(key))
            return;
        openDatabase();
        QString problem = m_openProblem;
        saved = m_database->isOpen() && m_database->changeElements(key, change, &problem);
        if (saved && (!change.removed.isEmpty()
                      || std::any_of(change.changed.cbegin(), change.changed.cend(),
                                     [](const RecordElementChange &element) { return !element.removedEntries.isEmpty(); })))
            m_database->giveBackFreePages(nullptr);
        // The caller writes what was not saved again, whole, with its next change.
        settle(key, saved, problem, [] {});
    });
    return saved;
}

} // namespace platform
