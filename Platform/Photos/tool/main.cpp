// kobalin-photos: fills and tends a photo library from the command line, as its owner.

#include "Photos/PhotoStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimeZone>
#include <cmath>

using namespace kbl::photos;

namespace {

// Goes to stdout with exit code 0 for --help; without a command it goes to stderr with exit code
// 2.
const char *const usage =
    "usage: kobalin-photos [--library DIR] COMMAND ...\n"
    "\n"
    "  import FILE [OPTIONS]   add a video and print its identifier\n"
    "      --name NAME           its original file name (default: FILE's name)\n"
    "      --date ISO|none       its creation date (default: FILE's modification time)\n"
    "      --location LAT,LON    where it was taken\n"
    "      --favorite --hidden   set the flag\n"
    "      --album TITLE         add it to this album, made when missing (repeatable)\n"
    "      --shared-album TITLE  add it to an album that takes no new content (repeatable)\n"
    "      --subtype KIND        hfr, timelapse, screen or cinematic (repeatable)\n"
    "      --source KIND         user (default), shared or synced\n"
    "      --cloud-only          keep its data as if it were only in the cloud\n"
    "      --edited              give it an edit: adjustment data and a rendered video\n"
    "      --move                move FILE into the library instead of copying it\n"
    "  list [--deleted]        one line per video: id, date, flags, bytes, name, albums\n"
    "  restore ID...           bring videos back from Recently Deleted\n"
    "  purge [--all]           remove for good what was deleted 30 days ago or more (--all: everything deleted)\n"
    "  access [STATE [ID...]]  show or set the application's access: not-determined, restricted, denied,\n"
    "                          full or limited (with the identifiers it may see)\n"
    "\n"
    "The library is --library, else $KBL_PHOTOS_LIBRARY, else $XDG_DATA_HOME/Kobalin/Photos.kblphotos.\n";

// One buffered stream serves the whole run and is flushed at the latest when the static is
// destroyed after main returns. fail() writes through a temporary stream that is flushed at once,
// so an error line can reach a terminal before earlier normal output.
QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

// Returns the exit code so that callers can write "return fail(...)". The default of 1 stands for
// work that failed; callers pass 2 when the command line itself is wrong.
int fail(const QString &message, int code = 1)
{
    QTextStream(stderr) << "kobalin-photos: " << message << '\n';
    return code;
}

// Read in both directions: parseImport turns a name into its bit, flagsOf turns set bits back into
// names.
const QHash<QString, quint32> subtypes{
    {QStringLiteral("hfr"), MediaSubtype::highFrameRateVideo},
    {QStringLiteral("timelapse"), MediaSubtype::timelapseVideo},
    {QStringLiteral("screen"), MediaSubtype::screenRecordingVideo},
    {QStringLiteral("cinematic"), MediaSubtype::cinematicVideo},
};

const QHash<QString, quint32> sources{
    {QStringLiteral("user"), SourceType::userLibrary},
    {QStringLiteral("shared"), SourceType::cloudShared},
    {QStringLiteral("synced"), SourceType::synced},
};

// runAccess searches this by value to print the state and by name to set it, so each name printed
// can also be typed.
const QList<std::pair<QString, AuthorizationStatus>> accessNames{
    {QStringLiteral("not-determined"), AuthorizationStatus::notDetermined},
    {QStringLiteral("restricted"), AuthorizationStatus::restricted},
    {QStringLiteral("denied"), AuthorizationStatus::denied},
    {QStringLiteral("full"), AuthorizationStatus::authorized},
    {QStringLiteral("limited"), AuthorizationStatus::limited},
};

// The dash keeps a column filled when there is no date, so the tab-separated fields of a list line
// stay in place.
QString isoDate(const std::optional<QDateTime> &date)
{
    return date ? date->toUTC().toString(Qt::ISODate) : QStringLiteral("-");
}

// Text without an offset is read as local time. With a local zone of UTC+2, 2024-05-01T12:00:00 is
// therefore what isoDate prints as 2024-05-01T10:00:00Z. An empty result makes parseImport refuse
// the option.
std::optional<QDateTime> parseDate(const QString &text)
{
    QDateTime date = QDateTime::fromString(text, Qt::ISODate);
    if (!date.isValid()) {
        const QDate day = QDate::fromString(text, Qt::ISODate);
        if (day.isValid())
            date = day.startOfDay(QTimeZone::utc());
    }
    if (!date.isValid())
        return std::nullopt;
    return date;
}

// "48.2, 16.37" gives two parts, trimmed to 48.2 and 16.37. Decimal commas fail: "48,2,16,37"
// splits into four. The limits themselves, 90 and 180 either way, are accepted.
std::optional<Location> parseLocation(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char(','));
    if (parts.size() != 2)
        return std::nullopt;
    bool okLat = false;
    bool okLon = false;
    const double lat = parts[0].trimmed().toDouble(&okLat);
    const double lon = parts[1].trimmed().toDouble(&okLon);
    if (!okLat || !okLon || !std::isfinite(lat) || !std::isfinite(lon) || std::abs(lat) > 90 || std::abs(lon) > 180)
        return std::nullopt;
    return Location{lat, lon};
}

