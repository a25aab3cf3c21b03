// The preview against the real npm and Vite: an empty folder scaffolded, its packages installed
// offline from the npm cache the peer installer filled, and Vite serving the app on loopback.
#include "realpeer/StatePeerTest.h"

#include "shell/InstallerViewModel.h"
#include "support/MainThreadWait.h"

#include <QtCore/QDir>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtNetwork/QTcpSocket>

using namespace Qt::StringLiterals;

namespace {

// The body of a GET on loopback; empty when it fails.
QByteArray fetchPreviewPage(const QString &address)
{
    QNetworkAccessManager network;
    QNetworkReply *reply = network.get(QNetworkRequest(QUrl(address)));
    MainThreadWait::until([reply] { return reply->isFinished(); }, 30000);
    const QByteArray body = reply->error() == QNetworkReply::NoError ? reply->readAll() : QByteArray();
    reply->deleteLater();
    return body;
}

} // namespace

class DeveloperPreviewPeer : public StatePeerTest
{
};

TEST_F(DeveloperPreviewPeer, AnEmptyFolderBecomesAViteAppServedOnLoopback)
{
    ScopedEnvironment npm;
    npm.set(u"npm_config_cache"_s, RealPeer::cacheDirectory() + u"/preview-npm"_s);
    npm.set(u"npm_config_offline"_s, u"true"_s);
    npm.set(u"npm_config_update_notifier"_s, u"false"_s);
    npm.set(u"NO_COLOR"_s, u"1"_s); // CI=true would colour Vite's lines, the address included
    ASSERT_TRUE(QFileInfo::exists(RealPeer::cacheDirectory() + u"/preview-npm/.filled"_s))
        << "run scripts/install-openclaw-peer.sh";

    auto state = std::make_unique<InstallerViewModel>(QStringList{u"Quillmere"_s});
    state->developerWorkspaceRefreshers.gitStatus = [] {};
    const QString folder = home() + u"/work/cafe"_s;
    QDir().mkpath(folder);
    state->setDeveloperProjectPath(folder);
    state->setDeveloperProjectName(u"Café & <Bar>"_s);

    state->developerRunPreview(false);
    ASSERT_EQ(state->developerPreviewStatus(), u"Preview running in Quillmere"_s);
    ASSERT_TRUE(MainThreadWait::until([&] { return state->developerPreviewURL().startsWith(u"http://127.0.0.1:"_s); },
                                      180000))
        << state->developerPreviewStatus().toStdString();
    const QString address = state->developerPreviewURL();
    EXPECT_TRUE(fetchPreviewPage(address).contains("<title>Caf\xc3\xa9 &amp; &lt;Bar&gt;</title>"));
    EXPECT_TRUE(fetchPreviewPage(address + u"src/main.jsx"_s).contains("Caf\xc3\xa9 & <Bar>"));

    const pid_t group = state->developerPreviewProcess.server->pid();
    state->developerStopPreview();
    EXPECT_TRUE(MainThreadWait::until([group] { return ::kill(-group, 0) != 0; }, 10000));
    QTcpSocket socket;
    socket.connectToHost(QUrl(address).host(), quint16(QUrl(address).port()));
    EXPECT_FALSE(socket.waitForConnected(1000));
}
