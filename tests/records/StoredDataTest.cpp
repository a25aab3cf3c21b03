/*
 * Checks what StoredData does with a stored value it cannot read as a list: the read answers
 * nothing, and the value is copied under the record's name plus ".unreadable". Every case starts
 * from its own in-memory Preferences, because a copy left by an earlier case would change which
 * name the next one gets. A name with nothing stored also reads as nothing, but leaves no copy.
 */
#include "platform/StoredData.h"

#include "records/RecordFixtures.h"

#include <gtest/gtest.h>

namespace {

using platform::Preferences;
using platform::StoredData;

const platform::PreferenceKey<QByteArray> testKey{"quillmere.test.records.v1", {}};

TEST(StoredData, UnreadableValuesAreKeptInTurnAndNeverOverwritten)
{
    auto preferences = Preferences::makeInMemory();
    const QString key = QString::fromLatin1(testKey.name);

    StoredData::keepUnreadable(*preferences, key, QByteArray("first"));
    StoredData::keepUnreadable(*preferences, key, QByteArray("second"));
    // The same damaged value seen again (at every start, say) is kept once.
    StoredData::keepUnreadable(*preferences, key, QByteArray("first"));
    // The first copy has the bare suffix and later ones count from 2. The repeated "first" uses up
    // no number, so "third" lands in .3; a second copy of "first" would have pushed it to .4.
    StoredData::keepUnreadable(*preferences, key, QByteArray("third"));

    EXPECT_EQ(storedBytes(*preferences, "quillmere.test.records.v1.unreadable"), "first");
    EXPECT_EQ(storedBytes(*preferences, "quillmere.test.records.v1.unreadable.2"), "second");
    EXPECT_EQ(storedBytes(*preferences, "quillmere.test.records.v1.unreadable.3"), "third");
    EXPECT_FALSE(preferences->contains(QStringLiteral("quillmere.test.records.v1.unreadable.4")));
}

TEST(StoredData, ValuesOfTheWrongShapeReadAsNothingAndAreKept)
{
    struct Case
    {
        const char *name;
        QVariant stored;
    };
    const Case cases[] = {
        {"text, not data", QStringLiteral("[]")},
        {"not JSON", QByteArray("[{\"id\": ")},
        {"an object where a list belongs", QByteArray("{\"id\": 1}")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto preferences = Preferences::makeInMemory();
        preferences->setValue(QString::fromLatin1(testKey.name), c.stored);
        EXPECT_EQ(StoredData::readArray(*preferences, testKey), std::nullopt);
        EXPECT_EQ(preferences->value(QStringLiteral("quillmere.test.records.v1.unreadable")), c.stored);
    }
}

TEST(StoredData, NothingStoredIsNotDamage)
{
    auto preferences = Preferences::makeInMemory();
    EXPECT_EQ(StoredData::readArray(*preferences, testKey), std::nullopt);
    EXPECT_FALSE(preferences->contains(QStringLiteral("quillmere.test.records.v1.unreadable")));
}

} // namespace
