/*
 * Checks how QuickTimeMetadata reads, interprets and writes metadata, on movies assembled from
 * boxes in memory. Reading tests wrap the boxes in a moov, pass them through readBytes() and
 * compare the items, their order included. The item tests need no file: they turn values into
 * text, keys into identifiers and languages into locale indicators and back. The writing tests
 * append the fixture's items to a file on disk, then compare its bytes and read it again. The rule
 * behind them is that bytes before moov stay where they are, and a file that cannot be extended is
 * refused and left unchanged.
 */
#include "BoxBuilder.h"
#include "ItemPrinter.h"
#include "Metadata/QuickTimeMetadata.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kbl;
using namespace kbl::test;

namespace {

const QByteArray kCreation = "com.apple.quicktime.creationdate";
const QByteArray kLocation = "com.apple.quicktime.location.ISO6709";

// A failed read is recorded as a test failure and then gives an empty list, so the caller's
// comparison still runs. Malformed boxes must not get that far: they are expected to leave items
// out, not to fail the read.
std::vector<MetadataItem> readBytes(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    auto items = QuickTimeMetadata::read(buffer, quint64(bytes.size()));
    EXPECT_TRUE(items.hasValue());
    return items ? *items : std::vector<MetadataItem>{};
}

// Type 1 is UTF-8 text, hence the default. Without a tag and locale the item stands for a value
// that applies to every language.
MetadataItem mdta(const QByteArray &key, const QByteArray &value, quint32 type = 1,
                  std::optional<QString> tag = {}, std::optional<QString> locale = {})
{
    return {QStringLiteral("mdta"), key, value, type, std::move(tag), std::move(locale)};
}

const QByteArray kFtyp = box("ftyp", "qt  " + be32(0));
const QByteArray kMdat = box("mdat", QByteArray(64, '\x42'));
const QByteArray kMvhd = box("mvhd", headerBody(0, 0, 0));

// The keyed QuickTime metadata of a phone video, with or without version and flags on 'meta'.
QByteArray keyedMeta(bool fullBox)
{
    // An item refers to its key by position in the keys box, counted from 1, so the order of
    // keys() and the numbers given to keyedItem() must stay in step.
    const QByteArray children = handler("mdta") + keys({kCreation, kLocation, "com.example.count"})
        + box("ilst", keyedItem(1, data(1, "2019-07-04T10:00:00+0200"))
                          + keyedItem(2, data(1, "+48.8577+002.2950/", localeOf("FR", "fra")))
                          + keyedItem(3, data(22, be16(513))));
    // With fullBox set, four zero bytes of version and flags come before the first child. Without
    // them the children start right after the box header, and the reader has to recognise both
    // layouts.
    return box("meta", (fullBox ? be32(0) : QByteArray()) + children);
}

} // namespace

// ---- reading -----------------------------------------------------------------------------------------

TEST(QuickTimeMetadataRead, KeyedItemsWithTypeAndLocale)
{
    // The three-letter language and the country in the file come back as a two-letter language
    // with its region: fra and FR give fr-FR as tag and fr_FR as locale.
    const std::vector<MetadataItem> expected{
        mdta(kCreation, "2019-07-04T10:00:00+0200"),
        mdta(kLocation, "+48.8577+002.2950/", 1, QStringLiteral("fr-FR"), QStringLiteral("fr_FR")),
        mdta("com.example.count", be16(513), 22),
    };
    for (bool fullBox : {false, true}) {
        const auto items = readBytes(kFtyp + kMdat + box("moov", kMvhd + keyedMeta(fullBox)));
        EXPECT_EQ(items, expected) << (fullBox ? "meta with version and flags" : "QuickTime meta");
    }
    EXPECT_EQ(QuickTimeMetadata::stringValue(expected[2]), QStringLiteral("513"));
}

