// The reference for the launch benchmark: a bare Qt Quick window of the application's size with
// one text, which says when its first frame is on screen, as the application does (that frame is
// also its whole screen), and how many objects it holds then, by the application's own count
// (built in beside this file).
#include "shell/ObjectCount.h"

#include <QtGui/QGuiApplication>
#include <QtQml/QQmlApplicationEngine>
#include <QtQuick/QQuickWindow>

#include <cstdio>
#include <utility>

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QQmlApplicationEngine engine;
    engine.loadData(R"(
import QtQuick
Window {
    width: 1440
    height: 920
    visible: true
    color: "#101418"
    Text { anchors.centerIn: parent; text: "Quillmere"; color: "white"; font.pixelSize: 30 }
}
)");
    if (engine.rootObjects().isEmpty())
        return 1;
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst());
    QObject::connect(window, &QQuickWindow::frameSwapped, window, [window] {
        static bool reported = false;
        if (std::exchange(reported, true))
            return;
        std::printf("first-frame\nfirst-screen\nfirst-screen-objects %lld\nstart-up-finished home\n",
                    static_cast<long long>(objectCount(window)));
        std::fflush(stdout);
    });
    return QGuiApplication::exec();
}
