/*
 * Finds the pinned Node and OpenClaw in a cache folder and runs them cut off from the developer's
 * own settings. The installer's stamp file is the starting point: it names the versions for the
 * readiness check and the Node package folder from which the program paths are built. Those paths
 * feed the PATH of the isolated environment, which every run started here receives along with the
 * given home. No stamp is kept in memory, so each lookup reads the file again.
 */
#include "realpeer/RealPeer.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using platform::ChildProcess;

namespace {

// HOME as it was when the program started, before any test pointed it at a temporary folder.
const QString startupHome = qEnvironmentVariable("HOME");

// The installer's stamp: one "key=value" per line.
QMap<QString, QString> readStamp()
{
    // A stamp that cannot be opened gives an empty map, which missingReason reports as nothing
    // being installed.
    QMap<QString, QString> stamp;
    QFile file(RealPeer::cacheDirectory() + QStringLiteral("/peer.stamp"));
    if (!file.open(QIODevice::ReadOnly))
        return stamp;
    for (const QByteArray &line : file.readAll().split('\n')) {
        // Splits at the first equals sign, so a=b=c gives the key a and the value b=c. Requiring a
        // position above 0 drops blank lines, lines without a sign and lines with an empty key. A
        // repeated key keeps its last value.
        const qsizetype equals = line.indexOf('=');
        if (equals > 0)
            stamp.insert(QString::fromUtf8(line.left(equals)), QString::fromUtf8(line.mid(equals + 1)));
    }
    return stamp;
}

// Matching is case-sensitive, which is why the npm prefix is listed in both spellings. Adding a
// name here removes it from the environment of every isolated run.
bool isInheritedSetting(const QString &name)
{
    static const QStringList exact{QStringLiteral("XDG_CONFIG_HOME"), QStringLiteral("XDG_DATA_HOME"),
                                   QStringLiteral("XDG_CACHE_HOME"), QStringLiteral("XDG_STATE_HOME"),
                                   QStringLiteral("NODE_OPTIONS"), QStringLiteral("NODE_PATH")};
    return name.startsWith(QLatin1String("OPENCLAW_")) || name.startsWith(QLatin1String("npm_config_"))
        || name.startsWith(QLatin1String("NPM_CONFIG_")) || exact.contains(name);
}

} // namespace

QString RealPeer::cacheDirectory()
{
    const QString configured = qEnvironmentVariable("QUILLMERE_PEER_CACHE");
    if (!configured.isEmpty())
        return configured;
    // Uses the home saved at program start, since HOME may by now point at a test's temporary
    // folder, where no cache exists.
    return startupHome + QStringLiteral("/.cache/quillmere-peer");
}

QString RealPeer::missingReason()
{
    // The checks run from general to specific and the first problem found is the one reported. The
    // versions come before the files, so a stamp lacking either version is reported as a mismatch,
    // with an empty version in the text.
    const QMap<QString, QString> stamp = readStamp();
    QString problem;
    if (stamp.isEmpty())
        problem = QStringLiteral("nothing is installed there");
    else if (stamp.value(QStringLiteral("node")) != QLatin1String(nodeVersion)
             || stamp.value(QStringLiteral("openclaw")) != QLatin1String(openclawVersion))
        problem = QStringLiteral("it holds Node %1 and OpenClaw %2, the tests need Node %3 and OpenClaw %4")
                      .arg(stamp.value(QStringLiteral("node")), stamp.value(QStringLiteral("openclaw")),
                           QLatin1String(nodeVersion), QLatin1String(openclawVersion));
    else if (!QFileInfo(nodeBinary()).isExecutable())
        problem = QStringLiteral("%1 is missing").arg(nodeBinary());
    else if (!QFileInfo::exists(openclawPackage() + QStringLiteral("/openclaw.mjs")))
        problem = QStringLiteral("%1 is missing").arg(openclawPackage());
    if (problem.isEmpty())
        return {};
    // Both values go into a single arg call, which replaces the markers in one pass. Chained calls
    // would also replace a %2 that happened to be part of the cache path.
    return QStringLiteral("The real OpenClaw peer is not ready in %1: %2. Run scripts/install-openclaw-peer.sh "
                          "(QUILLMERE_PEER_CACHE chooses another folder).")
        .arg(cacheDirectory(), problem);
}

// The platform-specific folder name comes from the stamp's node_package entry. Without a stamp
// that part is empty and the path leads nowhere, so missingReason should be consulted before the
// path is used.
QString RealPeer::nodeBinDirectory()
{
    return cacheDirectory() + QStringLiteral("/node/node_modules/") + readStamp().value(QStringLiteral("node_package"))
        + QStringLiteral("/bin");
}

QString RealPeer::nodeBinary()
{
    return nodeBinDirectory() + QStringLiteral("/node");
}

QString RealPeer::openclawPrefix()
{
    return cacheDirectory() + QStringLiteral("/openclaw");
}

QString RealPeer::openclawPackage()
{
    return openclawPrefix() + QStringLiteral("/lib/node_modules/openclaw");
}

