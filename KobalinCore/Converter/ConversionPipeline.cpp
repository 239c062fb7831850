/*
 * Converts one video to HEVC in a new file, with its sound copied or re-encoded. convert() first
 * opens the source and settles decoders, encoders and output streams, and creates the output after
 * that. Its own thread then reads packets in demux() and pushes them into one bounded queue per
 * track, while a lane thread per track empties the queue towards the shared muxer. Reader and
 * lanes share a ConversionControl for pausing and stopping and an Outcome for the first failures.
 * The lanes must be joined before the outcome is judged and the file finished or removed.
 */
#include "Converter/ConversionPipeline.h"

#include "Encode/AacEncoder.h"
#include "Encode/Decoding.h"
#include "Encode/HevcEncoder.h"
#include "Encode/Muxer.h"
#include "Encode/Threads.h"
#include "Formatting/Numbers.h"
#include "Metadata/MetadataCopier.h"
#include "Metadata/MovieAtoms.h"
#include "Probe/ColorInfo.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <map>
#include <optional>
#include <pthread.h>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace kbl::converter {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t picturePackets = 48;
constexpr std::size_t soundPackets = 256;
// 64 × 1,048,576 = 67,108,864 bytes. The limit holds for one queue, not for the run: a picture
// with two sound tracks has three such allowances.
constexpr std::size_t queueBytes = std::size_t{64} << 20;
// Hardware encoders may ask to be polled again while they drain.
constexpr int drainRetries = 10'000;

// The clock is steady, so setting the system time during a conversion does not distort the result.
double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Seconds divided by the length of one tick: 1.5 s at 1/90000 gives 135000. The time base must not
// be zero, so callers pass it through usableTimeBase() first.
std::int64_t ticks(double seconds, AVRational timeBase)
{
    return rounded(seconds / av_q2d(timeBase));
}

// ---- Files -------------------------------------------------------------------------------------

// The output names the source itself, also through a symbolic or hard link.
bool isSameFile(const QString &source, const QString &output)
{
    // Comparing the names needs no file at the output, and it also matches a relative path with an
    // absolute one.
    if (QFileInfo(source).absoluteFilePath() == QFileInfo(output).absoluteFilePath())
        return true;
    struct stat a {};
    struct stat b {};
    // A path without a file behind it cannot be the source. The usual case, an output that does
    // not exist yet, ends here.
    if (::stat(QFile::encodeName(source).constData(), &a) != 0
        || ::stat(QFile::encodeName(output).constData(), &b) != 0)
        return false;
    // Inode numbers are unique within one device, so both numbers must match. stat() follows
    // symbolic links, so a link to the source compares equal to it.
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Why the new file could not be created at the path, in words.
QString createFailure(int averror, const QString &path)
{
    switch (averror) {
    case AVERROR(ENOENT):
    case AVERROR(ENOTDIR): return QStringLiteral("the folder for the new file doesn't exist");
    case AVERROR(EEXIST):
        return QFileInfo(path).isDir() ? QStringLiteral("a folder already has the new file's name")
                                       : QStringLiteral("a file already has the new file's name");
    case AVERROR(ELOOP): return QStringLiteral("a link already has the new file's name");
    default: return media::failureText(averror);
    }
}

// A failed write of the new file: for lack of space it may go through later; any other failure
// is worded by `text`.
ConversionError writeFailure(int averror, const QString &text)
{
    // Here `text` is dropped: the kind of the error already says what went wrong, and the system's
    // own words become its detail.
    if (averror == AVERROR(ENOSPC) || averror == AVERROR(EDQUOT))
        return ConversionError::outOfSpace(media::failureText(averror));
    return ConversionError::cannotWrite(text);
}

// 4:2:0 pictures have whole chroma samples only at even sizes.
bool encodable(const OutputSize &size)
{
    // 1920 × 1080 passes and 1919 × 1080 fails on its odd width. The tests above zero are needed
    // because 0 is even.
    return size.width > 0 && size.height > 0 && size.width % 2 == 0 && size.height % 2 == 0;
}

// Answers 0 instead of an error, since the size goes into the statistics and must not undo a
// finished conversion.
qint64 fileSize(const QString &path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? static_cast<qint64>(st.st_size) : 0;
}

// ---- Failures ----------------------------------------------------------------------------------

// The first reader and the first writer failure of the lanes.
class Outcome {
public:
    void readerFailed(QString message)
    {
        // The first message stays. Once one failure stops the run, other threads may fail merely
        // because of that stop, and their messages would hide the cause.
        std::lock_guard lock(m_lock);
        if (!m_reader)
            m_reader = std::move(message);
    }
    void writerFailed(ConversionError error)
    {
        std::lock_guard lock(m_lock);
        if (!m_writer)
            m_writer = std::move(error);
    }
    std::optional<QString> reader() const
    {
        // Returns a copy, so the caller holds nothing that another thread could still change.
        std::lock_guard lock(m_lock);
        return m_reader;
    }
    std::optional<ConversionError> writer() const
    {
        std::lock_guard lock(m_lock);
        return m_writer;
    }

private:
    mutable std::mutex m_lock; // guards both fields
    std::optional<QString> m_reader;
    std::optional<ConversionError> m_writer;
};

const QString decodeError = QStringLiteral("decode error");
const QString encodeError = QStringLiteral("encode error");

// ---- Lanes -------------------------------------------------------------------------------------

struct LaneContext {
    // The references lead to arguments and locals of convert(). Lanes keep a copy of this struct,
    // so they must be gone before those objects are.
    ConversionControl &control;
    Outcome &outcome;
    encode::Muxer &muxer;
    std::optional<MediaTimeRange> range;
    double origin = 0; // seconds of source time at which the output begins
};

// One track's way from its packet queue to the muxer, on a thread of its own.
class Lane {
public:
    Lane(std::string name, LaneContext context, std::shared_ptr<encode::PacketQueue> queue, int outputStream)
        : m_name(std::move(name)), m_ctx(context), m_queue(std::move(queue)), m_outputStream(outputStream)
    {
    }
    // The derived part is already destroyed when this runs, so a lane has to be joined earlier;
    // convert() does so before it clears its list.
    virtual ~Lane() { join(); }
    Lane(const Lane &) = delete;
    Lane &operator=(const Lane &) = delete;

    const std::shared_ptr<encode::PacketQueue> &queue() const { return m_queue; }

    // Kept apart from the constructor, because pump() calls virtual functions that need the
    // finished object.
    void start() { m_thread = std::thread([this] { pump(); }); }
    void join()
    {
        // False for a lane that was not started or is already joined, so join() may be called
        // again, also after only some of the lanes got a thread.
        if (m_thread.joinable())
            m_thread.join();
    }

protected:
    // False once the lane has failed (and said why).
    virtual bool handle(AVPacket *packet) = 0;
    // Called once the queue has run out in the normal way, to bring out what decoder and encoder
    // still hold. A stopped run skips it.
    virtual bool finish() = 0;

    // Returns false so that a caller can record the failure and leave in one statement; pump()
    // then stops the whole run.
    bool failReading(const QString &message)
    {
        m_ctx.outcome.readerFailed(message);
        return false;
    }
    bool failWriting(const QString &message)
    {
        m_ctx.outcome.writerFailed(ConversionError::cannotWrite(message));
        return false;
    }
    bool write(AVPacket *packet, AVRational timeBase)
    {
        // Until here the packet bears the stream number of the source or of the encoder, which
        // need not be the output's. `timeBase` is the unit of the packet's times.
        packet->stream_index = m_outputStream;
        if (const int rc = m_ctx.muxer.write(packet, timeBase); rc < 0) {
            m_ctx.outcome.writerFailed(writeFailure(rc, media::failureText(rc)));
            return false;
        }
        return true;
    }

    std::string m_name;
    LaneContext m_ctx;
    std::shared_ptr<encode::PacketQueue> m_queue;
    int m_outputStream = 0;
    double m_pausedSeconds = 0; // time this lane has spent at the pause gate

private:
    void pump()
    {
        // Linux takes thread names of at most 15 characters and refuses longer ones outright, so
        // the name is cut: "kbl.audio.0" has 11 and stays whole.
        pthread_setname_np(pthread_self(), m_name.substr(0, 15).c_str());
        for (;;) {
            double waited = 0;
            // The gate stands before pop(), so a paused lane first completes the packet in hand
            // and then takes no new one.
            const bool go = m_ctx.control.passGate(waited);
            m_pausedSeconds += waited;
            // passGate() tells of a cancel alone; isStopping() also covers a failure of the reader
            // or of another lane.
            if (!go || m_ctx.control.isStopping())
                return;
            av::PacketPtr packet = m_queue->pop();
            // No packet means that the queue is closed and empty, or that it was aborted.
            // isStopping() tells the two apart, so that an aborted run does not spend time on
            // flushing.
            if (!packet) {
                if (!m_ctx.control.isStopping() && !finish())
                    m_ctx.control.stopReading();
                return;
            }
            if (!handle(packet.get())) {
                // Aborts the queues, so the reader and the other lanes stop too instead of working
                // for a file that will be removed.
                m_ctx.control.stopReading();
                return;
            }
        }
    }

    std::thread m_thread;
};

// Receive first, send again on EAGAIN: one helper for every decoder.
template <class OnFrame>
bool decodePacket(AVCodecContext *decoder, const AVPacket *packet, AVFrame *frame, OnFrame &&onFrame, bool &failed)
{
    // Hands out frames until the decoder wants input (EAGAIN) or is flushed (EOF). `failed` marks
    // an error of the decoder itself; when onFrame refuses, it has already recorded the reason,
    // and the caller must not add another.
    auto drain = [&]() -> bool {
        for (;;) {
            const int rc = avcodec_receive_frame(decoder, frame);
            if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF)
                return true;
            if (rc < 0) {
                failed = true;
                return false;
            }
            const bool ok = onFrame(frame);
            // The same frame is filled again in the next round, so onFrame must not keep it after
            // returning.
            av_frame_unref(frame);
            if (!ok)
                return false;
        }
    };
    for (;;) {
        // A null packet starts the flush; the drain after it brings out the frames held back for
        // reordering.
        const int rc = avcodec_send_packet(decoder, packet);
        // The decoder is full and has not taken the packet. Frames are taken out and the same
        // packet is offered again; going on without that would lose it.
        if (rc == AVERROR(EAGAIN)) {
            if (!drain())
                return false;
            continue;
        }
        if (rc < 0 && rc != AVERROR_EOF) {
            failed = true;
            return false;
        }
        return drain();
    }
}

