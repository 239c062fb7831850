// Interrupting a real batch at random points — a quit, or a crash that drops the engine without
// saving — never touches an original before its new file passed, never hangs, and the batch
// resumes from "queue.json" to its end.

#include "../support/AwaitTask.h"
#include "FolderRig.h"
#include "MediaFixtures.h"
#include "Probe/VideoProbe.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <random>

using namespace kbl;
using namespace kbl::fixtures;
using namespace kbl::testing;

TEST(Reliability, RandomQuitsAndCrashesNeverLoseAnOriginal)
{
    UserHome home;
    ASSERT_TRUE(home.isValid());
    const QString videos = home.folder(QStringLiteral("Videos"));
    QHash<QString, QByteArray> originals;
    for (int i = 0; i < 3; ++i) {
        const QString path = videos + QStringLiteral("/IMG_%1.MOV").arg(i);
        ASSERT_EQ(makeClip(path, ClipSpec{.width = 320, .height = 240, .seconds = 1.5, .sound = {SoundTrack{}},
                                          .bitRate = 3'000'000, .seed = std::uint64_t(i + 1)}),
                  std::nullopt);
        originals.insert(path, bytesOf(path));
    }
    const auto originalsIntact = [&] {
        for (auto it = originals.cbegin(); it != originals.cend(); ++it)
            if (bytesOf(it.key()) != it.value())
                return false;
        return true;
    };

    FolderRig rig(home, videos);

    auto scanned = awaitTask(rig.folders.scan(0, [](qint64) {}));
    ASSERT_TRUE(scanned && *scanned);
    ASSERT_EQ((*scanned)->size(), 3);

    // Each round runs the batch on by a random share of a video (from barely started to one and a
    // half), measured in progress rather than time, so that how fast the machine converts changes
    // nothing: the cut comes mid-conversion, during the check or the save, or between videos.
    const auto advanced = [](const ConversionEngine &engine) {
        double videos = engine.currentProgress();
        for (const QueueItem &item : engine.items())
            if (item.state != ItemState::waiting && item.state != ItemState::converting)
                videos += 1;
        return videos;
    };
    std::mt19937 random(20261219);
    std::uniform_real_distribution<double> share(0.05, 1.5);
    bool started = false;
    int interruptions = 0;
    for (int round = 0; round < 12; ++round) {
        auto engine = rig.makeEngine();
        if (!started) {
            engine->start(**scanned, ConversionSettings::defaults(), {});
            started = true;
        } else {
            engine->restore();
            ASSERT_TRUE(engine->batch()) << "the batch survives every interruption";
        }
        const double until = advanced(*engine) + share(random);
        ASSERT_TRUE(spinUntil(
            [&] { return engine->phase() == EnginePhase::finished() || advanced(*engine) >= until; }, 120))
            << "the batch moves on in round " << round;
        const bool finished = engine->phase() == EnginePhase::finished();
        EXPECT_TRUE(originalsIntact()) << "round " << round;
        if (finished)
            break;
        ++interruptions;
        if (round % 2 == 0) {
            engine->stopForQuit(); // a quit: the conversion is cancelled and waited for
            const auto saved = rig.store.load();
            ASSERT_TRUE(saved);
            for (const QueueItem &item : saved->items)
                EXPECT_NE(item.state, ItemState::converting) << "round " << round;
        }
        engine.reset(); // on odd rounds a crash: nothing saved beyond what was already written
        // Whatever the dropped conversion still does on its own threads ends by itself.
        spinUntil([] { return false; }, 0.3);
        EXPECT_TRUE(originalsIntact()) << "round " << round;
    }

    EXPECT_GE(interruptions, 3) << "the batch should have been interrupted several times";

    // Resume to the end.
    auto engine = rig.makeEngine();
    engine->restore();
    ASSERT_TRUE(spinUntil([&] { return engine->phase() == EnginePhase::finished(); }, 120));
    EXPECT_TRUE(originalsIntact());
    for (const QueueItem &item : engine->items()) {
        ASSERT_EQ(item.state, ItemState::done) << qPrintable(item.reason.value_or(QString()));
        const QString output = item.outputRef->asFile()->path;
        EXPECT_EQ(VideoProbe::probeSync(output)->videoCodec, QStringLiteral("hvc1")) << qPrintable(output);
        EXPECT_EQ(QFileInfo(output).size(), *item.outputBytes);
    }

    // Only now do originals go, each to the Trash.
    auto cleared = awaitTask(engine->clearOriginals());
    ASSERT_EQ(cleared, 3);
    const QString trash = home.trashFiles() + QLatin1Char('/');
    for (auto it = originals.cbegin(); it != originals.cend(); ++it)
        EXPECT_EQ(bytesOf(trash + QFileInfo(it.key()).fileName()), it.value());
}
