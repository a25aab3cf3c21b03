// The bundled approvals migration script under the system's Node, against small OpenClaw packages
// whose importer is a stand-in: its command line, the one JSON line it answers with, that it
// reports success only when no legacy approvals file is left in the state folder, and that nothing
// it prints quotes an approvals file, neither its own words nor the importer's.
#include "support/FakeTool.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QProcess>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>

#include <utility>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace exec_approvals_migration_script_test {

const QString script = QStringLiteral(QUILLMERE_TEST_FAKES_DIR "/../../Resources/bundle/"
                                      "quillmere-mac-installer_quillmere-mac-installer.bundle/exec-approvals-migration.mjs");
const QString legacy = u"exec-approvals.json"_s;
const QString claim = u"exec-approvals.json.doctor-importing"_s;
const QByteArray approvals = R"({"version":1,"socket":{"path":"/tmp/oc.sock","token":"socket-secret"},)"
                             R"("agents":{"main":{"allowlist":[{"pattern":"/usr/bin/git","lastUsedAt":null}]}}})";

struct Answer
{
    int exitCode = -1;
    QJsonObject json;
    QByteArray printed;
};

Answer runScript(const QStringList &arguments, const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    QProcess node;
    node.setProcessEnvironment(environment);
    node.start(QStandardPaths::findExecutable(u"node"_s), QStringList{script} + arguments);
    EXPECT_TRUE(node.waitForFinished(60000));
    const QByteArray printed = node.readAllStandardOutput();
    // One line, and nothing of the approvals' secret on it.
    EXPECT_EQ(printed.count('\n'), 1) << printed.constData();
    EXPECT_FALSE(printed.contains("socket-secret"));
    return {node.exitCode(), QJsonDocument::fromJson(printed).object(), printed + node.readAllStandardError()};
}

class ExecApprovalsMigrationScript : public testing::Test
{
protected:
    void SetUp() override
    {
        if (QStandardPaths::findExecutable(u"node"_s).isEmpty())
            GTEST_SKIP() << "needs Node on the search path (scripts/install-deps.sh installs it)";
        ASSERT_TRUE(QDir().mkpath(state()));
    }
    QString state() const { return folder.filePath(u"state"_s); }
    void lay(const QString &name, const QByteArray &contents = approvals) const
    {
        QFile file(state() + u'/' + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(contents);
    }
    bool present(const QString &name) const { return QFileInfo(state() + u'/' + name).exists(); }

    QTemporaryDir folder;
};

// The importer is known by what its functions are, whatever names its module exports them under:
// by name ("imports", beside a module of one-letter exports that are not it), and in a build that
// shortened every name, by the detection that names the approvals file and the migration of them.
TEST_F(ExecApprovalsMigrationScript, ImportsEitherLegacyFileAndAnswersForTheRealStateFolder)
{
    // The state folder reached through a link: the answer names the folder itself.
    const QString link = folder.filePath(u"profile-link"_s);
    ASSERT_TRUE(QFile::link(state(), link));
    const QString realState = QFileInfo(state()).canonicalFilePath();

    for (const auto &[importer, name] : {std::pair{u"imports"_s, legacy}, std::pair{u"imports"_s, claim},
                                         std::pair{u"shortened"_s, legacy}, std::pair{u"shortened"_s, claim}}) {
        SCOPED_TRACE((importer + u' ' + name).toStdString());
        const QString package = fixturePath(u"exec-approvals-migration/"_s + importer);
        lay(name);
        const Answer answer = runScript({package, link});
        EXPECT_EQ(answer.exitCode, 0) << answer.printed.constData();
        EXPECT_EQ(answer.json.value("ok"_L1), QJsonValue(true));
        EXPECT_EQ(answer.json.value("version"_L1).toString(), u"2026.8.1"_s);
        EXPECT_EQ(answer.json.value("stateDir"_L1).toString(), realState);
        EXPECT_EQ(answer.json.value("changes"_L1).toArray().size(), 1);
        EXPECT_FALSE(present(legacy) || present(claim));
        QFile imported(state() + u"/state/imported.json"_s);
        ASSERT_TRUE(imported.open(QIODevice::ReadOnly));
        EXPECT_EQ(imported.readAll(), approvals);
        imported.remove();
    }

    // Nothing left to migrate: the importer is not asked, and the answer is still a success.
    const Answer nothing = runScript({fixturePath(u"exec-approvals-migration/imports"_s), state()});
    EXPECT_EQ(nothing.exitCode, 0);
    EXPECT_EQ(nothing.json.value("ok"_L1), QJsonValue(true));
    EXPECT_TRUE(nothing.json.value("changes"_L1).toArray().isEmpty());
    EXPECT_FALSE(QFile::exists(state() + u"/state/imported.json"_s));
}

TEST_F(ExecApprovalsMigrationScript, AnyLegacyFileLeftOrNoImporterIsAFailureThatKeepsTheFile)
{
    struct Row
    {
        const char *package;
        int exitCode;
        QString error;
        QStringList remaining;
    };
    const Row rows[] = {
        {"keeps-claim", 1, u"Legacy execution approvals remain in the state folder."_s, {claim}},
        {"no-importer", 1, u"OpenClaw 2026.8.1 has no importer for legacy execution approvals."_s, {legacy}},
        {"", 1, u"No readable package.json in"_s, {legacy}}, // a folder that holds no package
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.package);
        QFile::remove(state() + u'/' + claim);
        lay(legacy);
        const QString package = *row.package ? fixturePath(u"exec-approvals-migration/"_s + QLatin1StringView(row.package))
                                             : folder.path();
        const Answer answer = runScript({package, state()});
        EXPECT_EQ(answer.exitCode, row.exitCode) << answer.printed.constData();
        EXPECT_EQ(answer.json.value("ok"_L1), QJsonValue(false));
        EXPECT_TRUE(answer.json.value("error"_L1).toString().contains(row.error)) << answer.printed.constData();
        QStringList remaining;
        for (const QJsonValue &name : answer.json.value("remaining"_L1).toArray())
            remaining << name.toString();
        EXPECT_EQ(remaining, row.remaining);
        for (const QString &name : row.remaining)
            EXPECT_TRUE(present(name));
    }

