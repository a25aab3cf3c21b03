/*
 * Prepares a project folder for a Vite preview by writing missing starter files and then
 * completing package.json. The entry point looks at which of package.json and index.html exist,
 * picks the full set, the manifest alone or neither, and ends with the amending step in each case.
 * File contents are built as lists of lines, and writes go through one helper that makes the
 * parent folder, picks the mode and replaces the file atomically. The manifest is parsed to decide
 * what is lacking but edited as text, then parsed again before it is written. Failures travel up
 * as false with the reason in `error`.
 */
#include "developer/DeveloperPreviewScaffold.h"

#include "developer/DeveloperProjectFolder.h"
#include "developer/DeveloperProjectNaming.h"
#include "developer/JsonObjectText.h"
#include "platform/FileSystem.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <sys/stat.h>

namespace {

// package.json is small; anything larger is not a package manifest we should rewrite.
constexpr qint64 scaffoldLargestPackageJson = 4 * 1024 * 1024;

// Finds the mask that the kernel would apply to a newly created file, needed because the mode is
// worked out here and handed to the atomic writer explicitly.
mode_t scaffoldProcessUmask()
{
#ifdef Q_OS_LINUX
    // Read without changing it: setting the umask even for a moment would race other threads.
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("Umask:")) {
                bool ok = false;
                // Six characters are the length of "Umask:". The rest is octal text, so "0022"
                // must be read in base 8 to give 022; base 10 would give a different mask.
                const uint value = line.mid(6).trimmed().toUInt(&ok, 8);
                if (ok)
                    return mode_t(value);
            }
        }
    }
#endif
    // Reached off Linux, and on Linux when the status file gave no usable value. The call reports
    // the old mask only while setting a new one, so a second call has to put it back.
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return mask;
}

// An existing file keeps its mode; a new one gets what an ordinary file of the user would.
mode_t scaffoldFileMode(const QString &path)
{
    // The mask 07777 drops the file type bits and keeps the permission, set-id and sticky bits. A
    // symbolic link does not count as an existing file here and gets the mode of a new one.
    if (const std::optional<platform::FileSystem::LinkStatus> status = platform::FileSystem::linkStatus(path))
        if (status->isRegularFile && !status->isSymbolicLink)
            return status->mode & 07777;
    // With a umask of 022 this gives 0644, with 077 it gives 0600.
    return 0666 & ~scaffoldProcessUmask();
}

// Makes the file's folder with ordinary modes (the atomic writer would make missing ones private),
// then replaces the file in one step.
bool writeScaffoldFile(const QString &path, const QByteArray &contents, QString &error)
{
    if (!DeveloperProjectFolder::makeFolder(QFileInfo(path).absolutePath(), error))
        return false;
    return platform::FileSystem::writeFileAtomically(path, contents, scaffoldFileMode(path), &error);
}

// Newlines go between the lines and none follows the last one. An empty string in the list becomes
// a blank line.
QByteArray scaffoldLines(std::initializer_list<QString> lines)
{
    QStringList joined(lines);
    return joined.join(QLatin1Char('\n')).toUtf8();
}

// The slug goes between quotes without escaping, so callers must pass one that holds no quote or
// backslash, as a slugified name is meant to be.
QByteArray scaffoldPackageJson(const QString &slug, bool withReact)
{
    // Either variant stands in the list below as a single entry, so it carries its own inner
    // newlines and the closing comma that the next key needs.
    const QString dependencies = withReact ? QStringLiteral("  \"dependencies\": {\n"
                                                            "    \"react\": \"latest\",\n"
                                                            "    \"react-dom\": \"latest\"\n"
                                                            "  },")
                                           : QStringLiteral("  \"dependencies\": {},");
    return scaffoldLines({
        QStringLiteral("{"),
        QStringLiteral("  \"name\": \"") + slug + QStringLiteral("\","),
        QStringLiteral("  \"version\": \"0.1.0\","),
        QStringLiteral("  \"private\": true,"),
        QStringLiteral("  \"type\": \"module\","),
        QStringLiteral("  \"scripts\": {"),
        QStringLiteral("    \"dev\": \"vite --host 127.0.0.1\","),
        QStringLiteral("    \"build\": \"vite build\","),
        QStringLiteral("    \"preview\": \"vite preview\""),
        QStringLiteral("  },"),
        dependencies,
        QStringLiteral("  \"devDependencies\": {"),
        QStringLiteral("    \"vite\": \"latest\""),
        QStringLiteral("  }"),
        QStringLiteral("}"),
    });
}

