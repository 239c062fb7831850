// Files that are not movies, or lie about themselves: each gives the probe's failure text (or
// sane facts where the file is still a movie), never hangs, never opens anything else.

#include "Library/FileThumbnail.h"
#include "ProbeTestSupport.h"
#include "Probe/VideoProbe.h"

#include <QFileInfo>
#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>

using namespace kbl;
using kbl::testing::MediaTest;

namespace {

// Supplies one valid movie, which the tests damage, rename, probe with a cancel flag or name in a
// playlist.
class BadInput : public MediaTest {
protected:
    // The file name matters: a playlist below refers to good.mov by name alone, and under another
    // name it would point at nothing.
    QString goodClip()
    {
        fixtures::ClipSpec spec;
        spec.sound = {{}};
        return clip(QStringLiteral("good.mov"), spec);
    }
};

// Cases compare the whole sentence: "the file is empty" becomes "it can't be opened (the file is
// empty)".
QString unreadable(const char *message)
{
    return QStringLiteral("it can't be opened (%1)").arg(QLatin1String(message));
}

TEST_F(BadInput, FailsWithTheUnreadableText)
{
    const QByteArray good = readAll(goodClip());
    const qsizetype moov = kbl::testing::topLevelBox(good, "moov").value_or(-1);
    const qsizetype mdat = kbl::testing::topLevelBox(good, "mdat").value_or(-1);
    ASSERT_GT(moov, mdat); // the fixture writes the movie box last
    // A box that isn't found counts as -1, so this check and the one above together prove that
    // both exist. The cuts and edits below use the offsets directly.
    ASSERT_GE(mdat, 0);

    QByteArray hugeMdat = good;
    kbl::testing::putBe32(hugeMdat, mdat, 0xFFFFFFF0u);
    QByteArray hugeMdat64 = good; // 64-bit size field: size 1, then the large size
    // Offset 8 lies behind the four size bytes and the four type bytes, where a 64-bit size
    // belongs. The new value claims 2^62 bytes; what follows moves back by eight, but mdat stays
    // valid for the next line.
    hugeMdat64.insert(mdat + 8, QByteArray::fromHex("4000000000000000"));
    kbl::testing::putBe32(hugeMdat64, mdat, 1);

    // A box that claims far more bytes than follow it, after a whole movie.
    QByteArray trailing = good;
    trailing.append(QByteArray::fromHex("7FFFFFF06D64617400000000"));
    // The movie box first, as streaming copies have it, and the media data cut short.
    fixtures::ClipSpec fastStart;
    fastStart.seconds = 2;
    fastStart.fastStart = true;
    const QByteArray streamed = readAll(clip(QStringLiteral("streamed.mp4"), fastStart));
    // With the movie box in front, a cut at the end of the file takes away media data and not the
    // movie box.
    ASSERT_LT(kbl::testing::topLevelBox(streamed, "moov").value_or(-1), kbl::testing::topLevelBox(streamed, "mdat").value_or(-1));

    QByteArray random(64 * 1024, '\0');
    // The bytes depend on the index alone, so each run tests the same file. Index 1 gives
    // 2654435761 >> 13 = 324027, whose low byte is 0xBB.
    for (qsizetype i = 0; i < random.size(); ++i)
        random[i] = static_cast<char>((i * 2654435761u) >> 13);

    // Cutting at mdat + 100 keeps 8 header bytes and 92 bytes of data and loses the later movie
    // box; moov + 40 keeps the media data but only the start of the movie box. The trailing case
    // still holds a whole movie and must fail all the same.
    const struct {
        const char *name;
        QString file;
        QString text;
    } cases[] = {
        {"missing", path(QStringLiteral("missing.mov")), unreadable("the file doesn't exist")},
        {"zero bytes", writeBytes(QStringLiteral("empty.mov"), {}), unreadable("the file is empty")},
        {"random bytes", writeBytes(QStringLiteral("random.mov"), random), unreadable("not a readable movie file")},
        {"text", writeBytes(QStringLiteral("notes.mov"), "just some words\n"), unreadable("not a readable movie file")},
        {"cut inside the media data", writeBytes(QStringLiteral("cut.mov"), good.left(mdat + 100)),
         unreadable("the file ends too early")},
        {"cut inside the movie box", writeBytes(QStringLiteral("cut-moov.mov"), good.left(moov + 40)),
         unreadable("the file ends too early")},
        {"media data claims more than the file", writeBytes(QStringLiteral("huge.mov"), hugeMdat),
         unreadable("the file ends too early")},
        {"64-bit media data size beyond the file", writeBytes(QStringLiteral("huge64.mov"), hugeMdat64),
         unreadable("the file ends too early")},
        {"a box past the end after the movie", writeBytes(QStringLiteral("trailing.mov"), trailing),
         unreadable("the file ends too early")},
        {"movie box first, cut to 95 %", writeBytes(QStringLiteral("cut-streamed.mp4"), streamed.left(streamed.size() * 95 / 100)),
         unreadable("the file ends too early")},
        {"a folder", path(QString()), unreadable("it is a folder")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const ProbeResult result = VideoProbe::probeSync(c.file);
        // An ASSERT, because error() is read next; it ends the whole test, so the cases after a
        // failing one don't run.
        ASSERT_FALSE(result.hasValue());
        EXPECT_TRUE(result.error().isUnreadable());
        EXPECT_EQ(result.error().errorDescription(), c.text);
        EXPECT_FALSE(FileThumbnail::imageSync(c.file, 160));
    }
}

TEST_F(BadInput, StillAMovieWhereOnlyTheOutsideIsOdd)
{
    const QString good = goodClip();
    const ProbeResult reference = VideoProbe::probeSync(good);
    ASSERT_TRUE(reference.hasValue());
    const QByteArray bytes = readAll(good);

    // Any extension: the file is read for what its bytes are.
    const QString renamed = writeBytes(QStringLiteral("clip.txt"), bytes);

    for (const QString &file : {renamed}) {
        SCOPED_TRACE(file.toStdString());
        const ProbeResult result = VideoProbe::probeSync(file);
        ASSERT_TRUE(result.hasValue()) << result.error().errorDescription().toStdString();
        VideoFacts expected = *reference;
        // Takes the size from the file under test, so a copy of another length could join the
        // list. For the plain rename it equals the reference's size.
        expected.fileBytes = QFileInfo(file).size();
        EXPECT_EQ(*result, expected);
        EXPECT_TRUE(FileThumbnail::imageSync(file, 64));
    }
}

TEST_F(BadInput, FifoAndCancelDoNotBlock)
{
    const QString fifo = path(QStringLiteral("pipe.mov"));
    // Opening a pipe for reading normally waits for a writer. None comes here, so a probe that
    // simply opened the path would hang.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ProbeResult result = VideoProbe::probeSync(fifo);
    ASSERT_FALSE(result.hasValue());
    EXPECT_EQ(result.error().errorDescription(), unreadable("it is not a regular file"));

    // The flag is set before the call, so the outcome doesn't depend on timing, and the clip is
    // valid, so cancelling is the only reason to fail.
    const media::CancelFlag cancel = media::makeCancelFlag();
    *cancel = true;
    result = VideoProbe::probeSync(goodClip(), cancel);
    ASSERT_FALSE(result.hasValue());
    EXPECT_EQ(result.error().errorDescription(), unreadable("cancelled"));
}

// A listening socket that records whether anyone connected.
class Listener {
public:
    // addr{} leaves the port at 0, which lets the system pick a free one; getsockname reads it
    // back. If a step fails the port stays 0, which the test rejects.
    Listener()
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof addr;
        if (::bind(m_fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0 && ::listen(m_fd, 4) == 0
            && ::getsockname(m_fd, reinterpret_cast<sockaddr *>(&addr), &length) == 0)
            m_port = ntohs(addr.sin_port);
    }
    ~Listener() { ::close(m_fd); }
    int port() const { return m_port; }
    // The system queues connections to a listening socket by itself, so asking afterwards is
    // enough. Each call takes one off the queue; with none waiting, the non-blocking accept fails
    // at once.
    bool connected() const
    {
        const int client = ::accept(m_fd, nullptr, nullptr);
        if (client >= 0)
            ::close(client);
        return client >= 0;
    }

private:
    int m_fd = -1;
    int m_port = 0;
};

// Whether the watched file was opened or read since the last call.
class OpenWatch {
public:
    explicit OpenWatch(const QString &file)
    {
        m_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        m_ok = m_fd >= 0 && ::inotify_add_watch(m_fd, QFile::encodeName(file).constData(), IN_OPEN | IN_ACCESS) >= 0;
    }
    ~OpenWatch() { ::close(m_fd); }
    bool ok() const { return m_ok; }
    // Empties the event queue, so the next call reports only later events. The descriptor is
    // non-blocking: with nothing left, read returns -1 and the loop ends.
    bool touched() const
    {
        bool any = false;
        char buffer[4096];
        while (::read(m_fd, buffer, sizeof buffer) > 0)
            any = true;
        return any;
    }

private:
    int m_fd = -1;
    bool m_ok = false;
};

TEST_F(BadInput, PlaylistsNamedMovOpenNothingElse)
{
    const QString target = goodClip();
    Listener listener;
    ASSERT_GT(listener.port(), 0);
    const QString url = QStringLiteral("http://127.0.0.1:%1/segment").arg(listener.port());

    const struct {
        const char *name;
        QString text;
    } playlists[] = {
        {"HLS",
         QStringLiteral("#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:1\n#EXTINF:1.0,\ngood.mov\n#EXTINF:1.0,\n%1\n"
                        "#EXTINF:1.0,\n%2\n#EXT-X-ENDLIST\n")
             .arg(url, target)},
        {"concat of a name next to it", QStringLiteral("ffconcat version 1.0\nfile 'good.mov'\n")},
        {"concat of a path and a URL", QStringLiteral("ffconcat version 1.0\nfile '%1'\nfile '%2'\n").arg(target, url)},
    };
    for (const auto &p : playlists) {
        SCOPED_TRACE(p.name);
        const QString playlist = writeBytes(QStringLiteral("list.mov"), p.text.toUtf8());
        // Created after the clip is written, so that writing it isn't counted.
        OpenWatch watch(target);
        ASSERT_TRUE(watch.ok());

        const ProbeResult result = VideoProbe::probeSync(playlist);
        EXPECT_FALSE(result.hasValue());
        if (!result) {
            EXPECT_EQ(result.error().errorDescription(), unreadable("not a readable movie file"));
        }
        EXPECT_FALSE(FileThumbnail::imageSync(playlist, 160));
        EXPECT_FALSE(watch.touched()) << "the clip the playlist names was opened";
        EXPECT_FALSE(listener.connected()) << "the URL the playlist names was fetched";

        // The watch does see a real open.
        EXPECT_TRUE(VideoProbe::probeSync(target).hasValue());
        // The queue was emptied above, so these events come from the probe just made. A watch that
        // saw nothing would fail here.
        EXPECT_TRUE(watch.touched());
    }
}

} // namespace
