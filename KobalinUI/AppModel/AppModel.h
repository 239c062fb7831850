#pragma once

// The one observable state object of the interface. Every screen, the shell's sources panel, menus
// and automation channel read and write it. Main thread only.
//
// Every field is a property with a change signal; an assignment of the value a field already holds
// notifies nobody, except `storage`, which notifies on every assignment. `theme`, `limitBytes` and
// `defaults` store themselves (and `limitBytes` resets the selection and may rescan) on every
// assignment, changed or not. Derived figures are computed afresh on every read and signal
// whenever one of their inputs changes.
//
// Asynchronous operations are coroutines for C++ callers; QML calls the `request…` facades.
//
// The parts with state of their own are classes of their own that the model owns and forwards to:
// the stored choices (Preferences), the scan (LibraryScan), the pick list's choices and selection
// (PickState), the screen and its sheets (Navigation) and the thumbnails (ThumbnailCache).
//
// QML reaches the one instance as the singleton AppModel; its enumerations are a type of their own
// (AppModelEnums.Route.Converting). The composition root makes it and hands it over with
// setShared(). The engine's observed state is mirrored here as properties, so screens bind to the
// model alone.

#include "AppModel/AppModelEnums.h"
#include "AppModel/AppModelTypes.h"
#include "AppModel/Estimates.h"
#include "AppModel/LibraryScan.h"
#include "AppModel/ModelValues.h"
#include "AppModel/Navigation.h"
#include "AppModel/PickListModel.h"
#include "AppModel/PickState.h"
#include "AppModel/Preferences.h"
#include "AppModel/ThumbnailCache.h"
#include "Engine/ConversionEngine.h"
#include "Engine/EngineClock.h"
#include "Library/MediaLibrary.h"
#include "Models/ConversionSettings.h"
#include "Models/VideoRecords.h"
#include "Queue/QueueFile.h"
#include "Settings/SettingsStore.h"
#include "Theme/ThemeTypes.h"

#include <QCoro/QCoroTask>
#include <QImage>
#include <QList>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QUuid>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <optional>

class QQmlEngine;
class QJSEngine;

namespace kbl {

class AppModel final : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    // ---- Fields ----
    Q_PROPERTY(kbl::PlatformCopy copy READ copy CONSTANT FINAL)
    Q_PROPERTY(kbl::AppModelEnums::Access access READ accessState WRITE setAccessState NOTIFY accessChanged FINAL)
    Q_PROPERTY(int visibleVideoCount READ visibleVideoCount WRITE setVisibleVideoCount NOTIFY visibleVideoCountChanged FINAL)
    Q_PROPERTY(kbl::AppModelEnums::Route route READ route WRITE setRoute NOTIFY routeChanged FINAL)
    Q_PROPERTY(kbl::AppModelEnums::ScanState scanState READ scanState NOTIFY scanStateChanged FINAL)
    Q_PROPERTY(qint64 scanFound READ scanFound NOTIFY scanFoundChanged FINAL)
    Q_PROPERTY(QVariantList allItems READ allItemValues NOTIFY allItemsChanged FINAL)
    Q_PROPERTY(kbl::StorageFigures storage READ storage NOTIFY storageChanged FINAL)
    Q_PROPERTY(kbl::ThemeKindEnum::Kind theme READ theme WRITE assignTheme NOTIFY themeChanged FINAL)
    Q_PROPERTY(qint64 limitBytes READ limitBytes WRITE setLimitBytes NOTIFY limitBytesChanged FINAL)
    Q_PROPERTY(QStringList selection READ selectionKeys NOTIFY selectionChanged FINAL)
    Q_PROPERTY(bool cascading READ cascading NOTIFY cascadingChanged FINAL)
    Q_PROPERTY(QString filter READ filterRawValue WRITE setFilterRawValue NOTIFY filterChanged FINAL) // empty: all
    Q_PROPERTY(kbl::SortOrder sort READ sort WRITE setSort NOTIFY sortChanged FINAL)
    Q_PROPERTY(kbl::SettingsValue defaults READ defaultsValue WRITE setDefaultsValue NOTIFY defaultsChanged FINAL)
    Q_PROPERTY(kbl::SettingsValue sheetSettings READ sheetSettingsValue WRITE setSheetSettingsValue NOTIFY sheetSettingsChanged FINAL)
    Q_PROPERTY(QVariantList sheetItems READ sheetItemValues NOTIFY sheetItemsChanged FINAL)
    Q_PROPERTY(bool showSheet READ showSheet WRITE setShowSheet NOTIFY showSheetChanged FINAL)
    Q_PROPERTY(bool showSettings READ showSettings WRITE setShowSettings NOTIFY showSettingsChanged FINAL)
    Q_PROPERTY(bool showCompare READ showCompare WRITE setShowCompare NOTIFY showCompareChanged FINAL)
    // A VideoValue, or undefined; also written as a SourceRef.key of a found video.
    Q_PROPERTY(QVariant compareItem READ compareItemValue WRITE setCompareItemValue NOTIFY compareItemChanged FINAL)
    Q_PROPERTY(bool compareFromSheet READ compareFromSheet WRITE setCompareFromSheet NOTIFY compareFromSheetChanged FINAL)
    // A QueueItemValue, or undefined; also written as the id of one of the batch's items.
    Q_PROPERTY(QVariant whyItem READ whyItemValue WRITE setWhyItemValue NOTIFY whyItemChanged FINAL)
    Q_PROPERTY(bool confirmClear READ confirmClear WRITE setConfirmClear NOTIFY confirmClearChanged FINAL)