    // A wrong command line, and a state folder that does not exist.
    const QString package = fixturePath(u"exec-approvals-migration/imports"_s);
    EXPECT_EQ(runScript({package}).exitCode, 2);
    EXPECT_EQ(runScript({package, state(), state()}).exitCode, 2);
    const Answer missing = runScript({package, state() + u"/none-such"_s});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_TRUE(missing.json.value("error"_L1).toString().endsWith(u"does not exist."_s));
}

// A parser's words would show the text around where it broke, the token among it: a file that is
// not JSON is named with where it breaks, before any importer sees it, and stays as it is.
TEST_F(ExecApprovalsMigrationScript, ALegacyFileThatIsNotJSONIsNamedNeverQuoted)
{
    struct Row
    {
        QString file;
        QByteArray contents;
        QString broken;
    };
    const Row rows[] = {
        {legacy, R"({"version":1,"socket":{"path":"/tmp/oc.sock","token":socket-secret},"agents":{}})", {}},
        {legacy, "{\"socket\":{\"token\":\"socket-secret", u" (line 1, column 34)"_s},
        {claim, "{\"version\":1,\n\"socket\":{\"token\":\"socket-secret\"}}}", u" (line 2, column 36)"_s},
        {legacy, "{\"socket\":{\"token\":\"socket-secret\",\"path\":", u" (it ends before its JSON does)"_s},
    };
    const QString realState = QFileInfo(state()).canonicalFilePath();
    for (const Row &row : rows) {
        SCOPED_TRACE(row.contents.constData());
        QFile::remove(state() + u'/' + legacy);
        QFile::remove(state() + u'/' + claim);
        lay(row.file, row.contents);
        const Answer answer = runScript({fixturePath(u"exec-approvals-migration/imports"_s), state()});
        EXPECT_EQ(answer.exitCode, 1);
        EXPECT_EQ(answer.json.value("error"_L1).toString(),
                  u"The approvals file "_s + realState + u'/' + row.file + u" is not valid JSON"_s + row.broken
                      + u"; it was left as it is."_s)
            << answer.printed.constData();
        EXPECT_EQ(answer.json.value("remaining"_L1).toArray(), QJsonArray{row.file});
        QFile kept(state() + u'/' + row.file);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), row.contents);
        EXPECT_FALSE(QFile::exists(state() + u"/state/imported.json"_s)) << "no importer ran";
    }

    // Not text at all.
    QFile::remove(state() + u'/' + claim);
    lay(legacy, "\xff\xfe{}");
    EXPECT_EQ(runScript({fixturePath(u"exec-approvals-migration/imports"_s), state()}).json.value("error"_L1).toString(),
              u"The approvals file "_s + realState + u'/' + legacy + u" is not UTF-8 text; it was left as it is."_s);
}

// An importer of another release may quote the file: what it throws is named by its kind and the
// file, and a warning that holds a piece of the file is left out; one that only names it is kept.
TEST_F(ExecApprovalsMigrationScript, TheWordsOfAnImporterThatQuoteTheFileAreNeverPrinted)
{
    const QString package = fixturePath(u"exec-approvals-migration/quotes"_s);
    const QString realState = QFileInfo(state()).canonicalFilePath();
    lay(legacy);
    const Answer warned = runScript({package, state()});
    EXPECT_EQ(warned.exitCode, 1);
    EXPECT_EQ(warned.json.value("warnings"_L1).toArray(),
              (QJsonArray{u"A message of OpenClaw's importer about the approvals in "_s + realState
                              + u" was left out: it quoted them."_s,
                          u"Invalid legacy exec approvals (agents entry #1.allowlist[0]: expected a string) at "_s + realState
                              + u'/' + legacy}))
        << warned.printed.constData();

    QProcessEnvironment throwing = QProcessEnvironment::systemEnvironment();
    throwing.insert(u"QUILLMERE_TEST_IMPORTER_THROWS"_s, u"1"_s);
    const Answer thrown = runScript({package, state()}, throwing);
    EXPECT_EQ(thrown.exitCode, 1);
    EXPECT_EQ(thrown.json.value("error"_L1).toString(),
              u"OpenClaw 2026.10.1's importer stopped with Error ERR_TEST_IMPORT on "_s + realState + u'/' + legacy + u'.')
        << thrown.printed.constData();
    EXPECT_TRUE(present(legacy));
}

} // namespace exec_approvals_migration_script_test
