/*
 * Clears originals through the folder library on real files in a temporary home, then checks which
 * originals went, where the new file ended up and what was reported. A test writes an original and
 * its new file, wraps them in a done item whose sizes are read from disk, and often alters the
 * files or the record before clearing. The answer maps an item's id to the place of its new file,
 * and an item that wasn't cleared is left out of it. Within a test the disk carries over from one
 * call to the next, so a later count or size depends on the earlier calls.
 */
#include "FolderTestSupport.h"
#include "Files/VolumeSpace.h"

using namespace kbl;
using kbl::testing::await;
using kbl::testing::FaultyFiles;
using kbl::testing::FolderTest;

namespace {

class ClearTest : public FolderTest {
protected:
    // An original (300 bytes) and its saved new file (120 bytes), side by side.
    QueueItem converted(const QString &original, const QString &newFile) const
    {
        // The sizes tell the files apart after a rename: 300 bytes at a path means the original is
        // still there, 120 means the new file has taken the name. Both files are written before
        // doneItem runs, which matters because it reads the recorded sizes from disk.
        return doneItem(file(original, 300, 1), file(newFile, 120, 2));
    }
    // A Trash folder that doesn't exist lists as empty, so this also works before anything was
    // trashed. QDir sorts by name by default, which gives the joined lists below a fixed order.
    QStringList inTrash() const { return QDir(trashFolder() + QStringLiteral("/files")).entryList(QDir::Files); }

