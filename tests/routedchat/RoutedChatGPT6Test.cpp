// Adding the GPT-6 models to the chat agent's allowlist over a fake `openclaw`: what is extended,
// the backup, the validation in the real tool's form and the catalogue waits.
#include "RoutedChatServiceFixture.h"

#include "platform/Paths.h"

#include <QtCore/QFile>
#include <sys/stat.h>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

// Holds the three models to be added plus an older one, and only one entry has an availability
// flag, so the flag can't be a condition for being offered.
const QByteArray gpt6Catalogue = R"({"models":[{"key":"openai/gpt-6-luna"},{"key":"openai/gpt-6-astra","available":true},
{"key":"openai/gpt-6-sol"},{"key":"openai/gpt-5"}]})";
const QByteArray gpt6Listed = R"({"models":[{"key":"openai/gpt-6-luna"},{"key":"openai/gpt-6-astra"},{"key":"openai/gpt-6-sol"}]})";
// The query for what could be added. It differs from the next one by asking for everything from
// one provider, and the fake tool tells the two apart by their exact words.
const QStringList gpt6CatalogueWords = {u"models"_s, u"list"_s, u"--all"_s, u"--agent"_s, u"main"_s,
                                        u"--provider"_s, u"openai"_s, u"--json"_s};
// The query for what the agent can use now, repeated after the change until the new models show
// up.
const QStringList gpt6ListWords = {u"models"_s, u"list"_s, u"--agent"_s, u"main"_s, u"--json"_s};

struct GPT6Fixture : RoutedServiceFixture
{
    QStringList backups() const
    {
        // Returns bare file names. A directory that doesn't exist yet gives an empty list, which
        // is what a refusal before the backup looks like.
        return QDir(platform::Paths::applicationSupport() + u"/runtime-backups"_s).entryList(QDir::Files);
    }

    // Scripts a whole successful run by default; a test passes other arguments to make the listing
    // or the validation go wrong.
    void answer(const QByteArray &listed = gpt6Listed, const FakeOutput &validation = R"({"valid":true})",
                int validationExit = 0)
    {
        openclaw->reply(FakeWhen{.arguments = gpt6CatalogueWords, .exactly = true}, {.output = gpt6Catalogue});
        openclaw->reply(FakeWhen{.arguments = {u"config"_s, u"validate"_s}},
                        {.output = validation, .exitCode = validationExit});
        openclaw->reply(FakeWhen{.arguments = gpt6ListWords, .exactly = true}, {.output = listed});
        // Has no condition, so it covers the remaining commands, such as the one that sets the
        // list. It has to come after the specific replies.
        openclaw->reply({.output = "Updated."});
    }
};

} // namespace

