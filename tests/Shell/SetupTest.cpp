// The composition root: its wiring in both modes, the first launch, keep-awake, the batch
// notification, and the saved folders with the photo-library switch.

#include "Components/SystemLinks.h"
#include "Demo/DemoLibrary.h"
#include "Formatting/Format.h"
#include "ShellRig.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>
#include <gtest/gtest.h>

using namespace kbl;
using namespace kbl::shell;
using namespace kbl::testing;

namespace {

bool runUntil(ShellRig &rig, const std::function<bool()> &done) { return rig.runUntil(done); }

VideoItem video(const QString &name, qint64 bytes = 300'000'000)
{
    // The reference is built from the name alone, so two calls with the same name describe the
    // same video. Nothing is created on disk.
    VideoItem item;
    item.ref = SourceRef::file(QStringLiteral("/videos/") + name);
    item.title = name;
    item.fileName = name;
    item.facts = VideoFacts{1920, 1080, 0, 30, 30, QStringLiteral("avc1"), 2e7, 128000, 1, false, false, bytes};
    return item;
}

void saveBatch(const ShellRig &rig, QueueFile batch, const QString &folder = QString())
{
    // Without a folder the batch goes into the state folder itself, where normal mode keeps its
    // queue. Call this before the launch that is meant to restore the batch.
    QueueStore(folder.isEmpty() ? rig.state() : folder).save(batch);
}

QueueFile batchOf(std::initializer_list<ItemState::Value> states)
{
    QList<QueueItem> items;
    int i = 0;
    for (ItemState::Value state : states) {
        // Numbered by position, "0.mov", "1.mov" and so on, so that each item of a batch has a
        // reference of its own.
        QueueItem item(video(QStringLiteral("%1.mov").arg(i++)), ConversionSettings::defaults());
        item.state = state;
        if (state == ItemState::kept)
            item.reason = QStringLiteral("it has no length");
        items.append(item);
    }
    return QueueFile(ConversionSettings::defaults(), items);
}

QStringList folderPaths(const QList<FolderSource> &folders)
{
    // Compares folders by path and order alone; whatever else a FolderSource holds is left out.
    QStringList out;
    for (const FolderSource &f : folders)
        out.append(f.path);
    return out;
}

} // namespace

TEST(ShellSetup, DemonstrationWiring)
{
    ShellRig rig;
    // Both settings are stored before make(), because the setup reads them while it is being
    // built.
    rig.standard.setValue(QStringLiteral("folders"), *FolderSource::encodeList({FolderSource{QStringLiteral("/kept"), {}}}));
    rig.standard.setValue(QStringLiteral("usePhotos"), false);
    DesktopSetup &setup = rig.make({QStringLiteral("-KBLDemo"), QStringLiteral("-KBLSkipIntro")});

    EXPECT_TRUE(setup.demo());
    EXPECT_EQ(rig.model().route(), AppModel::Route::Home);
    EXPECT_EQ(rig.model().copy().device, QStringLiteral("computer"));
    // Fixed figures, so the demonstration shows the same storage on each machine.
    EXPECT_EQ(rig.model().storage(), (StorageFigures{128'000'000'000, 24'000'000'000}));
    EXPECT_EQ(rig.engine().clockScale, 45);
    // The shell's own settings come from the standard store; the model's go to the suite "demo".
    EXPECT_EQ(folderPaths(setup.folders()), QStringList{QStringLiteral("/kept")});
    EXPECT_FALSE(setup.usePhotos());
    // Asserted and not just expected, since the suite is dereferenced below. Normal wiring leaves
    // this pointer null.
    ASSERT_TRUE(rig.demoSuite);
    rig.model().assignTheme(ThemeKind::Funky);
    EXPECT_EQ(rig.demoSuite->string(QStringLiteral("theme")), QStringLiteral("funky"));
    // A look chosen in the demonstration must not reach the settings of normal use.
    EXPECT_FALSE(rig.standard.value(QStringLiteral("theme")));

    // Scans see the demonstration library alone.
    rig.launch();
    // Without this the loop below would pass on an empty list.
    ASSERT_FALSE(rig.model().allItems().isEmpty());
    for (const VideoItem &item : rig.model().allItems())
        EXPECT_TRUE(item.ref.key().startsWith(QStringLiteral("file:/demo/"))) << item.ref.key().toStdString();
    EXPECT_FALSE(setup.isWatching()); // nothing is watched in demonstration mode

    // The batch lives in the state folder's "demo" folder and takes 1.2 s a video, on nominal conditions.
    rig.model().openSheet(rig.model().allItems().mid(0, 2));
    rig.model().start();
    // At 1.0 s the first video is still being converted. At 1.5 s it has passed its 1.2 s and the
    // second, due at about 2.4 s, has not, so exactly one is finished.
    rig.clock.advance(1.0);
    EXPECT_EQ(rig.engine().finishedCount(), 0);
    rig.clock.advance(0.5);
    EXPECT_EQ(rig.engine().finishedCount(), 1);
    EXPECT_EQ(rig.engine().conditions(), (DeviceConditions{DeviceConditions::Thermal::nominal, std::nullopt, true}));
    EXPECT_TRUE(QFile::exists(rig.state() + QStringLiteral("/demo/queue.json")));
    // A queue file written here would take the place of the batch that normal mode restores.
    EXPECT_FALSE(QFile::exists(rig.state() + QStringLiteral("/queue.json")));
}

