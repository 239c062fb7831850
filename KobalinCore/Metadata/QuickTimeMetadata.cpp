/*
 * Reads the metadata items of a QuickTime or MP4 movie and adds new ones without rewriting the
 * file. A Reader walks moov, passes meta and udta boxes down to parsers for keyed lists, iTunes
 * lists and © texts, and collects the items; it also carries the byte budget and the first
 * failure, which its methods share. Writing builds a whole meta box in memory, puts it at the end
 * of the file and then enlarges moov to take it in, which needs moov to be the last box. The item
 * views turn stored bytes and locale codes into text.
 */
#include "Metadata/QuickTimeMetadata.h"

#include "Metadata/BoxIO.h"

#include <QFile>
#include <QHash>
#include <QIODevice>
#include <QLocale>
#include <QStringDecoder>
#include <array>
#include <charconv>
#include <cstring>
#include <limits>

namespace kbl {

using Atom = MovieAtoms::Atom;

namespace {

using box::fourcc;

constexpr quint32 kMoov = fourcc("moov");
constexpr quint32 kMeta = fourcc("meta");
constexpr quint32 kUdta = fourcc("udta");
constexpr quint32 kHdlr = fourcc("hdlr");
constexpr quint32 kKeys = fourcc("keys");
constexpr quint32 kIlst = fourcc("ilst");
constexpr quint32 kData = fourcc("data");
constexpr quint32 kMdta = fourcc("mdta");
constexpr quint32 kMdir = fourcc("mdir");
constexpr quint32 kFree = fourcc("free");
constexpr quint32 kFreeform = fourcc("----");

QByteArray codeBytes(quint32 code)
{
    QByteArray bytes(4, Qt::Uninitialized);
    box::putBe32(bytes.data(), code);
    return bytes;
}

const unsigned char *bytesOf(const QByteArray &a) { return reinterpret_cast<const unsigned char *>(a.constData()); }

// ---- locale ----------------------------------------------------------------------------------------

std::optional<QString> unpackLanguage(quint16 packed)
{
    if (packed < 0x100 || (packed & 0x8000))
        return std::nullopt; // default (0), an index into a language list, or not a packed code
    QString code;
    // Three 5-bit groups number the letters from 1 for a to 26 for z: 0x1A41 splits into 6, 18 and
    // 1 and gives fra. A group outside that range rejects the whole code.
    for (int shift : {10, 5, 0}) {
        const int c = (packed >> shift) & 0x1F;
        if (c < 1 || c > 26)
            return std::nullopt;
        code.append(QChar(char16_t(0x60 + c)));
    }
    return code;
}

// The reverse of unpackLanguage: f, r, a are 6, 18, 1, and 6 * 1024 + 18 * 32 + 1 = 6721 = 0x1A41.
// Three groups fill 15 bits, so the top bit stays clear.
std::optional<quint16> packLanguage(const QString &code)
{
    if (code.size() != 3)
        return std::nullopt;
    quint16 packed = 0;
    for (QChar ch : code) {
        const char16_t c = ch.toLower().unicode();
        if (c < u'a' || c > u'z')
            return std::nullopt;
        packed = quint16((packed << 5) | (c - 0x60));
    }
    return packed;
}

// A country is two ASCII letters, one per byte, so 0x5553 is US. Below 0x100 the first letter is
// missing.
std::optional<QString> unpackCountry(quint16 packed)
{
    if (packed < 0x100)
        return std::nullopt;
    const QChar a = QChar(char16_t(packed >> 8)), b = QChar(char16_t(packed & 0xFF));
    if (!a.isLetter() || !b.isLetter() || a.unicode() > 0x7F || b.unicode() > 0x7F)
        return std::nullopt;
    return (QString(a) + b).toUpper();
}

std::optional<quint16> packCountry(const QString &code)
{
    if (code.size() != 2)
        return std::nullopt;
    const char16_t a = code[0].toUpper().unicode(), b = code[1].toUpper().unicode();
    if (a < u'A' || a > u'Z' || b < u'A' || b > u'Z')
        return std::nullopt;
    return quint16((a << 8) | b);
}

// Three-letter code to the shortest tag ("fra" -> "fr"); codes without a two-letter form stay.
QString languageTag(const QString &code3)
{
    if (code3 == QLatin1String("und"))
        return code3;
    const QLocale::Language language = QLocale::codeToLanguage(code3, QLocale::ISO639Part2);
    if (language != QLocale::AnyLanguage) {
        const QString code2 = QLocale::languageToCode(language, QLocale::ISO639Part1);
        if (!code2.isEmpty())
            return code2;
    }
    return code3;
}

// Gives packLanguage the three letters it needs. A three-letter subtag is only lower-cased, since
// packLanguage rejects anything but a to z; fr is looked up and becomes fra.
std::optional<QString> threeLetterCode(const QString &subtag)
{
    if (subtag.size() == 3)
        return subtag.toLower();
    if (subtag.size() != 2)
        return std::nullopt;
    const QLocale::Language language = QLocale::codeToLanguage(subtag, QLocale::ISO639Part1);
    if (language == QLocale::AnyLanguage)
        return std::nullopt;
    // Part2T picks the terminology form, fra rather than the bibliographic fre, so a two-letter
    // subtag has one fixed three-letter code.
    const QString code3 = QLocale::languageToCode(language, QLocale::ISO639Part2T);
    return code3.size() == 3 ? std::optional<QString>(code3) : std::nullopt;
}

// Both fields are cleared first, so nothing stays from an earlier call. Language fra with country
// FR gives the tag fr-FR and the locale fr_FR; the country alone gives the tag und-FR and no
// locale.
void setTags(MetadataItem &item, const std::optional<QString> &language, const std::optional<QString> &country)
{
    item.extendedLanguageTag.reset();
    item.locale.reset();
    if (!language && !country)
        return;
    const QString lang = language ? languageTag(*language) : QStringLiteral("und");
    item.extendedLanguageTag = country ? lang + u'-' + *country : lang;
    if (lang != QLatin1String("und"))
        item.locale = country ? lang + u'_' + *country : lang;
}

// Macintosh language codes of user-data text (below 0x400), the common ones.
constexpr std::array<const char *, 41> kMacLanguages{
    "en", "fr", "de", "it", "nl", "sv", "es", "da", "pt", "no", "he", "ja", "ar", "fi",
    "el", "is", "mt", "tr", "hr", "zh-Hant", "ur", "hi", "th", "ko", "lt", "pl", "hu", "et",
    "lv", "se", "fo", "fa", "ru", "zh-Hans", "nl-BE", "ga", "sq", "ro", "cs", "sk", "sl"};

// Mac OS Roman, bytes 0x80-0xFF.
constexpr std::array<char16_t, 128> kMacRoman{
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1,
    0x00E0, 0x00E2, 0x00E4, 0x00E3, 0x00E5, 0x00E7, 0x00E9, 0x00E8,
    0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3,
    0x00F2, 0x00F4, 0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC,
    0x2020, 0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6, 0x00DF,
    0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8,
    0x221E, 0x00B1, 0x2264, 0x2265, 0x00A5, 0x00B5, 0x2202, 0x2211,
    0x220F, 0x03C0, 0x222B, 0x00AA, 0x00BA, 0x03A9, 0x00E6, 0x00F8,
    0x00BF, 0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x0394, 0x00AB,
    0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5, 0x0152, 0x0153,
    0x2013, 0x2014, 0x201C, 0x201D, 0x2018, 0x2019, 0x00F7, 0x25CA,
    0x00FF, 0x0178, 0x2044, 0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02,
    0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1,
    0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC, 0x00D3, 0x00D4,
    0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9, 0x0131, 0x02C6, 0x02DC,
    0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7,
};

// Bytes below 0x80 are ASCII and map to themselves; the table starts at 0x80, so 0x8E reads entry
// 14 and becomes é.
QString macRoman(const QByteArray &bytes)
{
    QString text;
    text.reserve(bytes.size());
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        text.append(QChar(b < 0x80 ? char16_t(b) : kMacRoman[b - 0x80]));
    }
    return text;
}

// Invalid bytes make it fail instead of turning into replacement characters, which lets
// readUserText fall back to Mac OS Roman.
std::optional<QString> strictUtf8(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = decoder(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// Clearing the lowest bit of the length drops an odd last byte, so 5 bytes decode as two code
// units.
QString utf16be(QByteArrayView bytes)
{
    QStringDecoder decoder(QStringConverter::Utf16BE, QStringConverter::Flag::Stateless);
    return decoder(bytes.first(bytes.size() & ~qsizetype(1)));
}

// ---- numbers ----------------------------------------------------------------------------------------

template <class T>
QString numberText(T value)
{
    // to_chars ignores the locale and writes the shortest digits that read back as the same value.
    // It adds no terminator, so the length comes from result.ptr.
    std::array<char, 64> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    return QString::fromLatin1(buffer.data(), result.ptr - buffer.data());
}

std::optional<QString> integerText(const QByteArray &value, bool isSigned, qsizetype width)
{
    const qsizetype n = value.size();
    // Width 0 accepts 1 to 8 bytes; any other width must match the length exactly.
    if (width ? n != width : (n < 1 || n > 8))
        return std::nullopt;
    quint64 bits = 0;
    for (unsigned char b : value)
        bits = (bits << 8) | b;
    if (!isSigned)
        return numberText(bits);
    // The value is shifted up until its sign bit is bit 63, and the arithmetic shift back copies
    // that bit down. One byte 0xFE is 254; shifted by 56 both ways it becomes -2.
    const int unused = 64 - int(n) * 8;
    const qint64 signedValue = unused ? qint64(bits << unused) >> unused : qint64(bits);
    return numberText(signedValue);
}

// ---- reading ----------------------------------------------------------------------------------------

struct Reader {
    QIODevice &file;
    // Bytes still allowed for all reads through bytes() together; a single value has its own limit
    // besides.
    quint64 budget = QuickTimeMetadata::maxTotalBytes;
    std::vector<MetadataItem> items;
    // The first read error. Once it is set, walk and bytes do nothing more, so visitors can simply
    // return.
    std::optional<AtomFileError> failure;

    bool full() const { return items.size() >= QuickTimeMetadata::maxItems; }

    // Visitors return nothing here: the walk itself stops after a failure or once items is full.
    // Nested walks end the same way, level by level, as each visitor returns.
    void walk(quint64 from, quint64 to, const std::function<void(const Atom &)> &visit)
    {
        if (failure)
            return;
        auto error = MovieAtoms::forEachAtom(file, from, to, [&](const Atom &atom) {
            visit(atom);
            return !failure && !full();
        });
        if (error && !failure)
            failure = error;
    }

    // Bytes [from, to) within the limits; nothing when they are too many or the read fails.
    std::optional<QByteArray> bytes(quint64 from, quint64 to)
    {
        if (failure || to < from)
            return std::nullopt;
        const quint64 length = to - from;
        // A value over a limit is no failure: the caller gets nothing and reading goes on. A file
        // that ends early has the same effect, and only a complete read is charged to the budget.
        if (length > QuickTimeMetadata::maxValueBytes || length > budget)
            return std::nullopt;
        auto read = box::readAt(file, from, length);
        if (!read) {
            failure = read.error();
            return std::nullopt;
        }
        if (quint64(read->size()) != length)
            return std::nullopt;
        budget -= length;
        return *read;
    }

    // QuickTime 'meta' has no version and flags, the ISO one has; 'hdlr' comes first in both.
    quint64 metaChildrenStart(const Atom &meta)
    {
        const quint64 body = meta.bodyStart();
        if (meta.end() - body < 12)
            return body;
        auto head = box::readAt(file, body, 12);
        if (!head) {
            failure = head.error();
            return meta.end();
        }
        if (head->size() < 12)
            return body;
        // The word at 4 is the first child's type when children start at once; behind version and
        // flags that type sits at 8. If neither is hdlr, a first word of 0 is taken as version and
        // flags, since a child would have its size there.
        const auto *p = bytesOf(*head);
        if (box::be32(p + 4) == kHdlr)
            return body;
        if (box::be32(p + 8) == kHdlr || box::be32(p) == 0)
            return body + 4;
        return body;
    }

    // The handler type sits 8 bytes into the hdlr body. The first hdlr that can be read decides;
    // later ones are passed over although the walk goes on.
    std::optional<quint32> handlerType(const Atom &meta, quint64 childrenStart)
    {
        std::optional<quint32> handler;
        walk(childrenStart, meta.end(), [&](const Atom &atom) {
            if (handler || atom.code != kHdlr)
                return;
            if (atom.end() - atom.bodyStart() < 12)
                return;
            if (auto body = bytes(atom.bodyStart(), atom.bodyStart() + 12))
                handler = box::be32(bytesOf(*body) + 8);
        });
        return handler;
    }

    // The handler decides how ilst items are named: mdta items carry an index into a keys box,
    // mdir items are named by their own type. Any other handler, or none, gives no items.
    void readMeta(const Atom &meta)
    {
        const quint64 start = metaChildrenStart(meta);
        const auto handler = handlerType(meta, start);
        if (handler == kMdta)
            readKeyedMeta(meta, start);
        else if (handler == kMdir)
            readDirectory(meta, start);
    }

    struct Key {
        QString keySpace;
        QByteArray name;
    };

    // Reads the table that keyed items point into. An entry's size counts its own 8-byte header: a
    // 24-character name gives size 32, so the second entry starts at 8 + 32 = 40. A broken entry
    // ends the table and keeps the keys before it.
    std::vector<Key> readKeys(const Atom &keysAtom)
    {
        std::vector<Key> keys;
        const auto body = bytes(keysAtom.bodyStart(), keysAtom.end());
        if (!body || body->size() < 8)
            return keys;
        const auto *p = bytesOf(*body);
        const quint64 count = box::be32(p + 4);
        quint64 offset = 8;
        const quint64 size = quint64(body->size());
        // Far more keys than any file uses; later ones count as unknown.
        constexpr std::size_t maxKeys = std::size_t{1} << 16;
        while (keys.size() < count && keys.size() < maxKeys && size - offset >= 8) {
            const quint64 keySize = box::be32(p + offset);
            if (keySize < 8 || keySize > size - offset)
                break;
            // The key's namespace is its key space ('mdta' for reverse-DNS names).
            keys.push_back({QString::fromLatin1(body->constData() + offset + 4, 4),
                            body->mid(qsizetype(offset + 8), qsizetype(keySize - 8))});
            offset += keySize;
        }
        return keys;
    }

    void readKeyedMeta(const Atom &meta, quint64 start)
    {
        // Lists are put aside and read after the walk, because a keys box may follow its ilst and
        // the indices mean nothing without it.
        std::vector<Key> keys;
        std::vector<Atom> lists;
        walk(start, meta.end(), [&](const Atom &atom) {
            if (atom.code == kKeys && keys.empty())
                keys = readKeys(atom);
            else if (atom.code == kIlst)
                lists.push_back(atom);
        });
        for (const Atom &list : lists) {
            walk(list.bodyStart(), list.end(), [&](const Atom &item) {
                const quint32 index = item.code;
                // Indices count from 1: item code 1 names keys[0]. Zero and anything past the
                // table are skipped.
                if (index == 0 || index > keys.size())
                    return;
                const Key &key = keys[index - 1];
                readValues(item, key.keySpace, key.name);
            });
        }
    }

    void readDirectory(const Atom &meta, quint64 start)
    {
        walk(start, meta.end(), [&](const Atom &list) {
            if (list.code != kIlst)
                return;
            // Every ---- item has the same code, which could not tell one from another as a key,
            // so these items are left out.
            walk(list.bodyStart(), list.end(), [&](const Atom &item) {
                if (item.code != kFreeform)
                    readValues(item, MetadataKeySpace::iTunes, codeBytes(item.code));
            });
        });
    }

    // One item per 'data' atom; an item atom without one gives an item without a value.
    void readValues(const Atom &itemAtom, const QString &keySpace, const QByteArray &key)
    {
        bool any = false;
        walk(itemAtom.bodyStart(), itemAtom.end(), [&](const Atom &data) {
            if (data.code != kData || full())
                return;
            // Set before the length check, so a data atom that is too short still gives its own
            // item, without type or value.
            any = true;
            MetadataItem item{keySpace, key, {}, {}, {}, {}};
            if (data.end() - data.bodyStart() >= 8) {
                if (auto head = bytes(data.bodyStart(), data.bodyStart() + 8)) {
                    const auto *p = bytesOf(*head);
                    item.dataType = box::be32(p);
                    QuickTimeMetadata::setLocale(item, box::be32(p + 4));
                    item.value = bytes(data.bodyStart() + 8, data.end());
                }
            }
            items.push_back(std::move(item));
        });
        if (!any && !full() && !failure)
            items.push_back(MetadataItem{keySpace, key, {}, {}, {}, {}});
    }

    // ©xxx user data: entries of 16-bit length, 16-bit language and the text.
    void readUserText(const Atom &atom)
    {
        const auto body = bytes(atom.bodyStart(), atom.end());
        if (!body)
            return;
        const auto *p = bytesOf(*body);
        const quint64 size = quint64(body->size());
        quint64 offset = 0;
        while (size - offset >= 4 && !full()) {
            const quint64 length = box::be16(p + offset);
            const quint16 language = box::be16(p + offset + 2);
            // The length counts the text alone, so 5 bytes of text move offset by 9. An entry that
            // claims more than the box holds ends the loop.
            if (length > size - offset - 4)
                break;
            const QByteArray raw = body->mid(qsizetype(offset + 4), qsizetype(length));
            offset += 4 + length;

            MetadataItem item{MetadataKeySpace::quickTimeUserData, codeBytes(atom.code), {}, MetadataDataType::utf8,
                              {}, {}};
            QString text;
            // Each letter group of a packed code is at least 1, so the smallest such code is 0x421
            // and values below 0x400 cannot be packed ones.
            if (language < 0x400) {
                // Macintosh language code: Mac OS Roman text, though many writers put UTF-8 there.
                text = strictUtf8(raw).value_or(macRoman(raw));
                if (language < kMacLanguages.size()) {
                    item.extendedLanguageTag = QString::fromLatin1(kMacLanguages[language]);
                    // Works on a copy, so the tag keeps its hyphen: nl-BE gives the locale nl_BE.
                    // Codes past the table leave both fields unset.
                    item.locale = QString(*item.extendedLanguageTag).replace(u'-', u'_');
                }
            } else {
                // A leading FE FF marks big-endian UTF-16 and is cut off before decoding. Other
                // text is taken as UTF-8, with invalid bytes replaced.
                text = raw.startsWith("\xFE\xFF") ? utf16be(QByteArrayView(raw).sliced(2)) : QString::fromUtf8(raw);
                setTags(item, unpackLanguage(language), std::nullopt);
            }
            item.value = text.toUtf8();
            items.push_back(std::move(item));
        }
    }

    void readUserData(const Atom &udta)
    {
        walk(udta.bodyStart(), udta.end(), [&](const Atom &atom) {
            // 0xA9 is © in Mac OS Roman and marks the text entries. A meta box here goes through
            // the same choice of handler as one directly under moov.
            if ((atom.code >> 24) == 0xA9)
                readUserText(atom);
            else if (atom.code == kMeta)
                readMeta(atom);
        });
    }

    // Looks only at moov's direct children, so metadata inside trak boxes is passed over.
    void readMovie(const Atom &moov)
    {
        walk(moov.bodyStart(), moov.end(), [&](const Atom &atom) {
            if (atom.code == kMeta)
                readMeta(atom);
            else if (atom.code == kUdta)
                readUserData(atom);
        });
    }
};

// ---- writing ----------------------------------------------------------------------------------------

class BoxWriter {
public:
    explicit BoxWriter(quint32 code)
    {
        // Room for size and type. The size is filled in by finish, so the bytes form a valid box
        // only after that call.
        m_bytes.resize(8);
        box::putBe32(m_bytes.data() + 4, code);
    }
    BoxWriter &be32(quint32 v)
    {
        char b[4];
        box::putBe32(b, v);
        m_bytes.append(b, 4);
        return *this;
    }
    BoxWriter &bytes(const QByteArray &b)
    {
        m_bytes.append(b);
        return *this;
    }
    // Fails when the box outgrows the 32-bit size field, the only form written here. The size
    // includes the header: 13 body bytes give 21.
    std::optional<QByteArray> finish()
    {
        if (quint64(m_bytes.size()) > std::numeric_limits<quint32>::max())
            return std::nullopt;
        box::putBe32(m_bytes.data(), quint32(m_bytes.size()));
        return m_bytes;
    }

private:
    QByteArray m_bytes;
};

// The box built by metaBox holds only keys of the QuickTime metadata key space. Items of other key
// spaces, or read without a value, are skipped without an error.
bool isWritable(const MetadataItem &item)
{
    return item.keySpace == MetadataKeySpace::quickTimeMetadata && !item.key.isEmpty() && item.value.has_value();
}

AtomFileError tooLarge() { return {QStringLiteral("metadata too large")}; }

} // namespace

// ---- item views ---------------------------------------------------------------------------------------

std::optional<QString> QuickTimeMetadata::identifier(const MetadataItem &item)
{
    if (item.keySpace.isEmpty() || item.key.isEmpty())
        return std::nullopt;
    // Percent-encoding keeps the key part printable ASCII and unambiguous: % itself is encoded
    // too, ©nam becomes %A9nam, and a tab is padded to %09.
    QString id = item.keySpace + u'/';
    for (char c : item.key) {
        const auto b = static_cast<unsigned char>(c);
        if (b > 0x20 && b < 0x7F && b != '%')
            id.append(QChar(char16_t(b)));
        else
            id.append(u'%' + QString::number(b, 16).rightJustified(2, u'0').toUpper());
    }
    return id;
}

std::optional<QString> QuickTimeMetadata::commonKey(const MetadataItem &item)
{
    struct Entry {
        const char *keySpace;
        const char *key;
        const char *common;
    };
    // Literals are split after the A9 escape because a hex escape takes in every hex digit that
    // follows, so the d of day would be swallowed. Key space and key must both match exactly,
    // including case.
    static constexpr Entry table[] = {
        {"mdta", "com.apple.quicktime.creationdate", "creationDate"},
        {"mdta", "com.apple.quicktime.location.ISO6709", "location"},
        {"mdta", "com.apple.quicktime.title", "title"},
        {"mdta", "com.apple.quicktime.description", "description"},
        {"mdta", "com.apple.quicktime.artist", "artist"},
        {"mdta", "com.apple.quicktime.author", "author"},
        {"mdta", "com.apple.quicktime.copyright", "copyrights"},
        {"mdta", "com.apple.quicktime.make", "make"},
        {"mdta", "com.apple.quicktime.model", "model"},
        {"mdta", "com.apple.quicktime.software", "software"},
        {"udta", "\xA9" "day", "creationDate"},
        {"udta", "\xA9" "xyz", "location"},
        {"udta", "\xA9" "nam", "title"},
        {"udta", "\xA9" "des", "description"},
        {"udta", "\xA9" "ART", "artist"},
        {"udta", "\xA9" "aut", "author"},
        {"udta", "\xA9" "cpy", "copyrights"},
        {"udta", "\xA9" "mak", "make"},
        {"udta", "\xA9" "mod", "model"},
        {"udta", "\xA9" "swr", "software"},
        {"itsk", "\xA9" "day", "creationDate"},
        {"itsk", "\xA9" "nam", "title"},
        {"itsk", "\xA9" "ART", "artist"},
        {"itsk", "desc", "description"},
        {"itsk", "cprt", "copyrights"},
    };
    for (const Entry &e : table) {
        if (item.keySpace == QLatin1String(e.keySpace) && item.key == QByteArrayView(e.key))
            return QString::fromLatin1(e.common);
    }
    return std::nullopt;
}

std::optional<QString> QuickTimeMetadata::stringValue(const MetadataItem &item)
{
    if (!item.value || !item.dataType)
        return std::nullopt;
    const QByteArray &v = *item.value;
    switch (*item.dataType) {
    case 1: // UTF-8
    case 4: // UTF-8, for sorting
        return QString::fromUtf8(v);
    case 2: // UTF-16, big-endian
    case 5:
        return utf16be(v);
    // Types 21 and 22 leave the width open, while 65 to 78 fix it, and a value of another length
    // gives nothing.
    case 21: return integerText(v, true, 0);
    case 22: return integerText(v, false, 0);
    case 65: return integerText(v, true, 1);
    case 66: return integerText(v, true, 2);
    case 67: return integerText(v, true, 4);
    case 74: return integerText(v, true, 8);
    case 75: return integerText(v, false, 1);
    case 76: return integerText(v, false, 2);
    case 77: return integerText(v, false, 4);
    case 78: return integerText(v, false, 8);
    case 23: {
        if (v.size() != 4)
            return std::nullopt;
        const quint32 bits = box::be32(bytesOf(v));
        float f;
        // memcpy takes over the bit pattern: 0x3FC00000 becomes 1.5. The value stays a float for
        // numberText, since widened to double 0.1 would print as 0.10000000149011612.
        std::memcpy(&f, &bits, sizeof f);
        return numberText(f);
    }
    case 24: {
        if (v.size() != 8)
            return std::nullopt;
        const quint64 bits = box::be64(bytesOf(v));
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return numberText(d);
    }
    default:
        return std::nullopt;
    }
}

QString QuickTimeMetadata::dataTypeName(quint32 dataType)
{
    switch (dataType) {
    case 0: return QStringLiteral("binary");
    case 1: return QStringLiteral("UTF-8");
    case 2: return QStringLiteral("UTF-16");
    case 3: return QStringLiteral("S/JIS");
    case 4: return QStringLiteral("UTF-8 sort");
    case 5: return QStringLiteral("UTF-16 sort");
    case 13: return QStringLiteral("JPEG");
    case 14: return QStringLiteral("PNG");
    case 21: return QStringLiteral("signed integer");
    case 22: return QStringLiteral("unsigned integer");
    case 23: return QStringLiteral("float32");
    case 24: return QStringLiteral("float64");
    case 27: return QStringLiteral("BMP");
    case 28: return QStringLiteral("metadata atom");
    case 65: return QStringLiteral("int8");
    case 66: return QStringLiteral("int16");
    case 67: return QStringLiteral("int32");
    case 70: return QStringLiteral("point");
    case 71: return QStringLiteral("dimensions");
    case 72: return QStringLiteral("rectangle");
    case 74: return QStringLiteral("int64");
    case 75: return QStringLiteral("uint8");
    case 76: return QStringLiteral("uint16");
    case 77: return QStringLiteral("uint32");
    case 78: return QStringLiteral("uint64");
    case 79: return QStringLiteral("transform");
    default: return QStringLiteral("type %1").arg(dataType);
    }
}

// Country goes into the upper 16 bits, language into the lower: fr-FR gives 0x4652 and 0x1A41, so
// 0x46521A41. The extended tag is asked first, the locale fills gaps, and a part that cannot be
// packed becomes 0.
quint32 QuickTimeMetadata::localeIndicator(const MetadataItem &item)
{
    std::optional<QString> language;
    std::optional<QString> country;
    if (item.extendedLanguageTag) {
        const QStringList subtags = item.extendedLanguageTag->split(u'-');
        if (!subtags.isEmpty() && subtags.front().compare(QLatin1String("und"), Qt::CaseInsensitive) != 0)
            language = subtags.front();
        // The first two-letter subtag after the language is the country, so zh-Hant-TW skips Hant
        // and takes TW.
        for (qsizetype i = 1; i < subtags.size() && !country; ++i) {
            if (subtags[i].size() == 2)
                country = subtags[i];
        }
    }
    if (item.locale) {
        const QStringList parts = item.locale->split(u'_');
        // A tag, even one that says und, keeps the locale's language out; the locale can still
        // supply the country.
        if (!language && !item.extendedLanguageTag && !parts.front().isEmpty())
            language = parts.front();
        if (!country && parts.size() > 1)
            country = parts[1];
    }
    quint16 packedLanguage = 0;
    if (language) {
        if (const auto code3 = threeLetterCode(*language))
            packedLanguage = packLanguage(*code3).value_or(0);
    }
    const quint16 packedCountry = country ? packCountry(*country).value_or(0) : 0;
    return (quint32(packedCountry) << 16) | packedLanguage;
}

void QuickTimeMetadata::setLocale(MetadataItem &item, quint32 indicator)
{
    setTags(item, unpackLanguage(quint16(indicator)), unpackCountry(quint16(indicator >> 16)));
}

// ---- reading ----------------------------------------------------------------------------------------

Expected<std::vector<MetadataItem>, AtomFileError> QuickTimeMetadata::read(QIODevice &file, quint64 fileSize)
{
    Reader reader{file};
    reader.walk(0, fileSize, [&](const Atom &atom) {
        if (atom.code == kMoov)
            reader.readMovie(atom);
    });
    // A read error discards the items collected so far, whereas malformed boxes and limits only
    // shorten the list.
    if (reader.failure)
        return *reader.failure;
    return std::move(reader.items);
}

Expected<std::vector<MetadataItem>, AtomFileError> QuickTimeMetadata::read(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return AtomFileError{QStringLiteral("%1: %2").arg(path, file.errorString())};
    return read(file, quint64(file.size()));
}

// ---- writing ----------------------------------------------------------------------------------------

Expected<QByteArray, AtomFileError> QuickTimeMetadata::metaBox(const std::vector<MetadataItem> &items)
{
    // Maps a key name to its index in keyNames, counted from 1 as readKeyedMeta expects. Items
    // with the same key share one index, but each gets its own ilst entry.
    QHash<QByteArray, quint32> indexOf;
    std::vector<QByteArray> keyNames;
    BoxWriter list(kIlst);
    for (const MetadataItem &item : items) {
        if (!isWritable(item))
            continue;
        auto it = indexOf.constFind(item.key);
        if (it == indexOf.constEnd()) {
            keyNames.push_back(item.key);
            it = indexOf.insert(item.key, quint32(keyNames.size()));
        }
        BoxWriter data(kData);
        // Type, locale, value is the order readValues expects. A value of 5 bytes makes a data box
        // of 8 + 4 + 4 + 5 = 21 bytes.
        data.be32(item.dataType.value_or(MetadataDataType::binary)).be32(localeIndicator(item)).bytes(*item.value);
        const auto dataBytes = data.finish();
        if (!dataBytes)
            return tooLarge();
        BoxWriter entry(*it);
        const auto entryBytes = entry.bytes(*dataBytes).finish();
        if (!entryBytes)
            return tooLarge();
        list.bytes(*entryBytes);
    }
    // Empty bytes tell append that there is nothing to write.
    if (keyNames.empty())
        return QByteArray{};

    BoxWriter keys(kKeys);
    keys.be32(0).be32(quint32(keyNames.size()));
    for (const QByteArray &name : keyNames) {
        if (quint64(name.size()) > std::numeric_limits<quint32>::max() - 8)
            return tooLarge();
        keys.be32(quint32(name.size() + 8)).be32(kMdta).bytes(name);
    }
    BoxWriter handler(kHdlr);
    // kMdta lands 8 bytes into the body, where handlerType looks for it; the last byte is an
    // empty, terminated name.
    handler.be32(0).be32(0).be32(kMdta).be32(0).be32(0).be32(0).bytes(QByteArray(1, '\0'));

    const auto hdlrBytes = handler.finish();
    const auto keysBytes = keys.finish();
    const auto listBytes = list.finish();
    if (!hdlrBytes || !keysBytes || !listBytes)
        return tooLarge();
    // The children follow the header at once with hdlr in front, which is how metaChildrenStart
    // recognises the QuickTime form.
    BoxWriter meta(kMeta);
    const auto metaBytes = meta.bytes(*hdlrBytes).bytes(*keysBytes).bytes(*listBytes).finish();
    if (!metaBytes)
        return tooLarge();
    return *metaBytes;
}

namespace {

// Grows moov in place. No existing byte moves, so media offsets stay valid. With moov at 5000,
// size 1000 and a new box of 200 bytes, it writes 200 bytes at 6000 and then size 1200 at 5000.
// All checks come before the first write.
std::optional<AtomFileError> appendTo(QIODevice &file, quint64 fileSize, const QByteArray &meta,
                                      const std::function<void()> &undoAppend)
{
    std::optional<Atom> last;
    if (auto error = MovieAtoms::forEachAtom(file, 0, fileSize, [&](const Atom &atom) {
            last = atom;
            return true;
        }))
        return error;
    // The walk ends at the last well-formed box, so comparing its end with fileSize also catches
    // trailing bytes and broken boxes.
    if (!last || last->code != kMoov || last->end() != fileSize)
        return AtomFileError{QStringLiteral("moov is not the last box of the file")};
    const Atom moov = *last;

    // moov's children must fill it, or a reader would stop before the appended box.
    Reader reader{file};
    std::optional<Atom> lastChild;
    // Starts of the keyed meta boxes directly under moov, which the new one replaces. Their items
    // are not merged, so the caller has to pass every item that should remain.
    std::vector<quint64> oldMeta;
    reader.walk(moov.bodyStart(), moov.end(), [&](const Atom &atom) {
        lastChild = atom;
        if (atom.code == kMeta && reader.handlerType(atom, reader.metaChildrenStart(atom)) == kMdta)
            oldMeta.push_back(atom.start);
    });
    if (reader.failure)
        return reader.failure;
    if ((lastChild ? lastChild->end() : moov.bodyStart()) != moov.end())
        return AtomFileError{QStringLiteral("moov holds a malformed box")};
    // A last child of size 0 runs to moov's end and would swallow the appended box.
    if (lastChild) {
        // The raw field is read again because forEachAtom has already turned size 0 into a real
        // length.
        auto childSize = box::readAt(file, lastChild->start, 4);
        if (!childSize)
            return childSize.error();
        if (childSize->size() < 4 || box::be32(bytesOf(*childSize)) == 0)
            return AtomFileError{QStringLiteral("moov's last box has no size of its own")};
    }

    auto sizeField = box::readAt(file, moov.start, 4);
    if (!sizeField)
        return sizeField.error();
    if (sizeField->size() < 4)
        return AtomFileError{QStringLiteral("moov header unreadable")};
    const quint32 size32 = box::be32(bytesOf(*sizeField));
    const quint64 grown = moov.size + quint64(meta.size());
    // A sum below moov.size has wrapped around 64 bits. The 32-bit limit applies only when the
    // size sits in the 32-bit field, not to the forms 0 and 1.
    if (grown < moov.size || (size32 > 1 && grown > std::numeric_limits<quint32>::max()))
        return AtomFileError{QStringLiteral("moov too large for its size field")};

    // Written before the size changes: until then moov ends where it did, so after a failure here
    // the new bytes can simply be cut off.
    if (auto error = box::writeAt(file, fileSize, meta.constData(), meta.size())) {
        undoAppend();
        return error;
    }
    // A size of 0 runs to the end of the file and so already covers the new box.
    if (size32 != 0) {
        char field[8];
        std::optional<AtomFileError> error;
        if (size32 == 1) {
            box::putBe64(field, grown);
            error = box::writeAt(file, moov.start + 8, field, 8);
        } else {
            box::putBe32(field, quint32(grown));
            error = box::writeAt(file, moov.start, field, 4);
        }
        if (error) {
            undoAppend();
            return error;
        }
    }
    char freeType[4];
    box::putBe32(freeType, kFree);
    // Renaming the type keeps each old box's size, so its neighbours stay in place and readers
    // skip it as free space. There is no undo from here on: moov already counts the new box, and
    // cutting that off would leave moov running past the end of the file.
    for (quint64 start : oldMeta) {
        if (auto error = box::writeAt(file, start + 4, freeType, 4))
            return error;
    }
    return std::nullopt;
}

} // namespace

std::optional<AtomFileError> QuickTimeMetadata::append(QIODevice &file, quint64 fileSize,
                                                       const std::vector<MetadataItem> &items)
{
    auto meta = metaBox(items);
    if (!meta)
        return meta.error();
    if (meta->isEmpty())
        return std::nullopt;
    // QIODevice has no call to shorten a file, so the undo does nothing and bytes written before a
    // failure stay.
    return appendTo(file, fileSize, *meta, [] {});
}

std::optional<AtomFileError> QuickTimeMetadata::append(const QString &path, const std::vector<MetadataItem> &items)
{
    // Built before the file is opened, so an oversized or empty set of items leaves it untouched.
    auto meta = metaBox(items);
    if (!meta)
        return meta.error();
    if (meta->isEmpty())
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite | QIODevice::ExistingOnly | QIODevice::Unbuffered))
        return AtomFileError{QStringLiteral("%1: %2").arg(path, file.errorString())};
    // Taken before the append, so the undo can cut the file back to this length after a failed
    // write.
    const qint64 size = file.size();
    auto error = appendTo(file, quint64(size), *meta, [&] { file.resize(size); });
    if (!error && !file.flush())
        error = AtomFileError{QStringLiteral("%1: %2").arg(path, file.errorString())};
    return error;
}

} // namespace kbl
