// The anchor of the window start-up benchmark: a bare Qt Quick program that shows one
// ApplicationWindow with a menu bar and ends after its first frame, as pelko's probe does.
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>

#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    QQmlApplicationEngine engine;
    engine.loadData(R"(
        import QtQuick
        import QtQuick.Controls
        ApplicationWindow {
            width: 1280; height: 800; visible: true; title: "bare"
            menuBar: MenuBar { Menu { title: "文件"; Action { text: "设置…" } } Menu { title: "帮助" } }
            Label { anchors.centerIn: parent; text: "资料库" }
        })");
    if (engine.rootObjects().isEmpty())
        return 1;
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    // On the render thread as the frame is swapped, as pelko's probe does.
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [] {
            std::fprintf(stdout, "bare: first frame\n");
            std::fflush(stdout);
            std::_Exit(0);
        },
        Qt::DirectConnection);
    return app.exec();
}
