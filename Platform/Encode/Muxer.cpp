/*
 * Writes a movie through a descriptor it opened itself: FFmpeg's muxer fills an I/O buffer whose
 * callbacks write and seek on that descriptor. Streams are added first, then start() creates the
 * file and writes the header, write() feeds packets from several threads under one lock, and
 * finish() adds the trailer and then changes the edit lists through the bare descriptor. start(),
 * write() and finish() return EINVAL when called out of turn. A muxer destroyed before finish()
 * closes its file without a trailer and leaves it on the disk.
 */
#include "Encode/Muxer.h"

#include <QDateTime>
#include <QFile>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace kbl::encode {

namespace {

constexpr int ioBufferSize = 256 * 1024;

} // namespace

// The file behind the muxer: our own descriptor, so the path is never read as a URL.
struct Muxer::Output {
    int fd = -1;
    AVIOContext *pb = nullptr;

    static int write(void *opaque, std::uint8_t *buffer, int size)
    {
        auto *out = static_cast<Output *>(opaque);
        int done = 0;
        // The system may take less than asked: if 100000 of 262144 bytes go out, the next round
        // starts at buffer + 100000 with 162144 left. An interrupted call repeats the same piece.
        while (done < size) {
            const ssize_t n = ::write(out->fd, buffer + done, static_cast<size_t>(size - done));
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                return AVERROR(errno);
            }
            done += static_cast<int>(n);
        }
        return size;
    }

    static std::int64_t seek(void *opaque, std::int64_t offset, int whence)
    {
        auto *out = static_cast<Output *>(opaque);
        // FFmpeg asks for the file's size through the seek callback; the position must not move.
        if (whence & AVSEEK_SIZE) {
            struct stat st {};
            return ::fstat(out->fd, &st) == 0 ? static_cast<std::int64_t>(st.st_size) : AVERROR(errno);
        }
        // AVSEEK_FORCE is FFmpeg's own flag and unknown to lseek, so it is masked out.
        const off_t at = ::lseek(out->fd, static_cast<off_t>(offset), whence & ~AVSEEK_FORCE);
        return at < 0 ? AVERROR(errno) : static_cast<std::int64_t>(at);
    }

    ~Output()
    {
        if (pb) {
            // Freed through pb, since FFmpeg may have replaced the buffer start() allocated;
            // avio_context_free does not free it.
            av_freep(&pb->buffer);
            avio_context_free(&pb);
        }
        if (fd >= 0)
            ::close(fd);
    }
};

std::unique_ptr<Muxer> Muxer::create(ContainerFormat format, int *error)
{
    av::silenceLogging();
    std::unique_ptr<Muxer> muxer(new Muxer);
    muxer->m_container = format;
    const char *name = format == ContainerFormat::QuickTime ? "mov" : "mp4";
    const int rc = avformat_alloc_output_context2(&muxer->m_context, nullptr, name, nullptr);
    if (rc < 0 || !muxer->m_context) {
        if (error)
            *error = rc < 0 ? rc : AVERROR(ENOMEM);
        return nullptr;
    }
    return muxer;
}

Muxer::~Muxer()
{
    if (!m_finished)
        abandon();
    avformat_free_context(m_context);
}

bool Muxer::wantsGlobalHeader() const { return (m_context->oformat->flags & AVFMT_GLOBALHEADER) != 0; }

bool Muxer::canCopy(AVCodecID codec) const
{
    // The query can also answer 0 (no) or a negative code (not known); both count as not copyable.
    return avformat_query_codec(m_context->oformat, codec, FF_COMPLIANCE_NORMAL) == 1;
}

AVStream *Muxer::addStream()
{
    // The header fixes the set of streams, so none can join after start().
    return m_started ? nullptr : avformat_new_stream(m_context, nullptr);
}

int Muxer::streamCount() const { return static_cast<int>(m_context->nb_streams); }

