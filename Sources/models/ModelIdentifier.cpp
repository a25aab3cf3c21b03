/*
 * Classifies, shortens and matches model identifiers by their text alone, mostly through prefix
 * tests on a trimmed copy. The functions keep no state and signal "no answer" with an empty
 * string, which callers must tell apart from a real id.
 */
#include "models/ModelIdentifier.h"

#include "models/LocalModelCatalogService.h"

namespace {

const QLatin1String lmStudioModelPrefix("lmstudio/");

} // namespace

bool ModelIdentifier::isOAuthRuntimeModelID(const QString &id)
{
    const QString trimmed = id.trimmed();
    for (const char *prefix : {"openai-codex/", "openai/", "google-gemini-cli/", "github-copilot/"}) {
        if (trimmed.startsWith(QLatin1String(prefix)))
            return true;
    }
    return false;
}

QString ModelIdentifier::localLMStudioModelID(const QString &id)
{
    const QString trimmed = id.trimmed();
    if (trimmed.startsWith(lmStudioModelPrefix))
        return trimmed.mid(lmStudioModelPrefix.size());
    // An id with neither a cloud nor a sign-in prefix is taken as a bare local key: "qwen/a" comes
    // back as it is, "openai/gpt-5.4" gives "".
    if (trimmed.startsWith(QLatin1String("openrouter/")) || isOAuthRuntimeModelID(trimmed))
        return {};
    return trimmed;
}

bool ModelIdentifier::isLMStudioModelKey(const QString &key)
{
    return LocalModelCatalogService::isValidSlugPath(key, false);
}

QString ModelIdentifier::readableModelName(const QString &id)
{
    // Empty pieces are skipped, so a trailing slash does not blank the name: "a/b/" reads "B". An
    // id of nothing but slashes has no pieces and is used whole.
    const QStringList pieces = id.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString name = pieces.isEmpty() ? id : pieces.constLast();
    name.replace(QLatin1Char('-'), QLatin1Char(' ')).replace(QLatin1Char('_'), QLatin1Char(' '));
    // Title case: a word's first letter upper case, the rest lower case.
    bool wordStart = true;
    for (QChar &character : name) {
        character = wordStart ? character.toUpper() : character.toLower();
        wordStart = character.isSpace();
    }
    return name;
}

QString ModelIdentifier::repairedLegacyCloudModelID(const QString &id)
{
    const QString trimmed = id.trimmed();
    // Lower case is used for the comparison only; an id that needs no repair keeps its own letter
    // case.
    const QString lower = trimmed.toLower();
    if (lower == QLatin1String("openrouter/moonshotai/kimi-k2.5") || lower == QLatin1String("moonshot/kimi-k2.5")
        || lower == QLatin1String("moonshotai/kimi-k2.5"))
        return QStringLiteral("openrouter/openai/gpt-5.4-mini");
    return trimmed;
}

QString ModelIdentifier::localModelMatch(const QString &wanted, const QStringList &reportedIds)
{
    QString needle = wanted.trimmed();
    if (needle.startsWith(lmStudioModelPrefix))
        needle.remove(0, lmStudioModelPrefix.size());
    // This must come before the suffix search: every string ends with the empty string, so a blank
    // request would match the first reported id.
    if (needle.isEmpty())
        return {};
    // An exact id anywhere in the list beats an earlier id that merely ends with it.
    if (reportedIds.contains(needle))
        return needle;
    for (const QString &reported : reportedIds) {
        if (reported.endsWith(needle))
            return reported;
    }
    return {};
}
