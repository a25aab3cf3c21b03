/*
 * Parses the text of system tools into memory, swap and processor figures, and sorts a process
 * table into LM Studio, gateway and Node processes. Rows of `ps` are joined by process id with
 * their argument and owner lines; the resulting table, or one built from /proc, goes through
 * classification, and the resident sizes of each set are then added up. Classification first marks
 * processes by their own name and arguments, then spreads the LM Studio and gateway marks to
 * descendants. Nothing but compiled patterns is kept between calls. Input that cannot be read
 * yields zeros, an empty result or no value.
 */
#include "engine/SystemResourceMetrics.h"

#include <QtCore/QHash>
#include <QtCore/QRegularExpression>
#include <QtCore/QStringList>

#include <cmath>

namespace {

constexpr double bytesPerGiB = 1024.0 * 1024.0 * 1024.0;

const QRegularExpression &whitespaceRun()
{
    static const QRegularExpression pattern(QStringLiteral("\\s+"));
    return pattern;
}

// A whole text that reads as a plain decimal number: digits with at most one point.
std::optional<double> metricsDecimal(QStringView text)
{
    // The pattern is stricter than the conversion after it, which would also take signs and
    // exponents: "12", "12." and ".5" pass, while "-1", "1e3" and "1.2.3" do not.
    static const QRegularExpression pattern(QRegularExpression::anchoredPattern(QStringLiteral("\\d+(\\.\\d*)?|\\.\\d+")));
    if (!pattern.match(text).hasMatch())
        return std::nullopt;
    bool read = false;
    const double value = text.toDouble(&read);
    return read ? std::optional<double>(value) : std::nullopt;
}

// The four fields of a `ps -o pid=,ppid=,rss=,comm=` line: three separated by runs of blanks or
// tabs, then the rest of the line after the one blank that ends the third (a command keeps its
// own blanks).
std::optional<ProcessEntry> metricsPSRow(QStringView line)
{
    const auto isBlank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    QStringView fields[3];
    qsizetype at = 0;
    // Each pass skips the padding that right-aligns the numbers, then takes the text up to the
    // next blank. For "  501     1  2048 /Applications/LM Studio.app/x" the fields are 501, 1 and
    // 2048, and `at` is left on the blank before the path.
    for (QStringView &field : fields) {
        while (at < line.size() && isBlank(line[at]))
            ++at;
        const qsizetype start = at;
        while (at < line.size() && !isBlank(line[at]))
            ++at;
        field = line.sliced(start, at - start);
    }
    // Reaching the end here means that nothing follows the third field, so there is no command.
    // The check also keeps the slice below within the line.
    if (at >= line.size())
        return std::nullopt;
    const QStringView command = line.sliced(at + 1);
    if (fields[0].isEmpty() || fields[1].isEmpty() || fields[2].isEmpty() || command.isEmpty())
        return std::nullopt;

    bool pidRead = false, parentRead = false, rssRead = false;
    ProcessEntry entry;
    entry.pid = fields[0].toLongLong(&pidRead);
    entry.parent = fields[1].toLongLong(&parentRead);
    entry.rssKiB = fields[2].toLongLong(&rssRead);
    // A parent of 0 is accepted, as the first processes have one, but a process id of 0 is not.
    if (!pidRead || !parentRead || !rssRead || entry.pid <= 0 || entry.rssKiB < 0)
        return std::nullopt;
    entry.command = command.toString();
    return entry;
}

// "<pid> <rest>" lines: process id to the rest of the line.
QHash<qint64, QString> metricsPidLines(const QString &text)
{
    QHash<qint64, QString> lines;
    for (QStringView line : QStringView(text).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        qsizetype at = 0;
        while (at < line.size() && line[at].isSpace())
            ++at;
        const qsizetype start = at;
        while (at < line.size() && !line[at].isSpace())
            ++at;
        // A line that ends with its id has no rest to store and is skipped. Padding beyond the
        // first blank stays in the stored text, which is why the owner is trimmed before it is
        // converted. A repeated id keeps its last line.
        if (at >= line.size())
            continue;
        bool read = false;
        const qint64 pid = line.sliced(start, at - start).toLongLong(&read);
        if (read)
            lines.insert(pid, line.sliced(at + 1).toString());
    }
    return lines;
}

// Lower case makes the name comparisons in the classification independent of case. A text without
// a slash is returned whole.
QString metricsLastComponent(const QString &path)
{
    return path.section(QLatin1Char('/'), -1).toLower();
}

// Adds to `set` every process whose parent is in it, down to the last generation.
void addDescendants(QSet<qint64> &set, const QHash<qint64, QList<qint64>> &children)
{
    // The work list starts as a copy because `set` grows during the walk. A child is queued just
    // when it is new to the set, so each process is expanded once and the loop ends even if the
    // parent links form a cycle.
    QList<qint64> queue(set.cbegin(), set.cend());
    while (!queue.isEmpty()) {
        const qint64 pid = queue.takeLast();
        const auto found = children.constFind(pid);
        if (found == children.cend())
            continue;
        for (qint64 child : *found) {
            if (!set.contains(child)) {
                set.insert(child);
                queue.append(child);
            }
        }
    }
}

// Whether the words after an OpenClaw entry (its script, or a program named for it) run the
// gateway itself: `gateway` alone, `gateway run …`, or `gateway` followed by options (the form a
// service starts, `gateway --port 18789`). `gateway status`, `gateway call …` and every other
// command are the command line's own runs, the user's or ours, and are not the gateway.
bool metricsRunsGateway(const QStringList &words)
{
    static const QStringList rootOptionsWithValue = {QStringLiteral("--profile"), QStringLiteral("--log-level"),
                                                     QStringLiteral("--container")};
    // Skips the options before the subcommand, two words for those with a separate value. In
    // "--profile work gateway --port 18789" the position goes from 0 to 2, finds "gateway", and
    // the option after it makes the answer true. The form "--profile=work" is a single word and
    // moves by one.
    qsizetype at = 0;
    while (at < words.size() && words[at].startsWith(QLatin1Char('-')))
        at += rootOptionsWithValue.contains(words[at]) ? 2 : 1;
    // The position can pass the end by more than one when a value option is the last word, hence
    // the comparison with >=.
    if (at >= words.size() || words[at] != QLatin1String("gateway"))
        return false;
    // Past the end this yields an empty string, which is how a bare `gateway` is recognized.
    const QString next = words.value(at + 1);
    return next.isEmpty() || next == QLatin1String("run") || next.startsWith(QLatin1Char('-'));
}

// The words of an argument line after the first one equal to `word` (past the program itself).
QStringList metricsWordsAfter(const QStringList &words, const QString &word)
{
    for (qsizetype i = 1; i < words.size(); ++i) {
        if (words[i] == word)
            return words.mid(i + 1);
    }
    return {};
}

qint64 megabytesOf(const ProcessTable &table, const QSet<qint64> &set)
{
    qint64 kib = 0;
    QSet<qint64> counted;
    // A process listed twice in the table is counted once. Sizes are added in KiB and divided at
    // the end, so rounding down happens once: two processes of 600 KiB give 1, where dividing each
    // first would give 0.
    for (const ProcessEntry &entry : table) {
        if (set.contains(entry.pid) && !counted.contains(entry.pid)) {
            counted.insert(entry.pid);
            kib += entry.rssKiB;
        }
    }
    return kib / 1024;
}

} // namespace