int Muxer::start(const QString &path, files::FileOperations &files)
{
    if (m_started || m_finished)
        return AVERROR(EINVAL);
    auto output = std::make_unique<Output>();
    auto opened = files.openNew(path, 0644);
    // An error without a code becomes EIO, because AVERROR(0) is 0 and would read as success.
    if (const auto *error = std::get_if<files::FileError>(&opened))
        return AVERROR(error->code ? error->code : EIO);
    output->fd = std::get<files::Descriptor>(opened).release();
    m_path = path;
    struct stat st {};
    // Recorded before the steps that can still fail, so removeCreatedFile() also works after a
    // start() that failed later on.
    if (::fstat(output->fd, &st) == 0)
        m_created = std::pair{st.st_dev, st.st_ino};
    auto *buffer = static_cast<std::uint8_t *>(av_malloc(ioBufferSize));
    if (!buffer)
        return AVERROR(ENOMEM);
    output->pb = avio_alloc_context(buffer, ioBufferSize, 1, output.get(), nullptr, &Output::write, &Output::seek);
    if (!output->pb) {
        // Without a context nothing else owns the buffer yet.
        av_free(buffer);
        return AVERROR(ENOMEM);
    }
    output->pb->seekable = AVIO_SEEKABLE_NORMAL;
    m_context->pb = output->pb;
    // Bit-exact: no "encoder" item naming the library.
    m_context->flags |= AVFMT_FLAG_CUSTOM_IO | AVFMT_FLAG_BITEXACT;
    // Moving the pointer leaves the Output at its address, so the opaque pointer held by pb stays
    // valid.
    m_output = std::move(output);

    // The movie header carries the time of writing until the source's own date is patched in.
    const QByteArray now = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toLatin1();
    av_dict_set(&m_context->metadata, "creation_time", now.constData(), 0);

    AVDictionary *options = nullptr;
    if (m_container == ContainerFormat::AppleM4V)
        av_dict_set(&options, "brand", "M4V ", 0);
    const int rc = avformat_write_header(m_context, &options);
    av_dict_free(&options);
    if (rc < 0)
        return rc;
    m_started = true;
    return 0;
}

AVRational Muxer::streamTimeBase(int streamIndex) const
{
    if (streamIndex < 0 || streamIndex >= streamCount())
        return {0, 1};
    return m_context->streams[streamIndex]->time_base;
}

int Muxer::write(AVPacket *packet, AVRational from)
{
    std::lock_guard lock(m_writeLock);
    if (!m_started || m_finished || packet->stream_index < 0 || packet->stream_index >= streamCount()) {
        // A refused packet is emptied too, so the caller finds it blank on every path.
        av_packet_unref(packet);
        return AVERROR(EINVAL);
    }
    // For example, 3000 in 1/90000 becomes 512 in 1/15360: both are 1/30 s.
    av_packet_rescale_ts(packet, from, m_context->streams[packet->stream_index]->time_base);
    packet->pos = -1;
    return av_interleaved_write_frame(m_context, packet);
}

void Muxer::present(int streamIndex, AVRational timeBase, std::int64_t start, std::int64_t mediaStart,
                    std::int64_t duration)
{
    std::lock_guard lock(m_writeLock);
    if (streamIndex < 0 || streamIndex >= streamCount())
        return;
    // The muxer writes one trak per stream, in stream order.
    std::erase_if(m_presentations, [streamIndex](const Presentation &p) { return p.track == streamIndex; });
    m_presentations.push_back({streamIndex, timeBase, start, mediaStart, duration});
}

int Muxer::finish()
{
    std::lock_guard lock(m_writeLock);
    if (!m_started || m_finished)
        return AVERROR(EINVAL);
    // Set before the trailer is tried: a finish() that fails cannot be repeated, and later packets
    // are refused.
    m_finished = true;
    int rc = av_write_trailer(m_context);
    // writeEditLists() works on the descriptor, so everything still in the buffer must reach the
    // file first.
    avio_flush(m_output->pb);
    if (rc >= 0 && m_output->pb->error < 0)
        rc = m_output->pb->error;
    if (rc >= 0)
        rc = writeEditLists(m_output->fd, m_presentations);
    // The new file may soon be all that is left of the video: make sure it is on the disk.
    if (rc >= 0 && ::fsync(m_output->fd) != 0)
        rc = AVERROR(errno);
    const int fd = m_output->fd;
    // Cleared so that ~Output does not close the number again, when it may already belong to
    // another file.
    m_output->fd = -1;
    if (::close(fd) != 0 && rc >= 0)
        rc = AVERROR(errno);
    closeOutput();
    return rc < 0 ? rc : 0;
}

void Muxer::abandon()
{
    std::lock_guard lock(m_writeLock);
    m_finished = true;
    closeOutput();
}

void Muxer::removeCreatedFile()
{
    if (!m_created)
        return;
    const QByteArray native = QFile::encodeName(m_path);
    struct stat st {};
    // lstat does not follow a link, and device and inode must both match the file start() made.
    if (::lstat(native.constData(), &st) == 0 && st.st_dev == m_created->first && st.st_ino == m_created->second)
        ::unlink(native.constData());
    m_created.reset();
}

void Muxer::closeOutput()
{
    // The context must not keep a pointer to the I/O handle that ~Output frees.
    m_context->pb = nullptr;
    m_output.reset();
}

} // namespace kbl::encode
