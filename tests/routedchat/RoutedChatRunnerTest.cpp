// The router service's runner, version check and gateway port, and classification, over a fake
// `openclaw` in ~/.local/bin.
#include "RoutedChatServiceFixture.h"

#include "support/GatewayServiceFixture.h"

#include "platform/Paths.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>

#include <future>
#include <thread>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

const QByteArray routedDecisionJSON =
    R"({"status":"ok","route":"economical","probabilities":{"economical":0.8,"reasoning":0.1,"coding":0.1},)"
    R"("routerModel":"onnx/gliner2.5-small-v1","providerId":"onnx"})";

// One classification whose call the fake holds open until the test has looked at the parameters
// file the call names: what the arguments and the file held then, and whether the file is gone after.
struct HeldClassification
{
    QStringList arguments;
    QByteArray fileContents;
    QFileDevice::Permissions filePermissions;
    bool fileRemovedAfter = false;
};

HeldClassification classifiedWhileHeld(RoutedServiceFixture &fixture, const QString &prompt, const std::optional<QString> &prior)
{
    const QString gate = fixture.home.filePath(u"gate-"_s + QString::number(fixture.openclaw->calls().size()));
    fixture.openclaw->reply({.output = routedDecisionJSON, .holdUntil = gate});
    RoutedChatService service = fixture.service();
    auto call = std::async(std::launch::async, [&] { return service.classify(prompt, prior); });
    HeldClassification held;
    const qsizetype before = fixture.calls().size();
    QElapsedTimer clock;
    clock.start();
    while (fixture.calls().size() == before && clock.elapsed() < 60000)
        std::this_thread::sleep_for(20ms);
    if (fixture.calls().size() > before) {
        held.arguments = fixture.calls().last();
        const qsizetype at = held.arguments.indexOf(u"--params"_s);
        const QString path = QJsonDocument::fromJson(held.arguments.value(at + 1).toUtf8()).object().value(u"paramsFile"_s).toString();
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            held.fileContents = file.readAll();
        held.filePermissions = QFileInfo(path).permissions();
        QFile(gate).open(QIODevice::WriteOnly);
        call.get();
        held.fileRemovedAfter = !path.isEmpty() && !QFileInfo::exists(path);
    } else {
        QFile(gate).open(QIODevice::WriteOnly);
        ADD_FAILURE() << "the tool was never called";
    }
    return held;
}

} // namespace

TEST_F(RoutedServiceFixture, TheRequestReachesTheBridgeIntactInAPrivateFileTheArgumentsOnlyName)
{
    const QString prompt = u"Say \"hi\" \\ then\n$(rm -rf ~) `x` — café 🙂"_s;
    struct Case
    {
        std::optional<QString> prior;
        QString parameters;
    };
    const QList<Case> cases = {
        {std::nullopt, uR"({"prompt":"Say \"hi\" \\ then\n$(rm -rf ~) `x` — café 🙂"})"_s},
        {u""_s, uR"({"prompt":"Say \"hi\" \\ then\n$(rm -rf ~) `x` — café 🙂"})"_s},
        {u"earlier 'one'"_s, uR"({"prior":"earlier 'one'","prompt":"Say \"hi\" \\ then\n$(rm -rf ~) `x` — café 🙂"})"_s},
    };
    const QString folder = platform::Paths::privateTemporaryDirectory();
    static const QRegularExpression fileName(u"^/quillmere-router-[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\\.json$"_s);
    for (const Case &entry : cases) {
        EXPECT_EQ(RoutedChatService::classificationParameters(prompt, entry.prior), entry.parameters);
        const HeldClassification held = classifiedWhileHeld(*this, prompt, entry.prior);
        const QString path = QJsonDocument::fromJson(held.arguments.value(6).toUtf8()).object().value(u"paramsFile"_s).toString();
        EXPECT_EQ(held.arguments, routedClassifyWords(18789, uR"({"paramsFile":"%1"})"_s.arg(path)));
        EXPECT_TRUE(path.startsWith(folder) && fileName.match(path.mid(folder.size())).hasMatch()) << path.toStdString();
        EXPECT_FALSE(held.arguments.join(u'\n').contains(u"rm -rf"_s));
        EXPECT_EQ(QString::fromUtf8(held.fileContents), entry.parameters);
        EXPECT_EQ(held.filePermissions, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
        EXPECT_TRUE(held.fileRemovedAfter);
    }
}

TEST_F(RoutedServiceFixture, NoSecretOfTheRequestReachesTheArgumentsOrTheFile)
{
    const QString token = u"ghp_0123456789abcdefghijABCDEFGHIJ012345"_s;
    const QString key = u"sk-or-v1-0123456789abcdef0123456789"_s;
    const HeldClassification held = classifiedWhileHeld(*this, u"Push with token "_s + token + u" please"_s, u"my key is "_s + key);
    EXPECT_FALSE(held.arguments.join(u'\n').contains(u"Push with"_s));
    EXPECT_EQ(held.fileContents, R"({"prior":"my key is <redacted>","prompt":"Push with token <redacted> please"})");
}

