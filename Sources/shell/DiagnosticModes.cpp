/*
 * Looks for a diagnostic switch among the program's arguments, does that one job and hands back
 * its exit code, or no code so that the caller can go on to the window. run() picks the job and
 * writes the output of the three checks; each check itself only builds a pair of output line and
 * exit code. A failure inside a check travels as an exception, which the check turns into its
 * output line. The two JSON checks start with "ok" false and set it true only after the thing they
 * look for has been found.
 */
#include "shell/DiagnosticModes.h"

#include "maintenance/MaintenanceError.h"
#include "maintenance/OpenClawRecoveryResources.h"
#include "maintenance/OpenClawUpdateResult.h"
#include "platform/AppBundle.h"
#include "platform/FileSystem.h"
#include "platform/PropertyList.h"
#include "updates/QuillmereSelfUpdater.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QStringDecoder>
#include <QtCore/QVariant>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <unistd.h>

namespace {

const QString applySelfUpdateSwitch = QStringLiteral("--apply-self-update");
const QString checkSignatureSwitch = QStringLiteral("--check-self-update-signature");
const QString checkUpdateOutputSwitch = QStringLiteral("--check-update-output");
const QString checkRecoveryResourcesSwitch = QStringLiteral("--check-recovery-resources");

// A file of exactly this size still passes, since the test below refuses only what is larger.
constexpr qint64 diagnosticFileLimit = 16 * 1024 * 1024;

// Shared by two cases: a path that is a link, not a regular file or too large, and a readable file
// in which no update result is found.
const QString noUpdateResultMessage = QStringLiteral("No recognized update result in this diagnostic file.");

// Goes on after a short write from where it stopped and retries a write that a signal interrupted.
// On any other error, or when nothing is taken, it gives up silently, so a closed pipe changes the
// output but not the exit code.
void writeAllTo(int descriptor, const QByteArray &bytes)
{
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t step = ::write(descriptor, bytes.constData() + written, size_t(bytes.size() - written));
        if (step < 0 && errno == EINTR)
            continue;
        if (step <= 0)
            return;
        written += step;
    }
}

// The diagnostic file's text: a regular file (a link is refused), at most 16 MiB, strict UTF-8.
QString diagnosticText(const QString &path)
{
    // Cleared first so that an error left by some earlier call can't end up in the message. If the
    // status call fails without setting errno, the message falls back on ENOENT.
    errno = 0;
    const std::optional<platform::FileSystem::LinkStatus> status = platform::FileSystem::linkStatus(path);
    if (!status)
        throw MaintenanceError(QStringLiteral("The file “%1” couldn’t be opened: %2")
                                   .arg(QFileInfo(path).fileName(), QString::fromLocal8Bit(std::strerror(errno ? errno : ENOENT))));
    if (!status->isRegularFile || status->isSymbolicLink || status->size < 0 || status->size > diagnosticFileLimit)
        throw MaintenanceError(noUpdateResultMessage);
    QString error;
    // The limit goes along again because the file may have changed since its status was taken.
    const std::optional<QByteArray> bytes = platform::FileSystem::readRegularFile(path, diagnosticFileLimit, &error);
    if (!bytes)
        throw MaintenanceError(error);
    // Stateless makes a multi-byte character cut off at the end of the file an error, where a
    // stateful decoder would keep it back for a next block.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The conversion to QString is what runs the decoder, so hasError() must be asked after this
    // line.
    const QString text = decoder.decode(*bytes);
    if (decoder.hasError())
        throw MaintenanceError(QStringLiteral("The file “%1” couldn’t be opened because the text encoding of its contents "
                                              "can’t be determined.")
                                   .arg(QFileInfo(path).fileName()));
    return text;
}

// A key that is missing, or whose value isn't a string, gives "unknown": a build number stored as
// the integer 42 is not converted.
QString bundleInfoValue(const QVariantMap &info, const QString &key)
{
    const QVariant value = info.value(key);
    return value.typeId() == QMetaType::QString ? value.toString() : QStringLiteral("unknown");
}

} // namespace

std::optional<int> DiagnosticModes::run(int &argc, char **argv)
{
    // Copied before any core application object is made, because that object may take options it
    // knows out of argc and argv.
    QStringList arguments;
    for (int index = 0; index < argc; ++index)
        arguments.append(QString::fromLocal8Bit(argv[index]));
    // The program path is never a switch, whatever it is called.
    const QStringList after = arguments.mid(1);
    if (after.contains(applySelfUpdateSwitch)) {
        // The helper checks that it runs from the staged bundle, which the core application knows.
        const QCoreApplication core(argc, argv);
        return QuillmereSelfUpdater::runHelper(arguments);
    }
    if (after.contains(checkSignatureSwitch)) {
        // The checks get the whole list and are stricter than the search above: a switch found at
        // a later position brings the run here, but the check then answers with its usage line and
        // code 1.
        const auto [line, code] = checkSelfUpdateSignature(arguments);
        writeAllTo(code == 0 ? STDOUT_FILENO : STDERR_FILENO, line);
        return code;
    }
    std::pair<QByteArray, int> result;
    if (after.contains(checkUpdateOutputSwitch)) {
        result = checkUpdateOutput(arguments);
    } else if (after.contains(checkRecoveryResourcesSwitch)) {
        // Where the program runs from is known to the core application object, which needs no
        // display and reads no preference.
        const QCoreApplication core(argc, argv);
        result = checkRecoveryResources();
    } else {
        return std::nullopt;
    }
    // Both JSON checks write to standard output even when they fail; the "ok" field and the exit
    // code tell the outcome.
    writeAllTo(STDOUT_FILENO, result.first);
    return result.second;
}

