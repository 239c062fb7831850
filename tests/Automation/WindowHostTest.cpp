/*
 * Tests WindowHost on real Qt Quick windows built from small QML texts: how it finds the main
 * window, sets its content size and writes snapshots. The windows use flat colours in known
 * places, so a few pixels and the picture's size show which window or area was captured, and at
 * which scale. snap has written its file when it returns, whereas snap3x finishes later in the
 * event loop, so its picture has to be awaited.
 */
#include "Automation/WindowHost.h"

#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace kbl::automation {
namespace {

// A window whose left half is red and right half blue.
constexpr char windowQml[] = R"(
import QtQuick
Window {
    width: 200; height: 100
    Rectangle { width: parent.width / 2; height: parent.height; color: "#ff0000" }
    Rectangle { x: parent.width / 2; width: parent.width / 2; height: parent.height; color: "#0000ff" }
}
)";

// Its size and colour differ from the main window's, so a snapshot shows by either which of the
// two it took.
constexpr char sheetQml[] = R"(
import QtQuick
Window {
    width: 80; height: 60
    color: "#00ff00"
}
)";

// An application window: a red menu bar over a content area that is blue on its left half and
// shows the window's green elsewhere.
constexpr char applicationWindowQml[] = R"(
import QtQuick
import QtQuick.Controls
ApplicationWindow {
    width: 200; height: 120
    color: "#00ff00"
    menuBar: Rectangle { implicitHeight: 20; color: "#ff0000" }
    Rectangle { width: parent.width / 2; height: parent.height; color: "#0000ff" }
}
)";

// The engine is declared before the windows, so it is destroyed after the windows that were
// created from it.
struct Windows {
    QQmlEngine engine;
    std::vector<std::unique_ptr<QQuickWindow>> windows;
    WindowHost host{nullptr, {}};
    QTemporaryDir dir;

    QQuickWindow *make(const char *qml, const QString &title)
    {
        QQmlComponent component(&engine);
        component.setData(qml, QUrl());
        auto *window = qobject_cast<QQuickWindow *>(component.create());
        EXPECT_NE(window, nullptr) << component.errorString().toStdString();
        window->setTitle(title);
        // The created window belongs to the caller, so the list takes it over. The returned
        // pointer stays valid as long as this object lives, even when the list grows.
        windows.emplace_back(window);
        return window;
    }