SystemResourceMetrics::Memory SystemResourceMetrics::memory(const QString &vmStat, quint64 totalBytes)
{
    static const QRegularExpression lineBreak(QStringLiteral("\\r\\n|\\r|\\n"));
    if (vmStat.isEmpty())
        return {};
    const QStringList lines = vmStat.split(lineBreak);

    // The first line of `vm_stat` states the page size, as in "(page size of 16384 bytes)"; its
    // first run of digits is taken. Without a page size the counters cannot be turned into bytes.
    double pageSize = 0;
    static const QRegularExpression nonDigits(QStringLiteral("[^0-9]"));
    for (const QString &piece : lines.first().split(nonDigits, Qt::SkipEmptyParts)) {
        if (const auto number = metricsDecimal(piece)) {
            pageSize = *number;
            break;
        }
    }
    if (pageSize <= 0)
        return {};

    QHash<QString, double> counters;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(QLatin1Char(':'));
        if (colon <= 0 || colon == lines[i].size() - 1)
            continue;
        QString name = lines[i].left(colon);
        QString value = lines[i].mid(colon + 1).trimmed();
        // `vm_stat` ends its values with a period, which is removed before the number is read.
        while (value.startsWith(QLatin1Char('.')))
            value.remove(0, 1);
        while (value.endsWith(QLatin1Char('.')))
            value.chop(1);
        const auto number = metricsDecimal(value);
        if (!number)
            continue;
        // Some labels are printed in quotes. Removing them stores each counter under its plain
        // name, the form used in the lookups below.
        while (name.startsWith(QLatin1Char('"')))
            name.remove(0, 1);
        while (name.endsWith(QLatin1Char('"')))
            name.chop(1);
        counters.insert(name, *number);
    }

    const QString purgeable = QStringLiteral("Pages purgeable");
    const QString fileBacked = QStringLiteral("File-backed pages");
    const QString free = QStringLiteral("Pages free");
    // All three counters are required, since treating a missing one as 0 would understate the
    // available memory and overstate the used.
    if (totalBytes == 0 || !counters.contains(purgeable) || !counters.contains(fileBacked) || !counters.contains(free))
        return {};

    const double total = double(totalBytes);
    // Purgeable, file-backed and free pages count as available because the system can hand them
    // out again. With 16384-byte pages and 65536 such pages that is 1 GiB, leaving 7 GiB used of
    // 8. The cap at the total keeps the used figure from going below 0.
    const double available = std::min(pageSize * (counters[purgeable] + (counters[fileBacked] + counters[free])), total);
    return {(total - available) / bytesPerGiB, available / bytesPerGiB};
}

