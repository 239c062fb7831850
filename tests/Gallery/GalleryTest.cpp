/*
 * Runs the gallery program as a separate process and checks its argument handling, the index it
 * writes and the pixels of its pictures. Each test that renders gives every run a fresh temporary
 * folder, then reads index.txt from there or opens a picture by its known name. The helpers report
 * failure through values, such as exit code -1 or an empty list, rather than through assertions,
 * so the tests check the exit code before they look at the output.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

namespace {

struct GalleryRun {
    int exitCode = -1;
    QString errors;
};

GalleryRun gallery(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral(KBL_GALLERY), arguments);
    // False as well when the program could not be started, so a failed start and a run of more
    // than two minutes both give exit code -1 with no error text.
    if (!process.waitForFinished(120000))
        return {};
    // QProcess's exit code means something only after a normal exit; a crash is turned into -1,
    // which no expected code here equals.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromLocal8Bit(process.readAllStandardError())};
}

struct Entry {
    QString file, component, name, look, appearance, size;
};

QList<Entry> indexOf(const QString &dir)
{
    QFile file(dir + QStringLiteral("/index.txt"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<Entry> entries;
    for (const QByteArray &line : file.readAll().split('\n')) {
        const QStringList f = QString::fromUtf8(line).split(QLatin1Char('\t'));
        // A line counts only with exactly six tab-separated fields, which also drops the empty
        // piece that split leaves after a final newline.
        if (f.size() == 6)
            entries.append({f[0], f[1], f[2], f[3], f[4], f[5]});
    }
    return entries;
}

QColor pixel(const QString &dir, const QString &file, int x, int y)
{
    return QImage(dir + QLatin1Char('/') + file).pixelColor(x, y);
}

} // namespace

TEST(Gallery, RejectsBadArguments)
{
    // In order: no output folder, an unknown look, a look without its value, a zero scale, a scale
    // that is no number, an unknown option and a second folder.
    const QStringList cases[] = {
        {},
        {QStringLiteral("out"), QStringLiteral("--look"), QStringLiteral("fancy")},
        {QStringLiteral("out"), QStringLiteral("--look")},
        {QStringLiteral("out"), QStringLiteral("--scale"), QStringLiteral("0")},
        {QStringLiteral("out"), QStringLiteral("--scale"), QStringLiteral("two")},
        {QStringLiteral("out"), QStringLiteral("--bright")},
        {QStringLiteral("out"), QStringLiteral("other")},
    };
    for (const QStringList &arguments : cases) {
        SCOPED_TRACE(arguments.join(QLatin1Char(' ')).toStdString());
        const GalleryRun run = gallery(arguments);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.errors.contains(QStringLiteral("usage: kbl-gallery OUT_DIR")));
    }
}

TEST(Gallery, RendersEveryCaseOfTheAskedLookAndAppearance)
{
    QTemporaryDir out;
    ASSERT_EQ(gallery({out.path(), QStringLiteral("--look"), QStringLiteral("funky")}).exitCode, 0);
    const QList<Entry> all = indexOf(out.path());
    QMap<QString, int> perComponent;
    for (const Entry &e : all) {
        SCOPED_TRACE(e.file.toStdString());
        // The file name must follow from the other columns: StitchLine, half, funky and light give
        // StitchLine-half-funky-light.png.
        EXPECT_EQ(e.file, QStringLiteral("%1-%2-%3-%4.png").arg(e.component, e.name, e.look, e.appearance));
        EXPECT_EQ(e.look, QStringLiteral("funky"));
        const QImage image(out.filePath(e.file));
        ASSERT_FALSE(image.isNull());
        // The index gives the size as width, "x" and height in pixels, so it is checked against
        // the decoded picture.
        EXPECT_EQ(QStringLiteral("%1x%2").arg(image.width()).arg(image.height()), e.size);
        perComponent[e.component] += 1;
    }
    for (const char *component : {"FeltSurface", "FeltFrame", "FeltTexture", "FeltBackground", "StitchOutline",
                                  "StitchLine", "LabelEnds", "StitchRing"})
        EXPECT_GT(perComponent.value(QLatin1String(component)), 0) << component;
    // Both appearances, except where a component has only one.
    const auto count = [&](const QString &component, const QString &appearance) {
        return std::count_if(all.begin(), all.end(),
                             [&](const Entry &e) { return e.component == component && e.appearance == appearance; });
    };
    EXPECT_EQ(count(QStringLiteral("FeltSurface"), QStringLiteral("light")),
              count(QStringLiteral("FeltSurface"), QStringLiteral("dark")));
    EXPECT_EQ(count(QStringLiteral("FeltTexture"), QStringLiteral("dark")), 0);

    QTemporaryDir dark;
    ASSERT_EQ(gallery({dark.path(), QStringLiteral("--look"), QStringLiteral("funky"), QStringLiteral("--dark")})
                  .exitCode,
              0);
    const QList<Entry> darkOnly = indexOf(dark.path());
    // Asking for dark alone must give as many entries as the full run marked dark, neither
    // dropping nor adding a case.
    EXPECT_EQ(darkOnly.size(), std::count_if(all.begin(), all.end(), [](const Entry &e) {
                  return e.appearance == QStringLiteral("dark");
              }));
    for (const Entry &e : darkOnly)
        EXPECT_EQ(e.appearance, QStringLiteral("dark"));

    QTemporaryDir minimal;
    ASSERT_EQ(gallery({minimal.path(), QStringLiteral("--look"), QStringLiteral("minimal")}).exitCode, 0);
    const QList<Entry> minimalOnly = indexOf(minimal.path());
    EXPECT_FALSE(minimalOnly.isEmpty());
    for (const Entry &e : minimalOnly)
        EXPECT_EQ(e.look, QStringLiteral("minimal"));
}

TEST(Gallery, PicturesShowTheComponents)
{
    QTemporaryDir out, doubled;
    ASSERT_EQ(gallery({out.path(), QStringLiteral("--look"), QStringLiteral("funky")}).exitCode, 0);
    ASSERT_EQ(gallery({doubled.path(), QStringLiteral("--look"), QStringLiteral("funky"), QStringLiteral("--scale"),
                       QStringLiteral("2")})
                  .exitCode,
              0);
    const QString half = QStringLiteral("StitchLine-half-funky-light.png");
    EXPECT_EQ(QImage(doubled.filePath(half)).size(), QImage(out.filePath(half)).size() * 2);

    // The half stitch line (104 wide at x 10, 4 high at y 10) ends at 10 + 52, its cap one further.
    const QColor backdrop = pixel(out.path(), half, 1, 1);
    // Row 12 runs through the middle of the line (10 to 14). x 60 lies before its end at 62, x 64
    // just past the cap at 63, and x 90 where only a full line, reaching 114, would draw.
    EXPECT_NE(pixel(out.path(), half, 60, 12), backdrop);
    EXPECT_EQ(pixel(out.path(), half, 64, 12), backdrop);
    EXPECT_EQ(pixel(out.path(), half, 90, 12), backdrop);
    // A flat piece casts only its lip: below it the background is untouched; a raised one's
    // soft and ambient shadows darken it.
    const QString flat = QStringLiteral("FeltSurface-flat-funky-light.png");
    const QString raised = QStringLiteral("FeltSurface-raised-funky-light.png");
    // The point at 5, 5 stands for the plain background of the same picture, so the check does not
    // depend on the colour itself.
    EXPECT_EQ(pixel(out.path(), flat, 130, 76), pixel(out.path(), flat, 5, 5));
    EXPECT_NE(pixel(out.path(), raised, 130, 82), pixel(out.path(), raised, 5, 5));
}