    // ---- Derived ----
    Q_PROPERTY(qint64 currentScanFloor READ currentScanFloor NOTIFY currentScanFloorChanged FINAL)
    Q_PROPERTY(kbl::SummaryValue summary READ summaryValue NOTIFY summaryChanged FINAL)
    Q_PROPERTY(qint64 otherVideoBytes READ otherVideoBytes NOTIFY summaryChanged FINAL)
    Q_PROPERTY(kbl::EstimatesValue estimates READ estimatesValue NOTIFY estimatesChanged FINAL)
    Q_PROPERTY(kbl::SheetFigures sheetFigures READ sheetFigures NOTIFY sheetFiguresChanged FINAL)
    Q_PROPERTY(bool hasBigVideos READ hasBigVideos NOTIFY sheetFiguresChanged FINAL)
    Q_PROPERTY(QVariantList visibleItems READ visibleItemValues NOTIFY visibleItemsChanged FINAL)
    Q_PROPERTY(QString pickTitle READ pickTitle NOTIFY visibleItemsChanged FINAL)
    Q_PROPERTY(QStringList originsPresent READ originsPresentRawValues NOTIFY originsPresentChanged FINAL)
    Q_PROPERTY(QVariantList selectedItems READ selectedItemValues NOTIFY selectedItemsChanged FINAL)
    Q_PROPERTY(qint64 selectedFreeable READ selectedFreeable NOTIFY selectedItemsChanged FINAL)
    Q_PROPERTY(bool allVisibleSelected READ allVisibleSelected NOTIFY allVisibleSelectedChanged FINAL)
    Q_PROPERTY(kbl::PickListModel *pickList READ pickList CONSTANT FINAL)
    Q_PROPERTY(kbl::ThumbnailCache *thumbnails READ thumbnails CONSTANT FINAL)
    Q_PROPERTY(bool needsInAppConfirm READ needsInAppConfirm NOTIFY clearPromptChanged FINAL)
    Q_PROPERTY(QString clearConfirmTitle READ clearConfirmTitle NOTIFY clearPromptChanged FINAL)
    Q_PROPERTY(QString clearConfirmMessage READ clearConfirmMessage NOTIFY clearPromptChanged FINAL)
    Q_PROPERTY(QString clearConfirmButton READ clearConfirmButton NOTIFY clearPromptChanged FINAL)

