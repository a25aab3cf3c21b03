#include "engine/OpenClawStateInspection.h"

#include "maintenance/OpenClawRuntimeMaintenance.h"
#include "platform/ShellQuote.h"
#include "platform/ToolPaths.h"
#include "platform/UserCharacters.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QTextBoundaryFinder>

#include <optional>

namespace {

constexpr int excerptLength = 4000;

// A process id as lsof writes it: decimal digits, an optional sign, nothing around them. Anchored
// to the whole value: "$" alone would also accept a trailing line break, which toLongLong then
// skips like any white space around the digits.
std::optional<qint64> parsePid(const QString &value)
{
    static const QRegularExpression decimal(QRegularExpression::anchoredPattern(QStringLiteral("[+-]?[0-9]+")));
    if (!decimal.match(value).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 pid = value.toLongLong(&ok, 10);
    return ok ? std::optional(pid) : std::nullopt;
}

// One field: a tag of one plain character and its value. A first character that combines with
// what follows, or needs two code units, is no tag lsof writes.
std::optional<std::pair<QChar, QString>> splitField(const QString &piece)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, piece);
    if (finder.toNextBoundary() != 1)
        return std::nullopt;
    return std::pair(piece.at(0), piece.mid(1));
}

struct PendingFile
{
    QString descriptor;
    std::optional<QString> type;
    std::optional<QString> name;
};

// Reads lsof's field sets: a process set (p, c) followed by one or more file sets (f, t, n).
// Anything out of place marks the whole reading incomplete.
class FieldReader
{
public:
    void read(const QString &output)
    {
        for (QString piece : output.split(QChar(0))) {
            qsizetype start = 0;
            while (start < piece.size() && platform::UserCharacters::isLineBreak(piece.at(start)))
                ++start;
            piece.remove(0, start);
            if (piece.isEmpty())
                continue;
            const auto field = splitField(piece);
            if (!field) {
                m_incomplete = true;
                continue;
            }
            take(field->first, field->second);
        }
    }

    // The owners, or none when the output was not one whole, well-formed listing.
    std::optional<QList<OpenClawStateInspection::Owner>> finish()
    {
        if (m_incomplete || !m_processValid || !m_file || !fileIsComplete())
            return std::nullopt;
        flushFile();
        return m_owners;
    }

private:
    void take(QChar tag, const QString &value)
    {
        switch (tag.unicode()) {
        case 'p': {
            if (m_processValid && !m_file)
                m_incomplete = true; // a process set without files
            flushFile();
            const std::optional<qint64> pid = parsePid(value);
            m_processValid = pid.has_value();
            m_pid = pid.value_or(0);
            if (!pid || *pid < 1)
                m_incomplete = true;
            m_command.reset();
            m_file.reset();
            break;
        }
        case 'c':
            if (!m_processValid || m_command || m_file)
                m_incomplete = true;
            m_command = value;
            break;
        case 'f':
            flushFile();
            if (!m_processValid || !m_command || value.isEmpty())
                m_incomplete = true;
            m_file = PendingFile{value, {}, {}};
            break;
        case 't':
            if (!m_file || m_file->type)
                m_incomplete = true;
            else
                m_file->type = value;
            break;
        case 'n':
            if (!m_file || m_file->name)
                m_incomplete = true;
            else
                m_file->name = value;
            break;
        default:
            // Also text that lsof wrote on its error stream, such as a warning.
            m_incomplete = true;
            break;
        }
    }

    bool fileIsComplete() const
    {
        return m_command && !m_command->isEmpty() && m_file->type && !m_file->type->isEmpty() && m_file->name
            && !m_file->name->isEmpty();
    }

    void flushFile()
    {
        if (!m_file)
            return;
        if (m_processValid && fileIsComplete())
            m_owners.append({m_pid, *m_command, m_file->descriptor, *m_file->type, *m_file->name});
        else
            m_incomplete = true;
        m_file.reset();
    }

    bool m_processValid = false;
    qint64 m_pid = 0;
    std::optional<QString> m_command;
    std::optional<PendingFile> m_file;
    bool m_incomplete = false;
    QList<OpenClawStateInspection::Owner> m_owners;
};

} // namespace

OpenClawStateInspection::OpenClawStateInspection(Kind kind, QList<Owner> owners, QString message)
    : m_kind(kind)
    , m_owners(std::move(owners))
    , m_message(std::move(message))
{
}

OpenClawStateInspection OpenClawStateInspection::busy(QList<Owner> owners)
{
    return {Kind::Busy, std::move(owners), {}};
}

OpenClawStateInspection OpenClawStateInspection::failed(QString message)
{
    return {Kind::Failed, {}, std::move(message)};
}

OpenClawStateInspection OpenClawStateInspection::clear()
{
    return {Kind::Clear, {}, {}};
}

QString OpenClawStateInspection::command(const QString &directory, std::optional<int> limitSeconds)
{
    const QString lsof = platform::shellQuote(platform::ToolPaths::path(platform::Tool::Lsof))
        + QStringLiteral(" -nP +w -F0pcftn +D ") + platform::shellQuote(directory);
    return QStringLiteral("cd / && LC_ALL=C ")
        + (limitSeconds ? OpenClawRuntimeMaintenance::bounded(lsof, *limitSeconds) : lsof) + QStringLiteral(" 2>&1");
}

OpenClawStateInspection OpenClawStateInspection::parse(int code, const QString &output)
{
    // lsof exits 1 when it found nothing open.
    if (code == 1 && output.trimmed().isEmpty())
        return clear();

    QString excerpt = output;
    excerpt.replace(QChar(0), QLatin1Char('\n'));
    excerpt = platform::UserCharacters::first(excerpt, excerptLength);

    if (code != 0 && code != 1)
        return failed(QStringLiteral("File inspection failed (exit %1).\n").arg(code) + excerpt);

    qsizetype end = output.size();
    while (end > 0 && platform::UserCharacters::isLineBreak(output.at(end - 1)))
        --end;
    if (end == 0 || output.at(end - 1) != QChar(0))
        return failed(QStringLiteral("File inspection returned an unexpected response.\n") + excerpt);

    FieldReader reader;
    reader.read(output);
    const std::optional<QList<Owner>> owners = reader.finish();
    if (!owners)
        return failed(QStringLiteral("File inspection was incomplete or contained warnings.\n") + excerpt);

    // A process whose working or root directory lies below does not hold the files themselves.
    QList<Owner> holders;
    for (const Owner &owner : *owners) {
        const bool placeOnly = (owner.descriptor == QLatin1String("cwd") || owner.descriptor == QLatin1String("rtd"))
            && owner.type == QLatin1String("DIR");
        if (!placeOnly)
            holders.append(owner);
    }
    return holders.isEmpty() ? clear() : busy(holders);
}