TEST(QuickTimeMetadataRead, UserDataTextAndItunesList)
{
    // A text entry is a 16-bit length, a 16-bit language code and the text, with the length
    // counting the text alone. "Caf" plus the Mac Roman byte 8E is 4, and the UTF-8 text "Stra"
    // plus two bytes is 6.
    const QByteArray udta = box(
        "udta",
        // Two languages in one atom; Mac code 0 with Mac OS Roman text, then packed "deu" with UTF-8.
        box("\xA9" "nam", be16(4) + be16(0) + "Caf\x8E" + be16(6) + be16(packedLanguage("deu")) + "Stra\xC3\x9F")
            + userText("xyz", "+37.3318-122.0312+011.000/", packedLanguage("und"))
            + box("free")
            + box("meta", be32(0) + handler("mdir") + box("ilst", box("\xA9" "day", data(1, "2020")))));
    const auto items = readBytes(box("moov", kMvhd + udta));
    // Items follow file order, and one atom with two entries gives two items. Mac Roman 8E has
    // become the UTF-8 pair C3 A9. Language code 0 reads as English, while an explicit und stays
    // as a tag here but gives no locale. The free box leaves no trace.
    const std::vector<MetadataItem> expected{
        {"udta", "\xA9" "nam", "Caf\xC3\xA9", 1, QStringLiteral("en"), QStringLiteral("en")},
        {"udta", "\xA9" "nam", "Stra\xC3\x9F", 1, QStringLiteral("de"), QStringLiteral("de")},
        {"udta", "\xA9" "xyz", "+37.3318-122.0312+011.000/", 1, QStringLiteral("und"), std::nullopt},
        {"itsk", "\xA9" "day", "2020", 1, std::nullopt, std::nullopt},
    };
    EXPECT_EQ(items, expected);
    // The byte A9 is not ASCII, so it is percent-escaped.
    EXPECT_EQ(QuickTimeMetadata::identifier(items[0]), QStringLiteral("udta/%A9nam"));
    EXPECT_EQ(QuickTimeMetadata::commonKey(items[2]), QStringLiteral("location"));
    EXPECT_EQ(QuickTimeMetadata::identifier(items[3]), QStringLiteral("itsk/%A9day"));
}

