#include "AppModel/AppModel.h"

#include "AppModel/PickListModel.h"
#include "AppModel/StableSort.h"
#include "FeltViews/Haptics.h"
#include "Formatting/Numbers.h"

#include <QCoreApplication>
#include <QJSEngine>
#include <QPointer>
#include <cmath>
#include <limits>

namespace kbl {

namespace {

constexpr auto limitKey = u"limitBytes";
constexpr auto themeKey = u"theme";
constexpr auto defaultsKey = u"defaults";

QString key(const char16_t *text) { return QString::fromUtf16(text); }

// Savings this close count as equal in the biggest-saving order.
constexpr double savingTolerance = 0.0005;

constexpr std::array<const char16_t *, 5> routeNames{u"permission", u"home", u"pick", u"converting", u"done"};

// A stored number that converts exactly to a 64-bit integer.
std::optional<qint64> exactInteger(const std::optional<settings::Value> &value)
{
    if (!value)
        return std::nullopt;
    if (const qint64 *n = std::get_if<qint64>(&*value))
        return *n;
    if (const double *d = std::get_if<double>(&*value)) {
        constexpr double limit = 9223372036854775808.0; // 2^63
        if (std::isfinite(*d) && std::trunc(*d) == *d && *d >= -limit && *d < limit)
            return qint64(*d);
    }
    return std::nullopt;
}

} // namespace

const QList<qint64> AppModel::chipLimits{50'000'000, 200'000'000, 500'000'000, 1'000'000'000};
const QList<qint64> AppModel::customLimits{10'000'000,  20'000'000,    30'000'000,   100'000'000,
                                           300'000'000, 2'000'000'000, 5'000'000'000};

QString AppModel::routeName(Route route) { return QString::fromUtf16(routeNames[int(route)]); }

std::optional<AppModel::Route> AppModel::routeFromName(QStringView name)
{
    for (std::size_t i = 0; i < routeNames.size(); ++i)
        if (name == QStringView(routeNames[i]))
            return Route(i);
    return std::nullopt;
}

AppModel::AppModel(PlatformCopy copy, LibraryRouter *router, ConversionEngine *engine, LibraryAccess access,
                   settings::SettingsStore *defaultsStore, ScanLibrariesFunction scanLibraries,
                   StorageProbe storageProbe, EngineClock *clock, QObject *parent)
    : QObject(parent)
    , m_copy(std::move(copy))
    , m_router(router)
    , m_engine(engine)
    , m_defaultsStore(defaultsStore)
    , m_scanLibraries(std::move(scanLibraries))
    , m_storageProbe(std::move(storageProbe))
    , m_clock(clock ? clock : &EngineClock::system())
    , m_access(access)
    , m_scannedFloor(std::numeric_limits<qint64>::max())
    , m_pickList(new PickListModel(this))
    , m_thumbnails(new ThumbnailCache(router, this))
{
    restoreSettings();
    m_route = access == LibraryAccess::full || access == LibraryAccess::limited ? Route::Home : Route::Permission;
    connect(m_engine, &ConversionEngine::batchChanged, this, [this] {
        inputsChanged(BatchInput);
        Q_EMIT batchChanged();
    });
    connect(m_engine, &ConversionEngine::currentIDChanged, this, &AppModel::batchChanged);
    connect(m_engine, &ConversionEngine::phaseChanged, this, &AppModel::phaseChanged);
    connect(m_engine, &ConversionEngine::currentProgressChanged, this, &AppModel::currentProgressChanged);
    connect(m_engine, &ConversionEngine::lastClearErrorChanged, this, &AppModel::lastClearErrorChanged);
    // The haptics the model plays are played by the haptics service, as the views' own are.
    connect(this, &AppModel::selectionHaptic, Haptics::instance(), &Haptics::selection);
    connect(this, &AppModel::successHaptic, Haptics::instance(), &Haptics::success);
    if (m_storageProbe)
        m_storage = m_storageProbe();
}

AppModel::~AppModel() = default;

namespace {

QPointer<AppModel> sharedModel;

} // namespace

void AppModel::setShared(AppModel *model) { sharedModel = model; }

AppModel *AppModel::shared() { return sharedModel; }

AppModel *AppModel::create(QQmlEngine *, QJSEngine *engine)
{
    if (sharedModel && engine)
        engine->setObjectOwnership(sharedModel, QJSEngine::CppOwnership);
    return sharedModel;
}

void AppModel::restoreSettings()
{
    m_limitBytes = exactInteger(m_defaultsStore->value(key(limitKey))).value_or(defaultLimit);
    m_theme = m_defaultsStore->string(key(themeKey)) == QStringLiteral("funky") ? ThemeKind::Funky : ThemeKind::Minimal;
    if (const auto data = m_defaultsStore->data(key(defaultsKey)))
        if (auto decoded = ConversionSettings::fromJsonData(*data))
            m_defaults = *decoded;
}

// ---- Change announcements ----------------------------------------------------------------------

void AppModel::inputsChanged(unsigned inputs)
{
    constexpr unsigned summaryInputs = AllItemsInput | LimitInput | DefaultsInput | SamplesInput;
    constexpr unsigned pickInputs = summaryInputs | FilterInput | SortInput | SelectionInput;

    // The list model first, so that handlers of the signals below see its new rows.
    if (inputs & pickInputs)
        m_pickList->update(visibleItems(), estimator(), m_selection);

    if (inputs & LimitInput)
        Q_EMIT currentScanFloorChanged();
    if (inputs & summaryInputs) {
        Q_EMIT summaryChanged();
        Q_EMIT originsPresentChanged();
    }
    if (inputs & (DefaultsInput | SamplesInput))
        Q_EMIT estimatesChanged();
    if (inputs & (SheetItemsInput | SheetSettingsInput | SamplesInput))
        Q_EMIT sheetFiguresChanged();
    if (inputs & (summaryInputs | FilterInput | SortInput))
        Q_EMIT visibleItemsChanged();
    if (inputs & (summaryInputs | SortInput | SelectionInput))
        Q_EMIT selectedItemsChanged();
    if (inputs & (summaryInputs | FilterInput | SelectionInput))
        Q_EMIT allVisibleSelectedChanged();
    if (inputs & BatchInput)
        Q_EMIT clearPromptChanged();
}

// ---- Fields ------------------------------------------------------------------------------------

void AppModel::setAccess(LibraryAccess access)
{
    if (m_access == access)
        return;
    m_access = access;
    Q_EMIT accessChanged();
}

void AppModel::setVisibleVideoCount(int count)
{
    if (m_visibleVideoCount == count)
        return;
    m_visibleVideoCount = count;
    Q_EMIT visibleVideoCountChanged();
}

void AppModel::setRoute(Route route)
{
    if (m_route == route)
        return;
    m_route = route;
    Q_EMIT routeChanged();
}

void AppModel::setScanState(ScanState state)
{
    if (m_scanState == state)
        return;
    m_scanState = state;
    Q_EMIT scanStateChanged();
}

void AppModel::setScanFound(qint64 found)
{
    if (m_scanFound == found)
        return;
    m_scanFound = found;
    Q_EMIT scanFoundChanged();
}

void AppModel::setAllItems(QList<VideoItem> items)
{
    if (m_allItems == items)
        return;
    m_allItems = std::move(items);
    Q_EMIT allItemsChanged();
    inputsChanged(AllItemsInput);
}

void AppModel::setStorage(StorageFigures storage)
{
    m_storage = storage;
    Q_EMIT storageChanged(); // also when unchanged
}

void AppModel::setScanError(std::optional<QString> error)
{
    if (m_scanError == error)
        return;
    m_scanError = std::move(error);
    Q_EMIT scanErrorChanged();
}

void AppModel::assignTheme(ThemeKind theme)
{
    const bool changed = m_theme != theme;
    m_theme = theme;
    if (changed)
        Q_EMIT themeChanged();
    m_defaultsStore->setValue(key(themeKey), rawValue(theme));
}

void AppModel::setLimitBytes(qint64 limit)
{
    if (m_limitBytes != limit) {
        m_limitBytes = limit;
        Q_EMIT limitBytesChanged();
        inputsChanged(LimitInput);
    }
    m_defaultsStore->setValue(key(limitKey), qint64(limit));
    resetSelection();
    // While a scan runs, the scan itself looks again at its end.
    if (m_limitBytes < m_scannedFloor && m_scanState != ScanState::Scanning)
        scan(); // not awaited
}

void AppModel::setScannedFloor(qint64 floor)
{
    if (m_scannedFloor == floor)
        return;
    m_scannedFloor = floor;
    Q_EMIT scannedFloorChanged();
}

void AppModel::setSelection(QSet<QString> selection)
{
    if (m_selection == selection)
        return;
    m_selection = std::move(selection);
    Q_EMIT selectionChanged();
    inputsChanged(SelectionInput);
}

void AppModel::setCascading(bool cascading)
{
    if (m_cascading == cascading)
        return;
    m_cascading = cascading;
    Q_EMIT cascadingChanged();
}

void AppModel::setFilter(std::optional<VideoOrigin> filter)
{
    if (m_filter == filter)
        return;
    m_filter = filter;
    Q_EMIT filterChanged();
    inputsChanged(FilterInput);
}

void AppModel::setSort(SortOrder sort)
{
    if (m_sort == sort)
        return;
    m_sort = sort;
    Q_EMIT sortChanged();
    inputsChanged(SortInput);
}

void AppModel::setDefaults(const ConversionSettings &defaults)
{
    if (m_defaults != defaults) {
        m_defaults = defaults;
        Q_EMIT defaultsChanged();
        inputsChanged(DefaultsInput);
    }
    storeDefaults();
}

void AppModel::storeDefaults()
{
    const QByteArray data = m_defaults.toJsonData();
    if (!data.isEmpty()) // an encoding failure stores nothing
        m_defaultsStore->setValue(key(defaultsKey), data);
}

void AppModel::setSheetSettings(const ConversionSettings &settings)
{
    if (m_sheetSettings == settings)
        return;
    m_sheetSettings = settings;
    Q_EMIT sheetSettingsChanged();
    inputsChanged(SheetSettingsInput);
}

void AppModel::setSheetItems(QList<VideoItem> items)
{
    if (m_sheetItems == items)
        return;
    m_sheetItems = std::move(items);
    Q_EMIT sheetItemsChanged();
    inputsChanged(SheetItemsInput);
}

void AppModel::setShowSheet(bool show)
{
    if (m_showSheet == show)
        return;
    m_showSheet = show;
    Q_EMIT showSheetChanged();
}

void AppModel::setShowSettings(bool show)
{
    if (m_showSettings == show)
        return;
    m_showSettings = show;
    Q_EMIT showSettingsChanged();
}

void AppModel::setShowCompare(bool show)
{
    if (m_showCompare == show)
        return;
    m_showCompare = show;
    Q_EMIT showCompareChanged();
}

void AppModel::setCompareItem(std::optional<VideoItem> item)
{
    if (m_compareItem == item)
        return;
    m_compareItem = std::move(item);
    Q_EMIT compareItemChanged();
}

void AppModel::setCompareFromSheet(bool fromSheet)
{
    if (m_compareFromSheet == fromSheet)
        return;
    m_compareFromSheet = fromSheet;
    Q_EMIT compareFromSheetChanged();
}

void AppModel::setWhyItem(std::optional<QueueItem> item)
{
    if (m_whyItem == item)
        return;
    m_whyItem = std::move(item);
    Q_EMIT whyItemChanged();
}

void AppModel::setConfirmClear(bool confirm)
{
    if (m_confirmClear == confirm)
        return;
    m_confirmClear = confirm;
    Q_EMIT confirmClearChanged();
}

// ---- Looks -------------------------------------------------------------------------------------

void AppModel::setTheme(ThemeKind theme)
{
    Q_EMIT themeAnimationRequested(themeAnimationSeconds);
    assignTheme(theme);
    Q_EMIT selectionHaptic();
}

void AppModel::toggleTheme() { setTheme(m_theme == ThemeKind::Funky ? ThemeKind::Minimal : ThemeKind::Funky); }

// ---- Scanning ----------------------------------------------------------------------------------

qint64 AppModel::currentScanFloor() const
{
    return scanFloorOverride ? *scanFloorOverride : std::min(m_limitBytes, normalScanFloor);
}

QCoro::Task<> AppModel::scan()
{
    if (m_scanState == ScanState::Scanning)
        co_return;
    QPointer<AppModel> self(this);
    setScanState(ScanState::Scanning);
    setScanFound(0);
    setScanError(std::nullopt);
    refreshStorage();
    const QList<MediaLibrary *> libraries = m_scanLibraries ? m_scanLibraries() : QList<MediaLibrary *>();
    const qint64 floor = currentScanFloor();
    const quint64 scanID = ++m_scanCount;

    QList<VideoItem> collected;
    for (qsizetype i = 0; i < libraries.size(); ++i) {
        const qint64 earlier = collected.size();
        const ScanStep step{scanID, i};
        m_scanStep = step;
        // Called from any thread; the count reaches the model as a main-thread call of its own.
        std::function<void(qint64)> found = [self, step, earlier](qint64 n) {
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [self, step, earlier, n] {
                    if (self && self->m_scanStep == step)
                        self->setScanFound(saturatingAdd(earlier, n));
                },
                Qt::QueuedConnection);
        };
        auto task = libraries[i]->scan(floor, std::move(found));
        auto result = co_await std::move(task);
        if (!self)
            co_return;
        if (result)
            collected.append(*result);
        else
            setScanError(result.error().errorDescription());
    }
    m_scanStep = ScanStep{}; // later reports of this scan are dropped

    // Published in one go: the first record of every key wins.
    QList<VideoItem> kept;
    kept.reserve(collected.size());
    QSet<QString> seen;
    for (VideoItem &item : collected) {
        const QString id = item.ref.key();
        if (seen.contains(id))
            continue;
        seen.insert(id);
        kept.append(std::move(item));
    }
    const qint64 keptCount = kept.size();
    setAllItems(std::move(kept));
    setScanFound(keptCount);
    setScannedFloor(floor);
    setScanState(ScanState::Done);
    resetSelection();

    // The limit went below this scan's floor while it ran.
    if (currentScanFloor() < m_scannedFloor)
        scan(); // not awaited
}

void AppModel::requestScan() { scan(); }

void AppModel::resetSelection()
{
    QSet<QString> keys;
    for (const VideoItem &item : summary().worth)
        if (!item.isCloudOnly)
            keys.insert(item.ref.key());
    setSelection(std::move(keys));
}

void AppModel::refreshStorage() { setStorage(m_storageProbe ? m_storageProbe() : StorageFigures{}); }

QCoro::Task<> AppModel::rescanIfIdle()
{
    if (m_route != Route::Home || m_engine->isActive() || m_scanState == ScanState::Scanning)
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

ScanSummary AppModel::summary() const { return estimator().summary(m_allItems, m_limitBytes); }

qint64 AppModel::otherVideoBytes() const
{
    qint64 total = 0;
    for (const VideoItem &item : m_allItems)
        total = saturatingAdd(total, item.facts.fileBytes);
    return std::max<qint64>(0, saturatingSub(total, summary().freeableBytes));
}

void AppModel::recordSamples(const QHash<Quality, qint64> &sizes, const QString &key)
{
    if (sizes.isEmpty())
        return;
    QHash<Quality, qint64> &entry = m_samples[key];
    for (auto it = sizes.cbegin(); it != sizes.cend(); ++it)
        entry.insert(it.key(), it.value());
    Q_EMIT samplesChanged();
    inputsChanged(SamplesInput);
}

qint64 AppModel::freeable(Quality quality, std::optional<bool> shrink4K) const
{
    return estimator().freeable(m_sheetItems, quality, shrink4K.value_or(m_sheetSettings.shrink4K));
}

bool AppModel::hasBigVideos() const { return std::any_of(m_sheetItems.cbegin(), m_sheetItems.cend(), &isBigVideo); }

SheetFigures AppModel::sheetFigures() const { return SheetFigures(estimator(), m_sheetItems, m_sheetSettings.shrink4K); }

// ---- Pick list ---------------------------------------------------------------------------------

QList<VideoItem> AppModel::sorted(QList<VideoItem> items) const
{
    switch (m_sort.value()) {
    case SortOrder::BiggestSaving: {
        // Savings once per video rather than per comparison; the answers are the same.
        const Estimator est = estimator();
        QList<std::pair<double, VideoItem>> keyed;
        keyed.reserve(items.size());
        for (VideoItem &item : items) {
            const double s = est.saving(item);
            keyed.append({s, std::move(item)});
        }
        stableSort(keyed, [](const auto &a, const auto &b) {
            if (std::abs(a.first - b.first) > savingTolerance)
                return a.first > b.first;
            return a.second.facts.fileBytes > b.second.facts.fileBytes;
        });
        items.clear();
        for (auto &pair : keyed)
            items.append(std::move(pair.second));
        return items;
    }
    case SortOrder::BiggestFile:
        stableSort(items, [](const VideoItem &a, const VideoItem &b) { return a.facts.fileBytes > b.facts.fileBytes; });
        return items;
    case SortOrder::Oldest:
        // A missing date counts as the distant future.
        stableSort(items, [](const VideoItem &a, const VideoItem &b) {
            if (!a.date)
                return false;
            if (!b.date)
                return true;
            return *a.date < *b.date;
        });
        return items;
    }
    return items;
}

QList<VideoItem> AppModel::visibleItems() const
{
    QList<VideoItem> items = summary().worth;
    if (m_filter)
        items.removeIf([this](const VideoItem &item) { return item.origin != *m_filter; });
    return sorted(std::move(items));
}

QList<VideoOrigin> AppModel::originsPresent() const
{
    QSet<int> present;
    for (const VideoItem &item : summary().worth)
        present.insert(item.origin.index());
    QList<VideoOrigin> out;
    for (VideoOrigin::Value origin :
         {VideoOrigin::camera, VideoOrigin::whatsapp, VideoOrigin::screenRecording, VideoOrigin::downloads})
        if (present.contains(int(origin)))
            out.append(origin);
    return out;
}

QString AppModel::pickTitle() const
{
    const qint64 n = visibleItems().size();
    if (m_filter)
        return m_filter->header(n);
    return QString::number(n) + QStringLiteral(" video") + (n == 1 ? QString() : QStringLiteral("s"));
}

QList<VideoItem> AppModel::selectedItems() const
{
    QList<VideoItem> items = sorted(summary().worth);
    items.removeIf([this](const VideoItem &item) { return !m_selection.contains(item.ref.key()); });
    return items;
}

bool AppModel::allVisibleSelected() const
{
    const QList<VideoItem> visible = visibleItems();
    return !visible.isEmpty() && std::all_of(visible.cbegin(), visible.cend(), [this](const VideoItem &item) {
        return m_selection.contains(item.ref.key());
    });
}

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
    const QList<VideoItem> visible = visibleItems();
    setCascading(true);
    QSet<QString> selection = m_selection;
    const bool deselect = allVisibleSelected();
    for (const VideoItem &item : visible) {
        if (deselect)
            selection.remove(item.ref.key());
        else
            selection.insert(item.ref.key());
    }
    setSelection(std::move(selection));
    Q_EMIT selectionHaptic();
    resetCascadeLater(); // earlier resets are not cancelled
}

QCoro::Task<> AppModel::resetCascadeLater()
{
    QPointer<AppModel> self(this);
    auto wait = pause(cascadeSeconds);
    co_await std::move(wait);
    if (self)
        self->setCascading(false);
}

QCoro::Task<> AppModel::pause(double seconds)
{
    auto token = TaskToken::make();
    co_await TaskToken::sleep(token, *m_clock, seconds);
}

void AppModel::toggle(const VideoItem &item) { toggleKey(item.ref.key()); }

void AppModel::toggleKey(const QString &key)
{
    QSet<QString> selection = m_selection;
    if (!selection.remove(key))
        selection.insert(key);
    setSelection(std::move(selection));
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
    QSet<QString> selection = m_selection;
    for (const QString &key : keys) {
        if (picked)
            selection.insert(key);
        else
            selection.remove(key);
    }
    setSelection(std::move(selection)); // one change for the whole run; no haptic
}

// ---- Starting a batch, the clearing prompt -----------------------------------------------------

void AppModel::openSheet(QList<VideoItem> items)
{
    setSheetItems(std::move(items));
    setSheetSettings(m_defaults);
    setShowSheet(true);
}

void AppModel::openCompare(const VideoItem &item, bool fromSheet)
{
    setCompareItem(item);
    setCompareFromSheet(fromSheet);
    setShowCompare(true);
}

void AppModel::openSheetKeys(const QStringList &keys)
{
    QHash<QString, const VideoItem *> byKey;
    for (const VideoItem &item : m_allItems)
        byKey.insert(item.ref.key(), &item);
    QList<VideoItem> items;
    for (const QString &k : keys)
        if (const VideoItem *item = byKey.value(k))
            items.append(*item);
    openSheet(std::move(items));
}

void AppModel::openCompareKey(const QString &key, bool fromSheet)
{
    for (const VideoItem &item : m_allItems)
        if (item.ref.key() == key)
            return openCompare(item, fromSheet);
}

void AppModel::start()
{
    if (m_sheetItems.isEmpty())
        return;
    setShowSheet(false);
    const ConversionSettings settings = m_sheetSettings;
    QHash<QString, qint64> estimates;
    const Estimator est = estimator();
    for (const VideoItem &item : m_sheetItems)
        if (est.hasSample(item))
            estimates.insert(item.ref.key(), est.estimate(item, settings.quality, settings.shrink4K));
    m_engine->start(m_sheetItems, settings, estimates); // ignored while a batch is active
    setRoute(Route::Converting);                        // whatever the engine did
}

void AppModel::batchFinished()
{
    setRoute(Route::Done);
    Q_EMIT successHaptic();
}

void AppModel::autoPromptIfNeeded()
{
    const auto &batch = m_engine->batch();
    if (!batch || m_promptedBatch == batch->batchID || m_engine->unclearedCount() < 1)
        return;
    m_promptedBatch = batch->batchID;
    clearOriginalsWithConfirm(); // not awaited
}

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

bool AppModel::needsInAppConfirm() const
{
    const auto &batch = m_engine->batch();
    return batch && std::any_of(batch->items.cbegin(), batch->items.cend(), [](const QueueItem &item) {
               return item.state == ItemState::done && item.sourceRef.isFile();
           });
}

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

bool deletesOriginals(const ConversionEngine &engine)
{
    return engine.batch() && engine.batch()->settings.originals == OriginalsChoice::deleteAfterCheck;
}

} // namespace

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

