#include "FolderTestSupport.h"

#include "Trash/Trash.h"
#include "WorkFolders/FileSystem.h"
#include "WorkFolders/WorkFolders.h"

#include <sys/stat.h>

using namespace kbl;
using kbl::testing::FolderTest;

namespace {

class PlatformFilesTest : public FolderTest {};

TEST_F(PlatformFilesTest, RenameAndCopyNeverReplace)
{
    const QString a = file(QStringLiteral("a"), 10, 1);
    const QString b = file(QStringLiteral("b"), 20, 2);
    ASSERT_EQ(::chmod(QFile::encodeName(a).constData(), 0640), 0);

    EXPECT_EQ(files::renameNoReplace(a, b).value_or(files::FileError{}).code, EEXIST);
    EXPECT_EQ(files::copyNoReplace(a, b).value_or(files::FileError{}).code, EEXIST);
    EXPECT_EQ(contents(a).size(), 10);
    EXPECT_EQ(contents(b).size(), 20);

    const QString copy = path(QStringLiteral("copy"));
    EXPECT_FALSE(files::copyNoReplace(a, copy));
    EXPECT_EQ(contents(copy), contents(a));
    EXPECT_EQ(QFile::permissions(copy), QFile::permissions(a));

    const QString moved = path(QStringLiteral("moved"));
    const QByteArray bytes = contents(a);
    EXPECT_FALSE(files::renameNoReplace(a, moved));
    EXPECT_FALSE(exists(a));
    EXPECT_EQ(contents(moved), bytes);

    // A copy that fails part-way leaves no file behind.
    const QString dir = folder(QStringLiteral("dir"));
    const auto failed = files::copyNoReplace(dir, path(QStringLiteral("from dir")));
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->code, EISDIR);
    EXPECT_FALSE(exists(path(QStringLiteral("from dir"))));
    EXPECT_EQ(files::removeFile(dir).value_or(files::FileError{}).code, EISDIR);
    EXPECT_TRUE(exists(dir));
}

