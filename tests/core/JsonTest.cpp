/*
 * Checks the JSON layer in both directions. What json::encode writes is compared byte for byte
 * with a stored golden file, then parsed again and read back; what json::parse and
 * json::ObjectReader accept is probed with small literal documents. A reader keeps its failure
 * inside itself, so the tests do their typed reads first and ask failed() or error() afterwards.
 * The type rules sit in one table, and readsAs turns the reader name of each row into a call.
 */
#include "Json/Json.h"

#include <QFile>
#include <QTimeZone>
#include <cmath>
#include <gtest/gtest.h>

using namespace kbl;

namespace {

// Uses EXPECT rather than ASSERT because a function that returns a value cannot use the fatal
// form. When the file does not open, the name is reported and an empty array comes back, which
// then fails the caller's comparison too.
QByteArray golden(const char *name)
{
    QFile file(QStringLiteral(KBL_TEST_DATA_DIR "/../golden/") + QLatin1String(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

} // namespace

TEST(Json, EncodesTheFileConventionsByteForByte)
{
    // Built in an unsorted order, with a local date carrying milliseconds and a lower-case UUID.
    const QDateTime berlinOneOClock(QDate(2025, 3, 5), QTime(13, 0, 0, 750), QTimeZone("Europe/Berlin"));
    // Berlin is one hour ahead of UTC on 5 March, so 13:00:00.750 there must come back below as
    // 12:00:00 UTC, with the milliseconds dropped.
    QJsonObject nested{{QStringLiteral("path"), QStringLiteral("/Users/a/b.mov")},
                       {QStringLiteral("date"), json::date(berlinOneOClock)}};
    json::setOptional(nested, QStringLiteral("missing"), std::optional<QString>(), [](const QString &s) { return s; });

    QJsonObject root;
    root.insert(QStringLiteral("whole"), 30.0);
    root.insert(QStringLiteral("uuid"), json::uuid(QUuid::fromString(u"0f8fad5b-d9cb-469f-a165-70867728950e")));
    root.insert(QStringLiteral("list"), QJsonArray{3, -2.5, QStringLiteral("z")});
    root.insert(QStringLiteral("fraction"), 0.1);
    root.insert(QStringLiteral("flag"), false);
    // The length is given because the first byte is zero: without it the text would be measured as
    // a C string and the array would be empty.
    root.insert(QStringLiteral("bytes"), json::bytes(QByteArray("\x00\x01\xfe\xff", 4)));
    // This is 2^53 + 1, the first positive whole number a double cannot hold. Passing through a
    // double anywhere on the way would turn it into 9007199254740992.
    root.insert(QStringLiteral("big"), qint64(9007199254740993LL));
    root.insert(QStringLiteral("absentLeftOut"), nested);

    const auto text = json::encode(root);
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, golden("json-conventions.json"));

    // And it reads back to the same values.
    auto parsed = json::parse(*text);
    ASSERT_TRUE(parsed);
    json::ObjectReader r(*parsed, {});
    EXPECT_EQ(r.integer(u"big"), 9007199254740993LL);
    EXPECT_EQ(r.bytes(u"bytes"), QByteArray("\x00\x01\xfe\xff", 4));
    EXPECT_EQ(r.uuid(u"uuid"), QUuid::fromString(u"0f8fad5b-d9cb-469f-a165-70867728950e"));
    // The nested object gets its own reader with its own failure state, which is why both readers
    // are asked at the end.
    json::ObjectReader n(r.object().value(u"absentLeftOut"), QStringLiteral("absentLeftOut"));
    EXPECT_EQ(n.date(u"date"), QDateTime(QDate(2025, 3, 5), QTime(12, 0), QTimeZone::utc()));
    EXPECT_EQ(n.string(u"path"), QStringLiteral("/Users/a/b.mov"));
    EXPECT_FALSE(r.failed());
    EXPECT_FALSE(n.failed());
}

TEST(Json, RefusesToEncodeNonFiniteNumbersAtAnyDepth)
{
    // JSON has no notation for these doubles, though a QJsonValue can hold them. The three shapes
    // put the bad number directly in an object, two levels down, and in a top-level array, so a
    // check of the outermost values alone would not do.
    for (double bad : {std::nan(""), double(INFINITY), -double(INFINITY)}) {
        EXPECT_FALSE(json::encode(QJsonObject{{QStringLiteral("x"), bad}}));
        EXPECT_FALSE(json::encode(QJsonObject{{QStringLiteral("a"), QJsonArray{1, QJsonObject{{QStringLiteral("b"), bad}}}}}));
        EXPECT_FALSE(json::encode(QJsonArray{bad}));
    }
    // An invalid date cannot be written either.
    EXPECT_FALSE(json::encode(QJsonObject{{QStringLiteral("d"), json::date(QDateTime())}}));
}

TEST(Json, ParseAcceptsOnlyWholeWellFormedDocuments)
{
    // Besides the syntax errors, "\xff" is a byte that is not valid UTF-8, and 1e400 is a
    // well-formed number beyond the range of a double.
    const char *bad[] = {"", "   ", "{", "{\"a\":1,}", "{\"a\":1} x", "[1,2", "{\"a\":\"\xff\"}", "nul", "{'a':1}", "{\"a\":1e400}"};
    for (const char *text : bad)
        EXPECT_FALSE(json::parse(QByteArray(text))) << text;
    EXPECT_TRUE(json::parse("{\"a\":\"\\/x\"}"));
    EXPECT_TRUE(json::parse("[]"));
}

// One row of the type table. The value is raw JSON text, so a string value carries its own quotes.
struct ReadCase {
    const char *json;    // the value of key "v"
    const char *reader;  // which typed read
    bool ok;
};

// The values read are thrown away, since only the failure state matters; the reader comes in by
// reference so that the caller can still look at its error. A new reader name needs its own branch
// here: with no match nothing is read, and the answer is true for a reader that had not failed.
bool readsAs(const ReadCase &c, json::ObjectReader &r)
{
    // Made a std::string so that the comparisons look at the characters and not at the pointers.
    const std::string kind = c.reader;
    if (kind == "integer")
        (void)r.integer(u"v");
    else if (kind == "number")
        (void)r.number(u"v");
    else if (kind == "string")
        (void)r.string(u"v");
    else if (kind == "bool")
        (void)r.boolean(u"v");
    else if (kind == "date")
        (void)r.date(u"v");
    else if (kind == "uuid")
        (void)r.uuid(u"v");
    else if (kind == "bytes")
        (void)r.bytes(u"v");
    else if (kind == "optionalInteger")
        (void)r.optionalInteger(u"v");
    return !r.failed();
}

TEST(Json, ReadingIsStrictOnTypes)
{
    // The two 19-digit rows mark the ends of the 64-bit range: -2^63 still fits, 2^63 is one too
    // many. Dates pass only with whole seconds and a Z, and must exist in the calendar. The Base64
    // text AAH+/w== stands for the bytes 00 01 fe ff.
    const ReadCase cases[] = {
        ReadCase{"5", "integer", true},
        ReadCase{"5.0", "integer", true},          // a whole number written with a fraction
        ReadCase{"5.5", "integer", false},
        ReadCase{"-9223372036854775808", "integer", true},
        ReadCase{"9223372036854775808", "integer", false},
        ReadCase{"1e300", "integer", false},
        ReadCase{"\"5\"", "integer", false},
        ReadCase{"true", "integer", false},
        ReadCase{"null", "integer", false},
        ReadCase{"5", "number", true},
        ReadCase{"\"1\"", "number", false},
        ReadCase{"\"x\"", "string", true},
        ReadCase{"1", "string", false},
        ReadCase{"true", "bool", true},
        ReadCase{"0", "bool", false},
        ReadCase{"\"2025-03-05T12:00:00Z\"", "date", true},
        ReadCase{"\"2025-03-05T12:00:00.5Z\"", "date", false},
        ReadCase{"\"2025-03-05T12:00:00+01:00\"", "date", false},
        ReadCase{"\"2025-03-05T12:00:00\"", "date", false},
        ReadCase{"\"2025-03-05 12:00:00Z\"", "date", false},
        ReadCase{"\"2025-02-30T12:00:00Z\"", "date", false},
        ReadCase{"\"0F8FAD5B-D9CB-469F-A165-70867728950E\"", "uuid", true},
        ReadCase{"\"0f8fad5b-d9cb-469f-a165-70867728950e\"", "uuid", true},
        ReadCase{"\"{0F8FAD5B-D9CB-469F-A165-70867728950E}\"", "uuid", false},
        ReadCase{"\"0F8FAD5BD9CB469FA16570867728950E\"", "uuid", false},
        ReadCase{"\"AAH+/w==\"", "bytes", true},
        ReadCase{"\"\"", "bytes", true},
        ReadCase{"\"AAH+/w\"", "bytes", false},    // unpadded
        ReadCase{"\"AA H+/w==\"", "bytes", false},
        ReadCase{"\"AA*+/w==\"", "bytes", false},
        ReadCase{"null", "optionalInteger", true},  // null reads as absent
        ReadCase{"2.5", "optionalInteger", false}};
    for (const ReadCase &c : cases) {
        // A row such as 5.5 becomes {"v":5.5}. The text must parse even in the refused rows, so
        // that the refusal comes from the typed read.
        auto doc = json::parse(QByteArray("{\"v\":") + c.json + "}");
        ASSERT_TRUE(doc) << c.json;
        json::ObjectReader r(*doc, QStringLiteral("root"));
        EXPECT_EQ(readsAs(c, r), c.ok) << c.json << " as " << c.reader;
        if (r.failed()) {
            // The reader's own path and the key are joined with a dot.
            EXPECT_EQ(r.error()->path, QStringLiteral("root.v"));
        }
    }
}

TEST(Json, MissingKeysAndFirstErrorWins)
{
    // Here "b" is present but null, while "c" is not there at all. Both required reads fail, and
    // the error must still name "b", the earlier one. With an empty starting path the error path
    // is the bare key, without a leading dot.
    auto doc = json::parse("{\"a\":\"x\",\"b\":null}");
    ASSERT_TRUE(doc);
    json::ObjectReader r(*doc, {});
    EXPECT_EQ(r.optionalString(u"missing"), std::nullopt);
    EXPECT_FALSE(r.failed());
    (void)r.integer(u"b");
    (void)r.integer(u"c");
    ASSERT_TRUE(r.failed());
    EXPECT_EQ(r.error()->kind, DecodingError::Kind::valueNotFound);
    EXPECT_EQ(r.error()->path, QStringLiteral("b"));
    EXPECT_FALSE(r.finish(1));

    // A value that is not an object fails on construction, before any key is read.
    json::ObjectReader notObject(QJsonValue(3), QStringLiteral("x"));
    EXPECT_TRUE(notObject.failed());
    EXPECT_EQ(notObject.error()->kind, DecodingError::Kind::typeMismatch);
}