// Decodes, scales, times and encodes the pictures. A frame passes through decode(), picture(),
// encode(), drain() and write() on the lane's own thread, so the fields need no lock.
class PictureLane final : public Lane {
public:
    struct Setup {
        av::CodecContextPtr decoder;
        // Must not be null: the constructor reads the size and the pixel format for the scaler
        // from it.
        std::unique_ptr<encode::HevcEncoder> encoder;
        AVRational sourceTimeBase{1, 90000};
        double total = 1;
        HEVCConverter::Progress progress;
        bool pace = false;
        double forceKeyFrameSeconds = 0; // at most this long between key frames; 0: no limit in time
    };

    PictureLane(LaneContext context, std::shared_ptr<encode::PacketQueue> queue, int outputStream, Setup setup)
        : Lane("kbl.video", context, std::move(queue), outputStream), m_setup(std::move(setup)),
          m_scaler(m_setup.encoder->config().width, m_setup.encoder->config().height, m_setup.encoder->inputFormat(),
                   m_setup.encoder->config().fullRange),
          m_frame(av::makeFrame()), m_scaled(av::makeFrame()), m_packet(av::makePacket())
    {
        const AVRational tb = m_setup.sourceTimeBase;
        m_originTicks = ticks(m_ctx.origin, tb);
        if (m_ctx.range) {
            m_startTicks = ticks(m_ctx.range->start, tb);
            // Start and duration are added before rounding, so a range from 1 s lasting 3 s ends
            // on the same tick on which a range from 4 s begins.
            m_endTicks = ticks(m_ctx.range->start + m_ctx.range->duration, tb);
        }
    }

protected:
    bool handle(AVPacket *packet) override { return decode(packet); }

    bool finish() override
    {
        // The decoder is flushed first, since its last frames still have to pass through the
        // encoder. The encoder can be flushed once and takes no picture afterwards.
        if (!decode(nullptr))
            return false;
        // A track that gave no picture, or none inside the time range, counts as unreadable rather
        // than producing an empty film.
        if (m_pictures == 0)
            return failReading(decodeError);
        return encode(nullptr);
    }

private:
    bool decode(const AVPacket *packet)
    {
        bool failed = false;
        const bool ok = decodePacket(
            m_setup.decoder.get(), packet, m_frame.get(), [this](AVFrame *frame) { return picture(frame); }, failed);
        return failed ? failReading(decodeError) : ok;
    }

