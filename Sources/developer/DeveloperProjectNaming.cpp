#include "developer/DeveloperProjectNaming.h"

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

// Case and diacritics folded: decomposed, accents (the non-spacing marks) dropped, case-folded.
// Spacing marks stay, since the letters of many scripts are written with them.
QString folded(const QString &text)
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

} // namespace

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
