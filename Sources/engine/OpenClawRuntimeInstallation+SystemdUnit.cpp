// Reading a gateway service that OpenClaw installed as a systemd user unit. The unit is turned into
// the same definition a LaunchAgent gives (label, program arguments, variables), so one set of rules
// decides what runtime it launches.

#include "engine/OpenClawRuntimeInstallation.h"

#include "engine/OpenClawRuntimeInstallation+Internal.h"
#include "maintenance/MaintenanceError.h"
#include "platform/FileSystem.h"
#include "platform/GatewayServiceManager.h"

#include <QtCore/QFileInfo>
#include <QtCore/QStringDecoder>

using namespace openclaw_runtime;

namespace {

constexpr qint64 systemdUnitFileLimit = 1024 * 1024;

[[noreturn]] void refuseSystemdUnit()
{
    throw MaintenanceError(
        QStringLiteral("The Gateway service has an unsupported launch command. Its files were left unchanged."));
}

// The file as UTF-8 text; a missing or unreadable file fails with the system's words.
QString readSystemdText(const QString &path)
{
    QString reason;
    const auto bytes = platform::FileSystem::readRegularFile(path, systemdUnitFileLimit, &reason);
    if (!bytes)
        throw MaintenanceError(QStringLiteral("%1: %2").arg(path, reason));
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text = decoder.decode(*bytes);
    if (decoder.hasError())
        throw MaintenanceError(QStringLiteral("%1: The file is not valid UTF-8 text").arg(path));
    return text;
}

// Lines as systemd reads them: a line ending in a backslash continues on the next, and comment
// lines ("#", ";") are dropped.
QStringList systemdLogicalLines(const QString &text)
{
    QStringList lines;
    QString pending;
    for (const QString &physical : text.split(QLatin1Char('\n'))) {
        QString line = physical;
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        const QString trimmed = line.trimmed();
        if (pending.isEmpty() && (trimmed.startsWith(QLatin1Char('#')) || trimmed.startsWith(QLatin1Char(';'))))
            continue;
        qsizetype backslashes = 0;
        while (backslashes < line.size() && line.at(line.size() - 1 - backslashes) == QLatin1Char('\\'))
            ++backslashes;
        if (backslashes % 2 == 1) {
            pending += line.chopped(1) + QLatin1Char(' ');
            continue;
        }
        lines.append(pending + line);
        pending.clear();
    }
    if (!pending.isEmpty())
        lines.append(pending);
    return lines;
}

// "%%" and "%h" (the home folder), the only specifiers OpenClaw writes; others stay as written.
QString expandSpecifiers(const QString &text, const QString &home)
{
    QString result;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('%') && i + 1 < text.size()) {
            const QChar next = text.at(i + 1);
            if (next == QLatin1Char('%') || next == QLatin1Char('h')) {
                result += next == QLatin1Char('%') ? QStringLiteral("%") : home;
                ++i;
                continue;
            }
        }
        result += text.at(i);
    }
    return result;
}

QChar unescapedCharacter(QChar escaped)
{
    switch (escaped.unicode()) {
    case u'n': return QLatin1Char('\n');
    case u't': return QLatin1Char('\t');
    case u'r': return QLatin1Char('\r');
    case u's': return QLatin1Char(' ');
    default: return escaped;
    }
}

// Words of a command or assignment line: blanks separate them, double or single quotes group them,
// and a backslash escapes the next character. Specifiers are expanded in each word after the split,
// so a home folder with blanks stays one word.
QStringList systemdWords(const QString &text, const QString &home = {})
{
    QStringList words;
    QString word;
    bool inWord = false;
    QChar quote;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\\') && i + 1 < text.size()) {
            word += unescapedCharacter(text.at(++i));
            inWord = true;
        } else if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                word += c;
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            quote = c;
            inWord = true;
        } else if (c.isSpace()) {
            if (inWord)
                words.append(std::exchange(word, {}));
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord)
        words.append(word);
    if (!home.isEmpty()) {
        for (QString &each : words)
            each = expandSpecifiers(each, home);
    }
    return words;
}