TEST(ShellSetup, ThePhonePreviewUsesThePhoneCopyAndPhotoStyleVideos)
{
    ShellRig rig;
    rig.make({QStringLiteral("-KBLDemo"), QStringLiteral("-KBLPhone")});
    EXPECT_TRUE(rig.setup->phonePreview());
    EXPECT_EQ(rig.model().copy(), PlatformCopy::phone());
    rig.launch();
    ASSERT_FALSE(rig.model().allItems().isEmpty());
    // In the plain demonstration the references are files under /demo/; here the first one is a
    // photo-library reference.
    EXPECT_TRUE(rig.model().allItems().first().ref.isPhotos());
}

TEST(ShellSetup, NormalWiringFromTheStoredSettingsAndTheArguments)
{
    // The encoder's result is dereferenced unchecked, which is fine for a plain path like this
    // one.
    const QByteArray stored = *FolderSource::encodeList({FolderSource{QStringLiteral("/stored"), {}}});
    struct Case {
        const char *name;
        QStringList arguments;
        bool seenPermission;
        QByteArray folders;
        AppModel::Route route;
        QStringList paths;
        bool usePhotos;
    };
    // The folder argument is split at its colons and empty pieces are dropped, so "/a::/b:" gives
    // /a and /b, and these replace the stored folder. A stored entry whose path is not text is
    // left out by itself: the good ones around it stay in order, and a list with no good entry is
    // empty. The first screen is Home if the introduction was seen or is skipped, otherwise
    // Permission.
    const std::vector<Case> cases{
        {"nothing", {}, false, {}, AppModel::Route::Permission, {}, true},
        {"seen the introduction", {}, true, stored, AppModel::Route::Home, {QStringLiteral("/stored")}, true},
        {"skip the introduction", {QStringLiteral("-KBLSkipIntro")}, false, {}, AppModel::Route::Home, {}, true},
        {"folders for this run",
         {QStringLiteral("-KBLFolders"), QStringLiteral("/a::/b:")},
         false, stored, AppModel::Route::Permission, {QStringLiteral("/a"), QStringLiteral("/b")}, true},
        {"undecodable folders", {}, false, QByteArray("[{\"path\":5}]"), AppModel::Route::Permission, {}, true},
        {"one bad folder among good ones", {}, false, QByteArray(R"([{"path":"\/a"},{"path":5},{"path":"\/b"}])"),
         AppModel::Route::Permission, {QStringLiteral("/a"), QStringLiteral("/b")}, true},
        {"no photos", {QStringLiteral("-KBLNoPhotos")}, false, {}, AppModel::Route::Permission, {}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ShellRig rig;
        if (c.seenPermission)
            rig.standard.setValue(QStringLiteral("seenPermission"), true);
        if (!c.folders.isEmpty())
            rig.standard.setValue(QStringLiteral("folders"), c.folders);
        // Counted after the test's own writes, so the later comparison sees just those made by
        // building the setup.
        const int writes = rig.standard.writes();
        DesktopSetup &setup = rig.make(c.arguments);
        EXPECT_FALSE(setup.demo());
        EXPECT_EQ(rig.model().route(), c.route);
        EXPECT_EQ(folderPaths(setup.folders()), c.paths);
        EXPECT_EQ(setup.usePhotos(), c.usePhotos);
        EXPECT_EQ(rig.model().copy(), PlatformCopy::desktop());
        EXPECT_EQ(rig.engine().clockScale, 1);
        EXPECT_EQ(rig.standard.writes(), writes); // construction saves nothing
        // No demonstration suite is created, and the look assigned next goes to the standard store
        // instead.
        EXPECT_EQ(rig.demoSuite, nullptr);
        rig.model().assignTheme(ThemeKind::Funky);
        EXPECT_EQ(rig.standard.string(QStringLiteral("theme")), QStringLiteral("funky"));
    }
}

TEST(ShellSetup, TheScanFloorComesFromTheArguments)
{
    ShellRig rig;
    rig.make({QStringLiteral("-KBLMinBytes"), QStringLiteral("5000000")});
    EXPECT_EQ(AppModel::scanFloorOverride, 5'000'000);
    rig.setup.reset();
    // The override is a static member of AppModel and so does not go away with the setup. Left at
    // 5'000'000, it could be mistaken for a result of the second make().
    AppModel::scanFloorOverride.reset();
    // "5e6" is a number in other notations but no plain decimal integer, so no override is set.
    rig.make({QStringLiteral("-KBLMinBytes"), QStringLiteral("5e6")});
    EXPECT_EQ(AppModel::scanFloorOverride, std::nullopt);
}

// The restored batch decides the first screen before anything is scanned.
TEST(ShellSetup, TheFirstLaunchRoutesToTheRestoredBatchBeforeScanning)
{
    QueueFile paused = batchOf({ItemState::done, ItemState::waiting});
    paused.userPaused = true;
    struct Case {
        const char *name;
        std::optional<QueueFile> batch;
        AppModel::Route route;
    };
    // What counts is whether work is left. A waiting item leads to Converting, paused or not,
    // while a batch of done and kept items has nothing more to run and opens on Done.
    const std::vector<Case> cases{
        {"no batch", std::nullopt, AppModel::Route::Home},
        {"paused", paused, AppModel::Route::Converting},
        {"handed to the run loop", batchOf({ItemState::done, ItemState::waiting}), AppModel::Route::Converting},
        {"finished", batchOf({ItemState::done, ItemState::kept}), AppModel::Route::Done},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ShellRig rig;
        // Without this the launch would stop at the permission screen and no scan would start.
        rig.standard.setValue(QStringLiteral("seenPermission"), true);
        // Saved before the setup is built, so the batch is on disk by the time the launch restores
        // it.
        if (c.batch)
            saveBatch(rig, *c.batch);
        rig.make({QStringLiteral("-KBLScreen"), QStringLiteral("settings")});
        std::optional<AppModel::Route> routeAtScan;
        // Connected before launch(), which runs the scan. Only the first change to Scanning is
        // recorded, so a later scan could not overwrite the route that was showing when the first
        // one began.
        QObject::connect(&rig.model(), &AppModel::scanStateChanged, [&] {
            if (rig.model().scanState() == AppModel::ScanState::Scanning && !routeAtScan)
                routeAtScan = rig.model().route();
        });
        rig.launch();
        // An optional without a value equals no route, so this fails too if no scan was started.
        EXPECT_EQ(routeAtScan, c.route);
        EXPECT_EQ(rig.model().scanState(), AppModel::ScanState::Done);
        EXPECT_TRUE(rig.model().showSettings()); // the launch options follow the scan
        EXPECT_TRUE(rig.setup->isWatching());
    }
}

TEST(ShellSetup, ThePermissionScreenWaitsForContinue)
{
    ShellRig rig;
    rig.make({QStringLiteral("-KBLScreen"), QStringLiteral("settings")});
    rig.launch();
    EXPECT_EQ(rig.model().route(), AppModel::Route::Permission);
    // Until Continue is pressed nothing is scanned and the screen option is not applied either,
    // although launch() has returned.
    EXPECT_EQ(rig.model().scanState(), AppModel::ScanState::Idle);
    EXPECT_FALSE(rig.model().showSettings());
    EXPECT_TRUE(rig.setup->isWatching()); // the activation is watched all the same

    // Undecided photo access asks the store; whatever the answer, the home screen shows and a scan runs.
    int prompts = 0;
    // Stands in for the person's answer and counts how often the question is put. The counter is
    // captured by reference and so has to outlive the calls made below.
    rig.photos->setAuthorizationPrompt([&]() -> QCoro::Task<photos::AccessAnswer> {
        ++prompts;
        co_return photos::AccessAnswer{photos::AuthorizationStatus::denied, {}};
    });
    rig.setup->requestContinueFromPermission();
    EXPECT_TRUE(runUntil(rig, [&] { return rig.model().scanState() == AppModel::ScanState::Done; }));
    EXPECT_EQ(prompts, 1);
    EXPECT_EQ(rig.setup->photosAccess(), LibraryAccess::denied);
    // The two kinds of access are separate: a refused photo library does not lower the model's own
    // access, so the scan still runs and the home screen still opens.
    EXPECT_EQ(rig.model().access(), LibraryAccess::full);
    EXPECT_EQ(rig.model().route(), AppModel::Route::Home);
    EXPECT_EQ(rig.standard.boolean(QStringLiteral("seenPermission")), true);

    // Once refused, Continue asks nothing more.
    rig.model().setRoute(AppModel::Route::Permission);
    rig.setup->requestContinueFromPermission();
    EXPECT_TRUE(runUntil(rig, [&] { return rig.model().route() == AppModel::Route::Home; }));
    EXPECT_EQ(prompts, 1);

    // "Allow access" while refused sends the person to where access is allowed.
    QSignalSpy settingsRequested(rig.setup.get(), &DesktopSetup::photosSettingsRequested);
    rig.setup->requestPhotosAccess();
    EXPECT_TRUE(runUntil(rig, [&] { return settingsRequested.count() == 1; }));

    // So does the interface's link to that place.
    SystemLinks::openSettings();
    // One request came from "Allow access", the second from the link. The link's signal arrives
    // within the call, so nothing has to be waited for.
    EXPECT_EQ(settingsRequested.count(), 2);
}

// Undecided, the store's question goes to the window; the answer becomes the store's access.
// Without a window to ask in, access stays undecided.
TEST(ShellSetup, ThePhotoStoresQuestionIsAskedThroughTheWindow)
{
    ShellRig rig;
    rig.make();
    QSignalSpy asked(rig.setup.get(), &DesktopSetup::photosPromptRequested);
    QWindow window;
    // The window is set but not shown yet, and a hidden window counts as none to ask in. The flow
    // still goes on to the scan instead of waiting for an answer that cannot come.
    rig.setup->setWindow(&window);
    rig.setup->requestContinueFromPermission();
    EXPECT_TRUE(runUntil(rig, [&] { return rig.model().scanState() == AppModel::ScanState::Done; }));
    EXPECT_EQ(asked.count(), 0);
    EXPECT_EQ(rig.setup->photosAccess(), LibraryAccess::notDetermined);

    window.show();
    // Queued, so the answer arrives from the event loop after the signal has returned, as a
    // person's would, and not while the question is still being sent.
    QObject::connect(rig.setup.get(), &DesktopSetup::photosPromptRequested, rig.setup.get(),
                     [&] { rig.setup->answerPhotosPrompt(true); }, Qt::QueuedConnection);
    rig.model().setRoute(AppModel::Route::Permission);
    rig.setup->requestContinueFromPermission();
    EXPECT_TRUE(runUntil(rig, [&] { return rig.model().route() == AppModel::Route::Home; }));
    EXPECT_EQ(asked.count(), 1);
    EXPECT_EQ(rig.setup->photosAccess(), LibraryAccess::full);
    // The store itself is asked as well, because the setup and the store must give the same
    // answer.
    EXPECT_EQ(PhotosLibrary::access(*rig.photos), LibraryAccess::full);

    // Changed later where access is set.
    rig.setup->setPhotosAllowed(false);
    EXPECT_EQ(rig.setup->photosAccess(), LibraryAccess::denied);
    EXPECT_EQ(PhotosLibrary::access(*rig.photos), LibraryAccess::denied);
}

// Held exactly while the engine runs: every pause releases it, and so does a quit mid-batch.
TEST(ShellSetup, TheMachineIsKeptAwakeExactlyWhileTheEngineRuns)
{
    ShellRig rig;
    rig.make({QStringLiteral("-KBLDemo")});
    rig.launch();
    // Three videos at 1.2 s each take 3.6 s, far longer than the two half seconds the engine runs
    // here, so the pause and the quit both fall within the batch.
    const QList<VideoItem> videos = rig.model().allItems().mid(0, 3);
    rig.model().openSheet(videos);
    rig.model().start();
    rig.clock.advance(0.5);
    EXPECT_EQ(rig.keepAwake.acquired, 1);
    EXPECT_EQ(rig.keepAwake.reason, QStringLiteral("Converting videos"));
    EXPECT_TRUE(rig.keepAwake.held);

    rig.engine().pause();
    // Time has to pass for the pause to take effect on the engine and release the hold.
    rig.clock.advance(1);
    EXPECT_EQ(rig.keepAwake.released, 1);
    rig.engine().resume();
    rig.clock.advance(0.5);
    // Resuming takes a new hold, so the counts go up in pairs: two acquired, and two released
    // after the quit.
    EXPECT_EQ(rig.keepAwake.acquired, 2);

    rig.setup->stopForQuit();
    // Checked directly after stopForQuit(), without moving the clock, since a program that is
    // quitting has no later moment in which to release the hold.
    EXPECT_FALSE(rig.keepAwake.held);
    EXPECT_EQ(rig.keepAwake.released, 2);
}

// The notification stays open until it is clicked or the server closes it.
TEST(ShellSetup, AFinishedBatchIsNotifiedAndAClickShowsTheDoneScreen)
{
    ShellRig rig;
    rig.standard.setValue(QStringLiteral("seenPermission"), true);
    rig.make();
    rig.launch();
    QSignalSpy show(rig.setup.get(), &DesktopSetup::showWindowRequested);

    struct Case {
        VideoItem video;
        QString tail;
        bool closedByServer;
    };
    // "4.mov" is the demonstration processor's kept video: nothing is left to clear.
    for (const Case &c :
         {Case{video(QStringLiteral("a.mov")), QStringLiteral(" saved. Click to clear the originals."), true},
          Case{video(QStringLiteral("4.mov")), QStringLiteral(" saved."), false}}) {
        // Cleared for each case, so the size check below counts this batch's notification alone.
        rig.notifier.posts.clear();
        rig.model().openSheet({c.video});
        rig.model().start();
        // Waits for the engine's phase instead of a fixed time, so the test does not depend on how
        // long a conversion takes. The posts are read only after that, because the text needs the
        // final savings.
        rig.clock.advanceUntil([&] { return rig.engine().phase().kind() == EnginePhase::Kind::finished; }, 600);
        ASSERT_EQ(rig.notifier.posts.size(), 1);
        EXPECT_EQ(rig.notifier.posts.first().first, QStringLiteral("Kobalin"));
        // The amount goes through the same formatter as the program's text, so the test pins down
        // the wording around it and not a particular number.
        EXPECT_EQ(rig.notifier.posts.first().second, Format::bytesSplit(rig.engine().savedBytes()).text() + c.tail);
        EXPECT_TRUE(rig.setup->notificationOpen());
        // Closing the batch makes room for the next one and leaves the notification open.
        rig.engine().closeBatch();
        // The first notification is closed by the server. The second is left open on purpose, for
        // the click after the loop.
        if (c.closedByServer) {
            rig.notifier.dismiss();
            EXPECT_FALSE(rig.setup->notificationOpen());
        }
    }

    // Moved away from Done, so that only the click can bring that screen back.
    rig.model().setRoute(AppModel::Route::Pick);
    rig.notifier.click();
    EXPECT_EQ(rig.model().route(), AppModel::Route::Done);
    EXPECT_EQ(show.count(), 1);
    EXPECT_FALSE(rig.setup->notificationOpen());
}

TEST(ShellSetup, FoldersAreAddedOnceSavedAndScanned)
{
    ShellRig rig;
    rig.standard.setValue(QStringLiteral("seenPermission"), true);
    const QString movies = rig.home.folder(QStringLiteral("Videos"));
    const QString other = rig.home.folder(QStringLiteral("other"));
    // Set before make(), so that "movies" stands for this folder from the start and not for the
    // real video folder of whoever runs the test.
    qputenv("XDG_VIDEOS_DIR", movies.toUtf8());
    rig.make();
    rig.launch();
    int scans = 0;
    // Connected after launch(), so the scan at launch is not counted and the first change to the
    // folders is scan 1. The comparison adds 1 when a scan begins and 0 on the other changes.
    QObject::connect(&rig.model(), &AppModel::scanStateChanged, [&] {
        scans += rig.model().scanState() == AppModel::ScanState::Scanning;
    });
    // Both conditions are needed. The count alone is reached as soon as a scan begins, and Done
    // alone is still true from the scan before.
    const auto scanned = [&](int n) {
        return runUntil(rig, [&] { return scans == n && rig.model().scanState() == AppModel::ScanState::Done; });
    };

    EXPECT_FALSE(rig.setup->hasFolder(QStringLiteral("movies")));
    // A name that stands for no known folder counts as already there.
    EXPECT_TRUE(rig.setup->hasFolder(QStringLiteral("no such folder")));
    rig.setup->addFolderWithPanel(QStringLiteral("movies"));
    ASSERT_EQ(rig.chooser.asked.size(), 1);
    // The request is recorded as title, button text and starting folder.
    EXPECT_EQ(rig.chooser.asked.first(),
              (QStringList{QStringLiteral("Choose folders with videos. Kobalin only reads them until you convert."),
                           QStringLiteral("Add"), movies}));

    // Without a chooser of the desktop's the window shows its own, in the folder asked for or
    // else in the home folder (not the process's current folder).
    QSignalSpy dialog(rig.setup.get(), &shell::DesktopSetup::folderDialogRequested);
    // The signal is sent by hand, as if the desktop had no chooser. With an empty starting folder
    // the window's own dialog opens in the home folder.
    Q_EMIT rig.chooser.unavailable(QStringLiteral("t"), QStringLiteral("Add"), movies);
    Q_EMIT rig.chooser.unavailable(QStringLiteral("t"), QStringLiteral("Add"), QString());
    ASSERT_EQ(dialog.count(), 2);
    EXPECT_EQ(dialog.at(0).at(2).toUrl(), QUrl::fromLocalFile(movies));
    EXPECT_EQ(dialog.at(1).at(2).toUrl(), QUrl::fromLocalFile(QDir::homePath()));
    // Guards the check above: if both folders were the same, it could not tell which of them was
    // used.
    EXPECT_NE(QDir::homePath(), QDir::currentPath());

    // Two at once, in order, one of them twice and spelled untidily.
    rig.chooser.answer({QUrl::fromLocalFile(movies), QUrl::fromLocalFile(other + QStringLiteral("/./")),
                        QUrl::fromLocalFile(movies)});
    EXPECT_EQ(folderPaths(rig.setup->folders()), (QStringList{movies, other}));
    EXPECT_TRUE(rig.setup->hasFolder(QStringLiteral("movies")));
    // Read back from the store, to show that the change was saved and is not just held in memory.
    EXPECT_EQ(folderPaths(FolderSource::savedList(rig.standard.data(QStringLiteral("folders")))), (QStringList{movies, other}));
    // The three folders of one answer lead to a single scan.
    EXPECT_TRUE(scanned(1));

    // A folder already listed adds nothing, but the list is saved and scanned again.
    const int writes = rig.standard.writes();
    // The list stays the same, yet there is exactly one write and one more scan, which gives a
    // person a way to have a folder looked through again.
    rig.chooser.answer({QUrl::fromLocalFile(other)});
    EXPECT_EQ(folderPaths(rig.setup->folders()), (QStringList{movies, other}));
    EXPECT_EQ(rig.standard.writes(), writes + 1);
    EXPECT_TRUE(scanned(2));

    rig.setup->removeFolder(movies);
    EXPECT_EQ(folderPaths(rig.setup->folders()), QStringList{other});
    EXPECT_TRUE(scanned(3));

    // The photo-library switch saves and scans on every change, also back to where it was.
    rig.setup->setUsePhotos(false);
    EXPECT_TRUE(scanned(4));
    rig.setup->setUsePhotos(true);
    EXPECT_TRUE(scanned(5));
    EXPECT_EQ(rig.standard.boolean(QStringLiteral("usePhotos")), true);
    // The environment belongs to the whole process, so the variable would otherwise reach the
    // tests that run after this one.
    qunsetenv("XDG_VIDEOS_DIR");
}
