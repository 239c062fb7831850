/*
 * Checks how ControlFile creates, empties and reads the file that commands arrive in, and which
 * files it turns down. createEmpty returns an error or nothing, while readAfter returns bytes or
 * an error, and the error's kind separates a refused file from one that cannot be read. The tests
 * work on real files in temporary folders, with the current effective user as the expected owner
 * unless a case shifts it.
 */
#include "Automation/ControlFile.h"
#include "../support/FileContents.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kbl::automation {
namespace {

using Kind = ControlFileError::Kind;

using testing::modeOf;
using testing::write;
using testing::readAll;

struct Folder {
    QTemporaryDir dir;
    QString path(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }
};

TEST(ControlFile, CreatesAPrivateEmptyFileOrEmptiesTheOneThere)
{
    Folder folder;
    const QString fresh = folder.path("fresh");
    EXPECT_EQ(ControlFile(fresh, ::geteuid()).createEmpty(), std::nullopt);
    EXPECT_EQ(readAll(fresh), QByteArray());
    EXPECT_EQ(modeOf(fresh), mode_t(0600));

    const QString old = folder.path("old");
    // Mode 0644 lets others read but not write, so the file is accepted, then emptied and narrowed
    // to 0600. The modes 0620 and 0602 in the refusal table are not accepted.
    write(old, "route done\n");
    ::chmod(QFile::encodeName(old).constData(), 0644);
    EXPECT_EQ(ControlFile(old, ::geteuid()).createEmpty(), std::nullopt);
    EXPECT_EQ(readAll(old), QByteArray());
    EXPECT_EQ(modeOf(old), mode_t(0600));
}

TEST(ControlFile, ReadsWhatFollowsTheConsumedBytes)
{
    Folder folder;
    const QString path = folder.path("control");
    write(path, "dump\nroute");
    const ControlFile file(path, ::geteuid());
    EXPECT_EQ(*file.readAfter(0), QByteArray("dump\nroute"));
    // "dump\n" is 5 bytes, so offset 5 starts at "route", and offset 10 is exactly the end.
    EXPECT_EQ(*file.readAfter(5), QByteArray("route"));
    EXPECT_EQ(*file.readAfter(10), QByteArray());
    EXPECT_EQ(*file.readAfter(64), QByteArray()); // the file was cut short
    // The second argument limits the number of bytes: five from offset 2 are "mp\nro", cut without
    // regard to lines.
    EXPECT_EQ(*file.readAfter(2, 5), QByteArray("mp\nro"));

    const auto missing = ControlFile(folder.path("missing"), ::geteuid()).readAfter(0);
    ASSERT_FALSE(missing);
    // A missing file is unreadable, not refused, so callers can tell the two apart.
    EXPECT_EQ(missing.error().kind, Kind::unreadable);
}

// Every refusal leaves what is there untouched, whether at creation or at a later read.
TEST(ControlFile, RefusesLinksOtherFileKindsFilesOfOthersAndFilesOthersCanWrite)
{
    struct Case {
        const char *name;
        std::function<void(const QString &path, const QString &target)> make;
        uid_t ownerOffset = 0; // the user the file must belong to, relative to ours
    };
    const Case cases[] = {
        {"link to a file", [](const QString &p, const QString &t) { QFile::link(t, p); }},
        {"dangling link", [](const QString &p, const QString &t) { QFile::link(t + QStringLiteral(".none"), p); }},
        {"folder", [](const QString &p, const QString &) { QDir().mkdir(p); }},
        {"named pipe", [](const QString &p, const QString &) { ::mkfifo(QFile::encodeName(p).constData(), 0600); }},
        {"group can write",
         [](const QString &p, const QString &) {
             write(p, "keep");
             ::chmod(QFile::encodeName(p).constData(), 0620);
         }},
        {"anyone can write",
         [](const QString &p, const QString &) {
             write(p, "keep");
             ::chmod(QFile::encodeName(p).constData(), 0602);
         }},
        {"another user's", [](const QString &p, const QString &) { write(p, "keep"); }, 1},
        {"hard link to another file",
         [](const QString &p, const QString &t) {
             ::link(QFile::encodeName(t).constData(), QFile::encodeName(p).constData());
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Folder folder;
        const QString target = folder.path("target");
        write(target, "keep");
        const QString path = folder.path("control");
        c.make(path, target);
        // The named pipe has no writer, so an open that waited for one would hang the test here.
        const ControlFile file(path, ::geteuid() + c.ownerOffset);

        const auto created = file.createEmpty();
        ASSERT_TRUE(created.has_value());
        EXPECT_EQ(created->kind, Kind::refused);
        EXPECT_TRUE(created->message.contains(path)) << created->message.toStdString();
        // The file is still as the case made it, so the read has to refuse it by its own checks.
        const auto read = file.readAfter(0);
        ASSERT_FALSE(read);
        EXPECT_EQ(read.error().kind, Kind::refused);

        EXPECT_EQ(readAll(target), QByteArray("keep"));
        // Links are covered by the check on the target. Folders and pipes have no content to
        // compare, and reading the pipe would block.
        if (QFileInfo(path).isFile() && !QFileInfo(path).isSymLink()) {
            EXPECT_EQ(readAll(path), QByteArray("keep"));
        }
    }
}

} // namespace
} // namespace kbl::automation
