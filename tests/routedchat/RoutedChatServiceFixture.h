#pragma once

#include "routedchat/RoutedChatError.h"
#include "routedchat/RoutedChatService.h"

#include "support/CleanOpenClawEnvironment.h"
#include "support/FakeTool.h"
#include "support/TemporaryHome.h"

#include <QtCore/QDir>
#include <QtCore/QJsonDocument>

#include <chrono>
#include <functional>
#include <memory>

inline void PrintTo(const RoutedChatError &error, std::ostream *out)
{
    *out << "RoutedChatError(" << int(error.kind()) << ", \"" << error.what() << "\")";
}

// A temporary home whose ~/.local/bin holds a fake `openclaw` (first on the service's PATH, as no
// managed installation is selected), a configuration naming the chat agent "main", and a service
// whose waits are recorded instead of slept.
struct RoutedServiceFixture : ::testing::Test
{
    TemporaryHome home;
    CleanOpenClawEnvironment environment; // also gives the test a temporary folder of its own
    std::unique_ptr<FakeTool> openclaw;
    QList<std::chrono::milliseconds> waits;

    RoutedServiceFixture()
    {
        QDir().mkpath(home.filePath(QStringLiteral("tmp")));
        environment.set(QStringLiteral("TMPDIR"), home.filePath(QStringLiteral("tmp")));
        QDir().mkpath(home.filePath(QStringLiteral(".local/bin")));
        openclaw = std::make_unique<FakeTool>(home.filePath(QStringLiteral(".local/bin")), QStringLiteral("openclaw"));
        writeConfiguration(R"({"agents":{"defaults":{},"entries":{"main":{"default":true}}}})");
    }

    void writeConfiguration(const QByteArray &json) const { home.write(QStringLiteral(".openclaw/openclaw.json"), json); }

    RoutedChatService service(RoutedChatService::ResourceLocator locate = {})
    {
        if (!locate) {
            locate = [](const QString &name) -> std::optional<QString> {
                return QStringLiteral(QUILLMERE_TEST_FAKES_DIR "/../../Resources/bundle/") + name;
            };
        }
        return RoutedChatService(QString::fromLatin1(RoutedChatService::defaultDecisionModel),
                                 [this](std::chrono::milliseconds pause) { waits.append(pause); }, locate);
    }

    // The arguments of every call, in order.
    QList<QStringList> calls() const
    {
        QList<QStringList> arguments;
        for (const FakeCall &call : openclaw->calls())
            arguments.append(call.arguments);
        return arguments;
    }
};

// The RoutedChatError an operation throws; fails the test when it throws none.
template<typename Operation>
RoutedChatError routedErrorOf(Operation &&operation)
{
    try {
        operation();
    } catch (const RoutedChatError &error) {
        return error;
    }
    ADD_FAILURE() << "no RoutedChatError was thrown";
    return RoutedChatError(RoutedChatError::Kind::unexpectedReply, QStringLiteral("<none thrown>"));
}

inline QStringList routedClassifyWords(int port, const QString &parameters)
{
    return {QStringLiteral("gateway"), QStringLiteral("call"), QStringLiteral("quillmere.router.classify"),
            QStringLiteral("--port"), QString::number(port), QStringLiteral("--params"), parameters,
            QStringLiteral("--timeout"), QStringLiteral("30000"), QStringLiteral("--json")};
}