void assignVariable(const QString &assignment, platform::Environment &environment)
{
    const qsizetype equals = assignment.indexOf(QLatin1Char('='));
    if (equals > 0)
        environment.insert(assignment.left(equals).trimmed(), assignment.mid(equals + 1));
}

// An environment file: KEY=value lines, a value optionally in double quotes (with backslash
// escapes, as OpenClaw writes values holding blanks or quotes) or single quotes (literal).
void applySystemdEnvironmentFile(const QString &text, platform::Environment &environment)
{
    for (const QString &line : systemdLogicalLines(text)) {
        const QString trimmed = line.trimmed();
        const qsizetype equals = trimmed.indexOf(QLatin1Char('='));
        if (trimmed.isEmpty() || equals <= 0)
            continue;
        const QString key = trimmed.left(equals).trimmed();
        const QString raw = trimmed.mid(equals + 1).trimmed();
        const QStringList words = systemdWords(raw);
        const bool quoted = raw.startsWith(QLatin1Char('"')) || raw.startsWith(QLatin1Char('\''));
        environment.insert(key, quoted ? words.join(QLatin1Char(' ')) : raw);
    }
}

} // namespace

OpenClawRuntimeInstallation OpenClawRuntimeInstallation::parseSystemdService(const QString &unitPath,
                                                                          const QString &home)
{
    const QString path = absolutePath(unitPath);
    const auto label = platform::GatewayServiceManager::labelOfDefinitionFile(
        platform::GatewayServiceManagerKind::Systemd, QFileInfo(path).fileName());
    if (!label)
        refuseSystemdUnit();

    std::optional<QString> execStart;
    platform::Environment inlineVariables;
    QList<QPair<QString, bool>> environmentFiles; // path, optional
    bool inService = false;
    for (const QString &line : systemdLogicalLines(readSystemdText(path))) {
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'))) {
            inService = trimmed == QLatin1String("[Service]");
            continue;
        }
        const qsizetype equals = trimmed.indexOf(QLatin1Char('='));
        if (!inService || equals <= 0)
            continue;
        const QString key = trimmed.left(equals).trimmed();
        const QString value = trimmed.mid(equals + 1).trimmed();
        if (key == QLatin1String("ExecStart")) {
            // An empty assignment resets the list; a simple service runs the last command.
            execStart = value.isEmpty() ? std::nullopt : std::optional<QString>(value);
        } else if (key == QLatin1String("Environment")) {
            for (const QString &assignment : systemdWords(value, home))
                assignVariable(assignment, inlineVariables);
        } else if (key == QLatin1String("EnvironmentFile") && !value.isEmpty()) {
            // The whole value is one path (it may hold blanks); "-" makes the file optional.
            const bool optional = value.startsWith(QLatin1Char('-'));
            environmentFiles.append({expandSpecifiers(optional ? value.mid(1) : value, home), optional});
        }
    }
    if (!execStart)
        refuseSystemdUnit();

    ServiceDefinition definition;
    definition.label = *label;
    definition.home = home;
    definition.environment = inlineVariables;
    // Variables from the files win over Environment= lines, as systemd applies them.
    for (const auto &[file, optional] : std::as_const(environmentFiles)) {
        if (!file.startsWith(QLatin1Char('/')))
            refuseSystemdUnit();
        if (optional && !QFileInfo::exists(file))
            continue;
        applySystemdEnvironmentFile(readSystemdText(file), definition.environment);
    }

    // Command prefixes: "-" (failure ignored), ":", "+", "!", "!!" change nothing we read; "@"
    // gives argv[0] separately, so the word after the program is dropped.
    QString command = *execStart;
    bool separateArgumentZero = false;
    while (!command.isEmpty() && QStringLiteral("-@:+!").contains(command.front())) {
        separateArgumentZero = separateArgumentZero || command.front() == QLatin1Char('@');
        command.remove(0, 1);
    }
    definition.programArguments = systemdWords(command, home);
    if (separateArgumentZero && definition.programArguments.size() > 1)
        definition.programArguments.removeAt(1);
    return installationFromDefinition(definition);
}
