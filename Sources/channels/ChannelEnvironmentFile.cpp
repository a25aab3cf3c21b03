/*
 * Puts a channel's credentials into the profile's `.env` and can take them out again. assign()
 * first quotes all values, then, inside one update of the file, notes the lines it is about to
 * replace and writes the new ones; restore() uses those notes, so it has to be called on the same
 * object. Text that is not UTF-8 is never rewritten.
 */
#include "channels/ChannelEnvironmentFile.h"

#include "engine/InstallerEngine.h"
#include "engine/OpenClawConfigWriter.h"

#include <QtCore/QStringDecoder>

namespace {

// The file's text, a byte order mark kept; none when it is not UTF-8.
std::optional<QString> channelEnvironmentText(const std::optional<QByteArray> &bytes)
{
    if (!bytes)
        return QString();
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    // The conversion to QString does the decoding, so hasError() means something only after this
    // line.
    const QString text = decoder.decode(*bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

bool assignsOneOf(const QString &line, const QStringList &variables)
{
    for (const QString &variable : variables) {
        // The "=" keeps a variable from matching a longer name that begins with it.
        if (line.startsWith(variable + QLatin1Char('=')))
            return true;
    }
    return false;
}

} // namespace

std::optional<QString> ChannelEnvironmentFile::quoted(const QString &value)
{
    if (value.contains(QLatin1Char('\n')) || value.contains(QLatin1Char('\r')))
        return std::nullopt;
    // Inside single quotes and backticks nothing is undone; inside double quotes `\n` and `\r` are.
    for (const QChar quote : {QLatin1Char('\''), QLatin1Char('`'), QLatin1Char('"')}) {
        if (value.contains(quote))
            continue;
        // A value holding both ' and ` as well as a literal `\n` therefore has no form, even
        // without a double quote in it.
        if (quote == QLatin1Char('"') && (value.contains(QLatin1String("\\n")) || value.contains(QLatin1String("\\r"))))
            continue;
        return quote + value + quote;
    }
    return std::nullopt;
}

std::optional<QString> ChannelEnvironmentFile::assign(const QList<std::pair<QString, QString>> &variables)
{
    m_variables.clear();
    QList<std::pair<QString, QString>> assignments;
    for (const auto &[variable, value] : variables) {
        // All values are checked before the file is opened, so one that cannot be quoted leaves
        // the others unwritten too.
        const std::optional<QString> form = quoted(value);
        if (!form)
            return QStringLiteral("a value holds a line break or all three quote characters, which the profile's .env "
                                  "cannot hold. Nothing was saved.");
        m_variables << variable;
        assignments.append({variable, *form});
    }
    bool notText = false;
    const auto written = OpenClawConfigWriter::updateBytes(
        m_path, OpenClawConfigWriter::WhenMissing::StartEmpty,
        [&](const std::optional<QByteArray> &current) -> std::optional<QByteArray> {
            const std::optional<QString> text = channelEnvironmentText(current);
            if (!text) {
                // Tells this refusal apart from a failed write, which gets a different message.
                notText = true;
                return std::nullopt;
            }
            // Cleared inside the callback, so the notes come from the same content that is being
            // changed.
            m_previousLines.clear();
            for (const QString &line : text->split(QLatin1Char('\n'))) {
                if (assignsOneOf(line, m_variables))
                    m_previousLines << line;
            }
            QString result = *text;
            for (const auto &[variable, form] : assignments)
                result = QString::fromUtf8(InstallerEngine::envWithAssignment(result, variable, form));
            return result.toUtf8();
        });
    if (notText)
        return QStringLiteral("the profile's .env is not UTF-8 text, so it was left unchanged. Nothing was saved.");
    if (!written.succeeded())
        return QStringLiteral("the profile's .env could not be written (") + written.error
               + QStringLiteral("). Nothing was saved.");
    m_assigned = true;
    return std::nullopt;
}

void ChannelEnvironmentFile::restore()
{
    if (!m_assigned)
        return;
    // Reset first, so a second call does nothing.
    m_assigned = false;
    OpenClawConfigWriter::updateBytes(
        m_path, OpenClawConfigWriter::WhenMissing::Refuse,
        [&](const std::optional<QByteArray> &current) -> std::optional<QByteArray> {
            const std::optional<QString> text = channelEnvironmentText(current);
            if (!text)
                return std::nullopt;
            QStringList lines = text->split(QLatin1Char('\n'));
            lines.removeIf([this](const QString &line) { return assignsOneOf(line, m_variables); });
            // Drops the empty end of the text so that the earlier lines follow directly; they
            // return at the end of the file, not at their old place.
            while (!lines.isEmpty() && lines.last().isEmpty() && !m_previousLines.isEmpty())
                lines.removeLast();
            lines += m_previousLines;
            return lines.join(QLatin1Char('\n')).toUtf8();
        });
}
