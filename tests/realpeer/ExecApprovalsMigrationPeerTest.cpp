// The bundled approvals migration script with the real OpenClaw package's importer under the peer's
// Node 26, on the legacy files OpenClaw's older releases leave in the state folder: a valid
// approvals file, the claim an interrupted Doctor run leaves, and a file that is not JSON, which
// must stay where it is (its permissions are never reset). The importer is the pinned release's and
// that of the older release the migration runs for.
#include "realpeer/RealPeerTest.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

using namespace Qt::StringLiterals;

namespace exec_approvals_migration_peer_test {

const QString script = QStringLiteral(QUILLMERE_TEST_FAKES_DIR "/../../Resources/bundle/"
                                      "quillmere-mac-installer_quillmere-mac-installer.bundle/exec-approvals-migration.mjs");
const QByteArray approvals = R"({"version":1,"socket":{"path":"/tmp/oc-approvals.sock","token":"socket-secret"},)"
                             R"("defaults":{"security":"allowlist","ask":"on-miss"},)"
                             R"("agents":{"main":{"allowlist":[{"pattern":"/usr/bin/git","lastUsedAt":null}]}}})";

struct Row
{
    QString file;
    QByteArray contents;
    bool migrated;
};

// Lays each row's legacy file in a state folder of its own and runs the script with `package`'s
// importer: a migrated file is gone into OpenClaw's state database, a kept one is as it was.
void expectMigrations(const QString &home, const QString &package, const QString &version, const QList<Row> &rows)
{
    int round = 0;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.file.toStdString() + (row.migrated ? "" : " (kept)"));
        const QString state = home + u"/state-"_s + QString::number(++round);
        ASSERT_TRUE(QDir().mkpath(state));
        QFile legacy(state + u'/' + row.file);
        ASSERT_TRUE(legacy.open(QIODevice::WriteOnly));
        legacy.write(row.contents);
        legacy.close();

        const auto run = RealPeer::run(RealPeer::nodeBinary(), {script, package, state}, home, std::chrono::seconds(120));
        const QByteArray printed = run.output;
        ASSERT_EQ(printed.count('\n'), 1) << RealPeer::printed(run).toStdString();
        EXPECT_FALSE(printed.contains("socket-secret"));
        const QJsonObject answer = QJsonDocument::fromJson(printed).object();
        EXPECT_EQ(answer.value("ok"_L1), QJsonValue(row.migrated)) << RealPeer::printed(run).toStdString();
        EXPECT_EQ(run.exitStatus, row.migrated ? 0 : 1);
        EXPECT_EQ(answer.value("version"_L1).toString(), version);
        EXPECT_EQ(answer.value("stateDir"_L1).toString(), QFileInfo(state).canonicalFilePath());
        const bool anyLeft = QFileInfo::exists(state + u"/exec-approvals.json"_s)
            || QFileInfo::exists(state + u"/exec-approvals.json.doctor-importing"_s);
        EXPECT_EQ(anyLeft, !row.migrated);
        if (row.migrated) {
            EXPECT_TRUE(QFileInfo::exists(state + u"/state/openclaw.sqlite"_s));
        } else {
            QFile kept(state + u'/' + row.file);
            ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
            EXPECT_EQ(kept.readAll(), row.contents);
        }
    }
}

using ExecApprovalsMigrationPeer = RealPeerTest;

TEST_F(ExecApprovalsMigrationPeer, TheRealImporterTakesEachLegacyFileOrKeepsOneItCannotRead)
{
    expectMigrations(home(), RealPeer::openclawPackage(), u"2026.9.6"_s,
                     {
                         {u"exec-approvals.json"_s, approvals, true},
                         {u"exec-approvals.json.doctor-importing"_s, approvals, true},
                         {u"exec-approvals.json"_s, "{\"version\":1,\"agents\":", false},
                     });
}

// The release the migration runs for exports its importer under one-letter names from a .js module,
// beside other migrations' functions; its importer takes no null usage time and keeps such a file.
TEST_F(ExecApprovalsMigrationPeer, TheImporterOfTheReleaseItRunsForIsFoundAndTakesTheFiles)
{
    const QString package = RealPeer::migrationOpenclawPackage();
    ASSERT_TRUE(QFileInfo::exists(package + u"/package.json"_s))
        << package.toStdString() << " is missing: run scripts/install-openclaw-peer.sh";
    QByteArray plain = approvals;
    plain.replace(R"(,"lastUsedAt":null)", "");
    expectMigrations(home(), package, QString::fromLatin1(RealPeer::migrationOpenclawVersion),
                     {
                         {u"exec-approvals.json"_s, plain, true},
                         {u"exec-approvals.json.doctor-importing"_s, plain, true},
                         {u"exec-approvals.json"_s, approvals, false},
                     });
}

} // namespace exec_approvals_migration_peer_test