// A number, null or a string of blanks counts as missing, so such a value gets replaced rather
// than kept.
bool scaffoldHasText(const QJsonValue &value)
{
    return value.isString() && !value.toString().trimmed().isEmpty();
}

// Completes an existing package.json by editing its text: only what the preview needs is added
// (a name, a dev script, Vite), each where it belongs, and every other byte stays where the author
// put it. Node reads `exports` in its written order, so a sorted rewrite could change which build
// a library resolves to. A file that already has all of it is not written at all. What is not a
// readable JSON object is not ours to touch.
bool amendScaffoldPackageJson(const QString &path, const QString &slug, QString &error)
{
    const std::optional<QByteArray> bytes = platform::FileSystem::readRegularFile(path, scaffoldLargestPackageJson);
    if (!bytes)
        return true;
    // Node and npm skip a UTF-8 byte-order mark at the start; it is kept, and the edits go after it.
    static constexpr QByteArrayView byteOrderMark("\xEF\xBB\xBF");
    // Either 3 or 0. The same count cuts the mark off before parsing and puts it back in front at
    // the write.
    const qsizetype markSize = bytes->startsWith(byteOrderMark) ? byteOrderMark.size() : 0;
    QByteArray text = bytes->mid(markSize);
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(text, &parseError);
    // Two readers must both accept the text: Qt's parser, which answers what is present, and the
    // text editor, which must find the outer object to change it.
    if (parseError.error != QJsonParseError::NoError || !document.isObject() || !JsonObjectText::root(text))
        return true;
    // A snapshot from before the edits. The questions below are put to it, while `text` moves on
    // with each change.
    const QJsonObject package = document.object();

    const QString unchanged = QStringLiteral("package.json could not be completed, so it was left unchanged");
    // Looked up afresh on each use, because an edit changes the length of `text` and a range found
    // earlier no longer fits.
    const auto root = [&text] { return JsonObjectText::root(text); };
    // The object under `key` of the document, made (or made an object) when it is not one.
    const auto objectMember = [&](const char *key, bool isObject) -> std::optional<JsonObjectText::Range> {
        // With `"scripts": null` the value is first set to {} and then located; a real object
        // skips the edit and is just located. The caller passes `isObject` from the snapshot, so a
        // missing key arrives as false and is created.
        std::optional<JsonObjectText::Range> object = root();
        if (object && !isObject)
            text = JsonObjectText::withMember(text, *object, key, "{}");
        object = root();
        return object ? JsonObjectText::member(text, *object, key) : std::nullopt;
    };
    bool changed = false;
    if (!scaffoldHasText(package.value(QStringLiteral("name")))) {
        text = JsonObjectText::withMember(text, *root(), "name", JsonObjectText::quoted(slug));
        changed = true;
    }
    const QJsonValue scripts = package.value(QStringLiteral("scripts"));
    // toObject() yields an empty object for a missing or mistyped value, so those cases read as
    // having no dev script. A dev script of the author's own is kept whatever it runs, and Vite is
    // then not added, since it is needed only by the script written here.
    if (!scaffoldHasText(scripts.toObject().value(QStringLiteral("dev")))) {
        const std::optional<JsonObjectText::Range> scriptsObject = objectMember("scripts", scripts.isObject());
        if (!scriptsObject) {
            error = unchanged;
            return false;
        }
        text = JsonObjectText::withMember(text, *scriptsObject, "dev",
                                          JsonObjectText::quoted(QStringLiteral("vite --host 127.0.0.1")));
        const QJsonValue devDependencies = package.value(QStringLiteral("devDependencies"));
        // Vite under either key is enough, which keeps the version the author chose and avoids
        // listing it twice.
        if (!package.value(QStringLiteral("dependencies")).toObject().contains(QStringLiteral("vite"))
            && !devDependencies.toObject().contains(QStringLiteral("vite"))) {
            const std::optional<JsonObjectText::Range> dependencies =
                objectMember("devDependencies", devDependencies.isObject());
            if (!dependencies) {
                error = unchanged;
                return false;
            }
            text = JsonObjectText::withMember(text, *dependencies, "vite", "\"latest\"");
        }
        changed = true;
    }
    if (!changed)
        return true;
    // Never a manifest Node cannot read: the edited text must still be the object it was, completed.
    const QJsonDocument edited = QJsonDocument::fromJson(text, &parseError);
    // Checks the result rather than trusting the edits: it must parse, be an object and now hold
    // both the name and the dev script. Returning here comes before the write, so the file on disk
    // is still the old one.
    if (parseError.error != QJsonParseError::NoError || !edited.isObject()
        || !scaffoldHasText(edited.object().value(QStringLiteral("name")))
        || !scaffoldHasText(edited.object().value(QStringLiteral("scripts")).toObject().value(QStringLiteral("dev")))) {
        error = unchanged;
        return false;
    }
    return writeScaffoldFile(path, bytes->first(markSize) + text, error);
}

} // namespace