ProcessTable SystemResourceMetrics::processTable(const QString &ps, const QString &arguments, const QString &owners)
{
    // The outputs come from separate runs of `ps`, so a process may be in one and not in another.
    // The rows of `ps` decide what enters the table; a process missing from the other two keeps
    // empty arguments or an unset owner.
    const QHash<qint64, QString> argumentLines = metricsPidLines(arguments);
    const QHash<qint64, QString> ownerLines = metricsPidLines(owners);
    ProcessTable table;
    for (QStringView line : QStringView(ps).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        auto entry = metricsPSRow(line);
        if (!entry)
            continue;
        entry->arguments = argumentLines.value(entry->pid);
        bool read = false;
        const uint owner = ownerLines.value(entry->pid).trimmed().toUInt(&read);
        if (read)
            entry->owner = owner;
        table.append(std::move(*entry));
    }
    return table;
}

SystemResourceMetrics::ProcessMemory SystemResourceMetrics::processMemory(const QString &ps, const QString &arguments)
{
    return processMemory(processTable(ps, arguments));
}

SystemResourceMetrics::ProcessMemory SystemResourceMetrics::processMemory(const ProcessTable &table)
{
    // No recorded gateways are passed here, so a process known by its title alone counts as the
    // gateway. The three figures can overlap, because a gateway run by Node is in both the gateway
    // and the Node set, and must not be added together.
    const ProcessSets sets = classify(table);
    return {megabytesOf(table, sets.lmStudio), megabytesOf(table, sets.gateway), megabytesOf(table, sets.node)};
}

