// The task board's job command lines against the real OpenClaw and a gateway run in the
// foreground: each card's add line makes a job whose id the reader finds and the listing holds, the
// listing binds exactly the board's cards, an edit renames its job, and a second removal reads as
// already done while a removal without a gateway does not.
#include "realpeer/ForegroundGateway.h"
#include "realpeer/GatewayPeerTest.h"

#include "board/KanbanCronBinding.h"
#include "board/KanbanJobCommands.h"
#include "platform/ShellQuote.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

using namespace std::chrono_literals;
using namespace KanbanJobCommands;

namespace {

// Drives the board's generated command lines through the engine's shell and reads each answer back
// from the printed text. The test keeps one map from card id to job id, filled as the cards are
// added. The listing, the edit and the removals are all checked against that map, so the steps
// build on each other and their order matters.
class KanbanJobsPeer : public GatewayPeerTest
{
protected:
    KanbanCard card(const char *id, const QString &title, const char *kind, const char *value, const char *mode) const
    {
        KanbanCard made;
        made.id = QString::fromUtf8(id);
        made.title = title;
        made.detail = QStringLiteral("Say hello.");
        made.scheduleKind = QString::fromUtf8(kind);
        made.reviewSchedule = QString::fromUtf8(value);
        // Only a cron expression gets a time zone: "0 9 * * 1-5" is paired with Europe/Berlin,
        // while "every" and "at" cards leave the field empty.
        made.scheduleTimeZoneID = made.scheduleKind == QLatin1String("cron") ? QStringLiteral("Europe/Berlin") : QString();
        made.deliveryMode = QString::fromUtf8(mode);
        made.deliveryChannel = made.deliveryMode;
        return made;
    }
    // The listing's job names by id.
    static QMap<QString, QString> listedNames(const QString &output)
    {
        QMap<QString, QString> names;
        // The listing merges standard error into its output, so the JSON is picked out of the text
        // first. Without any JSON the map stays empty, and the caller's name checks fail instead.
        const std::optional<QByteArray> data = InstallerEngine::firstJSONData(output);
        if (!data)
            return names;
        for (const QJsonValue &job : QJsonDocument::fromJson(*data).object().value(QLatin1String("jobs")).toArray())
            names.insert(job[QLatin1String("id")].toString(), job[QLatin1String("name")].toString());
        return names;
    }
    ShellResult list() const { return engine.runShell(QStringLiteral("openclaw --no-color cron list --all --json 2>&1")); }
    ShellResult remove(const QString &jobID) const
    {
        // The id becomes part of a shell line, so it is quoted to stay one argument.
        return engine.runShell(QStringLiteral("openclaw --no-color cron rm ") + platform::shellQuote(jobID)
                               + QStringLiteral(" --json 2>&1"));
    }
};

} // namespace

TEST_F(KanbanJobsPeer, CardsBecomeJobsThatBindBackAndAreRemovedOnce)
{
    ForegroundGateway gateway(home(), port);
    ASSERT_TRUE(gateway.startError().isEmpty()) << gateway.startError().toStdString();
    ASSERT_TRUE(answeringStatus(gateway, 240s).has_value()) << "the gateway never answered:\n" << gateway.outputTail();

    // One card for each schedule kind. The apostrophe in "Bob's reminder" must survive the shell
    // quoting of the add line; the listed name is compared further down.
    const QList<KanbanCard> cards{
        card("kanban-card-every", QStringLiteral("Daily digest"), "every", "1d", "none"),
        card("kanban-card-cron", QStringLiteral("Weekday report"), "cron", "0 9 * * 1-5", "last"),
        card("kanban-card-at", QStringLiteral("Bob's reminder"), "at", "+20m", "none"),
    };
    // Card id to job id, the same shape as the bindings read from the listing, so one comparison
    // catches missing, wrong and surplus bindings.
    QMap<QString, QString> expected;
    for (const KanbanCard &made : cards) {
        const ShellResult added = engine.runShell(kanbanCronAddCommand(made));
        ASSERT_EQ(added.exitCode, 0) << made.id.toStdString() << '\n' << added.output.toStdString();
        const std::optional<QString> jobID = extractCronJobID(added.output);
        ASSERT_TRUE(jobID.has_value()) << added.output.toStdString();
        expected.insert(made.id, *jobID);
    }

    ShellResult listed = list();
    ASSERT_EQ(listed.exitCode, 0) << listed.output.toStdString();
    const QMap<QString, QString> names = listedNames(listed.output);
    // Iterating a QMap yields its values, here the job ids rather than the card ids.
    for (const QString &jobID : expected)
        EXPECT_TRUE(names.contains(jobID)) << jobID.toStdString();
    EXPECT_EQ(names.value(expected.value(QStringLiteral("kanban-card-at"))), QStringLiteral("Bob's reminder"));
    // The gateway's own managed jobs bind nothing.
    EXPECT_EQ(kanbanCronInventoryBindings(listed.output), expected) << listed.output.toStdString();

    // The copy keeps the card's id and schedule, so only the title differs from what was added.
    KanbanCard renamed = cards.first();
    renamed.title = QStringLiteral("Daily digest, renamed");
    const QString everyID = expected.value(renamed.id);
    const ShellResult edited = engine.runShell(kanbanCronEditCommand(renamed, everyID));
    EXPECT_EQ(edited.exitCode, 0) << edited.output.toStdString();
    // Listed afresh, and looked up under the old job id: an edit that replaced the job under a new
    // id would fail here too.
    listed = list();
    EXPECT_EQ(listedNames(listed.output).value(everyID), renamed.title) << listed.output.toStdString();

    const ShellResult first = remove(everyID);
    EXPECT_EQ(first.exitCode, 0) << first.output.toStdString();
    // The job is already gone, so the command fails, yet its output must read as a finished
    // removal.
    const ShellResult second = remove(everyID);
    EXPECT_NE(second.exitCode, 0);
    EXPECT_TRUE(cronRemovalAlreadyComplete(second.output)) << second.output.toStdString();

    // Stopped only now, since every earlier command needs the gateway. The cron card's job was
    // never removed, so this failure must not pass for a completed removal.
    gateway.stop();
    const ShellResult unreachable = remove(expected.value(QStringLiteral("kanban-card-cron")));
    EXPECT_NE(unreachable.exitCode, 0);
    EXPECT_FALSE(cronRemovalAlreadyComplete(unreachable.output)) << unreachable.output.toStdString();
}
