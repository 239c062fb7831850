/*
 * Checks how a folder source tidies its path, compares and goes to and from JSON, and how a
 * bookmark ties it to one actual folder. The first tests work on values alone, while those of
 * BookmarkTest make real folders and then move or replace them. Two readers are compared:
 * decodeList refuses a whole list for one bad entry, and savedList drops just that entry. The last
 * test hands sources to a library, where a resolving bookmark decides which folders are held as
 * accessed but not which are scanned.
 */
#include "FolderLibrary/FolderSource.h"
#include "FolderTestSupport.h"

#include "Bookmarks/Bookmark.h"

using namespace kbl;
using kbl::testing::FolderTest;

namespace {

QByteArray encoded(const QList<FolderSource> &folders)
{
    // The fallback isn't valid JSON, so a failed encoding shows up as a plain mismatch in the
    // comparison.
    return FolderSource::encodeList(folders).value_or("(not encodable)");
}

TEST(FolderSource, StandardizedPaths)
{
    // The tidying is done on the text: doubled slashes, "." and a trailing slash go, ".." takes
    // away the part before it, and at the root ".." has no effect.
    const struct {
        const char *given;
        const char *path;
    } cases[] = {
        {"/Users/me/Movies", "/Users/me/Movies"},
        {"/Users/me/./Movies/", "/Users/me/Movies"},
        {"/Users/me/Pictures/../Movies", "/Users/me/Movies"},
        {"/Users//me///Movies", "/Users/me/Movies"},
        {"/..", "/"},
        {"/../Movies", "/Movies"},
        {"/", "/"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FolderSource::make(QString::fromUtf8(c.given)).path, QString::fromUtf8(c.path)) << c.given;

    // Two spellings of one folder are one folder.
    EXPECT_EQ(FolderSource::make(QStringLiteral("/a/b/../c")).id(), FolderSource::make(QStringLiteral("/a/./c")).id());
    // A file URL gets the same tidying as a path, including its trailing slash.
    EXPECT_EQ(FolderSource::make(QUrl(QStringLiteral("file:///a/./c/"))).path, QStringLiteral("/a/c"));
}

TEST(FolderSource, DerivedValues)
{
    const FolderSource movies{QStringLiteral("/Users/me/Movies"), std::nullopt};
    EXPECT_EQ(movies.name(), QStringLiteral("Movies"));
    EXPECT_EQ(movies.id(), QStringLiteral("/Users/me/Movies"));
    // The path carries no trailing slash, but the URL does, marking it as a folder.
    EXPECT_EQ(movies.url(), QUrl(QStringLiteral("file:///Users/me/Movies/")));
    // The root has no last part to take a name from, so its name is the slash itself.
    EXPECT_EQ(FolderSource({QStringLiteral("/"), std::nullopt}).name(), QStringLiteral("/"));
}

TEST(FolderSource, EqualityAndHashTakeTheBookmark)
{
    const QString p = QStringLiteral("/v");
    const FolderSource none{p, std::nullopt};
    const FolderSource empty{p, QByteArray()};
    const FolderSource some{p, QByteArray("x")};
    EXPECT_EQ(none, (FolderSource{p, std::nullopt}));
    EXPECT_NE(none, empty); // absent is not the same as present and empty
    EXPECT_NE(empty, some);
    EXPECT_NE(qHash(none), qHash(empty));
    EXPECT_EQ(qHash(some), qHash(FolderSource{p, QByteArray("x")}));
    // Four values go in and the repeated one is merged, which leaves three.
    EXPECT_EQ(QSet<FolderSource>({none, empty, some, none}).size(), 3);
}

TEST(FolderSource, StoredForm)
{
    // The stored text escapes slashes, and an absent bookmark leaves its key out instead of
    // writing null.
    EXPECT_EQ(encoded({{QStringLiteral("/Users/me/Movies"), std::nullopt}}), R"([{"path":"\/Users\/me\/Movies"}])");
    // The bookmark is stored as padded Base64, so the bytes 1, 2, 3, 4 become AQIDBA==. Keys stand
    // in alphabetical order, bookmark before path.
    EXPECT_EQ(encoded({{QStringLiteral("/a"), QByteArray("\x01\x02\x03\x04", 4)}, {QStringLiteral("/b"), std::nullopt}}),
              R"([{"bookmark":"AQIDBA==","path":"\/a"},{"path":"\/b"}])");
    EXPECT_EQ(encoded({}), "[]");

    const QList<FolderSource> list{{QStringLiteral("/a"), QByteArray("bm")}, {QStringLiteral("/b c"), std::nullopt}};
    const auto back = FolderSource::decodeList(encoded(list));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, list);
}

TEST(FolderSource, Reading)
{
    // A null bookmark reads as absent and unknown keys are ignored, but a path is required and
    // must be a string. AQI= gives the bytes 1 and 2, while the same text without its padding
    // fails the whole list.
    const struct {
        const char *json;
        std::optional<FolderSource> result; // none: the list does not decode
    } cases[] = {
        {R"([{"path":"\/a"}])", FolderSource{"/a", std::nullopt}},
        {R"([{"path":"/a","bookmark":null}])", FolderSource{"/a", std::nullopt}},
        {R"([{"path":"/a","bookmark":"AQI=","extra":[1,2]}])", FolderSource{"/a", QByteArray("\x01\x02")}},
        {R"([{"bookmark":"AQI="}])", std::nullopt},
        {R"([{"path":null}])", std::nullopt},
        {R"([{"path":7}])", std::nullopt},
        {R"([{"path":"/a","bookmark":"AQI"}])", std::nullopt},  // unpadded
        {R"([{"path":"/a","bookmark":"A*I="}])", std::nullopt}, // not Base64
        {R"([{"path":"/a","bookmark":5}])", std::nullopt},
        {R"({"path":"/a"})", std::nullopt},
        {R"(["/a"])", std::nullopt},
    };
    for (const auto &c : cases) {
        const auto list = FolderSource::decodeList(QByteArray(c.json));
        if (!c.result) {
            EXPECT_FALSE(list) << c.json;
            continue;
        }
        ASSERT_TRUE(list) << c.json;
        EXPECT_EQ(*list, QList<FolderSource>{*c.result}) << c.json;
    }
}

// A bad entry costs only itself.
TEST(FolderSource, SavedListKeepsEveryEntryThatReads)
{
    const struct {
        // No value stands for a list that was never saved, which reads as empty, just like text
        // that isn't a JSON array.
        std::optional<QByteArray> json;
        QStringList paths;
    } cases[] = {
        {std::nullopt, {}},
        {QByteArray("not json"), {}},
        {QByteArray(R"({"path":"/a"})"), {}},
        {QByteArray(R"([{"path":"/a"},{"path":"/b"}])"), {"/a", "/b"}},
        {QByteArray(R"([{"path":"/a"},{"name":"b"},7,{"path":"/c","bookmark":"A*I="},{"path":"/d","bookmark":"AQI="}])"),
         {"/a", "/d"}},
    };
    for (const auto &c : cases) {
        QStringList paths;
        for (const FolderSource &folder : FolderSource::savedList(c.json))
            paths.append(folder.path);
        EXPECT_EQ(paths, c.paths) << c.json.value_or("(none)").constData();
    }
    // The entry that survives keeps its decoded bookmark too, not just its path.
    EXPECT_EQ(FolderSource::savedList(QByteArray(R"([{"bookmark":"AQI="},{"path":"/d","bookmark":"AQI="}])")),
              (QList<FolderSource>{{QStringLiteral("/d"), QByteArray("\x01\x02")}}));
}

class BookmarkTest : public FolderTest {};

TEST_F(BookmarkTest, ResolvesOnlyTheSameFolder)
{
    const QString movies = folder(QStringLiteral("Movies"));
    const auto bookmark = bookmarks::make(movies);
    ASSERT_TRUE(bookmark);
    EXPECT_EQ(bookmarks::resolve(*bookmark), movies);
    // Making a source from an existing folder also makes its bookmark, and the bytes are the same
    // each time.
    EXPECT_EQ(FolderSource::make(movies).bookmark, bookmark);

    // Another folder now at that path is not the bookmarked one.
    ASSERT_TRUE(QDir().rename(movies, path(QStringLiteral("Moved"))));
    EXPECT_FALSE(bookmarks::resolve(*bookmark));
    // The first folder still exists as Moved, so the new one at the old path is certain to have
    // another identity on disk.
    folder(QStringLiteral("Movies"));
    EXPECT_FALSE(bookmarks::resolve(*bookmark));

    EXPECT_FALSE(bookmarks::make(path(QStringLiteral("missing"))));
    // A missing folder still gives a source, just one without a bookmark.
    EXPECT_FALSE(FolderSource::make(path(QStringLiteral("missing"))).bookmark);
    // Covers data that is empty, too short or of the wrong form, and a real bookmark cut off after
    // 24 bytes.
    for (const QByteArray &junk : {QByteArray(), QByteArray("KBLBMK01"), QByteArray(40, 'x'), bookmark->left(24)})
        EXPECT_FALSE(bookmarks::resolve(junk)) << junk.toHex().toStdString();
}

TEST_F(BookmarkTest, LibraryHoldsAccessToResolvedFoldersOnly)
{
    const QString a = folder(QStringLiteral("A"));
    const QString b = folder(QStringLiteral("B"));
    const QString c = folder(QStringLiteral("C"));
    const FolderSource sourceA = FolderSource::make(a);
    const FolderSource sourceB = FolderSource::make(b);
    const FolderSource sourceC{c, std::nullopt};

    // B's bookmark stops resolving (its folder is replaced), but B is still walked by its path.
    ASSERT_TRUE(QDir().rename(b, path(QStringLiteral("B-old"))));
    // Writing the clip makes B again as a new folder, while the bookmarked one lives on as B-old.
    file(QStringLiteral("B/clip.mov"));

    // The probe accepts any file as a video, so the noise written above counts as a clip.
    auto lib = library({sourceA, sourceB, sourceC}, {}, [](const QString &) { return ProbeResult(VideoFacts{}); });
    // B has a bookmark that no longer resolves and C has none, so just A is held.
    EXPECT_EQ(lib->accessedFolders(), QStringList{a});
    EXPECT_EQ(lib->currentFolders(), (QList<FolderSource>{sourceA, sourceB, sourceC}));
    const auto items = lib->scanSync(0, {});
    ASSERT_EQ(items.size(), 1);
    // A and C are empty, so the single item shows that B was scanned by its path.
    EXPECT_EQ(items.first().ref, SourceRef::file(b + QStringLiteral("/clip.mov")));

    const FolderSource newC = FolderSource::make(c);
    // Replaces the whole list: access to A is given up, and C is now held because its new source
    // has a bookmark.
    lib->setFolders({newC});
    EXPECT_EQ(lib->accessedFolders(), QStringList{c});
    EXPECT_EQ(lib->currentFolders(), QList<FolderSource>{newC});
}

} // namespace