    bool picture(AVFrame *frame)
    {
        std::int64_t pts = frame->best_effort_timestamp != AV_NOPTS_VALUE ? frame->best_effort_timestamp : frame->pts;
        // A frame without a time gets the tick after the previous one, or 0 when it is the first.
        if (pts == AV_NOPTS_VALUE)
            pts = m_lastPts == AV_NOPTS_VALUE ? 0 : m_lastPts + 1;
        // Set before the range is tested, so that frames left out also count for the guess above.
        m_lastPts = pts;
        // The end is exclusive: 2 s to 5 s at 1/90000 keeps the ticks 180000 to 449999. Reading
        // starts at an earlier key frame, so the pictures before the start have to be decoded, but
        // they are not encoded.
        if (m_ctx.range && (pts < m_startTicks || pts >= m_endTicks))
            return true;
        const double t = static_cast<double>(pts) * av_q2d(m_setup.sourceTimeBase);

        // Timestamps stay the source's, moved to the output's start: no frame is added or dropped.
        std::int64_t outPts = pts - m_originTicks;
        // Output times must rise strictly. After a picture at 3000, another one at 3000 or earlier
        // moves to 3001. This also keeps the keys of m_shownFor unique.
        if (m_lastOutPts != AV_NOPTS_VALUE && outPts <= m_lastOutPts)
            outPts = m_lastOutPts + 1;

        if (m_scaler.convert(frame, m_scaled.get()) < 0)
            return failReading(decodeError);
        m_scaled->pts = outPts;
        // How long this picture shows; the encoder does not carry it to its packet.
        if (m_lastOutPts != AV_NOPTS_VALUE)
            m_lastGap = outPts - m_lastOutPts;
        // The source's own duration comes first, then the gap to the previous picture as an
        // estimate. A first picture with neither is given one tick by the next line.
        const std::int64_t shown = frame->pkt_duration > 0 ? frame->pkt_duration : m_lastGap;
        m_shownFor[outPts] = std::max<std::int64_t>(shown, 1);
        m_lastOutPts = outPts;
        // Asks for a key frame at the first picture and again when the limit has passed since the
        // last request. The small allowance absorbs rounding: with a limit of 2 s, a picture
        // 1.9999999 s later still qualifies. Key frames that the encoder sets by itself do not
        // restart the count.
        if (m_setup.forceKeyFrameSeconds > 0
            && (!m_lastKeyTime || t - *m_lastKeyTime >= m_setup.forceKeyFrameSeconds - 1e-6)) {
            m_scaled->pict_type = AV_PICTURE_TYPE_I;
            m_lastKeyTime = t;
        }
        pace(t);
        const bool ok = encode(m_scaled.get());
        // Resets the fields along with the buffers, so the request for a key frame does not pass
        // on to the next picture.
        av_frame_unref(m_scaled.get());
        if (!ok)
            return false;
        ++m_pictures;
        report(t);
        return true;
    }

    void pace(double t)
    {
        if (!m_setup.pace || !std::isfinite(t))
            return;
        const auto now = Clock::now();
        // Playing time counts from the first picture that gets here, so the set-up before it does
        // not make the lane seem late.
        if (!m_paceStart)
            m_paceStart = now;
        // Pauses are taken out; otherwise the lane would seem late after one and rush to catch up.
        // A picture at 10 s, reached 12 s after the start with 3 s paused, is 10 - 9 = 1 s ahead.
        const double elapsed = std::chrono::duration<double>(now - *m_paceStart).count() - m_pausedSeconds;
        const double ahead = (t - m_ctx.origin) - elapsed;
        // Leads up to 20 ms are let through. One sleep lasts at most half a second, and what is
        // left of a longer lead falls to the pictures that follow.
        if (ahead > 0.02)
            m_ctx.control.sleep(std::min(ahead, 0.5));
    }

    void report(double t)
    {
        // Written as !(total > 0) so that a total that is not a number is turned away as well.
        if (!m_setup.progress || !std::isfinite(t) || !(m_setup.total > 0))
            return;
        double fraction = (t - m_ctx.origin) / m_setup.total;
        fraction = std::isnan(fraction) ? 0.0 : std::clamp(fraction, 0.0, 1.0);
        // Steps of 0.4 % keep the calls to about 250 for a whole film. m_lastReported starts at
        // -1, so the first picture reports even at 0. The callback runs on this lane's thread.
        if (fraction - m_lastReported >= 0.004) {
            m_lastReported = fraction;
            m_setup.progress(fraction);
        }
    }

    // A frame, or null to flush; every packet the encoder gives goes to the muxer.
    bool encode(const AVFrame *frame)
    {
        encode::HevcEncoder &encoder = *m_setup.encoder;
        for (;;) {
            const int rc = encoder.send(frame);
            // The encoder has not taken the frame; packets are removed and the same frame is sent
            // again.
            if (rc == AVERROR(EAGAIN)) {
                if (!drain(false))
                    return false;
                continue;
            }
            if (rc < 0)
                return failWriting(encodeError);
            break;
        }
        // After the null frame the drain must go on to the end of the stream; after a picture it
        // stops as soon as the encoder wants more input.
        return drain(frame == nullptr);
    }

    bool drain(bool flushing)
    {
        encode::HevcEncoder &encoder = *m_setup.encoder;
        int retries = 0;
        for (;;) {
            const int rc = encoder.receive(m_packet.get());
            if (rc == AVERROR_EOF)
                return true;
            if (rc == AVERROR(EAGAIN)) {
                if (!flushing)
                    return true;
                // The count covers the whole flush and is not reset by a packet. With 1 ms of
                // sleep per round the lane gives up after 10,000 waits, at least 10 s in all,
                // instead of hanging on an encoder that does not end.
                if (++retries > drainRetries)
                    return failWriting(encodeError);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                continue;
            }
            if (rc < 0)
                return failWriting(encodeError);
            // The movie's length ends with the last picture's: give every sample its own.
            if (const auto shown = m_shownFor.find(m_packet->pts); shown != m_shownFor.end()) {
                m_packet->duration = shown->second;
                // Removing the entry keeps the map as small as the number of pictures inside the
                // encoder. Packets may come out in another order than the pictures went in, hence
                // the search by time.
                m_shownFor.erase(shown);
            }
            if (!write(m_packet.get(), encoder.context()->time_base))
                return false;
        }
    }

    // Stands before m_scaler, whose initialiser reads the encoder from it; members are built in
    // the order they are declared.
    Setup m_setup;
    encode::PictureScaler m_scaler;
    av::FramePtr m_frame;
    av::FramePtr m_scaled;
    av::PacketPtr m_packet;
    std::map<std::int64_t, std::int64_t> m_shownFor; // pictures in the encoder: pts → duration
    std::int64_t m_lastGap = 0;                      // between the two latest pictures
    std::int64_t m_originTicks = 0;
    std::int64_t m_startTicks = 0;
    std::int64_t m_endTicks = 0;
    // This is in the source's time and m_lastOutPts in the output's. AV_NOPTS_VALUE means that
    // there has been no picture yet.
    std::int64_t m_lastPts = AV_NOPTS_VALUE;
    std::int64_t m_lastOutPts = AV_NOPTS_VALUE;
    std::optional<double> m_lastKeyTime;
    std::optional<Clock::time_point> m_paceStart;
    double m_lastReported = -1;
    std::int64_t m_pictures = 0;
};

// Sound copied unchanged, moved to the output's start.
class SoundCopyLane final : public Lane {
public:
    SoundCopyLane(std::string name, LaneContext context, std::shared_ptr<encode::PacketQueue> queue, int outputStream,
                  AVRational timeBase)
        : Lane(std::move(name), context, std::move(queue), outputStream), m_timeBase(timeBase)
    {
        m_originTicks = ticks(m_ctx.origin, timeBase);
        if (m_ctx.range) {
            m_startTicks = ticks(m_ctx.range->start, timeBase);
            m_endTicks = ticks(m_ctx.range->start + m_ctx.range->duration, timeBase);
        }
    }

protected:
    bool handle(AVPacket *packet) override
    {
        // A packet cannot be cut, so one that overlaps the start stays whole. With the start at
        // tick 48000, a packet at 47500 lasting 1024 ends at 48524 and is kept; one at 46000 ends
        // at 47024 and is left out. Packets without a time are kept.
        if (m_ctx.range && packet->pts != AV_NOPTS_VALUE
            && (packet->pts + std::max<std::int64_t>(0, packet->duration) <= m_startTicks || packet->pts >= m_endTicks))
            return true;
        // The packet kept across the start gets a negative time: 47500 - 48000 = -500. Missing
        // times must stay missing, so the marker value is not shifted.
        if (packet->pts != AV_NOPTS_VALUE)
            packet->pts -= m_originTicks;
        if (packet->dts != AV_NOPTS_VALUE)
            packet->dts -= m_originTicks;
        return write(packet, m_timeBase);
    }