// Used where the folder has neither manifest nor page; React is listed because the generated
// main.jsx imports it.
QByteArray DeveloperPreviewScaffold::fullPackageJson(const QString &slug)
{
    return scaffoldPackageJson(slug, true);
}

// Used beside an existing index.html. That page belongs to the user and may not use React, so Vite
// is the sole package asked for.
QByteArray DeveloperPreviewScaffold::minimalPackageJson(const QString &slug)
{
    return scaffoldPackageJson(slug, false);
}

QByteArray DeveloperPreviewScaffold::indexHtml(const QString &displayName)
{
    QString title = displayName;
    // The ampersand has to go first. "A<B" becomes "A&lt;B"; replacing & last would turn that into
    // "A&amp;lt;B". Quotes can stay, as the title is element text and not an attribute.
    title.replace(QLatin1Char('&'), QStringLiteral("&amp;"))
        .replace(QLatin1Char('<'), QStringLiteral("&lt;"))
        .replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    return scaffoldLines({
        QStringLiteral("<!doctype html>"),
        QStringLiteral("<html lang=\"en\">"),
        QStringLiteral("  <head>"),
        QStringLiteral("    <meta charset=\"UTF-8\" />"),
        QStringLiteral("    <meta name=\"viewport\" content=\"width=device-width, initial-scale=1.0\" />"),
        QStringLiteral("    <title>") + title + QStringLiteral("</title>"),
        QStringLiteral("  </head>"),
        QStringLiteral("  <body>"),
        QStringLiteral("    <div id=\"root\"></div>"),
        QStringLiteral("    <script type=\"module\" src=\"/src/main.jsx\"></script>"),
        QStringLiteral("  </body>"),
        QStringLiteral("</html>"),
    });
}