    // ---- The engine's observed state ----
    Q_PROPERTY(kbl::AppModelEnums::Phase phase READ phase NOTIFY phaseChanged FINAL)
    Q_PROPERTY(kbl::AppModelEnums::Pause pauseReason READ pauseReason NOTIFY phaseChanged FINAL)
    Q_PROPERTY(QString pauseTitle READ pauseTitle NOTIFY phaseChanged FINAL)          // empty unless paused
    Q_PROPERTY(bool isActive READ isActive NOTIFY phaseChanged FINAL)
    Q_PROPERTY(bool hasBatch READ hasBatch NOTIFY batchChanged FINAL)
    Q_PROPERTY(kbl::SettingsValue batchSettings READ batchSettings NOTIFY batchChanged FINAL)
    Q_PROPERTY(QVariantList batchItems READ batchItemValues NOTIFY batchChanged FINAL)
    Q_PROPERTY(QVariantList doneItems READ doneItemValues NOTIFY batchChanged FINAL)
    Q_PROPERTY(QVariantList keptItems READ keptItemValues NOTIFY batchChanged FINAL)
    Q_PROPERTY(QVariantList failedItems READ failedItemValues NOTIFY batchChanged FINAL)
    Q_PROPERTY(QVariant currentItem READ currentItemValue NOTIFY batchChanged FINAL) // QueueItemValue or undefined
    Q_PROPERTY(qint64 total READ total NOTIFY batchChanged FINAL)
    Q_PROPERTY(qint64 finishedCount READ finishedCount NOTIFY batchChanged FINAL)
    Q_PROPERTY(qint64 waitingCount READ waitingCount NOTIFY batchChanged FINAL)
    Q_PROPERTY(qint64 position READ position NOTIFY batchChanged FINAL)
    Q_PROPERTY(qint64 savedBytes READ savedBytes NOTIFY batchChanged FINAL)
    Q_PROPERTY(qint64 unclearedCount READ unclearedCount NOTIFY batchChanged FINAL)
    Q_PROPERTY(qint64 unclearedBytes READ unclearedBytes NOTIFY batchChanged FINAL)
    Q_PROPERTY(double currentProgress READ currentProgress NOTIFY currentProgressChanged FINAL)
    Q_PROPERTY(QString lastClearError READ lastClearError NOTIFY lastClearErrorChanged FINAL) // empty: none

    // ---- Statics ----
    Q_PROPERTY(QVariantList chipLimits READ chipLimitValues CONSTANT FINAL)
    Q_PROPERTY(QVariantList customLimits READ customLimitValues CONSTANT FINAL)
    Q_PROPERTY(QVariantList sortOrders READ sortOrderValues CONSTANT FINAL)

public:
    using Route = AppModelEnums::Route;
    using ScanState = AppModelEnums::ScanState;
    using Access = AppModelEnums::Access;
    using Phase = AppModelEnums::Phase;
    using Pause = AppModelEnums::Pause;

    using ScanLibrariesFunction = std::function<QList<MediaLibrary *>()>; // libraries in scan order
    using StorageProbe = std::function<StorageFigures()>;

    static const QList<qint64> chipLimits;   // 50 MB, 200 MB, 500 MB, 1 GB
    static constexpr qint64 defaultLimit = Preferences::defaultLimit;
    static const QList<qint64> customLimits; // 10, 20, 30, 100, 300 MB, 2, 5 GB
    static constexpr qint64 normalScanFloor = 50'000'000;
    // The floor of every scan when set; the shell sets it once at start-up from -KBLMinBytes.
    static inline std::optional<qint64> scanFloorOverride;

    // Thumbnails kept in memory, by their pixel bytes.
    static constexpr qint64 thumbnailCacheBytes = ThumbnailCache::cacheBytes;
    static constexpr qint64 thumbnailPixels = ThumbnailCache::pixels;
    static constexpr double cascadeSeconds = PickState::cascadeSeconds;
    static constexpr double themeAnimationSeconds = 0.25;

    static QString routeName(Route route);
    static std::optional<Route> routeFromName(QStringView name);

