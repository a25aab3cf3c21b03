#include "platform/LoginShellPath.h"

#include "platform/ChildProcess.h"
#include "platform/ToolPaths.h"

#include <QtCore/QHash>

#include <chrono>
#include <mutex>

namespace platform {
namespace {

// What a child gets when the application itself was started without a search path.
const QString systemDefault = QStringLiteral("/usr/bin:/bin:/usr/sbin:/sbin");

// Start-up files may print; the value follows the last of these marks.
constexpr char mark = '\x1e';

// A login shell whose start-up files wait on something (a network mount, a prompt) holds no
// look-up longer than this.
constexpr std::chrono::seconds readLimit{10};

std::mutex readLock;
QHash<QString, QString> &known()
{
    static QHash<QString, QString> values;
    return values;
}

QString read(const QString &home, const std::optional<QString> &inherited)
{
    const QString fallback = inherited.value_or(systemDefault);
    ChildProcess::Options options;
    options.program = ToolPaths::path(Tool::Zsh);
    options.arguments = {QStringLiteral("-lc"), QStringLiteral("printf '\\036%s' \"$PATH\"")};
    Environment environment = currentEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    if (inherited)
        environment.insert(QStringLiteral("PATH"), *inherited);
    else
        environment.remove(QStringLiteral("PATH"));
    options.environment = environment;
    ChildProcess child;
    if (!child.start(options))
        return fallback;
    ChildProcess::CollectOptions collect;
    collect.timeout = readLimit;
    const ChildProcess::Collected collected = child.collect(collect);
    const qsizetype at = collected.output.lastIndexOf(mark);
    if (collected.timedOut || collected.exitStatus != 0 || at < 0)
        return fallback;
    const QString value = ChildProcess::decode(collected.output.mid(at + 1)).trimmed();
    return value.isEmpty() ? fallback : value;
}

} // namespace

QString LoginShellPath::value(const QString &home, const std::optional<QString> &inherited)
{
    const QString key = home + QLatin1Char('\0') + (inherited ? QLatin1Char('=') + *inherited : QString());
    const std::lock_guard lock(readLock);
    auto found = known().constFind(key);
    if (found != known().constEnd())
        return *found;
    const QString value = read(home, inherited);
    known().insert(key, value);
    return value;
}

void LoginShellPath::forget()
{
    const std::lock_guard lock(readLock);
    known().clear();
}

} // namespace platform