QString DeveloperPreviewScaffold::jsonName(const QString &displayName)
{
    // The writer's own escaping of one string: an array of it, without the brackets.
    const QByteArray array = QJsonDocument(QJsonArray{displayName}).toJson(QJsonDocument::Compact);
    // The compact array for My App is ["My App"]; dropping its first and last byte leaves "My App"
    // with its quotes.
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

QByteArray DeveloperPreviewScaffold::mainJsx(const QString &displayName)
{
    // The name enters as a string constant and is shown through {appName}, so a brace or < in it
    // is displayed as text and not read as JSX. The element id 'root' must match the div in
    // indexHtml, and './styles.css' the file placed beside this one in src.
    return scaffoldLines({
        QStringLiteral("import React from 'react';"),
        QStringLiteral("import { createRoot } from 'react-dom/client';"),
        QStringLiteral("import './styles.css';"),
        QString(),
        QStringLiteral("const appName = ") + jsonName(displayName) + QStringLiteral(";"),
        QString(),
        QStringLiteral("function App() {"),
        QStringLiteral("  return ("),
        QStringLiteral("    <main className=\"app-shell\">"),
        QStringLiteral("      <section className=\"hero\">"),
        QStringLiteral("        <p className=\"eyebrow\">Quillmere Preview</p>"),
        QStringLiteral("        <h1>{appName}</h1>"),
        QStringLiteral("        <p>Start editing this app with OpenClaw. The preview updates from this project folder.</p>"),
        QStringLiteral("        <div className=\"actions\">"),
        QStringLiteral("          <button>Primary action</button>"),
        QStringLiteral("          <button className=\"secondary\">Secondary</button>"),
        QStringLiteral("        </div>"),
        QStringLiteral("      </section>"),
        QStringLiteral("    </main>"),
        QStringLiteral("  );"),
        QStringLiteral("}"),
        QString(),
        QStringLiteral("createRoot(document.getElementById('root')).render(<App />);"),
    });
}

// The selectors pair with the class names in mainJsx: app-shell, hero, eyebrow, actions and
// secondary. Renaming one means changing both.
QByteArray DeveloperPreviewScaffold::stylesCss()
{
    return scaffoldLines({
        QStringLiteral(":root {"),
        QStringLiteral("  color: #f6f7f9;"),
        QStringLiteral("  background: #101113;"),
        QStringLiteral("  font-family: Inter, ui-sans-serif, system-ui, -apple-system, BlinkMacSystemFont, \"Segoe UI\", sans-serif;"),
        QStringLiteral("}"),
        QString(),
        QStringLiteral("* {"),
        QStringLiteral("  box-sizing: border-box;"),
        QStringLiteral("}"),
        QString(),
        QStringLiteral("body {"),
        QStringLiteral("  margin: 0;"),
        QStringLiteral("  min-width: 320px;"),
        QStringLiteral("  min-height: 100vh;"),
        QStringLiteral("}"),
        QString(),
        QStringLiteral("button {"),
        QStringLiteral("  border: 0;"),
        QStringLiteral("  border-radius: 8px;"),
        QStringLiteral("  padding: 12px 16px;"),
        QStringLiteral("  background: #ff4b42;"),
        QStringLiteral("  color: white;"),
        QStringLiteral("  font-weight: 700;"),
        QStringLiteral("  cursor: pointer;"),
        QStringLiteral("}"),
        QString(),
        QStringLiteral("button.secondary {"),
        QStringLiteral("  background: #2b2d31;"),
        QStringLiteral("  color: #f6f7f9;"),
        QStringLiteral("}"),
        QString(),
        QStringLiteral(".app-shell {"),
        QStringLiteral("  min-height: 100vh;"),
        QStringLiteral("  display: grid;"),
        QStringLiteral("  place-items: center;"),
        QStringLiteral("  padding: 32px;"),
        QStringLiteral("  background:"),
        QStringLiteral("    radial-gradient(circle at top left, rgba(255, 75, 66, 0.22), transparent 34rem),"),
        QStringLiteral("    linear-gradient(135deg, #15171b 0%, #0b0c0f 100%);"),
        QStringLiteral("}"),
        QString(),
        QStringLiteral(".hero {"),
        QStringLiteral("  width: min(760px, 100%);"),
        QStringLiteral("  padding: 44px;"),
        QStringLiteral("  border: 1px solid rgba(255, 255, 255, 0.12);"),
        QStringLiteral("  border-radius: 14px;"),
        QStringLiteral("  background: rgba(255, 255, 255, 0.06);"),
        QStringLiteral("}"),
        QString(),
        QStringLiteral(".eyebrow {"),
        QStringLiteral("  margin: 0 0 12px;"),
        QStringLiteral("  color: #ff6b62;"),
        QStringLiteral("  font-weight: 800;"),
        QStringLiteral("  text-transform: uppercase;"),
        QStringLiteral("  font-size: 12px;"),
        QStringLiteral("}"),
        QString(),
        QStringLiteral("h1 {"),
        QStringLiteral("  margin: 0;"),
        QStringLiteral("  font-size: clamp(36px, 6vw, 72px);"),
        QStringLiteral("  line-height: 1;"),
        QStringLiteral("}"),
        QString(),
        QStringLiteral("p {"),
        QStringLiteral("  max-width: 56ch;"),
        QStringLiteral("  color: #c5c7cc;"),
        QStringLiteral("  font-size: 18px;"),
        QStringLiteral("  line-height: 1.5;"),
        QStringLiteral("}"),
        QString(),
        QStringLiteral(".actions {"),
        QStringLiteral("  display: flex;"),
        QStringLiteral("  flex-wrap: wrap;"),
        QStringLiteral("  gap: 12px;"),
        QStringLiteral("  margin-top: 24px;"),
        QStringLiteral("}"),
    });
}

// Safe to repeat on a prepared folder: existing sources are passed over and a complete manifest is
// not rewritten. A failure partway leaves the files already written in place.
bool DeveloperPreviewScaffold::createDeveloperPreviewScaffold(const QString &folder, const QString &appName, QString &error)
{
    // A relative path would land in whatever folder the application runs in.
    if (!QDir::isAbsolutePath(folder)) {
        error = QStringLiteral("No project folder is chosen");
        return false;
    }
    if (!DeveloperProjectFolder::makeFolder(folder, error))
        return false;
    const QDir root(folder);
    // cleanPath drops a trailing slash, without which "/work/shop/" would have an empty file name
    // instead of "shop".
    const QString displayName =
        appName.trimmed().isEmpty() ? QFileInfo(QDir::cleanPath(folder)).fileName() : appName;
    const QString slug = DeveloperProjectNaming::slugifyProjectName(displayName);
    const QString packagePath = root.filePath(QStringLiteral("package.json"));
    // Both answers are taken before anything is written, because the files created below would
    // change them.
    const bool hasPackage = QFileInfo::exists(packagePath);
    const bool hasIndex = QFileInfo::exists(root.filePath(QStringLiteral("index.html")));

    // Neither file present means the full set, and a page alone gets the minimal manifest. A
    // manifest without a page falls through both branches, so no index.html is added and only the
    // amending step runs.
    if (!hasPackage && !hasIndex) {
        const std::pair<QString, QByteArray> files[] = {
            {QStringLiteral("package.json"), fullPackageJson(slug)},
            {QStringLiteral("index.html"), indexHtml(displayName)},
            {QStringLiteral("src/main.jsx"), mainJsx(displayName)},
            {QStringLiteral("src/styles.css"), stylesCss()},
        };
        for (const auto &[name, contents] : files) {
            // Sources the user already has stay theirs: a folder may hold src without a manifest.
            const QString path = root.filePath(name);
            // Looks at the entry itself, so a symbolic link whose target is gone also counts as
            // taken, although QFileInfo::exists reports it as missing.
            if (platform::FileSystem::linkStatus(path))
                continue;
            if (!writeScaffoldFile(path, contents, error))
                return false;
        }
    } else if (!hasPackage) {
        if (!writeScaffoldFile(packagePath, minimalPackageJson(slug), error))
            return false;
    }
    // A manifest just written from the templates already has its dev script and Vite, so this
    // mainly serves one that was there before.
    return amendScaffoldPackageJson(packagePath, slug, error);
}
