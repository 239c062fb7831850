// The kobalin-photos command, run as a process against a library in a temporary folder.

#include "PhotosFixture.h"

namespace kbl::testing {
namespace {

using photos::Asset;

// Runs the command as a separate process and then inspects the same library through the owner's
// and the application's stores, so the checks also prove that changes made by one process are
// visible to another. Imports return the new identifier, which the later steps use to find records
// and files. Exit code 0 means success, 1 a request that couldn't be fully carried out, and 2 a
// command line that wasn't understood. Deletions are made on the application's side, which gives
// the restore and purge commands something to work on.
class PhotosTool : public PhotosFixture {
protected:
    void removeThroughTheApplication(const QString &id)
    {
        // The application's side needs consent for deletions, so a prompt that agrees at once is
        // installed first.
        store->setDeletionPrompt([](QList<Asset>) -> QCoro::Task<bool> { co_return true; });
        // Waits until the change is finished, so the identifier captured by reference stays valid
        // throughout and the deletion is complete when the helper returns.
        const auto error = QCoro::waitFor(
            store->performChanges([&](photos::ChangeRequests &changes) { changes.deleteAssets({asset(id)}); }));
        EXPECT_FALSE(error);
    }
};

TEST_F(PhotosTool, ImportRecordsEveryFlag)
{
    const QString file = clip();
    // A repeated --subtype adds to the earlier one, so hfr and screen end up as two bits of the
    // same value. The two album options differ in the flag stored with the album: true for the
    // user's own, false for a shared one.
    const QString id = import({file, "--name", "IMG_0042.MOV", "--date", "2024-05-01T10:00:00Z", "--location",
                               "52.5,13.4", "--favorite", "--hidden", "--album", "Trips", "--shared-album", "Family",
                               "--subtype", "hfr", "--subtype", "screen", "--source", "shared"});
    const Asset a = asset(id);
    EXPECT_EQ(a.creationDate, utc(2024, 5, 1, 10));
    EXPECT_EQ(a.location, (photos::Location{52.5, 13.4}));
    EXPECT_TRUE(a.isFavorite);
    EXPECT_TRUE(a.isHidden);
    EXPECT_EQ(a.mediaSubtypes, photos::MediaSubtype::highFrameRateVideo | photos::MediaSubtype::screenRecordingVideo);
    EXPECT_EQ(a.sourceType, photos::SourceType::cloudShared);
    EXPECT_EQ(a.pixelWidth, 160);
    EXPECT_EQ(a.pixelHeight, 90);
    // Leaves room for the clip's length not being an exact second in whole frames and time units.
    EXPECT_NEAR(a.duration, 1.0, 0.05);
    ASSERT_EQ(a.resources.size(), 1);
    EXPECT_EQ(a.resources.first().originalFilename, QStringLiteral("IMG_0042.MOV"));
    EXPECT_EQ(a.resources.first().fileSize, QFileInfo(file).size());
    EXPECT_EQ(a.resources.first().locallyAvailable, true);
    EXPECT_TRUE(QFileInfo::exists(file)); // copied, not moved
    // Album identifiers are created by the import, so they are read back from the owner, while
    // titles, flags and order are pinned down here.
    const QList<photos::Album> expected{{owner->albums()[0].localIdentifier, "Trips", true},
                                        {owner->albums()[1].localIdentifier, "Family", false}};
    EXPECT_EQ(owner->albumsContaining(id), expected);

    // A second import joins the same album instead of making another.
    const QString second = import({file, "--album", "Trips"});
    EXPECT_EQ(owner->albums().size(), 2);
    // On an empty list, value(0) gives a default album, so a missing membership fails the
    // comparison instead of ending the process.
    EXPECT_EQ(owner->albumsContaining(second).value(0).title, QStringLiteral("Trips"));
}

TEST_F(PhotosTool, ImportsCloudOnlyEditedMovedAndUndatedVideos)
{
    const QString cloud = import({clip(), "--cloud-only"});
    EXPECT_EQ(asset(cloud).resources.first().locallyAvailable, false);
    // Cloud-only videos do have a file, kept under a separate cloud folder in a subfolder named
    // after the asset. The availability flag, not the lack of a file, makes them cloud-only.
    EXPECT_TRUE(storedFile(cloud).startsWith(root() + QStringLiteral("/cloud/") + cloud + QLatin1Char('/')));
    EXPECT_TRUE(QFileInfo::exists(storedFile(cloud)));

    // The edited option adds two resources behind the original video, which is what the scan's
    // filter recognises as an edit.
    const QString edited = import({clip(), "--edited"});
    QList<int> types;
    for (const photos::Resource &r : asset(edited).resources)
        types << r.type;
    EXPECT_EQ(types, (QList<int>{photos::ResourceType::video, photos::ResourceType::adjustmentData,
                                  photos::ResourceType::fullSizeVideo}));
    EXPECT_FALSE(PhotosLibrary::candidate(asset(edited), 0)); // edited videos are never listed

    const QString loose = path(QStringLiteral("loose.mp4"));
    ASSERT_TRUE(QFile::copy(clip(), loose));
    // Must be read before the import, because the move takes the file away. Without --date the
    // modification time becomes the creation date; it is compared in whole seconds, so a lost
    // fraction doesn't matter.
    const QDateTime modified = QFileInfo(loose).lastModified().toUTC();
    const QString moved = import({loose, "--move"});
    EXPECT_FALSE(QFileInfo::exists(loose));
    EXPECT_EQ(asset(moved).creationDate->toSecsSinceEpoch(), modified.toSecsSinceEpoch());

    // The word none gives an asset without a date, unlike leaving the option out.
    const QString undated = import({clip(), "--date", "none"});
    EXPECT_FALSE(asset(undated).creationDate);
}

TEST_F(PhotosTool, ListRestoreAndPurge)
{
    const QString kept = import({clip(), "--name", "IMG_1.MOV", "--favorite", "--album", "Trips"});
    const QString gone = import({clip(), "--name", "IMG_2.MOV", "--date", "2024-01-02T03:04:05Z"});

    const ToolResult listed = tool({"list"});
    ASSERT_EQ(listed.code, 0);
    const QStringList lines = listed.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    const QString size = QString::number(QFileInfo(clip()).size());
    // Columns are separated by tabs: identifier, date, flags, size, name and albums, with a dash
    // for an empty one. Lines are picked by identifier, so their order isn't tested.
    EXPECT_EQ(lines.filter(gone).value(0),
              gone + QStringLiteral("\t2024-01-02T03:04:05Z\t-\t") + size + QStringLiteral("\tIMG_2.MOV\t-"));
    // This import had no --date, so its date depends on the clip's file and the check covers the
    // columns after it.
    EXPECT_TRUE(lines.filter(kept).value(0).endsWith(QStringLiteral("\tfavorite\t") + size + QStringLiteral("\tIMG_1.MOV\tTrips")));

    removeThroughTheApplication(gone);
    EXPECT_EQ(tool({"list"}).out.split(QLatin1Char('\n'), Qt::SkipEmptyParts).size(), 1);
    const ToolResult deleted = tool({"list", "--deleted"});
    ASSERT_EQ(deleted.code, 0);
    EXPECT_TRUE(deleted.out.startsWith(gone + QLatin1Char('\t'))) << deleted.out.toStdString();

    // The unknown identifier doesn't stop the valid one from being restored; the exit code still
    // reports that something was missing.
    const ToolResult restored = tool({"restore", gone, "00000000-0000-0000-0000-000000000000"});
    EXPECT_EQ(restored.code, 1); // one of them was not in Recently Deleted
    EXPECT_EQ(restored.out.trimmed(), QStringLiteral("restored 1"));
    EXPECT_TRUE(store->fetchAsset(gone));

    removeThroughTheApplication(gone);
    // A plain purge spares what was deleted just now, and --all takes it regardless of age.
    EXPECT_EQ(tool({"purge"}).out.trimmed(), QStringLiteral("purged 0")); // deleted just now
    EXPECT_TRUE(QFileInfo::exists(storedFile(gone)));
    // The path is built from the identifier, so it can still be checked once the record is gone.
    // The asset's whole folder must disappear, not just the video in it.
    const QString folder = root() + QStringLiteral("/originals/") + gone;
    EXPECT_EQ(tool({"purge", "--all"}).out.trimmed(), QStringLiteral("purged 1"));
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_TRUE(tool({"list", "--deleted"}).out.isEmpty());
    EXPECT_TRUE(store->fetchAsset(kept));
}

TEST_F(PhotosTool, ShowsAndSetsTheApplicationsAccess)
{
    const QString chosen = import({clip()});
    import({clip()});
    EXPECT_EQ(tool({"access"}).out.trimmed(), QStringLiteral("full"));
    ASSERT_EQ(tool({"access", "limited", chosen}).code, 0);
    EXPECT_EQ(PhotosLibrary::access(*store), LibraryAccess::limited);
    // Two videos were imported, so a single result shows that the selection limits what the
    // application's store returns.
    ASSERT_EQ(store->fetchVideoAssets().size(), 1);
    EXPECT_EQ(store->fetchVideoAssets().first().localIdentifier, chosen);
    // A selection makes sense for limited access alone, so identifiers after another status are
    // refused as a usage error, just like an unknown status.
    EXPECT_EQ(tool({"access", "denied", chosen}).code, 2);
    EXPECT_EQ(tool({"access", "everything"}).code, 2);
}

TEST_F(PhotosTool, RefusesBadInputAndChangesNothing)
{
    const QString text = path(QStringLiteral("notes.mov"));
    fixtures::writeTextFile(text, QStringLiteral("not a movie"));
    // Mistakes in the command line give 2, while a well-formed import of a missing or unreadable
    // file gives 1. The location 100,0 has the right shape, but a latitude can't exceed 90.
    const struct {
        QStringList args;
        int code;
        QString message;
    } cases[] = {
        {{"frobnicate"}, 2, "unknown command"},
        {{"import"}, 2, "import needs a FILE"},
        {{"import", path("missing.mov")}, 1, "no such file"},
        {{"import", text}, 1, "the file isn't a video the library can read"},
        {{"import", clip(), "--date", "yesterday"}, 2, "not a date"},
        {{"import", clip(), "--location", "100,0"}, 2, "not a location"},
        {{"import", clip(), "--subtype", "slow"}, 2, "unknown subtype"},
        {{"import", clip(), "--album"}, 2, "--album needs a value"},
        {{"purge", "--everything"}, 2, "unknown option"},
        {{"restore"}, 2, "restore needs at least one ID"},
    };
    for (const auto &c : cases) {
        const ToolResult r = tool(c.args);
        EXPECT_EQ(r.code, c.code) << c.args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
    }
    // Checked after all the cases: neither a record nor a folder may remain, even from the import
    // that got as far as reading the text file.
    EXPECT_EQ(owner->fetchVideoAssetCount(), 0);
    EXPECT_TRUE(QDir(root() + QStringLiteral("/originals")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());

    // The library path runs through a regular file, so no folder can exist or be created there and
    // opening has to fail.
    const ToolResult unopenable = tool({"list"}, text + QStringLiteral("/library"));
    EXPECT_EQ(unopenable.code, 1);
    EXPECT_TRUE(unopenable.err.contains("couldn't be opened")) << unopenable.err.toStdString();
}

} // namespace
} // namespace kbl::testing