TEST_F(PlatformFilesTest, TrashPlacesAndChecks)
{
    const QString first = file(QStringLiteral("V/clip.mov"), 10, 1);
    const auto once = trash::moveToTrash(first);
    ASSERT_TRUE(once.ok()) << once.error.toStdString();
    EXPECT_EQ(once.trashedPath, trashFolder() + QStringLiteral("/files/clip.mov"));
    EXPECT_TRUE(trash::isTrashed(once.trashedPath));
    EXPECT_FALSE(exists(first));

    // A second file of the same name gets a name of its own in the Trash.
    file(QStringLiteral("V/clip.mov"), 20, 2);
    const auto twice = trash::moveToTrash(first);
    ASSERT_TRUE(twice.ok());
    EXPECT_NE(twice.trashedPath, once.trashedPath);
    EXPECT_EQ(contents(once.trashedPath).size(), 10);
    EXPECT_EQ(contents(twice.trashedPath).size(), 20);

    const QString uid = QString::number(::getuid());
    const auto entry = [&](const QString &trashFolderPath, bool withInfo) {
        const QString trashed = file(trashFolderPath + QStringLiteral("/files/x.mov"));
        if (withInfo)
            file(trashFolderPath + QStringLiteral("/info/x.mov.trashinfo"));
        return trashed;
    };
    const struct {
        QString path;
        bool trashed;
    } cases[] = {
        {entry(QStringLiteral("vol/.Trash-") + uid, true), true},
        {entry(QStringLiteral("vol2/.Trash/") + uid, true), true},
        {entry(QStringLiteral("vol3/.Trash-") + uid, false), false}, // no info file
        {entry(QStringLiteral("w"), true), false},                   // "files" in some folder
        {entry(QStringLiteral("vol4/.Trash-99999"), true), uid == QStringLiteral("99999")},
        {path(QStringLiteral("home/.local/share/Trash/files/missing.mov")), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(trash::isTrashed(c.path), c.trashed) << c.path.toStdString();
}

TEST_F(PlatformFilesTest, TrashThatCannotBeMadeKeepsTheFile)
{
    file(QStringLiteral("home/.local/share/Trash"), 1);
    const QString movie = file(QStringLiteral("V/clip.mov"));
    const auto outcome = trash::moveToTrash(movie);
    EXPECT_FALSE(outcome.ok());
    EXPECT_EQ(outcome.error, QStringLiteral("couldn't move it to the Trash"));
    EXPECT_EQ(contents(movie).size(), 100);
    EXPECT_FALSE(exists(path(QStringLiteral("files"))));

    const auto missing = trash::moveToTrash(path(QStringLiteral("V/none.mov")));
    EXPECT_FALSE(missing.ok());
    EXPECT_EQ(missing.code, ENOENT);
}

TEST_F(PlatformFilesTest, WhatCountsAsOurWorkFolder)
{
    const QString uid = QString::number(::geteuid());
    folder(QStringLiteral("real"));
    const auto made = [&](const QString &relative) { return folder(relative); };
    const auto linked = [&](const QString &relative) {
        QDir().mkpath(QFileInfo(path(relative)).path());
        EXPECT_TRUE(QFile::link(path(QStringLiteral("real")), path(relative)));
        return path(relative);
    };
    const struct {
        QString path;
        bool ours;
    } cases[] = {
        {made(QStringLiteral("c/Kobalin/work/kbl-aB3dE9")), true},
        {made(QStringLiteral("c/Kobalin/kbl-work")), true},
        {made(QStringLiteral("vol/.kbl-work-") + uid + QStringLiteral("/kbl-QWERTY")), true},
        {made(QStringLiteral("c/Kobalin/work/kbl-aB3dE")), false},
        {made(QStringLiteral("c/Kobalin/work/kbl-aB3dE9x")), false},
        {made(QStringLiteral("c/Kobalin/work/other")), false},
        {made(QStringLiteral("c/Other/work/kbl-aB3dE9")), false},
        {made(QStringLiteral("c/Other/kbl-work")), false},
        {made(QStringLiteral("vol/.kbl-work-99999999/kbl-QWERTY")), false},
        {made(QStringLiteral("vol/kbl-QWERTY")), false},
        {linked(QStringLiteral("c/Kobalin/work/kbl-LINKED")), false},
        {linked(QStringLiteral("d/Kobalin/work")) + QStringLiteral("/kbl-aB3dE9"), false}, // inside a linked folder
        {path(QStringLiteral("c/Kobalin/work/kbl-NOTHER")), false},
        {path(QStringLiteral("c/Kobalin/work/../work/kbl-aB3dE9")), false},
        {QStringLiteral("kbl-work"), false},
    };
    folder(QStringLiteral("real/kbl-aB3dE9"));
    for (const auto &c : cases)
        EXPECT_EQ(files::WorkFolders::isWorkFolder(c.path), c.ours) << c.path.toStdString();

    // Removal refuses what is not ours.
    EXPECT_FALSE(files::WorkFolders::remove(path(QStringLiteral("c/Other/kbl-work"))));
    EXPECT_TRUE(exists(path(QStringLiteral("c/Other/kbl-work"))));
    EXPECT_TRUE(files::WorkFolders::remove(path(QStringLiteral("c/Kobalin/kbl-work"))));
    EXPECT_FALSE(exists(path(QStringLiteral("c/Kobalin/kbl-work"))));
}

TEST_F(PlatformFilesTest, PrivateFolders)
{
    const QString loose = folder(QStringLiteral("loose"));
    ASSERT_EQ(::chmod(QFile::encodeName(loose).constData(), 0755), 0);
    EXPECT_TRUE(files::ensurePrivateFolder(loose));
    EXPECT_EQ(QFile::permissions(loose), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser
                                             | QFile::WriteUser | QFile::ExeUser);

    EXPECT_TRUE(files::ensurePrivateFolder(path(QStringLiteral("new/deep/er"))));
    for (const char *made : {"new", "new/deep", "new/deep/er"}) {
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(path(QString::fromUtf8(made))).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u) << made;
    }

    file(QStringLiteral("plain"));
    EXPECT_FALSE(files::ensurePrivateFolder(path(QStringLiteral("plain"))));
    EXPECT_FALSE(files::ensurePrivateFolder(path(QStringLiteral("plain/below"))));
    ASSERT_TRUE(QFile::link(loose, path(QStringLiteral("link"))));
    EXPECT_FALSE(files::ensurePrivateFolder(path(QStringLiteral("link"))));
    EXPECT_FALSE(files::ensurePrivateFolder(QStringLiteral("relative")));
}

} // namespace
