// Saving and loading a batch of 1,000 items through the queue store, beside a plain Qt JSON
// round trip of the same document written with QSaveFile (the floor any store pays).

#include "BenchTiming.h"
#include "Formatting/Numbers.h"
#include "Queue/QueueStore.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTimeZone>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <vector>

using namespace kbl;
using bench::median;
using bench::seconds;

namespace {

// Builds one fixed batch of items, then runs 21 rounds of four timed steps on it: the store's
// save, a compact Qt JSON write, the store's load, and a Qt read and parse. Each load reads what
// the save earlier in its round left in the shared temporary folder, so the saves must come first.
// The median of each pair goes out as one JSON line per case.
QueueFile batchOf(int count)
{
    QList<QueueItem> items;
    for (int i = 0; i < count; ++i) {
        // Item 123 becomes "Holiday 1/IMG_0123.MOV": a hundred items share a folder, and the
        // number is padded to four digits.
        const QString path = QStringLiteral("/home/user/Videos/Holiday %1/IMG_%2.MOV").arg(i / 100).arg(i, 4, 10, QLatin1Char('0'));
        // The 64 filler bytes repeat every 256 items, because char(i) keeps only the low byte; the
        // path still differs for each item.
        VideoItem video{SourceRef::file(path, QByteArray(64, char(i))), QStringLiteral("IMG_%1").arg(i),
                        QStringLiteral("IMG_%1.MOV").arg(i), QDateTime(QDate(2024, 1, 1), QTime(12, 0), QTimeZone::utc()).addSecs(i),
                        VideoOrigin::camera,
                        VideoFacts{3840, 2160, 90, 29.97, 61.5 + i, QStringLiteral("avc1"), 4.5e7, 256000, 1, false, false, 400'000'000 + i},
                        false, false, false};
        QueueItem item(video, ConversionSettings::defaults());
        // Every third item, from 0 to 999, is finished: 334 of 1,000 carry output fields and the
        // other 666 stay as constructed.
        if (i % 3 == 0) {
            item.state = ItemState::done;
            item.outputRef = OutputRef::file(path + QStringLiteral(" (HEVC).mov"));
            item.outputBytes = 90'000'000 + i;
            item.finishedAt = video.date;
            item.convertSeconds = 33.25;
        }
        items.append(item);
    }
    return QueueFile(ConversionSettings::defaults(), items);
}

void report(const char *name, const std::vector<double> &ours, const std::vector<double> &peer, qint64 fileBytes)
{
    // Numbers through kbl::fixed: printf would follow the locale the application object sets.
    const double o = median(ours), p = median(peer);
    // The item count is fixed text here, so it must change together with the batchOf(1000) call in
    // main. A ratio above 1 means the store was slower: 0.006 s against 0.004 s prints 1.500.
    const QString line = QStringLiteral("{\"bench\":\"queue\",\"case\":\"%1\",\"items\":1000,\"ours_s\":%2,\"peer_s\":%3,"
                                        "\"ratio\":%4,\"file_bytes\":%5,\"runs\":%6,"
                                        "\"aim\":\"none set: the times and the file size are reported\",\"met\":null}")
                             .arg(QLatin1String(name), fixed(o, 6), fixed(p, 6), fixed(o / p, 3))
                             .arg(fileBytes)
                             .arg(qulonglong(ours.size()));
    std::puts(line.toUtf8().constData());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    // The folder object is declared before the store and so outlives it; its destructor removes
    // the files.
    QueueStore store(dir.path());
    const QueueFile batch = batchOf(1000);
    const QString peerPath = dir.filePath(QStringLiteral("peer.json"));

    std::vector<double> saveOurs, savePeer, loadOurs, loadPeer;
    for (int run = 0; run < 21; ++run) {
        saveOurs.push_back(seconds([&] { store.save(batch); }));
        savePeer.push_back(seconds([&] {
            QSaveFile f(peerPath);
            f.open(QIODevice::WriteOnly);
            // Turning the batch into JSON happens inside the timed step, so the peer pays for that
            // as well as for the write.
            f.write(QJsonDocument(batch.toJson()).toJson(QJsonDocument::Compact));
            f.commit();
        }));
        loadOurs.push_back(seconds([&] {
            if (!store.load())
                std::abort();
        }));
        loadPeer.push_back(seconds([&] {
            QFile f(peerPath);
            f.open(QIODevice::ReadOnly);
            // The peer stops at a parsed document and builds no QueueFile from it.
            if (QJsonDocument::fromJson(f.readAll()).isNull())
                std::abort();
        }));
    }
    // Both lines carry the size of the store's own file, as the last round left it.
    const qint64 size = QFile(store.url()).size();
    report("save", saveOurs, savePeer, size);
    report("load", loadOurs, loadPeer, size);
    return 0;
}
