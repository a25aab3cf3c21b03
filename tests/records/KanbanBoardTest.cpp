/*
 * Checks how a Kanban board is restored, normalised and kept apart for each OpenClaw profile,
 * using a temporary home and in-memory preferences. The home path and environment give an
 * identity, the identity gives the storage key, and a restore returns the columns together with
 * that identity and a status text for the user. Writers hand the same identity back when they
 * persist, which ties a board to the profile it was read from. The storage tests therefore look at
 * both the returned columns and the bytes left under each key. The last test needs no store and
 * checks job fields and card lookups on plain values.
 */
#include "board/KanbanBoardStore.h"
#include "board/KanbanCronFields.h"

#include "records/RecordFixtures.h"
#include "support/TemporaryHome.h"

#include <QtCore/QDir>
#include <QtCore/QRegularExpression>
#include <QtCore/QTimeZone>

#include <gtest/gtest.h>

namespace {

using platform::Environment;
using platform::Preferences;

// The tests below address columns by their place in this order: 0 is backlog, 1 ready, 2 doing, 3
// review and 4 done.
const QStringList defaultIDs{QStringLiteral("backlog"), QStringLiteral("ready"), QStringLiteral("doing"),
                             QStringLiteral("review"), QStringLiteral("done")};

class KanbanBoard : public testing::Test
{
protected:
    // A fatal ASSERT cannot be used in a function that returns a value, so a missing identity is
    // recorded as a failure and an empty key is returned in place of dereferencing nothing.
    QString boardKey(const Environment &environment = {}) const
    {
        const auto identity = KanbanBoardStore::kanbanStorageIdentity(home.path(), environment);
        EXPECT_TRUE(identity.has_value());
        return identity ? KanbanBoardStore::storageKey(*identity) : QString();
    }
    void store(const QString &key, const QByteArray &bytes) { preferences->setValue(key, bytes); }
    // An absent key and an empty value both come back as empty bytes here. A test that must tell
    // them apart asks the preferences for the value itself and checks isNull.
    QByteArray stored(const QString &key) const { return preferences->value(key).toByteArray(); }
    // The identity is worked out anew on each call, so a test plays a start under another profile
    // by passing another environment while home and preferences stay the same.
    KanbanBoardStore::Restored restore(const Environment &environment = {})
    {
        return KanbanBoardStore::restoreKanbanBoard(*preferences, home.path(), environment);
    }