    // Starts no scan and writes nothing to the store; the storage probe runs once, last. `clock`
    // times the select-all cascade (the real clock when null).
    AppModel(PlatformCopy copy, LibraryRouter *router, ConversionEngine *engine, LibraryAccess access,
             settings::SettingsStore *defaultsStore, ScanLibrariesFunction scanLibraries, StorageProbe storageProbe,
             EngineClock *clock = nullptr, QObject *parent = nullptr);
    ~AppModel() override;

    // The instance the QML singleton answers with; QML never owns it. Set it before a QML engine
    // first reads AppModel; without one the singleton fails to load.
    static void setShared(AppModel *model);
    static AppModel *shared();
    static AppModel *create(QQmlEngine *, QJSEngine *engine);

    // ---- Parts ----
    Preferences *preferences() const { return m_preferences; }
    LibraryScan *libraryScan() const { return m_scan; }
    PickState *pickState() const { return m_pick; }
    Navigation *navigation() const { return m_navigation; }
    ThumbnailCache *thumbnails() const { return m_thumbnails; }

    // ---- Fields ----
    const PlatformCopy &copy() const { return m_copy; }
    ConversionEngine *engine() const { return m_engine; }
    LibraryRouter *router() const { return m_router; }

    LibraryAccess access() const { return m_access; }
    void setAccess(LibraryAccess access);
    int visibleVideoCount() const { return m_visibleVideoCount; }
    void setVisibleVideoCount(int count);
    Route route() const { return m_navigation->route(); }
    void setRoute(Route route) { m_navigation->setRoute(route); }
    ScanState scanState() const { return m_scan->state(); }
    qint64 scanFound() const { return m_scan->found(); }
    const QList<VideoItem> &allItems() const { return m_scan->items(); }
    StorageFigures storage() const { return m_storage; }
    const std::optional<QString> &scanError() const { return m_scan->error(); }

    ThemeKind theme() const { return m_preferences->theme(); }
    // A plain assignment: stores the look, no animation or haptic (see setTheme).
    void assignTheme(ThemeKind theme) { m_preferences->setTheme(theme); }
    qint64 limitBytes() const { return m_preferences->limitBytes(); }
    void setLimitBytes(qint64 limit);
    qint64 scannedFloor() const { return m_scan->scannedFloor(); }
    const Samples &samples() const { return m_samples; }
    const QSet<QString> &selection() const { return m_pick->selection(); }
    void setSelection(QSet<QString> selection) { m_pick->setSelection(std::move(selection)); }
    bool cascading() const { return m_pick->cascading(); }
    const std::optional<VideoOrigin> &filter() const { return m_pick->filter(); }
    void setFilter(std::optional<VideoOrigin> filter) { m_pick->setFilter(filter); }
    SortOrder sort() const { return m_pick->sort(); }
    void setSort(SortOrder sort) { m_pick->setSort(sort); }
    const ConversionSettings &defaults() const { return m_preferences->defaults(); }
    void setDefaults(const ConversionSettings &defaults) { m_preferences->setDefaults(defaults); }
    const ConversionSettings &sheetSettings() const { return m_navigation->sheetSettings(); }
    void setSheetSettings(const ConversionSettings &settings) { m_navigation->setSheetSettings(settings); }
    const QList<VideoItem> &sheetItems() const { return m_navigation->sheetItems(); }
    void setSheetItems(QList<VideoItem> items) { m_navigation->setSheetItems(std::move(items)); }
    bool showSheet() const { return m_navigation->showSheet(); }
    void setShowSheet(bool show) { m_navigation->setShowSheet(show); }
    bool showSettings() const { return m_navigation->showSettings(); }
    void setShowSettings(bool show) { m_navigation->setShowSettings(show); }
    bool showCompare() const { return m_navigation->showCompare(); }
    void setShowCompare(bool show) { m_navigation->setShowCompare(show); }
    const std::optional<VideoItem> &compareItem() const { return m_navigation->compareItem(); }
    void setCompareItem(std::optional<VideoItem> item) { m_navigation->setCompareItem(std::move(item)); }
    bool compareFromSheet() const { return m_navigation->compareFromSheet(); }
    void setCompareFromSheet(bool fromSheet) { m_navigation->setCompareFromSheet(fromSheet); }
    const std::optional<QueueItem> &whyItem() const { return m_navigation->whyItem(); }
    void setWhyItem(std::optional<QueueItem> item) { m_navigation->setWhyItem(std::move(item)); }
    bool confirmClear() const { return m_navigation->confirmClear(); }
    void setConfirmClear(bool confirm) { m_navigation->setConfirmClear(confirm); }

