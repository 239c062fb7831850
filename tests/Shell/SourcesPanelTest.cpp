// The sources panel over a real composition root: its buttons drive the folder list, and the
// next scan follows it.

#include "../fixtures/MediaFixtures.h"
#include "ShellRig.h"
#include "Theme/Fonts.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQml/qqmlextensionplugin.h>

// Refers to the statically linked plugin so that it is linked in and registered; the import of
// Kobalin.UI in Panel depends on it.
Q_IMPORT_QML_PLUGIN(Kobalin_UIPlugin)

using namespace kbl;
using namespace kbl::testing;

namespace {

// Searches depth first and gives the first visible match, or null. Visibility takes in the
// parents, so an item inside a hidden one is not found.
QQuickItem *child(QQuickItem *root, const QString &name)
{
    if (root->objectName() == name && root->isVisible())
        return root;
    for (QQuickItem *item : root->childItems())
        if (QQuickItem *found = child(item, name))
            return found;
    return nullptr;
}

// Gives the rest of each visible matching name, parents before children: suggest:movies with the
// prefix suggest: gives movies.
QStringList childNames(QQuickItem *root, const QString &prefix)
{
    QStringList out;
    if (root->objectName().startsWith(prefix) && root->isVisible())
        out.append(root->objectName().mid(prefix.size()));
    for (QQuickItem *item : root->childItems())
        out.append(childNames(item, prefix));
    return out;
}

void click(QQuickItem *item)
{
    // Ends only this function; the calling test carries on after the failure.
    ASSERT_TRUE(item);
    // The centre is mapped to the scene because the mouse event is given in window coordinates.
    QTest::mouseClick(item->window(), Qt::LeftButton, {},
                      item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
}

QStringList names(const QList<VideoItem> &items)
{
    QStringList out;
    for (const VideoItem &item : items)
        out.append(item.fileName);
    return out;
}

struct Panel {
    QQmlEngine engine;
    QQuickWindow window;
    // Declared last so that it is destroyed before the window and the engine it depends on.
    std::unique_ptr<QQuickItem> item;

    explicit Panel(shell::DesktopSetup &setup)
    {
        Fonts::registerFonts();
        engine.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&engine);
        component.setData("import Kobalin.UI\nSourcesSection { width: 380 }", QUrl());
        // The model is passed as an initial property, so it is in place before the bindings are
        // first evaluated. The cast gives null if creation failed, and the component's errors are
        // then reported.
        item.reset(qobject_cast<QQuickItem *>(
            component.createWithInitialProperties({{QStringLiteral("sources"), QVariant::fromValue<QObject *>(setup.sources())}})));
        EXPECT_TRUE(item) << component.errorString().toStdString();
        if (!item)
            return;
        window.resize(420, 600);
        // Sets the visual parent only; the unique_ptr still owns the item.
        item->setParentItem(window.contentItem());
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    ~Panel() { item.reset(); }
};

} // namespace

TEST(ShellSourcesPanel, ItsButtonsChangeTheFoldersTheNextScanSees)
{
    ShellRig rig;
    rig.standard.setValue(QStringLiteral("seenPermission"), true);
    const QString movies = rig.home.folder(QStringLiteral("Videos"));
    const QString clips = rig.home.folder(QStringLiteral("clips"));
    ASSERT_EQ(fixtures::makeClip(clips + QStringLiteral("/beach.mov"), {}), std::nullopt);
    ASSERT_EQ(fixtures::makeClip(movies + QStringLiteral("/party.mp4"), {}), std::nullopt);
    qputenv("XDG_VIDEOS_DIR", movies.toUtf8());
    rig.make({QStringLiteral("-KBLMinBytes"), QStringLiteral("1"), QStringLiteral("-KBLNoPhotos")});
    // Done before the panel is made, and undone at the end because the model goes with the rig.
    AppModel::setShared(&rig.model());
    rig.launch();
    EXPECT_TRUE(rig.model().allItems().isEmpty());
    int scans = 0;
    QObject::connect(&rig.model(), &AppModel::scanStateChanged, [&] {
        // Adds 1 on entering Scanning and 0 for other states. It is connected after the launch, so
        // the launch's own scan is not counted and the first folder added gives 1.
        scans += rig.model().scanState() == AppModel::ScanState::Scanning;
    });
    // The count must match exactly: if one click set off two scans, it could pass n before the
    // first was seen as Done, and the wait would run out.
    const auto scanned = [&](int n) {
        return rig.runUntil([&] { return scans == n && rig.model().scanState() == AppModel::ScanState::Done; });
    };

    Panel panel(*rig.setup);
    ASSERT_TRUE(panel.item);
    EXPECT_EQ(childNames(panel.item.get(), QStringLiteral("suggest:")),
              (QStringList{QStringLiteral("movies"), QStringLiteral("downloads"), QStringLiteral("desktop")}));

    // The add button asks the chooser with no starting folder; its answer is scanned.
    click(child(panel.item.get(), QStringLiteral("addFolder")));
    ASSERT_EQ(rig.chooser.asked.size(), 1);
    EXPECT_EQ(rig.chooser.asked.last().value(2), QString());
    // Stands for the person's choice: the fake emits chosen, and the setup adds the folder and
    // scans.
    rig.chooser.answer({QUrl::fromLocalFile(clips)});
    ASSERT_TRUE(scanned(1));
    EXPECT_EQ(names(rig.model().allItems()), QStringList{QStringLiteral("beach.mov")});
    EXPECT_TRUE(child(panel.item.get(), QStringLiteral("folder:") + clips));

    // A chip starts the chooser in its folder; once that folder is listed its chip is gone.
    click(child(panel.item.get(), QStringLiteral("suggest:movies")));
    ASSERT_EQ(rig.chooser.asked.size(), 2);
    EXPECT_EQ(rig.chooser.asked.last().value(2), movies);
    rig.chooser.answer({QUrl::fromLocalFile(movies)});
    ASSERT_TRUE(scanned(2));
    EXPECT_EQ(names(rig.model().allItems()).size(), 2);
    // The chips left keep their order; only movies has gone, as its folder is now listed.
    EXPECT_EQ(childNames(panel.item.get(), QStringLiteral("suggest:")),
              (QStringList{QStringLiteral("downloads"), QStringLiteral("desktop")}));

    // Removing a folder through its row: the next scan no longer sees its videos.
    QQuickItem *clipsRow = child(panel.item.get(), QStringLiteral("folder:") + clips);
    ASSERT_TRUE(clipsRow);
    // Searched for within the row, since each folder row has a button of this name and a search
    // from the panel would stop at the first.
    click(child(clipsRow, QStringLiteral("remove")));
    ASSERT_TRUE(scanned(3));
    EXPECT_EQ(names(rig.model().allItems()), QStringList{QStringLiteral("party.mp4")});
    EXPECT_FALSE(child(panel.item.get(), QStringLiteral("folder:") + clips));

    // Looked up only after the scan, so the pointer is to a row that is in the list now.
    QQuickItem *moviesRow = child(panel.item.get(), QStringLiteral("folder:") + movies);
    ASSERT_TRUE(moviesRow);
    click(child(moviesRow, QStringLiteral("remove")));
    ASSERT_TRUE(scanned(4));
    EXPECT_TRUE(rig.model().allItems().isEmpty());
    // With its folder no longer listed, the movies chip is back in first place.
    EXPECT_EQ(childNames(panel.item.get(), QStringLiteral("suggest:")),
              (QStringList{QStringLiteral("movies"), QStringLiteral("downloads"), QStringLiteral("desktop")}));

    // The shared pointer and the variable outlast this test unless cleared, and the model is
    // destroyed with the rig.
    AppModel::setShared(nullptr);
    qunsetenv("XDG_VIDEOS_DIR");
}
