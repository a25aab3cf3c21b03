// The application as a user starts it: the built program, not a test scene, in the homes a user
// reaches (first start, returning user with nothing installed, the tool installed and no gateway,
// a running gateway with a history of records), walked by its screen tour through every sidebar
// entry of both navigation levels (each screen once) in both appearances. The program must live through it, print
// no QML warning, and quit cleanly at the tour's end.
#include "tour/LaunchedApplication.h"

#include "board/KanbanBoardStore.h"
#include "chat/ChatStore.h"
#include "models/ModelUsageStore.h"
#include "platform/Preferences.h"
#include "realpeer/RealPeer.h"
#include "realpeer/StubModelPeer.h"
#include "shell/SidebarModel.h"
#include "support/TemporaryHome.h"

#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QSettings>
#include <QtCore/QUuid>

#include <gtest/gtest.h>

#include <algorithm>

using namespace std::chrono_literals;

namespace {

// A start and its walk: a few seconds per screen on a loaded machine, minutes with the real tool.
constexpr auto tourLimit = 15min;

// What the tour must have reported: each entry of the Essentials level and each one the Advanced
// level adds, in both appearances.
QStringList expectedTourLines(bool fromGuide)
{
    QStringList lines;
    const auto both = [&lines](const QString &level, const QString &entry) {
        for (const char *appearance : {"dark", "light"})
            lines << QStringLiteral("tour-screen %1|%2|%3").arg(level, entry, QLatin1String(appearance));
    };
    if (fromGuide)
        both(QStringLiteral("Guide"), QStringLiteral("Onboarding"));
    for (const bool advanced : {false, true}) {
        for (const SidebarModel::Entry &entry : SidebarModel::table()) {
            if (entry.advancedOnly == advanced)
                both(advanced ? QStringLiteral("Advanced") : QStringLiteral("Essentials"), entry.title);
        }
    }
    lines << QStringLiteral("tour-finished");
    return lines;
}

// The words that name what only macOS has (Terminal as the application's name: "a Terminal Window"
// in a title is any terminal's). On Linux a screen may still say plainly that such a thing
// "is not available on this system" (the truth the program tells there), and it shows the tool's
// own words about its skills as the tool wrote them ("… on macOS" says what a skill is for, not
// what this computer is); any other text that names one is a row or a word that should not be on
// view. Homebrew and Apple's developer tools are never a step here, so no screen names them at all.
QStringList macOSOnlyTexts(const QStringList &tourTexts, const QStringList &toolTexts)
{
    static const QRegularExpression macOSWord(QStringLiteral(
        R"(\b(Macs?|macOS|Homebrew|Xcode|DMG|Activity Monitor|Finder|launchd|LaunchAgent|Gatekeeper|Terminal(?! [Ww]indow))\b)"));
    static const QRegularExpression neverNamed(QStringLiteral(R"(\b(Homebrew|Xcode)\b)"));
    QStringList found;
    for (const QString &line : tourTexts) {
        if (!macOSWord.match(line).hasMatch()
            || (line.contains(QLatin1String("not available on this system")) && !neverNamed.match(line).hasMatch()))
            continue;
        const QString text = line.section(u'|', 1);
        const bool toolsOwn = std::any_of(toolTexts.cbegin(), toolTexts.cend(),
                                          [&text](const QString &toolText) { return text.contains(toolText); });
        if (!toolsOwn)
            found << line;
    }
    return found;
}

// The descriptions of the skills the installed tool ships (its SKILL.md files' `description`),
// which the Skills screen shows as they are.
QStringList toolSkillDescriptions()
{
    static const QRegularExpression description(QStringLiteral(R"re(^description:\s*"?(.*?)"?\s*$)re"),
                                                QRegularExpression::MultilineOption);
    QStringList descriptions;
    const QString package = RealPeer::openclawPackage();
    QDirIterator files(package, {QStringLiteral("SKILL.md")}, QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        if (path.mid(package.size()).contains(QLatin1String("/node_modules/")))
            continue;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QRegularExpressionMatch match = description.match(QString::fromUtf8(file.read(64 * 1024)));
        if (match.hasMatch() && !match.captured(1).isEmpty())
            descriptions << match.captured(1);
    }
    return descriptions;
}

// Runs the tour in `environment` and checks all of it.
void expectWholeTour(const platform::Environment &environment, bool fromGuide, const QStringList &toolTexts = {})
{
    const LaunchedApplication::Run run = LaunchedApplication::run(environment, tourLimit);
    ASSERT_FALSE(run.timedOut) << run.lines.join(u'\n').toStdString();
    EXPECT_EQ(run.exitStatus, 0) << run.errors.right(4000).toStdString();
    QStringList tour;
    QStringList texts;
    for (const QString &line : run.lines) {
        if (line.startsWith(QLatin1String("tour-text ")))
            texts << line;
        else if (line.startsWith(QLatin1String("tour-")))
            tour << line;
    }
    EXPECT_EQ(tour, expectedTourLines(fromGuide));
    EXPECT_FALSE(texts.isEmpty());
    EXPECT_EQ(macOSOnlyTexts(texts, toolTexts), QStringList()) << "texts naming what only macOS has, shown on Linux";
    EXPECT_TRUE(run.warnings.isEmpty()) << run.warnings.join(u'\n').toStdString();
}

// Both tours without the real tool: on the search path only the system's own folders.
class ScreenTour : public testing::Test
{
protected:
    platform::Environment environment() const
    {
        return LaunchedApplication::environment(home.path(), {{QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin")},
                                                              {QStringLiteral("QUILLMERE_SCREEN_TOUR"), QStringLiteral("1")},
                                                              {QStringLiteral("QUILLMERE_SCREEN_TOUR_TEXTS"), QStringLiteral("1")}});
    }

    TemporaryHome home;
};

TEST_F(ScreenTour, FirstStartFromTheGuideThroughEveryScreen)
{
    expectWholeTour(environment(), true);
}

TEST_F(ScreenTour, ReturningUserWithNothingInstalledThroughEveryScreen)
{
    LaunchedApplication::layReturningUser(home.path());
    expectWholeTour(environment(), false);
}

// With the real tool: its fixture puts Node 26 and `openclaw` first on the search path.
class ScreenTourPeer : public StubModelGatewayPeerTest
{
protected:
    platform::Environment environment() const
    {
        platform::Environment extra = RealPeer::isolatedEnvironment(home());
        extra.insert(QStringLiteral("QUILLMERE_SCREEN_TOUR"), QStringLiteral("1"));
        extra.insert(QStringLiteral("QUILLMERE_SCREEN_TOUR_TEXTS"), QStringLiteral("1"));
        return LaunchedApplication::environment(home(), extra);
    }

