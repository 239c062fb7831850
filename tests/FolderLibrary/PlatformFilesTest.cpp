/*
 * Checks the file layer on real files: moves and copies that refuse to overwrite, the rule for
 * which paths count as work folders that may be deleted, and two ways to prepare a folder. Of
 * those two, ensurePrivateFolder tightens an existing folder to 0700, while prepareStateFolder
 * leaves an existing mode alone and says why it refuses. Results come in two styles: an optional
 * error, where empty means success, and a bool, where true does. Foreign ownership and a failing
 * mkdir are simulated by a FaultyFiles passed to the call.
 */
#include "FolderTestSupport.h"

#include "Files/StateFolder.h"
#include "WorkFolders/FileSystem.h"
#include "WorkFolders/WorkFolders.h"

#include "../support/FileContents.h"

#include <sys/stat.h>

using namespace kbl;
using kbl::testing::FaultyFiles;
using kbl::testing::FolderTest;
using kbl::testing::modeOf;

namespace {

class PlatformFilesTest : public FolderTest {};

TEST_F(PlatformFilesTest, RenameAndCopyNeverReplace)
{
    const QString a = file(QStringLiteral("a"), 10, 1);
    const QString b = file(QStringLiteral("b"), 20, 2);
    // Under the common umask of 022 a new file gets 0644, so 0640 lets the permission check below
    // show that the copy takes its mode from the source.
    ASSERT_EQ(::chmod(QFile::encodeName(a).constData(), 0640), 0);

    // An empty optional means success here. value_or swaps it for a default FileError, so a call
    // that wrongly succeeds fails the comparison instead of reading an empty optional.
    EXPECT_EQ(files::renameNoReplace(a, b).value_or(files::FileError{}).code, EEXIST);
    EXPECT_EQ(files::copyNoReplace(a, b).value_or(files::FileError{}).code, EEXIST);
    // The sizes differ, 10 against 20, so they show that b was not overwritten and that the
    // refused rename did not consume a.
    EXPECT_EQ(contents(a).size(), 10);
    EXPECT_EQ(contents(b).size(), 20);

    const QString copy = path(QStringLiteral("copy"));
    EXPECT_FALSE(files::copyNoReplace(a, copy));
    EXPECT_EQ(contents(copy), contents(a));
    EXPECT_EQ(QFile::permissions(copy), QFile::permissions(a));

    const QString moved = path(QStringLiteral("moved"));
    // Read before the rename, because a is gone afterwards.
    const QByteArray bytes = contents(a);
    EXPECT_FALSE(files::renameNoReplace(a, moved));
    EXPECT_FALSE(exists(a));
    EXPECT_EQ(contents(moved), bytes);

    // A copy that fails part-way leaves no file behind.
    const QString dir = folder(QStringLiteral("dir"));
    // On Linux a folder can be opened for reading and fails with EISDIR only when read, so the
    // error can arrive after the target has been made.
    const auto failed = files::copyNoReplace(dir, path(QStringLiteral("from dir")));
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->code, EISDIR);
    EXPECT_FALSE(exists(path(QStringLiteral("from dir"))));
    EXPECT_EQ(files::removeFile(dir).value_or(files::FileError{}).code, EISDIR);
    EXPECT_TRUE(exists(dir));
}

