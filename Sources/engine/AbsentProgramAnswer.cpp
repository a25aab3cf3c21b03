#include "engine/AbsentProgramAnswer.h"

#include "platform/ToolPaths.h"

#include <QtCore/QFileInfo>
#include <QtCore/QRegularExpression>

namespace {

// The programs a start asks about that a user may not have yet. Names only: a shell builtin or a
// word the shell gives a meaning of its own never stands here.
const QString programs = QStringLiteral("openclaw|node|npm");

// Where the standard error of a command ends up after its redirections, in order.
enum class Target { Errors, Output, Discarded };

bool errorsShown(const QString &redirections)
{
    Target output = Target::Output;
    Target errors = Target::Errors;
    static const QRegularExpression redirection(QStringLiteral("2>&1|2>/dev/null|>/dev/null"));
    for (auto matches = redirection.globalMatch(redirections); matches.hasNext();) {
        const QString word = matches.next().captured(0);
        if (word == QLatin1String("2>&1"))
            errors = output;
        else if (word == QLatin1String("2>/dev/null"))
            errors = Target::Discarded;
        else
            output = Target::Discarded;
    }
    // The runners keep both streams: what is not thrown away is read.
    return errors != Target::Discarded;
}

} // namespace

std::optional<ShellResult> AbsentProgramAnswer::of(const QString &prefix, const QString &command, const Finds &finds)
{
    // One line, so that the shell's line number is the prefix's lines plus one.
    if (command.contains(QLatin1Char('\n')) || command.contains(QLatin1Char('\r')))
        return std::nullopt;
    static const QString redirections = QStringLiteral("((?: +(?:2>&1|2>/dev/null|>/dev/null))*)");
    static const QRegularExpression lookUp(QStringLiteral("^ *command +-v +(%1)%2 *$").arg(programs, redirections));
    if (const QRegularExpressionMatch match = lookUp.match(command); match.hasMatch())
        return finds(match.captured(1)) ? std::nullopt : std::optional(ShellResult{1, {}});

    // A word: plain characters and single-quoted text, never starting with `=` (zsh would expand it
    // to a program's path).
    static const QRegularExpression simple(
        QStringLiteral("^ *(perl -e 'alarm \\d+; exec @ARGV or exit 127' +)?(?:(%1)|'(%1)')"
                       "((?: +(?:[A-Za-z0-9._,:@%+/-]|'[^']*')(?:[A-Za-z0-9._,:@%+/=-]|'[^']*')*)*)"
                       "%2( +\\|\\| +true)? *$")
            .arg(programs, redirections));
    const QRegularExpressionMatch match = simple.match(command);
    if (!match.hasMatch())
        return std::nullopt;
    const bool bounded = match.capturedLength(1) > 0;
    const QString program = match.capturedLength(2) > 0 ? match.captured(2) : match.captured(3);
    if (finds(program) || (bounded && !finds(QStringLiteral("perl"))))
        return std::nullopt;
    const int status = match.capturedLength(6) > 0 ? 0 : 127;
    // The alarm wrapper's failed start of the program says nothing.
    if (bounded || !errorsShown(match.captured(5)))
        return ShellResult{status, {}};
    const QString shell = QFileInfo(platform::ToolPaths::path(platform::Tool::Zsh)).fileName();
    return ShellResult{status, QStringLiteral("%1:%2: command not found: %3")
                                   .arg(shell)
                                   .arg(prefix.count(QLatin1Char('\n')) + 1)
                                   .arg(program)};
}