    // The file's modification time as a batch records it, to the second.
    static QDateTime modifiedOf(const QString &p)
    {
        // Both value() calls throw when the file or its time is missing, so the file must exist at
        // this point.
        return QDateTime::fromSecsSinceEpoch(files::status(p).value().modified.value().toSecsSinceEpoch(), Qt::UTC);
    }
};

// What a clearing reports as it goes.
struct Reports {
    // Kept as a list so that the reports stay in the order they came.
    QList<std::pair<QString, OutputRef>> list;
    // The callback holds a pointer to this object, so the object must stay in place until the
    // clearing has ended.
    ClearedItem add() { return [this](const QString &id, const OutputRef &output) { list.append({id, output}); }; }
    // Turns the reports into the same type a clearing returns, so that the two can be compared
    // directly.
    ClearedOutputs asOutputs() const
    {
        ClearedOutputs out;
        for (const auto &[id, output] : list)
            out.insert(id, output);
        return out;
    }
};

TEST_F(ClearTest, ToTheTrash)
{
    const QueueItem item = converted(QStringLiteral("V/holiday.mov"), QStringLiteral("V/holiday (HEVC).mov"));
    // Read before clearing, because afterwards this path holds the new file and the original's
    // bytes are found in the Trash.
    const QByteArray original = contents(path(QStringLiteral("V/holiday.mov")));
    auto lib = library();

    const auto cleared = await(lib->clearOriginals({item}, OriginalsChoice::trash, {}));
    ASSERT_TRUE(cleared);
    // Original and new file are both .mov, so the new file takes over the original's exact path,
    // and the answer gives that path instead of the "(HEVC)" one.
    EXPECT_EQ(*cleared, (ClearedOutputs{{item.id, OutputRef::file(path(QStringLiteral("V/holiday.mov")))}}));
    EXPECT_EQ(contents(path(QStringLiteral("V/holiday.mov"))).size(), 120); // the new file, renamed
    EXPECT_FALSE(exists(path(QStringLiteral("V/holiday (HEVC).mov"))));
    EXPECT_EQ(contents(trashFolder() + QStringLiteral("/files/holiday.mov")), original);
    // A Trash entry has two halves: the file under files/ and a record under info/ with the same
    // name plus .trashinfo, which tells where the file came from.
    const QByteArray info = contents(trashFolder() + QStringLiteral("/info/holiday.mov.trashinfo"));
    EXPECT_TRUE(info.startsWith("[Trash Info]\n")) << info.toStdString();
    EXPECT_TRUE(info.contains("\nPath=") && info.contains("holiday.mov")) << info.toStdString();
}

TEST_F(ClearTest, NewFileTakesTheOriginalsNameWhenFree)
{
    for (const OriginalsChoice choice : OriginalsChoice::allCases) {
        // Each choice works in a folder of its own, so files left by one pass can't occupy names
        // in the next.
        const QString dir = OriginalsChoice(choice).rawValue();
        SCOPED_TRACE(dir.toStdString());
        // The extensions differ here: the new file takes the original's base name but keeps its
        // own extension, so holiday.mov with "holiday (HEVC).mp4" ends as holiday.mp4.
        const QueueItem free = converted(dir + QStringLiteral("/A/holiday.mov"), dir + QStringLiteral("/A/holiday (HEVC).mp4"));
        const QueueItem taken = converted(dir + QStringLiteral("/B/holiday.mov"), dir + QStringLiteral("/B/holiday (HEVC).mp4"));
        // Occupies the name the new file in B would take. The original is still cleared, but the
        // new file keeps its "(HEVC)" name.
        file(dir + QStringLiteral("/B/holiday.mp4"), 5);
        auto lib = library();

        const auto cleared = lib->clearOriginalsSync({free, taken}, choice);
        ASSERT_TRUE(cleared);
        EXPECT_EQ(cleared->value(free.id), OutputRef::file(path(dir + QStringLiteral("/A/holiday.mp4"))));
        EXPECT_EQ(cleared->value(taken.id), OutputRef::file(path(dir + QStringLiteral("/B/holiday (HEVC).mp4"))));
        EXPECT_FALSE(exists(path(dir + QStringLiteral("/A/holiday.mov"))));
        EXPECT_FALSE(exists(path(dir + QStringLiteral("/B/holiday.mov"))));
        EXPECT_EQ(contents(path(dir + QStringLiteral("/B/holiday.mp4"))).size(), 5); // never replaced
    }
    // Only the Trash choice put anything in the Trash.
    EXPECT_EQ(inTrash().size(), 2);
}

TEST_F(ClearTest, DeletingChecksTheNewFileFirst)
{
    const QueueItem good = converted(QStringLiteral("V/good.mov"), QStringLiteral("V/good (HEVC).mov"));
    const QueueItem missing = converted(QStringLiteral("V/missing.mov"), QStringLiteral("V/missing (HEVC).mov"));
    // Removed after the item was built, so the item still records 120 bytes for a file that is no
    // longer there.
    QFile::remove(path(QStringLiteral("V/missing (HEVC).mov")));
    QueueItem changed = converted(QStringLiteral("V/changed.mov"), QStringLiteral("V/changed (HEVC).mov"));
    // The file on disk has 120 bytes, so one byte of difference from the record is enough for a
    // refusal.
    changed.outputBytes = 121;
    QueueItem unrecorded = converted(QStringLiteral("V/unrecorded.mov"), QStringLiteral("V/unrecorded (HEVC).mov"));
    // Without a recorded size there is nothing to check the new file against, and deleting is
    // refused.
    unrecorded.outputBytes.reset();
    QueueItem replaced = converted(QStringLiteral("V/replaced.mov"), QStringLiteral("V/replaced (HEVC).mov"));
    // The original on disk has 300 bytes, so the record no longer fits it.
    replaced.sourceBytes = 299; // another file took the original's name after converting
    auto lib = library();

    // The good item comes last, which shows that the skipped and refused ones before it don't end
    // the run.
    const auto cleared =
        lib->clearOriginalsSync({missing, changed, unrecorded, replaced, good}, OriginalsChoice::deleteAfterCheck);
    ASSERT_TRUE(cleared);
    // One cleared item makes the call succeed, and the refused ones show only by their absence
    // from the answer.
    EXPECT_EQ(cleared->keys(), QList<QString>{good.id});
    EXPECT_EQ(contents(path(QStringLiteral("V/good.mov"))).size(), 120);
    for (const char *kept : {"V/missing.mov", "V/changed.mov", "V/unrecorded.mov", "V/replaced.mov"})
        EXPECT_EQ(contents(path(QString::fromUtf8(kept))).size(), 300) << kept;
    // Deleting doesn't go by way of the Trash.
    EXPECT_TRUE(inTrash().isEmpty());

    // Alone, a refused item fails the call with its reason; a missing new file is skipped silently.
    const struct {
        QueueItem item;
        OriginalsChoice choice;
        const char *error; // none: succeeds with nothing cleared
    } alone[] = {
        {changed, OriginalsChoice::deleteAfterCheck,
         "the original couldn't be cleared (the new file has changed since it was saved)"},
        {unrecorded, OriginalsChoice::deleteAfterCheck,
         "the original couldn't be cleared (the new file's size wasn't recorded)"},
        {replaced, OriginalsChoice::deleteAfterCheck,
         "the original couldn't be cleared (the original has changed since it was converted)"},
        {missing, OriginalsChoice::deleteAfterCheck, nullptr},
        {missing, OriginalsChoice::trash, nullptr},
    };
    // The items from above can be used again because the first call left their files untouched.
    for (const auto &c : alone) {
        const auto result = lib->clearOriginalsSync({c.item}, c.choice);
        if (c.error) {
            ASSERT_FALSE(result) << c.error;
            EXPECT_EQ(result.error().errorDescription(), QString::fromUtf8(c.error));
        } else {
            ASSERT_TRUE(result);
            EXPECT_TRUE(result->isEmpty());
        }
        // Checked after each call, whether it failed or succeeded with nothing cleared: the
        // original still has its 300 bytes.
        EXPECT_EQ(contents(*c.item.sourceRef.filePath()).size(), 300);
    }
}

TEST_F(ClearTest, TheNewFileItselfIsNeverCleared)
{
    const QueueItem item = converted(QStringLiteral("V/holiday.mov"), QStringLiteral("V/holiday (HEVC).mov"));
    auto lib = library();
    // From here on the original is in the Trash and the 120-byte new file is called holiday.mov,
    // the path the item still names as its source.
    const auto first = lib->clearOriginalsSync({item}, OriginalsChoice::trash);
    ASSERT_TRUE(first);

    // Cleared again, with the old reference (the first result was never recorded) or with the
    // one the first clearing gave: only the old one counts as cleared, and nothing is touched.
    QueueItem renamed = item;
    // Source and output are now one path, so clearing this source would lose the new file itself.
    renamed.outputRef = first->value(item.id);
    for (const QueueItem &again : {item, renamed})
        for (const OriginalsChoice choice : OriginalsChoice::allCases) {
            const auto second = lib->clearOriginalsSync({again}, choice);
            ASSERT_TRUE(second);
            // With the old reference, "holiday (HEVC).mov" is gone and holiday.mov has the
            // recorded 120 bytes, so the item counts as cleared. With the new reference the source
            // is the output, and the answer is empty.
            EXPECT_EQ(second->keys(), again.outputRef == item.outputRef ? QList<QString>{item.id} : QList<QString>{});
        }
    EXPECT_EQ(contents(path(QStringLiteral("V/holiday.mov"))).size(), 120);
    // The one file in the Trash comes from the first clearing; the four repeats added nothing.
    EXPECT_EQ(inTrash().size(), 1);

    // Another name of the same file is the same file.
    const QString original = file(QStringLiteral("W/a.mov"));
    const QString linked = path(QStringLiteral("W/a (HEVC).mov"));
    // A hard link gives one file two paths. Size and time agree by nature and the paths differ, so
    // only the file's identity on disk shows that source and output are the same.
    ASSERT_EQ(::link(QFile::encodeName(original).constData(), QFile::encodeName(linked).constData()), 0);
    const auto hard = lib->clearOriginalsSync({doneItem(original, linked)}, OriginalsChoice::deleteAfterCheck);
    ASSERT_TRUE(hard);
    EXPECT_TRUE(hard->isEmpty());
    EXPECT_TRUE(exists(original));
}

TEST_F(ClearTest, OriginalAlreadyGone)
{
    const QueueItem item = converted(QStringLiteral("V/holiday.mov"), QStringLiteral("V/holiday (HEVC).mov"));
    // The item was built while the original existed, so it still records the 300 bytes.
    QFile::remove(path(QStringLiteral("V/holiday.mov")));
    auto lib = library();
    const auto cleared = lib->clearOriginalsSync({item}, OriginalsChoice::deleteAfterCheck);
    ASSERT_TRUE(cleared);
    // With nothing left to delete, the rename is still carried out and the item counts as cleared,
    // under the original's name.
    EXPECT_EQ(cleared->value(item.id), OutputRef::file(path(QStringLiteral("V/holiday.mov"))));
    EXPECT_EQ(contents(path(QStringLiteral("V/holiday.mov"))).size(), 120);
}

TEST_F(ClearTest, EachItemIsReportedAsItIsCleared)
{
    const QueueItem first = converted(QStringLiteral("V/first.mov"), QStringLiteral("V/first (HEVC).mov"));
    const QueueItem second = converted(QStringLiteral("V/second.mov"), QStringLiteral("V/second (HEVC).mov"));
    const QueueItem missing = converted(QStringLiteral("V/missing.mov"), QStringLiteral("V/missing (HEVC).mov"));
    // The item without a new file stands between the two good ones in the call and must produce no
    // report.
    QFile::remove(path(QStringLiteral("V/missing (HEVC).mov")));
    auto lib = library();

    // At each report: the item, the size of the file at its reported path, what the Trash holds.
    std::vector<std::string> seen;
    // The disk is read inside the callback, so the text captures the state at that moment and not
    // at the end of the run.
    const ClearedItem report = [&](const QString &id, const OutputRef &output) {
        seen.push_back(QStringLiteral("%1 %2 [%3]")
                           .arg(QFileInfo(id).fileName(), QString::number(contents(output.asFile()->path).size()),
                                inTrash().join(QLatin1Char(' ')))
                           .toStdString());
    };
    const auto cleared = await(lib->clearOriginals({first, missing, second}, OriginalsChoice::trash, report));
    ASSERT_TRUE(cleared);
    EXPECT_EQ(cleared->size(), 2);
    // 120 bytes at the reported path shows that the rename is done before the report. The first
    // report finds just first.mov in the Trash, so it came before the second original was moved.
    EXPECT_EQ(seen, (std::vector<std::string>{"first.mov 120 [first.mov]", "second.mov 120 [first.mov second.mov]"}));
}

// A clearing cut short (the process killed after its last step, before the batch was saved)
// leaves the original gone and the new file under the original's name. Taken up again, such an
// item counts as cleared and nothing is touched; anything less certain stays as it is.
TEST_F(ClearTest, AClearingCutShortCountsAsDone)
{
    // The cases vary what is found at the name the new file would have taken. A file there counts
    // as the new file when its size is the recorded 120 bytes and the original is out of the way.
    const struct {
        const char *what;
        QString extension;  // of the new file
        // The item records 120, so 121 stands for some other file.
        qint64 atTheName;   // bytes of the file that now has the name it would take
        bool originalThere; // holiday.mov still holds the original
        bool cleared;
    } cases[] = {
        {"renamed to the original's name", QStringLiteral("mov"), 120, false, true},
        {"renamed with its own extension", QStringLiteral("mp4"), 120, false, true},
        {"another file has the name", QStringLiteral("mov"), 121, false, false},
        {"the original is still there", QStringLiteral("mp4"), 120, true, false},
    };
    for (const OriginalsChoice choice : OriginalsChoice::allCases) {
        // Numbers the folders within a choice, 1 to 4, so that no case meets the files of another.
        int n = 0;
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(OriginalsChoice(choice).rawValue().toStdString()) + ": " + c.what);
            const QString dir = OriginalsChoice(choice).rawValue() + QLatin1Char('/') + QString::number(++n);
            const QString original = dir + QStringLiteral("/holiday.mov");
            // For a .mov new file this is the original's own path; for an .mp4 one it is a second
            // name beside it.
            const QString named = dir + QStringLiteral("/holiday.") + c.extension;
            // Built from real files first so that the recorded sizes are right; the lines below
            // then bring the disk to the state an interrupted run leaves.
            const QueueItem item = converted(original, dir + QStringLiteral("/holiday (HEVC).") + c.extension);
            if (!c.originalThere)
                QFile::remove(path(original));
            QFile::remove(path(dir + QStringLiteral("/holiday (HEVC).") + c.extension));
            // Must follow the removals, since in the .mov cases it writes to the path the original
            // just left. The seed differs from those of the other two files, so the match rests on
            // the size and not on the bytes.
            file(named, c.atTheName, 3);
            const QByteArray before = contents(path(named));
            auto lib = library();

            Reports reports;
            const auto cleared = lib->clearOriginalsSync({item}, choice, reports.add());
            ASSERT_TRUE(cleared);
            const ClearedOutputs expected =
                c.cleared ? ClearedOutputs{{item.id, OutputRef::file(path(named))}} : ClearedOutputs{};
            EXPECT_EQ(*cleared, expected);
            // An item found to be already done is reported like one cleared now, so the reports
            // agree with the answer.
            EXPECT_EQ(reports.asOutputs(), expected);
            EXPECT_EQ(contents(path(named)), before);
            // In the .mov cases something exists at the original's path even though the original
            // is gone: the file written under that name.
            EXPECT_EQ(exists(path(original)), c.originalThere || c.extension == QLatin1String("mov"));
        }
    }
    // Covers the trash choice as well: finding a clearing already done moves nothing.
    EXPECT_TRUE(inTrash().isEmpty());
}

