// The photo store's questions put to the person through the window: clearing photo-library
// originals asks whether the store may delete them, one question at a time, and a question nobody
// can answer any more is a no.

#include "../fixtures/MediaFixtures.h"
#include "ShellRig.h"

#include <QCoro/QCoroTask>
#include <QSignalSpy>
#include <QWindow>
#include <gtest/gtest.h>

using namespace kbl;
using namespace kbl::shell;
using namespace kbl::testing;

namespace {

// A finished batch over two photo-library videos, both converted into new videos of the library,
// in a store whose owner made them, with the window showing.
class StoreQuestionRig : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString clip = rig.home.path(QStringLiteral("clip.mp4"));
        ASSERT_FALSE(fixtures::makeClip(clip, fixtures::ClipSpec()));
        QList<QueueItem> items;
        for (const QString &name : {QStringLiteral("IMG_0001.MOV"), QStringLiteral("IMG_0002.MOV")}) {
            QueueItem item;
            item.sourceRef = SourceRef::photos(add(clip, name));
            item.id = item.sourceRef.key();
            item.fileName = name;
            item.title = name;
            item.sourceBytes = 300'000'000;
            item.state = ItemState::done;
            item.outputRef = OutputRef::photos(add(clip, name));
            item.outputBytes = 100'000'000;
            originals << item.sourceRef.asPhotos()->localIdentifier;
            items << item;
        }
        ASSERT_TRUE(owner.setAuthorization(photos::AuthorizationStatus::authorized));
        QueueFile batch(ConversionSettings::defaults(), items);
        batch.finishedAt = batch.startedAt;
        QueueStore(rig.state()).save(batch);

        window.resize(400, 300);
        window.show();
        rig.make({QStringLiteral("-KBLSkipIntro")});
        rig.setup->setWindow(&window);
        rig.launch();
        ASSERT_EQ(rig.engine().phase(), EnginePhase::finished());
        ASSERT_EQ(rig.engine().unclearedCount(), 2);
    }

    QString add(const QString &clip, const QString &name)
    {
        QString id;
        const auto error = QCoro::waitFor(owner.performChanges([&](photos::ChangeRequests &changes) {
            photos::AssetCreationRequest &request = changes.creationRequestForAsset();
            photos::ResourceOptions options;
            options.originalFilename = name;
            EXPECT_TRUE(request.addResource(photos::ResourceType::video, clip, options));
            id = request.placeholderForCreatedAsset().value_or(QString());
        }));
        EXPECT_FALSE(error);
        return id;
    }

    // The done screen's "Clear" button, run until the clearing ends.
    void clear()
    {
        rig.model().requestClearOriginalsWithConfirm();
        ASSERT_TRUE(rig.runUntil([&] { return !rig.engine().isClearing(); }));
    }

    QStringList deleted() const
    {
        QStringList ids;
        for (const photos::Asset &asset : owner.deletedAssets())
            ids << asset.localIdentifier;
        ids.sort();
        return ids;
    }

    ShellRig rig;
    photos::PhotoStore owner{rig.home.path(QStringLiteral("Photos.kblphotos")),
                             photos::PhotoStore::Options{photos::Client::owner, {}}};
    QStringList originals;
    QWindow window;
};

// Runs a change of the store that deletes `ids`; `outcome` holds its result once it ends.
QCoro::Task<> deleting(photos::PhotoStore &store, QStringList ids,
                       std::optional<std::optional<photos::PhotosError>> &outcome)
{
    const QList<photos::Asset> assets = store.fetchAssets(ids);
    auto change = store.performChanges([assets](photos::ChangeRequests &changes) { changes.deleteAssets(assets); });
    outcome = co_await std::move(change);
}

QCoro::Task<> requesting(photos::PhotoStore &store, std::optional<photos::AuthorizationStatus> &outcome)
{
    auto request = store.requestAuthorization();
    outcome = co_await std::move(request);
}

bool declined(const std::optional<std::optional<photos::PhotosError>> &outcome)
{
    return outcome && *outcome && (*outcome)->code == photos::ErrorCode::userDeclined;
}

// What happens to the question the store asks.
enum class Then { allow, refuse, closeTheWindow };

struct Answering {
    const char *name;
    bool windowShows;
    Then then;
    int asked;
    int uncleared;
};

void PrintTo(const Answering &answering, std::ostream *out) { *out << answering.name; }

class StoreQuestion : public StoreQuestionRig, public ::testing::WithParamInterface<Answering> {};

} // namespace

