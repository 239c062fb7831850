// The freedesktop Trash: where items go, what their records say, and volumes without a Trash.
// Another volume is a folder of the test with a device number of its own, given through the
// file-operations seam.

#include "FolderTestSupport.h"

#include "Trash/Trash.h"

#include <QUrl>
#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>

using namespace kbl;
using kbl::testing::FaultyFiles;
using kbl::testing::FolderTest;

namespace {

// The parts of a .trashinfo file, kept as the raw bytes stored so that the tests can check the
// encoding before anything is decoded.
struct Record {
    QByteArray header;
    QByteArray path;
    QByteArray date;
    // Counted so that an unescaped line break in a name shows up as an extra line.
    int lines = 0;
};

// Does no decoding and no validation. When a key occurs twice the last one wins, so a forged Path
// or DeletionDate line may not show in the fields themselves; the line count gives it away.
Record readRecord(const QByteArray &bytes)
{
    Record record;
    const QList<QByteArray> lines = bytes.split('\n');
    record.header = lines.value(0);
    for (const QByteArray &line : lines) {
        if (line.startsWith("Path="))
            record.path = line.mid(5);
        else if (line.startsWith("DeletionDate="))
            record.date = line.mid(13);
    }
    // split gives an empty last piece after a closing newline. "[Trash
    // Info]\nPath=a\nDeletionDate=b\n" splits into four pieces and counts as three lines.
    record.lines = int(lines.size()) - (bytes.endsWith('\n') ? 1 : 0);
    return record;
}

// Originals under V go to the home Trash. Originals under vol count as being on another volume
// only when the operations from onOtherVolume are passed to the call.
class TrashTest : public FolderTest {
protected:
    QString uid() const { return QString::number(::getuid()); }
    QString volume() const { return path(QStringLiteral("vol")); }

    // Operations under which the folder "vol" is a volume of its own.
    std::shared_ptr<FaultyFiles> onOtherVolume() const
    {
        // A new object for each call, so faults and owners set up for one case do not carry over
        // to the next.
        auto files = std::make_shared<FaultyFiles>();
        files->separateVolume(volume());
        return files;
    }

