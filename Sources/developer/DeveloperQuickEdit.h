#pragma once

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>

// A short colour request answered without the agent: the request is recognised as a small edit,
// its colour chosen from fixed palettes, and the project's style and web files rewritten on disk.
class DeveloperQuickEdit
{
public:
    DeveloperQuickEdit() = delete;

    struct Palette
    {
        QString name;
        QStringList colors; // seven "#rrggbb": a very dark shade, then lightest to darkest
        friend bool operator==(const Palette &, const Palette &) = default;
    };
    struct Result
    {
        QString themeName;
        QStringList changedFiles; // relative to the project folder, in the order written
        friend bool operator==(const Result &, const Result &) = default;
    };

    // An edit word, no heavy-work word (both matched inside other words too) and at most 280
    // characters, once folded.
    static bool isSimpleDeveloperEdit(const QString &text);
    // The palette of the first colour, in the palettes' order, that the request names as a word.
    static std::optional<Palette> quickDeveloperColorPalette(const QString &text);
    // Every hex colour replaced by the palette's, the last distinct one by the first, and every
    // other colour name standing as a word by the palette's name.
    static QString quickDeveloperColorRewrittenContent(const QString &text, const Palette &palette);
    // Rewrites at most 12 eligible files of the project; none when the request is no colour edit
    // or no file changed. Blocks on the file system: for workers.
    static std::optional<Result> applyQuickDeveloperColorEdit(const QString &projectPath, const QString &requestText);
};