// Filled by parseImport, then only read by runImport. The defaults describe an ordinary, visible
// video of the user's own library.
struct ImportOptions {
    QString file;
    // Stays empty without --name and is handed to the resource options as it is.
    QString name;
    std::optional<QDateTime> date;
    // Tells "--date none" from no --date at all. Both leave date empty, but only the second makes
    // runImport take the file's modification time.
    bool dateGiven = false;
    std::optional<Location> location;
    bool favorite = false;
    bool hidden = false;
    QStringList albums;
    QStringList sharedAlbums;
    quint32 subtypes = 0;
    quint32 source = SourceType::userLibrary;
    bool cloudOnly = false;
    bool edited = false;
    bool move = false;
};

// Parses the import arguments; an error text when they don't make sense.
std::optional<QString> parseImport(QStringList args, ImportOptions &o)
{
    // Takes the next argument whatever it looks like, so "--name --hidden" sets the name
    // "--hidden" and leaves the flag alone.
    auto value = [&]() -> std::optional<QString> {
        if (args.isEmpty())
            return std::nullopt;
        return args.takeFirst();
    };
    while (!args.isEmpty()) {
        const QString arg = args.takeFirst();
        // Whatever doesn't begin with two dashes is the FILE, also a name with a single dash. A
        // file whose name does begin with two can be given as ./--name.
        if (!arg.startsWith(QLatin1String("--"))) {
            if (!o.file.isEmpty())
                return QStringLiteral("only one FILE at a time");
            o.file = arg;
            continue;
        }
        if (arg == QLatin1String("--favorite")) {
            o.favorite = true;
        } else if (arg == QLatin1String("--hidden")) {
            o.hidden = true;
        } else if (arg == QLatin1String("--cloud-only")) {
            o.cloudOnly = true;
        } else if (arg == QLatin1String("--edited")) {
            o.edited = true;
        } else if (arg == QLatin1String("--move")) {
            o.move = true;
        } else {
            // The options below all take a value, so it is fetched once here, before the option's
            // name is compared.
            const std::optional<QString> v = value();
            if (!v)
                return arg + QStringLiteral(" needs a value");
            if (arg == QLatin1String("--name")) {
                o.name = *v;
            } else if (arg == QLatin1String("--date")) {
                o.dateGiven = true;
                // "none" is a valid answer and not a date to parse; only dateGiven records it.
                if (*v != QLatin1String("none")) {
                    o.date = parseDate(*v);
                    if (!o.date)
                        return QStringLiteral("not a date: ") + *v;
                }
            } else if (arg == QLatin1String("--location")) {
                o.location = parseLocation(*v);
                if (!o.location)
                    return QStringLiteral("not a location (LAT,LON): ") + *v;
            } else if (arg == QLatin1String("--album")) {
                o.albums << *v;
            } else if (arg == QLatin1String("--shared-album")) {
                o.sharedAlbums << *v;
            } else if (arg == QLatin1String("--subtype")) {
                if (!subtypes.contains(*v))
                    return QStringLiteral("unknown subtype: ") + *v;
                // Repeated subtypes add up: hfr and timelapse give 131072 | 262144 = 393216. A
                // repeated --source replaces the earlier one instead.
                o.subtypes |= subtypes.value(*v);
            } else if (arg == QLatin1String("--source")) {
                if (!sources.contains(*v))
                    return QStringLiteral("unknown source: ") + *v;
                o.source = sources.value(*v);
            } else {
                return QStringLiteral("unknown option: ") + arg;
            }
        }
    }
    if (o.file.isEmpty())
        return QStringLiteral("import needs a FILE");
    // runImport looks titles up in a list of albums read before the change. A missing title given
    // twice would be missing both times and would be created twice.
    o.albums.removeDuplicates();
    o.sharedAlbums.removeDuplicates();
    return std::nullopt;
}