std::pair<QByteArray, int> DiagnosticModes::checkSelfUpdateSignature(const QStringList &arguments)
{
    try {
        // Three arguments are the program path, the switch and the bundle.
        if (arguments.size() != 3 || arguments.at(1) != checkSignatureSwitch)
            throw QuillmereSelfUpdater::UpdateError(QStringLiteral("Usage: --check-self-update-signature <Quillmere.app>"));
        // Returning at all means success here, as the only failure this function reports is a
        // thrown UpdateError.
        QuillmereSelfUpdater::verifySignature(QFileInfo(arguments.at(2)).absoluteFilePath(), true);
    } catch (const QuillmereSelfUpdater::UpdateError &error) {
        return {error.message().toUtf8() + '\n', 1};
    }
    return {QByteArrayLiteral("PASS production self-update signature and Gatekeeper verification\n"), 0};
}

std::pair<QByteArray, int> DiagnosticModes::checkUpdateOutput(const QStringList &arguments)
{
    // "gatewayVerified" stays false whatever the file holds: this check only reads text and asks
    // no gateway.
    QJsonObject result{{QStringLiteral("ok"), false}, {QStringLiteral("gatewayVerified"), false}};
    try {
        if (arguments.size() != 3 || arguments.at(1) != checkUpdateOutputSwitch)
            throw MaintenanceError(QStringLiteral("Usage: --check-update-output <diagnostic-file>"));
        const std::optional<QJsonObject> envelope = OpenClawUpdateResult::envelope(diagnosticText(arguments.at(2)));
        if (!envelope)
            throw MaintenanceError(noUpdateResultMessage);
        result.insert(QStringLiteral("ok"), true);
        // Copied only when present, so a field the envelope lacks is left out of the result too.
        if (envelope->contains(QLatin1String("status")))
            result.insert(QStringLiteral("updateStatus"), envelope->value(QLatin1String("status")));
        if (envelope->contains(QLatin1String("mode")))
            result.insert(QStringLiteral("mode"), envelope->value(QLatin1String("mode")));
        const std::optional<QString> pluginFailure = OpenClawUpdateResult::pluginFailure(*envelope);
        // A plugin failure is advisory when either structural test accepts the envelope. It then
        // sets "requiresAdvisoryVerification"; when neither accepts it, "pluginRepairPending" is
        // set instead. The two are never true together, and without a plugin failure both are
        // false, as is "needsPluginApproval".
        const bool advisory = pluginFailure
            && (OpenClawUpdateResult::isStructurallyCompletedPackageUpgrade(*envelope, true)
                || OpenClawUpdateResult::isStructurallyAdvisoryFinalization(*envelope, 0));
        result.insert(QStringLiteral("requiresAdvisoryVerification"), advisory);
        result.insert(QStringLiteral("pluginRepairPending"), pluginFailure.has_value() && !advisory);
        result.insert(QStringLiteral("needsPluginApproval"),
                      pluginFailure.has_value() && OpenClawUpdateResult::needsPluginApproval(*pluginFailure));
    } catch (const MaintenanceError &error) {
        result.insert(QStringLiteral("error"), error.message());
    }
    // The exit code is read back from the result, so the printed "ok" and the code can't disagree.
    const bool ok = result.value(QLatin1String("ok")).toBool();
    return {jsonLine(result), ok ? 0 : 1};
}

std::pair<QByteArray, int> DiagnosticModes::checkRecoveryResources()
{
    // An unreadable property list becomes an empty map, so version and build both read "unknown"
    // and the check still goes on.
    const QVariantMap info = platform::PropertyList::readFile(platform::AppBundle::infoPlistPath()).value_or(QVariant()).toMap();
    // Filled in before the try block, so the version and build are printed even when the check
    // fails.
    QJsonObject result{{QStringLiteral("version"), bundleInfoValue(info, QStringLiteral("CFBundleShortVersionString"))},
                       {QStringLiteral("build"), bundleInfoValue(info, QStringLiteral("CFBundleVersion"))},
                       {QStringLiteral("ok"), false}};
    try {
        const platform::AppBundle::Location bundle = platform::AppBundle::main();
        // The case doesn't matter: a folder ending in ".APP" passes, one without the suffix is
        // refused.
        if (QFileInfo(bundle.bundle).suffix().compare(QLatin1String("app"), Qt::CaseInsensitive) != 0)
            throw MaintenanceError(QStringLiteral("Run this diagnostic from a packaged Quillmere.app."));
        result.insert(QStringLiteral("resource"), OpenClawRecoveryResources::migrationHelper(bundle));
        result.insert(QStringLiteral("ok"), true);
    } catch (const MaintenanceError &error) {
        result.insert(QStringLiteral("error"), error.message());
    }
    const bool ok = result.value(QLatin1String("ok")).toBool();
    return {jsonLine(result), ok ? 0 : 1};
}

QByteArray DiagnosticModes::jsonLine(const QJsonObject &object)
{
    // QJsonObject keeps its keys sorted; a "/" can only stand inside a string, so escaping every one
    // gives the "\/" of the system's JSON writer.
    QByteArray json = QJsonDocument(object).toJson(QJsonDocument::Compact);
    // {"resource":"/a/b"} becomes {"resource":"\/a\/b"}, which a JSON reader takes as the same
    // value.
    json.replace('/', "\\/");
    return json + '\n';
}