// Accepted are kbl- plus six characters under Kobalin/work or under the user's own .kbl-work
// folder, and the fixed Kobalin/kbl-work. The made rows really exist, so a false answer there
// comes from name or place: aB3dE has five characters and aB3dE9x has seven.
TEST_F(PlatformFilesTest, WhatCountsAsOurWorkFolder)
{
    const QString uid = QString::number(::geteuid());
    folder(QStringLiteral("real"));
    const auto made = [&](const QString &relative) { return folder(relative); };
    // The parent has to exist before the link can be made in it. The names used would pass for a
    // real folder, so the link is the reason for refusal.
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
    // Made through the real folder, this also appears as d/Kobalin/work/kbl-aB3dE9. That row is
    // then refused for its linked parent and not for being absent, so this has to come before the
    // loop.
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
    // On Unix Qt reports the rights of the owner and of the current user separately, so mode 0700
    // on a folder of one's own shows as six flags.
    EXPECT_EQ(QFile::permissions(loose), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser
                                             | QFile::WriteUser | QFile::ExeUser);

    EXPECT_TRUE(files::ensurePrivateFolder(path(QStringLiteral("new/deep/er"))));
    // The folders made on the way count too: if only the last one were 0700, new and new/deep
    // could still be open to others.
    for (const char *made : {"new", "new/deep", "new/deep/er"}) {
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(path(QString::fromUtf8(made))).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u) << made;
    }

    file(QStringLiteral("plain"));
    EXPECT_FALSE(files::ensurePrivateFolder(path(QStringLiteral("plain"))));
    EXPECT_FALSE(files::ensurePrivateFolder(path(QStringLiteral("plain/below"))));
    // loose is already 0700 by now, so the link itself is what gets refused.
    ASSERT_TRUE(QFile::link(loose, path(QStringLiteral("link"))));
    EXPECT_FALSE(files::ensurePrivateFolder(path(QStringLiteral("link"))));
    EXPECT_FALSE(files::ensurePrivateFolder(QStringLiteral("relative")));
}

// A state folder is made 0700 when missing, used as it is when it is the user's alone, and
// refused when anyone else can write to it; its mode is never changed.
TEST_F(PlatformFilesTest, StateFolders)
{
    // The variable has the same name as the namespace. files::prepareStateFolder still finds the
    // namespace, since lookup of a name before :: ignores variables.
    FaultyFiles files;
    // The mode is set by chmod because the umask cuts the mode given to mkdir: with 022, a folder
    // asked for as 0775 would come out as 0755 and test nothing.
    const auto withMode = [&](const QString &relative, mode_t mode) {
        const QString p = folder(relative);
        EXPECT_EQ(::chmod(QFile::encodeName(p).constData(), mode), 0);
        return p;
    };
    const QString theirs = withMode(QStringLiteral("theirs"), 0700);
    files.ownedByAnother(theirs);
    const QString plain = file(QStringLiteral("plain"));
    const QString link = path(QStringLiteral("link"));
    ASSERT_TRUE(QFile::link(withMode(QStringLiteral("target"), 0755), link));
    // The fault sits on the parent, while the case asks for denied/state, so the error has to come
    // up from a folder made on the way.
    files.makeFolderFaults.insert(path(QStringLiteral("denied")), FaultyFiles::error(EACCES));
    const QString writable = QStringLiteral("other users can write to it");
    const struct {
        QString path;
        mode_t mode; // afterwards
        QString refusal;
    } cases[] = {
        {path(QStringLiteral("new/state")), 0700, {}},
        {withMode(QStringLiteral("kept"), 0755), 0755, {}},
        {withMode(QStringLiteral("readable"), 0744), 0744, {}},
        {link, 0755, {}},
        {withMode(QStringLiteral("group"), 0775), 0775, writable},
        {withMode(QStringLiteral("world"), 0707), 0707, writable},
        {withMode(QStringLiteral("sticky"), 01777), 01777, writable},
        {theirs, 0700, QStringLiteral("it belongs to another user")},
        {plain, modeOf(plain), QStringLiteral("it is not a folder")},
        {path(QStringLiteral("denied/state")), 0, QStringLiteral("it cannot be made (Permission denied)")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const auto refusal = files::prepareStateFolder(c.path, files);
        if (c.refusal.isEmpty())
            EXPECT_EQ(refusal, std::nullopt);
        else
            EXPECT_EQ(refusal, QStringLiteral("state folder %1 refused: %2").arg(c.path, c.refusal));
        // Mode 0 stands for a path that does not exist. The link row expects its target's 0755, so
        // modeOf has to follow links here.
        EXPECT_EQ(exists(c.path) ? modeOf(c.path) : 0, c.mode);
    }
    EXPECT_EQ(modeOf(path(QStringLiteral("new"))), 0700u); // each folder made on the way is private too
    EXPECT_FALSE(exists(path(QStringLiteral("denied"))));
}

} // namespace
