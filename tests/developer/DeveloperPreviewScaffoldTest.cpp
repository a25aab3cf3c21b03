// What the preview writes into a project folder: the scaffold to the byte, the minimal manifest
// beside a lone index.html, the completion of an existing package.json, and what it leaves alone.
#include "developer/DeveloperPreviewScaffold.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace Qt::StringLiterals;

namespace {

const QString scaffoldGoldenDir = QStringLiteral(QUILLMERE_TEST_FIXTURES_DIR "/developer-preview-scaffold/");

QByteArray readScaffoldFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void writeScaffoldFixture(const QString &path, const QByteArray &contents)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(contents);
}

QJsonObject packageObject(const QString &folder)
{
    return QJsonDocument::fromJson(readScaffoldFile(folder + u"/package.json"_s)).object();
}

mode_t scaffoldModeOf(const QString &path)
{
    struct stat status {};
    ::stat(QFile::encodeName(path).constData(), &status);
    return status.st_mode & 07777;
}

QString prepare(const QString &folder, const QString &name)
{
    QString error;
    if (!DeveloperPreviewScaffold::createDeveloperPreviewScaffold(folder, name, error))
        return error.isEmpty() ? u"<failed without a reason>"_s : error;
    return {};
}

TEST(DeveloperPreviewScaffold, EmptyFolderGetsTheFullAppToTheByte)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(u"projects/cafe"_s); // made with its parents
    const mode_t mask = ::umask(027);
    const QString error = prepare(folder, u"Café & <Bar>"_s);
    ::umask(mask);
    ASSERT_EQ(error, QString());

    for (const QString &name : {u"index.html"_s, u"src/main.jsx"_s, u"src/styles.css"_s, u"package.json"_s}) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_EQ(readScaffoldFile(folder + u'/' + name), readScaffoldFile(scaffoldGoldenDir + name));
        EXPECT_EQ(scaffoldModeOf(folder + u'/' + name), mode_t(0640)); // the umask, not a private file
    }
    EXPECT_EQ(scaffoldModeOf(folder + u"/src"_s), mode_t(0750));
    // The manifest as first written: it already has all the preview needs, so nothing rewrites it.
    EXPECT_EQ(DeveloperPreviewScaffold::fullPackageJson(u"cafe-bar"_s), readScaffoldFile(scaffoldGoldenDir + u"package.json"_s));
}

TEST(DeveloperPreviewScaffold, NamesAndTheirSlugs)
{
    const struct
    {
        QString folder;
        QString name;
        QString slug;
        QString title;
    } cases[] = {
        {u"Tiny Site"_s, u"  \n"_s, u"tiny-site"_s, u"Tiny Site"_s}, // blank: the folder's name
        {u"punct"_s, u"&&& !!"_s, u"my-app"_s, u"&amp;&amp;&amp; !!"_s},
        {u"quoted"_s, u"Say \"hi\"\\now"_s, u"say-hi-now"_s, u"Say \"hi\"\\now"_s},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        QTemporaryDir dir;
        const QString folder = dir.filePath(c.folder);
        ASSERT_EQ(prepare(folder, c.name), QString());
        EXPECT_EQ(packageObject(folder).value(u"name"_s).toString(), c.slug);
        EXPECT_TRUE(readScaffoldFile(folder + u"/index.html"_s).contains((u"<title>"_s + c.title + u"</title>"_s).toUtf8()));
        const QString shown = c.name.trimmed().isEmpty() ? c.folder : c.name;
        const QByteArray jsx = readScaffoldFile(folder + u"/src/main.jsx"_s);
        const qsizetype from = jsx.indexOf("const appName = ") + 16;
        const QByteArray literal = jsx.mid(from, jsx.indexOf(";\n", from) - from);
        // A valid JSON string of the name, whatever it holds.
        EXPECT_EQ(QJsonDocument::fromJson("[" + literal + "]").array().at(0).toString(), shown) << literal.constData();
    }
}