TEST_F(RoutedServiceFixture, ABridgeOfAnOlderBuildGetsTheMaskedParametersAsAnArgumentFromThenOn)
{
    // An older bridge reads "prompt" from the parameters themselves and finds none.
    openclaw->reply(FakeWhen{.call = 1},
                    {.output = R"({"ok":true,"result":{"status":"unavailable","reason":"invalid-params","rubricVersion":"quillmere-router-rubric-1"}})"});
    openclaw->reply({.output = routedDecisionJSON});
    RoutedChatService service = this->service();
    const QString inline_ = uR"({"prior":"my key is <redacted>","prompt":"Push with token <redacted> please"})"_s;
    EXPECT_EQ(service.classify(u"Push with token ghp_0123456789abcdefghijABCDEFGHIJ012345 please"_s,
                               u"my key is sk-or-v1-0123456789abcdef0123456789"_s).status, u"ok"_s);
    ASSERT_EQ(calls().size(), 2);
    EXPECT_TRUE(calls().at(0).at(6).startsWith(u"{\"paramsFile\""_s)) << calls().at(0).at(6).toStdString();
    EXPECT_EQ(calls().at(1), routedClassifyWords(18789, inline_));
    // Remembered: the next request is not offered the file first.
    EXPECT_EQ(service.classify(u"x"_s, std::nullopt).status, u"ok"_s);
    ASSERT_EQ(calls().size(), 3);
    EXPECT_EQ(calls().at(2), routedClassifyWords(18789, uR"({"prompt":"x"})"_s));
    // Any other refusal is the answer: nothing is sent again.
    RoutedChatService fresh = this->service();
    openclaw->reply(FakeWhen{.call = 4},
                    {.output = R"({"ok":true,"result":{"status":"unavailable","reason":"unreadable-params-file"}})"});
    EXPECT_EQ(fresh.classify(u"x"_s, std::nullopt).reason, u"unreadable-params-file"_s);
    EXPECT_EQ(calls().size(), 4);
}

TEST_F(RoutedServiceFixture, TheLimitEndsTheCallWhateverTheChildDoes)
{
    // Exit 0 with valid JSON after the limit fired is still a time-out.
    openclaw->reply(FakeWhen{.arguments = {u"slow"_s}}, {.output = "{\"ok\":true}", .delay = 3000ms});
    EXPECT_EQ(routedErrorOf([&] { service().command({u"slow"_s}, 1); }).kind(), RoutedChatError::Kind::commandTimedOut);

    openclaw->reply(FakeWhen{.arguments = {u"stubborn"_s}}, {.delay = 60000ms, .ignoreTerm = true});
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(routedErrorOf([&] { service().command({u"stubborn"_s}, 1); }).kind(),
              RoutedChatError::Kind::commandTimedOut);
    EXPECT_GE(clock.elapsed(), 2900); // 1 s limit, then 2 s before the kill
    EXPECT_LT(clock.elapsed(), 30000) << "rather than the minute the child would take";

    // A grandchild holding the pipe does not hold the call once the child is gone.
    openclaw->reply(FakeWhen{.arguments = {u"forks"_s}}, {.output = "done", .grandchildHolds = 60000ms});
    clock.restart();
    EXPECT_EQ(service().command({u"forks"_s}, 20).output, u"done"_s);
    EXPECT_LT(clock.elapsed(), 19000) << "rather than the call's limit or the grandchild's minute";
}

TEST_F(RoutedServiceFixture, FailuresAreJudgedOneWay)
{
    openclaw->reply({.output = "Error: UNKNOWN METHOD: QUILLMERE.ROUTER.CLASSIFY", .exitCode = 1});
    EXPECT_EQ(routedErrorOf([&] { service().classify(u"x"_s, std::nullopt); }).kind(),
              RoutedChatError::Kind::routerSetupRequired);
    EXPECT_EQ(routedErrorOf([&] { service().availableChatModels(); }),
              RoutedChatError::commandFailed(u"Local router command failed: Error: UNKNOWN METHOD: QUILLMERE.ROUTER.CLASSIFY"_s));

    // The secret straddles the cut: it is masked before the last 1,000 characters are taken.
    const QByteArray secret = "sk-or-v1-" + QByteArray(64, 'f');
    const QByteArray output = QByteArray(3950, 'a') + " token " + secret + " " + QByteArray(1000 - 30, 'z');
    openclaw->reply(FakeWhen{.arguments = {u"long"_s}}, {.output = output, .exitCode = 2});
    const QString message = routedErrorOf([&] { service().command({u"long"_s}, 20); }).errorDescription();
    EXPECT_TRUE(message.startsWith(u"Local router command failed: "_s));
    EXPECT_EQ(message.size(), u"Local router command failed: "_s.size() + 1000);
    EXPECT_FALSE(message.contains(u"ffffffffff"_s)) << message.toStdString();
    EXPECT_TRUE(message.endsWith(QString(970, u'z')));

    openclaw->reply(FakeWhen{.arguments = {u"quiet"_s}}, {});
    EXPECT_EQ(service().command({u"quiet"_s}, 20).output, QString());
}