// Works in three steps: check the input and prepare the edit's files, describe the asset and its
// albums in one change block, then wait for the store and report. The identifier is printed only
// when the whole change went through, so a script can rely on stdout.
int runImport(PhotoStore &store, const QStringList &args)
{
    ImportOptions o;
    if (const auto error = parseImport(args, o))
        return fail(*error, 2);
    const QFileInfo info(o.file);
    // Refuses folders and missing paths before the store is asked for anything.
    if (!info.isFile())
        return fail(QStringLiteral("no such file: ") + o.file);
    if (!o.dateGiven)
        o.date = info.lastModified().toUTC();

    // Extra files of an edit are made in a private folder and moved in.
    QTemporaryDir scratch;
    QString adjustments;
    QString rendered;
    // The rendered video is a plain copy of FILE. It has to be made before the change runs,
    // because with --move the store is told to take FILE itself.
    if (o.edited) {
        if (!scratch.isValid())
            return fail(QStringLiteral("no room for the edit's files"));
        adjustments = scratch.filePath(QStringLiteral("Adjustments.json"));
        QFile file(adjustments);
        if (!file.open(QIODevice::WriteOnly) || file.write("{\"edit\":\"trim\"}\n") < 0)
            return fail(QStringLiteral("the edit's files couldn't be written"));
        // write() may only have filled the buffer. Closing flushes it, so the content is on disk
        // before the store takes the file by its path.
        file.close();
        // clip.mp4 gives rendered.mp4; a FILE without a suffix gives rendered.mov.
        const QString suffix = info.suffix().isEmpty() ? QStringLiteral("mov") : info.suffix();
        rendered = scratch.filePath(QStringLiteral("rendered.") + suffix);
        if (!QFile::copy(o.file, rendered))
            return fail(QStringLiteral("the edit's files couldn't be written"));
    }

    // Read once, before the change block, so albums the block creates are not in this list.
    const QList<Album> existing = store.albums();
    // Title and kind must both match: an ordinary album is not used for --shared-album even when
    // the titles are equal. Among several matches the first in the store's order wins.
    auto findAlbum = [&](const QString &title, bool accepts) -> std::optional<Album> {
        for (const Album &album : existing)
            if (album.title == title && album.canAddContent == accepts)
                return album;
        return std::nullopt;
    };

    // The block writes these two through references and the code after waitFor reads them, so they
    // must outlive the change.
    QString identifier;
    bool accepted = false;
    // Describes the change: first the asset with its resources and fields, then the albums, which
    // need the new asset's placeholder identifier.
    auto block = [&](ChangeRequests &changes) {
        AssetCreationRequest &request = changes.creationRequestForAsset();
        ResourceOptions resource;
        resource.shouldMoveFile = o.move;
        resource.originalFilename = o.name;
        resource.cloudOnly = o.cloudOnly;
        // Only the main video's result is kept; it decides below which message the user sees.
        accepted = request.addResource(ResourceType::video, o.file, resource);
        if (o.edited) {
            ResourceOptions extra;
            // The scratch files are of no use afterwards, so they are moved whatever --move says.
            // The temporary folder removes what is left in it when this function returns.
            extra.shouldMoveFile = true;
            extra.cloudOnly = o.cloudOnly;
            request.addResource(ResourceType::adjustmentData, adjustments, extra);
            request.addResource(ResourceType::fullSizeVideo, rendered, extra);
        }
        request.creationDate = o.date;
        request.location = o.location;
        request.isFavorite = o.favorite;
        request.isHidden = o.hidden;
        request.mediaSubtypes = o.subtypes;
        request.sourceType = o.source;
        const std::optional<QString> placeholder = request.placeholderForCreatedAsset();
        // Without a placeholder there is no identifier to put into an album, so the album steps
        // are skipped.
        if (!placeholder)
            return;
        identifier = *placeholder;
        // Adds to the album found for the title, else asks for a new one with the same kind that
        // the lookup wanted.
        auto addTo = [&](const QString &title, bool accepts) {
            if (const auto album = findAlbum(title, accepts)) {
                if (AlbumChangeRequest *change = changes.changeRequest(*album))
                    change->addAssets({identifier});
            } else {
                changes.creationRequestForAlbum(title, accepts).addAssets({identifier});
            }
        };
        for (const QString &title : std::as_const(o.albums))
            addTo(title, true);
        for (const QString &title : std::as_const(o.sharedAlbums))
            addTo(title, false);
    };
    // Turns the asynchronous change into a blocking call by running an event loop until it is
    // done, which needs the application object made in main.
    const std::optional<PhotosError> error = QCoro::waitFor(store.performChanges(block));
    // Tested before the store's error, so that a refused video is reported with the path the user
    // typed.
    if (!accepted)
        return fail(QStringLiteral("not a readable file: ") + o.file);
    if (error)
        return fail(error->localizedDescription);
    out() << identifier << '\n';
    return 0;
}