// The Trash would keep what the new file lacks just as surely as deleting would lose it.
TEST_F(ClearTest, AnOriginalChangedSinceItsConversionStaysInEitherMode)
{
    // Each change escapes one of the two checks: appending may fall within the recorded second but
    // alters the size, and a new time leaves the size as it was.
    const struct {
        const char *what;
        std::function<void(const QString &)> change;
    } changes[] = {
        {"bytes appended",
         [](const QString &p) {
             // Four bytes more, so 304 on disk against 300 recorded.
             QFile f(p);
             ASSERT_TRUE(f.open(QIODevice::Append));
             f.write("more");
         }},
        {"written again at the same size",
         [](const QString &p) {
             QFile f(p);
             ASSERT_TRUE(f.open(QIODevice::ReadWrite));
             // Qt sets a file's time through an open file. A full minute is added because the
             // recorded time is kept to the second, where a smaller shift could be lost.
             ASSERT_TRUE(f.setFileTime(modifiedOf(p).addSecs(60), QFileDevice::FileModificationTime));
         }},
    };
    auto lib = library();
    for (const OriginalsChoice choice : OriginalsChoice::allCases)
        for (const auto &c : changes) {
            SCOPED_TRACE(std::string(OriginalsChoice(choice).rawValue().toStdString()) + ": " + c.what);
            const QString dir = OriginalsChoice(choice).rawValue() + QLatin1Char('/') + QString::fromUtf8(c.what);
            QueueItem item = converted(dir + QStringLiteral("/clip.mov"), dir + QStringLiteral("/clip (HEVC).mov"));
            const QString original = *item.sourceRef.filePath();
            // Has to be recorded before the change, or the item would describe the changed file
            // and be cleared.
            item.sourceModified = modifiedOf(original);
            c.change(original);
            // Taken after the change, so the comparison below shows that the clearing itself
            // altered nothing.
            const QByteArray changed = contents(original);

            const auto result = lib->clearOriginalsSync({item}, choice);
            ASSERT_FALSE(result);
            EXPECT_EQ(result.error().errorDescription(),
                      QStringLiteral("the original couldn't be cleared (the original has changed since it was converted)"));
            EXPECT_EQ(contents(original), changed);
            EXPECT_EQ(contents(path(dir + QStringLiteral("/clip (HEVC).mov"))).size(), 120);
        }
    EXPECT_TRUE(inTrash().isEmpty());

    // Unchanged it goes, and so does one of an older batch that recorded no time.
    for (const OriginalsChoice choice : OriginalsChoice::allCases) {
        const QString dir = QStringLiteral("same/") + OriginalsChoice(choice).rawValue();
        QueueItem recorded = converted(dir + QStringLiteral("/a.mov"), dir + QStringLiteral("/a (HEVC).mov"));
        // With the time recorded and the file left alone, both size and time agree.
        recorded.sourceModified = modifiedOf(*recorded.sourceRef.filePath());
        // doneItem sets no modification time, so this item is judged without one.
        const QueueItem older = converted(dir + QStringLiteral("/b.mov"), dir + QStringLiteral("/b (HEVC).mov"));
        const auto cleared = lib->clearOriginalsSync({recorded, older}, choice);
        ASSERT_TRUE(cleared);
        EXPECT_EQ(cleared->size(), 2) << OriginalsChoice(choice).rawValue().toStdString();
    }
}

