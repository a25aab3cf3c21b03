#include "platform/RecordDatabase.h"

#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

namespace {


// A statement that fails part-way through a transaction leaves every row written before it as it
// was: the records whole and in parts, and the order of the parts.
TEST(RecordTransaction, AFailingStatementMidTransactionLeavesEveryEarlierRowAsItWas)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    platform::RecordDatabase database(folder.filePath(QStringLiteral("Records.sqlite")));
    QString error;
    ASSERT_TRUE(database.open(&error)) << error.toStdString();
    const QString whole = QStringLiteral("quillmere.test.whole.v1");
    const QString list = QStringLiteral("quillmere.test.list.v1");
    ASSERT_TRUE(database.write(whole, "[\"before\"]", &error));
    ASSERT_TRUE(database.writeParts(list, {{QStringLiteral("a"), "{\"id\":\"a\"}", {}}, {QStringLiteral("b"), "{\"id\":\"b\"}", {}}},
                                    {}, &error));
    const auto expectAsBefore = [&] {
        EXPECT_EQ(database.read(whole), QByteArray("[\"before\"]"));
        EXPECT_EQ(database.read(list), QByteArray("[{\"id\":\"a\"},{\"id\":\"b\"}]"));
        EXPECT_EQ(database.read(QStringLiteral("quillmere.test.new.v1")), std::nullopt);
    };

    const struct
    {
        const char *name;
        std::function<bool(QString *)> failing;
    } cases[] = {
        // The change itself finds it cannot go on (a read back that differs, say).
        {"the change fails", [](QString *problem) {
             *problem = QStringLiteral("stopped");
             return false;
         }},
        // The disk fills: a statement SQLite refuses.
        {"the disk is full", [&](QString *problem) {
             database.limitGrowthForTesting(1);
             const bool written = database.writeInTransaction(QStringLiteral("quillmere.test.big.v1"), QByteArray(1 << 20, 'x'), problem);
             database.limitGrowthForTesting(-1);
             return written;
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        error.clear();
        const bool committed = database.inTransaction(
            [&](QString *problem) {
                return database.writeInTransaction(whole, "[\"after\"]", problem)
                    && database.writeInTransaction(list, "[]", problem)
                    && database.writeInTransaction(QStringLiteral("quillmere.test.new.v1"), "{}", problem)
                    && c.failing(problem);
            },
            &error);
        EXPECT_FALSE(committed);
        EXPECT_FALSE(error.isEmpty());
        expectAsBefore();
    }
    // And the database takes the next change.
    EXPECT_TRUE(database.write(whole, "[\"later\"]", &error)) << error.toStdString();
    EXPECT_EQ(database.read(whole), QByteArray("[\"later\"]"));
}

} // namespace