    static void show(QQuickWindow *window)
    {
        window->show();
        // Until the window is exposed there may be nothing drawn to capture.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    }

    QString file(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }
};

// The snapshot of the content at three pixels per point is drawn after the command returns.
QImage awaitImage(const QString &path)
{
    // Waits up to about 30 seconds in steps of 10 ms. qWait runs the event loop, which the pending
    // snapshot needs in order to finish. If no file appears, the result is a null image and the
    // caller's size check fails.
    for (int i = 0; i < 3000 && !QFile::exists(path); ++i)
        QTest::qWait(10);
    return QImage(path);
}

TEST(WindowHost, TheWindowNumberIsOnlyForAVisibleWindowTitledKobalin)
{
    Windows w;
    EXPECT_EQ(w.host.visibleWindowNumber(), std::nullopt);
    // The title has to match as a whole: this window is visible and its title begins with the
    // right word, yet it does not count.
    QQuickWindow *other = w.make(windowQml, QStringLiteral("Kobalin Help"));
    Windows::show(other);
    QQuickWindow *main = w.make(windowQml, QStringLiteral("Kobalin"));
    EXPECT_EQ(w.host.visibleWindowNumber(), std::nullopt);
    Windows::show(main);
    // X11 shares its window ids; elsewhere the number is 0.
    const quint64 expected = QGuiApplication::platformName() == u"xcb" ? quint64(main->winId()) : 0;
    // A number of 0 still means that a window was found, which differs from nullopt.
    EXPECT_EQ(w.host.visibleWindowNumber(), std::optional<quint64>(expected));
    EXPECT_EQ(WindowHost::mainWindow(), main);
}

TEST(WindowHost, SizeSetsTheContentSizeOfTheMainWindowShownOrNotAtOnce)
{
    Windows w;
    QQuickWindow *main = w.make(windowQml, QStringLiteral("Kobalin"));
    // The window has not been shown yet, and the fraction is lost: 760.4 becomes 760.
    w.host.setContentSize(QSizeF(1080, 760.4));
    EXPECT_EQ(main->size(), QSize(1080, 760));

    Windows::show(main);
    w.host.setContentSize(QSizeF(300, 150));
    // The snapshot is asked for right after the resize and must already have the new size: 300 by
    // 150 points give 900 by 450 pixels.
    w.host.snap3x(w.file("resized.png"));
    EXPECT_EQ(awaitImage(w.file("resized.png")).size(), QSize(900, 450));
}

TEST(WindowHost, SnapshotsAreWindowPixelsAtOneAndThreePixelsPerPoint)
{
    Windows w;
    QQuickWindow *main = w.make(windowQml, QStringLiteral("Kobalin"));
    Windows::show(main);

    w.host.snap(w.file("one.png"));
    const QImage one(w.file("one.png"));
    ASSERT_EQ(one.size(), QSize(200, 100));
    EXPECT_EQ(one.pixelColor(10, 50), QColor(Qt::red));
    EXPECT_EQ(one.pixelColor(190, 50), QColor(Qt::blue));

    w.host.snap3x(w.file("three.png"));
    const QImage three = awaitImage(w.file("three.png"));
    ASSERT_EQ(three.size(), QSize(600, 300));
    // The colours meet at pixel 300, so these two samples lie one point, or three pixels, on
    // either side of the edge.
    EXPECT_EQ(three.pixelColor(297, 150), QColor(Qt::red));
    EXPECT_EQ(three.pixelColor(303, 150), QColor(Qt::blue));
    // 216 dots per inch divided by 0.0254 metres is 8503.9, rounded to 8504. At 72 points per
    // inch, 600 pixels are then 200 points.
    EXPECT_EQ(three.dotsPerMeterX(), 8504); // 216 dpi: its size in points is the window's
}

TEST(WindowHost, AnApplicationWindowsContentIsTheAreaBelowItsMenuBar)
{
    Windows w;
    QQuickWindow *main = w.make(applicationWindowQml, QStringLiteral("Kobalin"));
    Windows::show(main);

    w.host.setContentSize(QSizeF(300, 150));
    // The 150 points asked for are the content alone; the menu bar's 20 come on top.
    EXPECT_EQ(main->size(), QSize(300, 170));
    // Before the windowing system confirms the size: the menu bar already spans the new width.
    w.host.snap(w.file("at-once.png"));
    const auto children = WindowHost::contentArea(main)->childItems();
    w.host.snap3x(w.file("content.png"));
    const QImage content = awaitImage(w.file("content.png"));
    ASSERT_EQ(content.size(), QSize(900, 450));
    // This corner would be red if the menu bar were part of the picture.
    EXPECT_EQ(content.pixelColor(10, 10), QColor(Qt::blue));
    EXPECT_EQ(content.pixelColor(890, 440), QColor(Qt::green)); // the window's colour where nothing draws
    EXPECT_EQ(WindowHost::contentArea(main)->childItems(), children); // the window's colour is gone again

    w.host.snap(w.file("window.png"));
    const QImage window(w.file("window.png"));
    ASSERT_EQ(window.size(), QSize(300, 170));
    EXPECT_EQ(window.pixelColor(290, 5), QColor(Qt::red));
    EXPECT_EQ(window.pixelColor(290, 160), QColor(Qt::green));
    EXPECT_TRUE(QImage(w.file("at-once.png")) == window) << "the window changed when its new size was confirmed";
}

TEST(WindowHost, SnapCapturesAShownSheetWhileSnap3xKeepsToTheWindowContent)
{
    Windows w;
    QQuickWindow *main = w.make(windowQml, QStringLiteral("Kobalin"));
    Windows::show(main);
    QQuickWindow *sheet = w.make(sheetQml, QStringLiteral("Settings"));
    // The transient parent ties the second window to the main one, which makes it the sheet that
    // snap captures.
    sheet->setTransientParent(main);
    Windows::show(sheet);

    w.host.snap(w.file("sheet.png"));
    const QImage shot(w.file("sheet.png"));
    ASSERT_EQ(shot.size(), QSize(80, 60));
    EXPECT_EQ(shot.pixelColor(40, 30), QColor(Qt::green));

    w.host.snap3x(w.file("content.png"));
    EXPECT_EQ(awaitImage(w.file("content.png")).size(), QSize(600, 300));

    // Once the sheet is hidden, snap goes back to the main window.
    sheet->hide();
    w.host.snap(w.file("window.png"));
    EXPECT_EQ(QImage(w.file("window.png")).size(), QSize(200, 100));
}

TEST(WindowHost, WithoutAMainWindowNothingIsWritten)
{
    Windows w;
    // A visible window whose title differs only in case is not the main window.
    Windows::show(w.make(windowQml, QStringLiteral("kobalin")));
    w.host.setContentSize(QSizeF(500, 500));
    w.host.snap(w.file("a.png"));
    w.host.snap3x(w.file("b.png"));
    // snap3x could still write after it has returned, so the event loop runs for a while before
    // the files are looked for.
    QTest::qWait(50);
    EXPECT_FALSE(QFile::exists(w.file("a.png")));
    EXPECT_FALSE(QFile::exists(w.file("b.png")));
    EXPECT_EQ(w.windows.front()->width(), 200);
}

} // namespace
} // namespace kbl::automation

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Windows can only be made while a QGuiApplication exists, so it is created before the tests
    // run and outlives them. GoogleTest has already taken its own options out of the arguments.
    QGuiApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
