/*
 * Checks how a finished work file becomes a file next to its original. Each test makes an
 * original, asks the library for a work path, fills it with noise and calls save or saveSync, then
 * looks at the name chosen, the bytes and what is left behind. A save moves the work file and
 * falls back to copying; a name already in use sends it on to the next number. FaultyFiles makes
 * moves and copies fail or hides files from the name check, and a failed save must leave the
 * original and the work file in place.
 */
#include "FolderTestSupport.h"

using namespace kbl;
using kbl::testing::await;
using kbl::testing::FaultyFiles;
using kbl::testing::FolderTest;

namespace {

class SaveTest : public FolderTest {
protected:
    // A finished work file in a work folder of the library.
    static QString workFile(FolderLibrary &lib, const QString &original, const QString &extension)
    {
        // The library picks the place, and the extension passed here is the one the saved file
        // ends up with. The 64 bytes differ in length from the originals and from the files that
        // hold names, so contents cannot be mixed up unnoticed.
        const QString work = lib.workURL(doneItem(original, std::nullopt), extension);
        EXPECT_FALSE(fixtures::writeRandomBytes(work, 64, 7));
        return work;
    }
};

TEST_F(SaveTest, NamesNextToTheOriginal)
{
    // The number goes inside the brackets and starts at 2, and the first free name is taken: with
    // "(HEVC 2)" in use but "(HEVC)" free, the plain form is used. A name counts as taken only
    // with the same extension, and just the last extension is cut, so "a.b.m4v" keeps "a.b".
    const struct {
        const char *original;
        const char *extension;
        QList<const char *> taken;
        const char *saved;
    } cases[] = {
        {"holiday.mov", "mov", {}, "holiday (HEVC).mov"},
        {"holiday.mov", "mov", {"holiday (HEVC).mov"}, "holiday (HEVC 2).mov"},
        {"holiday.mov", "mov", {"holiday (HEVC).mov", "holiday (HEVC 2).mov"}, "holiday (HEVC 3).mov"},
        {"holiday.mov", "mov", {"holiday (HEVC 2).mov"}, "holiday (HEVC).mov"},
        {"clip.qt", "mov", {}, "clip (HEVC).mov"}, // the extension is the work file's
        {"Clip.MP4", "mp4", {"Clip (HEVC).mov"}, "Clip (HEVC).mp4"},
        {"a.b.m4v", "m4v", {}, "a.b (HEVC).m4v"},
    };
    int run = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.saved);
        // Each case has its own folder, so files saved by earlier cases do not hold names in later
        // ones.
        const QString dir = QStringLiteral("case%1/").arg(run++);
        const QString original = file(dir + QString::fromUtf8(c.original), 200, 1);
        for (const char *taken : c.taken)
            file(dir + QString::fromUtf8(taken), 10, 2);
        auto lib = library();
        const QString work = workFile(*lib, original, QString::fromUtf8(c.extension));
        // Read now, because a successful save takes the work file away.
        const QByteArray converted = contents(work);

        const auto saved = await(lib->save(work, doneItem(original, std::nullopt)));
        ASSERT_TRUE(saved);
        EXPECT_EQ(saved->asFile()->path, path(dir + QString::fromUtf8(c.saved)));
        EXPECT_EQ(contents(saved->asFile()->path), converted);
        EXPECT_FALSE(exists(work));
        EXPECT_EQ(contents(original).size(), 200);
        for (const char *taken : c.taken)
            EXPECT_EQ(contents(path(dir + QString::fromUtf8(taken))).size(), 10) << taken;
    }
}

TEST_F(SaveTest, NeverReplacesAName)
{
    const QString original = file(QStringLiteral("V/holiday.mov"));
    // A dangling link holds its name.
    ASSERT_TRUE(QFile::link(path(QStringLiteral("nowhere")), path(QStringLiteral("V/holiday (HEVC).mov"))));
    // A file that appears after its name was checked: the seam hides it from the check only.
    file(QStringLiteral("V/holiday (HEVC 2).mov"), 10);
    auto files = std::make_shared<FaultyFiles>();
    // The status call finds nothing there, so the name looks free; the move still meets the real
    // file and fails. Saving has to go on to the next number: the link holds the first name, the
    // hidden file the second, and the third is used.
    files->vanished = {path(QStringLiteral("V/holiday (HEVC 2).mov"))};
    auto lib = library({}, files);

    const auto saved = lib->saveSync(workFile(*lib, original, QStringLiteral("mov")), doneItem(original, std::nullopt));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->asFile()->path, path(QStringLiteral("V/holiday (HEVC 3).mov")));
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("V/holiday (HEVC).mov"))).isSymLink());
    EXPECT_EQ(contents(path(QStringLiteral("V/holiday (HEVC 2).mov"))).size(), 10);

    // The same when the move cannot be done and the file is copied.
    const QString work = workFile(*lib, original, QStringLiteral("mov"));
    // The library shares this object, so faults added now take effect. They are keyed by the path
    // moved, so the move of this work file fails for every name tried.
    files->renameFaults.insert(work, FaultyFiles::error(EXDEV));
    files->vanished.insert(path(QStringLiteral("V/holiday (HEVC 4).mov")));
    file(QStringLiteral("V/holiday (HEVC 4).mov"), 10);
    const auto copied = lib->saveSync(work, doneItem(original, std::nullopt));
    ASSERT_TRUE(copied);
    // The link, the hidden file and the first save hold the names up to "(HEVC 3)". The copy then
    // runs into the hidden "(HEVC 4)" as well, which leaves 5.
    EXPECT_EQ(copied->asFile()->path, path(QStringLiteral("V/holiday (HEVC 5).mov")));
    EXPECT_EQ(contents(path(QStringLiteral("V/holiday (HEVC 4).mov"))).size(), 10);
}

