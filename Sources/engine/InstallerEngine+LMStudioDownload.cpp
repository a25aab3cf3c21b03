// Downloading a model into LM Studio with its progress streamed line by line.
#include "engine/InstallerEngine.h"

#include "engine/OutputLineSplitter.h"
#include "models/LocalModelCatalogService.h"
#include "platform/ChildProcess.h"
#include "platform/ShellQuote.h"

using platform::ChildProcess;

StepResult InstallerEngine::installModelStreaming(const QString &query, const Progress &onLine) const
{
    if (!LocalModelCatalogService::isValidSlugPath(query, true))
        return StepResult::fail(QStringLiteral("The LM Studio model query is invalid and was not executed"));
    if (hasModelInstalled(query))
        return StepResult::skip(QStringLiteral("Model already installed"));

    // Without an `lms` no shell is started; the user reads what the shell would have said.
    const QString lms = lmsCommandPath();
    if (lms.isEmpty())
        return StepResult::fail(QStringLiteral("zsh:1: command not found: lms"));
    ChildProcess child;
    const QString command = lms + QStringLiteral(" get ") + platform::shellQuote(query) + QStringLiteral(" --gguf -y");
    if (const auto failed = startLoginShell(child, shellPathPrefix(), command, ChildProcess::Errors::Merged)) {
        // The runner's text is the command line, then the system's reason.
        return StepResult::fail(QStringLiteral("Failed to start model install: ") + failed->output.section(QLatin1Char('\n'), 1));
    }

    // Lines are cut as bytes and decoded whole, so a character split across chunks survives.
    OutputLineSplitter lines([&onLine](const QByteArray &bytes) {
        const QString line = ChildProcess::decode(bytes).trimmed();
        if (!line.isEmpty() && onLine)
            onLine(line);
    });
    ChildProcess::CollectOptions options;
    options.onOutput = [&lines](const QByteArray &chunk) { lines.append(chunk); };
    const ChildProcess::Collected collected = child.collect(options);
    lines.finish();

    if (collected.exitStatus == 0)
        return StepResult::ok(QStringLiteral("Model installed in LM Studio"));
    return StepResult::fail(ChildProcess::decode(collected.output).trimmed());
}