TEST(QuickTimeMetadataRead, MalformedPiecesAreLeftOut)
{
    // The damage is confined to the piece it affects. Items numbered 0 or 2 have no key when there
    // is one key, so just item 1 survives. A key entry of 9 bytes is 4 of size, 4 of namespace and
    // 1 letter; a size of 4 cannot cover the first two and ends the list, keeping the keys before
    // it.
    struct Case {
        const char *name;
        QByteArray moovBody;
        // An item that has a key but no usable data atom is still listed, with value and type
        // empty. A bad item number or a text entry claiming 50 bytes gives no item.
        std::vector<MetadataItem> expected;
    } cases[] = {
        {"item numbers outside the keys",
         box("meta", handler("mdta") + keys({"a"}) + box("ilst", keyedItem(0, data(1, "x")) + keyedItem(2, data(1, "y"))
                                                               + keyedItem(1, data(1, "z")))),
         {mdta("a", "z")}},
        {"keys count larger than the entries present",
         box("meta", handler("mdta") + box("keys", be32(0) + be32(9) + be32(9) + "mdtab")
                         + box("ilst", keyedItem(1, data(1, "v")) + keyedItem(2, data(1, "w")))),
         {mdta("b", "v")}},
        {"key entry shorter than its header ends the keys",
         box("meta", handler("mdta") + box("keys", be32(0) + be32(2) + be32(9) + "mdtaa" + be32(4) + "mdta")
                         + box("ilst", keyedItem(1, data(1, "v")) + keyedItem(2, data(1, "w")))),
         {mdta("a", "v")}},
        {"data atom too short for type and locale, and an item without data",
         box("meta", handler("mdta") + keys({"a", "b"})
                         + box("ilst", keyedItem(1, box("data", be32(1))) + keyedItem(2, box("name", "x")))),
         {{"mdta", "a", std::nullopt, std::nullopt, std::nullopt, std::nullopt},
          {"mdta", "b", std::nullopt, std::nullopt, std::nullopt, std::nullopt}}},
        {"meta of another handler", box("meta", handler("pict") + keys({"a"}) + box("ilst", keyedItem(1, data(1, "x")))),
         {}},
        {"text entry longer than its atom", box("udta", box("\xA9" "nam", be16(50) + be16(0) + "short")), {}},
        {"meta cut short", boxWithSize(200, "meta", handler("mdta")), {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(readBytes(box("moov", c.moovBody)), c.expected) << c.name;

    // A moov that runs past the end of the file is not a moov.
    EXPECT_TRUE(readBytes(boxWithSize(500, "moov", keyedMeta(false))).empty());
}

TEST(QuickTimeMetadataRead, ValuesBeyondTheSizeLimitAreLeftOut)
{
    // One byte more than the limit, the smallest value that must be dropped.
    const QByteArray big(qsizetype(QuickTimeMetadata::maxValueBytes) + 1, 'x');
    const auto items = readBytes(box("moov", box("meta", handler("mdta") + keys({"big", "small"})
                                                             + box("ilst", keyedItem(1, data(0, big))
                                                                               + keyedItem(2, data(1, "ok"))))));
    // The oversized item keeps its place and loses only its value, and reading goes on with the
    // one after it.
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].value, std::nullopt);
    EXPECT_EQ(items[1].value, QByteArray("ok"));
}

TEST(QuickTimeMetadataRead, MissingFileFails)
{
    EXPECT_FALSE(QuickTimeMetadata::read(QStringLiteral("/nonexistent/clip.mov")).hasValue());
}

// ---- item views ------------------------------------------------------------------------------------

TEST(QuickTimeMetadataItem, StringValueByType)
{
    // Types 21 and 22 take their width from the value, so FF is -1 and FFFE is -2 signed or 65534
    // unsigned, and an empty value has no number. Type 67 needs exactly four bytes, so three give
    // nothing. 3FC00000 is the 32-bit float 1.5. Types without a text form, such as 13 and 0, also
    // give nothing, even when the bytes look like text.
    struct Case {
        quint32 type;
        QByteArray value;
        std::optional<QString> expected;
    } cases[] = {
        {1, "caf\xC3\xA9", QString::fromUtf8("caf\xC3\xA9")},
        {2, QByteArray::fromHex("00630061006600e9"), QString::fromUtf8("caf\xC3\xA9")},
        {21, QByteArray::fromHex("ff"), QStringLiteral("-1")},
        {21, QByteArray::fromHex("fffe"), QStringLiteral("-2")},
        {22, QByteArray::fromHex("fffe"), QStringLiteral("65534")},
        {21, QByteArray(), std::nullopt},
        {67, QByteArray::fromHex("80000000"), QStringLiteral("-2147483648")},
        {67, QByteArray::fromHex("000000"), std::nullopt},
        {78, QByteArray::fromHex("ffffffffffffffff"), QStringLiteral("18446744073709551615")},
        {23, QByteArray::fromHex("3fc00000"), QStringLiteral("1.5")},
        {24, QByteArray::fromHex("400921fb54442d18"), QStringLiteral("3.141592653589793")},
        {13, QByteArray::fromHex("ffd8ffe0"), std::nullopt},
        {0, "text", std::nullopt},
    };
    for (const Case &c : cases) {
        const MetadataItem item = mdta("k", c.value, c.type);
        EXPECT_EQ(QuickTimeMetadata::stringValue(item), c.expected) << "type " << c.type << " " << c.value.toHex().data();
    }
}

TEST(QuickTimeMetadataItem, IdentifierEscapesOddBytes)
{
    // Letters and dots pass through unchanged after the key space and a slash.
    EXPECT_EQ(QuickTimeMetadata::identifier(mdta(kCreation, "")), QStringLiteral("mdta/com.apple.quicktime.creationdate"));
    // The percent sign itself has to be escaped as %25, or an escaped byte could not be told from
    // one that was in the key.
    EXPECT_EQ(QuickTimeMetadata::identifier(mdta("a b%c", "")), QStringLiteral("mdta/a%20b%25c"));
    // An empty key has nothing to identify, so there is no identifier, not a bare key space.
    EXPECT_EQ(QuickTimeMetadata::identifier(mdta("", "")), std::nullopt);
}

TEST(QuickTimeMetadataItem, LocaleIndicatorBothWays)
{
    // The country is in the upper 16 bits of the indicator and the language in the lower 16. The
    // trip is not symmetrical: und and the unknown xx become 0, which reads back as no language.
    // With und-GB the language half is zero and the country remains, so there is a tag but no
    // locale.
    struct Case {
        std::optional<QString> tag;
        std::optional<QString> locale;
        quint32 indicator;
        std::optional<QString> tagRead; // what reading `indicator` back gives
        std::optional<QString> localeRead;
    } cases[] = {
        {QStringLiteral("fr-FR"), QStringLiteral("fr_FR"), localeOf("FR", "fra"), QStringLiteral("fr-FR"), QStringLiteral("fr_FR")},
        {QStringLiteral("de"), std::nullopt, packedLanguage("deu"), QStringLiteral("de"), QStringLiteral("de")},
        {QStringLiteral("fil"), std::nullopt, packedLanguage("fil"), QStringLiteral("fil"), QStringLiteral("fil")},
        {QStringLiteral("und"), std::nullopt, 0, std::nullopt, std::nullopt},
        {std::nullopt, std::nullopt, 0, std::nullopt, std::nullopt},
        {std::nullopt, QStringLiteral("it_IT"), localeOf("IT", "ita"), QStringLiteral("it-IT"), QStringLiteral("it_IT")},
        {QStringLiteral("und-GB"), std::nullopt, localeOf("GB", "und") & 0xFFFF0000u, QStringLiteral("und-GB"), std::nullopt},
        {QStringLiteral("xx"), std::nullopt, 0, std::nullopt, std::nullopt},
    };
    for (const Case &c : cases) {
        MetadataItem item = mdta("k", "v", 1, c.tag, c.locale);
        EXPECT_EQ(QuickTimeMetadata::localeIndicator(item), c.indicator) << c.tag.value_or("-").toStdString();
        // The item still has the case's tag and locale, so this also checks that setLocale()
        // clears old values when the indicator names no language.
        QuickTimeMetadata::setLocale(item, c.indicator);
        EXPECT_EQ(item.extendedLanguageTag, c.tagRead) << c.tag.value_or("-").toStdString();
        EXPECT_EQ(item.locale, c.localeRead) << c.tag.value_or("-").toStdString();
    }
    // Explicit "und", list indexes and codes that are not letters read as no language.
    for (quint32 indicator : {quint32(packedLanguage("und")), 7u, 0x7FFFu}) {
        MetadataItem item = mdta("k", "v");
        QuickTimeMetadata::setLocale(item, indicator);
        EXPECT_EQ(item.locale, std::nullopt) << indicator;
    }
}

// ---- writing -----------------------------------------------------------------------------------------

class QuickTimeMetadataWrite : public ::testing::Test {
protected:
    // Every case writes to the same path, so Truncate is what gives each one a fresh start after
    // the previous append.
    QString write(const QByteArray &bytes)
    {
        const QString path = dir.filePath(QStringLiteral("out.mov"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        return path;
    }
    static QByteArray contents(const QString &path)
    {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }
    QTemporaryDir dir;
    // As they read back: "und" is stored as "any locale", which reads as no tag.
    const std::vector<MetadataItem> items{
        mdta(kCreation, "2019-07-04T10:00:00+0200"),
        mdta(kLocation, "+48.8577+002.2950/", 1, QStringLiteral("fr-FR"), QStringLiteral("fr_FR")),
        mdta("com.example.count", be16(513), 22),
        mdta(kCreation, "second value, same key", 1, QStringLiteral("en"), QStringLiteral("en")),
    };
};

TEST_F(QuickTimeMetadataWrite, AppendsAsMoovsLastChildAndReadsBack)
{
    // The size field sits in a different place in each form. A 64-bit size comes after the 32-bit
    // marker and the type, at offset 8. A size of 0 already means "up to the end of the file", so
    // it must stay 0 and still covers the new box.
    struct Case {
        const char *name;
        QByteArray moov;
        qsizetype sizeAt; // where moov's size field is, relative to moov
        int sizeWidth;    // 4, 8, or 0 when the field stays 0
    } cases[] = {
        {"32-bit size", box("moov", kMvhd), 0, 4},
        {"64-bit size", largeBox("moov", kMvhd), 8, 8},
        {"size 0", boxWithSize(0, "moov", kMvhd), 0, 0},
    };
    for (const Case &c : cases) {
        const QByteArray before = kFtyp + kMdat + c.moov;
        const QString path = write(before);
        ASSERT_EQ(QuickTimeMetadata::append(path, items), std::nullopt) << c.name;
        const QByteArray after = contents(path);
        // The same items give the same bytes, so the box built here can be looked for at the end
        // of the file.
        const auto meta = QuickTimeMetadata::metaBox(items);
        ASSERT_TRUE(meta.hasValue());

        // Everything before moov is untouched; moov grows by exactly the new box, which ends the file.
        const qsizetype moovAt = kFtyp.size() + kMdat.size();
        EXPECT_EQ(after.left(moovAt), before.left(moovAt)) << c.name;
        EXPECT_EQ(after.size(), before.size() + meta->size()) << c.name;
        EXPECT_EQ(after.right(meta->size()), *meta) << c.name;
        // With sizeWidth 0 this is empty and not used; the last branch reads the four size bytes
        // directly.
        const QByteArray field = after.mid(moovAt + c.sizeAt, c.sizeWidth);
        const quint64 grown = quint64(c.moov.size() + meta->size());
        if (c.sizeWidth == 4)
            EXPECT_EQ(field, be32(quint32(grown))) << c.name;
        else if (c.sizeWidth == 8)
            EXPECT_EQ(field, be64(grown)) << c.name;
        else
            EXPECT_EQ(after.mid(moovAt, 4), be32(0)) << c.name;

        auto read = QuickTimeMetadata::read(path);
        ASSERT_TRUE(read.hasValue()) << c.name;
        // The list has two items with the same key, and both must survive in their order: keys are
        // not merged.
        EXPECT_EQ(*read, items) << c.name;
    }
}

TEST_F(QuickTimeMetadataWrite, ReplacesAnEarlierKeyedMeta)
{
    const QByteArray old = keyedMeta(false);
    // udta comes after the old meta, so it would shift if that box were cut out or changed size.
    const QByteArray before = kFtyp + kMdat + box("moov", kMvhd + old + box("udta", userText("nam", "kept", 0)));
    const QString path = write(before);
    ASSERT_EQ(QuickTimeMetadata::append(path, items), std::nullopt);
    const QByteArray after = contents(path);
    // old.mid(8) is the old box without size and type, so the four bytes before the match are the
    // type field. Renaming it to free takes it out of the metadata while its content and length
    // stay, and nothing behind it moves.
    EXPECT_EQ(after.mid(after.indexOf(old.mid(8)) - 4, 4), QByteArray("free"));
    auto read = QuickTimeMetadata::read(path);
    ASSERT_TRUE(read.hasValue());
    std::vector<MetadataItem> expected{{"udta", "\xA9" "nam", "kept", 1, QStringLiteral("en"), QStringLiteral("en")}};
    // The new box goes at the end of moov, so its items follow the one from udta. None of the old
    // keyed items may appear.
    expected.insert(expected.end(), items.begin(), items.end());
    EXPECT_EQ(*read, expected);
}

TEST_F(QuickTimeMetadataWrite, LeavesTheFileAloneWhenMoovIsNotLastOrWhole)
{
    // Growing moov would overwrite or push back what comes after it, and sample tables find media
    // data by its position in the file. A last child of size 0 would swallow the appended box. If
    // the children do not add up to moov's size, its real end is in doubt.
    struct Case {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"media data after moov", kFtyp + box("moov", kMvhd) + kMdat},
        {"bytes after moov", kFtyp + kMdat + box("moov", kMvhd) + QByteArray(3, '\0')},
        {"moov runs past the end", kFtyp + kMdat + boxWithSize(300, "moov", kMvhd)},
        {"moov holds a malformed box", kFtyp + kMdat + box("moov", kMvhd + boxWithSize(4, "free") + be32(0))},
        {"moov's children overrun it", kFtyp + kMdat + box("moov", kMvhd + boxWithSize(100, "udta"))},
        {"moov's last child runs to its end", kFtyp + kMdat + box("moov", kMvhd + boxWithSize(0, "udta", be32(0)))},
        {"no moov", kFtyp + kMdat},
        {"empty file", QByteArray()},
    };
    for (const Case &c : cases) {
        const QString path = write(c.bytes);
        // The error alone is not enough: the next line makes sure the refusal came before the
        // first write.
        EXPECT_NE(QuickTimeMetadata::append(path, items), std::nullopt) << c.name;
        EXPECT_EQ(contents(path), c.bytes) << c.name;
    }

    // Nothing to write: not even a bad file is touched or reported.
    const QString path = write(kFtyp + box("moov", kMvhd) + kMdat);
    // The first item belongs to another key space and the second has no value, so nothing is left
    // to store. append() then reports success on a file it refuses when given real items.
    const std::vector<MetadataItem> unwritable{
        {"udta", "\xA9" "nam", "x", 1, std::nullopt, std::nullopt},
        {"mdta", "novalue", std::nullopt, 1, std::nullopt, std::nullopt},
    };
    EXPECT_EQ(QuickTimeMetadata::append(path, unwritable), std::nullopt);
    EXPECT_EQ(contents(path), kFtyp + box("moov", kMvhd) + kMdat);
    EXPECT_NE(QuickTimeMetadata::append(dir.filePath(QStringLiteral("absent.mov")), items), std::nullopt);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("absent.mov"))));
}

TEST_F(QuickTimeMetadataWrite, RefusesToGrowA32BitMoovPast4GiB)
{
    // A sparse file whose moov is just under 4 GiB: only the box headers are real.
    const QString path = dir.filePath(QStringLiteral("huge.mov"));
    // This is 16 bytes short of 2^32, so a 32-bit field has room for 15 more, less than any meta
    // box with an item takes.
    const quint32 moovSize = 0xFFFFFFF0u;
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // A single free box of moovSize - 8 fills moov after its header, so the layout is well
        // formed and moov ends the file. Size is then the one reason left to refuse.
        file.write(box("ftyp", "qt  " + be32(0)) + be32(moovSize) + "moov" + be32(moovSize - 8) + "free");
        // The 16 is the length of ftyp. The inner block closes the file before append() opens it.
        if (!file.resize(16 + qint64(moovSize)))
            GTEST_SKIP() << "no room for a sparse 4 GiB file";
    }
    EXPECT_NE(QuickTimeMetadata::append(path, items), std::nullopt);
    // Compares the size alone, since reading the contents back would need 4 GiB of memory.
    EXPECT_EQ(QFileInfo(path).size(), 16 + qint64(moovSize));
}
