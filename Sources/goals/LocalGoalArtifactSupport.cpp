/*
 * Decides where a local model's file may go and how long it may be, and turns LM Studio's answer
 * into that file on disk. The steps share no changing state and pass on plain values: a resolved
 * path, a token budget, the text and counts from the JSON, the file cut out of that text, and
 * finally the written file. The write step checks neither workspace nor extension, so it has to be
 * given a path that the destination check returned. It also expects content that has already been
 * cut out and checked for completeness.
 */
#include "goals/LocalGoalArtifactSupport.h"

#include "goals/GoalExecutionPlan.h"
#include "goals/GoalOutputVerifier.h"
#include "platform/FileSystem.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <algorithm>
#include <cmath>

LocalGoalArtifactError::LocalGoalArtifactError(Kind kind, QString message)
    : m_kind(kind)
    , m_message(std::move(message))
{
}

QString LocalGoalArtifactError::message() const
{
    // This kind has one fixed text and ignores any message given to the constructor, so it can be
    // thrown with the kind alone.
    if (m_kind == Kind::unsupportedDestination)
        return QStringLiteral("The approved output must be one supported file inside the workspace attached to this "
                              "OpenClaw Goal.");
    return m_message;
}

namespace {

// The path standardised, with the links of its longest existing part resolved: a file that does
// not exist yet is judged by the real folder it would land in.
QString localArtifactRealPath(const QString &path)
{
    QString existing = QDir::cleanPath(path);
    QStringList missing;
    while (true) {
        if (const std::optional<QString> real = platform::FileSystem::realPath(existing)) {
            QString result = *real;
            // The missing names were collected from the end backwards, so they are put back in
            // reverse. If /w/link points to /data and new does not exist, /w/link/new/a.md
            // collects "a.md", "new", resolves /w/link to /data and gives /data/new/a.md.
            for (auto part = missing.crbegin(); part != missing.crend(); ++part)
                result = QDir::cleanPath(result + u'/' + *part);
            return result;
        }
        const QFileInfo info(existing);
        const QString parent = info.path();
        // The parent of a root is the root itself; without this test a path with no resolvable
        // part would loop forever.
        if (parent == existing)
            return QDir::cleanPath(path);
        missing.append(info.fileName());
        existing = parent;
    }
}

// Text collection over any JSON value, as a list of texts: a string, an array's texts in order,
// an object's `text` or else the texts of its `content`.
QStringList localArtifactTexts(const QJsonValue &value)
{
    if (value.isString())
        return {value.toString()};
    QStringList texts;
    if (value.isArray()) {
        for (const QJsonValue &each : value.toArray())
            texts += localArtifactTexts(each);
    } else if (value.isObject()) {
        const QJsonObject object = value.toObject();
        // A direct text wins and ends the search, so an object that also has content does not add
        // its text twice. Numbers, booleans and null add nothing.
        if (object.value(QLatin1String("text")).isString())
            return {object.value(QLatin1String("text")).toString()};
        texts = localArtifactTexts(object.value(QLatin1String("content")));
    }
    return texts;
}

// A missing section reads as an empty object and a value that is no number gives none, so callers
// can chain fallbacks with value_or. Fractions are cut off.
std::optional<qint64> localArtifactCount(const QJsonObject &object, const char *outer, const char *inner)
{
    const QJsonValue value = object.value(QLatin1String(outer)).toObject().value(QLatin1String(inner));
    if (!value.isDouble())
        return std::nullopt;
    return static_cast<qint64>(value.toDouble());
}

// Strips the language tag that follows an opening fence: "python\nprint(1)\n" gives "print(1)".
QString localArtifactCleanBlock(const QString &block)
{
    const qsizetype lineEnd = block.indexOf(u'\n');
    if (lineEnd >= 0) {
        const QString tag = block.left(lineEnd).trimmed().toLower();
        // A first line counts as a tag only when it is at most 16 characters and has no '<' or
        // '{', so blocks opening with "<svg>" or "{" keep that line. After a bare fence the first
        // line is empty and is dropped without loss.
        if (tag.size() <= 16 && !tag.contains(u'<') && !tag.contains(u'{'))
            return block.mid(lineEnd + 1).trimmed();
    }
    return block.trimmed();
}

// The files the agent itself lives by (its instructions, identity, user notes and memory), kept
// at the root of its workspace, and its memory folder and hidden folders below: generated output
// never lands there.
bool localArtifactIsWorkspaceOwn(const QString &relative)
{
    static const QStringList own{QStringLiteral("agents.md"),   QStringLiteral("bootstrap.md"),
                                 QStringLiteral("heartbeat.md"), QStringLiteral("identity.md"),
                                 QStringLiteral("memory.md"),    QStringLiteral("soul.md"),
                                 QStringLiteral("tools.md"),     QStringLiteral("user.md")};
    const QStringList parts = relative.split(u'/', Qt::SkipEmptyParts);
    if (parts.size() == 1 && own.contains(parts.first().toLower()))
        return true;
    // Only a top-level folder of this name is reserved: memory/day.md is refused,
    // notes/memory/day.md is not.
    if (parts.size() > 1 && parts.first().toLower() == QLatin1String("memory"))
        return true;
    // The file name is tested along with the folders, so both .cache/a.txt and notes/.draft.md are
    // refused.
    return std::any_of(parts.cbegin(), parts.cend(), [](const QString &part) { return part.startsWith(u'.'); });
}

// Read limit for the old file that write copies aside. When the old content cannot be read, write
// gives up and does not replace the file.
constexpr qint64 localArtifactLargestKept = qint64(512) * 1024 * 1024;

// A free name beside `path` for the file it replaces: <name>.previous, then <name>.previous-2, …
QString localArtifactPreviousName(const QString &path)
{
    QString candidate = path + QStringLiteral(".previous");
    // exists() follows links and is false for a dangling one, so the link test is needed to count
    // that name as taken as well.
    for (int number = 2; QFileInfo::exists(candidate) || QFileInfo(candidate).isSymLink(); ++number)
        candidate = path + QStringLiteral(".previous-") + QString::number(number);
    return candidate;
}

} // namespace