// The store asks how many videos it may delete; the person's answer decides, and an answer
// nobody gave (the window closed meanwhile, or none shows) is a no that leaves the batch ready
// to clear again.
TEST_P(StoreQuestion, ClearingPhotoLibraryOriginalsAsksThroughTheWindow)
{
    const Answering &c = GetParam();
    if (!c.windowShows)
        window.hide();
    QSignalSpy asked(rig.setup.get(), &DesktopSetup::photosDeletionRequested);
    QSignalSpy withdrawn(rig.setup.get(), &DesktopSetup::photosQuestionWithdrawn);
    QObject::connect(rig.setup.get(), &DesktopSetup::photosDeletionRequested, rig.setup.get(), [&] {
        if (c.then == Then::closeTheWindow)
            window.close();
        else
            rig.setup->answerPhotosDeletion(c.then == Then::allow);
    }, Qt::QueuedConnection);

    clear();
    ASSERT_EQ(asked.count(), c.asked);
    if (c.asked) {
        EXPECT_EQ(asked.first().first().toInt(), 2);
    }
    EXPECT_EQ(withdrawn.count(), c.then == Then::closeTheWindow ? 1 : 0);
    EXPECT_EQ(rig.engine().unclearedCount(), c.uncleared);
    EXPECT_FALSE(rig.engine().lastClearError()) << rig.engine().lastClearError()->toStdString();
    QStringList expected = c.uncleared ? QStringList() : originals;
    expected.sort();
    EXPECT_EQ(deleted(), expected);
    for (const QueueItem &item : rig.engine().items())
        EXPECT_EQ(item.state, c.uncleared ? ItemState::done : ItemState::cleared) << item.fileName.toStdString();

    // An answer that comes too late changes nothing; with the window back, the next clear asks again.
    rig.setup->answerPhotosDeletion(true);
    QTest::qWait(100);
    EXPECT_EQ(rig.engine().unclearedCount(), c.uncleared);
    if (c.uncleared) {
        window.show();
        QObject::disconnect(rig.setup.get(), &DesktopSetup::photosDeletionRequested, rig.setup.get(), nullptr);
        QObject::connect(rig.setup.get(), &DesktopSetup::photosDeletionRequested, rig.setup.get(),
                         [&] { rig.setup->answerPhotosDeletion(true); }, Qt::QueuedConnection);
        clear();
        EXPECT_EQ(asked.count(), c.asked + 1);
        EXPECT_EQ(rig.engine().unclearedCount(), 0);
        EXPECT_EQ(deleted().size(), 2);
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, StoreQuestion,
                         ::testing::Values(Answering{"Delete", true, Then::allow, 1, 0},
                                           Answering{"DontAllow", true, Then::refuse, 1, 2},
                                           Answering{"TheWindowClosesWhileItAsks", true, Then::closeTheWindow, 1, 2},
                                           Answering{"NoWindowShows", false, Then::allow, 0, 2}),
                         [](const auto &info) { return std::string(info.param.name); });

// One question at a time: while one is open, another deletion is refused and undecided access
// stays undecided, neither of them asked. Quitting, or the composition root going, answers the
// open question no.
TEST_F(StoreQuestionRig, OneQuestionAtATimeAndNoneLeftOpen)
{
    QSignalSpy asked(rig.setup.get(), &DesktopSetup::photosDeletionRequested);
    QSignalSpy accessAsked(rig.setup.get(), &DesktopSetup::photosPromptRequested);
    rig.model().requestClearOriginalsWithConfirm();
    ASSERT_TRUE(rig.runUntil([&] { return asked.count() == 1; }));

    std::optional<std::optional<photos::PhotosError>> second;
    deleting(*rig.photos, {originals.first()}, second);
    ASSERT_TRUE(rig.runUntil([&] { return second.has_value(); }));
    EXPECT_TRUE(declined(second));
    ASSERT_TRUE(rig.photos->setAuthorization(photos::AuthorizationStatus::notDetermined));
    std::optional<photos::AuthorizationStatus> access;
    requesting(*rig.photos, access);
    ASSERT_TRUE(rig.runUntil([&] { return access.has_value(); }));
    EXPECT_EQ(access, photos::AuthorizationStatus::notDetermined);
    EXPECT_EQ(asked.count(), 1);
    EXPECT_EQ(accessAsked.count(), 0);
    ASSERT_TRUE(rig.photos->setAuthorization(photos::AuthorizationStatus::authorized));

    // Quitting answers the clearing's question.
    QSignalSpy withdrawn(rig.setup.get(), &DesktopSetup::photosQuestionWithdrawn);
    rig.setup->stopForQuit();
    EXPECT_EQ(withdrawn.count(), 1);
    ASSERT_TRUE(rig.runUntil([&] { return !rig.engine().isClearing(); }));
    EXPECT_EQ(rig.engine().unclearedCount(), 2);
    EXPECT_TRUE(deleted().isEmpty());

    // So does the composition root going while the store asks.
    std::optional<std::optional<photos::PhotosError>> last;
    deleting(*rig.photos, originals, last);
    ASSERT_TRUE(rig.runUntil([&] { return asked.count() == 2; }));
    rig.setup.reset();
    ASSERT_TRUE(QTest::qWaitFor([&] { return last.has_value(); }));
    EXPECT_TRUE(declined(last));
    EXPECT_TRUE(deleted().isEmpty());
}
