#pragma once

// The composition root of the desktop application: reads the launch arguments and the shell's
// settings, builds the libraries, the queue store, the engine and the app model once, and carries
// the application from launch to a running home screen (restoring a saved batch, scanning, the
// launch options), keeps the machine awake while the engine runs, posts the batch notification,
// manages the saved folders and the photo-library switch, and puts the photo store's questions
// (access, deletion) to the person through the window. Main thread only.
//
// Whatever drives the interface from outside (the window, the menus, the automation channel)
// reaches everything through model(), sources(), engine() and window(). sources() is the sources
// panel's model: the setup fills it and answers its requests.

#include "AppModel/AppModel.h"
#include "Desktop/FolderChooser.h"
#include "Desktop/KeepAwake.h"
#include "Desktop/Notifications.h"
#include "Engine/ConversionEngine.h"
#include "FolderLibrary/FolderLibrary.h"
#include "PhotosLibrary/PhotosChangeWatcher.h"
#include "PhotosLibrary/PhotosLibrary.h"
#include "Queue/QueueStore.h"
#include "Settings/SettingsStore.h"
#include "Setup/LaunchArguments.h"
#include "Shell/SourcesModel.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QPromise>
#include <QUrl>
#include <QWindow>
#include <functional>
#include <memory>
#include <optional>

namespace kbl::shell {

class DesktopSetup final : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool phonePreview READ phonePreview CONSTANT FINAL)
    Q_PROPERTY(double phoneHeight READ phoneHeight CONSTANT FINAL)
    Q_PROPERTY(bool launched READ launched NOTIFY launchedChanged FINAL)

public:
    static constexpr double demoSecondsPerItem = 1.2;
    static constexpr double demoClockScale = 45;
    static constexpr qint64 demoTotalBytes = 128'000'000'000;
    static constexpr qint64 demoFreeBytes = 24'000'000'000;

    // The platform services; tests hand in their own. Null members take the real ones.
    struct Services {
        // The shell's own settings ("folders", "usePhotos", "seenPermission"), also in demonstration mode.
        settings::SettingsStore *standardDefaults = nullptr;
        // The model's settings in demonstration mode (the suite "demo"); null falls back to the standard store.
        std::function<std::unique_ptr<settings::SettingsStore>()> demoDefaults;
        photos::PhotoStore *photoStore = nullptr;
        desktop::KeepAwake *keepAwake = nullptr;
        desktop::Notifier *notifier = nullptr;
        desktop::FolderChooser *folderChooser = nullptr;
        EngineClock *clock = nullptr;
        // Normal wiring only.
        ItemProcessor *processor = nullptr;
        ConversionEngine::ConditionsFunction conditions;
        std::function<StorageFigures()> storage;
    };

    DesktopSetup(const LaunchArguments &arguments, Services services, QObject *parent = nullptr);
    ~DesktopSetup() override;

    // The state folder: the queue store's default, or -KBLState.
    static QString stateFolder(const LaunchArguments &arguments);

    AppModel *model() const { return m_model.get(); }
    SourcesModel *sources() { return &m_sources; }
    ConversionEngine *engine() const { return m_engine.get(); }
    FolderLibrary *folderLibrary() const { return m_folderLibrary.get(); }
    PhotosLibrary *photosLibrary() const { return m_photosLibrary.get(); }
    const LaunchArguments &arguments() const { return m_arguments; }
    QString stateFolder() const { return m_stateFolder; }
    bool demo() const { return m_arguments.demo; }
    bool phonePreview() const { return m_arguments.phone; }
    double phoneHeight() const { return m_arguments.phoneHeight; }

    // The window whose activation rescans and which asks for attention; not owned.
    void setWindow(QWindow *window);
    QWindow *window() const { return m_window; }

    const QList<FolderSource> &folders() const { return m_folders; }
    void setFoldersValue(QList<FolderSource> folders); // stores only
    bool usePhotos() const { return m_usePhotos; }
    // Stores it, saves it and scans, also when unchanged.
    void setUsePhotos(bool use);
    LibraryAccess photosAccess() const { return m_photosAccess; }

    // ---- Start-up and access ----
    // Restores the saved batch and routes to it; unless the permission screen shows, scans and
    // applies the launch options; then watches.
    QCoro::Task<> firstLaunch();
    // Starts firstLaunch(); once it has restored the batch and started the scan, launched() is
    // true, and the window makes its screens in the state that set.
    Q_INVOKABLE void requestFirstLaunch();
    bool launched() const { return m_launched; }
    QCoro::Task<> continueFromPermission();
    Q_INVOKABLE void requestContinueFromPermission();
    QCoro::Task<> requestPhotos();
    void requestPhotosAccess();
    // The person's answer to photosPromptRequested: full access, or none.
    Q_INVOKABLE void answerPhotosPrompt(bool allow);
    // The person's answer to photosDeletionRequested.
    Q_INVOKABLE void answerPhotosDeletion(bool allow);
    // Where access is changed later (photosSettingsRequested): the store's setting, then a scan.
    Q_INVOKABLE void setPhotosAllowed(bool allow);
    // The interface's link to the photo access setting (SystemLinks::openSettings()) lands here.
    Q_INVOKABLE void openPhotosAccess(const QUrl &url);
    // How many videos of the photo store Kobalin may see.
    qint64 visibleVideoCount() const;
    bool isWatching() const { return m_watchingActivation; }

    // ---- Folders ----
    // Opens the folder chooser, in a standard folder ("movies", "downloads", "desktop", "pictures",
    // "documents", "music", "home") when one is named.
    void addFolderWithPanel(const QString &startingAt = QString());
    // What a chooser answered: appended unless already listed, then saved and scanned.
    Q_INVOKABLE void addChosenFolders(const QList<QUrl> &folders);
    void removeFolder(const QString &path);
    // Whether that standard folder is listed; true when the desktop has no such folder.
    bool hasFolder(const QString &standardFolder) const { return m_sources.hasFolder(standardFolder); }
    void setFolders(QList<FolderSource> folders);

    // ---- The batch notification ----
    // The last finished batch's notification is on its way or shown: neither clicked nor closed.
    bool notificationOpen() const { return m_notificationOpen; }

    // ---- Quitting ----
    // Stops the engine so the next launch resumes the batch, lets the machine sleep, and answers
    // an open question of the photo store "no".
    Q_INVOKABLE void stopForQuit();