TEST_F(GPT6Fixture, AppendsOnlyTheMissingModelsAfterABackup)
{
    // Both the defaults and the agent have a list, and the agent's own already holds one of the
    // three models.
    const QByteArray configuration =
        R"({"agents":{"defaults":{"modelPolicy":{"allow":["openai/gpt-5"]}},"entries":{"main":{"default":true,)"
        R"("modelPolicy":{"allow":["openrouter/x","openai/gpt-6-astra"]}}}}})";
    writeConfiguration(configuration);
    // Listed at the third look at the catalogue.
    openclaw->reply(FakeWhen{.call = 6}, {.output = gpt6Listed});
    answer(R"({"models":[]})");
    // Six calls follow: the catalogue, the set command, the validation, then three looks at the
    // listing. Call 6 is therefore the third look, and its reply is registered before the general
    // ones so that it wins over the empty listing.
    service().enableGPT6Options();

    const QList<QStringList> made = calls();
    ASSERT_EQ(made.size(), 6);
    // The agent's own list is extended, not the default one. Existing values keep their order, the
    // model already there is not repeated, and the two missing ones go to the end. The list as it
    // was read goes along as the expected current value.
    EXPECT_EQ(made[1], (QStringList{u"config"_s, u"set"_s, u"agents.entries.main.modelPolicy.allow"_s,
                                    uR"(["openrouter/x","openai/gpt-6-astra","openai/gpt-6-luna","openai/gpt-6-sol"])"_s,
                                    u"--strict-json"_s, u"--expect-current-json"_s,
                                    uR"(["openrouter/x","openai/gpt-6-astra"])"_s}));
    // Three looks have two waits between them, and there is none before the first look or after
    // the last.
    EXPECT_EQ(waits, (QList<std::chrono::milliseconds>{1s, 2s}));

    ASSERT_EQ(backups().size(), 1);
    const QString backup = platform::Paths::applicationSupport() + u"/runtime-backups/"_s + backups().first();
    EXPECT_TRUE(backups().first().startsWith(u"openclaw-config-before-routed-gpt6-"_s));
    struct stat status = {};
    // Fatal on failure, because the mode below means nothing if stat did not fill the structure.
    ASSERT_EQ(::stat(QFile::encodeName(backup).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    QFile copy(backup);
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    // The backup is a byte-for-byte copy of the configuration as it stood before the change, not a
    // re-encoded one.
    EXPECT_EQ(copy.readAll(), configuration);
}

TEST_F(GPT6Fixture, ChoosesTheListToExtend)
{
    // An empty message means the call must return normally. With an empty path as well, it returns
    // without changing anything, as when all three models are already allowed.
    struct Case
    {
        const char *name;
        QByteArray configuration;
        QString path; // empty: refused without a change
        QString message;
    };
    // The agent's own list counts only if it isn't empty and holds nothing but strings: both an
    // empty list and one containing the number 3 lead to the default list. Having no list anywhere
    // is refused, and so is a configuration without a defaults section, with a different message.
    const QList<Case> cases = {
        {"empty own list: the default one", R"({"agents":{"defaults":{"modelPolicy":{"allow":["a/b"]}},)"
                                            R"("entries":{"main":{"default":true,"modelPolicy":{"allow":[]}}}}})",
         u"agents.defaults.modelPolicy.allow"_s, {}},
        {"own list of other values", R"({"agents":{"defaults":{"modelPolicy":{"allow":["a/b"]}},)"
                                     R"("entries":{"main":{"default":true,"modelPolicy":{"allow":["a/c",3]}}}}})",
         u"agents.defaults.modelPolicy.allow"_s, {}},
        {"no allowlist at all", R"({"agents":{"defaults":{},"entries":{"main":{"default":true}}}})", {},
         u"This agent has no explicit model allowlist to extend. Refresh the model list instead."_s},
        {"no defaults", R"({"agents":{"entries":{"main":{"default":true}}}})", {},
         u"OpenClaw's model policy could not be read. No setting was changed."_s},
        {"all three allowed", R"({"agents":{"defaults":{"modelPolicy":{"allow":["openai/gpt-6-sol",)"
                              R"("openai/gpt-6-astra","openai/gpt-6-luna"]}},"entries":{"main":{"default":true}}}})",
         {}, {}},
    };
    for (const Case &entry : cases) {
        SCOPED_TRACE(entry.name);
        // A new fake tool for each case, so that calls()[1] and the call count refer to this case
        // alone.
        openclaw = std::make_unique<FakeTool>(home.filePath(u".local/bin"_s), u"openclaw"_s);
        answer();
        writeConfiguration(entry.configuration);
        if (entry.message.isEmpty()) {
            // Called without a wrapper, so an unexpected exception fails the test.
            service().enableGPT6Options();
        } else {
            EXPECT_EQ(routedErrorOf([&] { service().enableGPT6Options(); }), RoutedChatError::commandFailed(entry.message));
        }
        const bool written = !entry.path.isEmpty();
        // The size check guards the index, since a case without a change makes just one call.
        // Argument 2 of the set command is the configuration path.
        EXPECT_EQ(calls().size() > 1 && calls()[1].value(2) == entry.path, written);
        if (!written) {
            EXPECT_EQ(calls().size(), 1); // only the catalogue was read
        }
    }
    // The home is shared by the cases, so backups add up: two of the five cases write, and the
    // second backup must not replace the first.
    EXPECT_EQ(backups().size(), 2);
}

TEST_F(GPT6Fixture, RefusalsAndFailuresLeaveTheirTraces)
{
    writeConfiguration(R"({"agents":{"defaults":{"modelPolicy":{"allow":["a/b"]}},"entries":{"main":{"default":true}}}})");

    // The offline catalogue lists nothing: refused before any backup.
    openclaw->reply(FakeWhen{.arguments = gpt6CatalogueWords}, {.output = R"({"count":0,"models":[]})"});
    // Two runs of this kind must not be confused: here the catalogue lacks the models, so the run
    // stops before anything is saved.
    EXPECT_EQ(routedErrorOf([&] { service().enableGPT6Options(); }),
              RoutedChatError::commandFailed(u"OpenClaw does not list all three GPT-6 models for the connected OpenAI "
                                             u"route. No model policy was changed."_s));
    EXPECT_TRUE(backups().isEmpty());

    // Invalid, as the real tool says it: exit 1 with the verdict on its output. The message names the backup.
    openclaw = std::make_unique<FakeTool>(home.filePath(u".local/bin"_s), u"openclaw"_s);
    answer(gpt6Listed, fixture(u"routedchat/config-validate-invalid-2026.9.6.json"_s), 1);
    // The text is taken first and compared later, because the expected message contains the
    // backup's name, which is known only after the run.
    const QString invalid = routedErrorOf([&] { service().enableGPT6Options(); }).errorDescription();
    // Exactly one, since the refusal above left none behind.
    ASSERT_EQ(backups().size(), 1);
    EXPECT_EQ(invalid, u"The GPT-6 model policy was saved but could not be validated. Restore the small configuration "
                       u"backup before using it: "_s
                           + platform::Paths::applicationSupport() + u"/runtime-backups/"_s + backups().first());

    // A validation run that fails without a verdict is the runner's failure.
    openclaw = std::make_unique<FakeTool>(home.filePath(u".local/bin"_s), u"openclaw"_s);
    answer(gpt6Listed, "Error: config unreadable", 1);
    // The exit code is 1 as in the case before, but the output is no verdict, so the tool's own
    // words end up in the message instead of the advice to restore.
    EXPECT_EQ(routedErrorOf([&] { service().enableGPT6Options(); }),
              RoutedChatError::commandFailed(u"Local router command failed: Error: config unreadable"_s));

    // Never listed: five looks, with 11 seconds of waiting between them.
    openclaw = std::make_unique<FakeTool>(home.filePath(u".local/bin"_s), u"openclaw"_s);
    // One listed model out of three doesn't count as success; the looks go on until all three are
    // there.
    answer(R"({"models":[{"key":"openai/gpt-6-luna"}]})");
    // The recorded waits outlive a change of fake tool, so those of earlier runs are dropped.
    waits.clear();
    // The policy has already been written at this point, and the message says so instead of
    // reporting that nothing changed.
    EXPECT_EQ(routedErrorOf([&] { service().enableGPT6Options(); }),
              RoutedChatError::commandFailed(u"GPT-6 was added to OpenClaw's model policy. Its catalog is still "
                                             u"refreshing; click Refresh in Routed Chat shortly."_s));
    EXPECT_EQ(waits, (QList<std::chrono::milliseconds>{1s, 2s, 3s, 5s}));

    // Without any agent nothing runs but the agent lookup.
    openclaw = std::make_unique<FakeTool>(home.filePath(u".local/bin"_s), u"openclaw"_s);
    // Every command gets an empty array, so no agent can be found either in the tool's answer or
    // in the configuration.
    openclaw->reply({.output = "[]"});
    writeConfiguration(R"({"agents":{"list":[]}})");
    EXPECT_EQ(routedErrorOf([&] { service().enableGPT6Options(); }).kind(), RoutedChatError::Kind::noAgent);
    EXPECT_EQ(routedErrorOf([&] { service().availableChatModels(); }).kind(), RoutedChatError::Kind::noAgent);
}