    // Copying holds nothing back, so there is nothing to flush.
    bool finish() override { return true; }

private:
    AVRational m_timeBase;
    std::int64_t m_originTicks = 0;
    std::int64_t m_startTicks = 0;
    std::int64_t m_endTicks = 0;
};

// Sound decoded, resampled and encoded to AAC.
class SoundEncodeLane final : public Lane {
public:
    SoundEncodeLane(std::string name, LaneContext context, std::shared_ptr<encode::PacketQueue> queue,
                    int outputStream, av::CodecContextPtr decoder, std::unique_ptr<encode::AacEncoder> encoder,
                    AVRational sourceTimeBase)
        : Lane(std::move(name), context, std::move(queue), outputStream), m_decoder(std::move(decoder)),
          m_encoder(std::move(encoder)), m_sourceTimeBase(sourceTimeBase),
          m_rate(m_encoder->config().sampleRate),
          m_framer(m_rate, m_encoder->config().channels, m_encoder->frameSize()), m_frame(av::makeFrame()),
          m_packet(av::makePacket())
    {
        // The length of the range in samples at the output rate: 2.5 s at 48000 Hz ends at 120000.
        // Output times count from the start of the range, so its length is also its end.
        if (m_ctx.range)
            m_endPts = rounded(m_ctx.range->duration * m_rate);
    }

protected:
    bool handle(AVPacket *packet) override { return decode(packet); }

    bool finish() override
    {
        if (!decode(nullptr))
            return false;
        // Without a single decoded frame the framer has no start time and nothing to give; the
        // encoder is then flushed alone.
        if (m_started) {
            if (m_framer.push(nullptr) < 0)
                return failReading(decodeError);
            // Whole frames go first and the short rest last, because a short frame ends the
            // encoder's stream.
            if (!emitFrames(false) || !emitFrames(true))
                return false;
        }
        if (!encode(nullptr))
            return false;
        // Comes last, because the number of samples is final only now.
        present();
        return true;
    }

private:
    bool decode(const AVPacket *packet)
    {
        bool failed = false;
        const bool ok = decodePacket(
            m_decoder.get(), packet, m_frame.get(), [this](AVFrame *frame) { return samples(frame); }, failed);
        return failed ? failReading(decodeError) : ok;
    }

    bool samples(AVFrame *frame)
    {
        // The first frame alone sets the time, and the samples after it are counted on from there.
        // With the origin at 10 s and a first frame at 9.99 s, 48000 Hz gives -480: 480 samples
        // are skipped and the track begins at 0. Without a time range a negative start is kept for
        // present() to deal with.
        if (!m_started) {
            m_started = true;
            const std::int64_t pts = frame->best_effort_timestamp != AV_NOPTS_VALUE ? frame->best_effort_timestamp
                                                                                    : frame->pts;
            const double first = pts != AV_NOPTS_VALUE ? static_cast<double>(pts) * av_q2d(m_sourceTimeBase) : 0.0;
            std::int64_t firstPts = rounded((first - m_ctx.origin) * m_rate);
            if (m_ctx.range && firstPts < 0) {
                m_skip = -firstPts; // the time range starts inside this frame
                firstPts = 0;
            }
            m_framer.setNextPts(firstPts);
        }
        if (m_framer.push(frame) < 0)
            return failReading(decodeError);
        // The skip is counted at the output rate, so it is taken from the framer and not from the
        // decoded frame. It may be longer than what is buffered: of 1500 samples with 1024 at
        // hand, 476 remain for the next frame.
        if (m_skip > 0) {
            const std::int64_t n = std::min<std::int64_t>(m_skip, m_framer.buffered());
            m_framer.discard(static_cast<int>(n));
            m_skip -= n;
        }
        return emitFrames(false);
    }

    bool emitFrames(bool partial)
    {
        while (av::FramePtr frame = m_framer.pull(partial)) {
            if (m_endPts) {
                if (frame->pts >= *m_endPts)
                    continue; // past the time range
                // The last frame is shortened to the end of the range: with the end at 120000, a
                // frame of 1024 samples at 119808 keeps 192.
                if (frame->pts + frame->nb_samples > *m_endPts)
                    frame->nb_samples = static_cast<int>(*m_endPts - frame->pts);
            }
            if (!m_firstSample)
                m_firstSample = frame->pts;
            m_samples += frame->nb_samples;
            if (!encode(frame.get()))
                return false;
        }
        return true;
    }

    // The track plays exactly the samples encoded, from where the first belongs, without the
    // encoder's priming or the padding of its last frame.
    void present()
    {
        if (!m_firstSample)
            return;
        // With the first sample at -480 and 48000 encoded, 480 are early: the track starts at 0,
        // skips the encoder's priming and those 480, and plays 47520.
        const std::int64_t early = std::max<std::int64_t>(0, -*m_firstSample); // before the output's start
        // Nothing reaches past the output's start, so there is no stretch to present.
        if (m_samples - early <= 0)
            return;
        m_ctx.muxer.present(m_outputStream, {1, m_rate}, std::max<std::int64_t>(0, *m_firstSample),
                            m_encoder->context()->initial_padding + early, m_samples - early);
    }

    bool encode(const AVFrame *frame)
    {
        for (;;) {
            const int rc = m_encoder->send(frame);
            // As with the pictures, the frame was not taken and is sent again once packets have
            // been removed.
            if (rc == AVERROR(EAGAIN)) {
                if (!drain())
                    return false;
                continue;
            }
            if (rc == AVERROR_EOF)
                return true; // a short frame already ended the stream
            if (rc < 0)
                return failWriting(encodeError);
            break;
        }
        return drain();
    }

    bool drain()
    {
        for (;;) {
            const int rc = m_encoder->receive(m_packet.get());
            if (rc == AVERROR(EAGAIN) || rc == AVERROR_EOF)
                return true;
            if (rc < 0)
                return failWriting(encodeError);
            if (!write(m_packet.get(), m_encoder->context()->time_base))
                return false;
        }
    }

    av::CodecContextPtr m_decoder;
    std::unique_ptr<encode::AacEncoder> m_encoder;
    AVRational m_sourceTimeBase;
    int m_rate;
    encode::SampleFramer m_framer;
    av::FramePtr m_frame;
    av::PacketPtr m_packet;
    bool m_started = false;
    std::int64_t m_skip = 0;
    std::optional<std::int64_t> m_endPts; // output samples the time range holds
    std::optional<std::int64_t> m_firstSample; // time of the first sample encoded, in samples
    std::int64_t m_samples = 0;                // samples encoded
};