TEST_F(ClearTest, FailuresLeaveTheirOriginals)
{
    const QueueItem stuck = converted(QStringLiteral("V/stuck.mov"), QStringLiteral("V/stuck (HEVC).mov"));
    const QueueItem fine = converted(QStringLiteral("V/fine.mov"), QStringLiteral("V/fine (HEVC).mov"));
    auto files = std::make_shared<FaultyFiles>();
    // Faults are keyed by full path, so the calls for the other item reach the real file system.
    // The code is 0 because the message is what gets checked.
    files->trashFaults.insert(*stuck.sourceRef.filePath(), {0, QStringLiteral("the Trash is full")});
    // Not met by the first call, which uses the Trash; it serves the deleting case further down.
    files->removeFaults.insert(*stuck.sourceRef.filePath(), FaultyFiles::error(EACCES));
    auto lib = library({}, files);

    const auto both = await(lib->clearOriginals({stuck, fine}, OriginalsChoice::trash, {}));
    ASSERT_TRUE(both);
    // The failure of the first item neither stops the second nor fails the call.
    EXPECT_EQ(both->keys(), QList<QString>{fine.id});

    const struct {
        OriginalsChoice choice;
        const char *text;
    } alone[] = {
        {OriginalsChoice::trash, "the original couldn't be cleared (the Trash is full)"},
        {OriginalsChoice::deleteAfterCheck, "the original couldn't be cleared (Permission denied)"},
    };
    // With the failing item alone nothing is cleared, so the call fails and passes on the text of
    // the underlying error.
    for (const auto &c : alone) {
        const auto failed = await(lib->clearOriginals({stuck}, c.choice, {}));
        ASSERT_FALSE(failed);
        EXPECT_EQ(failed.error().errorDescription(), QString::fromUtf8(c.text));
    }
    // After three failed attempts both files still have their own names: the new file isn't
    // renamed unless the original is out of the way.
    EXPECT_EQ(contents(path(QStringLiteral("V/stuck.mov"))).size(), 300);
    EXPECT_EQ(contents(path(QStringLiteral("V/stuck (HEVC).mov"))).size(), 120);
}

