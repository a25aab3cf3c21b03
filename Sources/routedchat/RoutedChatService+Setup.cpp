// Router setup: the decision provider, its model, the router agent's choice and the bridge plugin,
// proven by one decision. Every change goes through `openclaw` commands; the configuration is only read.
#include "routedchat/RoutedChatService.h"

#include "engine/InstallerEngine.h"
#include "platform/FileSystem.h"
#include "platform/Paths.h"
#include "routedchat/RoutedChatError.h"
#include "routedchat/RoutedChatServiceSupport.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonValue>
#include <QtCore/QUuid>

#include <array>
#include <cerrno>
#include <cstring>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

// Names the same value that setupStoredDecisionModel reaches level by level; change the two
// together, or the check after the write will look in the wrong place.
const QString setupDecisionModelPath = u"agents.entries.quillmere-router.decisionModel"_s;

// The router agent's decision model as stored, when every level is an object and the value a text.
std::optional<QString> setupStoredDecisionModel(const QJsonObject &configuration)
{
    const QJsonValue agents = configuration.value(u"agents"_s);
    const QJsonValue entries = agents.toObject().value(u"entries"_s);
    const QJsonValue router = entries.toObject().value(u"quillmere-router"_s);
    const QJsonValue model = router.toObject().value(u"decisionModel"_s);
    if (!agents.isObject() || !entries.isObject() || !router.isObject() || !model.isString())
        return std::nullopt;
    return model.toString();
}

// Removes the staged folder however setup ends.
class SetupStagedFolder
{
public:
    // Takes over a folder that already exists and is complete; until then stageBridgePlugin cleans
    // up after itself.
    explicit SetupStagedFolder(QString path) : m_path(std::move(path)) {}
    ~SetupStagedFolder() { QDir(m_path).removeRecursively(); }
    // Not copyable, because a copy's destructor would delete the folder while the install command
    // still needs it.
    SetupStagedFolder(const SetupStagedFolder &) = delete;
    SetupStagedFolder &operator=(const SetupStagedFolder &) = delete;
    const QString &path() const { return m_path; }

private:
    QString m_path;
};

} // namespace

// Runs the steps in the order they depend on each other: provider, model, the router agent's
// choice, bridge, reload, test decision. A step that throws ends setup and leaves the earlier ones
// in place. Running it again picks up from there, since the pinned provider and an already stored
// model are recognised.
void RoutedChatService::setup(const Report &report) const
{
    checkPrerequisites();

    const std::optional<QJsonObject> configuration = InstallerEngine().readOpenClawConfig();
    if (!configuration)
        throw RoutedChatError::commandFailed(
            u"Quillmere could not read the selected OpenClaw configuration. Router setup was not started."_s);
    // A missing, non-text or blank value counts as no choice yet. Another model stops setup here,
    // before anything is installed, so a choice made elsewhere is not overwritten.
    const QString current = setupStoredDecisionModel(*configuration).value_or(QString()).trimmed();
    if (!current.isEmpty() && current != m_decisionModel)
        throw RoutedChatError::commandFailed(u"The quillmere-router agent already has another decision model ("_s
                                             + current + u"). Quillmere left that choice unchanged."_s);

    report(u"Installing the local ONNX decision provider…"_s);
    bool pinnedInstalled = false;
    try {
        const auto inspected = InstallerEngine::firstJSONObject(
            command({u"plugins"_s, u"inspect"_s, u"onnx"_s, u"--json"_s}, 30).output);
        // Only this exact version counts as installed; another version, or output without JSON,
        // leads to the pinned install below.
        pinnedInstalled = inspected
                       && inspected->value(u"plugin"_s).toObject().value(u"packageVersion"_s) == QJsonValue(u"2026.9.6"_s);
    } catch (const std::exception &) {
        // Not installed, or not inspectable: install the pinned version.
    }
    if (!pinnedInstalled)
        command({u"plugins"_s, u"install"_s, u"@openclaw/onnx@2026.9.6"_s, u"--pin"_s}, 300);
    // Runs even when the install was skipped, since a plugin can be installed and still disabled.
    command({u"plugins"_s, u"enable"_s, u"onnx"_s}, 60);

    report(u"Downloading and verifying the local model…"_s);
    command({u"onnx"_s, u"download"_s, u"gliner2.5-small-v1"_s}, 900);
    // Comes before the model is selected, so a model that fails its probe is not written to the
    // router agent.
    command({u"onnx"_s, u"probe"_s, u"gliner2.5-small-v1"_s}, 180);

    if (current.isEmpty()) {
        report(u"Selecting ONNX for the beta router only…"_s);
        try {
            command({u"config"_s, u"set"_s, setupDecisionModelPath, m_decisionModel}, 60);
        } catch (const RoutedChatError &error) {
            // Only a timeout leaves the outcome open; other failures of the command are passed on
            // at once.
            if (error.kind() != RoutedChatError::Kind::commandTimedOut)
                throw;
            // The tool may have saved the value before it stalled: the saved file decides.
            report(u"OpenClaw is slow to finish agent setup; checking the saved configuration…"_s);
        }
        const std::optional<QJsonObject> saved = InstallerEngine().readOpenClawConfig();
        // Read back after a normal return as well as after a timeout. The stored text must equal
        // the model exactly, and a missing value compares unequal too.
        if (!saved || setupStoredDecisionModel(*saved) != m_decisionModel)
            throw RoutedChatError::commandFailed(u"OpenClaw did not save the local decision model. Router setup "
                                                 u"stopped before loading the bridge."_s);
        if (!configurationValid())
            throw RoutedChatError::commandFailed(u"OpenClaw did not validate the saved router configuration. Router "
                                                 u"setup stopped before loading the bridge."_s);
    }

    report(u"Installing the Quillmere decision bridge…"_s);
    // Stays in scope to the end of setup, so the staged files remain through the install, the
    // reload and the test.
    const SetupStagedFolder staged(stageBridgePlugin());
    command({u"plugins"_s, u"install"_s, staged.path(), u"--force"_s, u"--accept-capabilities"_s}, 180);
    // Set only after the install succeeded and before the test below, so the test already uses the
    // parameters file. It also undoes a false that classify stored for an earlier bridge.
    m_bridgeReadsParametersFile->store(true); // the bundled build
    command({u"plugins"_s, u"enable"_s, u"quillmere-router"_s}, 60);

    report(u"Loading both local plugins in the running Gateway…"_s);
    reloadRouterPlugins(report);

    report(u"Testing a local decision…"_s);
    // Goes through the same path as a user's prompt, so success shows that gateway, bridge and
    // model work together. A decision with another status fails setup, with its own reason where
    // it has one.
    const RoutedDecision decision = classify(u"Translate this short sentence into French."_s, std::nullopt);
    if (decision.status != QLatin1String("ok"))
        throw RoutedChatError::routerUnavailable(decision.reason.value_or(u"smoke-test-failed"_s));
}

