// The shell's launch arguments: whole elements, first occurrence, values as written.

#include "Setup/LaunchArguments.h"

#include <gtest/gtest.h>

using namespace kbl;
using namespace kbl::shell;

namespace {

// Puts an executable path ahead of the list, so the case's own arguments start at index 1, and
// fixes the current folder at /home/ann/work, which is what relative values are resolved against
// in the expectations below.
LaunchArguments read(std::initializer_list<const char *> list)
{
    QStringList arguments{QStringLiteral("/usr/bin/kobalin")};
    for (const char *a : list)
        arguments.append(QString::fromUtf8(a));
    return LaunchArguments::read(arguments, QStringLiteral("/home/ann/work"));
}

// Flattens the result for comparison. Absent folders and a present but empty list both come out as
// an empty list, so a test that must tell them apart has to look at the optional itself.
QStringList paths(const std::optional<QList<FolderSource>> &folders)
{
    QStringList out;
    if (folders)
        for (const FolderSource &f : *folders) {
            // A folder named on the command line carries no bookmark. The check does not stop the
            // helper, so the paths are still collected when it fails.
            EXPECT_FALSE(f.bookmark);
            out.append(f.path);
        }
    return out;
}

} // namespace

TEST(ShellLaunchArguments, FlagsAreWholeElements)
{
    // With nothing given, the optional values stay unset instead of taking a zero or an empty
    // string, so "not given" remains distinct from any value.
    const LaunchArguments none = read({});
    EXPECT_FALSE(none.demo || none.noPhotos || none.skipIntro || none.phone);
    EXPECT_EQ(none.minBytes, std::nullopt);
    EXPECT_EQ(none.stateFolder, std::nullopt);
    EXPECT_EQ(none.folders, std::nullopt);

    const LaunchArguments all = read({"-KBLDemo", "-KBLNoPhotos", "-KBLSkipIntro", "-KBLPhone"});
    EXPECT_TRUE(all.demo && all.noPhotos && all.skipIntro && all.phone);

    // Each element misses a flag by one detail: an attached value, a second dash, lower case, or a
    // leading character.
    const LaunchArguments embedded = read({"-KBLDemo=1", "--KBLPhone", "-kbldemo", "x-KBLNoPhotos"});
    EXPECT_FALSE(embedded.demo || embedded.phone || embedded.noPhotos);

    // The executable's own path is an element like any other.
    EXPECT_TRUE(LaunchArguments::read({QStringLiteral("-KBLDemo")}, QStringLiteral("/")).demo);
}

// The whole value must parse: the largest qint64 is accepted, and one more gives no floor instead
// of being clamped. The first occurrence decides even when its value is bad, so "x" followed by a
// later 8 yields nothing.
TEST(ShellLaunchArguments, TheScanFloorTakesOnlyASignAndDigits)
{
    struct Case {
        std::initializer_list<const char *> arguments;
        std::optional<qint64> floor;
    };
    const std::vector<Case> cases{
        {{"-KBLMinBytes", "5000000"}, 5'000'000},
        {{"-KBLMinBytes", "+12"}, 12},
        {{"-KBLMinBytes", "-3"}, -3},
        {{"-KBLMinBytes", "9223372036854775807"}, std::numeric_limits<qint64>::max()},
        {{"-KBLMinBytes", "9223372036854775808"}, std::nullopt},
        {{"-KBLMinBytes", "5e6"}, std::nullopt},
        {{"-KBLMinBytes", "5MB"}, std::nullopt},
        {{"-KBLMinBytes", " 5"}, std::nullopt},
        {{"-KBLMinBytes", ""}, std::nullopt},
        {{"-KBLMinBytes"}, std::nullopt},
        {{"-KBLMinBytes", "7", "-KBLMinBytes", "8"}, 7},
        {{"-KBLMinBytes", "x", "-KBLMinBytes", "8"}, std::nullopt},
    };
    for (const Case &c : cases) {
        const LaunchArguments a = read(c.arguments);
        // Dropping element 0 leaves only the case's own arguments in the failure message.
        EXPECT_EQ(a.minBytes, c.floor) << QStringList(a.raw.mid(1)).join(u' ').toStdString();
    }
}

TEST(ShellLaunchArguments, TheStateFolderIsTheFirstValueAgainstTheCurrentFolder)
{
    EXPECT_EQ(read({"-KBLState", "/tmp/one", "-KBLState", "/tmp/two"}).stateFolder, QStringLiteral("/tmp/one"));
    EXPECT_EQ(read({"-KBLState", "state"}).stateFolder, QStringLiteral("/home/ann/work/state"));
    // The element after the name is taken as the value even when it looks like a flag, so it
    // resolves like any relative folder.
    EXPECT_EQ(read({"-KBLState", "-KBLDemo"}).stateFolder, QStringLiteral("/home/ann/work/-KBLDemo"));
    EXPECT_TRUE(read({"-KBLState", "-KBLDemo"}).demo); // the value is also an element of its own
    EXPECT_EQ(read({"-KBLState"}).stateFolder, std::nullopt);
}

