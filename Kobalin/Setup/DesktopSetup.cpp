/*
 * Wires injected or self-made services into one object graph, then keeps three views in step: the
 * settings store, the sources panel and the app model. Requests from the panel come in as signals,
 * change a member here, are written to settings and end in a scan. The photo store's questions
 * travel the other way: a coroutine emits a signal, waits on a future, and is resumed by the
 * interface's answer or by a withdrawal. Coroutines that touch members after a wait hold a
 * QPointer to the object and check it first, because it may be gone by then. The constructor must
 * finish the model before anything is connected to it, and firstLaunch() restores the engine
 * before it picks a screen.
 */
#include "Setup/DesktopSetup.h"

#include "Components/SystemLinks.h"
#include "Conditions/ConditionsReader.h"
#include "Demo/DemoLibrary.h"
#include "Demo/DemoProcessor.h"
#include "Engine/HEVCItemProcessor.h"
#include "Formatting/Format.h"
#include "Setup/LaunchOptions.h"

#include <QCoro/QCoroFuture>
#include <QDesktopServices>
#include <QDir>
#include <QGuiApplication>
#include <QStandardPaths>

#include <algorithm>
#include <climits>

namespace kbl::shell {

namespace {

// These three keys name values that outlive the process. Renaming one makes the stored value
// unreadable under the new name, so the default applies again: for usePhotos, that turns a saved
// "off" back on.
const QString foldersKey = QStringLiteral("folders");
const QString usePhotosKey = QStringLiteral("usePhotos");
const QString seenPermissionKey = QStringLiteral("seenPermission");
const QString keepAwakeReason = QStringLiteral("Converting videos");
const QString folderPrompt = QStringLiteral("Add");
const QString folderMessage = QStringLiteral("Choose folders with videos. Kobalin only reads them until you convert.");

// Limited access counts as seeing, so a person who shares just some videos still gets them scanned
// and watched.
bool canSee(LibraryAccess access) { return access == LibraryAccess::full || access == LibraryAccess::limited; }

// The standard folders by the names the sources panel uses.
const QHash<QString, QStandardPaths::StandardLocation> &standardLocations()
{
    // Built on the first call and shared afterwards. Lookups are case-sensitive, so "Movies" finds
    // nothing.
    static const QHash<QString, QStandardPaths::StandardLocation> locations{
        {QStringLiteral("movies"), QStandardPaths::MoviesLocation},
        {QStringLiteral("downloads"), QStandardPaths::DownloadLocation},
        {QStringLiteral("desktop"), QStandardPaths::DesktopLocation},
        {QStringLiteral("pictures"), QStandardPaths::PicturesLocation},
        {QStringLiteral("documents"), QStandardPaths::DocumentsLocation},
        {QStringLiteral("music"), QStandardPaths::MusicLocation},
        {QStringLiteral("home"), QStandardPaths::HomeLocation},
    };
    return locations;
}

// Gives no value both for an unknown name and for a place the platform doesn't offer. Callers
// treat the two alike: fillFolders() leaves the entry out, addFolderWithPanel() opens the chooser
// without a start folder.
std::optional<QString> standardFolder(const QString &name)
{
    const auto location = standardLocations().constFind(name);
    if (location == standardLocations().cend())
        return std::nullopt;
    const QStringList found = QStandardPaths::standardLocations(*location);
    if (found.isEmpty() || found.first().isEmpty())
        return std::nullopt;
    // Qt lists locations by priority, the writable one first, so later entries are ignored.
    return found.first();
}

// The window as the desktop portal names a parent window: "x11:" and its id in hexadecimal on
// X11; none elsewhere (on Wayland the compositor would first have to export the surface).
QString portalWindowHandle(QWindow *window)
{
    // The platform is tested before winId(), which can force a native window into being. A window
    // with id 62914563 on X11 gives "x11:3c00003".
    if (!window || QGuiApplication::platformName() != QLatin1String("xcb"))
        return {};
    return QStringLiteral("x11:") + QString::number(quint64(window->winId()), 16);
}

} // namespace

QString DesktopSetup::stateFolder(const LaunchArguments &arguments)
{
    return arguments.stateFolder.value_or(QueueStore::defaultDirectory());
}

// An injected service is used through its raw pointer and stays the caller's, so it must outlive
// this object. The m_owned members hold what is created here for the gaps. The order matters:
// folders and access are read before the libraries and the panel use them, and the model exists
// before the connections. Members are destroyed in reverse order of declaration, so the model goes
// before the engine, and the engine before the router, processor, stores and libraries it points
// to.
DesktopSetup::DesktopSetup(const LaunchArguments &arguments, Services services, QObject *parent)
    : QObject(parent)
    , m_arguments(arguments)
    , m_services(std::move(services))
    , m_stateFolder(stateFolder(arguments))
    , m_photoStore(m_services.photoStore ? m_services.photoStore : &photos::PhotoStore::shared())
{
    // 1. The photo-library source, working in its private folder.
    m_photosLibrary = std::make_unique<PhotosLibrary>(PhotosLibrary::defaultWorkDirectory(), *m_photoStore);

    // 2. The shell's settings and services.
    if (!m_services.standardDefaults)
        m_ownedStandard = settings::openUserDefaults(false);
    m_standard = m_services.standardDefaults ? m_services.standardDefaults : m_ownedStandard.get();
    if (!m_services.keepAwake)
        m_ownedKeepAwake = std::make_unique<desktop::DesktopKeepAwake>();
    m_keepAwake = m_services.keepAwake ? m_services.keepAwake : m_ownedKeepAwake.get();
    if (!m_services.notifier)
        m_ownedNotifier = std::make_unique<desktop::DesktopNotifier>();
    m_notifier = m_services.notifier ? m_services.notifier : m_ownedNotifier.get();
    if (!m_services.folderChooser)
        m_ownedChooser = std::make_unique<desktop::PortalFolderChooser>();
    m_chooser = m_services.folderChooser ? m_services.folderChooser : m_ownedChooser.get();

    // 3-5. The arguments, the scan floor.
    if (m_arguments.minBytes)
        AppModel::scanFloorOverride = m_arguments.minBytes;

    // 7-9. The folders (replaced for this run by -KBLFolders, never saved), the switch, access.
    m_folders = m_arguments.folders.value_or(FolderSource::savedList(m_standard->data(foldersKey)));
    // A setting never saved counts as on. The launch argument wins over it for this run: saved
    // true with noPhotos set gives false, and nothing is written back here.
    m_usePhotos = m_standard->boolean(usePhotosKey).value_or(true) && !m_arguments.noPhotos;
    m_photosAccess = PhotosLibrary::access(*m_photoStore);
    m_sources.setDemo(demo());
    m_sources.setUsePhotos(m_usePhotos);
    m_sources.setPhotosAccess(AppModel::accessValue(m_photosAccess));
    // Needs m_photosAccess from above, since it counts just while access is limited.
    countSources();
    fillFolders();

    // 10-11. The folder library and the queue store, in both modes.
    m_folderLibrary = std::make_unique<FolderLibrary>(m_folders, m_stateFolder);
    // setFolders() uses the folder library without asking for the mode, so it must exist in a
    // demonstration too, even though the demonstration scans another library.
    m_store = std::make_unique<QueueStore>(m_stateFolder);

    // 12-13. The engine and the model.
    if (demo())
        buildDemo(*m_standard);
    else
        buildNormal(*m_standard);

    // 14. The engine's callbacks, held weakly.
    QPointer<DesktopSetup> self(this);
    m_engine->onRunningChanged = [self](bool running) {
        if (self)
            self->keepAwake(running);
    };
    m_engine->onFinished = [self](const QueueFile &) {
        if (self)
            self->notifyFinished();
    };
    // The home screen's limited-access line shows the model's count of the photo-library videos
    // the application may see: counted afresh as that line comes up and after every scan.
    if (!demo()) {
        // The count is 64-bit and the model takes an int, so it is clamped first: 3,000,000,000
        // becomes 2,147,483,647 instead of wrapping to a negative number.
        const auto countVisible = [this] {
            if (m_model->access() == LibraryAccess::limited)
                m_model->setVisibleVideoCount(int(std::clamp<qint64>(visibleVideoCount(), 0, INT_MAX)));
        };
        connect(m_model.get(), &AppModel::accessChanged, this, countVisible);
        connect(m_model.get(), &AppModel::scanStateChanged, this, countVisible);
    }
    connect(m_model.get(), &AppModel::scanStateChanged, this, &DesktopSetup::countSources);
    connect(&m_sources, &SourcesModel::addFolderRequested, this, &DesktopSetup::addFolderWithPanel);
    connect(&m_sources, &SourcesModel::removeFolderRequested, this, &DesktopSetup::removeFolder);
    connect(&m_sources, &SourcesModel::usePhotosRequested, this, &DesktopSetup::setUsePhotos);
    connect(&m_sources, &SourcesModel::photosAccessRequested, this, &DesktopSetup::requestPhotosAccess);
    // The route is set before the window is asked for, so it comes up on the done screen already.
    // If the notifier also reports the notification closed, setNotificationOpen() finds nothing
    // changed and stays silent.
    connect(m_notifier, &desktop::Notifier::activated, this, [this] {
        m_model->setRoute(AppModel::Route::Done);
        Q_EMIT showWindowRequested();
        setNotificationOpen(false);
    });
    connect(m_notifier, &desktop::Notifier::closed, this, [this] { setNotificationOpen(false); });
    // The store's own questions, asked through the window: access while it is undecided (no
    // answer leaves it undecided), and every deletion (no answer is a no).
    m_photoStore->setAuthorizationPrompt([self]() -> QCoro::Task<photos::AccessAnswer> {
        // The prompt is held by the store, which can outlive this object.
        if (!self)
            co_return photos::AccessAnswer{};
        auto asking = self->askInWindow(StoreQuestion::access, 0);
        const std::optional<bool> allow = co_await std::move(asking);
        // No answer and a refusal are kept apart: an empty optional returns a default
        // AccessAnswer, while false is stored as denied.
        if (!allow)
            co_return photos::AccessAnswer{};
        co_return photos::AccessAnswer{*allow ? photos::AuthorizationStatus::authorized : photos::AuthorizationStatus::denied, {}};
    });
    m_photoStore->setDeletionPrompt([self](QList<photos::Asset> doomed) -> QCoro::Task<bool> {
        if (!self)
            co_return false;
        auto asking = self->askInWindow(StoreQuestion::deletion, int(doomed.size()));
        const std::optional<bool> allow = co_await std::move(asking);
        // An empty optional becomes false, so a deletion goes ahead only on an explicit yes.
        co_return allow.value_or(false);
    });
    // Qt calls the handler by its name at run time. openPhotosAccess must therefore keep this
    // name, stay invokable and take a QUrl; the compiler won't notice a mismatch.
    QDesktopServices::setUrlHandler(QLatin1String(SystemLinks::photoAccessScheme), this, "openPhotosAccess");
    connect(m_chooser, &desktop::FolderChooser::chosen, this, &DesktopSetup::addChosenFolders);
    connect(m_chooser, &desktop::FolderChooser::unavailable, this,
            [this](const QString &title, const QString &accept, const QString &start) {
                // The toolkit's dialog would open in the current folder: the home folder instead.
                Q_EMIT folderDialogRequested(title, accept, QUrl::fromLocalFile(start.isEmpty() ? QDir::homePath() : start));
            });
}

DesktopSetup::~DesktopSetup()
{
    // The handler and both prompts are removed before the open question is answered, so whatever
    // the answer sets off can't come back here. The QPointers in those callbacks don't help at
    // this stage: they turn null in the QObject destructor, which runs after the members are gone.
    QDesktopServices::unsetUrlHandler(QLatin1String(SystemLinks::photoAccessScheme));
    m_photoStore->setAuthorizationPrompt({});
    m_photoStore->setDeletionPrompt({});
    // Answers directly instead of through withdrawQuestion(), which would also emit a signal from
    // an object being destroyed. The waiting coroutine still gets its result and can end.
    if (m_question)
        answerQuestion(m_question->question, std::nullopt);
    // Cleared for the same reason as the prompts: the engine is destroyed while its QPointer still
    // reads as valid, and a late call would reach members already destroyed.
    if (m_engine) {
        m_engine->onRunningChanged = nullptr;
        m_engine->onFinished = nullptr;
    }
}

void DesktopSetup::buildDemo(settings::SettingsStore &standard)
{
    EngineClock *clock = m_services.clock;
    // A queue of its own in a subfolder keeps the demonstration's batch out of the real one: with
    // the state folder /tmp/s it lives in /tmp/s/demo.
    m_demoStore = std::make_unique<QueueStore>(m_stateFolder + QStringLiteral("/demo"));
    // The raw pointer is captured by the model's library function below. It stays valid because
    // m_demoLibrary is declared before m_model and so is destroyed after it.
    auto *library = new DemoLibrary(phonePreview(), clock);
    m_demoLibrary.reset(library);
    m_processor = std::make_unique<DemoProcessor>(demoSecondsPerItem, clock);
    m_router = std::make_unique<LibraryRouter>(QList<MediaLibrary *>{library});
    m_engine = std::make_unique<ConversionEngine>(
        m_router.get(), m_demoStore.get(), m_processor.get(),
        [] { return DeviceConditions{DeviceConditions::Thermal::nominal, std::nullopt, true}; }, clock);
    m_engine->clockScale = demoClockScale;
    // An injected factory comes first. Without one, the demonstration's own suite is opened,
    // unless a standard store was injected: then no real settings are touched and the model shares
    // the injected store. A factory that returns null also ends in the shared store.
    if (m_services.demoDefaults)
        m_demoDefaults = m_services.demoDefaults();
    else if (!m_services.standardDefaults)
        m_demoDefaults = settings::openUserDefaults(true);
    settings::SettingsStore *modelDefaults = m_demoDefaults ? m_demoDefaults.get() : &standard;
    m_model = std::make_unique<AppModel>(
        phonePreview() ? PlatformCopy::phone() : PlatformCopy::desktop(), m_router.get(), m_engine.get(),
        LibraryAccess::full, modelDefaults, [library] { return QList<MediaLibrary *>{library}; },
        [] { return StorageFigures{demoTotalBytes, demoFreeBytes}; }, clock);
}

void DesktopSetup::buildNormal(settings::SettingsStore &standard)
{
    // An injected processor is used but not owned; m_processor stays empty then.
    ItemProcessor *processor = m_services.processor;
    if (!processor) {
        m_processor = std::make_unique<HEVCItemProcessor>();
        processor = m_processor.get();
    }
    // Both libraries are routed whatever the switch and the access say. normalScanLibraries()
    // alone decides which of them a scan covers.
    m_router = std::make_unique<LibraryRouter>(QList<MediaLibrary *>{m_folderLibrary.get(), m_photosLibrary.get()});
    m_engine = std::make_unique<ConversionEngine>(m_router.get(), m_store.get(), processor, m_services.conditions,
                                                  m_services.clock);
    // The launch argument passes the introduction for this run without saving that it was seen.
    const bool pastIntro = standard.boolean(seenPermissionKey).value_or(false) || m_arguments.skipIntro;
    auto storage = m_services.storage;
    if (!storage)
        storage = [] {
            const VolumeSummary volume = ConditionsReader::volumeSummary(QDir::homePath());
            return StorageFigures{volume.total, volume.free};
        };
    // The access given to the model here tells whether the introduction is over, not what the
    // photo store allows; that is kept in m_photosAccess. The libraries are passed as a function,
    // so the switch and the access are read when it is called.
    m_model = std::make_unique<AppModel>(PlatformCopy::desktop(), m_router.get(), m_engine.get(),
                                         pastIntro ? LibraryAccess::full : LibraryAccess::notDetermined, &standard,
                                         [this] { return normalScanLibraries(); }, std::move(storage),
                                         m_services.clock);
}

QList<MediaLibrary *> DesktopSetup::normalScanLibraries() const
{
    // Folders are included without condition. The photo library needs both the switch and access,
    // and access is read from the store afresh instead of from m_photosAccess.
    QList<MediaLibrary *> libraries{m_folderLibrary.get()};
    if (m_usePhotos && canSee(PhotosLibrary::access(*m_photoStore)))
        libraries.append(m_photosLibrary.get());
    return libraries;
}

// ---- Window ------------------------------------------------------------------------------------

void DesktopSetup::setWindow(QWindow *window)
{
    // Disconnecting first means that setting the same window twice doesn't double its connections.
    if (m_window)
        disconnect(m_window, nullptr, this, nullptr);
    // A question shown in the old window can't be answered in the new one, so it is withdrawn.
    // Setting the same window again leaves it open.
    if (window != m_window)
        withdrawQuestion();
    m_window = window;
    if (m_window) {
        connect(m_window, &QWindow::activeChanged, this, &DesktopSetup::onWindowActiveChanged);
        connect(m_window, &QWindow::visibleChanged, this, [this](bool visible) {
            // A hidden window can't be answered, and a question left open would block later ones,
            // since askInWindow() allows one at a time.
            if (!visible)
                withdrawQuestion();
        });
    }
}

void DesktopSetup::onWindowActiveChanged()
{
    // Activations before startWatching() are ignored, so the window's first appearance doesn't
    // scan ahead of firstLaunch().
    if (m_watchingActivation && m_window && m_window->isActive())
        m_model->requestRescanIfIdle();
}

// ---- Folders and the photo-library switch ------------------------------------------------------

void DesktopSetup::fillFolders()
{
    // Names without a folder on this desktop are left out of the map. Paths pass through
    // FolderSource::make, so they are spelled like those of sources made from them.
    QVariantMap standard;
    for (auto name = standardLocations().keyBegin(); name != standardLocations().keyEnd(); ++name)
        if (const auto path = standardFolder(*name))
            standard.insert(*name, FolderSource::make(*path).path);
    m_sources.setStandardFolders(standard);
    QVariantList values;
    for (const FolderSource &folder : m_folders)
        values.append(QVariantMap{{QStringLiteral("path"), folder.path},
                                  {QStringLiteral("name"), folder.name()},
                                  {QStringLiteral("shown"), shortenedHome(folder.path, QDir::homePath())}});
    m_sources.setFolders(values);
}

void DesktopSetup::countSources()
{
    // With any other access the panel keeps its last count.
    if (m_photosAccess == LibraryAccess::limited)
        m_sources.setVisibleVideoCount(int(std::clamp<qint64>(visibleVideoCount(), 0, INT_MAX)));
}

void DesktopSetup::setFoldersValue(QList<FolderSource> folders)
{
    // Updates the member and the panel; saving, the folder library and the scan are left to
    // setFolders().
    if (m_folders == folders)
        return;
    m_folders = std::move(folders);
    fillFolders();
}

void DesktopSetup::setUsePhotos(bool use)
{
    // The member must change before the scan is requested, because normalScanLibraries() reads it.
    m_usePhotos = use;
    m_sources.setUsePhotos(use);
    m_standard->setValue(usePhotosKey, use);
    m_model->requestScan();
}

void DesktopSetup::setFolders(QList<FolderSource> folders)
{
    // The argument is moved from here, so the steps below read m_folders. If encoding fails, the
    // saved list stays as it was, while the library and the scan still use the new one. The
    // library gets its folders before the scan that reads them.
    setFoldersValue(std::move(folders));
    if (const auto bytes = FolderSource::encodeList(m_folders))
        m_standard->setValue(foldersKey, *bytes);
    m_folderLibrary->setFolders(m_folders);
    m_model->requestScan();
}

void DesktopSetup::addFolderWithPanel(const QString &startingAt)
{
    // An unknown name also ends as an empty start. If no chooser is available, the constructor's
    // handler turns that into the home folder.
    const QString start = startingAt.isEmpty() ? QString() : standardFolder(startingAt).value_or(QString());
    m_chooser->choose(folderMessage, folderPrompt, start, portalWindowHandle(m_window));
}

void DesktopSetup::addChosenFolders(const QList<QUrl> &chosen)
{
    QList<FolderSource> folders = m_folders;
    for (const QUrl &url : chosen) {
        if (!url.isLocalFile())
            continue;
        const FolderSource folder = FolderSource::make(url);
        // Compares with the growing list, so duplicates within one choice are dropped too: with /a
        // listed, choosing /a, /b and /b gives /a, /b. URLs that aren't local files were skipped
        // above. Even when nothing is added, setFolders() saves and scans.
        const bool listed = std::any_of(folders.cbegin(), folders.cend(),
                                        [&](const FolderSource &f) { return f.path == folder.path; });
        if (!listed)
            folders.append(folder);
    }
    setFolders(std::move(folders));
}

void DesktopSetup::removeFolder(const QString &path)
{
    QList<FolderSource> folders = m_folders;
    // The path must match exactly. One that isn't listed leaves the list as it is, yet it is still
    // saved and scanned.
    folders.removeIf([&](const FolderSource &f) { return f.path == path; });
    setFolders(std::move(folders));
}

// ---- Start-up and access -----------------------------------------------------------------------

void DesktopSetup::setPhotosAccess(LibraryAccess access)
{
    if (m_photosAccess == access)
        return;
    // Records the answer here and in the panel; the store isn't written. The count is refreshed
    // before the panel learns of limited access, so it doesn't show that state with an old number.
    m_photosAccess = access;
    countSources();
    m_sources.setPhotosAccess(AppModel::accessValue(access));
}

QCoro::Task<> DesktopSetup::firstLaunch()
{
    QPointer<DesktopSetup> self(this);
    // Must come first: the phase and the batch read below are those it restores. When idle without
    // a batch, the model keeps the route it was built with.
    m_engine->restore();
    switch (m_engine->phase().kind()) {
    case EnginePhase::Kind::running:
    case EnginePhase::Kind::paused:
        m_model->setRoute(AppModel::Route::Converting);
        break;
    case EnginePhase::Kind::finished:
        m_model->setRoute(AppModel::Route::Done);
        break;
    case EnginePhase::Kind::idle:
        // A batch handed to the run loop reads idle until its first pass; it runs all the same.
        if (m_engine->batch())
            m_model->setRoute(AppModel::Route::Converting);
        break;
    }
    // While the permission screen shows, the scan is left to continueFromPermission(). Otherwise
    // the launch options wait for the scan to end, so they find its results.
    if (m_model->route() != AppModel::Route::Permission) {
        auto scan = m_model->scan();
        co_await std::move(scan);
        if (!self)
            co_return;
        auto options = launch::applyOptions(m_model.get(), m_arguments.raw,
                                            m_services.clock ? *m_services.clock : EngineClock::system());
        co_await std::move(options);
        if (!self)
            co_return;
    }
    startWatching();
}

void DesktopSetup::requestFirstLaunch()
{
    // A QCoro task starts at once and runs to its first suspension, and dropping the returned task
    // doesn't cancel it. So the route is already set when launchedChanged goes out, while the scan
    // may still be running.
    firstLaunch();
    if (m_launched)
        return;
    m_launched = true;
    Q_EMIT launchedChanged();
}

QCoro::Task<> DesktopSetup::continueFromPermission()
{
    QPointer<DesktopSetup> self(this);
    // Saved before the question is asked, so quitting while it is open doesn't bring the
    // introduction back on the next launch.
    m_standard->setValue(seenPermissionKey, true);
    if (m_photosAccess == LibraryAccess::notDetermined) {
        auto request = PhotosLibrary::requestAccess(*m_photoStore);
        const LibraryAccess answer = co_await std::move(request);
        if (!self)
            co_return;
        setPhotosAccess(answer);
    }
    // Full even when photos were refused: for the model this means the introduction is done, and
    // folders work without the photo library. The real answer stays in m_photosAccess.
    m_model->setAccess(LibraryAccess::full);
    m_model->setRoute(AppModel::Route::Home);
    startWatching();
    auto scan = m_model->scan();
    co_await std::move(scan);
}

void DesktopSetup::requestContinueFromPermission() { continueFromPermission(); }

QCoro::Task<> DesktopSetup::requestPhotos()
{
    QPointer<DesktopSetup> self(this);
    auto request = PhotosLibrary::requestAccess(*m_photoStore);
    const LibraryAccess answer = co_await std::move(request);
    if (!self)
        co_return;
    setPhotosAccess(answer);
    // A refusal, new or old, points the person to the setting. The scan still follows.
    if (m_photosAccess == LibraryAccess::denied)
        Q_EMIT photosSettingsRequested();
    startWatching();
    auto scan = m_model->scan();
    co_await std::move(scan);
}

void DesktopSetup::requestPhotosAccess() { requestPhotos(); }

QCoro::Task<std::optional<bool>> DesktopSetup::askInWindow(StoreQuestion question, int count)
{
    // A second question isn't queued; it gets no answer at once, which for a deletion means no.
    // The same holds while no visible window could show it.
    if (m_question || !m_window || !m_window->isVisible())
        co_return std::nullopt;
    m_question = std::make_unique<OpenQuestion>();
    m_question->question = question;
    // The future is taken and the promise started before the signal, because a slot may answer
    // during the emit. answerQuestion() then empties m_question, so nothing below may touch it.
    QFuture<std::optional<bool>> answer = m_question->answer.future();
    m_question->answer.start();
    if (question == StoreQuestion::access)
        Q_EMIT photosPromptRequested();
    else
        Q_EMIT photosDeletionRequested(count);
    co_return co_await answer; // answered once, also when this object goes
}

void DesktopSetup::answerQuestion(StoreQuestion question, std::optional<bool> answer)
{
    // An answer of the wrong kind, or one that comes after a withdrawal, is dropped. A late yes to
    // a deletion can't grant access, for example.
    if (!m_question || m_question->question != question)
        return;
    // Moved out before it finishes, so that m_question is already free if the resumed code asks
    // again.
    const std::unique_ptr<OpenQuestion> asked = std::move(m_question);
    asked->answer.addResult(answer);
    asked->answer.finish();
}

void DesktopSetup::withdrawQuestion()
{
    if (!m_question)
        return;
    // Passes no answer instead of false, so an access question stays undecided and can be asked
    // again.
    answerQuestion(m_question->question, std::nullopt);
    Q_EMIT photosQuestionWithdrawn();
}

// A no arrives as an optional holding false, which the access prompt stores as a refusal, unlike
// an empty one.
void DesktopSetup::answerPhotosPrompt(bool allow) { answerQuestion(StoreQuestion::access, allow); }

void DesktopSetup::answerPhotosDeletion(bool allow) { answerQuestion(StoreQuestion::deletion, allow); }

// The URL isn't looked at; each link with the registered scheme leads to the same place.
void DesktopSetup::openPhotosAccess(const QUrl &) { Q_EMIT photosSettingsRequested(); }

void DesktopSetup::setPhotosAllowed(bool allow)
{
    // The store is written first and the access read back from it, so the panel shows what the
    // store reports. Watching starts here too, in case access was missing until now.
    m_photoStore->setAuthorization(allow ? photos::AuthorizationStatus::authorized : photos::AuthorizationStatus::denied);
    setPhotosAccess(PhotosLibrary::access(*m_photoStore));
    startWatching();
    m_model->requestScan();
}

qint64 DesktopSetup::visibleVideoCount() const { return PhotosLibrary::visibleVideoCount(*m_photoStore); }

void DesktopSetup::startWatching()
{
    // A demonstration never watches, so activating its window doesn't scan.
    if (demo())
        return;
    // Can be called repeatedly: the watcher is made once, on the first call with access to photos,
    // and kept from then on. Activation is watched without that access as well, for the folders.
    if (!m_watcher && canSee(m_photosAccess)) {
        QPointer<DesktopSetup> self(this);
        EngineClock &clock = m_services.clock ? *m_services.clock : EngineClock::system();
        m_watcher = std::make_unique<PhotosChangeWatcher>(
            [self] {
                // The switch is read at each change, so turning it off silences the watcher
                // without rebuilding it.
                if (self && self->m_usePhotos)
                    self->m_model->requestRescanIfIdle();
            },
            *m_photoStore, clock);
    }
    m_watchingActivation = true;
}

// ---- Keep-awake and the notification -----------------------------------------------------------

void DesktopSetup::keepAwake(bool running)
{
    // Checking isHeld() pairs each acquire with one release, even if the engine reports the same
    // state twice.
    if (running && !m_keepAwake->isHeld())
        m_keepAwake->acquire(keepAwakeReason);
    else if (!running && m_keepAwake->isHeld())
        m_keepAwake->release();
}

void DesktopSetup::notifyFinished()
{
    // If the amount reads "1.2 GB" and one original is uncleared, the body is "1.2 GB saved. Click
    // to clear the originals."; with none left it ends after "saved."
    const QString amount = Format::bytesSplit(m_engine->savedBytes()).text();
    const QString body = amount + (m_engine->unclearedCount() >= 1 ? QStringLiteral(" saved. Click to clear the originals.")
                                                                   : QStringLiteral(" saved."));
    // Set before posting: a notifier that reports the notification closed during post() would
    // otherwise have its false overwritten by this true.
    setNotificationOpen(true);
    m_notifier->post(QStringLiteral("Kobalin"), body);
    // Zero asks for attention until the window becomes active, with no time limit.
    if (m_window && QGuiApplication::applicationState() != Qt::ApplicationActive)
        m_window->alert(0);
}

void DesktopSetup::setNotificationOpen(bool open)
{
    if (m_notificationOpen == open)
        return;
    m_notificationOpen = open;
    Q_EMIT notificationOpenChanged();
}

void DesktopSetup::stopForQuit()
{
    // The open question is settled before the engine stops, so no coroutine is left waiting on a
    // window that is about to go.
    withdrawQuestion();
    m_engine->stopForQuit();
    // Stopping may already have released it through onRunningChanged, hence the check.
    if (m_keepAwake->isHeld())
        m_keepAwake->release();
}

} // namespace kbl::shell