// ---- Settings to encoders ------------------------------------------------------------------------

encode::ContainerFormat containerFor(FileType type)
{
    // There is no default case, so a compiler can warn when FileType gains a value that is not
    // handled here.
    switch (FileType::Value(type)) {
    case FileType::quickTimeMovie: return encode::ContainerFormat::QuickTime;
    case FileType::appleM4V: return encode::ContainerFormat::AppleM4V;
    case FileType::mpeg4: break;
    }
    return encode::ContainerFormat::Mpeg4;
}

AVRational usableTimeBase(AVRational tb)
{
    // A zero or negative part would spoil the divisions in ticks(). Lanes, routes and the
    // encoder's settings use this same function, so they agree on the length of a tick.
    return tb.num > 0 && tb.den > 0 ? tb : AVRational{1, 90000};
}

// Whether the source names a code point of its own; reserved values and GBR (which no YCbCr
// picture has) do not count.
bool named(AVColorPrimaries value)
{
    return value != AVCOL_PRI_UNSPECIFIED && value != AVCOL_PRI_RESERVED0 && value != AVCOL_PRI_RESERVED;
}
bool named(AVColorTransferCharacteristic value)
{
    return value != AVCOL_TRC_UNSPECIFIED && value != AVCOL_TRC_RESERVED0 && value != AVCOL_TRC_RESERVED;
}
bool named(AVColorSpace value)
{
    return value != AVCOL_SPC_UNSPECIFIED && value != AVCOL_SPC_RESERVED && value != AVCOL_SPC_RGB;
}

// One colour entry for the encoder: the source's own code point when the entry is the source's
// (tags are coarser: smpte170m and bt709 share one transfer tag), else the tag's code point.
template <class Code>
Code keptOr(Code source, const QString &tag, std::optional<QString> (*tagOf)(Code), Code (*codeOf)(QStringView))
{
    // Example: for a source in smpte170m and an entry with the tag it shares with bt709, the
    // encoder gets smpte170m and not bt709. A source code that has no tag is kept too. An entry
    // that asks for another tag, or a source that names nothing, goes by the tag.
    if (named(source)) {
        const std::optional<QString> own = tagOf(source);
        if (!own || *own == tag)
            return source;
    }
    return codeOf(tag);
}