    // ---- Looks ----
    // Assigns the look after announcing a 0.25 s ease-in-out change, then plays the selection
    // haptic; both also when the look is the current one.
    Q_INVOKABLE void setTheme(kbl::ThemeKindEnum::Kind theme);
    Q_INVOKABLE void toggleTheme();

    // ---- Scanning ----
    // Returns at once when a scan runs. A limit lowered below the running scan's floor scans again
    // when it ends.
    QCoro::Task<> scan();
    Q_INVOKABLE void requestScan();
    qint64 currentScanFloor() const;
    Q_INVOKABLE void resetSelection();
    Q_INVOKABLE void refreshStorage();
    // Scans only on the home screen, with no batch active and no scan running.
    QCoro::Task<> rescanIfIdle();
    Q_INVOKABLE void requestRescanIfIdle();

    // ---- Estimates and summaries ----
    Estimator estimator() const { return Estimator(defaults(), m_samples); }
    qint64 estimate(const VideoItem &item, std::optional<Quality> quality = std::nullopt,
                    std::optional<bool> shrink4K = std::nullopt) const;
    double saving(const VideoItem &item, const std::optional<ConversionSettings> &settings = std::nullopt) const;
    ScanSummary summary() const;
    qint64 otherVideoBytes() const;
    bool hasSample(const VideoItem &item) const { return m_samples.contains(item.ref.key()); }
    void recordSamples(const QHash<Quality, qint64> &sizes, const VideoItem &item) { recordSamples(sizes, item.ref.key()); }
    void recordSamples(const QHash<Quality, qint64> &sizes, const QString &key);
    // By SourceRef.key for QML, the sizes keyed by the qualities' raw values; unknown qualities and
    // sizes that are not whole numbers are left out.
    Q_INVOKABLE void recordSamplesFor(const QVariantMap &sizes, const QString &key);
    Q_INVOKABLE QVariantMap samplesFor(const QString &key) const;
    Q_INVOKABLE bool hasSampleFor(const QString &key) const { return m_samples.contains(key); }
    // The shrink choice defaults to the sheet's.
    qint64 freeable(Quality quality, std::optional<bool> shrink4K = std::nullopt) const;
    bool hasBigVideos() const;

    // ---- Pick list ----
    QList<VideoItem> visibleItems() const;
    QList<VideoOrigin> originsPresent() const;
    QString pickTitle() const;
    QList<VideoItem> selectedItems() const;
    bool allVisibleSelected() const;
    qint64 selectedFreeable() const;
    PickListModel *pickList() const { return m_pickList; }
    Q_INVOKABLE void toggleSelectAll();
    void toggle(const VideoItem &item);
    void setRun(const QList<VideoItem> &items, bool picked);
    // The same, by SourceRef.key, for QML.
    Q_INVOKABLE void toggleKey(const QString &key);
    Q_INVOKABLE void setRunKeys(const QStringList &keys, bool picked);
    Q_INVOKABLE bool isSelected(const QString &key) const { return selection().contains(key); }

