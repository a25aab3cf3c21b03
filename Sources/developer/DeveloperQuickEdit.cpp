/*
 * Carries out short colour requests by rewriting colours directly in a project's web files. A
 * request must first pass a word filter and name a known colour, which selects a palette; the
 * project is then walked and each suitable file is rewritten in memory and saved if it differs.
 * Files are saved one by one with no rollback, so an early end leaves the earlier changes in
 * place. An empty result covers a refused request as well as one that changed nothing.
 */
#include "developer/DeveloperQuickEdit.h"

#include "developer/DeveloperProjectFolder.h"
#include "developer/DeveloperProjectNaming.h"
#include "platform/FileSystem.h"
#include "platform/UserCharacters.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QRegularExpression>

namespace {

using Palette = DeveloperQuickEdit::Palette;

// The request words are alternatives that lead to one palette; the palette's name is the word
// written into files, so "violet" in a request selects "purple".
struct QuickEditPaletteRow
{
    QStringList requestWords;
    Palette palette;
};

QStringList quickEditTexts(std::initializer_list<const char *> texts)
{
    QStringList list;
    for (const char *text : texts)
        list.append(QString::fromLatin1(text));
    return list;
}

QuickEditPaletteRow quickEditRow(std::initializer_list<const char *> words, const char *name,
                                 std::initializer_list<const char *> colors)
{
    return {quickEditTexts(words), {QString::fromLatin1(name), quickEditTexts(colors)}};
}

// Row order matters: a request naming two colours gets the row that stands first here, wherever
// the words stand in the text. Each shade list must be non-empty, because the rewrite takes an
// index modulo its size.
const QList<QuickEditPaletteRow> &quickEditPalettes()
{
    static const QList<QuickEditPaletteRow> rows{
        quickEditRow({"yellow"}, "yellow", {"#181107", "#fef3c7", "#fde68a", "#facc15", "#eab308", "#ca8a04", "#854d0e"}),
        quickEditRow({"violet", "purple"}, "purple",
                     {"#120a24", "#f5f3ff", "#ddd6fe", "#c084fc", "#a855f7", "#7c3aed", "#4c1d95"}),
        quickEditRow({"blue"}, "blue", {"#07111f", "#eff6ff", "#bfdbfe", "#60a5fa", "#2563eb", "#1d4ed8", "#172554"}),
        quickEditRow({"green"}, "green", {"#06140d", "#ecfdf5", "#bbf7d0", "#4ade80", "#16a34a", "#15803d", "#14532d"}),
        quickEditRow({"red"}, "red", {"#1f0909", "#fef2f2", "#fecaca", "#f87171", "#ef4444", "#b91c1c", "#7f1d1d"}),
        quickEditRow({"orange"}, "orange", {"#1c0f05", "#fff7ed", "#fed7aa", "#fb923c", "#f97316", "#c2410c", "#7c2d12"}),
        quickEditRow({"pink"}, "pink", {"#1f0713", "#fdf2f8", "#fbcfe8", "#f472b6", "#ec4899", "#be185d", "#831843"}),
        quickEditRow({"turquoise", "cyan"}, "turquoise",
                     {"#041616", "#ecfeff", "#a5f3fc", "#22d3ee", "#06b6d4", "#0e7490", "#164e63"}),
    };
    return rows;
}

// Accents and case disappear, so "Thème" becomes "theme". The word lists compared with this text
// must therefore be plain lower case.
QString quickEditFolded(const QString &text)
{
    return DeveloperProjectNaming::folded(text).toLower();
}

// Matches parts of words: "set" is found in "reset" and "auth" in "author".
bool quickEditContainsAny(const QString &folded, std::initializer_list<const char *> words)
{
    return std::any_of(words.begin(), words.end(),
                       [&folded](const char *word) { return folded.contains(QLatin1String(word)); });
}

// Unicode properties make accented and non-Latin letters count as word characters, so a colour
// name glued to one is no match. A hyphen is a boundary, so "blue" is found in "blue-500", but an
// underscore is not.
QRegularExpression quickEditWholeWord(const QString &word)
{
    return QRegularExpression(QStringLiteral("\\b") + QRegularExpression::escape(word) + QStringLiteral("\\b"),
                              QRegularExpression::CaseInsensitiveOption
                                  | QRegularExpression::UseUnicodePropertiesOption);
}

bool quickEditIsEligible(const QString &fileName, const QString &suffix, const QString &text)
{
    // Covers css and scss; sass and less files go through the name and content tests below.
    if (suffix.contains(QLatin1String("css")))
        return true;
    const QString name = fileName.toLower();
    // The name test comes before the content is lower-cased. It matches parts of names, and a hit
    // does not promise that the file holds a colour; the rewrite then simply leaves the text
    // equal.
    if (quickEditContainsAny(name, {"style", "theme", "global", "app", "index", "main"}))
        return true;
    const QString lower = text.toLower();
    return lower.contains(QLatin1Char('#')) || lower.contains(QLatin1String("color"))
        || lower.contains(QLatin1String("background"));
}

} // namespace

