// The window's menus over a real composition root: each item that has a shortcut shows it as the
// desktop writes it, and the key does what the item does; the questions the window asks in its
// own dialogs are made when first asked; the screens are made once the first launch has begun.

#include "App/DesktopApp.h"
#include "ShellRig.h"
#include "Theme/Fonts.h"

#include <QDir>
#include <QQuickItem>
#include <QQuickWindow>
#include <QUrl>

#include <functional>
#include <memory>

using namespace kbl;
using namespace kbl::testing;

namespace {

QQuickItem *childNamed(QQuickItem *root, const QString &name)
{
    for (QQuickItem *item : root->childItems()) {
        if (item->objectName() == name)
            return item;
        if (QQuickItem *found = childNamed(item, name))
            return found;
    }
    return nullptr;
}

// The menu's items, in order.
QList<QQuickItem *> menuItems(QObject *menu)
{
    QList<QQuickItem *> items;
    for (int i = 0; i < menu->property("count").toInt(); ++i) {
        QQuickItem *item = nullptr;
        QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem *, item), Q_ARG(int, i));
        items.append(item);
    }
    return items;
}

// The window over a composition root on the demonstration library, shown.
class ShellWindowMenus : public ::testing::Test {
protected:
    void SetUp() override
    {
        rig.make({QStringLiteral("-KBLDemo")});
        Fonts::registerFonts();
        app = std::make_unique<shell::DesktopApp>(rig.setup.get());
        ASSERT_TRUE(app->load());
        window = app->window();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    }

    ShellRig rig;
    std::unique_ptr<shell::DesktopApp> app;
    QQuickWindow *window = nullptr;
};

} // namespace

TEST_F(ShellWindowMenus, ItemsShowTheirShortcuts)
{

    struct Row {
        QString title;
        QString keys; // empty: no shortcut, no label
    };
    const QList<std::pair<QString, QList<Row>>> menus{
        {QStringLiteral("fileMenu"),
         {{QStringLiteral("Add Folder…"), QStringLiteral("Ctrl+O")},
          {QStringLiteral("Scan Again"), QStringLiteral("Ctrl+R")},
          {QString(), QString()},
          {QStringLiteral("Settings…"), QStringLiteral("Ctrl+,")},
          {QString(), QString()},
          {QStringLiteral("Quit"), QStringLiteral("Ctrl+Q")}}},
        {QStringLiteral("helpMenu"),
         {{QStringLiteral("Kobalin Help"), QString()},
          {QStringLiteral("Privacy Policy"), QString()},
          {QStringLiteral("Contact Support"), QString()}}},
    };
    for (const auto &[name, rows] : menus) {
        SCOPED_TRACE(name.toStdString());
        QObject *menu = window->findChild<QObject *>(name);
        ASSERT_TRUE(menu);
        QMetaObject::invokeMethod(menu, "open");
        ASSERT_TRUE(QTest::qWaitFor([&] { return menu->property("opened").toBool(); }));
        const QList<QQuickItem *> items = menuItems(menu);
        ASSERT_EQ(items.size(), rows.size());
        for (qsizetype i = 0; i < rows.size(); ++i) {
            SCOPED_TRACE(i);
            if (rows[i].title.isEmpty())
                continue; // a separator
            EXPECT_EQ(items[i]->property("text").toString(), rows[i].title);
            QQuickItem *keys = childNamed(items[i], QStringLiteral("shortcut"));
            ASSERT_TRUE(keys);
            EXPECT_EQ(keys->property("text").toString(), rows[i].keys);
            if (rows[i].keys.isEmpty())
                continue;
            // At the end of the line, inside the item, clear of the title.
            const QRectF box = keys->mapRectToItem(items[i], QRectF(0, 0, keys->width(), keys->height()));
            EXPECT_GT(box.width(), 10);
            EXPECT_LE(box.right(), items[i]->width());
            EXPECT_GT(box.left(), items[i]->width() / 2);
            EXPECT_TRUE(keys->isVisible());
        }
        QMetaObject::invokeMethod(menu, "close");
    }

    // The keys the labels name do what their items do.
    QTest::keyClick(window, Qt::Key_Comma, Qt::ControlModifier);
    EXPECT_TRUE(rig.model().showSettings());
    QTest::keyClick(window, Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(rig.chooser.asked.size(), 1);
}

// The window's questions and its own folder chooser are made when they are first asked for, and
// then show what was asked.
TEST_F(ShellWindowMenus, QuestionsAreMadeWhenFirstAsked)
{

    struct Case {
        QString name;
        std::function<void()> ask;
        QString title;
    };
    shell::DesktopSetup *setup = rig.setup.get();
    const QList<Case> cases{
        {QStringLiteral("storeQuestion"), [=] { Q_EMIT setup->photosDeletionRequested(3); },
         QStringLiteral("Allow Kobalin to delete 3 videos?")},
        {QStringLiteral("accessSetting"), [=] { Q_EMIT setup->photosSettingsRequested(); },
         QStringLiteral("Allow Kobalin to see your photo library?")},
        {QStringLiteral("folderDialog"),
         [=] { Q_EMIT setup->folderDialogRequested(QStringLiteral("Choose"), QStringLiteral("Add"), QUrl::fromLocalFile(QDir::homePath())); },
         QStringLiteral("Choose")},
    };
    for (const Case &c : cases)
        EXPECT_FALSE(window->findChild<QObject *>(c.name)) << c.name.toStdString() << " is made before it is asked for";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        c.ask();
        QObject *asked = window->findChild<QObject *>(c.name);
        ASSERT_TRUE(asked);
        EXPECT_EQ(asked->property("title").toString(), c.title);
        EXPECT_TRUE(QTest::qWaitFor([&] { return asked->property("visible").toBool(); }));
        QMetaObject::invokeMethod(asked, "close");
    }
    // Asked again, the store's question is the same one, now about access.
    QObject *question = window->findChild<QObject *>(QStringLiteral("storeQuestion"));
    Q_EMIT setup->photosPromptRequested();
    EXPECT_EQ(window->findChild<QObject *>(QStringLiteral("storeQuestion")), question);
    EXPECT_EQ(question->property("title").toString(), QStringLiteral("Allow Kobalin to see your photo library?"));
}

// The screens wait for the first launch, so that they are built once, in the state it set: on the
// demonstration library the home column starts on the scanning card.
TEST_F(ShellWindowMenus, ScreensAreMadeOnceTheFirstLaunchHasBegun)
{
    QQuickItem *root = window->contentItem();
    EXPECT_NE(childNamed(root, QStringLiteral("rootChrome")), nullptr);
    EXPECT_EQ(childNamed(root, QStringLiteral("homeSlot")), nullptr);

    rig.setup->requestFirstLaunch();
    QQuickItem *slot = childNamed(root, QStringLiteral("homeSlot"));
    ASSERT_NE(slot, nullptr);
    auto *home = slot->property("item").value<QQuickItem *>();
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(home->property("card").toString(), QStringLiteral("scanning"));
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
    EXPECT_EQ(slot->property("item").value<QQuickItem *>(), home);
}