    // ---- Starting a batch, the clearing prompt ----
    void openSheet(QList<VideoItem> items);
    void openCompare(const VideoItem &item, bool fromSheet);
    // By SourceRef.key among the found videos, for QML; unknown keys are skipped.
    Q_INVOKABLE void openSheetKeys(const QStringList &keys);
    Q_INVOKABLE void openSheetWithSelection() { openSheet(selectedItems()); }
    Q_INVOKABLE void openCompareKey(const QString &key, bool fromSheet);
    // Does nothing for an empty sheet. Otherwise hides the sheet, hands the videos to the engine
    // (which ignores them while its batch is active) and shows the converting screen.
    Q_INVOKABLE void start();
    Q_INVOKABLE void batchFinished();
    Q_INVOKABLE void autoPromptIfNeeded();
    QCoro::Task<> clearOriginalsWithConfirm();
    Q_INVOKABLE void requestClearOriginalsWithConfirm();
    bool needsInAppConfirm() const;
    QCoro::Task<> clearOriginals();
    Q_INVOKABLE void requestClearOriginals();
    QString clearConfirmTitle() const;
    QString clearConfirmMessage() const;
    QString clearConfirmButton() const;
    QCoro::Task<> closeDone();
    Q_INVOKABLE void requestCloseDone();

    // ---- Thumbnails ----
    std::optional<QImage> cachedThumbnail(const QString &id) const { return m_thumbnails->cached(id); }
    // The cache, else the owning library at 160 pixels; a missing image is not remembered.
    QCoro::Task<std::optional<QImage>> thumbnail(SourceRef ref, QString id);
    // By SourceRef.key for QML: the cached image (null when none), and a load of a video the model
    // knows (found, in the sheet, compared or in the batch) that ends with thumbnailLoaded.
    Q_INVOKABLE QImage cachedThumbnailFor(const QString &key) const;
    Q_INVOKABLE void loadThumbnail(const QString &key);

    // ---- QML views of the fields ----
    Access accessState() const { return accessValue(m_access); }
    static Access accessValue(LibraryAccess access);
    void setAccessState(Access access);
    QVariantList allItemValues() const { return videoValues(allItems()); }
    QStringList selectionKeys() const;
    QString filterRawValue() const { return filter() ? filter()->rawValue() : QString(); }
    void setFilterRawValue(const QString &raw);
    SettingsValue defaultsValue() const { return SettingsValue(defaults()); }
    void setDefaultsValue(const SettingsValue &value) { setDefaults(value.settings()); }
    SettingsValue sheetSettingsValue() const { return SettingsValue(sheetSettings()); }
    void setSheetSettingsValue(const SettingsValue &value) { setSheetSettings(value.settings()); }
    QVariantList sheetItemValues() const { return videoValues(sheetItems()); }
    QVariant compareItemValue() const;
    // A VideoValue, a found video's key, or undefined/null for none; anything else changes nothing.
    void setCompareItemValue(const QVariant &value);
    QVariant whyItemValue() const;
    // A QueueItemValue, the id of a batch item, or undefined/null for none; anything else changes nothing.
    void setWhyItemValue(const QVariant &value);
    Phase phase() const;
    Pause pauseReason() const;
    qint64 pauseClearCount() const; // of needsClearing
    QString pauseTitle() const;
    bool isActive() const { return m_engine->isActive(); }
    bool hasBatch() const { return m_engine->batch().has_value(); }
    SettingsValue batchSettings() const;
    QVariantList batchItemValues() const { return queueItemValues(m_engine->items()); }
    QVariantList doneItemValues() const { return queueItemValues(m_engine->doneItems()); }
    QVariantList keptItemValues() const { return queueItemValues(m_engine->keptItems()); }
    QVariantList failedItemValues() const { return queueItemValues(m_engine->failedItems()); }
    QVariant currentItemValue() const;
    qint64 total() const { return m_engine->total(); }
    qint64 finishedCount() const { return m_engine->finishedCount(); }
    qint64 waitingCount() const { return m_engine->waitingCount(); }
    qint64 position() const { return m_engine->position(); }
    qint64 savedBytes() const { return m_engine->savedBytes(); }
    qint64 unclearedCount() const { return m_engine->unclearedCount(); }
    qint64 unclearedBytes() const { return m_engine->unclearedBytes(); }
    double currentProgress() const { return m_engine->currentProgress(); }
    QString lastClearError() const { return m_engine->lastClearError().value_or(QString()); }
    SummaryValue summaryValue() const { return SummaryValue(summary()); }
    EstimatesValue estimatesValue() const { return EstimatesValue(estimator()); }
    SheetFigures sheetFigures() const;
    QVariantList visibleItemValues() const { return videoValues(visibleItems()); }
    QStringList originsPresentRawValues() const;
    QVariantList selectedItemValues() const { return videoValues(selectedItems()); }
    static QVariantList chipLimitValues();
    static QVariantList customLimitValues();
    static QVariantList sortOrderValues();

Q_SIGNALS:
    void accessChanged();
    void visibleVideoCountChanged();
    void routeChanged();
    void scanStateChanged();
    void scanFoundChanged();
    void allItemsChanged();
    void storageChanged();
    void scanErrorChanged();
    void themeChanged();
    void limitBytesChanged();
    void scannedFloorChanged();
    void samplesChanged();
    void selectionChanged();
    void cascadingChanged();
    void filterChanged();
    void sortChanged();
    void defaultsChanged();
    void sheetSettingsChanged();
    void sheetItemsChanged();
    void showSheetChanged();
    void showSettingsChanged();
    void showCompareChanged();
    void compareItemChanged();
    void compareFromSheetChanged();
    void whyItemChanged();
    void confirmClearChanged();

