// The configured model's kind and OpenRouter's public model list, served on 127.0.0.1.
#include "CommandCenterFixture.h"

#include "support/CatalogServer.h"

namespace model_list_test {

// A list with unusable ids still yields a list, while a wrongly typed field refuses the whole
// answer. Kept ids gain the openrouter/ prefix, so "a/b" becomes "openrouter/a/b".
TEST(OpenRouterModelIds, KeepsUsableIdsAndRefusesAMalformedList)
{
    struct Case
    {
        const char *name;
        const char *body;
        // nullopt means the answer was refused; an empty list means it was well formed but held no
        // usable id. The two must stay distinct.
        std::optional<QStringList> expected;
    };
    const Case cases[] = {
        {"two models", R"({"data": [{"id": "a/b", "name": "B"}, {"id": "c/d"}]})",
         QStringList{QStringLiteral("openrouter/a/b"), QStringLiteral("openrouter/c/d")}},
        {"a blank id is dropped, the kept id is used untrimmed", R"({"data": [{"id": "   "}, {"id": " x/y "}]})",
         QStringList{QStringLiteral("openrouter/ x/y ")}},
        {"nothing usable: an empty list", R"({"data": [{"id": ""}]})", QStringList{}},
        {"a null name is no name: the model keeps its id", R"({"data": [{"id": "a/b", "name": null}, {"id": "c/d"}]})",
         QStringList{QStringLiteral("openrouter/a/b"), QStringLiteral("openrouter/c/d")}},
        {"a numeric name spoils the whole list", R"({"data": [{"id": "a/b", "name": 7}]})", std::nullopt},
        {"so does a name that is an object", R"({"data": [{"id": "a/b", "name": {"en": "B"}}]})", std::nullopt},
        {"an id that is not text", R"({"data": [{"id": 12}]})", std::nullopt},
        {"an item that is not an object", R"({"data": ["a/b"]})", std::nullopt},
        {"no data", R"({"models": []})", std::nullopt},
        {"not JSON", "<html>", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CommandCenterViewModel::openRouterModelIds(c.body), c.expected) << c.name;
}

class ModelList : public CommandCenterFixture
{
protected:
    ModelList()
    {
        // The server member is built before this body runs, so its port is already known here.
        model->setOpenRouterSource({QUrl(QStringLiteral("http://127.0.0.1:%1/api/v1/models").arg(server.port())),
                                    QStringLiteral("https://quillmere.app"), 15000});
    }
    // Returns just the lines logged by this refresh: it notes the log's length, starts the refresh
    // and waits for the log to grow. A refresh that logs nothing fails here.
    QStringList refreshed()
    {
        const qsizetype before = logLines().size();
        model->refreshOpenRouterModels();
        EXPECT_TRUE(waitUntil([this, before] { return logLines().size() > before; }));
        return logLines().mid(before);
    }
    CatalogServer server;
};

TEST_F(ModelList, LoadsTheListWithoutAKeyAndEmptiesItOnAFailure)
{
    // Three entries, one with a blank id, so the log must count 2 models.
    server.answer({.body = R"({"data": [{"id": "vendor/one", "name": null}, {"id": "  "}, {"id": "vendor/two", "name": "Two"}]})"});
    EXPECT_EQ(refreshed(), QStringList{QStringLiteral("OK Loaded 2 models from OpenRouter")});
    EXPECT_EQ(model->availableModels(),
              (QStringList{QStringLiteral("openrouter/vendor/one"), QStringLiteral("openrouter/vendor/two")}));
    const QByteArray request = server.requests().constLast();
    EXPECT_TRUE(request.startsWith("GET /api/v1/models ")) << request.toStdString();
    EXPECT_TRUE(request.contains("X-Title: Quillmere"));
    EXPECT_TRUE(request.contains("HTTP-Referer: https://quillmere.app"));
    // Header names are case-insensitive, so the request is lowered before the search.
    EXPECT_FALSE(request.toLower().contains("authorization"));

    // The body is well formed, so only the status can cause this failure. The two models loaded
    // above make the empty list below meaningful.
    server.answer({.status = 429, .body = R"({"data": []})"});
    EXPECT_EQ(refreshed(), QStringList{QStringLiteral("ERROR Could not load OpenRouter model catalog")});
    EXPECT_TRUE(model->availableModels().isEmpty());

    // Here the parser refuses the body because of the numeric name, and the user sees the same
    // line as for an HTTP failure.
    server.answer({.body = R"({"data": [{"id": "vendor/one", "name": 3}]})"});
    EXPECT_EQ(refreshed(), QStringList{QStringLiteral("ERROR Could not load OpenRouter model catalog")});
}

TEST_F(ModelList, ModeFromTheConfiguredChatModel)
{
    struct Case
    {
        const char *name;
        const char *configuration; // nullptr: no file
        // The whole log of the case; empty means that no mode was announced.
        QStringList expected;
    };
    const Case cases[] = {
        {"a local model",
         R"({"agents": {"defaults": {"model": {"primary": "lmstudio/qwen3-8b"}}}})",
         {QStringLiteral("INFO Detected current mode: Local")}},
        {"lmstudio/ only further inside",
         R"({"agents": {"defaults": {"model": {"primary": "openrouter/lmstudio/qwen"}}}})",
         {QStringLiteral("INFO Detected current mode: Cloud")}},
        {"no model", R"({"agents": {}})", {}},
        {"not JSON", "{", {}},
        {"no file", nullptr, {}},
    };
    for (const Case &c : cases) {
        // Each case starts without the previous one's file. "no file" depends on it, since the
        // case before writes a broken one.
        QFile::remove(home.filePath(QStringLiteral(".openclaw/openclaw.json")));
        if (c.configuration)
            writeConfig(c.configuration);
        model->gatewayLogs()->clear();
        bool done = false;
        // Three cases log nothing, so the callback, not a log line, tells when the sync has ended.
        model->syncModeFromConfig([&done] { done = true; });
        ASSERT_TRUE(waitUntil([&done] { return done; }));
        EXPECT_EQ(logLines(), c.expected) << c.name;
    }
}

} // namespace model_list_test