// "/a/b::./c d:" splits into "/a/b", "", "./c d" and ""; the two empty pieces are dropped. The
// relative piece stays as written, unlike the state folder, which is made absolute.
TEST(ShellLaunchArguments, FoldersSplitAtColonsWithoutEmptyPieces)
{
    EXPECT_EQ(paths(read({"-KBLFolders", "/a/b::./c d:"}).folders),
              (QStringList{QStringLiteral("/a/b"), QStringLiteral("./c d")}));
    // A lone colon gives a list that is present but empty, while a missing value gives no list at
    // all.
    const LaunchArguments lone = read({"-KBLFolders", ":"});
    ASSERT_TRUE(lone.folders);
    EXPECT_TRUE(lone.folders->isEmpty());
    EXPECT_EQ(read({"-KBLFolders"}).folders, std::nullopt);
    EXPECT_EQ(paths(read({"-KBLFolders", "/x", "-KBLFolders", "/y"}).folders), QStringList{QStringLiteral("/x")});
}

// Every rejected value falls back to 956, the same height as when nothing is given. Unlike the
// scan floor, an exponent is accepted, so "7e2" is 700, but "1e400" is beyond a double and is
// refused. Zero and negatives fail at the low end; 32767 passes and 32768 does not.
TEST(ShellLaunchArguments, PhoneHeightTakesOnlyAFiniteHeightInItsRange)
{
    struct Case {
        std::initializer_list<const char *> arguments;
        double height;
    };
    const Case cases[] = {
        {{}, 956},
        {{"-KBLPhoneHeight", "800"}, 800},
        {{"-KBLPhoneHeight", "812.5"}, 812.5},
        {{"-KBLPhoneHeight", "7e2"}, 700},
        {{"-KBLPhoneHeight", "32767"}, 32767},
        {{"-KBLPhoneHeight", "700", "-KBLPhoneHeight", "600"}, 700}, // the first counts
        {{"-KBLPhoneHeight"}, 956},                                   // no value
        {{"-KBLPhone", "-KBLPhoneHeight"}, 956},
        {{"-KBLPhoneHeight", "tall"}, 956},
        {{"-KBLPhoneHeight", "800pt"}, 956},
        {{"-KBLPhoneHeight", " 800"}, 956},
        {{"-KBLPhoneHeight", ""}, 956},
        {{"-KBLPhoneHeight", "-KBLPhone"}, 956}, // the value is taken as written, and is no number
        {{"-KBLPhoneHeight", "inf"}, 956},
        {{"-KBLPhoneHeight", "nan"}, 956},
        {{"-KBLPhoneHeight", "1e400"}, 956},
        {{"-KBLPhoneHeight", "0"}, 956},
        {{"-KBLPhoneHeight", "-800"}, 956},
        {{"-KBLPhoneHeight", "32768"}, 956},
    };
    for (const Case &c : cases) {
        const LaunchArguments arguments = read(c.arguments);
        // Exact comparison works here because each expected height, 812.5 included, is exactly
        // representable as a double.
        EXPECT_EQ(arguments.phoneHeight, c.height) << arguments.raw.join(u' ').toStdString();
    }
}

// The home must match up to a slash or the end of the path, so "/home/ann" shortens
// "/home/ann/Movies" but leaves "/home/anna/Movies" alone. An empty home leaves the path as it is.
TEST(ShellLaunchArguments, HomeBecomesATildeOnlyAsTheLeadingFolder)
{
    struct Case {
        const char *path;
        const char *home;
        const char *shown;
    };
    const Case cases[] = {
        {"/home/ann/Movies", "/home/ann", "~/Movies"},
        {"/home/ann", "/home/ann", "~"},
        {"/home/ann/", "/home/ann", "~/"},
        {"/home/ann/Movies", "/home/ann/", "~/Movies"},         // a home written with its slash
        {"/home/anna/Movies", "/home/ann", "/home/anna/Movies"}, // another name that starts alike
        {"/home/ann.old", "/home/ann", "/home/ann.old"},
        {"/srv/home/ann/Movies", "/home/ann", "/srv/home/ann/Movies"}, // not at the start
        {"/media/disk/Videos", "/home/ann", "/media/disk/Videos"},
        {"/home/ann/x/home/ann", "/home/ann", "~/x/home/ann"}, // only the leading one
        {"/Movies", "/", "/Movies"},                           // a root home shortens nothing
        {"/home/ann/Movies", "", "/home/ann/Movies"},
    };
    // The message names both inputs because several cases share the same path and differ only in
    // the home.
    for (const Case &c : cases)
        EXPECT_EQ(shortenedHome(QString::fromUtf8(c.path), QString::fromUtf8(c.home)), QString::fromUtf8(c.shown))
            << c.path << " with home " << c.home;
}
