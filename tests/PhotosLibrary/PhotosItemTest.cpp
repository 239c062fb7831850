// Sources, work files, saving, clearing and thumbnails of the photo library, on a real store.

#include "PhotosFixture.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <sys/stat.h>

namespace kbl::testing {
namespace {

using photos::Asset;

// SHA-256 of the whole content. A file that can't be opened gives an empty array, which never
// equals a real digest of 32 bytes.
QByteArray digest(const QString &file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Permission bits of the path itself: lstat doesn't follow a link, so a link is not mistaken for
// the folder it points to. A missing path gives 0, which fails a comparison with 0700.
unsigned modeOf(const QString &path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 0777) : 0;
}

class PhotosItems : public PhotosFixture {
protected:
    // Answers every deletion prompt with `answer`, remembering what was asked.
    void answerDeletions(bool answer)
    {
        // The answer is fixed when the prompt is installed; a test that needs another one installs
        // a new prompt.
        store->setDeletionPrompt([this, answer](QList<Asset> assets) -> QCoro::Task<bool> {
            asked << assets;
            co_return answer;
        });
    }

    // A work file as the converter leaves it.
    QString workFile(const QString &name = QStringLiteral("work.mov"))
    {
        const QString file = path(name);
        // QFile::copy doesn't overwrite, so a leftover of the same name has to go first.
        QFile::remove(file);
        // EXPECT rather than ASSERT, because a fatal assertion can't be used in a function that
        // returns a value.
        EXPECT_TRUE(QFile::copy(clip(), file));
        return file;
    }