    void currentScanFloorChanged();
    void summaryChanged(); // summary, otherVideoBytes
    void estimatesChanged();
    void sheetFiguresChanged(); // sheetFigures, hasBigVideos
    void visibleItemsChanged(); // visibleItems, pickTitle
    void originsPresentChanged();
    void selectedItemsChanged(); // selectedItems, selectedFreeable
    void allVisibleSelectedChanged();
    void clearPromptChanged(); // needsInAppConfirm and the three confirmation texts

    // The engine's state.
    void phaseChanged();   // phase, pauseReason, pauseClearCount, pauseTitle, isActive
    void batchChanged();   // the batch, its items and counts, the current item
    void currentProgressChanged();
    void lastClearErrorChanged();

    // A load started by loadThumbnail() ended; `found` tells whether the cache now holds an image.
    void thumbnailLoaded(const QString &key, bool found);

    // The look is about to change with an ease-in-out animation of this length.
    void themeAnimationRequested(double seconds);
    // Haptics.selection() and Haptics.success(), played through the Haptics service.
    void selectionHaptic();
    void successHaptic();

private:
    enum Input : unsigned {
        AllItemsInput = 1u << 0,
        LimitInput = 1u << 1,
        DefaultsInput = 1u << 2,
        SamplesInput = 1u << 3,
        FilterInput = 1u << 4,
        SortInput = 1u << 5,
        SelectionInput = 1u << 6,
        SheetItemsInput = 1u << 7,
        SheetSettingsInput = 1u << 8,
        BatchInput = 1u << 9,
    };
    // Announces every derived value that reads one of `inputs`.
    void inputsChanged(unsigned inputs);
    void connectParts();

    void setStorage(StorageFigures storage);
    std::optional<SourceRef> refForKey(const QString &key) const;
    QCoro::Task<> loadThumbnailTask(SourceRef ref, QString key);

    // Injected.
    const PlatformCopy m_copy;
    LibraryRouter *const m_router;
    ConversionEngine *const m_engine;
    const ScanLibrariesFunction m_scanLibraries;
    const StorageProbe m_storageProbe;

    // Parts.
    Preferences *const m_preferences;
    LibraryScan *const m_scan;
    PickState *const m_pick;
    Navigation *const m_navigation;
    ThumbnailCache *const m_thumbnails;
    PickListModel *const m_pickList;

    // Observed.
    LibraryAccess m_access;
    int m_visibleVideoCount = 0;
    StorageFigures m_storage;
    Samples m_samples;

    // Private.
    std::optional<QUuid> m_promptedBatch;
};

} // namespace kbl
