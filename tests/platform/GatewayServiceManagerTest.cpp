// Telling the service managers apart, and where each keeps the gateway's definition.
#include "platform/GatewayServiceManager.h"

#include "support/TemporaryHome.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using platform::GatewayServiceManager;
using platform::GatewayServiceManagerKind;
using platform::ServiceManagerSignals;

namespace {

TEST(GatewayServiceManager, DetectsTheManagerFromWhatTheMachineAndTheToolSay)
{
    // An optional of the same type as the last signal, so it can go straight into a case; {} there
    // means the tool gave no reason.
    const std::optional<QString> unavailable = QStringLiteral("service-manager-unavailable");
    struct Case
    {
        const char *name;
        ServiceManagerSignals evidence;
        GatewayServiceManagerKind expected;
    };
    // Systemd is chosen only when PID 1 is systemd, a user bus exists and the tool did not report
    // the manager as unavailable. Taking away one of the three gives Supervised, while an
    // unrelated reason such as "timeout" leaves the choice alone.
    const QList<Case> cases = {
        {"macOS", {true, false, {}, {}}, GatewayServiceManagerKind::Launchd},
        {"systemd as PID 1 with a user bus", {false, true, QStringLiteral("systemd"), {}},
         GatewayServiceManagerKind::Systemd},
        {"container: a shell as PID 1", {false, true, QStringLiteral("bash"), {}}, GatewayServiceManagerKind::Supervised},
        {"systemd without a user manager", {false, false, QStringLiteral("systemd"), {}},
         GatewayServiceManagerKind::Supervised},
        {"the tool found no service manager although systemd looks present",
         {false, true, QStringLiteral("systemd"), unavailable}, GatewayServiceManagerKind::Supervised},
        {"another inspection reason changes nothing", {false, true, QStringLiteral("systemd"), QStringLiteral("timeout")},
         GatewayServiceManagerKind::Systemd},
    };
    for (const Case &c : cases)
        EXPECT_EQ(GatewayServiceManager::detect(c.evidence), c.expected) << c.name;
}

// A listening-free Unix socket at `path`, as the user manager's bus is.
void makeSocket(const QString &path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    // Fatal assertions return from the enclosing function, which is why this helper returns void
    // and leaves its caller to notice a failure.
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray bytes = QFile::encodeName(path);
    // Strictly less, so at least one zero byte of the cleared address remains after the copied
    // path to end it.
    ASSERT_LT(size_t(bytes.size()), sizeof(address.sun_path));
    std::memcpy(address.sun_path, bytes.constData(), size_t(bytes.size()));
    // Binding is what creates the socket's entry on disk. Closing the descriptor does not remove
    // it, so the entry outlives this function.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)), 0);
    ::close(fd);
}

TEST(GatewayServiceManager, ObservesPidOneAndTheUserBus)
{
    // The temporary home plays the part of the machine's root: proc and run below it stand for the
    // real folders, which observe takes as arguments.
    TemporaryHome root;
    // The kernel ends comm with a newline, so the command compared below has to come back without
    // it.
    root.write(QStringLiteral("proc/1/comm"), "systemd\n");
    QDir().mkpath(root.filePath(QStringLiteral("run")));
    // A fatal failure inside the helper ends only the helper; this wrapper makes it end the test
    // too.
    ASSERT_NO_FATAL_FAILURE(makeSocket(root.filePath(QStringLiteral("run/bus"))));

    const ServiceManagerSignals systemd =
        GatewayServiceManager::observe(root.filePath(QStringLiteral("proc")), root.filePath(QStringLiteral("run")));
    EXPECT_TRUE(systemd.systemdUserBus);
    EXPECT_EQ(systemd.pidOneCommand, QStringLiteral("systemd"));

    // A plain file where the bus should be is no bus; a missing /proc entry names nothing.
    root.write(QStringLiteral("run2/bus"), "");
    // The folder "none" is never created, so reading the command of PID 1 has to cope with a
    // missing file and yield an empty string.
    const ServiceManagerSignals container =
        GatewayServiceManager::observe(root.filePath(QStringLiteral("none")), root.filePath(QStringLiteral("run2")));
    EXPECT_FALSE(container.systemdUserBus);
    EXPECT_TRUE(container.pidOneCommand.isEmpty());
    // The observed signals go straight into detect: no bus and no command name add up to
    // Supervised.
    EXPECT_EQ(GatewayServiceManager::detect(container), GatewayServiceManagerKind::Supervised);
}

TEST(GatewayServiceManager, NamesDefinitionsAsEachManagerDoes)
{
    using Kind = GatewayServiceManagerKind;
    struct Case
    {
        Kind kind;
        QString label;
        QString fileName;
    };
    // Launchd and Supervised append .plist to the label. Systemd rewrites it: ai.openclaw.gateway
    // becomes openclaw-gateway.service, and another last part is added as a suffix, so
    // ai.openclaw.work becomes openclaw-gateway-work.service.
    const QList<Case> cases = {
        {Kind::Launchd, QStringLiteral("ai.openclaw.gateway"), QStringLiteral("ai.openclaw.gateway.plist")},
        {Kind::Supervised, QStringLiteral("ai.openclaw.work"), QStringLiteral("ai.openclaw.work.plist")},
        {Kind::Systemd, QStringLiteral("ai.openclaw.gateway"), QStringLiteral("openclaw-gateway.service")},
        {Kind::Systemd, QStringLiteral("ai.openclaw.work"), QStringLiteral("openclaw-gateway-work.service")},
    };
    // Run in both directions, so a name made from a label must lead back to that same label.
    for (const Case &c : cases) {
        EXPECT_EQ(GatewayServiceManager::definitionFileName(c.kind, c.label), c.fileName);
        EXPECT_EQ(GatewayServiceManager::labelOfDefinitionFile(c.kind, c.fileName), c.label);
    }
    // Near misses must give no label: the gateway part missing, a dash with nothing after it, text
    // after the extension, and a different service.
    for (const char *other : {"openclaw.service", "openclaw-gateway-.service", "openclaw-gateway.service.bak",
                              "openclaw-node.service"})
        EXPECT_EQ(GatewayServiceManager::labelOfDefinitionFile(Kind::Systemd, QString::fromLatin1(other)), std::nullopt)
            << other;
    // The extension is matched with its case and at the very end, and ".plist" alone would leave
    // an empty label.
    for (const char *other : {"ai.openclaw.gateway.plist.bak", "ai.openclaw.gateway.PLIST", ".plist"})
        EXPECT_EQ(GatewayServiceManager::labelOfDefinitionFile(Kind::Launchd, QString::fromLatin1(other)), std::nullopt)
            << other;

    EXPECT_EQ(GatewayServiceManager::definitionsFolder(Kind::Systemd, QStringLiteral("/h")),
              QStringLiteral("/h/.config/systemd/user"));
    EXPECT_EQ(GatewayServiceManager::definitionsFolder(Kind::Launchd, QStringLiteral("/h")),
              QStringLiteral("/h/Library/LaunchAgents"));
}

TEST(GatewayServiceManager, InspectsAndUnloadsThroughTheManagerInUse)
{
    using Kind = GatewayServiceManagerKind;
    // Launchd keeps user services in a domain named by user number, so the expected commands
    // depend on who runs the test.
    const QString uid = QString::number(::getuid());
    EXPECT_EQ(GatewayServiceManager::inspectCommand(Kind::Launchd, QStringLiteral("ai.openclaw.gateway")),
              QStringLiteral("launchctl print gui/") + uid + QStringLiteral("/ai.openclaw.gateway"));
    EXPECT_EQ(GatewayServiceManager::unloadCommand(Kind::Launchd, QStringLiteral("ai.openclaw.work")),
              QStringLiteral("launchctl bootout gui/") + uid + QStringLiteral("/ai.openclaw.work"));
    // Systemd is addressed by unit file name and not by label, so the command passes through the
    // same renaming as definitionFileName.
    EXPECT_EQ(GatewayServiceManager::inspectCommand(Kind::Systemd, QStringLiteral("ai.openclaw.gateway")),
              QStringLiteral("systemctl --user show 'openclaw-gateway.service'"));
    EXPECT_EQ(GatewayServiceManager::unloadCommand(Kind::Systemd, QStringLiteral("ai.openclaw.work")),
              QStringLiteral("systemctl --user stop 'openclaw-gateway-work.service'"));
    // No value at all, as opposed to an empty command, tells the caller that there is no manager
    // to ask.
    EXPECT_EQ(GatewayServiceManager::inspectCommand(Kind::Supervised, QStringLiteral("ai.openclaw.gateway")),
              std::nullopt);
    EXPECT_EQ(GatewayServiceManager::unloadCommand(Kind::Supervised, QStringLiteral("ai.openclaw.gateway")),
              std::nullopt);
}

} // namespace