// Joins everything notable about an asset into one sorted, comma-separated field, such as
// "favorite,hfr,location", or a dash when there is nothing to tell.
QString flagsOf(const Asset &asset)
{
    QStringList flags;
    if (asset.isFavorite)
        flags << QStringLiteral("favorite");
    if (asset.isHidden)
        flags << QStringLiteral("hidden");
    for (auto it = subtypes.cbegin(); it != subtypes.cend(); ++it)
        if (asset.mediaSubtypes & it.value())
            flags << it.key();
    // The user's own library is the normal case and gets no flag; only the other sources are
    // named.
    for (auto it = sources.cbegin(); it != sources.cend(); ++it)
        if (it.value() != SourceType::userLibrary && (asset.sourceType & it.value()))
            flags << it.key();
    bool cloud = false;
    bool edited = false;
    for (const Resource &r : asset.resources) {
        // One resource known to be absent is enough for "cloud". A resource whose availability the
        // catalogue does not know counts as local.
        cloud = cloud || !r.locallyAvailable.value_or(true);
        // Either half of an edit is enough, the adjustment data or the rendered video.
        edited = edited || r.type == ResourceType::adjustmentData || r.type == ResourceType::fullSizeVideo;
    }
    if (cloud)
        flags << QStringLiteral("cloud");
    if (edited)
        flags << QStringLiteral("edited");
    if (asset.location)
        flags << QStringLiteral("location");
    // The names come partly from QHash iteration, whose order is not fixed. Sorting makes equal
    // assets print equal text.
    std::sort(flags.begin(), flags.end());
    return flags.isEmpty() ? QStringLiteral("-") : flags.join(QLatin1Char(','));
}

// Prints one tab-separated line per asset. The options are checked before anything is read, so a
// wrong one gives an error and no partial list.
int runList(PhotoStore &store, const QStringList &args)
{
    bool deleted = false;
    for (const QString &arg : args) {
        if (arg != QLatin1String("--deleted"))
            return fail(QStringLiteral("unknown option: ") + arg, 2);
        deleted = true;
    }
    const QList<Asset> assets = deleted ? store.deletedAssets() : store.fetchVideoAssets();
    for (const Asset &asset : assets) {
        QString name = QStringLiteral("-");
        QString bytes = QStringLiteral("-");
        // Name and size come from the first resource of type video. An edit's rendered result has
        // another type, so an edited asset still shows its original file. The dashes stay when
        // there is no such resource or its size is unknown.
        for (const Resource &r : asset.resources) {
            if (r.type == ResourceType::video) {
                name = r.originalFilename;
                if (r.fileSize)
                    bytes = QString::number(*r.fileSize);
                break;
            }
        }
        QStringList albums;
        for (const Album &album : store.albumsContaining(asset.localIdentifier))
            albums << album.title;
        out() << asset.localIdentifier << '\t' << isoDate(asset.creationDate) << '\t' << flagsOf(asset) << '\t'
              << bytes << '\t' << name << '\t' << (albums.isEmpty() ? QStringLiteral("-") : albums.join(QStringLiteral(", ")));
        // The deletion date is an extra last column, so the columns before it are the same in both
        // listings.
        if (deleted)
            out() << '\t' << isoDate(asset.deletionDate);
        out() << '\n';
    }
    return 0;
}