    TemporaryHome home;
    // GoogleTest builds a new fixture for each test, so no board carries over from one test to the
    // next. A test may also replace this to begin with an empty store.
    std::unique_ptr<Preferences> preferences = Preferences::makeInMemory();
};

TEST_F(KanbanBoard, StoredBoardMergesIntoTheFiveColumnsWithCardDefaults)
{
    store(boardKey(), recordFixture("kanban-board.json"));

    const KanbanBoardStore::Restored restored = restore();

    EXPECT_EQ(restored.status, std::nullopt);
    EXPECT_EQ(idsOf(restored.columns), defaultIDs);
    EXPECT_EQ(restored.columns.at(0), KanbanColumn::defaults().at(0));
    const KanbanColumn &done = restored.columns.at(4);
    EXPECT_EQ(done.title, QStringLiteral("Shipped"));
    ASSERT_EQ(done.cards.size(), 3);

    const KanbanCard &minimal = done.cards.at(0);
    KanbanCard expected;
    expected.id = QStringLiteral("kanban-card-min");
    expected.title = QStringLiteral("Only the two required keys");
    // This default depends on the machine running the test, so it is asked for here and not
    // written as a fixed zone.
    expected.scheduleTimeZoneID = QString::fromUtf8(QTimeZone::systemTimeZoneId());
    // The card's creation date is filled in while reading and cannot be known beforehand, so it is
    // taken from the result. What the comparison still proves is that updatedAt falls back to the
    // same date.
    expected.createdAt = minimal.createdAt;
    expected.updatedAt = minimal.createdAt;
    EXPECT_EQ(minimal, expected);

    const KanbanCard &telegram = done.cards.at(1);
    EXPECT_EQ(telegram.deliveryMode, QStringLiteral("channel"));
    EXPECT_TRUE(telegram.cronEnabled); // stored as null
    EXPECT_EQ(telegram.updatedAt, platform::ReferenceDate{786000000.5});
    EXPECT_EQ(done.cards.at(2).deliveryMode, QStringLiteral("none"));
    EXPECT_EQ(done.cards.at(2).updatedAt, platform::ReferenceDate{786000100.25});

    // The normalised board is stored at once: five columns, every card key, no unknown column.
    const QJsonArray written = QJsonDocument::fromJson(stored(boardKey())).array();
    ASSERT_EQ(written.size(), 5);
    const QJsonObject writtenCard = written.at(4).toObject().value(QLatin1String("cards")).toArray().at(0).toObject();
    // The card read with the fewest keys is written with its defaults spelled out, so the next
    // read no longer depends on them.
    EXPECT_EQ(writtenCard.keys().size(), 16);
    EXPECT_EQ(writtenCard.value(QLatin1String("deliveryMode")).toString(), QStringLiteral("last"));
    EXPECT_FALSE(stored(boardKey()).contains("someday"));
}

TEST_F(KanbanBoard, NothingOrAnEmptyListGivesTheDefaultBoardStored)
{
    // The default-constructed QByteArray is null and stands for a key never written; "[]" is a
    // stored list with no columns. Each round needs new preferences because the restore writes a
    // board under the key.
    for (const QByteArray &bytes : {QByteArray(), QByteArray("[]")}) {
        preferences = Preferences::makeInMemory();
        if (!bytes.isNull())
            store(boardKey(), bytes);
        const KanbanBoardStore::Restored restored = restore();
        EXPECT_EQ(restored.columns, KanbanColumn::defaults());
        EXPECT_EQ(QJsonDocument::fromJson(stored(boardKey())).array().size(), 5);
    }
}

TEST_F(KanbanBoard, TheLegacyBoardMovesOnlyToTheDefaultProfile)
{
    // The old key names no profile, so any profile's restore could find this board. Only the
    // default one may take it.
    const QByteArray legacy = R"([{"id": "ready", "title": "Ready", "icon": "checklist", "colorName": "blue",
                                   "cards": [{"id": "kanban-card-1", "title": "From the old board"}]}])";
    store(QStringLiteral("quillmere.kanban.board.v1"), legacy);

    // The other profile is restored first, while the old board is still unclaimed, so its empty
    // result cannot be explained by the default profile having taken the cards already.
    const Environment otherState{{QStringLiteral("OPENCLAW_STATE_DIR"), home.filePath(QStringLiteral("work-profile"))}};
    EXPECT_EQ(KanbanColumn::kanbanCards(restore(otherState).columns).size(), 0);

    const KanbanBoardStore::Restored restored = restore();
    ASSERT_EQ(restored.columns.at(1).cards.size(), 1);
    EXPECT_EQ(restored.columns.at(1).cards.at(0).title, QStringLiteral("From the old board"));
    // The move is a copy: the old bytes stay as they were, and the default profile gets its own
    // normalised board beside them.
    EXPECT_EQ(stored(QStringLiteral("quillmere.kanban.board.v1")), legacy);
    EXPECT_EQ(QJsonDocument::fromJson(stored(boardKey())).array().size(), 5);
}

TEST_F(KanbanBoard, IdentityNamesTheProfileWhateverWayItIsReached)
{
    ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral(".openclaw")));
    ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral("elsewhere")));
    // The link and the path with ".." are two other spellings of the default state directory. Both
    // must give the same identity as an empty environment, or one profile would end up with
    // several boards depending on how it was reached.
    ASSERT_TRUE(QFile::link(home.filePath(QStringLiteral(".openclaw")), home.filePath(QStringLiteral("link-to-default"))));
    const auto identity = [&](const Environment &environment) {
        return KanbanBoardStore::kanbanStorageIdentity(home.path(), environment);
    };
    const auto direct = identity({});
    ASSERT_TRUE(direct.has_value());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{24}$")).match(direct->keySuffix).hasMatch());
    EXPECT_TRUE(direct->isDefaultProfile);

    const auto throughLink = identity({{QStringLiteral("OPENCLAW_STATE_DIR"), home.filePath(QStringLiteral("link-to-default"))}});
    EXPECT_EQ(throughLink, direct);
    const auto withDots = identity({{QStringLiteral("OPENCLAW_STATE_DIR"), home.filePath(QStringLiteral("elsewhere/../.openclaw"))}});
    EXPECT_EQ(withDots, direct);

    const auto other = identity({{QStringLiteral("OPENCLAW_STATE_DIR"), home.filePath(QStringLiteral("elsewhere"))}});
    ASSERT_TRUE(other.has_value());
    EXPECT_NE(other->keySuffix, direct->keySuffix);
    EXPECT_FALSE(other->isDefaultProfile);

    // The configuration file appearing later does not move the board.
    home.write(QStringLiteral(".openclaw/openclaw.json"), "{}");
    EXPECT_EQ(identity({}), direct);

    // A profile name that is not acceptable gives no identity at all. It does not fall back to the
    // default profile, whose board would then receive tasks meant for another.
    EXPECT_EQ(identity({{QStringLiteral("OPENCLAW_PROFILE"), QStringLiteral("bad name!")}}), std::nullopt);
}