QString RealPeer::migrationOpenclawPackage()
{
    return cacheDirectory() + QStringLiteral("/openclaw-") + QLatin1String(migrationOpenclawVersion)
        + QStringLiteral("/lib/node_modules/openclaw");
}

QString RealPeer::openclawBinDirectory()
{
    return openclawPrefix() + QStringLiteral("/bin");
}

QString RealPeer::openclawCommand()
{
    return openclawBinDirectory() + QStringLiteral("/openclaw");
}

// The order of the list is part of the result: removals come first, then the values to set.
// OPENCLAW_NO_AUTO_UPDATE and npm_config_fetch_retries match the removed prefixes themselves, so
// with the order reversed an inherited copy would end up deleting the value set here.
QList<RealPeer::Change> RealPeer::isolationChanges(const QString &home, const platform::Environment &base)
{
    QList<Change> changes;
    // Nothing of the developer's own OpenClaw, npm, Node or XDG settings reaches the tool.
    for (auto it = base.cbegin(); it != base.cend(); ++it) {
        if (isInheritedSetting(it.key()))
            changes.append({it.key(), std::nullopt});
    }
    const QString tools = nodeBinDirectory() + QLatin1Char(':') + openclawBinDirectory();
    const QString basePath = base.value(QStringLiteral("PATH"));
    // With a base of /usr/bin the result is the two tool folders followed by /usr/bin; a base that
    // already starts that way is left alone, so applying the changes again does not lengthen it.
    // An empty base gets the tools alone, because a trailing colon would add the current directory
    // to the search.
    QString path = basePath;
    if (basePath.isEmpty())
        path = tools;
    else if (!basePath.startsWith(tools + QLatin1Char(':')))
        path = tools + QLatin1Char(':') + basePath;
    changes.append({QStringLiteral("HOME"), home});
    changes.append({QStringLiteral("PATH"), path});
    changes.append({QStringLiteral("CI"), QStringLiteral("true")});
    changes.append({QStringLiteral("OPENCLAW_NO_AUTO_UPDATE"), QStringLiteral("1")});
    changes.append({QStringLiteral("DO_NOT_TRACK"), QStringLiteral("1")});
    // No registry is reachable here: npm would retry each request for a minute before failing.
    changes.append({QStringLiteral("npm_config_fetch_retries"), QStringLiteral("0")});
    return changes;
}

platform::Environment RealPeer::isolatedEnvironment(const QString &home)
{
    // Works on a copy, so this process keeps its own variables. The list of changes is complete
    // before the loop starts, so editing the copy inside it is fine.
    platform::Environment environment = platform::currentEnvironment();
    for (const Change &change : isolationChanges(home, environment)) {
        if (change.value)
            environment.insert(change.name, *change.value);
        else
            environment.remove(change.name);
    }
    return environment;
}

int RealPeer::freeLoopbackPort()
{
    const int socketFd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (socketFd < 0)
        return 0;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 asks the system to choose. The chosen number is known only after bind, so getsockname
    // reads it back into the same structure, in network byte order.
    address.sin_port = 0;
    socklen_t length = sizeof(address);
    int port = 0;
    if (::bind(socketFd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) == 0
        && ::getsockname(socketFd, reinterpret_cast<sockaddr *>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(socketFd);
    // The socket is already closed, so the port is not reserved: another process can take it
    // before the caller's program binds to it.
    return port;
}

// The home serves as the working directory too, so relative paths stay inside it. Failures are
// recorded in the running test, not thrown: a program that cannot start gives an empty result, and
// one that ran too long still returns what was collected, so callers must check the result
// themselves.
ChildProcess::Collected RealPeer::run(const QString &program, const QStringList &arguments, const QString &home,
                                      std::chrono::milliseconds timeout)
{
    ChildProcess child;
    QString error;
    if (!child.start({program, arguments, isolatedEnvironment(home), home}, &error)) {
        ADD_FAILURE() << "cannot start " << program.toStdString() << ": " << error.toStdString();
        return {};
    }
    ChildProcess::Collected collected = child.collect({timeout});
    EXPECT_FALSE(collected.timedOut) << program.toStdString() << " " << arguments.join(QLatin1Char(' ')).toStdString()
                                     << " ran past " << timeout.count() << " ms";
    return collected;
}

// Arguments reach the tool exactly as given, since no shell is involved; JSON values need no extra
// quoting. The Node flag must stand before the script path, as Node hands everything after that
// path to the script.
ChildProcess::Collected RealPeer::openclaw(const QStringList &arguments, const QString &home,
                                           std::chrono::milliseconds timeout)
{
    // Without this flag the tool starts a second Node, with it, to run most of its commands: one
    // Node start instead of two, the command the same.
    return run(nodeBinary(),
               QStringList{QStringLiteral("--disable-warning=ExperimentalWarning"),
                           openclawPackage() + QStringLiteral("/openclaw.mjs")}
                   + arguments,
               home, timeout);
}