std::optional<SourceRef> AppModel::refForKey(const QString &key) const
{
    for (const QList<VideoItem> *list : {&m_allItems, &m_sheetItems})
        for (const VideoItem &item : *list)
            if (item.ref.key() == key)
                return item.ref;
    if (m_compareItem && m_compareItem->ref.key() == key)
        return m_compareItem->ref;
    if (const auto &batch = m_engine->batch())
        for (const QueueItem &item : batch->items)
            if (item.id == key)
                return item.sourceRef;
    return std::nullopt;
}

QImage AppModel::cachedThumbnailFor(const QString &key) const { return cachedThumbnail(key).value_or(QImage()); }

void AppModel::loadThumbnail(const QString &key)
{
    if (const auto ref = refForKey(key))
        loadThumbnailTask(*ref, key);
    else
        Q_EMIT thumbnailLoaded(key, false);
}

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
    QStringList keys(m_selection.cbegin(), m_selection.cend());
    keys.sort();
    return keys;
}

void AppModel::setFilterRawValue(const QString &raw)
{
    if (raw.isEmpty())
        return setFilter(std::nullopt);
    if (const auto origin = VideoOrigin::fromRawValue(raw))
        setFilter(*origin);
}

QVariant AppModel::compareItemValue() const
{
    return m_compareItem ? QVariant::fromValue(VideoValue(*m_compareItem)) : QVariant();
}