Q_SIGNALS:
    // The notification was clicked: show the window on the done screen.
    void showWindowRequested();
    void notificationOpenChanged();
    void launchedChanged();
    // No chooser could be shown: the interface shows its own folder dialog, opened in `start` (the
    // folder asked for, else the home folder), and answers with addChosenFolders().
    void folderDialogRequested(const QString &title, const QString &acceptLabel, const QUrl &start);
    // Photo access is refused: the interface shows where to allow it (setPhotosAllowed()).
    void photosSettingsRequested();
    // The photo store's questions, one at a time, asked only while the window shows. It asks
    // whether Kobalin may see it; the interface answers with answerPhotosPrompt().
    void photosPromptRequested();
    // It asks whether it may delete `count` videos; the interface answers with answerPhotosDeletion().
    void photosDeletionRequested(int count);
    // The open question was answered "no" without the person (the window closed, the application
    // quits): the interface puts it away.
    void photosQuestionWithdrawn();

private:
    void buildDemo(settings::SettingsStore &standard);
    void buildNormal(settings::SettingsStore &standard);
    void startWatching();
    void keepAwake(bool running);
    void notifyFinished();
    void setNotificationOpen(bool open);
    void setPhotosAccess(LibraryAccess access);
    // The sources panel's folder rows and standard folders, read again with every change of the
    // list; and its count of visible photo-library videos, while access is limited.
    void fillFolders();
    void countSources();
    void onWindowActiveChanged();
    enum class StoreQuestion { access, deletion };
    // The person's answer to the store's question; none when nobody answered (no window shows,
    // another question is open, or the window closed or the application quit meanwhile).
    QCoro::Task<std::optional<bool>> askInWindow(StoreQuestion question, int count);
    void answerQuestion(StoreQuestion question, std::optional<bool> answer);
    void withdrawQuestion();
    QList<MediaLibrary *> normalScanLibraries() const;

    LaunchArguments m_arguments;
    Services m_services;
    QString m_stateFolder;
    photos::PhotoStore *m_photoStore;
    settings::SettingsStore *m_standard;
    std::unique_ptr<settings::SettingsStore> m_ownedStandard;
    std::unique_ptr<settings::SettingsStore> m_demoDefaults;
    std::unique_ptr<desktop::KeepAwake> m_ownedKeepAwake;
    std::unique_ptr<desktop::Notifier> m_ownedNotifier;
    std::unique_ptr<desktop::FolderChooser> m_ownedChooser;
    desktop::KeepAwake *m_keepAwake;
    desktop::Notifier *m_notifier;
    desktop::FolderChooser *m_chooser;

    QList<FolderSource> m_folders;
    bool m_usePhotos = true;
    LibraryAccess m_photosAccess = LibraryAccess::notDetermined;
    SourcesModel m_sources;

    std::unique_ptr<PhotosLibrary> m_photosLibrary;
    std::unique_ptr<FolderLibrary> m_folderLibrary;
    std::unique_ptr<QueueStore> m_store;
    std::unique_ptr<QueueStore> m_demoStore;
    std::unique_ptr<MediaLibrary> m_demoLibrary;
    std::unique_ptr<ItemProcessor> m_processor;
    std::unique_ptr<LibraryRouter> m_router;
    std::unique_ptr<ConversionEngine> m_engine;
    std::unique_ptr<AppModel> m_model;

    bool m_notificationOpen = false;
    bool m_launched = false;
    struct OpenQuestion {
        StoreQuestion question;
        QPromise<std::optional<bool>> answer;
    };
    std::unique_ptr<OpenQuestion> m_question; // the store's question shown in the window

    std::unique_ptr<PhotosChangeWatcher> m_watcher;
    bool m_watchingActivation = false;
    QPointer<QWindow> m_window;
};

} // namespace kbl::shell
