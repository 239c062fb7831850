/*
 * Fixed sample data for the queue tests, built in layers: facts() goes into video(), video() into
 * item() and goldenBatch(). The tests call goldenBatch() again and again and expect equal items
 * and equal encoded bytes, so a current time or a random value in it would break them.
 */
#pragma once

#include "Queue/QueueFile.h"

#include <QTimeZone>

namespace kbl::samples {

inline VideoFacts facts(qint64 fileBytes = 160'000'000)
{
    return VideoFacts{1920, 1080, 90, 29.97, 61.5, QStringLiteral("avc1"), 2e7, 128000, 1, false, false, fileBytes};
}

inline VideoItem video(const QString &path, qint64 fileBytes = 160'000'000)
{
    return VideoItem{SourceRef::file(path), QStringLiteral("Clip"), QStringLiteral("clip.mov"), std::nullopt,
                     VideoOrigin::camera, facts(fileBytes), false, false, false};
}

inline QueueItem item(const QString &path, ItemState::Value state, qint64 estBytes = 1'000'000)
{
    QueueItem i(video(path), ConversionSettings::defaults(), estBytes);
    i.state = state;
    return i;
}

// Names UTC outright, so the same arguments mean the same instant whatever time zone the machine
// is set to.
inline QDateTime utc(int y, int m, int d, int h, int min, int s)
{
    return QDateTime(QDate(y, m, d), QTime(h, min, s), QTimeZone::utc());
}

// Two items: one as new, one with every optional field set.
inline QueueFile goldenBatch()
{
    VideoItem file = video(QStringLiteral("/Users/a/Movies/IMG_0001.MOV"));
    // The length is given as 6: four letters and the bytes 0xff and 0xfe, which never occur in
    // valid UTF-8. A reference like this survives encoding only when it is carried as bytes, not
    // as text.
    file.ref = SourceRef::file(QStringLiteral("/Users/a/Movies/IMG_0001.MOV"), QByteArray("KBLB\xff\xfe", 6));
    QueueItem plain(file, ConversionSettings::defaults(), 40'000'000);

    VideoItem photo{SourceRef::photos(QStringLiteral("9F2B1C3D-0000-4000-8000-00000000ABCD/L0/001")),
                    QStringLiteral("Birthday"), QStringLiteral("IMG_0002.MOV"), utc(2024, 6, 1, 17, 30, 5),
                    VideoOrigin::whatsapp, facts(300'000'000), true, true, true};
    photo.facts.isHDR = true;
    photo.facts.isTenBit = true;
    // No estimate here, while the plain item has 40'000'000, so the batch holds both cases of the
    // optional value.
    QueueItem full(photo, ConversionSettings::defaults(), std::nullopt);
    full.state = ItemState::cleared;
    full.outputRef = OutputRef::photos(QStringLiteral("NEW-ID/L0/001"));
    full.outputBytes = 70'000'000;
    full.reason = QStringLiteral("it has no length");
    full.alreadyCompact = true;
    full.finishedAt = utc(2024, 6, 2, 8, 0, 0);
    full.convertSeconds = 12.25;
    full.sourceModified = utc(2024, 6, 1, 18, 0, 0);

    QueueFile batch(ConversionSettings{Quality::smaller, true, SpeedMode::balanced, HeatLevel::late,
                                       OriginalsChoice::deleteAfterCheck},
                    {plain, full}, utc(2024, 6, 2, 7, 59, 0));
    // A fixed ID, so batches from separate calls compare equal.
    batch.batchID = QUuid::fromString(u"6ba7b810-9dad-11d1-80b4-00c04fd430c8");
    batch.finishedAt = utc(2024, 6, 2, 8, 1, 0);
    batch.activeSeconds = 61.5;
    batch.userPaused = true;
    return batch;
}

} // namespace kbl::samples