encode::HevcEncoderConfig encoderConfig(const VideoSettings &settings, const ReaderOutputSettings &reader,
                                        const AVStream *source, const media::Track &track, bool globalHeader)
{
    encode::HevcEncoderConfig config;
    config.width = static_cast<int>(settings.width);
    config.height = static_cast<int>(settings.height);
    config.tenBit = reader.tenBit();
    // The encoder counts in the source's ticks, so picture() can pass its times on unscaled and
    // drain() finds the durations under the same numbers.
    config.timeBase = usableTimeBase(source->time_base);
    config.sampleAspectRatio = track.pixelAspect;
    if (const auto &c = settings.compressionProperties) {
        config.bitRate = c->averageBitRate;
        // The limits keep the value fit for an int and above zero: an expected rate of 0 becomes
        // 1.
        config.frameRate = static_cast<int>(std::clamp<qint64>(c->expectedSourceFrameRate, 1, 1000));
        if (c->maxKeyFrameInterval)
            config.keyFrameInterval = static_cast<int>(std::clamp<qint64>(*c->maxKeyFrameInterval, 1, 100'000));
        if (c->profileLevel)
            config.main10 = *c->profileLevel == HevcProfileLevel::main10AutoLevel;
        config.speedOverQuality = c->prioritizeEncodingSpeedOverQuality.value_or(false);
    }
    // A track without a format gets the default tags here.
    const media::ColourTags tags = track.format ? track.format->colour : media::ColourTags{};
    if (const auto &p = settings.colorProperties) {
        config.colour = encode::VideoColour{
            keptOr(tags.primaries, p->value(WriterColorKey::primaries), ColorTag::primaries, ColorTag::avPrimaries),
            keptOr(tags.transfer, p->value(WriterColorKey::transferFunction), ColorTag::transfer,
                   ColorTag::avTransfer),
            keptOr(tags.matrix, p->value(WriterColorKey::yCbCrMatrix), ColorTag::matrix, ColorTag::avMatrix)};
    }
    // The pixels keep their levels, so the range stays the source's whatever the tags.
    config.fullRange = tags.range == AVCOL_RANGE_JPEG;
    config.masteringDisplay = track.hdr.masteringDisplay;
    config.contentLight = track.hdr.contentLight;
    config.globalHeader = globalHeader;
    return config;
}

// The picture track's display matrix, its translation scaled with the picture.
void copyDisplayMatrix(const AVStream *source, AVStream *output, const DerivedValues &derived)
{
    size_t size = 0;
    const auto *m = reinterpret_cast<const std::int32_t *>(
        av_stream_get_side_data(source, AV_PKT_DATA_DISPLAYMATRIX, &size));
    // Fewer than nine 32-bit values do not make a display matrix, so such data is ignored and the
    // output gets none.
    if (!m || size < 9 * sizeof(std::int32_t))
        return;
    auto *out = reinterpret_cast<std::int32_t *>(
        av_stream_new_side_data(output, AV_PKT_DATA_DISPLAYMATRIX, 9 * sizeof(std::int32_t)));
    if (!out)
        return;
    std::memcpy(out, m, 9 * sizeof(std::int32_t));
    if (derived.resized && derived.sourceWidth > 0) {
        // Entries 6 and 7 are the shift in pixels, which has to shrink with the picture, while
        // rotation and flipping have no unit. From 3840 to 1920 wide the scale is 0.5, and a shift
        // of 2160 becomes 1080. The ratio of the widths serves both directions.
        const double scale = static_cast<double>(derived.output.width) / static_cast<double>(derived.sourceWidth);
        for (const int i : {6, 7})
            out[i] = static_cast<std::int32_t>(std::clamp<qint64>(rounded(m[i] * scale), INT32_MIN, INT32_MAX));
    }
}

template <class T>
void copySideData(AVStream *output, AVPacketSideDataType type, const std::optional<T> &value)
{
    if (!value)
        return;
    // Copies the bytes of the value, so T must be a plain struct. If the stream cannot get the
    // memory, the conversion goes on without this entry.
    if (auto *data = av_stream_new_side_data(output, type, sizeof(T)))
        std::memcpy(data, &*value, sizeof(T));
}

std::optional<SoundFormatHint> formatHint(const AVStream *stream)
{
    const AVCodecParameters *par = stream->codecpar;
    if (par->codec_id == AV_CODEC_ID_NONE)
        return std::nullopt;
    // Negative counts are raised to 0 first, since as an unsigned number -1 would turn into
    // 4294967295 channels.
    return SoundFormatHint{SoundStreamDescription{static_cast<double>(std::max(0, par->sample_rate)),
                                                  static_cast<quint32>(std::max(0, par->ch_layout.nb_channels))}};
}

encode::AacConfig aacConfig(const AacSettings &settings, bool globalHeader)
{
    encode::AacConfig config;
    // The limits keep the conversion to int defined: 44100.0 stays 44100, and a negative rate
    // becomes 0.
    config.sampleRate = static_cast<int>(std::clamp<qint64>(rounded(settings.sampleRate), 0, 1'000'000));
    config.channels = static_cast<int>(std::clamp<qint64>(settings.channels, 0, 8));
    if (settings.encoderBitRate)
        config.bitRate = *settings.encoderBitRate;
    config.globalHeader = globalHeader;
    return config;
}

// Where the reader sends one track's packets. `done` and the time base are used by the reading
// thread alone; the queue is shared with the lane.
struct Route {
    std::shared_ptr<encode::PacketQueue> queue;
    AVRational timeBase{1, 1};
    bool done = false;
};

// Reads packets in file order and hands each to its lane until the end (of the file or of the
// time range), a failure, or a stop.
void demux(AVFormatContext *fc, std::vector<Route> &routes, const std::vector<int> &routeOfStream,
           const std::optional<MediaTimeRange> &range, ConversionControl &control, Outcome &outcome)
{
    const double end = range ? range->start + range->duration : 0.0;
    // Counts the routes that still take packets, so reading ends early once every track has passed
    // the end of the time range.
    std::size_t open = routes.size();
    while (open > 0) {
        av::PacketPtr packet = av::makePacket();
        if (!packet) {
            outcome.readerFailed(media::failureText(AVERROR(ENOMEM)));
            control.stopReading();
            break;
        }
        const int rc = av_read_frame(fc, packet.get());
        if (rc == AVERROR_EOF)
            break;
        if (rc < 0) {
            // During a stop the read may fail because of the interrupt flag that stopReading()
            // sets, so the error does not count against the source.
            if (!control.isStopping()) {
                outcome.readerFailed(media::failureText(rc));
                control.stopReading();
            }
            break;
        }
        const int index = packet->stream_index;
        // Streams without a lane are marked -1. The test of the size is needed because a demuxer
        // can add streams while it reads, after the table was made.
        if (index < 0 || static_cast<std::size_t>(index) >= routeOfStream.size() || routeOfStream[index] < 0)
            continue;
        Route &route = routes[static_cast<std::size_t>(routeOfStream[index])];
        if (route.done)
            continue;
        if (range) {
            // The decoding time is preferred because it rises in file order. Display times jump: a
            // picture shown at 5.1 s can precede one shown at 4.9 s in the file, and judging by it
            // would cut off the second when the range ends at 5 s.
            const std::int64_t ts = packet->dts != AV_NOPTS_VALUE ? packet->dts : packet->pts;
            if (ts != AV_NOPTS_VALUE && static_cast<double>(ts) * av_q2d(route.timeBase) >= end) {
                route.done = true;
                // Closing lets this lane finish its work while the other tracks are still being
                // read.
                route.queue->close();
                --open;
                continue;
            }
        }
        // A refused packet means that the whole run stops or that this queue takes no more; in the
        // second case the other tracks go on.
        if (!route.queue->push(std::move(packet))) {
            if (control.isStopping())
                break;
            route.done = true;
            --open;
        }
    }
    // Each way out of the loop leads here. Without the close, a lane waiting for packets would not
    // learn that none will come.
    for (Route &route : routes)
        route.queue->close();
}

} // namespace

// ---- Control -----------------------------------------------------------------------------------

void ConversionControl::setPaused(bool paused)
{
    std::lock_guard lock(m_lock);
    m_paused = paused;
    // Wakes the lanes that wait in passGate().
    m_changed.notify_all();
}

bool ConversionControl::isPaused() const
{
    std::lock_guard lock(m_lock);
    return m_paused;
}

void ConversionControl::cancel()
{
    bool reading = false;
    {
        std::lock_guard lock(m_lock);
        m_cancelled = true;
        // No queues means that startReading() has not run yet. The flag is enough then, because
        // that call will refuse to begin.
        reading = !m_queues.empty();
        m_changed.notify_all();
    }
    // The reader's own work never runs under the lock.
    if (reading)
        stopReading();
}

bool ConversionControl::isCancelled() const
{
    std::lock_guard lock(m_lock);
    return m_cancelled;
}

bool ConversionControl::startReading(std::vector<std::shared_ptr<encode::PacketQueue>> queues)
{
    std::lock_guard lock(m_lock);
    // Tested under the lock that cancel() also takes. A cancel therefore comes either before, and
    // is seen here, or after, and finds the queues to abort.
    if (m_cancelled)
        return false;
    m_queues = std::move(queues);
    return true;
}

void ConversionControl::stopReading()
{
    // The flags are set before the queues are aborted, so a lane woken by the abort already sees
    // isStopping() and does not mistake it for the end of the file.
    m_stopping.store(true);
    m_interrupt->store(true);
    std::vector<std::shared_ptr<encode::PacketQueue>> queues;
    {
        std::lock_guard lock(m_lock);
        // A copy, so that abort() runs without m_lock held. The list stays in place, which lets
        // several threads call this function, also repeatedly.
        queues = m_queues;
        m_changed.notify_all();
    }
    for (const auto &queue : queues)
        queue->abort();
}

bool ConversionControl::passGate(double &waitedSeconds)
{
    const auto start = Clock::now();
    std::unique_lock lock(m_lock);
    // A cancel opens the gate even while paused; otherwise a paused conversion could not be ended.
    m_changed.wait(lock, [this] { return !m_paused || m_cancelled; });
    const bool go = !m_cancelled;
    lock.unlock();
    waitedSeconds = secondsSince(start);
    return go;
}

void ConversionControl::sleep(double seconds)
{
    std::unique_lock lock(m_lock);
    // A cancel cuts the sleep short. Other notifications wake the thread too, but the condition
    // sends it back to wait for the rest of the time.
    m_changed.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return m_cancelled; });
}

// ---- The run -----------------------------------------------------------------------------------

