/*
 * Words the message for a stored record's event. text() chooses the sentence by the event's kind
 * and fills in the event's detail and a plain noun, which recordName() finds by matching the start
 * of the storage key. Neither keeps state between calls beyond a name table built on first use.
 */
#include "shell/RecordsNotice.h"

#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QStringList>

using Kind = platform::Preferences::RecordEvent::Kind;

QString RecordsNotice::recordName(const QString &key)
{
    // The first matching prefix wins. No entry here is the start of another, so the order is free
    // now, but a longer key that extends a listed one would have to stand before it. A key such as
    // "quillmere.kanban.board.x" gives "task board".
    static const QList<QPair<QLatin1String, QString>> names{
        {QLatin1String("quillmere.chat.sessions"), QStringLiteral("conversations")},
        {QLatin1String("quillmere.chat.projects"), QStringLiteral("chat projects")},
        {QLatin1String("quillmere.chat.projectMemories"), QStringLiteral("project memories")},
        {QLatin1String("quillmere.chat.savedNotes"), QStringLiteral("saved notes")},
        {QLatin1String("quillmere.developer.projects"), QStringLiteral("developer projects")},
        {QLatin1String("quillmere.goal.executionPlans"), QStringLiteral("goal plans")},
        {QLatin1String("quillmere.kanban.board"), QStringLiteral("task board")},
        {QLatin1String("quillmere.modelUsage"), QStringLiteral("model usage")},
        {QLatin1String("quillmere.automation.receipts"), QStringLiteral("automation receipts")},
        {QLatin1String("quillmere.automation.cronRunHistories"), QStringLiteral("scheduled jobs' run histories")},
        {QLatin1String("quillmere.routedChat"), QStringLiteral("routed chat")},
    };
    for (const auto &[prefix, name] : names) {
        if (key.startsWith(prefix))
            return name;
    }
    // An unlisted key still yields a noun, so the sentences read whole: "Your records could not be
    // saved".
    return QStringLiteral("records");
}

QString RecordsNotice::text(const platform::Preferences::RecordEvent &event)
{
    switch (event.kind) {
    case Kind::NotSaved:
        // An empty key stands for the database as a whole, so this wording names no single record.
        if (event.key.isEmpty())
            return QStringLiteral("Quillmere could not open its records database (%1). Your earlier records are shown "
                                  "as they were and nothing is removed; changes are tried again as you make them.")
                .arg(event.detail);
        // Both values go into one arg() call, which replaces them in a single pass; a "%1" or "%2"
        // inside the detail is then left as text and not filled in.
        return QStringLiteral("Your %1 could not be saved (%2). Everything saved before is kept as it was; "
                              "Quillmere tries again with your next change and when it quits.")
            .arg(recordName(event.key), event.detail);
    case Kind::NotRead:
        return QStringLiteral("Your %1 could not be read (%2). Quillmere shows none of it and saves nothing over it; "
                              "quit Quillmere, make room on the disk or mend the fault, and open it again.")
            .arg(recordName(event.key), event.detail);
    case Kind::SavedAgain:
        return {};
    case Kind::EarlierJoined: {
        QStringList names;
        // Joined records and those kept aside are named together, joined ones first. Several keys
        // can share one noun, so repeats are dropped.
        for (const QString &key : event.records + event.keptAside) {
            if (const QString name = recordName(key); !names.contains(name))
                names.append(name);
        }
        // With no names the event's own key supplies the noun, and one name stands alone. Two give
        // "conversations and task board"; three give "conversations, task board and goal plans".
        const QString what = names.size() < 2 ? names.value(0, recordName(event.key))
                                              : names.mid(0, names.size() - 1).join(QStringLiteral(", "))
                                                    + QStringLiteral(" and ") + names.constLast();
        if (event.keptAside.isEmpty())
            return QStringLiteral("An earlier build of Quillmere saved your %1 while this one was not running: what it "
                                  "changed was joined to yours, and nothing was lost.")
                .arg(what);
        // Here the raw keys are quoted instead of the nouns, since they identify exactly what was
        // kept aside.
        QStringList keys;
        for (const QString &key : event.keptAside)
            keys.append(QStringLiteral("\u201C%1\u201D").arg(key));
        return QStringLiteral("An earlier build of Quillmere saved your %1 while this one was not running. What it saved "
                              "that differs from yours and could not be taken in is kept aside, not shown, in %2 under %3. "
                              "Nothing was lost.")
            .arg(what, event.detail, keys.join(QStringLiteral(", ")));
    }
    }
    // Each case returns, so only a kind outside the listed ones arrives here, and it gives no
    // notice.
    return {};
}
