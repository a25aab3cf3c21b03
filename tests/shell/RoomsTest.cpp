// Which way the folders of the sources may reach each other: the core knows no feature, and the
// libraries that hold the feature controllers reach neither the shell nor a screen above them.
// A reference the wrong way would compile (every folder shares one include root), so it is read
// from the sources.
#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QHash>
#include <QtCore/QRegularExpression>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Every "folder/" a file of `folder` includes, as "file: folder/Header.h" for the files whose
// include names one of `forbidden`. Files of a views subfolder (unless `withViews`) and the state
// object's own member files build into other libraries and are left out.
QStringList reachesInto(const QString &folder, const QStringList &forbidden, bool withViews = false)
{
    static const QRegularExpression include(QStringLiteral("^#include \"([a-z]+)/([^\"]+)\""),
                                            QRegularExpression::MultilineOption);
    const QString root = QStringLiteral(QUILLMERE_TEST_SOURCES_DIR);
    QStringList found;
    QDirIterator files(root + QLatin1Char('/') + folder, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        const QString relative = QDir(root).relativeFilePath(path);
        if ((!withViews && relative.contains(QStringLiteral("/views/"))) || relative.contains(QStringLiteral("/InstallerViewModel+")))
            continue;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return {relative + QStringLiteral(": unreadable")};
        const QString text = QString::fromUtf8(file.readAll());
        for (auto match = include.globalMatch(text); match.hasNext();) {
            const QRegularExpressionMatch each = match.next();
            if (forbidden.contains(each.captured(1)))
                found << relative + QStringLiteral(": ") + each.captured(1) + QLatin1Char('/') + each.captured(2);
        }
    }
    return found;
}

// The folders whose code sits above the controllers' libraries. The board's rules share the
// scheduled jobs' library, so "board/" is no step up for them (the jobs' own step below the board
// has a test of its own). Home's controller reads the channels, skills,
// jobs and versions controllers, so "home/" stays above the others while its own folder is checked
// against the rest.
const QStringList aboveTheControllers{QStringLiteral("shell"), QStringLiteral("home"), QStringLiteral("install"),
                                      QStringLiteral("commandcenter")};

TEST(Rooms, TheCoreReachesNoFeature)
{
    QStringList features = aboveTheControllers;
    features << QStringLiteral("agents") << QStringLiteral("channels") << QStringLiteral("automation")
             << QStringLiteral("board") << QStringLiteral("updates") << QStringLiteral("developer") << QStringLiteral("chat")
             << QStringLiteral("routedchat") << QStringLiteral("modelchoice");
    const QStringList found = reachesInto(QStringLiteral("core"), features);
    EXPECT_TRUE(found.isEmpty()) << found.join(u'\n').toStdString();
}

TEST(Rooms, TheControllersReachNeitherTheShellNorTheScreensAboveThem)
{
    for (const char *folder :
         {"agents", "channels", "automation", "board", "updates", "developer", "chat", "goals", "install", "home",
          "modelchoice"}) {
        // The install controller's folder also holds the screens above it (in views/): its own
        // headers are no step up.
        QStringList forbidden = aboveTheControllers;
        forbidden.removeAll(QString::fromLatin1(folder));
        const QStringList found = reachesInto(QString::fromLatin1(folder), forbidden);
        EXPECT_TRUE(found.isEmpty()) << folder << ":\n" << found.join(u'\n').toStdString();
    }
}

// A feature's screens follow its controller (and the neighbours that controller was given), not
// the state object: no feature's views reach the shell. Screens that show the model choice beside
// their feature take its controllers as properties of their own, and what their controller does
// not link through its dependencies.
TEST(Rooms, TheScreensOfFeaturesThatFollowTheirControllersReachNoShell)
{
    for (const char *folder : {"agents", "channels", "automation", "board", "updates", "developer", "install", "goals", "chat", "home",
                               "modelchoice"}) {
        const QStringList found = reachesInto(QString::fromLatin1(folder), {QStringLiteral("shell")}, true);
        EXPECT_TRUE(found.isEmpty()) << folder << ":\n" << found.join(u'\n').toStdString();
    }
}

