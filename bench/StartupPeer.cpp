// The start-up benchmark's peer: a bare Qt Quick window that loads one Rectangle.

#include "App/FirstFrame.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QQmlApplicationEngine engine;
    engine.loadData(R"(
import QtQuick
Window {
    width: 1080
    height: 760
    visible: true
    title: "Peer"
    Rectangle { anchors.fill: parent; color: "#e7efe4" }
}
)");
    if (engine.rootObjects().isEmpty())
        return 1;
    kbl::shell::reportFirstFrame(qobject_cast<QQuickWindow *>(engine.rootObjects().first()), [] { QCoreApplication::quit(); });
    return app.exec();
}
