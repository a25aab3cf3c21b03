// The reference for the launch benchmark: a bare Qt Quick window of the application's size with
// one text, which says when its first frame is on screen, as the application does (that frame is
// also its whole screen), and how many objects it holds then.
#include <QtGui/QGuiApplication>
#include <QtQml/QQmlApplicationEngine>
#include <QtQuick/QQuickWindow>

#include <QtCore/QSet>
#include <QtQuick/QQuickItem>

#include <cstdio>
#include <utility>

namespace {

// Counted as the application counts its own (Sources/shell/ObjectCount.cpp).
qsizetype objectCount(const QObject *root)
{
    QSet<const QObject *> seen;
    QList<const QObject *> waiting{root};
    while (!waiting.isEmpty()) {
        const QObject *object = waiting.takeLast();
        if (!object || seen.contains(object))
            continue;
        seen.insert(object);
        for (const QObject *child : object->children())
            waiting.append(child);
        if (const auto *item = qobject_cast<const QQuickItem *>(object)) {
            for (const QQuickItem *child : item->childItems())
                waiting.append(child);
        } else if (const auto *window = qobject_cast<const QQuickWindow *>(object)) {
            waiting.append(window->contentItem());
        }
    }
    return seen.size();
}

} // namespace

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
