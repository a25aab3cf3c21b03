// The local colour edit: which requests it takes, the palette, the rewrite of one text and the walk
// over a project folder.
#include "developer/DeveloperQuickEdit.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

using Edit = DeveloperQuickEdit;

// Creates missing parent folders first, because QFile does not. The file is closed when the
// function returns, so its contents are on disk for the code under test.
void writeProjectFile(const QString &path, const QByteArray &contents)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(contents);
}

// The marker text keeps a file that can't be opened apart from an empty one. It also holds no
// "#fff", so checks for that text fail on a missing file.
QByteArray readProjectFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// A request is simple when it holds an edit word, no word for heavier work and at most 280
// characters. Words are looked for inside longer words as well, in either letter case.
TEST(DeveloperQuickEdit, TellsSmallEditsApart)
{
    // The prefix "change " is 7 characters, so 273 more reach the limit of 280 and 274 pass it.
    const struct
    {
        QString text;
        bool simple;
    } cases[] = {
        {u"Make the buttons green"_s, true},
        {u"Change the color and add auth"_s, false},       // heavy work
        {u"Update the latest banner colour"_s, false},     // "latest" holds "test"
        {u"Set the theme to crimson"_s, true},
        {u"Open the settings page"_s, true},               // "settings" holds "set"
        {u"Make it prettier"_s, false},                    // no edit word
        {u"CHANGE THE TITLE"_s, true},
        {u"Ändere die Farbe des Button"_s, true},
        {u"change "_s + QString(273, u'x'), true},           // 280 characters
        {u"change "_s + QString(274, u'x'), false},          // 281
        // A character is what the user sees: 280 flags are 280 characters, not 560.
        {u"change "_s + u"\U0001F1EB\U0001F1F7"_s.repeated(273), true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Edit::isSimpleDeveloperEdit(c.text), c.simple) << c.text.left(40).toStdString();
}

// When several colours are named, the order of the palette table decides, not the order in the
// text: "orange and red" gives red.
TEST(DeveloperQuickEdit, ChoosesThePaletteOfTheFirstColourWordInTableOrder)
{
    // A hyphen ends a word, so "text-blue" names blue, while "bored" does not name red and
    // "blueprint" does not name blue. Other words can lead to a palette too, as violet does to
    // purple and cyan to turquoise.
    const struct
    {
        QString text;
        QString palette; // empty: none
    } cases[] = {
        {u"Make the buttons green"_s, u"green"_s},
        {u"Café theme in rouge, please change to Blue"_s, u"blue"_s},
        {u"Set the colour to orange and red"_s, u"red"_s},
        {u"use violet"_s, u"purple"_s},
        {u"cyan buttons"_s, u"turquoise"_s},
        {u"Set the theme to crimson"_s, QString()},
        // Only whole words name a colour.
        {u"I am bored of this style"_s, QString()},
        {u"Change the blueprint text"_s, QString()},
        {u"Set the text-blue button"_s, u"blue"_s},
    };
    for (const auto &c : cases) {
        const std::optional<Edit::Palette> palette = Edit::quickDeveloperColorPalette(c.text);
        EXPECT_EQ(palette ? palette->name : QString(), c.palette) << c.text.toStdString();
        if (palette) {
            // The rewrite hands out these shades in turn, so their number decides when it starts
            // over.
            EXPECT_EQ(palette->colors.size(), 7);
        }
    }
}

// Distinct colours get shades counted from the last one backwards. For "#fff #ffffff #ffffffff"
// the last takes #181107, the middle one #fef3c7 and the first #fde68a. Colour words are replaced
// separately by the palette's name.
TEST(DeveloperQuickEdit, RewritesColoursFromTheLastBackAndColourWords)
{
    // These optionals are dereferenced without a check, so each word used here has to be one the
    // palette table knows.
    const Edit::Palette yellow = *Edit::quickDeveloperColorPalette(u"yellow"_s);
    const Edit::Palette red = *Edit::quickDeveloperColorPalette(u"red"_s);
    const Edit::Palette purple = *Edit::quickDeveloperColorPalette(u"purple"_s);
    const Edit::Palette turquoise = *Edit::quickDeveloperColorPalette(u"cyan"_s);
    // In the row of eight colours, #888 takes the first shade and #777 to #222 the other six, so
    // #111 comes round to #181107 again.
    const struct
    {
        const char *name;
        QString text;
        Edit::Palette palette;
        QString rewritten;
    } cases[] = {
        {"the last distinct colour takes the darkest shade", u"a{color:#ffffff} b{color:#ffffff} c{color:#000}"_s, yellow,
         u"a{color:#fef3c7} b{color:#fef3c7} c{color:#181107}"_s},
        {"letter case is one colour", u"#ABCDEF #abcdef"_s, yellow, u"#181107 #181107"_s},
        {"short, long and alpha forms are distinct", u"#fff #ffffff #ffffffff"_s, yellow, u"#fde68a #fef3c7 #181107"_s},
        {"an id of hex letters counts", u"#add { }"_s, red, u"#1f0909 { }"_s},
        {"nine hex digits are no colour", u"#123456789"_s, red, u"#123456789"_s},
        {"colour names as whole words", u"Blue text-blue-600 blueprint"_s, red, u"red text-red-600 blueprint"_s},
        {"violet becomes purple", u"violet purple"_s, purple, u"purple purple"_s},
        {"cyan becomes turquoise", u"cyan turquoise"_s, turquoise, u"turquoise turquoise"_s},
        {"the palette's own name stays", u"red Red"_s, red, u"red Red"_s},
        {"the eighth colour takes the first shade again",
         u"#111 #222 #333 #444 #555 #666 #777 #888"_s, yellow,
         u"#181107 #854d0e #ca8a04 #eab308 #facc15 #fde68a #fef3c7 #181107"_s},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Edit::quickDeveloperColorRewrittenContent(c.text, c.palette), c.rewritten) << c.name;
}

// One folder holds files that must change beside files that must not, each kept out for its own
// reason. One run is made, and every file is then read back.
TEST(DeveloperQuickEdit, RewritesTheProjectsOwnStyleAndWebFiles)
{
    QTemporaryDir project;
    QTemporaryDir elsewhere;
    const QString root = project.path();
    const QString outside = elsewhere.filePath(u"outside-theme.css"_s);
    writeProjectFile(root + u"/src/styles.css"_s, "body { color: #123456; }");
    writeProjectFile(root + u"/src/app-tint.js"_s, "export const tint = 'blue';"); // no hex, a colour word
    writeProjectFile(root + u"/src/same.js"_s, "const background = 'none';");   // eligible, unchanged
    writeProjectFile(root + u"/README.md"_s, "# #fff blue");
    // Ten characters of comment plus the padding make 700,010 bytes. The colour would otherwise be
    // replaced, so an unchanged start shows that the file was passed over.
    writeProjectFile(root + u"/bundle.js"_s, QByteArray("/* #fff */") + QByteArray(700000, ' '));
    writeProjectFile(root + u"/node_modules/pkg/style.css"_s, "a { color: #fff }");
    writeProjectFile(root + u"/dist/app.css"_s, "a { color: #fff }");
    writeProjectFile(root + u"/.hidden/app.css"_s, "a { color: #fff }");
    ::chmod(QFile::encodeName(root + u"/src/styles.css"_s).constData(), 0754);
    // A link is left alone: an atomic write would replace it by a copy of its target.
    writeProjectFile(outside, "a { color: #fff }");
    QFile::link(outside, root + u"/src/linked.css"_s);

    const std::optional<Edit::Result> result = Edit::applyQuickDeveloperColorEdit(root, u"Make the buttons green"_s);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->themeName, u"green"_s);
    // Paths are relative to the project and sorted. same.js is missing because its text came out
    // the same, so only files really rewritten are reported.
    EXPECT_EQ(result->changedFiles, (QStringList{u"src/app-tint.js"_s, u"src/styles.css"_s}));
    // The only colour in the file takes the first shade. A second run maps #06140d to itself,
    // which is why repeating the request below finds nothing to change.
    EXPECT_EQ(readProjectFile(root + u"/src/styles.css"_s), "body { color: #06140d; }");
    EXPECT_EQ(readProjectFile(root + u"/src/app-tint.js"_s), "export const tint = 'green';");
    struct stat status {};
    ASSERT_EQ(::stat(QFile::encodeName(root + u"/src/styles.css"_s).constData(), &status), 0);
    // The mask drops the file type and keeps the permission bits. 0754 is an unusual mode, so a
    // replacement file created with default permissions would show up here.
    EXPECT_EQ(status.st_mode & 07777, 0754u) << "the file keeps its mode";
    for (const char *untouched : {"/README.md", "/node_modules/pkg/style.css", "/dist/app.css", "/.hidden/app.css"})
        EXPECT_TRUE(readProjectFile(root + QString::fromLatin1(untouched)).contains("#fff")) << untouched;
    EXPECT_TRUE(readProjectFile(root + u"/bundle.js"_s).startsWith("/* #fff */"));
    EXPECT_TRUE(QFileInfo(root + u"/src/linked.css"_s).isSymLink());
    EXPECT_EQ(readProjectFile(outside), "a { color: #fff }");

    // Nothing to change, no colour, or no simple edit: no answer, and the request goes on to the agent.
    EXPECT_FALSE(Edit::applyQuickDeveloperColorEdit(root, u"Make the buttons green"_s));
    EXPECT_FALSE(Edit::applyQuickDeveloperColorEdit(root, u"Set the theme to crimson"_s));
    EXPECT_FALSE(Edit::applyQuickDeveloperColorEdit(root, u"Change the color to red and fix the api"_s));
    // The request itself is valid and names a known colour, so the missing folder alone accounts
    // for the empty result.
    EXPECT_FALSE(Edit::applyQuickDeveloperColorEdit(root + u"/missing"_s, u"Make the buttons red"_s));
}

// Twenty files qualify, and the edit stops after twelve. Which twelve is not checked, only how
// many were reported and how many still hold the old colour.
TEST(DeveloperQuickEdit, WritesAtMostTwelveFiles)
{
    QTemporaryDir project;
    for (int n = 0; n < 20; ++n)
        writeProjectFile(project.path() + u"/styles-%1.css"_s.arg(n, 2, 10, QLatin1Char('0')), "a { color: #fff }");
    const std::optional<Edit::Result> result = Edit::applyQuickDeveloperColorEdit(project.path(), u"make the text red"_s);
    ASSERT_TRUE(result);
    ASSERT_EQ(result->changedFiles.size(), 12);
    int untouched = 0;
    // Each file that still contains "#fff" adds one, so 20 less the 12 written leaves 8.
    for (int n = 0; n < 20; ++n)
        untouched += readProjectFile(project.path() + u"/styles-%1.css"_s.arg(n, 2, 10, QLatin1Char('0'))).contains("#fff");
    EXPECT_EQ(untouched, 8);
}

} // namespace