// The chat's screens read the model choice, so the model choice knows nothing of the chat.
TEST(Rooms, TheModelChoiceReachesNoChat)
{
    const QStringList found = reachesInto(QStringLiteral("modelchoice"), {QStringLiteral("chat")}, true);
    EXPECT_TRUE(found.isEmpty()) << found.join(u'\n').toStdString();
}

// The state object's members are defined beside it: a feature folder holds none of its member
// files, and no group of fields or members is included into its class body.
TEST(Rooms, TheStateObjectsMembersLiveInTheShell)
{
    const QDir root(QStringLiteral(QUILLMERE_TEST_SOURCES_DIR));
    QStringList found;
    QDirIterator files(root.path(), {QStringLiteral("InstallerViewModel+*")}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString relative = root.relativeFilePath(files.next());
        const QString folder = relative.section(QLatin1Char('/'), 0, 0);
        if (folder != QLatin1String("shell") || relative.endsWith(QLatin1String(".h")))
            found << relative;
    }
    EXPECT_TRUE(found.isEmpty()) << found.join(u'\n').toStdString();

    QFile header(root.filePath(QStringLiteral("shell/InstallerViewModel.h")));
    ASSERT_TRUE(header.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(header.readAll());
    const qsizetype body = text.indexOf(QLatin1String("\nclass InstallerViewModel "));
    ASSERT_GE(body, 0);
    EXPECT_EQ(text.indexOf(QLatin1String("#include"), body), -1);
}

// The model rules and records sit below the engine, which checks every model name with them; the
// model choice's controllers, above the core, have a folder of their own.
TEST(Rooms, TheModelRulesSitBelowTheEngine)
{
    const QStringList found = reachesInto(QStringLiteral("models"), {QStringLiteral("engine"), QStringLiteral("maintenance"),
                                                                     QStringLiteral("recovery"), QStringLiteral("goals"),
                                                                     QStringLiteral("core"), QStringLiteral("modelchoice")},
                                          true);
    EXPECT_TRUE(found.isEmpty()) << found.join(u'\n').toStdString();
}

// A developer request is a chat turn: the workspace builds on the chat, and the chat, its screens
// too, reaches the workspace only through the table the workspace gives it.
TEST(Rooms, TheChatKnowsNothingOfTheDeveloperWorkspaceBuiltOnIt)
{
    const QStringList found = reachesInto(QStringLiteral("chat"), {QStringLiteral("developer")}, true);
    EXPECT_TRUE(found.isEmpty()) << found.join(u'\n').toStdString();
}

// Goal runs use the chat (a goal's discussion and its turns live there); the chat's screens reach
// goal runs only through the link the goals side hands them.
TEST(Rooms, TheChatKnowsNothingOfTheGoalsThatUseIt)
{
    const QStringList found = reachesInto(QStringLiteral("chat"), {QStringLiteral("goals")}, true);
    EXPECT_TRUE(found.isEmpty()) << found.join(u'\n').toStdString();
}

// The scheduled jobs and the board name agents, so the agents, screens included, know neither: the
// root hands the agents controller what the Agents screen shows of them.
TEST(Rooms, TheAgentsKnowNothingOfTheJobsAndTheBoardThatNameThem)
{
    const QStringList found = reachesInto(QStringLiteral("agents"), {QStringLiteral("automation"), QStringLiteral("board")}, true);
    EXPECT_TRUE(found.isEmpty()) << found.join(u'\n').toStdString();
}

TEST(Rooms, TheScheduledJobsKnowNothingOfTheBoardThatListensToThem)
{
    const QStringList found = reachesInto(QStringLiteral("automation"), {QStringLiteral("board")});
    EXPECT_TRUE(found.isEmpty()) << found.join(u'\n').toStdString();
}

// What a feature's views may name: the QML modules they may import besides the kit's
// (Quillmere.Shell) and the root's controllers they may reach (`InstallerViewModel.<name>`). A
// view imports a neighbour's module only to show that neighbour's screens (the chat's model
// picker, the model choice's forms, the job form the board shares with the scheduled jobs it
// builds with), never for a generic piece, which lives in the kit; it reaches the controllers its
// own controller was given and the core.
struct ViewRoom
{
    QStringList modules;
    QStringList controllers;
    // Whether its views may hold the root itself: only a screen whose own model reads the whole
    // root (the Control Center's) is handed it.
    bool holdsTheRoot = false;
};

const QHash<QString, ViewRoom> &viewRooms()
{
    static const QHash<QString, ViewRoom> rooms{
        {QStringLiteral("agents"), {{QStringLiteral("Agents")}, {QStringLiteral("agents"), QStringLiteral("skills")}}},
        {QStringLiteral("channels"), {{QStringLiteral("Channels")}, {QStringLiteral("channels")}}},
        {QStringLiteral("automation"),
         {{QStringLiteral("Automation")}, {QStringLiteral("cron"), QStringLiteral("agents"), QStringLiteral("channels")}}},
        {QStringLiteral("board"),
         {{QStringLiteral("Board"), QStringLiteral("Automation")},
          {QStringLiteral("board"), QStringLiteral("cron"), QStringLiteral("agents"), QStringLiteral("channels")}}},
        {QStringLiteral("updates"), {{QStringLiteral("Updates")}, {QStringLiteral("updates")}}},
        {QStringLiteral("modelchoice"),
         {{QStringLiteral("ModelChoice")}, {QStringLiteral("models"), QStringLiteral("localModels")}}},
        {QStringLiteral("chat"),
         {{QStringLiteral("Chat"), QStringLiteral("ModelChoice")},
          {QStringLiteral("chat"), QStringLiteral("models"), QStringLiteral("localModels")}}},
        {QStringLiteral("developer"),
         {{QStringLiteral("Developer"), QStringLiteral("Chat"), QStringLiteral("ModelChoice")},
          {QStringLiteral("developer"), QStringLiteral("chat"), QStringLiteral("models"), QStringLiteral("localModels")}}},
        {QStringLiteral("goals"),
         {{QStringLiteral("Goals"), QStringLiteral("Chat"), QStringLiteral("ModelChoice")},
          {QStringLiteral("goals"), QStringLiteral("chat"), QStringLiteral("models"), QStringLiteral("localModels")}}},
        {QStringLiteral("install"),
         {{QStringLiteral("Install"), QStringLiteral("ModelChoice")},
          {QStringLiteral("install"), QStringLiteral("models"), QStringLiteral("localModels"), QStringLiteral("updates")}}},
        {QStringLiteral("home"),
         {{QStringLiteral("Home"), QStringLiteral("ModelChoice")},
          {QStringLiteral("home"), QStringLiteral("models"), QStringLiteral("localModels"), QStringLiteral("chat"),
           QStringLiteral("agents"), QStringLiteral("skills"), QStringLiteral("channels"), QStringLiteral("cron"),
           QStringLiteral("updates")}}},
        {QStringLiteral("commandcenter"), {{QStringLiteral("CommandCenter")}, {}, true}},
        {QStringLiteral("routedchat"), {{QStringLiteral("RoutedChat")}, {}}},
    };
    return rooms;
}

// The objects the root hands the views as constant properties: its controllers, the core and its
// own models, read from its header so that a new one is judged too.
QStringList rootObjects()
{
    QFile header(QStringLiteral(QUILLMERE_TEST_SOURCES_DIR) + QStringLiteral("/shell/InstallerViewModel.h"));
    if (!header.open(QIODevice::ReadOnly))
        return {};
    static const QRegularExpression property(QStringLiteral("Q_PROPERTY\\(\\w+ \\*(\\w+) READ \\w+ CONSTANT\\)"));
    QStringList names;
    for (auto match = property.globalMatch(QString::fromUtf8(header.readAll())); match.hasNext();)
        names << match.next().captured(1);
    return names;
}

// A view's text without its comments, which name what a view does not reach.
QString withoutComments(QString text)
{
    static const QRegularExpression block(QStringLiteral("/\\*.*?\\*/"), QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression line(QStringLiteral("(^|\\s)//[^\\n]*"));
    return text.remove(block).remove(line);
}

// What a view's text names that its room does not allow: every import of a Quillmere module beyond
// the room's and the kit's, and every root object it reaches beyond the room's controllers and the
// core. A reach counts however it is written: through the root by name
// (`InstallerViewModel.<object>`) or through a property that holds the root (`state.<object>`
// where `state` is typed as the root or bound to it). A view whose room does not hold the root
// names it only to reach a member, so that it hands the root to no property, no child view and no
// model, where a reach would go unseen.
QStringList viewTextOutsideItsRoom(const QString &source, const ViewRoom &room, const QStringList &objects)
{
    static const QRegularExpression moduleImport(QStringLiteral("^\\s*import\\s+Quillmere\\.(\\w+)"),
                                                 QRegularExpression::MultilineOption);
    static const QRegularExpression rootHolder(QStringLiteral(
        "\\bproperty\\s+(?:InstallerViewModel\\s+(\\w+)|[\\w.]+\\s+(\\w+)\\s*:\\s*InstallerViewModel\\b(?!\\s*\\.))"));
    static const QRegularExpression rootAsAWhole(QStringLiteral("\\bInstallerViewModel\\b(?!\\s*\\.\\s*\\w)"));
    const QString text = withoutComments(source);
    QStringList found;
    for (auto match = moduleImport.globalMatch(text); match.hasNext();) {
        const QString module = match.next().captured(1);
        if (module != QLatin1String("Shell") && !room.modules.contains(module))
            found << QStringLiteral("import Quillmere.") + module;
    }
    QStringList holders{QStringLiteral("InstallerViewModel")};
    for (auto match = rootHolder.globalMatch(text); match.hasNext();) {
        const QRegularExpressionMatch each = match.next();
        holders << (each.hasCaptured(1) ? each.captured(1) : each.captured(2));
    }
    const QRegularExpression reach(QStringLiteral("\\b(%1)\\s*\\.\\s*(\\w+)").arg(holders.join(u'|')));
    for (auto match = reach.globalMatch(text); match.hasNext();) {
        const QRegularExpressionMatch each = match.next();
        const QString object = each.captured(2);
        if (objects.contains(object) && object != QLatin1String("core") && !room.controllers.contains(object))
            found << each.captured(1) + QLatin1Char('.') + object;
    }
    if (!room.holdsTheRoot && rootAsAWhole.match(text).hasMatch())
        found << QStringLiteral("the root itself");
    found.removeDuplicates();
    return found;
}

// Every finding of viewTextOutsideItsRoom in the views of `folder`, as "file: what"; and every view
// kept outside the folder's views/.
QStringList viewsOutsideTheirRoom(const QString &folder, const QStringList &objects)
{
    const ViewRoom room = viewRooms().value(folder);
    const QString root = QStringLiteral(QUILLMERE_TEST_SOURCES_DIR);
    QStringList found;
    QDirIterator files(root + QLatin1Char('/') + folder, {QStringLiteral("*.qml")}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString relative = QDir(root).relativeFilePath(files.next());
        if (!relative.startsWith(folder + QStringLiteral("/views/")))
            found << relative + QStringLiteral(": outside views/");
        QFile file(root + QLatin1Char('/') + relative);
        if (!file.open(QIODevice::ReadOnly)) {
            found << relative + QStringLiteral(": unreadable");
            continue;
        }
        for (const QString &what : viewTextOutsideItsRoom(QString::fromUtf8(file.readAll()), room, objects))
            found << relative + QStringLiteral(": ") + what;
    }
    return found;
}

// The judge itself, on each way a view of Home could write a reach: the root's recovery controller
// is Home's only through the core.
TEST(Rooms, AReachIsJudgedHoweverItIsWritten)
{
    const QStringList objects{QStringLiteral("core"), QStringLiteral("home"), QStringLiteral("recovery"),
                              QStringLiteral("install")};
    const ViewRoom home{{QStringLiteral("Home")}, {QStringLiteral("home")}};
    const struct
    {
        const char *view;
        QStringList found;
    } cases[] = {
        {"Item { onVisibleChanged: InstallerViewModel.home.refresh() }", {}},
        {"Item { onVisibleChanged: InstallerViewModel.core.recovery.refresh() }", {}},
        {"Item { // once took InstallerViewModel.recovery whole\n}", {}},
        {"Item { onVisibleChanged: InstallerViewModel . recovery.refresh() }", {u"InstallerViewModel.recovery"_s}},
        {"Item { required property InstallerViewModel state\n Text { text: state.recovery.status } }",
         {u"state.recovery"_s, u"the root itself"_s}},
        {"Item { id: page\n property InstallerViewModel state: InstallerViewModel\n"
         " Text { text: page.state.install.version } }",
         {u"state.install"_s, u"the root itself"_s}},
        {"Item { readonly property var vm: InstallerViewModel\n Text { text: vm.recovery.status } }",
         {u"vm.recovery"_s, u"the root itself"_s}},
        {"Item { Child { state: InstallerViewModel } }", {u"the root itself"_s}},
        {"Item { Text { text: InstallerViewModel[\"recovery\"].status } }", {u"the root itself"_s}},
        {"import Quillmere.Chat\nItem {}", {u"import Quillmere.Chat"_s}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(viewTextOutsideItsRoom(QString::fromUtf8(c.view), home, objects), c.found) << c.view;
    // A room that holds the root may hand it on; what it reaches through it is judged all the same.
    ViewRoom holding = home;
    holding.holdsTheRoot = true;
    EXPECT_EQ(viewTextOutsideItsRoom(QStringLiteral("Item { required property InstallerViewModel app\n"
                                                    " Model { state: app }\n Text { text: app.recovery.status } }"),
                                     holding, objects),
              QStringList{QStringLiteral("app.recovery")});
}

// A feature's views (under its folder's views/) import its own module, the kit's and the modules of
// the neighbours whose screens they show, and reach the controllers of their room and the core.
TEST(Rooms, TheViewsNameOnlyWhatTheirRoomReaches)
{
    const QStringList objects = rootObjects();
    ASSERT_TRUE(objects.contains(QStringLiteral("install")) && objects.contains(QStringLiteral("core")));
    for (auto room = viewRooms().cbegin(); room != viewRooms().cend(); ++room) {
        const QStringList found = viewsOutsideTheirRoom(room.key(), objects);
        EXPECT_TRUE(found.isEmpty()) << room.key().toStdString() << ":\n" << found.join(u'\n').toStdString();
    }
}

// Every folder beside the root's and the kit's holds a feature's views, and each has a room above.
TEST(Rooms, EveryFolderWithViewsHasARoom)
{
    const QDir root(QStringLiteral(QUILLMERE_TEST_SOURCES_DIR));
    QStringList found;
    QDirIterator files(root.path(), {QStringLiteral("*.qml")}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString folder = root.relativeFilePath(files.next()).section(QLatin1Char('/'), 0, 0);
        if (folder != QLatin1String("shell") && !viewRooms().contains(folder))
            found << folder;
    }
    found.removeDuplicates();
    EXPECT_TRUE(found.isEmpty()) << found.join(u'\n').toStdString();
}

} // namespace