bool LocalGoalArtifactSupport::isSupportedExtension(const QString &extension)
{
    // Takes the extension without its dot, in any letter case. A file without an extension gives
    // an empty string, which is not in the list.
    static const QStringList supported{
        QStringLiteral("css"),  QStringLiteral("csv"), QStringLiteral("html"), QStringLiteral("htm"),
        QStringLiteral("js"),   QStringLiteral("json"), QStringLiteral("md"),  QStringLiteral("py"),
        QStringLiteral("sh"),   QStringLiteral("svg"), QStringLiteral("swift"), QStringLiteral("txt"),
        QStringLiteral("xml"),  QStringLiteral("yaml"), QStringLiteral("yml")};
    return supported.contains(extension.toLower());
}

std::optional<QString> LocalGoalArtifactSupport::destination(const GoalExecutionPlan &plan, const QString &homeDirectory)
{
    const std::optional<QString> local = GoalOutputVerifier::resolvedLocalPath(plan.output.location);
    if (!local)
        return std::nullopt;
    // Both paths are resolved in the same way before they are compared; otherwise a link inside
    // the workspace could lead out of it, or a workspace reached through a link would not match
    // its own files.
    const QString target = localArtifactRealPath(*local);
    const QString workspace = localArtifactRealPath(
        plan.nativeWorkspacePath && !plan.nativeWorkspacePath->isEmpty()
            ? *plan.nativeWorkspacePath
            : homeDirectory + QStringLiteral("/.openclaw/workspace"));
    // The closing slash makes the prefix end at a folder boundary: with workspace /w/goal,
    // /w/goal2/a.md does not match. The workspace folder itself fails too, and the size test
    // covers the case where both are the root.
    const QString inside = workspace.endsWith(u'/') ? workspace : workspace + u'/';
    if (!target.startsWith(inside) || target.size() == inside.size())
        return std::nullopt;
    if (localArtifactIsWorkspaceOwn(target.mid(inside.size())))
        return std::nullopt;
    // Judges the resolved target, so a link named notes.md that leads to a file of another type is
    // refused.
    if (!isSupportedExtension(QFileInfo(target).suffix()))
        return std::nullopt;
    return target;
}