// Copies the bundled bridge files into a new private folder and returns its path. The caller owns
// the folder and must remove it; when copying fails, it is removed here before the error is passed
// on.
QString RoutedChatService::stageBridgePlugin() const
{
    QString error;
    const QString temporary = platform::Paths::privateTemporaryDirectory(&error);
    if (temporary.isEmpty())
        throw RoutedPlatformError(error);
    const QString folder = temporary + u"/quillmere-router-plugin-"_s
                         + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    // mkdir fails on a path that already exists, so files are never added to a folder something
    // else made, and the mode keeps other users out from the start.
    if (::mkdir(QFile::encodeName(folder).constData(), 0700) != 0)
        throw RoutedPlatformError(QString::fromLocal8Bit(std::strerror(errno)) + u": "_s + folder);

    // Resource name on the left, file name inside the plugin folder on the right. A resource that
    // cannot be located ends setup instead of staging an incomplete plugin.
    static const std::array<std::pair<const char *, const char *>, 3> files = {{
        {"quillmere-router-index.mjs", "index.mjs"},
        {"quillmere-router-plugin.json", "openclaw.plugin.json"},
        {"quillmere-router-package.json", "package.json"},
    }};
    try {
        for (const auto &[resource, name] : files) {
            const QString resourceName = QString::fromLatin1(resource);
            const std::optional<QString> source = m_locateResource(resourceName);
            if (!source)
                throw RoutedChatError::commandFailed(u"The Quillmere router resource "_s + resourceName
                                                     + u" is missing from this app build."_s);
            QFile input(*source);
            if (!input.open(QIODevice::ReadOnly))
                throw RoutedPlatformError(input.errorString());
            if (!platform::FileSystem::createFile(folder + QLatin1Char('/') + QLatin1String(name), input.readAll(),
                                                  0600, &error))
                throw RoutedPlatformError(error);
        }
    } catch (...) {
        // No SetupStagedFolder holds the path yet at this point, so its destructor cannot do this.
        QDir(folder).removeRecursively();
        throw;
    }
    return folder;
}

// Loads both plugins with one command and returns at the first success. Other failures, timeouts
// included, are passed on without another try.
void RoutedChatService::reloadRouterPlugins(const Report &report) const
{
    // Seconds to wait before each retry: three retries make at most four attempts with 19 seconds
    // of pauses. At the fourth failure retries is 3, equal to the size, so the error is rethrown
    // before the array is read past its end.
    static const std::array<int, 3> pauses = {3, 6, 10};
    const QStringList words = {u"plugins"_s, u"reload"_s, u"onnx"_s, u"quillmere-router"_s,
                               u"--accept-capabilities"_s, u"--json"_s};
    for (std::size_t retries = 0;; ++retries) {
        try {
            command(words, 120);
            return;
        } catch (const RoutedChatError &error) {
            // Only a plugin still finishing earlier work is worth another try.
            if (error.kind() != RoutedChatError::Kind::commandFailed || !canRetryPluginReload(error.detail())
                || retries >= pauses.size())
                throw;
            report(u"ONNX is finishing local work; retrying the plugin load…"_s);
            wait(std::chrono::seconds(pauses[retries]));
        }
    }
}