TEST(DeveloperPreviewScaffold, LoneIndexGetsTheMinimalManifestAndStaysUntouched)
{
    QTemporaryDir dir;
    writeScaffoldFixture(dir.filePath(u"index.html"_s), "<h1>mine</h1>\n");
    ASSERT_EQ(prepare(dir.path(), u"Plain Page"_s), QString());

    EXPECT_EQ(readScaffoldFile(dir.filePath(u"index.html"_s)), "<h1>mine</h1>\n");
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(u"src"_s)));
    const QByteArray package = readScaffoldFile(dir.filePath(u"package.json"_s));
    EXPECT_FALSE(package.endsWith('\n'));
    EXPECT_EQ(QJsonDocument::fromJson(package).object(), QJsonDocument::fromJson(R"({
        "name": "plain-page", "version": "0.1.0", "private": true, "type": "module",
        "scripts": {"dev": "vite --host 127.0.0.1", "build": "vite build", "preview": "vite preview"},
        "dependencies": {}, "devDependencies": {"vite": "latest"}})").object());
    EXPECT_TRUE(DeveloperPreviewScaffold::minimalPackageJson(u"x"_s).contains("\n  \"dependencies\": {},\n"));
}

TEST(DeveloperPreviewScaffold, ExistingManifestIsCompletedInPlace)
{
    // A library whose `exports` Node reads in order: "import" must stay before "default".
    const QByteArray library = "{\n  \"name\": \"lib\",\n  \"exports\": {\n    \".\": {\n      \"import\": \"./dist/index.mjs\",\n"
                               "      \"default\": \"./dist/index.cjs\"\n    }\n  }\n}\n";
    const struct
    {
        const char *label;
        QByteArray before;
        QByteArray after; // exactly: only what the preview needs is added, where it belongs
    } cases[] = {
        {"blank name", R"({"name":"  ","scripts":{"dev":"next dev"}})", R"({"name":"shop","scripts":{"dev":"next dev"}})"},
        {"scripts not an object", R"({"name":"a","scripts":["x"]})",
         R"({"name":"a","scripts":{"dev": "vite --host 127.0.0.1"}, "devDependencies": {"vite": "latest"}})"},
        {"blank dev, others kept", R"({"name":"a","scripts":{"dev":" ","test":"t"},"devDependencies":{"x":"1"}})",
         R"({"name":"a","scripts":{"dev":"vite --host 127.0.0.1","test":"t"},"devDependencies":{"x":"1", "vite": "latest"}})"},
        {"vite in dependencies", R"({"name":"a","dependencies":{"vite":"5"}})",
         R"({"name":"a","dependencies":{"vite":"5"}, "scripts": {"dev": "vite --host 127.0.0.1"}})"},
        {"a laid-out library keeps its order and layout", library,
         library.chopped(3) + ",\n  \"scripts\": {\n    \"dev\": \"vite --host 127.0.0.1\"\n  },\n"
                              "  \"devDependencies\": {\n    \"vite\": \"latest\"\n  }\n}\n"},
        {"nested members keep their indent", "{\n\t\"name\": \"a\",\n\t\"scripts\": {\n\t\t\"build\": \"b\"\n\t},\n"
                                             "\t\"devDependencies\": {\"vite\": \"6\"}\n}",
         "{\n\t\"name\": \"a\",\n\t\"scripts\": {\n\t\t\"build\": \"b\",\n\t\t\"dev\": \"vite --host 127.0.0.1\"\n\t},\n"
         "\t\"devDependencies\": {\"vite\": \"6\"}\n}"},
        // Node reads past a byte-order mark; the mark stays and the edits go into the object after it.
        {"a byte-order mark, no dev script", "\xEF\xBB\xBF{\"name\":\"a\",\"scripts\":{}}",
         "\xEF\xBB\xBF{\"name\":\"a\",\"scripts\":{\"dev\": \"vite --host 127.0.0.1\"}, \"devDependencies\": {\"vite\": \"latest\"}}"},
        {"a byte-order mark, no name", "\xEF\xBB\xBF{\"scripts\":{\"dev\":\"vite\"}}",
         "\xEF\xBB\xBF{\"scripts\":{\"dev\":\"vite\"}, \"name\": \"shop\"}"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        QTemporaryDir dir;
        const QString folder = dir.filePath(u"shop"_s);
        writeScaffoldFixture(folder + u"/package.json"_s, c.before);
        ::chmod(QFile::encodeName(folder + u"/package.json"_s).constData(), 0604);
        ASSERT_EQ(prepare(folder, QString()), QString());
        const QByteArray after = readScaffoldFile(folder + u"/package.json"_s);
        EXPECT_EQ(after.toStdString(), c.after.toStdString());
        EXPECT_FALSE(QJsonDocument::fromJson(after).isNull());
        EXPECT_EQ(scaffoldModeOf(folder + u"/package.json"_s), mode_t(0604)); // keeps its own mode
        EXPECT_FALSE(QFileInfo::exists(folder + u"/index.html"_s)); // a manifest means a web app is there
    }
}

TEST(DeveloperPreviewScaffold, ManifestThatHasWhatThePreviewNeedsIsNotWritten)
{
    const QByteArray cases[] = {
        R"({"zeta":1,"name":"a","scripts":{"dev":"node serve.mjs"},"devDependencies":"odd"})",
        "{\n  \"name\": \"lib\",\n  \"exports\": {\"import\": \"./a.mjs\", \"default\": \"./a.cjs\"},\n"
        "  \"scripts\": {\"dev\": \"vite\"}\n}\n",
    };
    for (const QByteArray &before : cases) {
        SCOPED_TRACE(before.toStdString());
        QTemporaryDir dir;
        const QString folder = dir.filePath(u"shop"_s);
        writeScaffoldFixture(folder + u"/package.json"_s, before);
        const QByteArray path = QFile::encodeName(folder + u"/package.json"_s);
        struct stat first {}, second {};
        ::stat(path.constData(), &first);
        EXPECT_EQ(prepare(folder, QString()), QString());
        ::stat(path.constData(), &second);
        EXPECT_EQ(readScaffoldFile(folder + u"/package.json"_s), before);
        EXPECT_EQ(first.st_ino, second.st_ino) << "the file was replaced"; // an atomic write renames a new one
    }
}

TEST(DeveloperPreviewScaffold, ManifestItCannotReadIsLeftByteForByte)
{
    const QByteArray cases[] = {"{ \"name\": \"a\", broken", "[1, 2]\n", "\"just text\""};
    for (const QByteArray &before : cases) {
        SCOPED_TRACE(before.constData());
        QTemporaryDir dir;
        writeScaffoldFixture(dir.filePath(u"package.json"_s), before);
        EXPECT_EQ(prepare(dir.path(), u"A"_s), QString());
        EXPECT_EQ(readScaffoldFile(dir.filePath(u"package.json"_s)), before);
    }
    if (::geteuid() != 0) { // root reads anything
        QTemporaryDir dir;
        writeScaffoldFixture(dir.filePath(u"package.json"_s), "{}");
        ::chmod(QFile::encodeName(dir.filePath(u"package.json"_s)).constData(), 0);
        EXPECT_EQ(prepare(dir.path(), u"A"_s), QString());
        ::chmod(QFile::encodeName(dir.filePath(u"package.json"_s)).constData(), 0600);
        EXPECT_EQ(readScaffoldFile(dir.filePath(u"package.json"_s)), "{}");
    }
}

TEST(DeveloperPreviewScaffold, SourcesWithoutAManifestAreNeverOverwritten)
{
    QTemporaryDir dir;
    writeScaffoldFixture(dir.filePath(u"src/main.jsx"_s), "console.log('mine');\n");
    ASSERT_EQ(prepare(dir.path(), u"Mine"_s), QString());
    EXPECT_EQ(readScaffoldFile(dir.filePath(u"src/main.jsx"_s)), "console.log('mine');\n");
    EXPECT_EQ(readScaffoldFile(dir.filePath(u"src/styles.css"_s)), DeveloperPreviewScaffold::stylesCss());
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(u"index.html"_s)));
}

TEST(DeveloperPreviewScaffold, FileWhereSourcesGoFailsWithTheSystemsWords)
{
    QTemporaryDir dir;
    writeScaffoldFixture(dir.filePath(u"src"_s), "not a folder");
    QString error;
    EXPECT_FALSE(DeveloperPreviewScaffold::createDeveloperPreviewScaffold(dir.path(), u"A"_s, error));
    EXPECT_TRUE(error.startsWith(u"Not a directory"_s)) << error.toStdString();
    EXPECT_EQ(readScaffoldFile(dir.filePath(u"src"_s)), "not a folder");
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(u"src/styles.css"_s)));

    // Without a folder nothing is written where the application happens to run.
    for (const QString &folder : {QString(), u"relative/app"_s}) {
        error.clear();
        EXPECT_FALSE(DeveloperPreviewScaffold::createDeveloperPreviewScaffold(folder, u"A"_s, error));
        EXPECT_EQ(error, u"No project folder is chosen"_s);
    }
    EXPECT_FALSE(QFileInfo::exists(u"package.json"_s));
}

} // namespace