// Example with 8000 characters and a context of 8192: the prompt counts as 2000 tokens, the
// reserve is 768, 5424 remain, two fifths of the context are 3276, and 3276 is the result. With a
// context of 32768 two fifths are 13107, so the cap of 12000 applies.
qint64 LocalGoalArtifactSupport::outputTokenBudget(const QString &prompt, qint64 contextTokens)
{
    // An estimate of four characters to a token, rounded up, and at least 1 for an empty prompt.
    const qint64 promptTokens = std::max<qint64>((prompt.size() + 3) / 4, 1);
    const qint64 context = std::max<qint64>(contextTokens, 4096);
    const qint64 reserve = std::max<qint64>(context / 16, 768);
    const qint64 available = context - promptTokens - reserve;
    // At the smallest context, 4096, with 768 in reserve, a prompt of up to 2304 tokens, or 9216
    // characters, still passes; one character more leaves 1023 and throws.
    if (available < 1024)
        throw LocalGoalArtifactError(LocalGoalArtifactError::Kind::contextBudget,
                                     QStringLiteral("The approved plan itself is too large for the loaded "
                                                    "local context. Shorten the Goal or reload the model with a larger "
                                                    "context window."));
    // The result is at least 1024, since the check above ensures that much is available and two
    // fifths of the smallest context are 1638.
    return std::min({available, context * 2 / 5, qint64(12000)});
}

LocalGoalArtifactGeneration LocalGoalArtifactSupport::parseResponse(const QByteArray &body)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        throw LocalGoalArtifactError(LocalGoalArtifactError::Kind::invalidResponse,
                                     QStringLiteral("LM Studio returned an unreadable response."));
    const QJsonObject answer = document.object();

    QString content;
    const QJsonValue output = answer.value(QLatin1String("output"));
    if (output.isArray()) {
        QStringList parts;
        bool allObjects = true;
        // One item that is not an object discards the whole list; content then stays empty and the
        // choices below are tried.
        for (const QJsonValue &item : output.toArray())
            allObjects = allObjects && item.isObject();
        if (allObjects) {
            for (const QJsonValue &item : output.toArray()) {
                const QJsonObject object = item.toObject();
                if (object.value(QLatin1String("type")) == QLatin1String("message")
                    || object.contains(QLatin1String("content")))
                    parts += localArtifactTexts(object.value(QLatin1String("content")));
            }
        }
        content = parts.join(u'\n');
    }
    // Falls back to the chat-completions shape, where the text is in the message of the first
    // choice; further choices are ignored. Whitespace alone counts as no text.
    if (content.trimmed().isEmpty()) {
        const QJsonArray choices = answer.value(QLatin1String("choices")).toArray();
        if (!choices.isEmpty() && choices.first().isObject()) {
            const QJsonValue message = choices.first().toObject().value(QLatin1String("message"));
            if (message.isObject())
                content = localArtifactTexts(message.toObject().value(QLatin1String("content"))).join(u'\n');
        }
    }
    if (content.trimmed().isEmpty()) {
        // With no text in either shape, the server's own error message is preferred, since it
        // tells the user more than the general sentence.
        const QJsonValue message = answer.value(QLatin1String("error")).toObject().value(QLatin1String("message"));
        throw LocalGoalArtifactError(LocalGoalArtifactError::Kind::invalidResponse,
                                     message.isString()
                                         ? message.toString()
                                         : QStringLiteral("LM Studio finished without returning file content."));
    }

    LocalGoalArtifactGeneration generation;
    // Kept exactly as received; trimming served only the emptiness tests, and artifactContent does
    // the cutting.
    generation.content = content;
    // The first count present wins, even when it is 0. An answer with only a usage section of 120
    // prompt and 40 completion tokens gives 120 and 40.
    generation.inputTokens = localArtifactCount(answer, "stats", "input_tokens")
                                 .value_or(localArtifactCount(answer, "usage", "prompt_tokens").value_or(0));
    generation.outputTokens = localArtifactCount(answer, "stats", "output_tokens")
                                  .value_or(localArtifactCount(answer, "stats", "total_output_tokens")
                                                .value_or(localArtifactCount(answer, "usage", "completion_tokens")
                                                              .value_or(0)));
    return generation;
}

