/*
 * Turns the free text of a contract's location into a local path and reports what the disk holds
 * there. verify() resolves the path first and asks the disk for its status only when there is one;
 * detail() puts the result into a sentence. Nothing is cached, so each call sees the disk as it is
 * then.
 */
#include "goals/GoalOutputVerifier.h"

#include "goals/GoalExecutionPlan.h"

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QUrl>

#include <pwd.h>
#include <sys/stat.h>

namespace {

bool locationWrappedIn(const QString &text, QChar mark)
{
    // The size check keeps a lone mark from counting as its own pair.
    return text.size() >= 2 && text.front() == mark && text.back() == mark;
}

// "~" and "~/…" are the user's home, "~name/…" that user's; an unknown user leaves the text as it is.
QString expandingLocationTilde(const QString &path)
{
    if (!path.startsWith(u'~'))
        return path;
    const qsizetype slash = path.indexOf(u'/');
    // For "~ann/out" the slash is at 4, so user is "ann" and rest is "/out"; without a slash, -1
    // takes everything after the tilde.
    const QString user = path.mid(1, slash < 0 ? -1 : slash - 1);
    const QString rest = slash < 0 ? QString() : path.mid(slash);
    QString home;
    if (user.isEmpty()) {
        home = QDir::homePath();
    } else {
        const struct passwd *entry = ::getpwnam(user.toLocal8Bit().constData());
        if (!entry || !entry->pw_dir)
            return path;
        home = QString::fromLocal8Bit(entry->pw_dir);
    }
    // A home of "/" would otherwise turn "~/out" into "//out".
    if (home.endsWith(u'/') && rest.startsWith(u'/'))
        home.chop(1);
    return home + rest;
}

} // namespace

std::optional<QString> GoalOutputVerifier::resolvedLocalPath(const QString &location)
{
    QString text = location.trimmed();
    // Each pass takes off at least two characters, so the loop ends.
    while (locationWrappedIn(text, u'`') || locationWrappedIn(text, u'"'))
        text = text.mid(1, text.size() - 2).trimmed();

    if (text.startsWith(QLatin1String("file://"))) {
        const QUrl url(text);
        if (!url.isValid() || url.scheme() != QLatin1String("file"))
            return std::nullopt;
        // Percent codes are decoded, so "%20" becomes the space the file name really has.
        const QString path = url.path(QUrl::FullyDecoded);
        return path.isEmpty() ? std::nullopt : std::optional(path);
    }
    if (text.startsWith(u'/') || text.startsWith(u'~'))
        return expandingLocationTilde(text);
    return std::nullopt;
}

GoalOutputVerification GoalOutputVerifier::verify(const GoalOutputContract &contract)
{
    using Kind = GoalOutputVerification::Kind;
    const std::optional<QString> path = resolvedLocalPath(contract.location);
    if (!path)
        return {Kind::notLocal, std::nullopt};

    struct stat status{};
    if (::stat(QFile::encodeName(*path).constData(), &status) != 0) // a link to nowhere is nothing
        return {Kind::missing, path};
    if (S_ISDIR(status.st_mode)) {
        // Hidden entries count too: a folder with only a dot file is present.
        QDirIterator entries(*path, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        return {entries.hasNext() ? Kind::present : Kind::empty, path};
    }
    return {status.st_size > 0 ? Kind::present : Kind::empty, path};
}

QString GoalOutputVerification::detail() const
{
    const QString where = path.value_or(QStringLiteral("the approved location"));
    switch (kind) {
    case Kind::notLocal:
        return QStringLiteral("The output is not a local file or folder.");
    case Kind::missing:
        return QStringLiteral("The expected output does not exist on disk at ") + where + u'.';
    case Kind::empty:
        return QStringLiteral("The expected output exists but is empty at ") + where + u'.';
    case Kind::present:
        return QStringLiteral("The expected output exists on disk at ") + where + u'.';
    }
    return {};
}
