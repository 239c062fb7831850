// libFuzzer target: the box walker, the header-date patcher and the QuickTime metadata reader and
// writer on arbitrary bytes. Besides not crashing, each checks what it promises about the file.

#include "Metadata/MetadataCopier.h"
#include "Metadata/MovieAtoms.h"
#include "Metadata/QuickTimeMetadata.h"

#include <QBuffer>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

using namespace kbl;

namespace {

// Aborts rather than returning, because libFuzzer counts an abort as a crash and keeps the input
// that led to it.
void fail(int line)
{
    std::fprintf(stderr, "metadata_fuzz: check at line %d failed\n", line);
    std::abort();
}
// A macro, so that __LINE__ is the line of the check itself. Unlike assert, it still checks when
// NDEBUG is defined.
#define require(condition) ((condition) ? void() : fail(__LINE__))

void walkChecks(QBuffer &file, quint64 size)
{
    const auto atoms = MovieAtoms::atoms(file, 0, size);
    require(atoms.hasValue());
    quint64 position = 0;
    for (const auto &atom : *atoms) {
        // The boxes must follow one another without gap or overlap: after a box at 0 of size 24,
        // the next must start at 24. Bytes left after the last box are allowed, since position is
        // not compared with size at the end.
        require(atom.start == position);
        require(atom.headerSize == 8 || atom.headerSize == 16);
        // A box at least as long as its own header also means that each step of the walk moves
        // forward.
        require(atom.size >= atom.headerSize && atom.end() <= size);
        position = atom.end();
    }
    require(MovieAtoms::creationDate(file, size).hasValue());
}

// Patching changes only time fields inside header boxes and never the length.
void patchChecks(const QByteArray &bytes)
{
    // The buffer writes into copy, which detaches from bytes on the first write, so bytes stays as
    // the original to compare with.
    QByteArray copy = bytes;
    QBuffer file(&copy);
    file.open(QIODevice::ReadWrite);
    const quint64 size = quint64(bytes.size());
    // Taken before patching, so the ranges checked below are those of the original file.
    const auto headers = MovieAtoms::headerAtoms(file, size);
    require(headers.hasValue());
    require(!MovieAtoms::setTimestamps(file, size, QDateTime(QDate(2021, 6, 1), QTime(12, 0), Qt::UTC)));
    require(copy.size() == bytes.size());
    for (qsizetype i = 0; i < copy.size(); ++i) {
        if (copy[i] == bytes[i])
            continue;
        bool inside = false;
        // The first four bytes of the body hold the version and flags and must stay as they were.
        // With a body starting at 16, a change at 19 fails and one at 20 passes.
        for (const auto &atom : *headers)
            inside = inside || (quint64(i) >= atom.bodyStart() + 4 && quint64(i) < atom.end());
        require(inside);
    }
}

// Appending either leaves the file alone or grows moov, the last box, by exactly the new box.
void appendChecks(const QByteArray &bytes, std::vector<MetadataItem> items)
{
    // Goes in last, so that it can be looked for at the end when the file is read again. It also
    // means there is always something to write.
    items.push_back({QStringLiteral("mdta"), "com.example.fuzz", QByteArray("value"), 1, std::nullopt, std::nullopt});
    const auto meta = QuickTimeMetadata::metaBox(items);
    require(meta.hasValue() && !meta->isEmpty());

    QByteArray copy = bytes;
    QBuffer file(&copy);
    file.open(QIODevice::ReadWrite);
    const quint64 size = quint64(bytes.size());
    // A result that tests true means the append was refused, and then not one byte may have
    // changed.
    if (QuickTimeMetadata::append(file, size, items)) {
        require(copy == bytes);
        return;
    }
    require(copy.size() == bytes.size() + meta->size());
    require(copy.endsWith(*meta));
    const auto atoms = MovieAtoms::atoms(file, 0, quint64(copy.size()));
    require(atoms.hasValue() && !atoms->empty());
    const auto &moov = atoms->back();
    require(moov.type == QLatin1String("moov") && moov.end() == quint64(copy.size()));
    // Only moov's size field and the type of a replaced 'meta' may differ in the old bytes.
    std::vector<std::pair<quint64, quint64>> allowed{{moov.start, moov.start + 4}};
    // A 16-byte header keeps its real size in the eight bytes after the type. For a moov at 100,
    // bytes 100 to 103 and 108 to 115 may then differ.
    if (moov.headerSize == 16)
        allowed.push_back({moov.start + 8, moov.start + 16});
    const auto children = MovieAtoms::atoms(file, moov.bodyStart(), moov.end());
    require(children.hasValue());
    for (const auto &child : *children) {
        const auto at = qsizetype(child.start + 4);
        // The new box ends past the old size, so this test leaves it out. Renaming an old one to
        // 'free' keeps its length, so nothing after it moves.
        if (child.end() <= size && bytes.mid(at, 4) == "meta" && copy.mid(at, 4) == "free")
            allowed.push_back({child.start + 4, child.start + 8});
    }
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (copy[i] == bytes[i])
            continue;
        bool inside = false;
        for (const auto &[from, to] : allowed)
            inside = inside || (quint64(i) >= from && quint64(i) < to);
        require(inside);
    }
    const auto reread = QuickTimeMetadata::read(file, quint64(copy.size()));
    require(reread.hasValue());
    // The reader returns at most maxItems, so near that limit the added item might be cut off and
    // its place at the end is not checked.
    if (reread->size() + items.size() < QuickTimeMetadata::maxItems) {
        require(!reread->empty());
        const MetadataItem &last = reread->back();
        require(last.key == "com.example.fuzz" && last.value == QByteArray("value"));
    }
}

void itemChecks(const std::vector<MetadataItem> &items)
{
    require(items.size() <= QuickTimeMetadata::maxItems);
    for (const MetadataItem &item : items) {
        (void)QuickTimeMetadata::identifier(item);
        (void)QuickTimeMetadata::commonKey(item);
        (void)QuickTimeMetadata::localeIndicator(item);
        // The parsers' answers are dropped here: on such text they only have to return.
        if (const auto text = QuickTimeMetadata::stringValue(item)) {
            (void)MetadataCopier::parseDate(*text);
            (void)MetadataCopier::isISO6709(*text);
        }
        (void)MetadataCopier::toJson(item);
    }
    const auto written = MetadataCopier::writerMetadata(items);
    for (const MetadataItem &item : written)
        require(item.keySpace == QLatin1String("mdta") && item.value && item.extendedLanguageTag);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QBuffer file;
    file.setData(bytes);
    file.open(QIODevice::ReadOnly);

    walkChecks(file, quint64(size));
    const auto items = QuickTimeMetadata::read(file, quint64(size));
    require(items.hasValue());
    itemChecks(*items);
    patchChecks(bytes);
    appendChecks(bytes, MetadataCopier::writerMetadata(*items));

    // The raw input also goes straight to the text parsers, so they are reached without a
    // well-formed metadata box around the text.
    const QString text = QString::fromUtf8(bytes);
    (void)MetadataCopier::parseDate(text);
    (void)MetadataCopier::isISO6709(text);
    return 0;
}