    // Goes up from files/ to the Trash folder and down into info/: for files/clip.3.mov it reads
    // info/clip.3.mov.trashinfo. It has to be given the path in the Trash, since that name can
    // differ from the original's.
    static QByteArray recordOf(const QString &trashed)
    {
        const QFileInfo info(trashed);
        return contents(QFileInfo(info.path()).path() + QStringLiteral("/info/") + info.fileName()
                        + QStringLiteral(".trashinfo"));
    }
};

// Each record's Path, read as a URL path, gives the original back: absolute in the home Trash,
// relative to the top of the volume elsewhere.
TEST_F(TrashTest, RecordsGiveTheOriginalsPathBack)
{
    // Each name breaks a careless record in its own way. An unescaped "%41B" would decode to "AB",
    // # and ? would end the path, and a line break would start a new line that can pose as a key.
    // The long name has 254 bytes, which fits the usual limit of 255, but with .trashinfo added it
    // would have 264.
    const QString names[] = {
        QStringLiteral("fifty 50%.mov"),
        QStringLiteral("hex %41B.mov"),
        QStringLiteral("two  spaces and a+plus;semi#hash?.mov"),
        QStringLiteral("Ünïcødé ñame 日本.mov"),
        QStringLiteral("line\nbreak.mov"),
        QStringLiteral("Path=fake\nDeletionDate=1970-01-01T00:00:00.mov"),
        QString(250, u'a') + QStringLiteral(".mov"), // its record's name would be too long as it is
    };
    const struct {
        const char *what;
        QString folder; // where the originals are
        bool otherVolume;
        QString top;    // what Path is relative to; empty: absolute
    } places[] = {
        {"home Trash", QStringLiteral("V/sub dir"), false, {}},
        {"volume Trash", QStringLiteral("vol/Films/sub dir"), true, QStringLiteral("vol")},
    };
    for (const auto &place : places) {
        SCOPED_TRACE(place.what);
        auto files = place.otherVolume ? onOtherVolume() : std::make_shared<FaultyFiles>();
        std::uint64_t seed = 1;
        for (const QString &name : names) {
            SCOPED_TRACE(name.toStdString());
            const QString original = file(place.folder + QLatin1Char('/') + name, 50, ++seed);
            const QByteArray bytes = contents(original);
            // The record holds whole seconds, so a move at 12:00:05.700 may be stored as 12:00:05,
            // which is earlier than the real start. One second of slack allows for that.
            const QDateTime before = QDateTime::currentDateTime().addMSecs(-1000);

            const trash::Outcome outcome = trash::moveToTrash(original, *files);
            const QDateTime after = QDateTime::currentDateTime();
            ASSERT_TRUE(outcome.ok()) << outcome.error.toStdString();
            EXPECT_FALSE(exists(original));
            // The name in the Trash is not compared with the original's, because the longest name
            // cannot keep its full length once its record needs a suffix.
            EXPECT_EQ(contents(outcome.trashedPath), bytes);
            EXPECT_TRUE(trash::isTrashed(outcome.trashedPath));

            const Record record = readRecord(recordOf(outcome.trashedPath));
            EXPECT_EQ(record.header, "[Trash Info]");
            // The header, Path and DeletionDate, and nothing more. The names with line breaks
            // would raise the count if they were written unescaped.
            EXPECT_EQ(record.lines, 3);
            // A strict URL parser takes it as it is, and decoding gives the original's path.
            const QUrl url = place.top.isEmpty() ? QUrl::fromEncoded("file://" + record.path, QUrl::StrictMode)
                                                 : QUrl::fromEncoded(record.path, QUrl::StrictMode);
            ASSERT_TRUE(url.isValid()) << record.path.toStdString();
            const QString decoded = url.path(QUrl::FullyDecoded);
            // The home record decodes to the absolute path itself. The volume record decodes to
            // something like "Films/sub dir/hex %41B.mov", which has to be joined to the top of
            // vol first.
            EXPECT_EQ(place.top.isEmpty() ? decoded : path(place.top) + QLatin1Char('/') + decoded, original);

            // Local time, to the second.
            const QDateTime date = QDateTime::fromString(QString::fromLatin1(record.date), QStringLiteral("yyyy-MM-dd'T'HH:mm:ss"));
            // The whole text must match the format, so a trailing Z or a zone offset would already
            // make the date invalid.
            ASSERT_TRUE(date.isValid()) << record.date.toStdString();
            EXPECT_EQ(date.timeSpec(), Qt::LocalTime);
            EXPECT_GE(date, before);
            EXPECT_LE(date, after);
        }
    }
}

// A name is free only when neither files/ nor info/ holds it. The stale record blocks clip.mov and
// the stray file blocks clip.2.mov, so the first item becomes clip.3.mov and the second
// clip.4.mov.
TEST_F(TrashTest, NamesAlreadyTakenAreLeftAlone)
{
    // A record of another program whose file is gone, and a file without a record.
    const QString staleRecord = file(QStringLiteral("home/.local/share/Trash/info/clip.mov.trashinfo"), 40, 7);
    const QString strayFile = file(QStringLiteral("home/.local/share/Trash/files/clip.2.mov"), 30, 8);
    const QByteArray staleBytes = contents(staleRecord);

    const QString original = file(QStringLiteral("V/clip.mov"), 10, 1);
    const auto first = trash::moveToTrash(original);
    ASSERT_TRUE(first.ok()) << first.error.toStdString();
    EXPECT_EQ(first.trashedPath, trashFolder() + QStringLiteral("/files/clip.3.mov"));
    EXPECT_EQ(contents(staleRecord), staleBytes);
    EXPECT_EQ(contents(strayFile).size(), 30);
    // Trying clip.2.mov must not leave a record behind: it would pair with the stray file and give
    // it an origin it never had.
    EXPECT_FALSE(exists(trashFolder() + QStringLiteral("/info/clip.2.mov.trashinfo")));

    // The first move freed this path, so the same original can be made again, with 20 bytes to
    // tell the two items apart in the Trash.
    file(QStringLiteral("V/clip.mov"), 20, 2);
    const auto second = trash::moveToTrash(original);
    ASSERT_TRUE(second.ok());
    EXPECT_EQ(second.trashedPath, trashFolder() + QStringLiteral("/files/clip.4.mov"));
    EXPECT_EQ(contents(first.trashedPath).size(), 10);
    EXPECT_EQ(contents(second.trashedPath).size(), 20);
}

// The shared .Trash is used, through a subfolder named after the user id, only if it is a real
// folder with the sticky bit and that subfolder is not someone else's. Otherwise the choice falls
// to .Trash-uid, and if that is a link or belongs to another user, no Trash is usable on the
// volume.
TEST_F(TrashTest, WhichTrashAVolumeUses)
{
    const QString uidName = uid();
    // chmod sets the exact mode, because folders made by mkpath are subject to the umask and do
    // not get the sticky bit.
    const auto shared = [this](mode_t mode) {
        const QString folder = path(QStringLiteral("vol/.Trash"));
        QDir().mkpath(folder);
        ::chmod(QFile::encodeName(folder).constData(), mode);
    };
    // The setUp functions do not run while the table is built. The loop calls each one after
    // clearing vol, so every case starts from an empty volume.
    const struct {
        const char *what;
        std::function<void(FaultyFiles &)> setUp;
        QString expected; // the Trash folder under "vol"; empty: none can be used
    } cases[] = {
        {"nothing there yet", [](FaultyFiles &) {}, QStringLiteral(".Trash-") + uidName},
        {"a shared Trash with the sticky bit", [&](FaultyFiles &) { shared(01777); }, QStringLiteral(".Trash/") + uidName},
        {"a shared Trash without the sticky bit", [&](FaultyFiles &) { shared(0777); }, QStringLiteral(".Trash-") + uidName},
        {"a shared Trash that is a link",
         [this](FaultyFiles &) {
             ::chmod(QFile::encodeName(folder(QStringLiteral("elsewhere"))).constData(), 01777);
             // The loop has just removed vol, and a link cannot be made in a folder that does not
             // exist.
             QDir().mkpath(volume());
             QFile::link(path(QStringLiteral("elsewhere")), path(QStringLiteral("vol/.Trash")));
         },
         QStringLiteral(".Trash-") + uidName},
        {"our folder in the shared Trash is someone else's",
         [&](FaultyFiles &files) {
             shared(01777);
             // The shared Trash itself passes here, so the owner of the subfolder alone causes the
             // fall back to .Trash-uid.
             files.ownedByAnother(folder(QStringLiteral("vol/.Trash/") + uidName));
         },
         QStringLiteral(".Trash-") + uidName},
        {"the user's volume Trash is a link",
         [&](FaultyFiles &) {
             // The link leads to a complete Trash with files and info, so nothing but the link
             // speaks against using it.
             folder(QStringLiteral("elsewhere/files"));
             folder(QStringLiteral("elsewhere/info"));
             QDir().mkpath(volume());
             QFile::link(path(QStringLiteral("elsewhere")), path(QStringLiteral("vol/.Trash-") + uidName));
         },
         {}},
        {"the user's volume Trash is someone else's",
         [&](FaultyFiles &files) { files.ownedByAnother(folder(QStringLiteral("vol/.Trash-") + uidName)); },
         {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // The order matters: clear the last case, make new operations, prepare the Trash, and only
        // then make the original, which lies under vol and would be deleted by the clearing.
        QDir(volume()).removeRecursively();
        QDir(path(QStringLiteral("elsewhere"))).removeRecursively();
        auto files = onOtherVolume();
        c.setUp(*files);
        const QString original = file(QStringLiteral("vol/Films/2024/clip.mov"));
        // Left empty when no Trash is expected, because joining would give the path of vol itself
        // instead of no answer.
        const QString expected = c.expected.isEmpty() ? QString() : path(QStringLiteral("vol/") + c.expected);

        // Asking where it would go makes nothing.
        const auto before = trash::folderFor(original, *files);
        EXPECT_EQ(before.value_or(QString()), expected);
        if (!expected.isEmpty() && !c.expected.startsWith(QLatin1String(".Trash/"))) {
            EXPECT_FALSE(exists(expected));
        }

        const trash::Outcome outcome = trash::moveToTrash(original, *files);
        if (expected.isEmpty()) {
            EXPECT_EQ(outcome.error, QString::fromLatin1(trash::noUsableTrash));
            EXPECT_TRUE(exists(original));
            // Shows that no record was written through the link into the folder it points to.
            EXPECT_FALSE(exists(path(QStringLiteral("elsewhere/info/clip.mov.trashinfo"))));
            continue;
        }
        ASSERT_TRUE(outcome.ok()) << outcome.error.toStdString();
        EXPECT_EQ(outcome.trashedPath, expected + QStringLiteral("/files/clip.mov"));
        // Path is relative to the top of the volume and not to the Trash folder, so "vol/" is gone
        // but the folders below it stay.
        EXPECT_EQ(readRecord(recordOf(outcome.trashedPath)).path, "Films/2024/clip.mov");
        struct stat st {};
        // lstat does not follow a link, so a link in place of the folder would show its own mode.
        // The mask keeps the special bits: inside a 01777 .Trash the user's folder still has to be
        // exactly 0700.
        ASSERT_EQ(::lstat(QFile::encodeName(expected).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0700u);
    }
}

// Each case breaks a different step: making the Trash folder, writing the record, or finding a
// folder where the home Trash belongs. All of them must end in the same noUsableTrash message with
// the original still in place.
TEST_F(TrashTest, AVolumeWithoutAUsableTrashKeepsTheFile)
{
    const QString uidName = uid();
    const QString volumeTrash = path(QStringLiteral("vol/.Trash-") + uidName);
    const struct {
        const char *what;
        bool otherVolume;
        std::function<void(FaultyFiles &)> setUp;
    } cases[] = {
        {"a read-only volume", true,
         [&](FaultyFiles &files) { files.makeFolderFaults.insert(volumeTrash, FaultyFiles::error(EROFS)); }},
        {"no permission to make the Trash", true,
         [&](FaultyFiles &files) { files.makeFolderFaults.insert(volumeTrash, FaultyFiles::error(EACCES)); }},
        {"a Trash whose records cannot be written", true,
         [&](FaultyFiles &files) {
             // Both folders are made beforehand, so making the Trash succeeds and the fault on the
             // record's exact path is the first thing to go wrong.
             folder(QStringLiteral("vol/.Trash-") + uidName + QStringLiteral("/files"));
             folder(QStringLiteral("vol/.Trash-") + uidName + QStringLiteral("/info"));
             files.createFaults.insert(volumeTrash + QStringLiteral("/info/clip.mov.trashinfo"), FaultyFiles::error(EROFS));
         }},
        {"a file where the home Trash would be", false,
         [&](FaultyFiles &) { file(QStringLiteral("home/.local/share/Trash"), 1); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QDir(volume()).removeRecursively();
        auto files = c.otherVolume ? onOtherVolume() : std::make_shared<FaultyFiles>();
        c.setUp(*files);
        const QString original = file(c.otherVolume ? QStringLiteral("vol/clip.mov") : QStringLiteral("V/clip.mov"));

        const trash::Outcome outcome = trash::moveToTrash(original, *files);
        EXPECT_EQ(outcome.error, QString::fromLatin1(trash::noUsableTrash));
        // file makes 100 bytes when no size is given.
        EXPECT_EQ(contents(original).size(), 100);
        // QDir::isEmpty is also true for a folder that does not exist, so this one check serves
        // the cases where the Trash was never made.
        EXPECT_TRUE(QDir(volumeTrash + QStringLiteral("/info")).isEmpty());
        EXPECT_FALSE(exists(path(QStringLiteral("files")))); // never "files" in the current folder
    }

    // The last case left a plain file where the home Trash would be, and the loop clears only vol.
    // ENOENT thus shows that a missing item is reported as such and not as a lack of a usable
    // Trash.
    const auto missing = trash::moveToTrash(path(QStringLiteral("V/none.mov")));
    EXPECT_FALSE(missing.ok());
    EXPECT_EQ(missing.code, ENOENT);
}

// The record is written before the item moves, so a failed rename has to remove it again;
// otherwise info/ would list an item that never arrived. The rename's own code and message are
// passed on, not noUsableTrash, because the Trash itself was usable.
TEST_F(TrashTest, AMoveThatFailsTakesItsRecordBack)
{
    auto files = std::make_shared<FaultyFiles>();
    const QString original = file(QStringLiteral("V/clip.mov"));
    files->renameFaults.insert(original, FaultyFiles::error(EACCES));

    const trash::Outcome outcome = trash::moveToTrash(original, *files);
    EXPECT_EQ(outcome.code, EACCES);
    EXPECT_EQ(outcome.error, FaultyFiles::error(EACCES).message);
    EXPECT_TRUE(exists(original));
    EXPECT_TRUE(QDir(trashFolder() + QStringLiteral("/info")).isEmpty());
}

// The process is killed between writing a record and moving its item. The next move into that
// Trash removes the record left behind, and only records of ours.
TEST_F(TrashTest, ARecordWhoseMoveNeverHappenedIsRemovedNextTime)
{
    // Dies the moment the item would move into the Trash.
    class KilledBeforeTheMove final : public FaultyFiles {
    public:
        using FaultyFiles::FaultyFiles;
        // SIGKILL cannot be caught, so no destructor or cleanup code runs and the disk stays as it
        // was at that moment. Renames to other places go through to the base class.
        std::optional<files::FileError> renameNoReplace(const QString &from, const QString &to) override
        {
            if (to.contains(QLatin1String("/Trash/files/")))
                ::raise(SIGKILL);
            return FaultyFiles::renameNoReplace(from, to);
        }
    };
    const QString state = stateFolder();
    // Like the stray record to come, this one has no file beside it. It differs only in not being
    // ours, so a cleanup that went by missing files alone would wrongly delete it.
    const QString foreign = file(QStringLiteral("home/.local/share/Trash/info/other.mov.trashinfo"), 40, 7);
    const QString original = file(QStringLiteral("V/clip.mov"), 10, 1);
    const QString ours = trashFolder() + QStringLiteral("/info/clip.mov.trashinfo");

    // The kill has to hit a process of its own, or it would end the test run.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // _exit is reached only if the kill did not happen, and then the WIFSIGNALED check below
    // fails. It also keeps the child from running on into the rest of the test.
    if (child == 0) {
        KilledBeforeTheMove files(state);
        (void)trash::moveToTrash(original, files, state);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    // Proves the starting point: the record was on disk and the item had not moved when the
    // process died.
    ASSERT_TRUE(exists(ours));
    EXPECT_TRUE(exists(original));

    // Another item goes to the same Trash: the stray record is gone, the other program's stays.
    FaultyFiles files(state);
    // The same state folder as in the child is passed, since what it noted there is how this call
    // can tell our stray record from the foreign one. The foreign record still holds the name
    // other.mov, so this item becomes other.2.mov.
    const auto other = trash::moveToTrash(file(QStringLiteral("V/other.mov"), 20, 2), files, state);
    ASSERT_TRUE(other.ok()) << other.error.toStdString();
    EXPECT_FALSE(exists(ours));
    EXPECT_EQ(contents(foreign).size(), 40);
    EXPECT_EQ(other.trashedPath, trashFolder() + QStringLiteral("/files/other.2.mov"));
    EXPECT_FALSE(exists(state + QStringLiteral("/trash-records.json"))); // nothing left pending

    // The original takes its own name in the Trash after all.
    const auto again = trash::moveToTrash(original, files, state);
    ASSERT_TRUE(again.ok()) << again.error.toStdString();
    // With the stray record still there the name would count as taken and the item would get a
    // numbered one.
    EXPECT_EQ(again.trashedPath, trashFolder() + QStringLiteral("/files/clip.mov"));
    EXPECT_TRUE(trash::isTrashed(again.trashedPath));
}

// Three things are needed: the item itself, its record in info/, and a folder placed and named
// like a Trash of this user. The false rows each lack one of them.
TEST_F(TrashTest, WhatCountsAsTrashed)
{
    const QString uidName = uid();
    // Makes an item in files/, and its record if wanted, and returns the item's path. The record's
    // content plays no part in the expected answers.
    const auto entry = [&](const QString &trashFolderPath, bool withInfo) {
        const QString trashed = file(trashFolderPath + QStringLiteral("/files/x.mov"));
        if (withInfo)
            file(trashFolderPath + QStringLiteral("/info/x.mov.trashinfo"));
        return trashed;
    };
    // The row with 99999 compares with the real user id, so the table also holds when the tests
    // run as that user.
    const struct {
        QString path;
        bool trashed;
    } cases[] = {
        {entry(QStringLiteral("vol/.Trash-") + uidName, true), true},
        {entry(QStringLiteral("vol2/.Trash/") + uidName, true), true},
        {entry(QStringLiteral("home/.local/share/Trash"), true), true},
        {entry(QStringLiteral("vol3/.Trash-") + uidName, false), false}, // no info file
        {entry(QStringLiteral("w"), true), false},                       // "files" in some folder
        {entry(QStringLiteral("vol4/.Trash-99999"), true), uidName == QStringLiteral("99999")},
        {path(QStringLiteral("home/.local/share/Trash/files/missing.mov")), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(trash::isTrashed(c.path), c.trashed) << c.path.toStdString();
}

} // namespace