QVariant AppModel::whyItemValue() const
{
    return m_whyItem ? QVariant::fromValue(QueueItemValue(*m_whyItem)) : QVariant();
}

namespace {

bool isNone(const QVariant &value) { return !value.isValid() || value.isNull(); }

} // namespace

void AppModel::setCompareItemValue(const QVariant &value)
{
    if (isNone(value))
        return setCompareItem(std::nullopt);
    if (value.canView<VideoValue>())
        return setCompareItem(value.value<VideoValue>().item());
    if (value.typeId() == QMetaType::QString)
        for (const VideoItem &item : m_allItems)
            if (item.ref.key() == value.toString())
                return setCompareItem(item);
}

void AppModel::setWhyItemValue(const QVariant &value)
{
    if (isNone(value))
        return setWhyItem(std::nullopt);
    if (value.canView<QueueItemValue>())
        return setWhyItem(value.value<QueueItemValue>().item());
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

AppModel::Pause AppModel::pauseReason() const
{
    const auto &reason = m_engine->phase().reason();
    if (!reason)
        return Pause::None;
    // The reason's cases in their declaration order, after None.
    static_assert(std::variant_size_v<PauseReason::Case> == std::size_t(Pause::Resting));
    static_assert(std::is_same_v<std::variant_alternative_t<std::size_t(Pause::Resting) - 1, PauseReason::Case>,
                                 PauseReason::Resting>);
    return Pause(int(reason->value().index()) + 1);
}

qint64 AppModel::pauseClearCount() const
{
    const auto &reason = m_engine->phase().reason();
    const auto *clearing = reason ? reason->as<PauseReason::NeedsClearing>() : nullptr;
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
    const auto found = m_samples.constFind(key);
    if (found != m_samples.cend())
        for (auto it = found->cbegin(); it != found->cend(); ++it)
            out.insert(it.key().rawValue(), it.value());
    return out;
}

void AppModel::recordSamplesFor(const QVariantMap &sizes, const QString &key)
{
    QHash<Quality, qint64> typed;
    for (auto it = sizes.cbegin(); it != sizes.cend(); ++it) {
        const auto quality = Quality::fromRawValue(it.key());
        bool whole = false;
        const qint64 bytes = it.value().toLongLong(&whole);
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
    for (SortOrder::Value v : SortOrder::allCases)
        out.append(QVariant::fromValue(SortOrder(v)));
    return out;
}

} // namespace kbl