TEST_F(KanbanBoard, WithoutOneProfileTheBoardIsStoredOnABoardOfItsOwn)
{
    // The refused name is how these tests reach the state without an identity; the home itself is
    // unchanged, so a later restore with an empty environment finds the default profile.
    const Environment ambiguous{{QStringLiteral("OPENCLAW_PROFILE"), QStringLiteral("bad name!")}};
    const QString noProfileText = QStringLiteral("Select one OpenClaw profile to load its Quillmere Board. Until then, tasks "
                                                 "are stored on a board of their own, shown whenever no single profile is selected.");
    KanbanBoardStore::Restored restored = restore(ambiguous);
    EXPECT_EQ(restored.columns, KanbanColumn::defaults());
    EXPECT_EQ(restored.status, noProfileText);
    EXPECT_EQ(restored.identity, std::nullopt);

    KanbanCard card;
    card.id = QStringLiteral("kanban-card-1");
    card.title = QStringLiteral("Made without a profile");
    restored.columns[1].cards.append(card);
    // The identity is empty here, and that sends the write to the separate unselected board.
    KanbanBoardStore::persistKanbanBoard(*preferences, restored.identity, restored.columns);
    // Checked through isNull, since the stored helper would show an absent key and an empty value
    // alike.
    EXPECT_TRUE(preferences->value(boardKey()).isNull()) << "no profile's board is written";

    // The next launch without a profile shows the card again.
    restored = restore(ambiguous);
    ASSERT_EQ(restored.columns.at(1).cards.size(), 1);
    EXPECT_EQ(restored.columns.at(1).cards.at(0).title, QStringLiteral("Made without a profile"));
    EXPECT_EQ(restored.status, noProfileText);

    // A launch with one profile shows that profile's board and says where the card is.
    restored = restore();
    // The card is counted in the status but not merged into the profile's columns, so these are
    // still the defaults.
    EXPECT_EQ(restored.columns, KanbanColumn::defaults());
    EXPECT_EQ(restored.status, QStringLiteral("1 task added while no single OpenClaw profile was selected is stored on a "
                                              "board of its own, shown whenever no single profile is selected."));
    EXPECT_TRUE(stored(QStringLiteral("quillmere.kanban.board.v2.unselected")).contains("Made without a profile"));
    // Showing a profile's board did not move or remove the card: it is there again once no profile
    // is selected.
    EXPECT_EQ(restore(ambiguous).columns.at(1).cards.size(), 1);
}

TEST_F(KanbanBoard, TheBoardIsStoredOnlyUnderTheProfileItCameFrom)
{
    const Environment profileA{{QStringLiteral("OPENCLAW_STATE_DIR"), home.filePath(QStringLiteral("a"))}};
    const Environment profileB{{QStringLiteral("OPENCLAW_STATE_DIR"), home.filePath(QStringLiteral("b"))}};
    const QByteArray boardOfB = R"([{"id": "doing", "title": "In Progress", "icon": "bolt.fill", "colorName": "red",
                                     "cards": [{"id": "kanban-card-b", "title": "B's own task"}]}])";
    // B's board is stored directly and never restored in this test. A restore would normalise it,
    // and the byte comparison below could then no longer show that nothing wrote to it.
    store(boardKey(profileB), boardOfB);

    KanbanBoardStore::Restored restored = restore(profileA);
    // The selection moves to B while the window shows A's board; then a card of A changes.
    KanbanCard card;
    card.id = QStringLiteral("kanban-card-a");
    card.title = QStringLiteral("A's task");
    restored.columns[0].cards.append(card);
    // The key comes from the identity returned with A's columns. Working it out again from the
    // current selection would write A's cards over B's board.
    KanbanBoardStore::persistKanbanBoard(*preferences, restored.identity, restored.columns);

    EXPECT_EQ(stored(boardKey(profileB)), boardOfB);
    EXPECT_TRUE(stored(boardKey(profileA)).contains("kanban-card-a"));
}

