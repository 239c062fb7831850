// One scan on its own: the count runs while the libraries answer, the videos come in one go at
// the end, and a failing library or a scan that is gone leaves the rest standing.

#include "AppModel/LibraryScan.h"
#include "ModelRig.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace kbl;
using namespace kbl::testing;

TEST(LibraryScan, TheVideosComeInOneGoWhenEveryLibraryHasAnswered)
{
    ScanLibrary first([](const SourceRef &) { return true; });
    ScanLibrary second([](const SourceRef &) { return true; });
    const VideoItem a = video(QStringLiteral("a.mov")), b = video(QStringLiteral("b.mov"));
    VideoItem again = a;
    again.title = QStringLiteral("a second record of a");
    first.result = QList<VideoItem>{a};
    second.result = QList<VideoItem>{again, b};
    first.gated = second.gated = true;

    LibraryScan scan;
    QStringList heard;
    for (auto [signal, name] : std::initializer_list<std::pair<void (LibraryScan::*)(), const char *>>{
             {&LibraryScan::stateChanged, "state"},
             {&LibraryScan::foundChanged, "found"},
             {&LibraryScan::itemsChanged, "items"},
             {&LibraryScan::scannedFloorChanged, "floor"}})
        QObject::connect(&scan, signal, [&heard, name] { heard.append(QString::fromLatin1(name)); });

    scan.start();
    EXPECT_EQ(scan.state(), LibraryScan::State::Scanning);
    bool done = false;
    finishInto(scan.collect({&first, &second}, 40'000'000), done);
    EXPECT_EQ(first.floors, QList<qint64>{40'000'000});
    first.report(5); // a running count, delivered on the main thread
    QCoreApplication::processEvents();
    EXPECT_EQ(scan.found(), 5);

    ASSERT_TRUE(first.finish());
    second.report(2); // counted after the first library's one video
    QCoreApplication::processEvents();
    EXPECT_EQ(scan.found(), 3);
    EXPECT_TRUE(scan.items().isEmpty());
    EXPECT_EQ(heard, QStringList({"state", "found", "found"}));

    ASSERT_TRUE(second.finish());
    EXPECT_TRUE(done);
    EXPECT_EQ(scan.items(), QList<VideoItem>({a, b})); // the first record of a key wins
    EXPECT_EQ(scan.found(), 2);
    EXPECT_EQ(scan.scannedFloor(), 40'000'000);
    EXPECT_EQ(scan.state(), LibraryScan::State::Done);
    EXPECT_EQ(heard, QStringList({"state", "found", "found", "items", "found", "floor", "state"}));
}

TEST(LibraryScan, AFailingLibraryLeavesItsMessageAndAGoneScanIsLeftAlone)
{
    ScanLibrary failing([](const SourceRef &) { return true; });
    ScanLibrary working([](const SourceRef &) { return true; });
    failing.result = LibraryError::notAllowed();
    working.result = QList<VideoItem>{video(QStringLiteral("a.mov"))};
    LibraryScan scan;
    scan.start();
    bool done = false;
    finishInto(scan.collect({&failing, &working}, 1), done);
    EXPECT_TRUE(done);
    ASSERT_TRUE(scan.error());
    EXPECT_EQ(*scan.error(), LibraryError::notAllowed().errorDescription());
    EXPECT_EQ(scan.items().size(), 1);
    scan.start(); // the next scan starts without the message
    EXPECT_FALSE(scan.error());

    auto gone = std::make_unique<LibraryScan>();
    working.gated = true;
    gone->start();
    done = false;
    finishInto(gone->collect({&working}, 1), done);
    const auto report = working.report;
    gone.reset();
    report(7);
    QCoreApplication::processEvents(); // a count for no scan is dropped
    ASSERT_TRUE(working.finish());
    EXPECT_TRUE(done);
}