bool DeveloperQuickEdit::isSimpleDeveloperEdit(const QString &text)
{
    const QString folded = quickEditFolded(text);
    if (!quickEditContainsAny(folded, {"change", "replace", "set", "update", "modify", "color", "theme", "css", "style",
                                       "title", "text", "button"}))
        return false;
    // One of these words vetoes the request whatever else it says: "change the button color and
    // deploy" is refused for "deploy".
    if (quickEditContainsAny(folded, {"architecture", "database", "supabase", "auth", "stripe", "payment", "deploy",
                                      "migration", "test", "debug", "fix crash", "api", "backend", "refactor",
                                      "security"}))
        return false;
    // The two are equal only when cutting at 280 characters removed nothing, so this is the length
    // limit.
    return platform::UserCharacters::first(folded, 280) == folded;
}

std::optional<DeveloperQuickEdit::Palette> DeveloperQuickEdit::quickDeveloperColorPalette(const QString &text)
{
    // Whole words only: "bored" or "blueprint" is no request for a colour.
    const QString folded = quickEditFolded(text);
    for (const QuickEditPaletteRow &row : quickEditPalettes())
        for (const QString &word : row.requestWords)
            if (quickEditWholeWord(word).match(folded).hasMatch())
                return row.palette;
    return std::nullopt;
}

QString DeveloperQuickEdit::quickDeveloperColorRewrittenContent(const QString &text, const Palette &palette)
{
    // Three to eight hex digits must end at a word boundary, so a run of nine digits is not
    // matched in part.
    static const QRegularExpression hexColor(QStringLiteral("#[0-9A-Fa-f]{3,8}\\b"),
                                             QRegularExpression::UseUnicodePropertiesOption);
    QList<QRegularExpressionMatch> matches;
    for (QRegularExpressionMatchIterator it = hexColor.globalMatch(text); it.hasNext();)
        matches.append(it.next());

    // From the last match back, so that earlier positions hold: the last distinct colour takes the
    // palette's first shade.
    QString result = text;
    // Maps each colour found, in lower case, to its shade, so "#FFF" and "#fff" change alike while
    // "#ffffff" counts as another colour. With the blue palette, "#111 #222 #111" becomes "#07111f
    // #eff6ff #07111f".
    QHash<QString, QString> replacements;
    int counter = 0;
    for (auto match = matches.crbegin(); match != matches.crend(); ++match) {
        const QString key = match->captured().toLower();
        QString replacement = replacements.value(key);
        if (replacement.isEmpty()) {
            // The shades repeat once used up: with seven in a palette, the eighth distinct colour
            // gets the first shade again.
            replacement = palette.colors.at(counter++ % palette.colors.size());
            replacements.insert(key, replacement);
        }
        // Match positions refer to `text`, while the edits go into the copy, whose length may
        // change behind the current match.
        result.replace(match->capturedStart(), match->capturedLength(), replacement);
    }

    static const char *const colorNames[] = {"purple", "violet", "yellow", "blue",      "green",
                                             "red",    "orange", "pink",   "turquoise", "cyan"};
    const QString paletteName = palette.name.toLower();
    for (const char *name : colorNames) {
        const QString word = QString::fromLatin1(name);
        // Skipping the palette's own name means no word is replaced twice. Other names change
        // regardless of case and come out in lower case: with the yellow palette, "Blue-500"
        // becomes "yellow-500".
        if (word != palette.name)
            result.replace(quickEditWholeWord(word), paletteName);
    }
    return result;
}

