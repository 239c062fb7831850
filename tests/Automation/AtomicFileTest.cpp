/*
 * Runs writeFileAtomically against a table of things that may already stand at the target name.
 * Each case gets a fresh temporary folder with a neighbour file holding "keep", which the links in
 * the table lead to, so a write that went through a link would show in its bytes. The return value
 * must match the table, and then the name, the neighbour and the folder listing are checked.
 */
#include "Automation/AtomicFile.h"
#include "../support/FileContents.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kbl::automation {
namespace {

using testing::modeOf;
using testing::readAll;
using testing::write;

// Whatever is at the name beforehand, only the name changes: nothing a link leads to and no other
// name of the same file is written, and no temporary file is left behind.
TEST(AtomicFile, ReplacesFilesOfTheUserAndLinksButNeverWritesThroughThem)
{
    struct Case {
        const char *name;
        std::function<void(const QString &path, const QString &other)> make;
        bool replaced;
        // An offset of 1 asks for a user other than the one running the test, so a foreign file
        // can be tested without a second account.
        uid_t ownerOffset = 0; // the user files there must belong to, relative to ours
    };
    const Case cases[] = {
        {"nothing", [](const QString &, const QString &) {}, true},
        {"a file of ours",
         [](const QString &p, const QString &) {
             // The old file is readable by everyone, so the later check for 0600 shows that its
             // mode is not carried over to the new one.
             write(p, "old");
             ::chmod(QFile::encodeName(p).constData(), 0644);
         },
         true},
        {"a link to a file", [](const QString &p, const QString &o) { QFile::link(o, p); }, true},
        {"a dangling link",
         [](const QString &p, const QString &o) { QFile::link(o + QStringLiteral(".none"), p); },
         true},
        {"a link to a folder",
         [](const QString &p, const QString &o) {
             QDir().mkdir(o + QStringLiteral(".d"));
             QFile::link(o + QStringLiteral(".d"), p);
         },
         true},
        {"a file with a second name",
         [](const QString &p, const QString &o) {
             ::link(QFile::encodeName(o).constData(), QFile::encodeName(p).constData());
         },
         true},
        {"a folder", [](const QString &p, const QString &) { QDir().mkdir(p); }, false},
        {"a named pipe",
         [](const QString &p, const QString &) { ::mkfifo(QFile::encodeName(p).constData(), 0600); },
         false},
        {"another user's file", [](const QString &p, const QString &) { write(p, "old"); }, false, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString other = dir.filePath(QStringLiteral("other"));
        write(other, "keep");
        const QString path = dir.filePath(QStringLiteral("control.wid"));
        c.make(path, other);
        const QFileInfo before(path);

        EXPECT_EQ(writeFileAtomically(path, "12345", ::geteuid() + c.ownerOffset), c.replaced);

        EXPECT_EQ(readAll(other), QByteArray("keep"));
        // Opening a dangling link for writing would create the file it names, so that file must
        // still be absent.
        EXPECT_FALSE(QFile::exists(other + QStringLiteral(".none")));
        const QFileInfo after(path);
        if (c.replaced) {
            // isFile looks through a link to its target, so the link itself has to be ruled out
            // separately.
            EXPECT_TRUE(after.isFile() && !after.isSymLink());
            EXPECT_EQ(readAll(path), QByteArray("12345"));
            EXPECT_EQ(modeOf(path), mode_t(0600));
        } else {
            EXPECT_EQ(after.isDir(), before.isDir());
            EXPECT_EQ(after.isFile(), before.isFile());
            // Only the foreign file is read back here. Reading the named pipe would wait for a
            // writer that never comes.
            if (after.isFile()) {
                EXPECT_EQ(readAll(path), QByteArray("old"));
            }
        }
        const QStringList left = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                                            | QDir::NoDotAndDotDot);
        for (const QString &name : left)
            EXPECT_FALSE(name.endsWith(QStringLiteral(".tmp"))) << name.toStdString();
    }
}

} // namespace
} // namespace kbl::automation
