/*
 * Rewrites the movie box at the end of a finished MP4-style file so that chosen sound tracks
 * present just a given span of their media. The box is found by hopping over the file's top-level
 * boxes, read whole into memory and split into child boxes by offset. A second buffer is then
 * built from it, in which each track either is copied as it stands or gets a new edit list and
 * duration. Sizes and the movie's duration are patched once the contents are known. The file is
 * written only after that, so input that does not parse leaves it untouched.
 */
#include "Encode/EditList.h"

extern "C" {
#include <libavutil/error.h>
#include <libavutil/mathematics.h>
}

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace kbl::encode {

namespace {

using Bytes = std::vector<std::uint8_t>;

// A movie box larger than this is not read into memory.
constexpr std::int64_t maxMovieBytes = std::int64_t{256} << 20;

// The four letters as the big-endian number they form in the file: "moov" gives 0x6D6F6F76. The
// fifth character is the literal's terminator.
constexpr std::uint32_t type(const char (&t)[5])
{
    return (std::uint32_t(std::uint8_t(t[0])) << 24) | (std::uint32_t(std::uint8_t(t[1])) << 16)
        | (std::uint32_t(std::uint8_t(t[2])) << 8) | std::uint32_t(std::uint8_t(t[3]));
}

// Reads n bytes, at most 8, as a big-endian number: 00 00 01 2C gives 300. The caller checks that
// they exist.
std::uint64_t get(const std::uint8_t *p, int n)
{
    std::uint64_t v = 0;
    for (int i = 0; i < n; ++i)
        v = (v << 8) | p[i];
    return v;
}

// The reverse of get, filled from the last byte backwards. Bits that do not fit in n bytes are
// dropped, so callers check the range first.
void put(std::uint8_t *p, int n, std::uint64_t v)
{
    for (int i = n - 1; i >= 0; --i, v >>= 8)
        p[i] = std::uint8_t(v);
}

void append(Bytes &out, int n, std::uint64_t v)
{
    out.resize(out.size() + std::size_t(n));
    put(out.data() + out.size() - std::size_t(n), n, v);
}

// Offsets into the buffer that was parsed, not into the file. The body starts 8 bytes after the
// start, or 16 with a 64-bit size; end is one past the last byte.
struct Box {
    std::uint32_t type = 0;
    std::size_t start = 0;
    std::size_t body = 0;
    std::size_t end = 0;
};

// The boxes inside [begin, end); none when one of them does not fit.
std::optional<std::vector<Box>> boxes(const Bytes &b, std::size_t begin, std::size_t end)
{
    std::vector<Box> out;
    for (std::size_t at = begin; at < end;) {
        if (end - at < 8)
            return std::nullopt;
        std::uint64_t size = get(&b[at], 4);
        std::size_t header = 8;
        // A size of 1 means that the real one follows as 64 bits; 0 means that the box runs to the
        // end of its container.
        if (size == 1) {
            if (end - at < 16)
                return std::nullopt;
            size = get(&b[at + 8], 8);
            header = 16;
        } else if (size == 0) {
            size = end - at;
        }
        // Comparing with what is left, not with at + size, keeps a huge 64-bit size from
        // overflowing. A size below the header's would let the loop stand still or step into the
        // header.
        if (size < header || size > end - at)
            return std::nullopt;
        out.push_back({std::uint32_t(get(&b[at + 4], 4)), at, at + header, at + std::size_t(size)});
        at += std::size_t(size);
    }
    return out;
}

// The first box of that type, or null. The pointer goes into the list, which has to outlive it.
const Box *find(const std::vector<Box> &list, std::uint32_t t)
{
    const auto it = std::find_if(list.begin(), list.end(), [t](const Box &box) { return box.type == t; });
    return it == list.end() ? nullptr : &*it;
}

// A box's bytes with its size field set to what it now holds.
void sealSize(Bytes &box)
{
    if (get(&box[0], 4) == 1)
        put(&box[8], 8, box.size());
    else
        put(&box[0], 4, box.size());
}

// The duration field of a version 0 or 1 header box (mvhd, tkhd), where it sits in the body.
struct DurationField {
    std::size_t offset;
    int bytes;
};
std::optional<DurationField> durationField(const Bytes &b, const Box &box, std::size_t v0, std::size_t v1)
{
    // The first body byte is the version: 1 has 64-bit dates and duration, which also moves the
    // field from offset v0 to v1.
    const bool wide = box.end > box.body && b[box.body] == 1;
    const DurationField field{box.body + (wide ? v1 : v0), wide ? 8 : 4};
    if (field.offset + std::size_t(field.bytes) > box.end)
        return std::nullopt;
    return field;
}

// In a 32-bit field all ones stands for an unknown duration, so that value is refused as well.
bool fits(const DurationField &field, std::uint64_t value)
{
    return field.bytes == 8 || value < 0xFFFFFFFFu;
}

// An edts box with an empty edit of `delay` (when above 0), then `duration` of media from `mediaTime`.
Bytes editBox(std::int64_t delay, std::int64_t duration, std::int64_t mediaTime)
{
    const std::int64_t largest = std::max({delay, duration, mediaTime});
    // The 32-bit media time is signed, so one value above 2147483647 switches the whole list to
    // version 1 with 64-bit fields.
    const bool wide = largest > std::numeric_limits<std::int32_t>::max();
    const int field = wide ? 8 : 4;
    Bytes elst;
    // The size is a placeholder until sealSize. With a delay and 32-bit fields the list comes to
    // 16 + 2 * 12 = 40 bytes, and the edts around it to 48.
    append(elst, 4, 0);
    append(elst, 4, type("elst"));
    append(elst, 4, wide ? 0x01000000u : 0);
    append(elst, 4, delay > 0 ? 2 : 1);
    auto entry = [&](std::int64_t segment, std::int64_t time) {
        append(elst, field, std::uint64_t(segment));
        append(elst, field, std::uint64_t(time)); // -1 (an empty edit) as its two's complement
        append(elst, 4, 0x00010000); // rate 1.0
    };
    if (delay > 0)
        entry(delay, -1);
    entry(duration, mediaTime);
    sealSize(elst);
    Bytes edts;
    append(edts, 4, 0);
    append(edts, 4, type("edts"));
    edts.insert(edts.end(), elst.begin(), elst.end());
    sealSize(edts);
    return edts;
}

struct TrackEdit {
    Bytes trak;                 // the whole new trak box
    std::uint64_t presented = 0; // its header duration, in the movie's time scale
};

// The trak with its edit list and header duration replaced; none when it is not a sound track
// whose boxes read.
std::optional<TrackEdit> editTrack(const Bytes &b, const Box &trak, const Presentation &p, std::uint32_t movieScale)
{
    const auto parts = boxes(b, trak.body, trak.end);
    if (!parts)
        return std::nullopt;
    const Box *tkhd = find(*parts, type("tkhd"));
    const Box *mdia = find(*parts, type("mdia"));
    if (!tkhd || !mdia)
        return std::nullopt;
    const auto media = boxes(b, mdia->body, mdia->end);
    const Box *hdlr = media ? find(*media, type("hdlr")) : nullptr;
    const Box *mdhd = media ? find(*media, type("mdhd")) : nullptr;
    // The handler type sits behind version, flags and one reserved field, at offset 8 of the body,
    // hence the 12 bytes needed.
    if (!hdlr || hdlr->end - hdlr->body < 12 || get(&b[hdlr->body + 8], 4) != type("soun") || !mdhd)
        return std::nullopt;
    // mdhd: version and flags, two dates, then the media time scale.
    const std::size_t scaleAt = mdhd->body + (b[mdhd->body] == 1 ? 20 : 12);
    if (scaleAt + 4 > mdhd->end)
        return std::nullopt;
    const auto mediaScale = std::int64_t(get(&b[scaleAt], 4));
    if (mediaScale <= 0 || p.timeBase.num <= 0 || p.timeBase.den <= 0)
        return std::nullopt;

    const AVRational movie{1, std::int32_t(movieScale)};
    const AVRational inMedia{1, std::int32_t(std::min<std::int64_t>(mediaScale, INT32_MAX))};
    // Delay and duration count in the movie's time scale, the media time in the track's own. With
    // a time base of 1/48000, a movie scale of 1000 and a media scale of 48000, start 48000,
    // duration 96000 and mediaStart 1024 become 1000, 2000 and 1024. A start before 0 counts as 0.
    const std::int64_t delay = std::max<std::int64_t>(0, av_rescale_q(p.start, p.timeBase, movie));
    const std::int64_t duration = av_rescale_q(p.duration, p.timeBase, movie);
    const std::int64_t mediaTime = av_rescale_q(p.mediaStart, p.timeBase, inMedia);
    if (duration <= 0 || mediaTime < 0)
        return std::nullopt;

    // tkhd: version and flags, two dates, the track ID, 4 reserved bytes, then the duration.
    const auto field = durationField(b, *tkhd, 20, 28);
    // The header duration covers the empty edit too: 1000 + 2000 = 3000 in that example.
    const std::uint64_t presented = std::uint64_t(delay) + std::uint64_t(duration);
    if (!field || !fits(*field, presented))
        return std::nullopt;

    TrackEdit edit;
    edit.presented = presented;
    edit.trak.assign(b.begin() + std::ptrdiff_t(trak.start), b.begin() + std::ptrdiff_t(trak.body));
    // The old edit list is left out and the new one goes right behind tkhd; the other boxes are
    // copied in their order.
    for (const Box &part : *parts) {
        if (part.type == type("edts"))
            continue;
        const std::size_t at = edit.trak.size();
        edit.trak.insert(edit.trak.end(), b.begin() + std::ptrdiff_t(part.start), b.begin() + std::ptrdiff_t(part.end));
        if (part.type == type("tkhd")) {
            // The field was located in the old buffer, so its distance from the box's start is
            // applied to where the copy begins.
            put(&edit.trak[at + (field->offset - part.start)], field->bytes, presented);
            const Bytes edts = editBox(delay, duration, mediaTime);
            edit.trak.insert(edit.trak.end(), edts.begin(), edts.end());
        }
    }
    sealSize(edit.trak);
    return edit;
}

int readAll(int fd, std::int64_t offset, Bytes &out)
{
    std::size_t done = 0;
    while (done < out.size()) {
        const ssize_t n = ::pread(fd, out.data() + done, out.size() - done, offset + std::int64_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        // Zero bytes means that the file ends before the size it reported, which counts as invalid
        // data.
        if (n <= 0)
            return n < 0 ? AVERROR(errno) : AVERROR_INVALIDDATA;
        done += std::size_t(n);
    }
    return 0;
}

int writeAll(int fd, std::int64_t offset, const Bytes &bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done, offset + std::int64_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return AVERROR(errno);
        done += std::size_t(n);
    }
    return 0;
}

// Where the movie box starts and how long it is; it must end the file.
std::optional<std::pair<std::int64_t, std::int64_t>> movieBox(int fd, std::int64_t fileSize)
{
    // Reads just the headers and jumps over the bodies, so the media data is never loaded. A last
    // box with fewer than 16 bytes left is read with the short header; if it claims a 64-bit size,
    // its 1 fails the check below.
    for (std::int64_t at = 0; at + 8 <= fileSize;) {
        const std::size_t need = fileSize - at >= 16 ? 16 : 8;
        Bytes header(need);
        if (readAll(fd, at, header) < 0)
            return std::nullopt;
        std::uint64_t size = get(&header[0], 4);
        if (size == 1 && need == 16)
            size = get(&header[8], 8);
        else if (size == 0)
            size = std::uint64_t(fileSize - at);
        if (size < 8 || size > std::uint64_t(fileSize - at))
            return std::nullopt;
        if (get(&header[4], 4) == type("moov")) {
            // Anything behind the movie box would be overwritten when it grows, or cut off when it
            // shrinks.
            if (at + std::int64_t(size) != fileSize)
                return std::nullopt;
            return std::pair{at, std::int64_t(size)};
        }
        at += std::int64_t(size);
    }
    return std::nullopt;
}

} // namespace

// A presentation whose track does not exist or cannot be edited is passed over without an error.
// Of two for the same track the first counts. Reads and writes give their own offsets, so the
// descriptor's file position does not move.
int writeEditLists(int fd, const std::vector<Presentation> &presentations)
{
    if (presentations.empty())
        return 0;
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return AVERROR(errno);
    const auto where = movieBox(fd, std::int64_t(st.st_size));
    if (!where || where->second > maxMovieBytes)
        return AVERROR_INVALIDDATA;
    Bytes movie(std::size_t(where->second));
    if (const int rc = readAll(fd, where->first, movie); rc < 0)
        return rc;
    const std::size_t header = get(&movie[0], 4) == 1 ? 16 : 8;
    const auto parts = boxes(movie, header, movie.size());
    const Box *mvhd = parts ? find(*parts, type("mvhd")) : nullptr;
    if (!mvhd)
        return AVERROR_INVALIDDATA;
    // mvhd: version and flags, two dates, the time scale, then the duration.
    const auto movieDuration = durationField(movie, *mvhd, 16, 24);
    const std::size_t scaleAt = mvhd->body + (movie[mvhd->body] == 1 ? 20 : 12);
    if (!movieDuration || scaleAt + 4 > mvhd->end)
        return AVERROR_INVALIDDATA;
    const auto movieScale = std::uint32_t(get(&movie[scaleAt], 4));
    // The scale becomes the denominator of an AVRational, which is a signed 32-bit int.
    if (movieScale == 0 || movieScale > std::uint32_t(std::numeric_limits<std::int32_t>::max()))
        return AVERROR_INVALIDDATA;

    // The header keeps its 8- or 16-byte form; its old size stays until sealSize at the end.
    Bytes out(movie.begin(), movie.begin() + std::ptrdiff_t(header));
    std::uint64_t longest = 0;
    std::optional<std::size_t> durationAt;
    int track = 0;
    bool changed = false;
    for (const Box &part : *parts) {
        // Noted as an offset because out may reallocate as it grows. The value waits until the
        // longest track is known.
        if (part.type == type("mvhd"))
            durationAt = out.size() + (movieDuration->offset - part.start);
        std::optional<TrackEdit> edit;
        if (part.type == type("trak")) {
            const auto p = std::find_if(presentations.begin(), presentations.end(),
                                        [track](const Presentation &x) { return x.track == track; });
            if (p != presentations.end())
                edit = editTrack(movie, part, *p, movieScale);
            // Counts each trak box, edited or not, so that the numbers agree with
            // Presentation::track.
            ++track;
            // A track that stays as it was still counts towards the movie's length, with the
            // duration its header already has.
            if (const auto trackParts = boxes(movie, part.body, part.end); !edit && trackParts)
                if (const Box *tkhd = find(*trackParts, type("tkhd")))
                    if (const auto field = durationField(movie, *tkhd, 20, 28))
                        longest = std::max(longest, get(&movie[field->offset], field->bytes));
        }
        if (edit) {
            longest = std::max(longest, edit->presented);
            out.insert(out.end(), edit->trak.begin(), edit->trak.end());
            changed = true;
        } else {
            out.insert(out.end(), movie.begin() + std::ptrdiff_t(part.start), movie.begin() + std::ptrdiff_t(part.end));
        }
    }
    if (!changed)
        return 0;
    // A length that does not fit the 32-bit field leaves the old movie duration in place.
    if (durationAt && fits(*movieDuration, longest))
        put(&out[*durationAt], movieDuration->bytes, longest);
    sealSize(out);
    if (const int rc = writeAll(fd, where->first, out); rc < 0)
        return rc;
    // A shorter box, for instance one with a single edit where there were two (12 bytes less),
    // would leave stale bytes behind it. A longer one has already extended the file.
    if (out.size() < movie.size() && ::ftruncate(fd, where->first + std::int64_t(out.size())) != 0)
        return AVERROR(errno);
    return 0;
}

} // namespace kbl::encode
