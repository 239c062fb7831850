/*
 * Serves a fixed list of invented videos in place of a real library. items() builds the list from
 * two tables and a loop, and scan() reports progress over it with pauses and then filters it by
 * size. No media stands behind the items: prepareSource() answers notFound, save() only makes up
 * an output reference and thumbnail() has no image. owns() knows the items by the prefixes that
 * itemOf() puts into their refs. On disk only the work folder is touched, prepared by workURL()
 * and deleted by removeWorkFiles().
 */
#include "Demo/DemoLibrary.h"

#include "Formatting/Format.h"
#include "WorkFolders/WorkFolders.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUuid>
#include <algorithm>
#include <array>
#include <cmath>
#include <unistd.h>

namespace kbl {

namespace {

const QLatin1String filePrefix("/demo/");
const QLatin1String photosPrefix("demo-");
// Begins with filePrefix, so a file ref made from a saved output's path would also count as owned.
const QLatin1String outputPrefix("/demo/out/");
const QLatin1String avc("avc1");
const QLatin1String hevc("hvc1");

constexpr qint64 reportEvery = 4;
constexpr double reportPause = 0.04;
constexpr double audioBitrate = 160'000;
constexpr double hevcBitrateCap = 6'000'000;

// One row of the list before it is dated and titled.
struct Row {
    // The name points at a string literal, so nothing has to own it. mb counts millions of bytes,
    // and seconds must not be 0 because factsOf() divides by it.
    const char16_t *name;
    VideoOrigin::Value origin;
    qint64 w, h;
    double fps, seconds, mb;
};

// Titled as they are, with their own days and months.
struct FixedRow {
    Row row;
    int day, month;
};

constexpr std::array<FixedRow, 5> fixedRows{{
    {{u"14 Jan \u00B7 Goa", VideoOrigin::camera, 3840, 2160, 30, 182, 1080}, 14, 1},
    {{u"2 Mar \u00B7 Wedding", VideoOrigin::whatsapp, 1920, 1080, 30, 494, 1040}, 2, 3},
    {{u"Screen recording", VideoOrigin::screenRecording, 1920, 1080, 30, 1300, 2310}, 20, 4},
    {{u"9 Jun \u00B7 Kids", VideoOrigin::camera, 3840, 2160, 60, 72, 620}, 9, 6},
    {{u"Downloads", VideoOrigin::downloads, 1920, 1080, 30, 330, 780}, 11, 2},
}};

// Dated by their place in the table, titled with the date unless their origin names them.
constexpr std::array<Row, 27> namedRows{{
    {u"Birthday", VideoOrigin::camera, 3840, 2160, 30, 240, 1450},
    {u"Beach walk", VideoOrigin::camera, 1920, 1080, 60, 410, 1180},
    {u"Concert", VideoOrigin::camera, 3840, 2160, 30, 300, 1720},
    {u"Lecture", VideoOrigin::screenRecording, 1920, 1080, 30, 2600, 2900},
    {u"Road trip", VideoOrigin::camera, 3840, 2160, 30, 210, 1290},
    {u"Family call", VideoOrigin::whatsapp, 1280, 720, 30, 1500, 1100},
    {u"Diwali", VideoOrigin::camera, 1920, 1080, 30, 520, 1030},
    {u"Recipe", VideoOrigin::downloads, 1920, 1080, 30, 600, 980},
    {u"Garden", VideoOrigin::camera, 3840, 2160, 30, 95, 590},
    {u"Game clip", VideoOrigin::screenRecording, 2532, 1170, 60, 380, 1350},
    {u"School play", VideoOrigin::camera, 1920, 1080, 30, 1340, 2150},
    {u"Hike", VideoOrigin::camera, 3840, 2160, 30, 160, 960},
    {u"Webinar", VideoOrigin::downloads, 1920, 1080, 30, 3100, 3400},
    {u"Dance", VideoOrigin::whatsapp, 1080, 1920, 30, 120, 560},
    {u"Sunset", VideoOrigin::camera, 3840, 2160, 30, 70, 520},
    {u"Market", VideoOrigin::camera, 1920, 1080, 30, 450, 890},
    {u"Wedding dance", VideoOrigin::camera, 3840, 2160, 30, 280, 1640},
    {u"Tutorial", VideoOrigin::screenRecording, 1920, 1080, 30, 1900, 2600},
    {u"Cricket", VideoOrigin::camera, 1920, 1080, 60, 700, 1880},
    {u"Trek", VideoOrigin::camera, 3840, 2160, 30, 130, 770},
    {u"Fireworks", VideoOrigin::camera, 3840, 2160, 60, 85, 690},
    {u"Movie night", VideoOrigin::downloads, 1920, 1080, 30, 1400, 2200},
    {u"Puppy", VideoOrigin::camera, 1920, 1080, 30, 300, 610},
    {u"Graduation", VideoOrigin::camera, 3840, 2160, 30, 360, 2120},
    {u"Lake", VideoOrigin::camera, 3840, 2160, 30, 110, 650},
    {u"Interview", VideoOrigin::downloads, 1920, 1080, 30, 1700, 2000},
    {u"Picnic", VideoOrigin::camera, 1920, 1080, 30, 380, 760},
}};

constexpr int clipCount = 6;

// 18:00 local time on that day; a day the calendar does not have gives now instead of an invalid
// date.
QDateTime dateOf(int year, int month, int day, const QDateTime &now)
{
    const QDateTime date(QDate(year, month, day), QTime(18, 0));
    return date.isValid() ? date : now;
}

VideoFacts factsOf(const Row &row, const QString &codec)
{
    VideoFacts facts;
    facts.width = row.w;
    facts.height = row.h;
    facts.fps = row.fps;
    facts.duration = row.seconds;
    facts.videoCodec = codec;
    facts.fileBytes = qint64(std::trunc(row.mb * 1'000'000.0));
    // What remains of the file's bits per second after the audio. For 1080 MB over 182 s that is
    // about 47.47 million less 160,000, so about 47.31 million; max() stops a tiny file from going
    // negative.
    double bitrate = std::max(0.0, double(facts.fileBytes) * 8.0 / row.seconds - audioBitrate);
    if (codec == hevc)
        bitrate = std::min(bitrate, hevcBitrateCap);
    facts.videoBitrate = bitrate;
    facts.audioBitrate = audioBitrate;
    facts.audioTrackCount = 1;
    return facts;
}

// index is the item's place in the finished list and makes its ref unique: the first is
// "/demo/0.mov" or "demo-0". Inserting a row therefore renumbers all the items after it.
VideoItem itemOf(qsizetype index, bool photosStyle, const QString &title, VideoOrigin origin, QDateTime date,
                 VideoFacts facts)
{
    const QString number = QString::number(index);
    VideoItem item;
    item.ref = photosStyle ? SourceRef::photos(photosPrefix + number)
                           : SourceRef::file(filePrefix + number + QLatin1String(".mov"));
    item.title = title;
    item.fileName = title + QLatin1String(".mov");
    item.date = std::move(date);
    item.origin = origin;
    item.facts = std::move(facts);
    return item;
}

QString defaultWorkDirectory()
{
    // The generic cache location does not include the application's name, so every program of the
    // same user arrives at the same folder.
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (base.isEmpty()) // no home: the per-user runtime folder, which Qt makes 0700 and checks
        base = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return base + QLatin1String("/Kobalin/demo-work");
}

// Accepts one to eight ASCII letters or digits, such as "mp4". Dots and slashes fail, so the
// extension cannot add a step to the path. The test against 128 is needed because
// isLetterOrNumber() also accepts letters such as "é".
bool isPlainExtension(const QString &extension)
{
    if (extension.isEmpty() || extension.size() > 8)
        return false;
    return std::all_of(extension.cbegin(), extension.cend(),
                       [](QChar c) { return c.isLetterOrNumber() && c.unicode() < 128; });
}

} // namespace

// A null clock selects the shared system clock. A clock passed in is kept by pointer and must
// outlive the library and any scan still running. cleanPath() drops a trailing slash, as workURL()
// adds its own.
DemoLibrary::DemoLibrary(bool photosStyle, EngineClock *clock, QString workDirectory)
    : m_photosStyle(photosStyle)
    , m_clock(clock ? clock : &EngineClock::system())
    , m_workDirectory(QDir::cleanPath(workDirectory.isEmpty() ? defaultWorkDirectory() : workDirectory))
{
}

QList<VideoItem> DemoLibrary::items(bool photosStyle, const QDateTime &now)
{
    // All dates fall in the current local year, so some can lie after now.
    const int year = now.toLocalTime().date().year();
    QList<VideoItem> out;
    out.reserve(qsizetype(fixedRows.size() + namedRows.size()) + clipCount);

    for (const FixedRow &fixed : fixedRows) {
        const Row &row = fixed.row;
        out.append(itemOf(out.size(), photosStyle, QString::fromUtf16(row.name), row.origin,
                          dateOf(year, fixed.month, fixed.day, now), factsOf(row, avc)));
    }

    for (int k = 0; k < int(namedRows.size()); ++k) {
        const Row &row = namedRows[size_t(k)];
        // Months run from 1 to 11 and days from 1 to 27, so every date exists. "Hike" (k = 11)
        // gets month 11 % 11 + 1 = 1 and day 77 % 27 + 1 = 24.
        const QDateTime date = dateOf(year, k % 11 + 1, (7 * k) % 27 + 1, now);
        const VideoOrigin origin = row.origin;
        QString title;
        // These titles repeat across rows, so a title does not identify an item; its ref does.
        if (origin == VideoOrigin::downloads)
            title = QStringLiteral("Downloads");
        else if (origin == VideoOrigin::screenRecording)
            title = QStringLiteral("Screen recording");
        else
            title = Format::shortDate(date, now) + QString::fromUtf16(u" \u00B7 ") + QString::fromUtf16(row.name);
        out.append(itemOf(out.size(), photosStyle, title, origin, date, factsOf(row, avc)));
    }

    for (int n = 1; n <= clipCount; ++n) {
        // Lengths go from 900 s to 1500 s. At 0.69 MB per second each clip has about 5.52 million
        // bits per second, or 5.36 million without audio, which stays below hevcBitrateCap.
        const double seconds = 900.0 + 120.0 * (n - 1);
        const Row row{u"", VideoOrigin::camera, 1920, 1080, 30, seconds, seconds * 0.69};
        out.append(itemOf(out.size(), photosStyle, QStringLiteral("Clip ") + QString::number(n), row.origin,
                          dateOf(year, 5, n + 2, now), factsOf(row, hevc)));
    }
    return out;
}

// Only the prefix is compared: the number behind it is not checked against the list, and refs of
// both styles are accepted whatever m_photosStyle says.
bool DemoLibrary::owns(const SourceRef &ref) const
{
    if (const auto *file = ref.asFile())
        return file->path.startsWith(filePrefix);
    if (const auto *photos = ref.asPhotos())
        return photos->localIdentifier.startsWith(photosPrefix);
    return false;
}

QCoro::Task<Expected<QList<VideoItem>, LibraryError>> DemoLibrary::scan(qint64 minimumBytes,
                                                                         std::function<void(qint64)> found)
{
    // Nothing of `this` is touched after the first sleep.
    EngineClock &clock = *m_clock;
    // Members are read here, before the first co_await, since the library may be gone when the
    // coroutine resumes. The list and the parameters live in the coroutine's own frame; the clock
    // is only referenced and has to stay alive.
    const QList<VideoItem> all = items(m_photosStyle, clock.wallNow().toLocalTime());

    auto token = TaskToken::make();
    // The 38 items give ten reports, 0, 4, … 36, each followed by a pause. They count the whole
    // list, not just the items that pass the filter.
    for (qint64 count = 0; count <= all.size(); count += reportEvery) {
        if (found)
            found(count);
        co_await TaskToken::sleep(token, clock, reportPause);
    }

    QList<VideoItem> out;
    // A video of exactly minimumBytes is kept, and the order of items() is preserved.
    for (const VideoItem &item : all)
        if (item.facts.fileBytes >= minimumBytes)
            out.append(item);
    co_return out;
}

QCoro::Task<Expected<PreparedSource, LibraryError>> DemoLibrary::prepareSource(QueueItem)
{
    co_return LibraryError::notFound();
}

// Each call returns a new random name and creates no file, so the caller must keep the path:
// asking again for the same item gives a different one.
QString DemoLibrary::workURL(const QueueItem &, const QString &fileExtension)
{
    files::ensurePrivateFolder(m_workDirectory); // tidying: a failure leaves a path nobody has made
    // Anything unsuitable, such as "" or "tar.gz", becomes "mov".
    const QString extension = isPlainExtension(fileExtension) ? fileExtension : QStringLiteral("mov");
    return m_workDirectory + QLatin1Char('/') + QUuid::createUuid().toString(QUuid::WithoutBraces)
        + QLatin1Char('.') + extension;
}

QCoro::Task<Expected<OutputRef, LibraryError>> DemoLibrary::save(QString, QueueItem item)
{
    // The work file is neither moved nor read. The path depends only on the item's id, so saving
    // an item twice gives the same reference.
    co_return OutputRef::file(outputPrefix + item.id);
}

QCoro::Task<Expected<ClearedOutputs, LibraryError>> DemoLibrary::clearOriginals(QList<QueueItem> items,
                                                                                OriginalsChoice, ClearedItem)
{
    // Nothing is deleted: the result repeats the output each item already has, leaves out items
    // without one, and the per-item callback is not called.
    ClearedOutputs out;
    for (const QueueItem &item : items)
        if (item.outputRef)
            out.insert(item.id, *item.outputRef);
    co_return out;
}

qint64 DemoLibrary::freeSpace(const QueueItem &)
{
    return storage.free;
}

std::optional<VolumeID> DemoLibrary::spaceVolume(const QueueItem &)
{
    return std::nullopt;
}

std::optional<VolumeID> DemoLibrary::volumeFreedByClearing(const QueueItem &, OriginalsChoice)
{
    return std::nullopt;
}

void DemoLibrary::removeWorkFiles()
{
    const QFileInfo info(m_workDirectory);
    // Only a real folder of ours, never what a link points at.
    if (info.isDir() && !info.isSymLink() && info.ownerId() == ::geteuid())
        QDir(m_workDirectory).removeRecursively();
}

QCoro::Task<std::optional<QImage>> DemoLibrary::thumbnail(SourceRef, qint64)
{
    co_return std::nullopt;
}

} // namespace kbl