SystemResourceMetrics::ProcessSets SystemResourceMetrics::classify(const ProcessTable &table,
                                                                   const QSet<qint64> &recordedGateways)
{
    ProcessSets sets;
    // Parent links are gathered during the pass and followed after it, because a child may be
    // listed before its parent.
    QHash<qint64, QList<qint64>> children;
    QList<qint64> titledOnly;
    for (const ProcessEntry &entry : table) {
        children[entry.parent].append(entry.pid);
        // Going through the table means that a recorded id without a live row does not enter the
        // set.
        if (recordedGateways.contains(entry.pid))
            sets.gateway.insert(entry.pid);

        // The program's name: of the first word (macOS `comm` may be followed by more), or of the
        // whole command when that is a path with blanks in a folder name (Linux argv[0]).
        const QString firstWord = entry.command.section(whitespaceRun(), 0, 0, QString::SectionSkipEmpty);
        // Both readings are kept because either can be the right one. For "/opt/my apps/node" the
        // first word ends in "my" and the whole command in "node".
        const QString names[] = {metricsLastComponent(firstWord), metricsLastComponent(entry.command)};
        const auto isNamed = [&names](std::initializer_list<const char *> candidates) {
            for (const char *candidate : candidates) {
                if (names[0] == QLatin1String(candidate) || names[1] == QLatin1String(candidate))
                    return true;
            }
            return false;
        };
        const QStringList words = entry.arguments.split(whitespaceRun(), Qt::SkipEmptyParts);
        if (isNamed({"node", "nodejs"})) {
            sets.node.insert(entry.pid);
            // For "node --max-old-space-size 4096 /opt/openclaw/dist/index.js gateway --port
            // 18789" the script is the path, and the words after it start with `gateway`, so the
            // process joins the gateway set. With `gateway status` it would stay in the Node set
            // alone.
            const QString script = nodeEntryScript(entry.arguments);
            const QString scriptName = metricsLastComponent(script);
            if ((scriptName == QLatin1String("openclaw") || scriptName == QLatin1String("openclaw.mjs")
                 || script.endsWith(QLatin1String("/openclaw/dist/index.js"))
                 || script.endsWith(QLatin1String("/openclaw/dist/entry.js")))
                && metricsRunsGateway(metricsWordsAfter(words, script)))
                sets.gateway.insert(entry.pid);
        } else if (isNamed({"openclaw", "openclaw-gateway"})) {
            // The tool runs on Node, so its processes count there even when their name no longer
            // says so.
            sets.node.insert(entry.pid);
            // A Node program that renamed itself (its title) shows that name alone: every command
            // of the tool takes one ("openclaw-gateway" for `gateway status` too), so the title
            // counts only where no service manager or supervisor names the gateway.
            if (words.size() <= 1 && names[0] == QLatin1String("openclaw-gateway"))
                titledOnly.append(entry.pid);
            else if (metricsRunsGateway(words.mid(1)))
                sets.gateway.insert(entry.pid);
        }
        // LM Studio is an application bundle on macOS and the program `lm-studio` on Linux.
        if ((entry.command.startsWith(QLatin1Char('/')) && entry.command.contains(QLatin1String("/LM Studio.app/Contents/")))
            || entry.command == QLatin1String("LM Studio") || entry.command.startsWith(QLatin1String("LM Studio Helper"))
            || isNamed({"lm-studio"}))
            sets.lmStudio.insert(entry.pid);
    }
    // The test is whether anything was recorded, not whether the recorded process was found: one
    // stale id is enough to leave the processes known by title out.
    if (recordedGateways.isEmpty()) {
        for (qint64 pid : titledOnly)
            sets.gateway.insert(pid);
    }
    // Helpers and workers count toward the program that started them.
    addDescendants(sets.lmStudio, children);
    // This must follow the step that adds processes known by title, or their children would be
    // missed. The Node set is not extended, so it holds just the processes recognized by name.
    addDescendants(sets.gateway, children);
    return sets;
}

// Walks the words after the program and returns the first that is neither an option nor the value
// of one. A command line without such a word gives an empty string.
QString SystemResourceMetrics::nodeEntryScript(const QString &arguments)
{
    const QStringList tokens = arguments.split(whitespaceRun(), Qt::SkipEmptyParts);
    static const QStringList inlineCode = {QStringLiteral("-e"), QStringLiteral("--eval"), QStringLiteral("-p"),
                                           QStringLiteral("--print")};
    static const QStringList takesValue = {
        QStringLiteral("-r"), QStringLiteral("--require"), QStringLiteral("--import"), QStringLiteral("--loader"),
        QStringLiteral("--experimental-loader"), QStringLiteral("--max-old-space-size"),
        QStringLiteral("--max-semi-space-size"), QStringLiteral("--stack-size")};
    for (qsizetype i = 1; i < tokens.size(); ++i) {
        const QString &token = tokens[i];
        // After "--" the next word is the script even if it starts with a dash.
        if (token == QLatin1String("--"))
            return tokens.value(i + 1);
        // With inline code, later words are arguments to that code, so a path among them must not
        // be taken for the script.
        if (inlineCode.contains(token) || token.startsWith(QLatin1String("--eval="))
            || token.startsWith(QLatin1String("--print=")))
            return {};
        // The value is a word of its own here and would otherwise be returned as the script.
        // Written with an equals sign, the option is one word and falls under the plain dash rule
        // below.
        if (takesValue.contains(token)) {
            ++i;
            continue;
        }
        if (token.startsWith(QLatin1Char('-')))
            continue;
        return token;
    }
    return {};
}