    // A history of records in the preferences: 1,000 chat messages in 20 discussions, notes,
    // 50 board cards and usage records, written by the stores themselves.
    void writeRecords() const
    {
        auto memory = platform::Preferences::makeInMemory();
        QList<ChatSession> sessions;
        for (int s = 0; s < 20; ++s) {
            ChatSession session = ChatSession::fresh(QStringLiteral("Discussion %1").arg(s + 1));
            for (int m = 0; m < 50; ++m) {
                session.messages.append(ChatMessage::make(m % 2 ? QStringLiteral("assistant") : QStringLiteral("user"),
                                                          QStringLiteral("Message %1 of discussion %2: **bold**, `code` and a line\nbreak.")
                                                              .arg(m + 1)
                                                              .arg(s + 1)));
            }
            sessions.append(session);
        }
        ChatStore::persistChatSessions(*memory, sessions);
        ChatStore::persistChatSavedNotes(*memory, {QStringLiteral("Restart the gateway after a model change."),
                                                   QStringLiteral("The board reviews daily.")});

        const platform::Environment isolated = RealPeer::isolatedEnvironment(home());
        KanbanBoardStore::Restored board = KanbanBoardStore::restoreKanbanBoard(*memory, home(), isolated);
        ASSERT_TRUE(board.identity);
        for (int c = 0; c < 50; ++c) {
            KanbanCard card;
            card.id = QStringLiteral("kanban-card-") + QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
            card.title = QStringLiteral("Card %1").arg(c + 1);
            card.detail = QStringLiteral("What card %1 is about.").arg(c + 1);
            card.createdAt = card.updatedAt = platform::ReferenceDate::now();
            board.columns[c % board.columns.size()].cards.append(card);
        }
        KanbanBoardStore::persistKanbanBoard(*memory, board.identity, board.columns);

        QList<ModelUsageRecord> usage;
        for (int u = 0; u < 150; ++u) {
            usage.append({QUuid::createUuid(), platform::ReferenceDate::now(), QStringLiteral("lmstudio/stub/qm-test"), 100 + u,
                          20, 120 + u, 0});
        }
        ModelUsageStore::persistModelUsageRecords(*memory, usage);

        LaunchedApplication::layReturningUser(home());
        QSettings settings(home() + QStringLiteral("/.config/Quillmere/Quillmere.conf"), QSettings::IniFormat);
        for (const QString &key : {QString::fromLatin1(ChatStore::sessionsKey.name), QString::fromLatin1(ChatStore::savedNotesKey.name),
                                   KanbanBoardStore::storageKey(*board.identity),
                                   QString::fromLatin1(ModelUsageStore::recordsKey.name)})
            settings.setValue(key, memory->value(key));
    }
};

TEST_F(ScreenTourPeer, ToolInstalledWithoutAGatewayThroughEveryScreen)
{
    LaunchedApplication::layReturningUser(home());
    expectWholeTour(environment(), false, toolSkillDescriptions());
}

TEST_F(ScreenTourPeer, RunningGatewayWithRecordsThroughEveryScreen)
{
    ASSERT_NO_FATAL_FAILURE(startSupervisedGateway());
    ASSERT_NO_FATAL_FAILURE(writeRecords());
    expectWholeTour(environment(), false, toolSkillDescriptions());
}

} // namespace