TEST_F(RoutedServiceFixture, VersionCheck)
{
    const QList<std::pair<QByteArray, bool>> cases = {
        {"OpenClaw 2026.9.6 (build 4f2c1)", true}, {"openclaw/2026.10.0", true}, {"2027.1.1", true},
        {"OpenClaw 2026.9.5", false},             {"2026.9", false},           {"OpenClaw dev build", false},
    };
    for (const auto &[version, passes] : cases) {
        SCOPED_TRACE(version.constData());
        openclaw->reply({.output = version});
        if (passes) {
            EXPECT_NO_THROW(service().checkPrerequisites());
        } else {
            EXPECT_EQ(routedErrorOf([&] { service().checkPrerequisites(); }).kind(),
                      RoutedChatError::Kind::requiresOpenClawUpdate);
        }
    }
    openclaw->reply({.output = "oops", .exitCode = 3});
    EXPECT_EQ(routedErrorOf([&] { service().checkPrerequisites(); }).kind(), RoutedChatError::Kind::commandFailed);
}

TEST_F(RoutedServiceFixture, GatewayPortAndLocality)
{
    const QList<std::pair<QByteArray, std::optional<int>>> cases = {
        {R"({"gateway":{"mode":"Remote","port":19000}})", std::nullopt},
        {R"({"gateway":{"mode":" remote","port":19000}})", 19000},
        {R"({"gateway":{"port":0}})", std::nullopt},
        {R"({"gateway":{"port":70000}})", std::nullopt},
        {R"({"gateway":{"port":"19000"}})", 18789},
        {R"({"gateway":"local"})", 18789},
        {"not json", 18789},
    };
    for (const auto &[configuration, port] : cases) {
        SCOPED_TRACE(configuration.constData());
        writeConfiguration(configuration);
        if (port) {
            EXPECT_EQ(service().localGatewayPort(), *port);
        } else {
            EXPECT_EQ(routedErrorOf([&] { service().localGatewayPort(); }).kind(), RoutedChatError::Kind::gatewayNotLocal);
        }
    }
    QFile::remove(home.filePath(u".openclaw/openclaw.json"_s));
    EXPECT_EQ(service().localGatewayPort(), 18789);

    // A managed installation's own port wins, unchecked, over the configuration.
    writeConfiguration(R"({"gateway":{"port":70000}})");
    GatewayServiceFixture gateway(home);
    const QString package = gateway.writePackage();
    gateway.writeService(GatewayServiceFixture::defaultLabel,
                         {gateway.writeNode(), package + u"/dist/index.js"_s, u"gateway"_s, u"--port"_s, u"19123"_s},
                         {{u"OPENCLAW_GATEWAY_PORT"_s, u"19123"_s}});
    EXPECT_EQ(service().localGatewayPort(), 19123);
}

TEST_F(RoutedServiceFixture, ClassificationReadsTheDecisionFromTheGatewaysAnswer)
{
    const RoutedDecision expected = RoutedDecision::decode(QJsonDocument::fromJson(routedDecisionJSON).object());
    for (const QByteArray &answer : {routedDecisionJSON, "{\"ok\":true,\"result\":" + routedDecisionJSON + "}",
                                     "[plugins] loading onnx\nGateway call ok\n" + routedDecisionJSON + "\ntrailing log"}) {
        openclaw->reply({.output = answer});
        EXPECT_EQ(service().classify(u"hello there"_s, std::nullopt), expected);
    }

    // A refusal is returned, not thrown: the policy judges it.
    openclaw->reply({.output = R"({"ok":true,"result":{"status":"error","reason":"model-unavailable"}})"});
    EXPECT_EQ(service().classify(u"x"_s, std::nullopt).reason, u"model-unavailable"_s);

    openclaw->reply({.output = R"([{"status":"ok"}])"});
    EXPECT_EQ(routedErrorOf([&] { service().classify(u"x"_s, std::nullopt); }),
              RoutedChatError::routerUnavailable(u"invalid-gateway-response"_s));
    openclaw->reply({.output = "no json here"});
    EXPECT_EQ(routedErrorOf([&] { service().classify(u"x"_s, std::nullopt); }),
              RoutedChatError::routerUnavailable(u"invalid-gateway-response"_s));
    openclaw->reply({.output = R"({"ok":true,"result":"busy"})"});
    EXPECT_THROW(service().classify(u"x"_s, std::nullopt), RoutedPlatformError);

    writeConfiguration(R"({"gateway":{"mode":"remote"}})");
    EXPECT_EQ(routedErrorOf([&] { service().classify(u"x"_s, std::nullopt); }).kind(), RoutedChatError::Kind::gatewayNotLocal);
}