QString LocalGoalArtifactSupport::artifactContent(const QString &generated, const QString &pathExtension)
{
    const QString trimmed = generated.trimmed();
    QString content = trimmed;
    const QStringList pieces = trimmed.split(QStringLiteral("```"));
    // Splitting at fences puts the fenced text at the odd positions: "Here:```html\nX\n```Done"
    // gives three pieces with the block at index 1. A single fence gives two pieces, and the text
    // is then left whole.
    if (pieces.size() > 2) {
        QString longest;
        for (qsizetype index = 1; index < pieces.size(); index += 2) {
            const QString block = localArtifactCleanBlock(pieces.at(index));
            // With several blocks the longest is taken as the file; on a tie the first one stays.
            // If all are empty, the trimmed text is used.
            if (block.size() > longest.size())
                longest = block;
        }
        if (!longest.isEmpty())
            content = longest;
    }

    const QString extension = pathExtension.toLower();
    if (extension == QLatin1String("html") || extension == QLatin1String("htm")) {
        // Drops any chatter before the document. The html tag is searched only when there is no
        // doctype, so a doctype in front of it is not cut away.
        qsizetype start = content.indexOf(QLatin1String("<!doctype html"), 0, Qt::CaseInsensitive);
        if (start < 0)
            start = content.indexOf(QLatin1String("<html"), 0, Qt::CaseInsensitive);
        if (start > 0)
            content = content.mid(start);
        const QString lowered = content.toLower();
        // A reply cut off at the token limit typically lacks the closing tag, so requiring it
        // keeps half a page from replacing a file.
        if (!(lowered.contains(QLatin1String("<!doctype html")) || lowered.contains(QLatin1String("<html")))
            || !lowered.contains(QLatin1String("</html>")))
            throw LocalGoalArtifactError(LocalGoalArtifactError::Kind::invalidArtifact,
                                         QStringLiteral("The local model returned incomplete HTML, so Quillmere did "
                                                        "not publish a partial file."));
    }
    if (content.isEmpty())
        throw LocalGoalArtifactError(LocalGoalArtifactError::Kind::invalidArtifact,
                                     QStringLiteral("The local model returned an empty artifact."));
    // Adds a final newline only when there is none, after the emptiness check, so that a lone
    // newline cannot pass for content.
    if (!content.endsWith(u'\n'))
        content += u'\n';
    return content;
}

std::optional<QString> LocalGoalArtifactSupport::write(const QString &content, const QString &destination)
{
    QString error;
    const QString parent = QFileInfo(destination).path();
    // A folder of the user's documents, as readable as the file.
    if (!platform::FileSystem::makeDirectory(parent, 0755))
        throw LocalGoalArtifactError(LocalGoalArtifactError::Kind::fileSystem,
                                     QStringLiteral("Could not create the folder ") + parent + u'.');
    // Qt would write a replacement character for an unpaired surrogate; the file is refused instead.
    if (!content.isValidUtf16())
        throw LocalGoalArtifactError(LocalGoalArtifactError::Kind::invalidArtifact,
                                     QStringLiteral("The generated artifact could not be encoded as UTF-8."));
    // A file the user opens and shares, not a secret: readable like any other document they make.
    mode_t mode = 0644;
    std::optional<QString> previous;
    if (const auto existing = platform::FileSystem::linkStatus(destination)) {
        // The model wrote without seeing what was there: the old file stays beside the new one,
        // and the new one keeps its permissions (an executable script, a private note).
        if (!existing->isRegularFile)
            throw LocalGoalArtifactError(LocalGoalArtifactError::Kind::fileSystem,
                                         destination + QStringLiteral(" is not a regular file; nothing was written."));
        const std::optional<QByteArray> before =
            platform::FileSystem::readRegularFile(destination, localArtifactLargestKept, &error);
        const QString copy = localArtifactPreviousName(destination);
        // The copy is made before the destination is replaced, so a failure here leaves the old
        // file in place under its own name. When the read failed, no copy is attempted.
        if (!before || !platform::FileSystem::createFile(copy, *before, existing->mode, &error))
            throw LocalGoalArtifactError(LocalGoalArtifactError::Kind::fileSystem,
                                         QStringLiteral("Could not keep a copy of ") + destination
                                             + QStringLiteral(" (") + error + QStringLiteral("); nothing was written."));
        mode = existing->mode;
        previous = copy;
    }
    // The mode is 0644 for a new file and the old file's mode otherwise. The conversion loses
    // nothing, as unpaired surrogates were refused above.
    if (!platform::FileSystem::writeFileAtomically(destination, content.toUtf8(), mode, &error))
        throw LocalGoalArtifactError(LocalGoalArtifactError::Kind::fileSystem, error);
    return previous;
}