TEST_F(KanbanBoard, AnUnreadableColumnOrCardLosesOnlyItselfAndTheBytesAreKept)
{
    // In the backlog, the first card has two values of the wrong type and gets defaults for both,
    // the second has no title and is dropped, and the third is kept, which leaves two. The review
    // column has no icon, so it is lost with its card and the default column takes its place.
    const QByteArray damaged = R"([
      {"id": "backlog", "title": "Backlog", "icon": "tray.full", "colorName": "gray", "cards": [
        {"id": "kanban-card-1", "title": "Kept", "cronEnabled": "yes", "priority": 3},
        {"id": "kanban-card-2"},
        {"id": "kanban-card-3", "title": "Also kept"}
      ]},
      {"id": "review", "title": "Review", "colorName": "purple", "cards": [{"id": "kanban-card-4", "title": "Lost"}]}
    ])";
    store(boardKey(), damaged);

    const KanbanBoardStore::Restored restored = restore();

    const QList<KanbanCard> &backlog = restored.columns.at(0).cards;
    ASSERT_EQ(backlog.size(), 2);
    EXPECT_TRUE(backlog.at(0).cronEnabled);
    EXPECT_EQ(backlog.at(0).priority, QStringLiteral("Normal"));
    EXPECT_EQ(backlog.at(1).id, QStringLiteral("kanban-card-3"));
    EXPECT_EQ(restored.columns.at(3), KanbanColumn::defaults().at(3));
    // The board's own key now holds the normalised five columns, so this copy is where the dropped
    // card and the lost column's card can still be found.
    EXPECT_EQ(stored(boardKey() + QStringLiteral(".unreadable")), damaged);
    EXPECT_EQ(QJsonDocument::fromJson(stored(boardKey())).array().size(), 5);

    // A value that is no board at all is kept where it is until the board next changes, and aside.
    preferences = Preferences::makeInMemory();
    store(boardKey(), "not json");
    EXPECT_EQ(restore().columns, KanbanColumn::defaults());
    EXPECT_EQ(stored(boardKey()), "not json");
    EXPECT_EQ(stored(boardKey() + QStringLiteral(".unreadable")), "not json");
}

TEST(KanbanRecords, JobFieldsAndLookups)
{
    KanbanCard card;
    card.id = QStringLiteral("kanban-card-1");
    card.title = QStringLiteral("Report");
    card.cronJobID = QStringLiteral("job-1");
    // Differs from the card in date and priority only. Neither is a job field, so the cards are
    // unequal while their KanbanCronFields are equal; a changed cronJobID makes those differ too.
    KanbanCard touched = card;
    touched.updatedAt = card.updatedAt.addingSeconds(1);
    touched.priority = QStringLiteral("Urgent");
    EXPECT_NE(touched, card);
    EXPECT_EQ(KanbanCronFields(touched), KanbanCronFields(card));
    KanbanCard rebound = card;
    rebound.cronJobID = QStringLiteral("job-2");
    EXPECT_NE(KanbanCronFields(rebound), KanbanCronFields(card));

    // The job id comes from the rebound card, while priority and updatedAt stay those of the card
    // it is applied to, so applying job fields does not undo other edits.
    const KanbanCard applied = KanbanCronFields(rebound).applying(touched);
    EXPECT_EQ(applied.cronJobID, QStringLiteral("job-2"));
    EXPECT_EQ(applied.priority, QStringLiteral("Urgent"));
    EXPECT_EQ(applied.updatedAt, touched.updatedAt);

    QList<KanbanColumn> columns = KanbanColumn::defaults();
    EXPECT_TRUE(KanbanColumn::kanbanCards(columns).isEmpty());
    // All three cards share one id. The lookup gives the first match by column and then by
    // position, {2, 0}, while the flat list keeps all three and does not merge them.
    columns[2].cards = {touched, card};
    columns[4].cards = {rebound};
    EXPECT_EQ(KanbanColumn::kanbanCardLocation(columns, QStringLiteral("kanban-card-1")), (KanbanColumn::CardLocation{2, 0}));
    EXPECT_EQ(KanbanColumn::kanbanCardLocation(columns, QStringLiteral("nobody")), std::nullopt);
    EXPECT_EQ(KanbanColumn::kanbanCards(columns).size(), 3);
}

} // namespace