TEST_F(ClearTest, ATrashThatCannotBeUsed)
{
    // The Trash of a volume other than the home one lies at its top in a folder named after the
    // user's id, such as .Trash-1000 for user 1000.
    const QString volumeTrash = path(QStringLiteral("vol/.Trash-")) + QString::number(::getuid());
    const struct {
        const char *what;
        QString folder;
        std::function<void(FaultyFiles &)> setUp;
    } cases[] = {
        {"a file stands where the home Trash would be", QStringLiteral("V"),
         [this](FaultyFiles &) { file(QStringLiteral("home/.local/share/Trash"), 1); }},
        {"a read-only volume", QStringLiteral("vol/V"),
         [&](FaultyFiles &files) {
             // The folder is given another device number, so it looks like a volume of its own and
             // the home Trash doesn't serve it.
             files.separateVolume(path(QStringLiteral("vol")));
             // Creating the volume's Trash folder then fails as it would on a read-only disk.
             files.makeFolderFaults.insert(volumeTrash, FaultyFiles::error(EROFS));
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QueueItem item = converted(c.folder + QStringLiteral("/holiday.mov"), c.folder + QStringLiteral("/holiday (HEVC).mov"));
        auto files = std::make_shared<FaultyFiles>();
        // Runs after the item's files are written and before the library is made, so the faults
        // are in place for the clearing.
        c.setUp(*files);
        auto lib = library({}, files);
        const auto failed = await(lib->clearOriginals({item}, OriginalsChoice::trash, {}));
        ASSERT_FALSE(failed);
        EXPECT_EQ(failed.error().errorDescription(),
                  QStringLiteral("the original couldn't be cleared (its volume has no usable Trash)"));
        EXPECT_EQ(contents(path(c.folder + QStringLiteral("/holiday.mov"))).size(), 300);
        EXPECT_EQ(contents(path(c.folder + QStringLiteral("/holiday (HEVC).mov"))).size(), 120);
        // The current folder is the test's root, so a Trash path that came out empty or relative
        // would leave its "files" folder here.
        EXPECT_FALSE(exists(path(QStringLiteral("files"))));
    }
}

// Space comes back only from deleting, on the original's own volume, and only where clearing
// then deletes: the answer must match what clearing does.
TEST_F(ClearTest, ClearingFreesSpaceOnlyWhereItDeletes)
{
    const QueueItem good = converted(QStringLiteral("V/good.mov"), QStringLiteral("V/good (HEVC).mov"));
    const QueueItem missing = converted(QStringLiteral("V/missing.mov"), QStringLiteral("V/missing (HEVC).mov"));
    QFile::remove(path(QStringLiteral("V/missing (HEVC).mov")));
    QueueItem changed = converted(QStringLiteral("V/changed.mov"), QStringLiteral("V/changed (HEVC).mov"));
    changed.outputBytes = 121;
    // Its new file is intact, so clearing still succeeds, but there is no original left whose
    // deletion could give space back.
    const QueueItem gone = converted(QStringLiteral("V/gone.mov"), QStringLiteral("V/gone (HEVC).mov"));
    QFile::remove(path(QStringLiteral("V/gone.mov")));
    // Copied from the good item, so it differs from it in its source alone.
    QueueItem photo = good;
    photo.sourceRef = SourceRef::photos(QStringLiteral("ABC"));
    auto lib = library();

    const auto here = lib->spaceVolume(good);
    ASSERT_TRUE(here);
    EXPECT_EQ(here, files::volumeDevice(path(QStringLiteral("V"))));
    // A video in a folder not made yet is measured where its nearest folder lies.
    EXPECT_EQ(lib->spaceVolume(doneItem(path(QStringLiteral("V/new/deeper/x.mov")), std::nullopt)), here);

    for (const QueueItem &item : {good, missing, changed, gone, photo}) {
        SCOPED_TRACE(item.id.toStdString());
        EXPECT_FALSE(lib->volumeFreedByClearing(item, OriginalsChoice::trash));
        // Asked before the clearing below, which changes the very files the answer is based on.
        const auto freed = lib->volumeFreedByClearing(item, OriginalsChoice::deleteAfterCheck);
        const QString original = item.sourceRef.filePath().value_or(QString());
        const auto before = files::status(original);
        (void)lib->clearOriginalsSync({item}, OriginalsChoice::deleteAfterCheck);
        const auto after = files::status(original); // the new file may have taken the name
        // Existence alone isn't enough, as the new file may now have the original's name. For
        // good.mov the path exists before and after but holds another file, so space was freed.
        // For changed.mov it is the same file, so none was.
        EXPECT_EQ(freed.has_value(), item.sourceRef.isFile() && before && !(after && after->sameFile(*before)));
        if (freed) {
            EXPECT_EQ(freed, here);
        }
    }
}

TEST_F(ClearTest, OnlyFileItemsWithFileOutputs)
{
    // The three items share this original, so clearing any one of them would show in the checks at
    // the end.
    const QString original = file(QStringLiteral("V/a.mov"));
    const QString newFile = file(QStringLiteral("V/a (HEVC).mov"));
    QueueItem photoSource = doneItem(original, newFile);
    photoSource.sourceRef = SourceRef::photos(QStringLiteral("ABC"));
    QueueItem photoOutput = doneItem(original, std::nullopt);
    photoOutput.outputRef = OutputRef::photos(QStringLiteral("DEF"));
    const QueueItem noOutput = doneItem(original, std::nullopt);
    auto lib = library();
    const auto cleared = lib->clearOriginalsSync({photoSource, photoOutput, noOutput}, OriginalsChoice::trash);
    // Items of these kinds are passed over without an error, unlike a refused item, which fails
    // the call when it is alone.
    ASSERT_TRUE(cleared);
    EXPECT_TRUE(cleared->isEmpty());
    EXPECT_TRUE(exists(original));
    EXPECT_TRUE(exists(newFile));
}

} // namespace
