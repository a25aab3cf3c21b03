#include "developer/DeveloperProjectNaming.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QStringList>

namespace {

bool isLetterMarkOrNumber(char32_t character)
{
    switch (QChar::category(character)) {
    case QChar::Letter_Uppercase:
    case QChar::Letter_Lowercase:
    case QChar::Letter_Titlecase:
    case QChar::Letter_Modifier:
    case QChar::Letter_Other:
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Number_DecimalDigit:
    case QChar::Number_Letter:
    case QChar::Number_Other:
        return true;
    default:
        return false;
    }
}

} // namespace

// Decomposed, accents (the non-spacing marks) dropped, case-folded. Spacing marks stay, since the
// letters of many scripts are written with them.
QString DeveloperProjectNaming::folded(const QString &text)
{
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString kept;
    kept.reserve(decomposed.size());
    for (const char32_t character : decomposed.toUcs4()) {
        if (QChar::category(character) != QChar::Mark_NonSpacing)
            kept.append(QString::fromUcs4(&character, 1));
    }
    return kept.toCaseFolded();
}

QString DeveloperProjectNaming::slugifyProjectName(const QString &name)
{
    QString slug;
    for (const char32_t character : folded(name).toUcs4()) {
        if (isLetterMarkOrNumber(character) || character == U'-' || character == U'_')
            slug.append(QString::fromUcs4(&character, 1));
        else
            slug.append(QLatin1Char('-'));
    }
    // Recomposed, so that a syllable of a script that decomposition split (Hangul) is one
    // character again in the folder name.
    slug = slug.toLower().normalized(QString::NormalizationForm_C);
    slug = slug.split(QLatin1Char('-'), Qt::SkipEmptyParts).join(QLatin1Char('-'));
    return slug.isEmpty() ? QStringLiteral("my-app") : slug;
}

QString DeveloperProjectNaming::nextDeveloperProjectName(const QSet<QString> &existingSlugs, const QString &baseName)
{
    if (!existingSlugs.contains(slugifyProjectName(baseName)))
        return baseName;
    for (int n = 2; n <= 999; ++n) {
        const QString candidate = baseName + QLatin1Char(' ') + QString::number(n);
        if (!existingSlugs.contains(slugifyProjectName(candidate)))
            return candidate;
    }
    return baseName + QLatin1Char(' ') + QString::number(QDateTime::currentSecsSinceEpoch());
}

QString DeveloperProjectNaming::nextDeveloperProjectName(const QString &folder, const QString &baseName)
{
    // Folder names as they are: a folder named by hand counts only when it already is a slug.
    const QStringList names = QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    return nextDeveloperProjectName(QSet<QString>(names.cbegin(), names.cend()), baseName);
}