    // One inner list for each prompt shown, so the outer size counts prompts. Tests that loop
    // empty it at the start of each round.
    QList<QList<Asset>> asked;
};

// --- prepareSource ---

TEST_F(PhotosItems, LocalVideoIsReadInPlace)
{
    const QString id = add({});
    const auto source = await(library->prepareSource(itemFor(id)));
    ASSERT_TRUE(source.hasValue());
    EXPECT_EQ(source->url(), QFileInfo(storedFile(id)).canonicalFilePath());
    // No copy was made, so cleanup has nothing to delete and must leave the library's own file
    // alone.
    source->cleanup();
    EXPECT_TRUE(QFileInfo::exists(source->url()));
    EXPECT_TRUE(workFiles().isEmpty());
}

TEST_F(PhotosItems, CloudOnlyVideoIsExportedIntoThePrivateWorkFolder)
{
    // A usable extension is kept as written, upper case included. A name without a dot, or with a
    // space in its extension, falls back to "mov".
    const struct {
        QString name;
        QString extension;
    } cases[] = {
        {"IMG_0001.MP4", "MP4"},
        {"no extension", "mov"},
        {"odd.m p4", "mov"},
    };
    for (const auto &c : cases) {
        const QString id = add({.name = c.name, .cloudOnly = true});
        const auto source = await(library->prepareSource(itemFor(id, c.name, true)));
        ASSERT_TRUE(source.hasValue()) << source.error().errorDescription().toStdString();
        const QFileInfo exported(source->url());
        EXPECT_EQ(exported.path(), workDir());
        // "src-", an upper-case UUID in groups of 8-4-4-4-12 digits, then the expected extension.
        // Anchoring both ends means nothing of the original's name can slip in.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^src-[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\\.") + c.extension + "$")
                        .match(exported.fileName())
                        .hasMatch())
            << exported.fileName().toStdString();
        EXPECT_EQ(digest(source->url()), digest(clip()));
        EXPECT_EQ(modeOf(workDir()), 0700u);
        // Here the source is a copy, so cleanup deletes it, unlike for a video read in place.
        source->cleanup();
        // QFileInfo can cache what it reads from disk. This object was asked only for parts of its
        // path so far, so the answer is fresh; an exists() call before cleanup could make it
        // stale.
        EXPECT_FALSE(exported.exists());
    }
}

TEST_F(PhotosItems, FailedExportLeavesNoPartialFile)
{
    // Each case damages the stored file behind the library's back: cut to 1000 bytes, or removed.
    // The two must be told apart by their messages.
    const struct {
        const char *what;
        std::function<void(const QString &file)> spoil;
        QString message;
    } cases[] = {
        {"cut short", [](const QString &file) { QFile(file).resize(1000); }, "the download was incomplete"},
        {"missing", [](const QString &file) { QFile::remove(file); }, "its data is missing"},
    };
    for (const auto &c : cases) {
        const QString id = add({.cloudOnly = true});
        c.spoil(storedFile(id));
        const auto source = await(library->prepareSource(itemFor(id, QStringLiteral("clip.mov"), true)));
        ASSERT_FALSE(source.hasValue()) << c.what;
        EXPECT_EQ(source.error(), LibraryError::downloadFailed(c.message)) << c.what;
        // The work folder has to be empty after either failure, including the one where some data
        // was there to copy.
        EXPECT_EQ(workFiles(), QStringList()) << c.what;
    }
}

TEST_F(PhotosItems, PrepareSourceOfWhatIsNotThereIsNotFound)
{
    // Three ways of not being there: an asset marked deleted, an item whose source is a file, and
    // an identifier that matches nothing.
    const QString deleted = add({});
    // Setting the column at all marks the asset as deleted; the value 0 counts as well.
    sql(QStringLiteral("UPDATE assets SET deleted_ms = 0 WHERE id = ?"), {deleted});
    // The asset behind this item and the file it refers to both exist, so only the kind of
    // reference can cause the refusal.
    QueueItem fileItem = itemFor(add({}));
    fileItem.sourceRef = SourceRef::file(clip());
    for (const QueueItem &item : {fileItem, itemFor(deleted), itemFor(QStringLiteral("0000-NOT-AN-ID"))}) {
        const auto source = await(library->prepareSource(item));
        ASSERT_FALSE(source.hasValue());
        EXPECT_EQ(source.error(), LibraryError::notFound());
    }
}

// --- work files ---

TEST_F(PhotosItems, WorkFilesAreNewNamesInThePrivateFolderAndGoWhole)
{
    const QString first = library->workURL(QueueItem(), QStringLiteral("m4v"));
    // Taken literally, this extension would lead out of the work folder; the name must end in
    // ".mov" and stay inside.
    const QString second = library->workURL(QueueItem(), QStringLiteral("../x"));
    // The same arguments give another name, so two conversions never share a work file.
    EXPECT_NE(first, library->workURL(QueueItem(), QStringLiteral("m4v")));
    EXPECT_EQ(QFileInfo(first).path(), workDir());
    EXPECT_TRUE(first.endsWith(QLatin1String(".m4v")));
    EXPECT_TRUE(second.endsWith(QLatin1String(".mov")));
    EXPECT_EQ(QFileInfo(second).path(), workDir());
    // Only the name is handed out, not a file, though the folder is already there with its private
    // mode.
    EXPECT_FALSE(QFileInfo::exists(first));
    EXPECT_EQ(modeOf(workDir()), 0700u);
    EXPECT_GT(library->freeSpace(QueueItem()), 0);

    // A leftover inside makes the folder non-empty, so removal has to take its content along.
    fixtures::writeTextFile(first, QStringLiteral("partial"));
    library->removeWorkFiles();
    EXPECT_FALSE(QFileInfo::exists(workDir()));
    library->removeWorkFiles(); // nothing left: no effect
}

TEST_F(PhotosItems, AWorkFolderThatIsALinkIsNeitherUsedNorFollowed)
{
    const QString elsewhere = path(QStringLiteral("elsewhere"));
    QDir().mkpath(elsewhere);
    fixtures::writeTextFile(elsewhere + QStringLiteral("/keep.txt"), QStringLiteral("mine"));
    // The link needs its parent folder, and the work folder itself must not exist yet or the link
    // couldn't be made.
    QDir().mkpath(QFileInfo(workDir()).path());
    ASSERT_TRUE(QFile::link(elsewhere, workDir()));
    // Nothing is exported through a work folder that is not a private folder of ours.
    const QString cloud = add({.cloudOnly = true});
    // It takes a cloud-only video to reach the work folder; a local one would be read in place.
    const auto source = await(library->prepareSource(itemFor(cloud, QStringLiteral("clip.mov"), true)));
    ASSERT_FALSE(source.hasValue());
    EXPECT_EQ(source.error().kind(), LibraryError::Kind::downloadFailed);
    // The exact list shows that the refused export wrote nothing through the link.
    EXPECT_EQ(QDir(elsewhere).entryList(QDir::Files), QStringList{QStringLiteral("keep.txt")});

    // The link itself is removed while the folder it points to keeps its content.
    library->removeWorkFiles();
    EXPECT_FALSE(QFileInfo(workDir()).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(elsewhere + QStringLiteral("/keep.txt")));
}

// --- save ---

TEST_F(PhotosItems, SavedAssetKeepsDateLocationFlagsNameAndUserAlbums)
{
    const QString trips = addAlbum(QStringLiteral("Trips"));
    // Made with false as second argument, this album contains the original too, yet the saved
    // asset must not join it.
    const QString shared = addAlbum(QStringLiteral("Family"), false);
    const QString summer = addAlbum(QStringLiteral("Summer"));
    // The first case sets every property that is carried over. The second sets only a name, so the
    // save must not invent a date, place, flag or album.
    const struct {
        NewVideo original;
        QStringList albums; // titles the new asset joins
    } cases[] = {
        {{.name = "IMG_0007.MOV", .date = utc(2023, 7, 1), .location = photos::Location{45.5, -73.6}, .favorite = true,
          .hidden = true, .albums = {trips, shared, summer}},
         {"Trips", "Summer"}},
        {{.name = "clip.mov"}, {}},
    };
    for (const auto &c : cases) {
        const QString originalId = add(c.original);
        const QString work = workFile();
        const auto saved = await(library->save(work, itemFor(originalId, c.original.name)));
        ASSERT_TRUE(saved.hasValue()) << saved.error().errorDescription().toStdString();
        ASSERT_TRUE(saved->asPhotos());
        const QString newId = saved->asPhotos()->localIdentifier;
        EXPECT_NE(newId, originalId);
        EXPECT_FALSE(QFileInfo::exists(work)); // moved into the library

        const Asset made = asset(newId);
        EXPECT_EQ(made.creationDate, c.original.date);
        EXPECT_EQ(made.location, c.original.location);
        EXPECT_EQ(made.isFavorite, c.original.favorite);
        EXPECT_EQ(made.isHidden, c.original.hidden);
        EXPECT_EQ(made.mediaSubtypes, 0u);
        ASSERT_EQ(made.resources.size(), 1);
        EXPECT_EQ(made.resources.first().type, photos::ResourceType::video);
        EXPECT_EQ(made.resources.first().originalFilename, c.original.name);
        // The work file was a copy of the standard clip and is gone by now, so the stored content
        // is compared with that clip.
        EXPECT_EQ(digest(storedFile(newId)), digest(clip()));
        QStringList titles;
        for (const photos::Album &album : owner->albumsContaining(newId))
            titles << album.title;
        // List equality also checks the order, Trips before Summer.
        EXPECT_EQ(titles, c.albums);
        EXPECT_TRUE(asset(originalId).localIdentifier == originalId); // the original stays until cleared
    }
}

TEST_F(PhotosItems, SaveFailures)
{
    const QString gone = add({});
    sql(QStringLiteral("UPDATE assets SET deleted_ms = 0 WHERE id = ?"), {gone});
    const QString kept = add({});
    QueueItem fileItem = itemFor(kept);
    fileItem.sourceRef = SourceRef::file(clip());
    const QString notAVideo = path(QStringLiteral("not-a-video.mov"));
    // Random bytes under a .mov name: the refusal has to come from the content, not the extension.
    fixtures::writeRandomBytes(notAVideo, 4096);
    // Never created, which leads to the case where the change succeeds without a new asset.
    const QString noFile = path(QStringLiteral("vanished.mov"));

    const struct {
        const char *what;
        QString work;
        QueueItem item;
        LibraryError error;
    } cases[] = {
        {"original deleted meanwhile", workFile(QStringLiteral("a.mov")), itemFor(gone), LibraryError::notFound()},
        {"a file reference", workFile(QStringLiteral("b.mov")), fileItem, LibraryError::notFound()},
        {"the store refuses the file", notAVideo, itemFor(kept),
         LibraryError::saveFailed("the file isn't a video the library can read")},
        // The change succeeds but creates nothing: that is no save.
        {"no new identifier", noFile, itemFor(kept), LibraryError::saveFailed("the library made no new video")},
    };
    // Live and deleted assets are counted together, so a failed save can't hide a stray asset
    // among the deleted ones.
    const qint64 before = owner->fetchVideoAssetCount() + owner->deletedAssets().size();
    for (const auto &c : cases) {
        const auto saved = await(library->save(c.work, c.item));
        ASSERT_FALSE(saved.hasValue()) << c.what;
        EXPECT_EQ(saved.error(), c.error) << c.what << ": " << saved.error().errorDescription().toStdString();
        // The vanished file was never there, so only the other cases can show that a failed save
        // leaves the work file in place.
        if (QFileInfo(c.work).fileName() != QLatin1String("vanished.mov")) {
            EXPECT_TRUE(QFileInfo::exists(c.work)) << c.what << ": the work file is the caller's to delete";
        }
    }
    // The same number is then compared with the folders under "originals", which relies on one
    // folder for each asset, deleted ones included.
    EXPECT_EQ(owner->fetchVideoAssetCount() + owner->deletedAssets().size(), before);
    // Nothing is left in the library from the failed saves.
    EXPECT_EQ(QDir(root() + QStringLiteral("/originals")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), before);
}

// --- clearOriginals ---

TEST_F(PhotosItems, ClearingMovesConfirmedOriginalsIntoRecentlyDeleted)
{
    // The outcome is the same for each choice: confirmed originals go to the recently deleted
    // assets.
    for (const OriginalsChoice choice : OriginalsChoice::allCases) {
        asked.clear();
        answerDeletions(true);
        const QString a = add({});
        const QString b = add({});
        const QString c = add({});
        const QString newA = add({});
        const QString newC = add({});
        QueueItem itemA = itemFor(a);
        itemA.outputRef = OutputRef::photos(newA);
        QueueItem itemB = itemFor(b); // its new video went to a file: taken without a check
        itemB.outputRef = OutputRef::file(path(QStringLiteral("nowhere.mov")));
        QueueItem itemC = itemFor(c); // the user deleted its new asset: the original stays
        itemC.outputRef = OutputRef::photos(newC);
        sql(QStringLiteral("UPDATE assets SET deleted_ms = 0 WHERE id = ?"), {newC});
        // Without an output there is nothing to replace the original, so this item must appear
        // neither in the question nor in the result.
        QueueItem noOutput = itemFor(add({}));

        const auto cleared = await(library->clearOriginals({itemA, itemB, itemC, noOutput}, choice, {}));
        ASSERT_TRUE(cleared.hasValue()) << cleared.error().errorDescription().toStdString();
        // Each cleared item's id maps to its output, unchanged; for b that is a path where no file
        // exists.
        const ClearedOutputs expected{{itemA.id, *itemA.outputRef}, {itemB.id, *itemB.outputRef}};
        EXPECT_EQ(*cleared, expected);
        // One question covers the whole batch, and it names only a and b, in the order of the
        // items.
        ASSERT_EQ(asked.size(), 1);
        QStringList askedIds;
        for (const Asset &x : asked.first())
            askedIds << x.localIdentifier;
        EXPECT_EQ(askedIds, (QStringList{a, b}));

        // Checked with contains rather than equality, because later rounds still find the deleted
        // assets of earlier ones.
        QStringList inRecentlyDeleted;
        for (const Asset &x : owner->deletedAssets())
            inRecentlyDeleted << x.localIdentifier;
        EXPECT_TRUE(inRecentlyDeleted.contains(a) && inRecentlyDeleted.contains(b));
        EXPECT_FALSE(inRecentlyDeleted.contains(c));
        EXPECT_TRUE(QFileInfo::exists(storedFile(a))); // kept on disk until purged
        EXPECT_TRUE(store->fetchAsset(c));
    }
}

TEST_F(PhotosItems, DecliningOrNobodyToAskClearsNothing)
{
    // A prompt that answers no and no prompt at all must end alike, as declined; only the number
    // of questions differs, 1 against 0.
    for (const bool prompt : {true, false}) {
        asked.clear();
        if (prompt)
            answerDeletions(false);
        else
            store->setDeletionPrompt({});
        const QString original = add({});
        QueueItem item = itemFor(original);
        item.outputRef = OutputRef::photos(add({}));
        const auto cleared = await(library->clearOriginals({item}, OriginalsChoice::trash, {}));
        ASSERT_FALSE(cleared.hasValue());
        EXPECT_EQ(cleared.error(), LibraryError::declined());
        EXPECT_EQ(asked.size(), prompt ? 1 : 0);
        EXPECT_TRUE(store->fetchAsset(original));
    }
}

TEST_F(PhotosItems, NothingToClearAsksNobody)
{
    // The prompt would agree, so the empty result can't come from a refusal.
    answerDeletions(true);
    QueueItem fileSource = itemFor(add({}));
    fileSource.sourceRef = SourceRef::file(clip());
    fileSource.outputRef = OutputRef::file(clip());
    // Neither item qualifies: the first has an output but a file as its source, the second is an
    // asset without an output. The result is a success with nothing in it, not declined.
    const auto cleared = await(library->clearOriginals({fileSource, itemFor(add({}))}, OriginalsChoice::trash, {}));
    ASSERT_TRUE(cleared.hasValue());
    EXPECT_TRUE(cleared->isEmpty());
    EXPECT_TRUE(asked.isEmpty());
}

// --- thumbnail ---

TEST_F(PhotosItems, ThumbnailFillsTheSquareAndNeedsAnAsset)
{
    // The 320 by 240 frame is scaled until its shorter side fills 120: a factor of 0.5, giving 160
    // by 120. The longer side runs over the square and is not cropped.
    fixtures::ClipSpec spec;
    spec.width = 320;
    spec.height = 240;
    spec.seconds = 2;
    const QString local = add({.clip = clip(QStringLiteral("big.mp4"), spec)});
    const QString cloud = add({.cloudOnly = true, .clip = clip(QStringLiteral("big.mp4"), spec)});
    for (const QString &id : {local, cloud}) {
        const auto image = await(library->thumbnail(SourceRef::photos(id), 120));
        ASSERT_TRUE(image) << id.toStdString();
        EXPECT_EQ(image->height(), 120);
        EXPECT_EQ(image->width(), 160);
    }
    // No image comes back for a file reference, even to a real clip, nor for a well-formed
    // identifier that has no asset.
    EXPECT_FALSE(await(library->thumbnail(SourceRef::file(clip()), 120)));
    EXPECT_FALSE(await(library->thumbnail(SourceRef::photos(QStringLiteral("00000000-0000-0000-0000-000000000000")), 120)));
}

} // namespace
} // namespace kbl::testing
