/*
 * Joins the engine, the library scan, the pick list, the navigation and the preferences into one
 * object for the views. Each part holds its own state; its signals are passed on here, and
 * inputsChanged announces the derived values that depend on what changed. Summaries, visible items
 * and estimates are computed when asked for, from the current items, limit, defaults and samples.
 * Longer work runs in coroutines, which hold a QPointer to the model wherever they use it again
 * after a wait.
 */
#include "AppModel/AppModel.h"

#include "AppModel/Assign.h"
#include "Formatting/Numbers.h"
#include "Theme/Haptics.h"

#include <QJSEngine>
#include <QPointer>

namespace kbl {

namespace {

// Indexed by the number of a Route, in both directions, so the order must follow that enum. The
// name "pick" at index 2 becomes Route(2), and Route(2) becomes "pick".
constexpr std::array<const char16_t *, 5> routeNames{u"permission", u"home", u"pick", u"converting", u"done"};

} // namespace

const QList<qint64> AppModel::chipLimits{50'000'000, 200'000'000, 500'000'000, 1'000'000'000};
const QList<qint64> AppModel::customLimits{10'000'000,  20'000'000,    30'000'000,   100'000'000,
                                           300'000'000, 2'000'000'000, 5'000'000'000};

QString AppModel::routeName(Route route) { return QString::fromUtf16(routeNames[int(route)]); }

// The comparison is exact, including case; an unknown name gives nothing and not a default route.
std::optional<AppModel::Route> AppModel::routeFromName(QStringView name)
{
    for (std::size_t i = 0; i < routeNames.size(); ++i)
        if (name == QStringView(routeNames[i]))
            return Route(i);
    return std::nullopt;
}

// The parts get the model as their QObject parent and are deleted with it. router and engine get
// no parent here, so whoever made them must keep them alive while the model uses them. Full or
// limited access starts at Home, other access values at Permission; a null clock means the
// system's.
AppModel::AppModel(PlatformCopy copy, LibraryRouter *router, ConversionEngine *engine, LibraryAccess access,
                   settings::SettingsStore *defaultsStore, ScanLibrariesFunction scanLibraries,
                   StorageProbe storageProbe, EngineClock *clock, QObject *parent)
    : QObject(parent)
    , m_copy(std::move(copy))
    , m_router(router)
    , m_engine(engine)
    , m_scanLibraries(std::move(scanLibraries))
    , m_storageProbe(std::move(storageProbe))
    , m_preferences(new Preferences(defaultsStore, this))
    , m_scan(new LibraryScan(this))
    , m_pick(new PickState(clock ? clock : &EngineClock::system(), this))
    , m_navigation(new Navigation(
          access == LibraryAccess::full || access == LibraryAccess::limited ? Route::Home : Route::Permission, this))
    , m_thumbnails(new ThumbnailCache(router, this))
    , m_pickList(new PickListModel(this))
    , m_access(access)
{
    connectParts();
    // For the batch the derived signal goes out first: clearPromptChanged precedes batchChanged,
    // the reverse of the order used in connectParts.
    connect(m_engine, &ConversionEngine::batchChanged, this, [this] {
        inputsChanged(BatchInput);
        Q_EMIT batchChanged();
    });
    // A new current item is announced as a batch change as well, but without inputsChanged,
    // because the clear prompt does not read which item is current.
    connect(m_engine, &ConversionEngine::currentIDChanged, this, &AppModel::batchChanged);
    connect(m_engine, &ConversionEngine::phaseChanged, this, &AppModel::phaseChanged);
    connect(m_engine, &ConversionEngine::currentProgressChanged, this, &AppModel::currentProgressChanged);
    connect(m_engine, &ConversionEngine::lastClearErrorChanged, this, &AppModel::lastClearErrorChanged);
    // The haptics the model plays are played by the haptics service, as the views' own are.
    connect(this, &AppModel::selectionHaptic, Haptics::instance(), &Haptics::selection);
    connect(this, &AppModel::successHaptic, Haptics::instance(), &Haptics::success);
    // The figures are set directly, without storageChanged, as nothing can be connected to that
    // signal before the constructor returns. The test is needed because calling an empty
    // std::function throws.
    if (m_storageProbe)
        m_storage = m_storageProbe();
}

AppModel::~AppModel() = default;

void AppModel::connectParts()
{
    // A field's own signal first, then the derived values that read it.
    const auto input = [this](auto signal, unsigned inputs) {
        // The signal and the mask are captured by value: this inner function is called long after
        // input has returned.
        return [this, signal, inputs] {
            Q_EMIT(this->*signal)();
            inputsChanged(inputs);
        };
    };
    // A signal connected straight through, like this one, has no derived values in inputsChanged.
    // If a derived value starts to read such a field, its connection has to go through input with
    // a flag of its own.
    connect(m_preferences, &Preferences::themeChanged, this, &AppModel::themeChanged);
    connect(m_preferences, &Preferences::limitBytesChanged, this, input(&AppModel::limitBytesChanged, LimitInput));
    connect(m_preferences, &Preferences::defaultsChanged, this, input(&AppModel::defaultsChanged, DefaultsInput));

    connect(m_scan, &LibraryScan::stateChanged, this, &AppModel::scanStateChanged);
    connect(m_scan, &LibraryScan::foundChanged, this, &AppModel::scanFoundChanged);
    connect(m_scan, &LibraryScan::itemsChanged, this, input(&AppModel::allItemsChanged, AllItemsInput));
    connect(m_scan, &LibraryScan::errorChanged, this, &AppModel::scanErrorChanged);
    connect(m_scan, &LibraryScan::scannedFloorChanged, this, &AppModel::scannedFloorChanged);

    connect(m_pick, &PickState::selectionChanged, this, input(&AppModel::selectionChanged, SelectionInput));
    connect(m_pick, &PickState::cascadingChanged, this, &AppModel::cascadingChanged);
    connect(m_pick, &PickState::filterChanged, this, input(&AppModel::filterChanged, FilterInput));
    connect(m_pick, &PickState::sortChanged, this, input(&AppModel::sortChanged, SortInput));

    connect(m_navigation, &Navigation::routeChanged, this, &AppModel::routeChanged);
    connect(m_navigation, &Navigation::showSheetChanged, this, &AppModel::showSheetChanged);
    // The sheet's items and settings have separate flags although both lead to
    // sheetFiguresChanged, so each can change alone and still refresh the figures.
    connect(m_navigation, &Navigation::sheetItemsChanged, this, input(&AppModel::sheetItemsChanged, SheetItemsInput));
    connect(m_navigation, &Navigation::sheetSettingsChanged, this,
            input(&AppModel::sheetSettingsChanged, SheetSettingsInput));
    connect(m_navigation, &Navigation::showSettingsChanged, this, &AppModel::showSettingsChanged);
    connect(m_navigation, &Navigation::showCompareChanged, this, &AppModel::showCompareChanged);
    connect(m_navigation, &Navigation::compareItemChanged, this, &AppModel::compareItemChanged);
    connect(m_navigation, &Navigation::compareFromSheetChanged, this, &AppModel::compareFromSheetChanged);
    connect(m_navigation, &Navigation::whyItemChanged, this, &AppModel::whyItemChanged);
    connect(m_navigation, &Navigation::confirmClearChanged, this, &AppModel::confirmClearChanged);
}

namespace {

// The QPointer turns null when the model is destroyed, so shared and create then give null and not
// a dangling pointer.
QPointer<AppModel> sharedModel;

} // namespace

void AppModel::setShared(AppModel *model) { sharedModel = model; }

AppModel *AppModel::shared() { return sharedModel; }

// Gives QML the model made in C++ instead of building one, so setShared has to run before QML
// first asks for it; otherwise the result is null. C++ ownership keeps the JavaScript engine from
// deleting an object it did not make.
AppModel *AppModel::create(QQmlEngine *, QJSEngine *engine)
{
    if (sharedModel && engine)
        engine->setObjectOwnership(sharedModel, QJSEngine::CppOwnership);
    return sharedModel;
}

// ---- Change announcements ----------------------------------------------------------------------

void AppModel::inputsChanged(unsigned inputs)
{
    // The masks repeat which inputs each derived value reads. When a getter starts to use another
    // input, its mask must gain that flag, or views keep showing the old value.
    constexpr unsigned summaryInputs = AllItemsInput | LimitInput | DefaultsInput | SamplesInput;
    // A change of the filter alone, for example, updates the list model and then emits
    // visibleItemsChanged and allVisibleSelectedChanged, but neither the summary nor the selected
    // items.
    constexpr unsigned pickInputs = summaryInputs | FilterInput | SortInput | SelectionInput;

    // The list model first, so that handlers of the signals below see its new rows.
    if (inputs & pickInputs)
        m_pickList->update(visibleItems(), estimator(), selection());

    if (inputs & LimitInput)
        Q_EMIT currentScanFloorChanged();
    if (inputs & summaryInputs) {
        Q_EMIT summaryChanged();
        Q_EMIT originsPresentChanged();
    }
    // Estimates depend on the default settings and on measured samples; the size limit decides
    // which videos are listed, not how large their results are.
    if (inputs & (DefaultsInput | SamplesInput))
        Q_EMIT estimatesChanged();
    // DefaultsInput is absent because the sheet works with settings of its own, which openSheet
    // fills from the defaults.
    if (inputs & (SheetItemsInput | SheetSettingsInput | SamplesInput))
        Q_EMIT sheetFiguresChanged();
    // The selection is left out: choosing a video does not change which ones are visible.
    if (inputs & (summaryInputs | FilterInput | SortInput))
        Q_EMIT visibleItemsChanged();
    // The filter is left out: a chosen video stays chosen while the filter hides it. The sort
    // order is included, since it affects the order of the result.
    if (inputs & (summaryInputs | SortInput | SelectionInput))
        Q_EMIT selectedItemsChanged();
    // Here the sort order is left out, because the order of the rows cannot change whether all of
    // them are chosen.
    if (inputs & (summaryInputs | FilterInput | SelectionInput))
        Q_EMIT allVisibleSelectedChanged();
    if (inputs & BatchInput)
        Q_EMIT clearPromptChanged();
}

// ---- Fields ------------------------------------------------------------------------------------

void AppModel::setAccess(LibraryAccess access) { assign(this, m_access, access, &AppModel::accessChanged); }

void AppModel::setVisibleVideoCount(int count)
{
    assign(this, m_visibleVideoCount, count, &AppModel::visibleVideoCountChanged);
}

void AppModel::setStorage(StorageFigures storage)
{
    m_storage = storage;
    Q_EMIT storageChanged(); // also when unchanged
}

// Stores the limit, then chooses afresh among the videos the new limit covers, so a choice made by
// hand is lost even if the limit is the same as before. A scan is needed only when the limit falls
// below what was scanned: after a scan down to 50 MB, a limit of 10 MB starts one, while 200 MB
// just narrows the list.
void AppModel::setLimitBytes(qint64 limit)
{
    m_preferences->setLimitBytes(limit);
    resetSelection();
    // While a scan runs, the scan itself looks again at its end.
    if (limitBytes() < scannedFloor() && !m_scan->isScanning())
        scan(); // not awaited
}

// ---- Looks -------------------------------------------------------------------------------------

void AppModel::setTheme(ThemeKind theme)
{
    // Sent before the theme changes, so that a view can set up its animation before the new values
    // arrive.
    Q_EMIT themeAnimationRequested(themeAnimationSeconds);
    assignTheme(theme);
    Q_EMIT selectionHaptic();
}

void AppModel::toggleTheme() { setTheme(theme() == ThemeKind::Funky ? ThemeKind::Minimal : ThemeKind::Funky); }

// ---- Scanning ----------------------------------------------------------------------------------

qint64 AppModel::currentScanFloor() const
{
    // Without an override the floor is at most the limit, so a scan reaches every size the limit
    // lets in. A high limit still scans down to normalScanFloor, which is why lowering it later
    // often needs no new scan.
    return scanFloorOverride ? *scanFloorOverride : std::min(limitBytes(), normalScanFloor);
}

// Runs one scan at a time; a call during a scan returns at once and does not wait for it. When the
// scan ends, the selection is rebuilt from the new items and the floor is compared again, which
// picks up a limit that setLimitBytes lowered in the meantime.
QCoro::Task<> AppModel::scan()
{
    if (m_scan->isScanning())
        co_return;
    // The model may be destroyed while the coroutine is suspended. After the wait, no member may
    // be touched before this pointer has been tested.
    QPointer<AppModel> self(this);
    // Started before the first co_await, so that a second call arriving during the wait finds a
    // scan running.
    m_scan->start();
    refreshStorage();
    // Without a function to supply libraries the scan still runs its course, over an empty list.
    const QList<MediaLibrary *> libraries = m_scanLibraries ? m_scanLibraries() : QList<MediaLibrary *>();
    auto task = m_scan->collect(libraries, currentScanFloor());
    co_await std::move(task);
    if (!self)
        co_return;
    resetSelection();

    // The limit went below this scan's floor while it ran.
    if (currentScanFloor() < scannedFloor())
        scan(); // not awaited
}

// A QCoro task starts when it is called and goes on when the returned Task is dropped, so this
// starts the scan without waiting. The other request methods rely on the same behaviour.
void AppModel::requestScan() { scan(); }

// Chooses every video worth converting except those that are only in the cloud; these can still be
// added by hand through toggle. setSelection replaces the former choice and does not add to it.
void AppModel::resetSelection()
{
    QSet<QString> keys;
    // worth is a data member of the temporary summary, so the loop's reference keeps the whole
    // summary alive. Were it reached through a function returning a reference, the loop would read
    // a destroyed object.
    for (const VideoItem &item : summary().worth)
        if (!item.isCloudOnly)
            keys.insert(item.ref.key());
    setSelection(std::move(keys));
}

void AppModel::refreshStorage() { setStorage(m_storageProbe ? m_storageProbe() : StorageFigures{}); }

QCoro::Task<> AppModel::rescanIfIdle()
{
    // Leaves the list alone while the user is picking or a batch is active, since the end of a
    // scan replaces the selection.
    if (route() != Route::Home || m_engine->isActive() || m_scan->isScanning())
        co_return;
    auto task = scan();
    co_await std::move(task);
}

void AppModel::requestRescanIfIdle() { rescanIfIdle(); }

// ---- Estimates and summaries -------------------------------------------------------------------

qint64 AppModel::estimate(const VideoItem &item, std::optional<Quality> quality, std::optional<bool> shrink4K) const
{
    return estimator().estimate(item, quality, shrink4K);
}

double AppModel::saving(const VideoItem &item, const std::optional<ConversionSettings> &settings) const
{
    return estimator().saving(item, settings);
}

// Computed anew on each call and not kept here, so code that needs several of its values should
// hold on to one result.
ScanSummary AppModel::summary() const { return estimator().summary(allItems(), limitBytes()); }

// The part of all scanned videos' bytes that converting would not free. Files of 300 and 200 bytes
// with 120 freeable give 380. Sums saturate instead of overflowing, and the result does not go
// below 0.
qint64 AppModel::otherVideoBytes() const
{
    qint64 total = 0;
    for (const VideoItem &item : allItems())
        total = saturatingAdd(total, item.facts.fileBytes);
    return std::max<qint64>(0, saturatingSub(total, summary().freeableBytes));
}

// Merges into what is known for the key: a new size replaces the one of the same quality, and
// other qualities keep theirs. An empty map returns before m_samples[key], which would otherwise
// create an empty entry.
void AppModel::recordSamples(const QHash<Quality, qint64> &sizes, const QString &key)
{
    if (sizes.isEmpty())
        return;
    QHash<Quality, qint64> &entry = m_samples[key];
    for (auto it = sizes.cbegin(); it != sizes.cend(); ++it)
        entry.insert(it.key(), it.value());
    // Both signals come after the entry is complete, so handlers that compute estimates already
    // see the new sizes.
    Q_EMIT samplesChanged();
    inputsChanged(SamplesInput);
}

qint64 AppModel::freeable(Quality quality, std::optional<bool> shrink4K) const
{
    // Without an explicit choice the sheet's own 4K setting applies, so the figure matches what
    // start would hand to the engine.
    return estimator().freeable(sheetItems(), quality, shrink4K.value_or(sheetSettings().shrink4K));
}

// sheetItems must return a reference to one list; iterators taken from two copies could not be
// compared. An empty sheet gives false.
bool AppModel::hasBigVideos() const { return std::any_of(sheetItems().cbegin(), sheetItems().cend(), &isBigVideo); }

SheetFigures AppModel::sheetFigures() const { return SheetFigures(estimator(), sheetItems(), sheetSettings().shrink4K); }

// ---- Pick list ---------------------------------------------------------------------------------

QList<VideoItem> AppModel::visibleItems() const { return m_pick->visible(summary().worth, estimator()); }

QList<VideoOrigin> AppModel::originsPresent() const { return PickState::originsPresent(summary().worth); }

QString AppModel::pickTitle() const { return m_pick->title(visibleItems().size()); }

QList<VideoItem> AppModel::selectedItems() const { return m_pick->selected(summary().worth, estimator()); }

bool AppModel::allVisibleSelected() const { return m_pick->allSelected(visibleItems()); }

// Each video is clamped on its own, so one whose estimate exceeds its size adds 0 and does not eat
// into the others' savings: 500 to 200 and 100 to 150 give 300, not 250.
qint64 AppModel::selectedFreeable() const
{
    const Estimator est = estimator();
    qint64 total = 0;
    for (const VideoItem &item : selectedItems())
        total = saturatingAdd(total, std::max<qint64>(0, saturatingSub(item.facts.fileBytes, est.estimate(item))));
    return total;
}

void AppModel::toggleSelectAll()
{
    // Only the visible videos are handed over, so those hidden by the filter are not part of the
    // toggle.
    m_pick->toggleAll(visibleItems());
    Q_EMIT selectionHaptic();
}

void AppModel::toggle(const VideoItem &item) { toggleKey(item.ref.key()); }

void AppModel::toggleKey(const QString &key)
{
    m_pick->toggle(key);
    Q_EMIT selectionHaptic();
}

void AppModel::setRun(const QList<VideoItem> &items, bool picked)
{
    QStringList keys;
    keys.reserve(items.size());
    for (const VideoItem &item : items)
        keys.append(item.ref.key());
    setRunKeys(keys, picked);
}

void AppModel::setRunKeys(const QStringList &keys, bool picked)
{
    m_pick->setRun(keys, picked); // one change for the whole run; no haptic
}

// ---- Starting a batch, the clearing prompt -----------------------------------------------------

void AppModel::openSheet(QList<VideoItem> items) { m_navigation->openSheet(std::move(items), defaults()); }

void AppModel::openCompare(const VideoItem &item, bool fromSheet) { m_navigation->openCompare(item, fromSheet); }

// The sheet follows the order of the given keys, not that of the scan. Unknown keys are skipped,
// and a key given twice puts its video in twice. If no key is known the sheet opens empty, and
// start then does nothing.
void AppModel::openSheetKeys(const QStringList &keys)
{
    // Points into the list held by the scan, so that list must not change until the items have
    // been copied out below.
    QHash<QString, const VideoItem *> byKey;
    for (const VideoItem &item : allItems())
        byKey.insert(item.ref.key(), &item);
    QList<VideoItem> items;
    for (const QString &k : keys)
        if (const VideoItem *item = byKey.value(k))
            items.append(*item);
    openSheet(std::move(items));
}

// Opens the first match; an unknown key leaves the navigation as it was.
void AppModel::openCompareKey(const QString &key, bool fromSheet)
{
    for (const VideoItem &item : allItems())
        if (item.ref.key() == key)
            return openCompare(item, fromSheet);
}

void AppModel::start()
{
    if (sheetItems().isEmpty())
        return;
    // The sheet's items and settings are read after this line, so hiding the sheet must not clear
    // them.
    setShowSheet(false);
    const ConversionSettings settings = sheetSettings();
    // Only videos with a measured sample get an entry; for the rest the map says nothing, and no
    // modelled estimate passes for a measured one.
    QHash<QString, qint64> estimates;
    const Estimator est = estimator();
    for (const VideoItem &item : sheetItems())
        if (est.hasSample(item))
            estimates.insert(item.ref.key(), est.estimate(item, settings.quality, settings.shrink4K));
    m_engine->start(sheetItems(), settings, estimates); // ignored while a batch is active
    setRoute(Route::Converting);                        // whatever the engine did
}

void AppModel::batchFinished()
{
    setRoute(Route::Done);
    Q_EMIT successHaptic();
}

// Asks at most once in a row for the same batch, recognised by its batchID, and only while at
// least one original is uncleared. The test for a batch comes first because the next one
// dereferences it.
void AppModel::autoPromptIfNeeded()
{
    const auto &batch = m_engine->batch();
    if (!batch || m_promptedBatch == batch->batchID || m_engine->unclearedCount() < 1)
        return;
    // Remembered before the prompt starts, so that a call made while the clearing is still running
    // stops at the test above.
    m_promptedBatch = batch->batchID;
    clearOriginalsWithConfirm(); // not awaited
}

// Either shows the confirmation and ends, in which case the clearing waits for a separate call of
// clearOriginals, or clears right away when no in-app question is needed.
QCoro::Task<> AppModel::clearOriginalsWithConfirm()
{
    if (needsInAppConfirm()) {
        setConfirmClear(true);
        co_return;
    }
    auto task = clearOriginals();
    co_await std::move(task);
}

void AppModel::requestClearOriginalsWithConfirm() { clearOriginalsWithConfirm(); }

// One finished item whose original is a plain file is enough to require the question. Kept and
// already cleared items do not count, and without a batch the answer is false.
bool AppModel::needsInAppConfirm() const
{
    const auto &batch = m_engine->batch();
    return batch && std::any_of(batch->items.cbegin(), batch->items.cend(), [](const QueueItem &item) {
               return item.state == ItemState::done && item.sourceRef.isFile();
           });
}

// Closes the confirmation before the work starts. The storage figures are read again whatever the
// outcome, since some originals may be gone even after a failure.
QCoro::Task<> AppModel::clearOriginals()
{
    QPointer<AppModel> self(this);
    setConfirmClear(false);
    auto task = m_engine->clearOriginals();
    co_await std::move(task); // a failure stays on the engine
    if (self)
        self->refreshStorage();
}

void AppModel::requestClearOriginals() { clearOriginals(); }

namespace {

// Title, message and button all ask here, so their wording agrees. Without a batch the answer is
// false, which gives the wording for the Trash.
bool deletesOriginals(const ConversionEngine &engine)
{
    return engine.batch() && engine.batch()->settings.originals == OriginalsChoice::deleteAfterCheck;
}

} // namespace

// One original gives "Delete 1 original?", three give "Move 3 originals to the Trash?"; every
// count but 1, 0 included, takes the plural.
QString AppModel::clearConfirmTitle() const
{
    const qsizetype n = m_engine->unclearedCount();
    const QString originals = QString::number(n) + QStringLiteral(" original") + (n == 1 ? QString() : QStringLiteral("s"));
    return deletesOriginals(*m_engine) ? QStringLiteral("Delete ") + originals + QLatin1Char('?')
                                       : QStringLiteral("Move ") + originals + QStringLiteral(" to the Trash?");
}

QString AppModel::clearConfirmMessage() const
{
    return deletesOriginals(*m_engine) ? QStringLiteral("Their new files passed the check. This can't be undone.")
                                       : QStringLiteral("Their new files passed the check. The new files take their names.");
}

QString AppModel::clearConfirmButton() const
{
    return deletesOriginals(*m_engine) ? QStringLiteral("Delete") : QStringLiteral("Move to Trash");
}

QCoro::Task<> AppModel::closeDone()
{
    m_engine->closeBatch(); // acts only when the engine is idle or finished
    // Goes home whether or not the engine closed the batch. Nothing here touches the model after
    // the wait below, so no QPointer is needed; scan guards itself.
    setRoute(Route::Home);
    auto task = scan();
    co_await std::move(task);
}

void AppModel::requestCloseDone() { closeDone(); }

// ---- Thumbnails --------------------------------------------------------------------------------

QCoro::Task<std::optional<QImage>> AppModel::thumbnail(SourceRef ref, QString id)
{
    return m_thumbnails->thumbnail(std::move(ref), std::move(id));
}

// Searches the scanned videos, the sheet, the compared video and then the batch, and takes the
// first match. The later places matter once a new scan has dropped a video that a view still
// shows; a queue item's id is the key of its source.
std::optional<SourceRef> AppModel::refForKey(const QString &key) const
{
    for (const QList<VideoItem> *list : {&allItems(), &sheetItems()})
        for (const VideoItem &item : *list)
            if (item.ref.key() == key)
                return item.ref;
    if (compareItem() && compareItem()->ref.key() == key)
        return compareItem()->ref;
    if (const auto &batch = m_engine->batch())
        for (const QueueItem &item : batch->items)
            if (item.id == key)
                return item.sourceRef;
    return std::nullopt;
}

QImage AppModel::cachedThumbnailFor(const QString &key) const { return cachedThumbnail(key).value_or(QImage()); }

// Answers through thumbnailLoaded in either case. For an unknown key the signal is emitted before
// this function returns, so a caller must be ready for it by then.
void AppModel::loadThumbnail(const QString &key)
{
    if (const auto ref = refForKey(key))
        loadThumbnailTask(*ref, key);
    else
        Q_EMIT thumbnailLoaded(key, false);
}

// Takes its arguments by value: a reference could dangle once the caller has returned and the
// coroutine is still waiting, and key is used after the wait.
QCoro::Task<> AppModel::loadThumbnailTask(SourceRef ref, QString key)
{
    QPointer<AppModel> self(this);
    auto task = thumbnail(std::move(ref), key);
    const std::optional<QImage> image = co_await std::move(task);
    if (self)
        Q_EMIT self->thumbnailLoaded(key, image.has_value());
}

// ---- QML views ---------------------------------------------------------------------------------

AppModel::Access AppModel::accessValue(LibraryAccess access)
{
    // There is no default label, so compilers that check enum switches can point out a new access
    // value. Denied is also the result for a value outside the enum.
    switch (access) {
    case LibraryAccess::notDetermined:
        return Access::NotDetermined;
    case LibraryAccess::full:
        return Access::Full;
    case LibraryAccess::limited:
        return Access::Limited;
    case LibraryAccess::denied:
        break;
    }
    return Access::Denied;
}

void AppModel::setAccessState(Access access)
{
    // The inverse of accessValue; the two switches have to change together.
    switch (access) {
    case Access::NotDetermined:
        return setAccess(LibraryAccess::notDetermined);
    case Access::Full:
        return setAccess(LibraryAccess::full);
    case Access::Limited:
        return setAccess(LibraryAccess::limited);
    case Access::Denied:
        break;
    }
    setAccess(LibraryAccess::denied);
}

QStringList AppModel::selectionKeys() const
{
    QStringList keys(selection().cbegin(), selection().cend());
    // A QSet has no fixed order, so without sorting the same selection could give a different list
    // each time.
    keys.sort();
    return keys;
}

// Empty text removes the filter, while text that names no origin leaves the present filter in
// place.
void AppModel::setFilterRawValue(const QString &raw)
{
    if (raw.isEmpty())
        return setFilter(std::nullopt);
    if (const auto origin = VideoOrigin::fromRawValue(raw))
        setFilter(*origin);
}

QVariant AppModel::compareItemValue() const
{
    // No item becomes an invalid QVariant, which QML sees as undefined.
    return compareItem() ? QVariant::fromValue(VideoValue(*compareItem())) : QVariant();
}

QVariant AppModel::whyItemValue() const
{
    return whyItem() ? QVariant::fromValue(QueueItemValue(*whyItem())) : QVariant();
}

namespace {

// QML's undefined arrives as an invalid variant and its null as a valid one holding a null
// pointer, so both forms have to be tested.
bool isNone(const QVariant &value) { return !value.isValid() || value.isNull(); }

} // namespace

// Accepts nothing, a video value, or the key of a scanned video. An unknown key or another type
// changes nothing, so the video compared so far stays.
void AppModel::setCompareItemValue(const QVariant &value)
{
    if (isNone(value))
        return setCompareItem(std::nullopt);
    if (value.canView<VideoValue>())
        return setCompareItem(value.value<VideoValue>().item());
    if (value.typeId() == QMetaType::QString)
        for (const VideoItem &item : allItems())
            if (item.ref.key() == value.toString())
                return setCompareItem(item);
}

void AppModel::setWhyItemValue(const QVariant &value)
{
    if (isNone(value))
        return setWhyItem(std::nullopt);
    if (value.canView<QueueItemValue>())
        return setWhyItem(value.value<QueueItemValue>().item());
    // Text is looked up among the batch's item ids, so without a batch it has no effect.
    if (value.typeId() == QMetaType::QString && m_engine->batch())
        for (const QueueItem &item : m_engine->batch()->items)
            if (item.id == value.toString())
                return setWhyItem(item);
}

AppModel::Phase AppModel::phase() const
{
    switch (m_engine->phase().kind()) {
    case EnginePhase::Kind::running:
        return Phase::Running;
    case EnginePhase::Kind::paused:
        return Phase::Paused;
    case EnginePhase::Kind::finished:
        return Phase::Finished;
    case EnginePhase::Kind::idle:
        break;
    }
    return Phase::Idle;
}

// None takes the number 0, so a reason's number is its variant index plus 1: the first alternative
// gives 1, and the last gives the number of alternatives, which is Resting.
AppModel::Pause AppModel::pauseReason() const
{
    const auto &reason = m_engine->phase().reason();
    if (!reason)
        return Pause::None;
    // The reason's cases in their declaration order, after None.
    static_assert(std::variant_size_v<PauseReason::Case> == std::size_t(Pause::Resting));
    // Together the two checks pin the number of reasons and the last one. The order of those in
    // between is not checked, so a reordering must be made in both Pause and PauseReason::Case.
    static_assert(std::is_same_v<std::variant_alternative_t<std::size_t(Pause::Resting) - 1, PauseReason::Case>,
                                 PauseReason::Resting>);
    return Pause(int(reason->value().index()) + 1);
}

qint64 AppModel::pauseClearCount() const
{
    const auto &reason = m_engine->phase().reason();
    const auto *clearing = reason ? reason->as<PauseReason::NeedsClearing>() : nullptr;
    // A pause for any other reason gives 0, the same as no pause at all.
    return clearing ? clearing->count : 0;
}

QString AppModel::pauseTitle() const
{
    const auto &reason = m_engine->phase().reason();
    return reason ? reason->title(m_copy.device) : QString();
}

SettingsValue AppModel::batchSettings() const
{
    const auto &batch = m_engine->batch();
    // Without a batch the views still get complete settings, namely the general defaults and not
    // the user's own.
    return SettingsValue(batch ? batch->settings : ConversionSettings::defaults());
}

QVariant AppModel::currentItemValue() const
{
    const auto item = m_engine->current();
    return item ? QVariant::fromValue(QueueItemValue(*item)) : QVariant();
}

QVariantMap AppModel::samplesFor(const QString &key) const
{
    QVariantMap out;
    // Looks the key up without operator[], so asking about an unknown video adds no entry; the
    // result is then an empty map.
    const auto found = m_samples.constFind(key);
    if (found != m_samples.cend())
        for (auto it = found->cbegin(); it != found->cend(); ++it)
            out.insert(it.key().rawValue(), it.value());
    return out;
}

// Takes sizes from QML, where numbers are often doubles, and drops the entries it cannot use while
// keeping the rest. If none remain, recordSamples returns without a signal.
void AppModel::recordSamplesFor(const QVariantMap &sizes, const QString &key)
{
    QHash<Quality, qint64> typed;
    for (auto it = sizes.cbegin(); it != sizes.cend(); ++it) {
        const auto quality = Quality::fromRawValue(it.key());
        bool whole = false;
        const qint64 bytes = it.value().toLongLong(&whole);
        // Converting 1.5 to an integer succeeds but gives a whole number that no longer equals
        // 1.5, so the comparison rejects it; 2000.0 gives 2000 and is kept.
        if (quality && whole && it.value().toDouble() == double(bytes))
            typed.insert(*quality, bytes);
    }
    recordSamples(typed, key);
}

QStringList AppModel::originsPresentRawValues() const
{
    QStringList out;
    for (VideoOrigin origin : originsPresent())
        out.append(origin.rawValue());
    return out;
}

namespace {

QVariantList numbers(const QList<qint64> &values)
{
    QVariantList out;
    for (qint64 v : values)
        out.append(v);
    return out;
}

} // namespace

QVariantList AppModel::chipLimitValues() { return numbers(chipLimits); }
QVariantList AppModel::customLimitValues() { return numbers(customLimits); }

QVariantList AppModel::sortOrderValues()
{
    QVariantList out;
    // allCases holds bare enum values; each is wrapped first so that the variant carries the
    // SortOrder type.
    for (SortOrder::Value v : SortOrder::allCases)
        out.append(QVariant::fromValue(SortOrder(v)));
    return out;
}

} // namespace kbl