// Applying the same palette again finds the same shades in the same order, so files already
// rewritten stay equal and are not listed a second time.
std::optional<DeveloperQuickEdit::Result> DeveloperQuickEdit::applyQuickDeveloperColorEdit(const QString &projectPath,
                                                                                           const QString &requestText)
{
    if (!isSimpleDeveloperEdit(requestText))
        return std::nullopt;
    const std::optional<Palette> palette = quickDeveloperColorPalette(requestText);
    if (!palette)
        return std::nullopt;

    // Wider than the file list's pruned names: "build" and "coverage" are left out here too.
    static const QSet<QString> pruned{QStringLiteral(".git"),  QStringLiteral("node_modules"), QStringLiteral(".build"),
                                      QStringLiteral("dist"),  QStringLiteral(".next"),        QStringLiteral(".vite"),
                                      QStringLiteral("build"), QStringLiteral("coverage")};
    static const QSet<QString> extensions{
        QStringLiteral("css"), QStringLiteral("scss"), QStringLiteral("sass"), QStringLiteral("less"),
        QStringLiteral("html"), QStringLiteral("htm"), QStringLiteral("js"), QStringLiteral("jsx"),
        QStringLiteral("ts"), QStringLiteral("tsx"), QStringLiteral("vue"), QStringLiteral("svelte")};
    constexpr qint64 largestFile = 600000;
    // Counts files changed, not files looked at.
    constexpr qsizetype mostFiles = 12;

    const QString root = QDir::cleanPath(projectPath);
    Result result{palette->name, {}};
    // In this callback, returning true moves on to the next entry and false ends the whole walk.
    DeveloperProjectFolder::walk(root, pruned, [&](const DeveloperProjectFolder::Entry &entry) {
        if (entry.isDirectory || entry.size > largestFile)
            return true;
        const QFileInfo info(entry.path);
        const QString suffix = info.suffix().toLower();
        if (!extensions.contains(suffix))
            return true;
        // A link is never rewritten: the atomic write would replace it by a copy.
        const std::optional<platform::FileSystem::LinkStatus> status = platform::FileSystem::linkStatus(entry.path);
        if (!status || !status->isRegularFile || status->isSymbolicLink)
            return true;
        // The size limit is given again because the file may have grown since the walk measured
        // it.
        const std::optional<QString> text = platform::FileSystem::readTextFile(entry.path, largestFile);
        if (!text || !quickEditIsEligible(info.fileName(), suffix, *text))
            return true;
        const QString rewritten = quickDeveloperColorRewrittenContent(*text, *palette);
        // Unchanged text is not written, and a failed write leaves the file off the list. The mask
        // passes on the permission bits, including set-id and sticky, without the file type.
        if (rewritten != *text
            && platform::FileSystem::writeFileAtomically(entry.path, rewritten.toUtf8(), status->mode & 07777))
            result.changedFiles.append(DeveloperProjectFolder::developerRelativePath(root, entry.path));
        // The twelfth change makes 12 < 12 false and stops the walk.
        return result.changedFiles.size() < mostFiles;
    });
    if (result.changedFiles.isEmpty())
        return std::nullopt;
    return result;
}