ConversionResult convert(const ConversionJob &job, ConversionControl &control, const HEVCConverter::Progress &progress,
                         files::FileOperations &files)
{
    const auto started = Clock::now();
    av::silenceLogging();

    // Never the source: neither removed nor written over, whatever name the output has.
    if (isSameFile(job.source, job.output))
        return ConversionError::cannotWrite(QStringLiteral("the new file would replace the original"));

    // 1-6: the source, its tracks and its metadata. A file already at the output stays: the new
    // file is created exclusively, and only a file this conversion made is ever removed.
    media::MediaFile asset = media::MediaFile::open(job.source, {control.interrupt()});
    if (!asset)
        return ConversionError::cannotRead(asset.error().message);
    // Metadata that cannot be read is no reason to fail; the list then stays empty.
    std::vector<MetadataItem> metadata;
    if (auto items = MetadataCopier::readItemsBlocking(job.source))
        metadata = std::move(*items);
    const media::Track *picture = asset.firstTrack(media::TrackType::Picture);
    if (!picture)
        return ConversionError::cannotRead(QStringLiteral("no picture track"));
    const std::vector<const media::Track *> sounds = asset.tracks(media::TrackType::Sound);
    AVFormatContext *fc = asset.formatContext();
    AVStream *pictureStream = fc->streams[picture->index];

    // 8: derived values.
    std::optional<ColorProperties> colour;
    if (picture->format)
        colour = ColorInfo(*picture->format).writerColorProperties();
    const DerivedValues derived = DerivedValues::from(job, picture->naturalWidth, picture->naturalHeight, colour);
    // Tested before any encoder is opened, so the user is told about the size and not about
    // refused settings.
    if (!encodable(derived.output))
        return ConversionError::unencodableSize(QStringLiteral("%1 \u00D7 %2").arg(derived.output.width).arg(derived.output.height));

    // Every thread the conversion will start (decoder, scaler, encoder, one per lane, and a few for
    // the encoder's look-ahead), tried up front: an encoder short of threads waits forever.
    const int threads = encode::pictureDecoderThreads() + encode::scalerThreads() + encode::x265PoolThreads()
        + encode::x265FrameThreads() + 4 + 1 + static_cast<int>(sounds.size());
    if (!encode::canStartThreads(threads))
        return ConversionError::cannotWrite(QStringLiteral("the system allows too few threads"));

    // 9-10: the picture's decoder.
    av::CodecContextPtr pictureDecoder = encode::openDecoder(pictureStream);
    if (!pictureDecoder)
        return ConversionError::cannotRead(QStringLiteral("picture track can't be decoded"));
    const ReaderOutputSettings reader = readerOutputSettings(derived);

    // 11: the writer.
    int rc = 0;
    // Made before the encoders, since it is asked below whether it wants global headers and which
    // sound codecs it can copy. The file itself is created later by start().
    std::unique_ptr<encode::Muxer> muxer = encode::Muxer::create(containerFor(job.fileType), &rc);
    if (!muxer)
        return ConversionError::cannotWrite(media::failureText(rc));

    // 12: the HEVC settings the encoder takes; the encoder that took them is the one used.
    const VideoSettings full = videoSettings(derived, compressionProperties(job.facts, derived, HEVCConverter::prioritizeSpeed()));
    encode::HardwareDevices devices;
    std::unique_ptr<encode::HevcEncoder> encoder;
    // Besides answering, this keeps the opened encoder in `encoder`. Another call replaces it, or
    // leaves it null on failure, so the settings that are accepted have to be the last ones tried.
    const auto canApply = [&](const VideoSettings &settings) {
        const encode::HevcEncoderConfig config =
            encoderConfig(settings, reader, pictureStream, *picture, muxer->wantsGlobalHeader());
        for (const encode::HevcEncoderKind kind :
             encode::hevcEncoderKinds(settings.requireHardwareAcceleratedEncoder.value_or(false))) {
            if ((encoder = encode::HevcEncoder::open(kind, config, devices)))
                return true;
        }
        return false;
    };
    const auto picked = HEVCConverter::applicableVideoSettings(full, canApply, derived.mustKeepColors);
    if (!picked)
        return picked.error();
    // Taken now, because the encoder moves into its lane further down.
    const QString encoderName = QString::fromLatin1(encode::encoderName(encoder->kind()));

    // 13: the picture's output stream, with its transform and HDR static metadata.
    const ConversionError refused = ConversionError::cannotWrite(QStringLiteral("HEVC settings refused"));
    AVStream *pictureOut = muxer->addStream();
    if (!pictureOut || avcodec_parameters_from_context(pictureOut->codecpar, encoder->context()) < 0)
        return refused;
    // The hvc1 tag says that the parameter sets stand in the sample description. QuickTime players
    // expect it for HEVC.
    pictureOut->codecpar->codec_tag = MKTAG('h', 'v', 'c', '1');
    // Only a proposal: FFmpeg may choose another unit when it writes the header. That is why the
    // lanes hand over their own time base with each packet.
    pictureOut->time_base = encoder->context()->time_base;
    pictureOut->avg_frame_rate = pictureStream->avg_frame_rate;
    pictureOut->sample_aspect_ratio = encoder->context()->sample_aspect_ratio;
    copyDisplayMatrix(pictureStream, pictureOut, derived);
    copySideData(pictureOut, AV_PKT_DATA_MASTERING_DISPLAY_METADATA, picture->hdr.masteringDisplay);
    copySideData(pictureOut, AV_PKT_DATA_CONTENT_LIGHT_LEVEL, picture->hdr.contentLight);

    // 14: every sound track, copied or re-encoded.
    struct SoundLaneSetup {
        const media::Track *track = nullptr;
        int outputStream = 0;
        bool passThrough = true;
        av::CodecContextPtr decoder;
        std::unique_ptr<encode::AacEncoder> encoder;
    };
    std::vector<SoundLaneSetup> soundSetups;
    bool audioPassthrough = true;
    const ConversionError soundRefused = ConversionError::cannotWrite(QStringLiteral("sound track can't be kept"));
    for (const media::Track *track : sounds) {
        AVStream *stream = fc->streams[track->index];
        SoundLaneSetup lane;
        lane.track = track;
        HEVCConverter::SoundAnswers answers;
        // The answers refer to this round's `lane` and `stream`, so they must not be used after
        // it.
        answers.canPassThrough = [&] { return muxer->canCopy(stream->codecpar->codec_id); };
        answers.canApply = [&](const AacSettings &settings) {
            lane.encoder = encode::AacEncoder::open(aacConfig(settings, muxer->wantsGlobalHeader()));
            return lane.encoder != nullptr;
        };
        answers.canAdd = [&](const PcmDecodeSettings &, const AacSettings &settings) {
            // The encoder kept by canApply must have been opened with exactly these settings;
            // otherwise the track would get sound in another form than was agreed.
            if (!lane.encoder || !(lane.encoder->config() == aacConfig(settings, muxer->wantsGlobalHeader())))
                return false;
            lane.decoder = encode::openDecoder(stream);
            return lane.decoder != nullptr;
        };
        const auto setup = HEVCConverter::soundSetup(formatHint(stream), answers);
        if (!setup)
            return setup.error();
        AVStream *out = muxer->addStream();
        if (!out)
            return soundRefused;
        lane.passThrough = setup->passThrough;
        if (lane.passThrough) {
            if (avcodec_parameters_copy(out->codecpar, stream->codecpar) < 0)
                return soundRefused;
            // The source's tag may mean nothing in the new container; 0 lets the muxer choose a
            // fitting one.
            out->codecpar->codec_tag = 0;
            out->time_base = usableTimeBase(stream->time_base);
            // An encoder may have been opened while the choice was still being made; a copied
            // track has no use for it.
            lane.encoder.reset();
        } else {
            if (avcodec_parameters_from_context(out->codecpar, lane.encoder->context()) < 0)
                return soundRefused;
            out->time_base = lane.encoder->context()->time_base;
            audioPassthrough = false;
        }
        // Of the track's own metadata, the language is what gets carried over here.
        if (const AVDictionaryEntry *language = av_dict_get(stream->metadata, "language", nullptr, 0))
            av_dict_set(&out->metadata, "language", language->value, 0);
        lane.outputStream = out->index;
        soundSetups.push_back(std::move(lane));
    }

    // 15: the metadata the new file gets once it is finished.
    const std::vector<MetadataItem> writerItems = MetadataCopier::writerMetadata(metadata, job.fileType.rawValue());

    // 16: from here on a cancel stops reading.
    std::vector<Route> routes;
    // -1 marks a stream without a lane, and demux() passes over its packets.
    std::vector<int> routeOfStream(fc->nb_streams, -1);
    std::vector<std::shared_ptr<encode::PacketQueue>> queues;
    auto addRoute = [&](const media::Track &track, std::size_t maxPackets) {
        auto queue = std::make_shared<encode::PacketQueue>(maxPackets, queueBytes);
        routeOfStream[static_cast<std::size_t>(track.index)] = static_cast<int>(routes.size());
        routes.push_back({queue, usableTimeBase(fc->streams[track.index]->time_base), false});
        queues.push_back(queue);
        return queue;
    };
    // The picture has to come first: sound track i later takes its queue from routes[i + 1].
    auto pictureQueue = addRoute(*picture, picturePackets);
    for (const SoundLaneSetup &s : soundSetups)
        addRoute(*s.track, soundPackets);
    // A cancel made during the set-up takes effect here at the latest, before the output file
    // exists.
    if (!control.startReading(queues))
        return ConversionError::cancelled();

    // 17-18: start reading, at the key frame before the time range.
    if (job.timeRange) {
        const std::int64_t at = ticks(job.timeRange->start, usableTimeBase(pictureStream->time_base));
        // Goes to a key frame at or before the start, since decoding cannot begin elsewhere. With
        // key frames at 0, 4 and 8 s and a start at 5 s, reading begins at 4 s and the lanes leave
        // out what comes too early.
        if ((rc = av_seek_frame(fc, picture->index, at, AVSEEK_FLAG_BACKWARD)) < 0) {
            // A cancel interrupts the seek as well, and that must not be reported as an unreadable
            // source.
            if (control.isCancelled())
                return ConversionError::cancelled();
            return ConversionError::cannotRead(media::failureText(rc));
        }
    }

    // 19: start writing.
    if ((rc = muxer->start(job.output, files)) < 0) {
        control.stopReading();
        muxer->abandon();
        muxer->removeCreatedFile();
        return writeFailure(rc, createFailure(rc, job.output));
    }

    // 20-21: where the output begins and how much media it covers.
    const double origin = job.timeRange ? job.timeRange->start : 0.0;
    double total = 0;
    // The lower limit of a millisecond keeps the total above zero, as the division in report()
    // needs.
    if (job.timeRange)
        total = std::max(job.timeRange->duration, 0.001);
    else if (asset.duration() && *asset.duration() > 0)
        total = *asset.duration();
    else
        total = std::max(job.facts.duration, 0.001);

    // 22-23: the lanes, fed by this thread until the source runs dry.
    Outcome outcome;
    const LaneContext context{control, outcome, *muxer, job.timeRange, origin};
    std::vector<std::unique_ptr<Lane>> lanes;
    {
        PictureLane::Setup setup;
        // From here the lane owns both codecs; the output stream has already copied the encoder's
        // parameters.
        setup.decoder = std::move(pictureDecoder);
        setup.encoder = std::move(encoder);
        setup.sourceTimeBase = usableTimeBase(pictureStream->time_base);
        setup.total = total;
        setup.progress = progress;
        setup.pace = job.realTimePacing;
        // The interval in frames alone lets sparse variable-rate video go far longer without one.
        if (const auto &c = picked->compressionProperties)
            setup.forceKeyFrameSeconds = c->maxKeyFrameIntervalDuration;
        lanes.push_back(std::make_unique<PictureLane>(context, pictureQueue, pictureOut->index, std::move(setup)));
    }
    for (std::size_t i = 0; i < soundSetups.size(); ++i) {
        SoundLaneSetup &s = soundSetups[i];
        std::string name = "kbl.audio." + std::to_string(i);
        const std::shared_ptr<encode::PacketQueue> &queue = routes[i + 1].queue;
        const AVRational tb = usableTimeBase(fc->streams[s.track->index]->time_base);
        if (s.passThrough)
            lanes.push_back(std::make_unique<SoundCopyLane>(std::move(name), context, queue, s.outputStream, tb));
        else
            lanes.push_back(std::make_unique<SoundEncodeLane>(std::move(name), context, queue, s.outputStream,
                                                              std::move(s.decoder), std::move(s.encoder), tb));
    }
    try {
        // The lanes start before reading does, because the queues are bounded and need someone to
        // empty them.
        for (const auto &lane : lanes)
            lane->start();
    } catch (const std::system_error &) {
        // The system gave no further thread. The lanes already running are stopped, and join()
        // passes over those that have none.
        outcome.writerFailed(ConversionError::cannotWrite(media::failureText(AVERROR(EAGAIN))));
        control.stopReading();
    }
    if (!control.isStopping())
        demux(fc, routes, routeOfStream, job.timeRange, control, outcome);
    // After a normal end the lanes still work through what is queued, so this can take a while.
    // The outcome is complete only after it.
    for (const auto &lane : lanes)
        lane->join();
    // Frees the codecs and the references to the muxer before the file is finished.
    lanes.clear();

    // 24-26: a cancel or a failure ends without a trailer, and the new file goes.
    auto discard = [&](ConversionError error) {
        muxer->abandon();
        muxer->removeCreatedFile();
        return error;
    };
    // The cancel is judged first, since it can cause failures of its own. Of two failures the
    // reader's is reported, because a damaged source can make the writing side fail as well.
    if (control.isCancelled())
        return discard(ConversionError::cancelled());
    if (const auto message = outcome.reader())
        return discard(ConversionError::cannotRead(*message));
    if (const auto error = outcome.writer())
        return discard(*error);

    // 27-28: finish the file, then its metadata.
    if ((rc = muxer->finish()) < 0) {
        muxer->removeCreatedFile();
        return writeFailure(rc, media::failureText(rc));
    }
    // The items go into the finished file. If that fails, the new file is removed too, so a
    // conversion does not lose metadata unnoticed.
    if (const auto error = MetadataCopier::writeItemsBlocking(job.output, writerItems)) {
        muxer->removeCreatedFile();
        return ConversionError::cannotWrite(error->message);
    }

    // 29: done; the movie header gets the source's creation date.
    if (progress)
        progress(1.0);
    // The date is an extra: when there is none, or it cannot be set, the finished file stays as it
    // is.
    if (const auto date = MetadataCopier::creationDateBlocking(job.source, metadata, job.source))
        (void)MovieAtoms::setTimestamps(job.output, *date);

    // 30.
    ConversionStats stats;
    stats.outputBytes = fileSize(job.output);
    // Counts from the entry into convert(), so it includes the set-up and the writing of the
    // metadata.
    stats.seconds = secondsSince(started);
    stats.targetBitrate = derived.targetBitrate;
    stats.audioPassthrough = audioPassthrough;
    // Seconds of media per second of work: 60 s converted in 20 s gives 3. For a time range,
    // `total` is the length of the range and not of the film.
    stats.speed = stats.seconds > 0 ? total / stats.seconds : 0;
    stats.encoder = encoderName;
    return stats;
}

} // namespace kbl::converter