TEST_F(SaveTest, CopiesWhenTheMoveFails)
{
    const QString original = file(QStringLiteral("V/holiday.mov"));
    auto files = std::make_shared<FaultyFiles>();
    auto lib = library({}, files);
    const QString work = workFile(*lib, original, QStringLiteral("mov"));
    const QByteArray converted = contents(work);
    // EXDEV is what a move between two volumes gives. The files here share one volume, so the seam
    // has to supply it.
    files->renameFaults.insert(work, FaultyFiles::error(EXDEV));

    const auto saved = lib->saveSync(work, doneItem(original, std::nullopt));
    ASSERT_TRUE(saved);
    EXPECT_EQ(contents(saved->asFile()->path), converted);
    // A copy leaves its source behind, so the save has to remove the work file itself.
    EXPECT_FALSE(exists(work));
}

TEST_F(SaveTest, FullDiskLeavesEverythingInPlace)
{
    const QString original = file(QStringLiteral("V/holiday.mov"), 300);
    const QByteArray before = contents(original);
    auto files = std::make_shared<FaultyFiles>();
    auto lib = library({}, files);
    const QString work = workFile(*lib, original, QStringLiteral("mov"));
    // The move has to fail first, or the copy with its full disk would never be tried.
    files->renameFaults.insert(work, FaultyFiles::error(EXDEV));
    files->copyFaults.insert(work, FaultyFiles::error(ENOSPC));

    const auto saved = await(lib->save(work, doneItem(original, std::nullopt)));
    ASSERT_FALSE(saved);
    // The message carries the copy's error, not the one from the move before it.
    EXPECT_EQ(saved.error().errorDescription(), QStringLiteral("the new file couldn't be saved (No space left on device)"));
    EXPECT_EQ(contents(original), before);
    EXPECT_TRUE(exists(work));
    // No partly written file may stay next to the original.
    EXPECT_EQ(QDir(path(QStringLiteral("V"))).entryList(QDir::Files), QStringList{"holiday.mov"});
}

TEST_F(SaveTest, OnlyFileSources)
{
    auto lib = library();
    const QString original = file(QStringLiteral("V/a.mov"));
    const QString work = workFile(*lib, original, QStringLiteral("mov"));
    // An item that points into a photo library has no folder to save next to. The save is turned
    // down before the work file is touched.
    QueueItem photo;
    photo.sourceRef = SourceRef::photos(QStringLiteral("ABC"));
    const auto saved = await(lib->save(work, photo));
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error(), LibraryError::notFound());
    EXPECT_TRUE(exists(work));

    // A work file that is not there.
    const auto missing = lib->saveSync(path(QStringLiteral("nothing.mov")), doneItem(original, std::nullopt));
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), LibraryError::saveFailed(QStringLiteral("No such file or directory")));
}

TEST_F(SaveTest, CarriesDatesAndTags)
{
    const QString original = file(QStringLiteral("V/holiday.mov"));
    const QString untagged = file(QStringLiteral("V/plain.mov"));
    // Tags are kept as user attributes, which some file systems lack. The whole test is skipped
    // there, the dates included.
    if (!files::setTags(original, "family,summer 2019"))
        GTEST_SKIP() << "this file system keeps no user attributes";
    // Whole seconds, so the comparison does not depend on how finely the file system keeps times.
    const QDateTime taken = QDateTime::fromSecsSinceEpoch(1'561'000'000, Qt::UTC);
    for (const QString &p : {original, untagged}) {
        QFile f(p);
        // Opening for reading and writing keeps the contents, and setFileTime needs the file open.
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(taken, QFileDevice::FileModificationTime));
    }

    auto lib = library();
    // The work file is written only now, so its own time is the present; finding the old time on
    // the saved file shows that it was carried over.
    const auto saved = lib->saveSync(workFile(*lib, original, QStringLiteral("mov")), doneItem(original, std::nullopt));
    ASSERT_TRUE(saved);
    EXPECT_EQ(QFileInfo(saved->asFile()->path).lastModified().toUTC(), taken);
    EXPECT_EQ(files::tags(saved->asFile()->path), QByteArray("family,summer 2019"));

    // Without tags on the original, the new file's own are left alone.
    const QString work = workFile(*lib, untagged, QStringLiteral("mov"));
    // Nothing to carry must not be taken as tags to clear.
    ASSERT_TRUE(files::setTags(work, "own"));
    const auto plain = lib->saveSync(work, doneItem(untagged, std::nullopt));
    ASSERT_TRUE(plain);
    EXPECT_EQ(files::tags(plain->asFile()->path), QByteArray("own"));
    EXPECT_EQ(QFileInfo(plain->asFile()->path).lastModified().toUTC(), taken);

    // An original gone meanwhile: saved all the same, with nothing to carry.
    const QString gone = file(QStringLiteral("V/gone.mov"));
    // The work path is asked for while the original still exists. The item built after the removal
    // has a source size of 0, and the save must not stumble over that either.
    const QString late = workFile(*lib, gone, QStringLiteral("mov"));
    QFile::remove(gone);
    EXPECT_TRUE(lib->saveSync(late, doneItem(gone, std::nullopt)));
}

} // namespace