int runRestore(PhotoStore &store, const QStringList &args)
{
    if (args.isEmpty())
        return fail(QStringLiteral("restore needs at least one ID"), 2);
    int missing = 0;
    // Restores one identifier at a time, so that a failing one can be named and the others still
    // come back. With three identifiers and one of them not found, it prints "restored 2" and
    // exits with 1.
    for (const QString &id : args) {
        if (store.restore({id}) == 0) {
            QTextStream(stderr) << "kobalin-photos: not in Recently Deleted: " << id << '\n';
            ++missing;
        }
    }
    out() << "restored " << (args.size() - missing) << '\n';
    return missing == 0 ? 0 : 1;
}

int runPurge(PhotoStore &store, const QStringList &args)
{
    // All arguments are checked before the store is called, so a mistyped option removes nothing.
    bool everything = false;
    for (const QString &arg : args) {
        if (arg != QLatin1String("--all"))
            return fail(QStringLiteral("unknown option: ") + arg, 2);
        everything = true;
    }
    out() << "purged " << store.purge(everything) << '\n';
    return 0;
}

// Without arguments it only reads and prints the state. With some, the first names the new state
// and the rest are identifiers.
int runAccess(PhotoStore &store, QStringList args)
{
    if (args.isEmpty()) {
        const AuthorizationStatus status = store.authorizationStatus();
        for (const auto &[name, value] : accessNames)
            if (value == status)
                out() << name << '\n';
        return 0;
    }
    const QString name = args.takeFirst();
    const auto it = std::find_if(accessNames.cbegin(), accessNames.cend(), [&](const auto &n) { return n.first == name; });
    if (it == accessNames.cend())
        return fail(QStringLiteral("unknown access: ") + name, 2);
    // Identifiers make sense only for the limited state and are refused with any other. "limited"
    // alone is accepted and passes an empty list.
    if (!args.isEmpty() && it->second != AuthorizationStatus::limited)
        return fail(QStringLiteral("only limited access takes identifiers"), 2);
    if (!store.setAuthorization(it->second, args))
        return fail(QStringLiteral("the access couldn't be stored"));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString library = PhotoStore::defaultLocation();
    // Only options before the command are handled here; later ones belong to the command's own
    // function. So "list --deleted" works, while "list --library DIR" is an unknown option.
    while (!args.isEmpty() && args.first().startsWith(QLatin1String("--"))) {
        const QString option = args.takeFirst();
        if (option == QLatin1String("--help")) {
            out() << usage;
            return 0;
        }
        // Also catches --library as the last argument, with no folder after it. When it is given
        // several times, the last folder counts.
        if (option != QLatin1String("--library") || args.isEmpty())
            return fail(QStringLiteral("unknown option: ") + option + QLatin1Char('\n') + QLatin1String(usage), 2);
        library = args.takeFirst();
    }
    if (args.isEmpty()) {
        QTextStream(stderr) << usage;
        return 2;
    }
    const QString command = args.takeFirst();
    const QStringList commands{QStringLiteral("import"), QStringLiteral("list"), QStringLiteral("restore"),
                               QStringLiteral("purge"), QStringLiteral("access")};
    // Checked before the library is opened, so a mistyped command never gets as far as the store.
    if (!commands.contains(command))
        return fail(QStringLiteral("unknown command: ") + command + QLatin1Char('\n') + QLatin1String(usage), 2);

    PhotoStore store(library, PhotoStore::Options{Client::owner, {}});
    if (!store.isOpen())
        return fail(QStringLiteral("the library at ") + QDir::toNativeSeparators(library)
                    + QStringLiteral(" couldn't be opened (") + store.openError() + QLatin1Char(')'));
    if (command == QLatin1String("import"))
        return runImport(store, args);
    if (command == QLatin1String("list"))
        return runList(store, args);
    if (command == QLatin1String("restore"))
        return runRestore(store, args);
    if (command == QLatin1String("purge"))
        return runPurge(store, args);
    // The check against the command list leaves only "access" here. A new command needs an entry
    // in that list and a branch above this line.
    return runAccess(store, args);
}
