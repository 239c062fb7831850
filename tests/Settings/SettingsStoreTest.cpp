/*
 * Runs the settings stores against real files in a temporary folder and reads them back through a
 * second store, so that what counts is what reached the disk. A value is saved under its key
 * together with its type, and the typed getters answer only for that type. A change is written at
 * once, into a file private to the user. Damaged entries are skipped one by one, while a file that
 * can't be read as a whole is moved aside before it is replaced.
 */
#include "Settings/SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <limits>
#include <sys/stat.h>

using namespace kbl::settings;

namespace {

// A file that can't be opened gives the same empty result as an empty file, so tests that care
// check for existence separately.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

int mode(const QString &path)
{
    struct stat st {};
    // The mask drops the file type and keeps the permission and special bits. A failed call gives
    // -1, which no real mode can equal.
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

void writeAll(const QString &path, const QByteArray &bytes)
{
    // The temporary root starts without the config folder, and opening a file doesn't create its
    // parents. The ASSERT below leaves this helper only, not the test that called it.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

struct Typed {
    const char *name;
    Value value;
};

class SettingsFileTest : public ::testing::Test {
protected:
    QTemporaryDir root;
    // Built from root, which must therefore be declared first. GoogleTest makes a new fixture for
    // each test, so no files carry over.
    QString folder = root.path() + QStringLiteral("/config/Kobalin");
};

} // namespace

TEST_F(SettingsFileTest, EveryTypeComesBackAsItWasStored)
{
    // The length is given because the data starts with a zero byte, where a plain C string would
    // end. The 0xff isn't valid UTF-8, so the bytes can't pass through JSON as text.
    const QByteArray bytes("\x00\x01\xff/+=", 6);
    const std::vector<Typed> values{
        {"true", true},
        {"false", false},
        {"largest", std::numeric_limits<qint64>::max()},
        {"smallest", std::numeric_limits<qint64>::min()},
        {"whole double", 30.0}, // JSON alone would read this back as an integer
        {"fraction", 1.5},
        {"text", QStringLiteral("a/b \u00b7 \u2212\"x\"")},
        {"text that looks like a number", QStringLiteral("200")},
        {"data", bytes},
        {"empty data", QByteArray()},
    };
    {
        // The block destroys the writing store before the next one opens the same file.
        FileSettings store(QStringLiteral("standard"), folder);
        for (const Typed &t : values)
            store.setValue(QString::fromLatin1(t.name), t.value);
    }
    FileSettings reread(QStringLiteral("standard"), folder);
    for (const Typed &t : values) {
        SCOPED_TRACE(t.name);
        EXPECT_EQ(reread.value(QString::fromLatin1(t.name)), std::optional<Value>(t.value));
    }
    // The getters don't convert: 30.0 stays a double and isn't offered as an integer, and the text
    // "200" isn't parsed as a number.
    EXPECT_EQ(reread.number(QStringLiteral("whole double")), 30.0);
    EXPECT_EQ(reread.integer(QStringLiteral("whole double")), std::nullopt);
    EXPECT_EQ(reread.string(QStringLiteral("text that looks like a number")), QStringLiteral("200"));
    EXPECT_EQ(reread.integer(QStringLiteral("text that looks like a number")), std::nullopt);
    EXPECT_EQ(reread.data(QStringLiteral("data")), bytes);
    EXPECT_EQ(reread.boolean(QStringLiteral("data")), std::nullopt);
    EXPECT_EQ(reread.value(QStringLiteral("missing")), std::nullopt);
}

TEST_F(SettingsFileTest, TheFileIsPrivateAndNamesEachValuesType)
{
    FileSettings store(QStringLiteral("demo"), folder);
    EXPECT_EQ(store.path(), folder + QStringLiteral("/demo.json"));
    EXPECT_FALSE(QFile::exists(store.path())); // nothing is written before the first change

    store.setValue(QStringLiteral("limitBytes"), qint64(200'000'000));
    store.setValue(QStringLiteral("theme"), QStringLiteral("funky"));
    store.setValue(QStringLiteral("defaults"), QByteArray("{}"));
    store.setValue(QStringLiteral("seenPermission"), true);
    store.setValue(QStringLiteral("ratio"), 0.5);

    // The keys come out sorted, not in the order they were set, and the comparison is exact to the
    // byte. Each value is an object with one type tag; data is Base64, so the two bytes {} become
    // e30=.
    EXPECT_EQ(readAll(store.path()),
              QByteArray(R"({"defaults":{"data":"e30="},"limitBytes":{"integer":200000000},)"
                         R"("ratio":{"double":0.5},"seenPermission":{"bool":true},"theme":{"string":"funky"}})"));
    // The owner alone may read and write the file or enter the folder.
    EXPECT_EQ(mode(store.path()), 0600);
    EXPECT_EQ(mode(folder), 0700);

    store.remove(QStringLiteral("theme"));
    EXPECT_FALSE(readAll(store.path()).contains("theme"));
}

TEST_F(SettingsFileTest, EntriesThatDoNotReadAreLeftOut)
{
    const QString path = folder + QStringLiteral("/standard.json");
    // One good entry sits among seven bad ones to show that a bad entry costs only itself. Reading
    // is strict: 1.5 isn't cut to an integer, Base64 without its padding is refused, and an entry
    // with two tags is dropped even though each would read alone.
    writeAll(path, R"({"good":{"integer":5},)"
                   R"("fractionAsInteger":{"integer":1.5},)"
                   R"("textAsBool":{"bool":"yes"},)"
                   R"("unpadded":{"data":"e30"},)"
                   R"("notBase64":{"data":"****"},)"
                   R"("twoTags":{"integer":1,"string":"1"},)"
                   R"("unknownTag":{"date":"2025-01-01"},)"
                   R"("bare":5})");
    FileSettings store(QStringLiteral("standard"), folder);
    EXPECT_EQ(store.integer(QStringLiteral("good")), 5);
    for (const char *key : {"fractionAsInteger", "textAsBool", "unpadded", "notBase64", "twoTags", "unknownTag", "bare"}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(store.value(QString::fromLatin1(key)), std::nullopt);
    }
}

// Each unreadable file is kept under a name of its own: a later one never replaces an earlier one.
TEST_F(SettingsFileTest, AnUnreadableFileReadsAsEmptyAndIsKeptAsideAtTheFirstWrite)
{
    const QString path = folder + QStringLiteral("/standard.json");
    const std::vector<std::pair<QByteArray, QString>> cases{
        {QByteArray("{not json"), path + QStringLiteral(".unreadable")},
        {QByteArray("[1,2]"), path + QStringLiteral(".unreadable-2")},
        {QByteArray("\"text\""), path + QStringLiteral(".unreadable-3")},
    };
    // Each round puts a new unreadable file in the same place, so the name for the one set aside
    // moves on to -2 and -3. The second and third have brackets or quotes that close, but they
    // don't hold an object of keys.
    for (const auto &[content, aside] : cases) {
        SCOPED_TRACE(content.constData());
        writeAll(path, content);
        FileSettings store(QStringLiteral("standard"), folder);
        EXPECT_EQ(store.value(QStringLiteral("anything")), std::nullopt);
        EXPECT_EQ(readAll(path), content); // reading changes nothing

        store.setValue(QStringLiteral("theme"), QStringLiteral("minimal"));
        EXPECT_EQ(readAll(aside), content);
        // A new store reads the file again, which shows that the write took the place of the
        // unreadable content.
        EXPECT_EQ(FileSettings(QStringLiteral("standard"), folder).string(QStringLiteral("theme")),
                  QStringLiteral("minimal"));
    }
    EXPECT_EQ(readAll(path + QStringLiteral(".unreadable")), cases.front().first);
}

TEST_F(SettingsFileTest, NonFiniteNumbersAreNotStored)
{
    FileSettings file(QStringLiteral("standard"), folder);
    MemorySettings memory;
    // Both stores must keep the same rule, so that tests using the one in memory hold for the
    // file. JSON has no form for NaN or infinity; setting one leaves the earlier 2.0 in place and
    // doesn't remove the key.
    for (SettingsStore *store : std::initializer_list<SettingsStore *>{&file, &memory}) {
        store->setValue(QStringLiteral("x"), 2.0);
        store->setValue(QStringLiteral("x"), std::numeric_limits<double>::quiet_NaN());
        store->setValue(QStringLiteral("x"), std::numeric_limits<double>::infinity());
        EXPECT_EQ(store->number(QStringLiteral("x")), 2.0);
    }
    EXPECT_EQ(FileSettings(QStringLiteral("standard"), folder).number(QStringLiteral("x")), 2.0);
}

TEST_F(SettingsFileTest, UserDefaultsLiveInTheConfigFolderWithDemonstrationModeApart)
{
    // The variable is pointed at the temporary folder so that the test doesn't touch the settings
    // of whoever runs it. It belongs to the whole process, hence the copy to put back at the end.
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", (root.path() + QStringLiteral("/config")).toLocal8Bit());
    EXPECT_EQ(FileSettings::defaultDirectory(), folder);
    openUserDefaults(false)->setValue(QStringLiteral("theme"), QStringLiteral("funky"));
    openUserDefaults(true)->setValue(QStringLiteral("theme"), QStringLiteral("minimal"));
    EXPECT_EQ(openUserDefaults(false)->string(QStringLiteral("theme")), QStringLiteral("funky"));
    EXPECT_EQ(openUserDefaults(true)->string(QStringLiteral("theme")), QStringLiteral("minimal"));
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/standard.json")));
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("/demo.json")));
    // A null result means the variable wasn't set, which differs from set but empty, so it is
    // removed again in that case. The checks above are EXPECTs, which don't end the test, so a
    // failed one still gets here.
    if (saved.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", saved);
}