double SystemResourceMetrics::parseCPUPercent(const QString &line)
{
    static const QRegularExpression separators(QStringLiteral("[^0-9.]"));
    QList<double> numbers;
    for (const QString &piece : line.split(separators, Qt::SkipEmptyParts)) {
        if (const auto number = metricsDecimal(piece))
            numbers.append(*number);
        // Stops at the second number, before the idle share is reached: "CPU usage: 12.5% user,
        // 7.25% sys, 80.25% idle" gives 19.75. A line with fewer than two numbers gives 0.
        if (numbers.size() == 2)
            return numbers[0] + numbers[1];
    }
    return 0;
}

double SystemResourceMetrics::parseSwapUsage(const QString &text, const QString &marker)
{
    const qsizetype found = text.indexOf(marker);
    if (found < 0)
        return 0;
    // The number has to begin right where the marker ends, so the marker must include the blanks
    // before it. With "used = " as the marker, "used = 512.00M" reads 512.00 and leaves `end` on
    // the M.
    qsizetype end = found + marker.size();
    while (end < text.size() && (text[end].isDigit() || text[end] == QLatin1Char('.')))
        ++end;
    const QStringView number = QStringView(text).sliced(found + marker.size(), end - found - marker.size());
    bool read = false;
    double value = number.toDouble(&read);
    if (!read || number.isEmpty())
        return 0;
    // The letter after the number scales it to GiB: 512 with M becomes 0.5. Other letters, or
    // none, leave the value as it is.
    const QChar unit = end < text.size() ? text[end].toUpper() : QChar();
    if (unit == QLatin1Char('M'))
        value /= 1024;
    else if (unit == QLatin1Char('K'))
        value /= 1024.0 * 1024.0;
    return value;
}

quint64 SystemResourceMetrics::parseMemorySize(const QString &text)
{
    static const QRegularExpression digits(QRegularExpression::anchoredPattern(QStringLiteral("\\+?\\d+")));
    const QString trimmed = text.trimmed();
    // Requires a whole text of digits with an optional plus sign, after the line end of the tool's
    // output is trimmed. A number too large for 64 bits passes the pattern but fails the
    // conversion, and also gives 0.
    if (!digits.match(trimmed).hasMatch())
        return 0;
    bool read = false;
    const quint64 bytes = trimmed.toULongLong(&read);
    return read ? bytes : 0;
}

std::optional<ProcessUsageItem> SystemResourceMetrics::processUsageRow(const QString &line)
{
    const QStringList pieces = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (pieces.size() < 4)
        return std::nullopt;
    bool pidRead = false, cpuRead = false, rssRead = false;
    ProcessUsageItem item;
    item.pid = pieces[0].toLongLong(&pidRead);
    // Some locales print the percentage with a decimal comma, which the conversion does not
    // accept, so "3,5" is turned into "3.5".
    item.cpuPercent = QString(pieces[1]).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&cpuRead);
    const qint64 rss = pieces[2].toLongLong(&rssRead);
    // The header line is dropped here, as its words are not numbers.
    if (!pidRead || !cpuRead || !rssRead)
        return std::nullopt;
    // Resident size arrives in KiB and is rounded down, so 2047 gives 1; a negative value becomes
    // 0.
    item.memoryMB = std::max<qint64>(rss / 1024, 0);
    // The command is rebuilt from the split words, which reduces a run of blanks inside it to one.
    item.command = pieces.mid(3).join(QLatin1Char(' '));
    return item;
}
