/*
 * Turns a batch, its items and their output references into JSON and back, and hashes items and
 * references. Encoding goes down from the batch through the items' toJson to the text; decoding
 * parses the text and fills default-built objects through the matching fromJson methods, where the
 * reader's finish gives either the object or an error. Both directions spell out the same keys, so
 * a renamed or added field has to change on both sides.
 */
#include "Queue/QueueFile.h"

#include "Bitrate/BitratePlanner.h"
#include "Formatting/Numbers.h"
#include "Json/Json.h"

#include <QJsonArray>
#include <QJsonObject>

namespace kbl {

// ---- OutputRef -------------------------------------------------------------------------------

QJsonValue OutputRef::toJson() const
{
    // The variant has two cases, so when asPhotos gives null, asFile in the last line is a valid
    // pointer.
    if (const auto *p = asPhotos())
        return QJsonObject{{QStringLiteral("photos"), QJsonObject{{QStringLiteral("localIdentifier"), p->localIdentifier}}}};
    return QJsonObject{{QStringLiteral("file"), QJsonObject{{QStringLiteral("path"), asFile()->path}}}};
}

Expected<OutputRef> OutputRef::fromJson(const QJsonValue &value, const QString &path)
{
    json::ObjectReader r(value, path);
    if (!r.hasOneCaseOf(u"photos", u"file"))
        return *r.error();
    if (r.contains(u"photos")) {
        // The inner object has a reader of its own. Its finish gives required the reference or an
        // error, and the outer finish settles the whole.
        OutputRef ref = r.required(u"photos", [](const QJsonValue &v, const QString &p) -> Expected<OutputRef> {
            json::ObjectReader nested(v, p);
            QString identifier = nested.string(u"localIdentifier");
            return nested.finish(OutputRef::photos(std::move(identifier)));
        });
        return r.finish(std::move(ref));
    }
    OutputRef ref = r.required(u"file", [](const QJsonValue &v, const QString &p) -> Expected<OutputRef> {
        json::ObjectReader nested(v, p);
        QString filePath = nested.string(u"path");
        return nested.finish(OutputRef::file(std::move(filePath)));
    });
    return r.finish(std::move(ref));
}

// ---- QueueItem -------------------------------------------------------------------------------

QueueItem::QueueItem(const VideoItem &video, const ConversionSettings &settings, std::optional<qint64> estimate)
    : id(video.ref.key())
    , sourceRef(video.ref)
    , title(video.title)
    , fileName(video.fileName)
    , origin(video.origin)
    , date(video.date)
    , facts(video.facts)
    , sourceBytes(video.facts.fileBytes)
    , estBytes(estimate ? *estimate : BitratePlanner::estimatedBytes(video.facts, settings))
    , isCloudOnly(video.isCloudOnly)
{
}

// Counts an item from the moment it is done, before its original is cleared; waiting, converting
// and kept items give 0, as does an unknown output size. With 1000 source bytes, an output of 400
// gives 600, while an output of 1200 would give -200 and is clamped to 0.
qint64 QueueItem::savedBytes() const
{
    if ((state != ItemState::done && state != ItemState::cleared) || !outputBytes)
        return 0;
    return std::max<qint64>(0, saturatingSub(sourceBytes, *outputBytes));
}

QJsonValue QueueItem::toJson() const
{
    // These keys are written in every case and are read in fromJson with its non-optional readers;
    // fields that may be absent are added one by one below.
    QJsonObject o{
        {QStringLiteral("alreadyCompact"), alreadyCompact},
        {QStringLiteral("estBytes"), estBytes},
        {QStringLiteral("facts"), facts.toJson()},
        {QStringLiteral("fileName"), fileName},
        {QStringLiteral("id"), id},
        {QStringLiteral("isCloudOnly"), isCloudOnly},
        {QStringLiteral("origin"), origin.toJson()},
        {QStringLiteral("sourceBytes"), sourceBytes},
        {QStringLiteral("sourceRef"), sourceRef.toJson()},
        {QStringLiteral("state"), state.toJson()},
        {QStringLiteral("title"), title},
    };
    json::setOptional(o, QStringLiteral("convertSeconds"), convertSeconds, [](double d) { return QJsonValue(d); });
    json::setOptional(o, QStringLiteral("date"), date, &json::date);
    json::setOptional(o, QStringLiteral("finishedAt"), finishedAt, &json::date);
    json::setOptional(o, QStringLiteral("outputBytes"), outputBytes, [](qint64 n) { return QJsonValue(n); });
    json::setOptional(o, QStringLiteral("outputRef"), outputRef, &OutputRef::toJson);
    json::setOptional(o, QStringLiteral("reason"), reason, [](const QString &s) { return QJsonValue(s); });
    json::setOptional(o, QStringLiteral("sourceModified"), sourceModified, &json::date);
    return o;
}

// Takes id and sourceBytes as stored instead of deriving them again from sourceRef and facts,
// although the constructor for a new item sets each pair from one source.
Expected<QueueItem> QueueItem::fromJson(const QJsonValue &value, const QString &path)
{
    json::ObjectReader r(value, path);
    QueueItem item;
    item.alreadyCompact = r.boolean(u"alreadyCompact");
    item.convertSeconds = r.optionalNumber(u"convertSeconds");
    item.date = r.optionalDate(u"date");
    item.estBytes = r.integer(u"estBytes");
    item.facts = r.required(u"facts", &VideoFacts::fromJson);
    item.fileName = r.string(u"fileName");
    item.finishedAt = r.optionalDate(u"finishedAt");
    item.id = r.string(u"id");
    item.isCloudOnly = r.boolean(u"isCloudOnly");
    item.origin = r.required(u"origin", &VideoOrigin::fromJson);
    item.outputBytes = r.optionalInteger(u"outputBytes");
    item.outputRef = r.optional(u"outputRef", &OutputRef::fromJson);
    item.reason = r.optionalString(u"reason");
    item.sourceBytes = r.integer(u"sourceBytes");
    item.sourceModified = r.optionalDate(u"sourceModified");
    item.sourceRef = r.required(u"sourceRef", &SourceRef::fromJson);
    item.state = r.required(u"state", &ItemState::fromJson);
    item.title = r.string(u"title");
    return r.finish(std::move(item));
}

// ---- QueueFile -------------------------------------------------------------------------------

QueueFile::QueueFile(const ConversionSettings &s, QList<QueueItem> list, const QDateTime &now)
    : batchID(QUuid::createUuid())
    , settings(s)
    , items(std::move(list))
    , startedAt(now)
{
}

// An empty batch counts as complete, since all_of holds for an empty range.
bool QueueFile::isComplete() const
{
    return std::all_of(items.cbegin(), items.cend(), [](const QueueItem &i) { return i.state.isFinished(); });
}

QJsonObject QueueFile::toJson() const
{
    QJsonArray list;
    for (const QueueItem &item : items)
        list.append(item.toJson());
    QJsonObject o{
        {QStringLiteral("activeSeconds"), activeSeconds},
        {QStringLiteral("batchID"), json::uuid(batchID)},
        {QStringLiteral("items"), list},
        {QStringLiteral("settings"), settings.toJson()},
        {QStringLiteral("startedAt"), json::date(startedAt)},
        {QStringLiteral("userPaused"), userPaused},
    };
    json::setOptional(o, QStringLiteral("finishedAt"), finishedAt, &json::date);
    return o;
}

Expected<QueueFile> QueueFile::fromJson(const QJsonValue &value)
{
    json::ObjectReader r(value, {});
    QueueFile file;
    file.activeSeconds = r.number(u"activeSeconds");
    file.batchID = r.uuid(u"batchID");
    file.finishedAt = r.optionalDate(u"finishedAt");
    file.items = r.array(u"items", &QueueItem::fromJson);
    file.settings = r.required(u"settings", &ConversionSettings::fromJson);
    file.startedAt = r.date(u"startedAt");
    file.userPaused = r.boolean(u"userPaused");
    return r.finish(std::move(file));
}

// A caller has to expect nothing here: QueueStore::save then leaves the previous file in place.
std::optional<QByteArray> QueueFile::encode() const
{
    return json::encode(toJson());
}

Expected<QueueFile> QueueFile::decode(const QByteArray &text)
{
    // Text that is not JSON and JSON that is not shaped like a batch end in the same error type,
    // so a caller handles both alike.
    auto parsed = json::parse(text);
    if (!parsed)
        return parsed.error();
    return fromJson(*parsed);
}

// ---- Hashes ----------------------------------------------------------------------------------

size_t qHash(const OutputRef &ref, size_t seed)
{
    // The leading 0 or 1 marks the case, so an identifier and a path with the same text, which
    // compare unequal, are hashed from different inputs.
    if (const auto *p = ref.asPhotos())
        return qHashMulti(seed, 0, p->localIdentifier);
    return qHashMulti(seed, 1, ref.asFile()->path);
}

// Items that compare equal must hash equal, so nothing may go in that operator== ignores. An
// optional goes in as its value or a default together with has_value, which keeps an absent reason
// apart from an empty one.
size_t qHash(const QueueItem &i, size_t seed)
{
    // Dates go in as instants because QDateTime equality compares instants: one moment written in
    // two time zones must give one hash. An absent date gives -1, also the millisecond before the
    // epoch, and the has_value beside it separates the two.
    const auto dateKey = [](const std::optional<QDateTime> &d) { return d ? d->toMSecsSinceEpoch() : -1; };
    return qHashMulti(seed, i.id, i.sourceRef, i.title, i.fileName, i.origin, i.date.has_value(), dateKey(i.date),
                      i.facts, i.sourceBytes, i.estBytes, i.state.index(), i.outputRef.has_value(),
                      i.outputRef.value_or(OutputRef()), i.outputBytes.value_or(-1), i.outputBytes.has_value(),
                      i.reason.value_or(QString()), i.reason.has_value(), i.alreadyCompact, i.isCloudOnly,
                      i.finishedAt.has_value(), dateKey(i.finishedAt), i.convertSeconds.value_or(0),
                      i.convertSeconds.has_value(), i.sourceModified.has_value(), dateKey(i.sourceModified));
}

} // namespace kbl
