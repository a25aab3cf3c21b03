// The OpenRouter model list as its reply gives it, and the order every model picker shows.
#include "models/ModelChoiceList.h"

#include <gtest/gtest.h>

namespace {

// Joins id and display name into one string, so a single list comparison checks ids, names and
// order together. The model "openrouter/a/x" named "Alpha" becomes "openrouter/a/x=Alpha".
QStringList ids(const QList<OpenRouterModel> &models)
{
    QStringList list;
    for (const OpenRouterModel &model : models)
        list.append(model.id + QLatin1Char('=') + model.displayName);
    return list;
}

} // namespace

// The expected lists are sorted by display name without regard to case, and equal names keep the
// order of the reply: "b", "A", "B", "c" comes out as "A", "b", "B", "c". A bare id standing in
// for a name is sorted like a name. A blank id drops just its own item, while an id that is not
// text, such as 7, rejects the whole reply even though the item before it is good.
TEST(ModelChoiceList, ReadsOpenRouterRepliesByTheirRules)
{
    const struct
    {
        const char *what;
        QByteArray body;
        // An empty list and none are different results: an empty "data" array decodes to no
        // models, while a missing one is an error.
        std::optional<QStringList> expected; // none: the reply does not decode
    } cases[] = {
        {"a missing or null name shows the bare id",
         R"({"data": [{"id": "openai/gpt-5.4", "name": null}, {"id": "z/b"}, {"id": "a/x", "name": "Alpha", "extra": 1}]})",
         QStringList{QStringLiteral("openrouter/a/x=Alpha"), QStringLiteral("openrouter/openai/gpt-5.4=openai/gpt-5.4"),
                     QStringLiteral("openrouter/z/b=z/b")}},
        {"blank ids are left out, others kept as sent",
         R"({"data": [{"id": "  "}, {"id": ""}, {"id": " v/m ", "name": "M"}]})",
         QStringList{QStringLiteral("openrouter/ v/m =M")}},
        {"case-insensitive and stable", R"({"data": [{"id": "1", "name": "b"}, {"id": "2", "name": "A"},
                                                     {"id": "3", "name": "B"}, {"id": "4", "name": "c"}]})",
         QStringList{QStringLiteral("openrouter/2=A"), QStringLiteral("openrouter/1=b"), QStringLiteral("openrouter/3=B"),
                     QStringLiteral("openrouter/4=c")}},
        {"a repeated id is listed once, as first sent", R"({"data": [{"id": "a/x", "name": "First"}, {"id": "a/x", "name": "Again"}]})",
         QStringList{QStringLiteral("openrouter/a/x=First")}},
        {"an empty list", R"({"data": []})", QStringList{}},
        {"no data", R"({"models": []})", std::nullopt},
        {"an item without a text id", R"({"data": [{"id": "a"}, {"id": 7}]})", std::nullopt},
        {"not JSON", "<html>busy</html>", std::nullopt},
    };
    for (const auto &testCase : cases) {
        const ModelChoiceList::Decoded decoded = ModelChoiceList::openRouterModels(testCase.body);
        // This must be an ASSERT: the comparison below dereferences both optionals after testing
        // just one of them.
        ASSERT_EQ(decoded.models.has_value(), testCase.expected.has_value()) << testCase.what;
        if (decoded.models)
            EXPECT_EQ(ids(*decoded.models), *testCase.expected) << testCase.what;
        else
            EXPECT_FALSE(decoded.error.isEmpty()) << testCase.what;
    }
}

// The size is asserted first because first(), at(6) and last() need entries at those positions.
// Adding, removing or moving a built-in model can shift them, and this test then has to change
// along with the list.
TEST(ModelChoiceList, BuiltInListKeepsItsOwnOrder)
{
    const QList<OpenRouterModel> &models = ModelChoiceList::builtInOpenRouterModels();
    ASSERT_EQ(models.size(), 14);
    EXPECT_EQ(models.first().displayName, QStringLiteral("⭐ Qwen 3.8 Flash"));
    EXPECT_EQ(models.at(6).id, QStringLiteral("openrouter/openai/gpt-5.4-mini"));
    EXPECT_EQ(models.last().id, QStringLiteral("openrouter/mistralai/mistral-small-2603"));
}
