// The sources panel's model: which quick-add folders it counts as listed, and how the composition
// root fills it and answers its requests.

#include "ShellRig.h"
#include "Shell/SourcesModel.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kbl;
using namespace kbl::testing;

namespace {

// A row with nothing but its path, which is all that hasFolder() needs here.
QVariantMap folder(const QString &path) { return {{QStringLiteral("path"), path}}; }

} // namespace

// The match is on the exact path: with movies at /home/ann/Videos, a listed /home/ann/Videos/2019
// does not count. A name absent from the standard folders, as downloads is here, counts as listed
// even with no rows.
TEST(SourcesModel, AStandardFolderIsListedByItsPathOrWhenTheDesktopHasNone)
{
    const QVariantMap standard{{QStringLiteral("movies"), QStringLiteral("/home/ann/Videos")},
                               {QStringLiteral("desktop"), QStringLiteral("/home/ann/Desktop")}};
    struct Case {
        const char *name;
        QVariantList folders;
        QString asked;
        bool listed;
    } cases[] = {
        {"its folder is listed", {folder("/home/ann/clips"), folder("/home/ann/Videos")}, QStringLiteral("movies"), true},
        {"another folder is", {folder("/home/ann/Desktop")}, QStringLiteral("movies"), false},
        {"a folder inside it is", {folder("/home/ann/Videos/2019")}, QStringLiteral("movies"), false},
        {"no folders", {}, QStringLiteral("desktop"), false},
        {"the desktop has none", {}, QStringLiteral("downloads"), true},
    };
    for (const Case &c : cases) {
        SourcesModel sources;
        sources.setStandardFolders(standard);
        sources.setFolders(c.folders);
        EXPECT_EQ(sources.hasFolder(c.asked), c.listed) << c.name;
    }
}

TEST(SourcesModel, TheSetupFillsItAndAnswersItsRequests)
{
    ShellRig rig;
    rig.standard.setValue(QStringLiteral("seenPermission"), true);
    const QString movies = rig.home.folder(QStringLiteral("Videos"));
    QTemporaryDir elsewhere;
    const QString outside = elsewhere.path();
    // Set before make(), as the setup is expected to report this path as the movies folder. The
    // variable belongs to the whole process, hence the unset at the end.
    qputenv("XDG_VIDEOS_DIR", movies.toUtf8());
    // One argument carries both folders, parted by a colon, and the rows keep that order.
    rig.make({QStringLiteral("-KBLFolders"), movies + QLatin1Char(':') + outside});
    rig.launch();
    SourcesModel &sources = *rig.setup->sources();

    EXPECT_FALSE(sources.demo());
    EXPECT_TRUE(sources.usePhotos());
    EXPECT_EQ(sources.standardFolders().value(QStringLiteral("movies")).toString(), movies);
    const QVariantList rows = sources.folders();
    ASSERT_EQ(rows.size(), 2);
    // A folder under the home is shown with a tilde in its place, while one outside it, as in the
    // second row, is shown by its full path.
    EXPECT_EQ(rows[0].toMap(), (QVariantMap{{QStringLiteral("path"), movies},
                                            {QStringLiteral("name"), QStringLiteral("Videos")},
                                            {QStringLiteral("shown"), QStringLiteral("~/Videos")}}));
    EXPECT_EQ(rows[1].toMap().value(QStringLiteral("shown")).toString(), outside);
    EXPECT_TRUE(sources.hasFolder(QStringLiteral("movies")));

    // The switch: saved and scanned, and the model follows.
    QSignalSpy scans(&rig.model(), &AppModel::scanStateChanged);
    sources.chooseUsePhotos(false);
    EXPECT_FALSE(rig.setup->usePhotos());
    EXPECT_FALSE(sources.usePhotos());
    EXPECT_EQ(rig.standard.boolean(QStringLiteral("usePhotos")), false);
    // The state may still be Done from the launch, so a change of state has to be seen as well
    // before Done means the new scan.
    EXPECT_TRUE(rig.runUntil([&] { return !scans.isEmpty() && rig.model().scanState() == AppModel::ScanState::Done; }));

    // Adding opens the chooser in the folder named; removing takes the row away.
    sources.addFolderWithPanel(QStringLiteral("movies"));
    // The fake only records the request. No answer is sent, so the list still has its two rows
    // when one is removed below.
    ASSERT_EQ(rig.chooser.asked.size(), 1);
    EXPECT_EQ(rig.chooser.asked.first().value(2), movies);
    sources.removeFolder(movies);
    ASSERT_EQ(sources.folders().size(), 1);
    EXPECT_EQ(sources.folders().first().toMap().value(QStringLiteral("path")).toString(), outside);
    EXPECT_FALSE(sources.hasFolder(QStringLiteral("movies")));
    qunsetenv("XDG_VIDEOS_DIR");
}
