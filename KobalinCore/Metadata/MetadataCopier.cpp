/*
 * Turns the metadata items read from a source video into the list for its converted copy, and
 * finds the source's best creation date. Items first become Loaded views, index for index, so a
 * view's raw key can still be fetched from the original item. A missing date or location is
 * searched for from the most specific place to the least, ending with any item whose text has the
 * right shape. Date texts go through strict parsers built on one Cursor and come out in UTC. The
 * functions share no state.
 */
#include "Metadata/MetadataCopier.h"

#include "Metadata/MovieAtoms.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QSet>
#include <charconv>
#include <cmath>

namespace kbl {

namespace {

// Reads fixed-width fields from the front of a string.
class Cursor {
public:
    explicit Cursor(QStringView text) : m_text(text) {}

    // Takes exactly `width` ASCII digits or nothing: the position and `out` change only on
    // success. A field may run straight into the next one, as in "0530", read as 05 and then 30.
    bool number(int width, int &out)
    {
        if (m_text.size() - m_pos < width)
            return false;
        int value = 0;
        for (int i = 0; i < width; ++i) {
            const char16_t c = m_text[m_pos + i].unicode();
            if (c < u'0' || c > u'9')
                return false;
            value = value * 10 + (c - u'0');
        }
        m_pos += width;
        out = value;
        return true;
    }
    // Moves only on a match, which lets readZone try 'Z', '+' and '-' in turn.
    bool literal(char16_t c)
    {
        if (m_pos < m_text.size() && m_text[m_pos] == QChar(c)) {
            ++m_pos;
            return true;
        }
        return false;
    }
    // One or more digits as milliseconds (digits past the third are dropped).
    bool fraction(int &milliseconds)
    {
        int digits = 0;
        milliseconds = 0;
        // isDigit() also accepts the digits of other scripts, for which subtracting '0' gives no
        // digit value; the 0x80 test keeps to ASCII.
        while (m_pos < m_text.size() && m_text[m_pos].isDigit() && m_text[m_pos].unicode() < 0x80) {
            if (digits < 3)
                milliseconds = milliseconds * 10 + (m_text[m_pos].unicode() - u'0');
            // Counts and moves on past the third digit too, so that the cursor ends at the zone.
            ++digits;
            ++m_pos;
        }
        // Pads a short fraction to milliseconds: ".5" was read as 5 and becomes 500, while
        // ".123456" stays 123.
        for (int i = digits; i < 3; ++i)
            milliseconds *= 10;
        return digits > 0;
    }
    bool atEnd() const { return m_pos == m_text.size(); }

private:
    QStringView m_text;
    qsizetype m_pos = 0;
};

std::optional<QDate> readDate(Cursor &c)
{
    int y = 0, m = 0, d = 0;
    if (!c.number(4, y) || !c.literal(u'-') || !c.number(2, m) || !c.literal(u'-') || !c.number(2, d))
        return std::nullopt;
    const QDate date(y, m, d);
    return date.isValid() && date.day() == d ? std::optional<QDate>(date) : std::nullopt;
}

std::optional<QTime> readTime(Cursor &c)
{
    int h = 0, m = 0, s = 0;
    if (!c.number(2, h) || !c.literal(u':') || !c.number(2, m) || !c.literal(u':') || !c.number(2, s))
        return std::nullopt;
    // A leap second, written as 60, is refused here.
    if (h > 23 || m > 59 || s > 59)
        return std::nullopt;
    return QTime(h, m, s);
}

// "Z", "+hh:mm" or "+hhmm", as seconds east of UTC.
std::optional<int> readZone(Cursor &c)
{
    if (c.literal(u'Z'))
        return 0;
    int sign = 0;
    if (c.literal(u'+'))
        sign = 1;
    else if (c.literal(u'-'))
        sign = -1;
    else
        return std::nullopt;
    int h = 0, m = 0;
    if (!c.number(2, h))
        return std::nullopt;
    // The result is ignored on purpose: the colon is optional.
    c.literal(u':');
    if (!c.number(2, m) || h > 23 || m > 59)
        return std::nullopt;
    // "+0530" gives 19800 and "-08:00" gives -28800.
    return sign * (h * 3600 + m * 60);
}

enum class Fraction { none, required };

// The internet date and time: 2023-05-01T12:34:56Z, with fractional seconds when asked for.
std::optional<QDateTime> internetDateTime(QStringView text, Fraction fraction)
{
    Cursor c(text);
    const auto date = readDate(c);
    if (!date || !c.literal(u'T'))
        return std::nullopt;
    auto time = readTime(c);
    if (!time)
        return std::nullopt;
    // With Fraction::none a '.' is left for readZone, which refuses it. Each mode therefore
    // accepts only its own form, and parseDate needs both.
    if (fraction == Fraction::required) {
        int ms = 0;
        if (!c.literal(u'.') || !c.fraction(ms))
            return std::nullopt;
        time = time->addMSecs(ms);
    }
    const auto zone = readZone(c);
    if (!zone || !c.atEnd())
        return std::nullopt;
    QDateTime result(*date, *time, Qt::OffsetFromUTC, *zone);
    if (!result.isValid())
        return std::nullopt;
    // 2023-05-01T12:34:56+02:00 becomes 10:34:56 UTC on the same day.
    return result.toUTC();
}

// 2023-05-01 08:00:00 in the system's time zone.
std::optional<QDateTime> localDateTime(QStringView text)
{
    Cursor c(text);
    const auto date = readDate(c);
    if (!date || !c.literal(u' '))
        return std::nullopt;
    const auto time = readTime(c);
    if (!time || !c.atEnd())
        return std::nullopt;
    QDateTime result(*date, *time, Qt::LocalTime);
    if (!result.isValid())
        return std::nullopt;
    return result.toUTC();
}

bool isFiniteNumber(QStringView piece)
{
    // Characters outside Latin-1 turn into '?', which from_chars does not accept.
    const QByteArray bytes = piece.toLatin1();
    if (bytes.isEmpty() || bytes.size() != piece.size())
        return false;
    double value = 0;
    const auto result = std::from_chars(bytes.constData(), bytes.constData() + bytes.size(), value);
    // from_chars ignores the locale, so the decimal sign is a point everywhere. It stops at the
    // first character it cannot use, hence the test that it reached the end; it also accepts "inf"
    // and "nan", hence isfinite().
    return result.ec == std::errc() && result.ptr == bytes.constData() + bytes.size() && std::isfinite(value);
}

using Loaded = MetadataCopier::Loaded;

// Gives the first item whose chosen field equals `wanted`; an absent field never matches. Later
// items with the same field value are not looked at, even when the caller finds the first one
// unusable. The pointer goes into `loaded` and is valid only while that vector is unchanged.
const Loaded *firstWith(const std::vector<Loaded> &loaded,
                        std::optional<QString> Loaded::*field, const QString &wanted)
{
    for (const auto &item : loaded) {
        if (item.*field == wanted)
            return &item;
    }
    return nullptr;
}

MetadataItem quickTimeTextItem(QLatin1String identifier, const QString &text)
{
    // The key is what follows the first '/' of the identifier. Without a '/', indexOf gives -1 and
    // the whole text is the key.
    const QLatin1String key = identifier.sliced(identifier.indexOf(u'/') + 1);
    return MetadataItem{MetadataKeySpace::quickTimeMetadata, QByteArray(key.data(), key.size()),
                        text.toUtf8(), MetadataDataType::utf8, QStringLiteral("und"), std::nullopt};
}

} // namespace

std::vector<MetadataCopier::Loaded> MetadataCopier::load(const std::vector<MetadataItem> &items)
{
    std::vector<Loaded> loaded;
    loaded.reserve(items.size());
    for (const MetadataItem &item : items) {
        Loaded l;
        l.value = item.value;
        l.stringValue = QuickTimeMetadata::stringValue(item);
        l.identifier = QuickTimeMetadata::identifier(item);
        // An empty key space stays absent, so writerMetadata passes over the item.
        if (!item.keySpace.isEmpty())
            l.keySpace = item.keySpace;
        l.commonKey = QuickTimeMetadata::commonKey(item);
        l.dataType = item.dataType;
        l.extendedLanguageTag = item.extendedLanguageTag;
        l.locale = item.locale;
        loaded.push_back(std::move(l));
    }
    return loaded;
}

std::vector<MetadataItem> MetadataCopier::writerMetadata(const std::vector<MetadataItem> &items,
                                                         const QString & /*fileType*/)
{
    const std::vector<Loaded> loaded = load(items);
    std::vector<MetadataItem> output;
    QSet<QString> written;
    // Goes by index because Loaded does not carry the raw key; it comes from items[i], which
    // relies on load() keeping the order.
    for (std::size_t i = 0; i < loaded.size(); ++i) {
        const Loaded &l = loaded[i];
        if (!l.keySpace || *l.keySpace != MetadataKeySpace::quickTimeMetadata)
            continue;
        if (!l.identifier)
            continue;
        // The first copied item of an identifier wins. An identifier is noted only after the push
        // below, so an item skipped for having no value does not block a later one that has it.
        if (written.contains(*l.identifier))
            continue;
        if (!l.value)
            continue;
        if (*l.identifier == MetadataIdentifier::quickTimeMetadataSoftware)
            continue;
        if (l.identifier->endsWith(QLatin1String("encoder"), Qt::CaseSensitive))
            continue;
        output.push_back(MetadataItem{items[i].keySpace, items[i].key, l.value, l.dataType,
                                      l.extendedLanguageTag.value_or(QStringLiteral("und")), l.locale});
        written.insert(*l.identifier);
    }

    const QString creationId = MetadataIdentifier::quickTimeMetadataCreationDate;
    // A copied creation date counts as present whatever its text; it is not parsed here.
    if (!written.contains(creationId)) {
        const auto found = firstString(loaded, {MetadataCommonKey::creationDate},
                                       {creationId, MetadataIdentifier::quickTimeUserDataCreationDate,
                                        MetadataIdentifier::iTunesMetadataReleaseDate,
                                        MetadataIdentifier::commonCreationDate});
        if (found) {
            // The found text is stored as it stands, under the QuickTime key, whichever item it
            // came from.
            output.push_back(quickTimeTextItem(MetadataIdentifier::quickTimeMetadataCreationDate, *found));
            written.insert(creationId);
        }
    }
    if (!written.contains(QString(MetadataIdentifier::quickTimeMetadataLocationISO6709))) {
        if (const auto location = locationString(loaded))
            output.push_back(quickTimeTextItem(MetadataIdentifier::quickTimeMetadataLocationISO6709, *location));
    }
    return output;
}

std::optional<QString> MetadataCopier::firstString(const std::vector<Loaded> &loaded, const QStringList &keys,
                                                   const QStringList &identifiers)
{
    auto usable = [](const Loaded *item) -> std::optional<QString> {
        if (item && item->stringValue && !item->stringValue->isEmpty())
            return item->stringValue;
        return std::nullopt;
    };
    // Tries the identifiers in the caller's order, then the common keys, then the text of every
    // item. Empty strings are passed over in the first two rounds, so the search goes on to the
    // next name.
    for (const QString &id : identifiers) {
        if (auto s = usable(firstWith(loaded, &Loaded::identifier, id)))
            return s;
    }
    for (const QString &key : keys) {
        if (auto s = usable(firstWith(loaded, &Loaded::commonKey, key)))
            return s;
    }
    for (const Loaded &item : loaded) {
        const auto &s = item.stringValue;
        // The size test comes first because at() needs an existing index: "2023-05-01T12:34:56"
        // already has 19 characters. The two character tests spare most texts the full parse,
        // which also demands a zone and no fraction.
        if (s && s->size() > 18 && s->at(4) == u'-' && s->at(10) == u'T' && internetDateTime(*s, Fraction::none))
            return s;
    }
    return std::nullopt;
}

std::optional<QString> MetadataCopier::locationString(const std::vector<Loaded> &loaded)
{
    auto passing = [](const Loaded *item) -> std::optional<QString> {
        if (item && item->stringValue && isISO6709(*item->stringValue))
            return item->stringValue;
        return std::nullopt;
    };
    // Unlike in firstString, each candidate must pass isISO6709, so a place name under a location
    // key is passed over and the search continues.
    for (const QLatin1String id : {MetadataIdentifier::quickTimeMetadataLocationISO6709,
                                   MetadataIdentifier::quickTimeUserDataLocationISO6709,
                                   MetadataIdentifier::commonLocation}) {
        if (auto s = passing(firstWith(loaded, &Loaded::identifier, id)))
            return s;
    }
    if (auto s = passing(firstWith(loaded, &Loaded::commonKey, MetadataCommonKey::location)))
        return s;
    for (const Loaded &item : loaded) {
        if (auto s = passing(&item))
            return s;
    }
    return std::nullopt;
}

// Accepts signed numbers in a row closed by '/'. "+37.3349-122.0090/" splits at its signs into
// 37.3349 and 122.0090 and passes with two pieces; "+37.3349/" has one and fails. An altitude
// simply makes a third piece.
bool MetadataCopier::isISO6709(const QString &text)
{
    if (text.isEmpty() || (text.front() != u'+' && text.front() != u'-') || text.back() != u'/')
        return false;
    const QStringView body = QStringView(text).chopped(1);
    int pieces = 0;
    qsizetype start = 0;
    // Runs one step past the last character so that the end closes the final piece; the size test
    // must stay in front of the body[i] accesses.
    for (qsizetype i = 0; i <= body.size(); ++i) {
        if (i < body.size() && body[i] != u'+' && body[i] != u'-')
            continue;
        // Nothing lies before the leading sign, so that empty piece is skipped rather than
        // refused.
        if (i > start) {
            // Non-finite numbers are no place on Earth.
            if (!isFiniteNumber(body.sliced(start, i - start)))
                return false;
            ++pieces;
        }
        start = i + 1;
    }
    return pieces >= 2;
}

std::optional<QDateTime> MetadataCopier::parseDate(const QString &text)
{
    // The three forms exclude each other: '.' after the seconds or none, and 'T' or a space before
    // the time. Their order therefore does not affect the result.
    if (auto date = internetDateTime(text, Fraction::none))
        return date;
    if (auto date = internetDateTime(text, Fraction::required))
        return date;
    return localDateTime(text);
}

Expected<std::vector<MetadataItem>, AtomFileError> MetadataCopier::readItemsBlocking(const QString &path)
{
    return QuickTimeMetadata::read(path);
}

std::optional<AtomFileError> MetadataCopier::writeItemsBlocking(const QString &path,
                                                                const std::vector<MetadataItem> &items)
{
    return QuickTimeMetadata::append(path, items);
}

std::optional<QDateTime> MetadataCopier::creationDateBlocking(const QString &assetPath,
                                                              const std::vector<MetadataItem> &metadata,
                                                              const std::optional<QString> &url)
{
    // 1. The asset's own creation-date item: QuickTime metadata first, then user data, then iTunes.
    if (auto assetItems = readItemsBlocking(assetPath)) {
        // Points into *assetItems, so it must not be used outside this block.
        const MetadataItem *chosen = nullptr;
        // Key spaces form the outer loop, so a QuickTime item beats an iTunes one even when it
        // comes later in the file.
        for (const QLatin1String space :
             {MetadataKeySpace::quickTimeMetadata, MetadataKeySpace::quickTimeUserData, MetadataKeySpace::iTunes}) {
            for (const MetadataItem &item : *assetItems) {
                if (item.keySpace == space && QuickTimeMetadata::commonKey(item) == MetadataCommonKey::creationDate) {
                    chosen = &item;
                    break;
                }
            }
            if (chosen)
                break;
        }
        // Only the chosen item is tried. If its text does not parse, the lower key spaces are not
        // searched again and control goes on to the given items.
        if (chosen) {
            if (const auto text = QuickTimeMetadata::stringValue(*chosen)) {
                if (auto date = parseDate(*text))
                    return date;
            }
        }
    }

    // 2. The QuickTime creation date among the given items.
    if (const auto text = firstString(load(metadata), {MetadataCommonKey::creationDate},
                                      {MetadataIdentifier::quickTimeMetadataCreationDate})) {
        // firstString may have fallen back to a common key or to any date-like text, so the result
        // still has to parse.
        if (auto date = parseDate(*text))
            return date;
    }

    // The remaining steps need the file itself; without a path the answer is none.
    if (!url || url->isEmpty())
        return std::nullopt;

    // 3. The movie header.
    if (auto header = MovieAtoms::creationDate(*url); header && *header)
        return **header;

    // 4. The file's own dates, the earlier of those present.
    const QFileInfo info(*url);
    if (!info.exists())
        return std::nullopt;
    const QDateTime born = info.birthTime();
    const QDateTime modified = info.lastModified();
    // A copy is often born later than its content was last modified: born in 2024 but modified in
    // 2021 gives 2021. Birth time is invalid where the file system does not record it, and then
    // the modification time stands alone.
    if (born.isValid() && modified.isValid())
        return std::min(born, modified).toUTC();
    if (born.isValid())
        return born.toUTC();
    if (modified.isValid())
        return modified.toUTC();
    return std::nullopt;
}

QJsonObject MetadataCopier::toJson(const MetadataItem &item)
{
    QJsonObject o;
    if (const auto id = QuickTimeMetadata::identifier(item))
        o.insert(QStringLiteral("identifier"), *id);
    o.insert(QStringLiteral("keySpace"), item.keySpace);
    // QuickTime metadata keys are UTF-8 text. Other keys are taken byte for byte as Latin-1, since
    // a code with a byte such as 0xA9 would not survive UTF-8 decoding.
    o.insert(QStringLiteral("key"), item.keySpace == MetadataKeySpace::quickTimeMetadata ? QString::fromUtf8(item.key)
                                                                                        : QString::fromLatin1(item.key));
    if (item.dataType) {
        o.insert(QStringLiteral("type"), QuickTimeMetadata::dataTypeName(*item.dataType));
        // The cast picks one QJsonValue constructor; a quint32 would be ambiguous between int,
        // qint64 and double.
        o.insert(QStringLiteral("typeCode"), qint64(*item.dataType));
    }
    // Base64 is used only for a value that has no text form; an item without a value gets neither
    // field.
    if (const auto text = QuickTimeMetadata::stringValue(item))
        o.insert(QStringLiteral("value"), *text);
    else if (item.value)
        o.insert(QStringLiteral("valueBase64"), QString::fromLatin1(item.value->toBase64()));
    if (item.extendedLanguageTag)
        o.insert(QStringLiteral("extendedLanguageTag"), *item.extendedLanguageTag);
    if (item.locale)
        o.insert(QStringLiteral("locale"), *item.locale);
    return o;
}

QJsonObject MetadataCopier::probeReport(const QString &path)
{
    QJsonObject report;
    std::vector<MetadataItem> source;
    // After a failed read `source` stays empty, so both arrays are still present but empty, and a
    // date may yet come from the movie header or the file's own times.
    if (auto items = readItemsBlocking(path))
        source = std::move(*items);
    else
        report.insert(QStringLiteral("error"), items.error().message);

    auto array = [](const std::vector<MetadataItem> &items) {
        QJsonArray a;
        for (const MetadataItem &item : items)
            a.append(toJson(item));
        return a;
    };
    report.insert(QStringLiteral("sourceItems"), array(source));
    report.insert(QStringLiteral("items"), array(writerMetadata(source)));
    // The path serves as both asset and url, which makes all four steps of the date search
    // available.
    if (const auto date = creationDateBlocking(path, source, path))
        report.insert(QStringLiteral("creationDate"), date->toUTC().toString(Qt::ISODate));
    return report;
}

} // namespace kbl
