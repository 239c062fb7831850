/*
 * Parses the gallery's command line and renders the case files to PNG pictures plus an index.
 * run() loads each case file, sets the shared theme environment to one look and appearance, and
 * hands every case to render(), which builds the content in a fresh window, lets it settle and
 * grabs it. The theme environment and the animation clock are process-wide, so cases are rendered
 * strictly one after another and the environment must be set before the content is created. A
 * failure is reported on stderr and remembered for the exit code while the remaining pictures go
 * on.
 */
#include "Gallery.h"

#include "FeltViews/ScanningStitch.h"
#include "GalleryTypes.h"
#include "Paint/SteppedAnimationDriver.h"
#include "Theme/ThemeEnvironment.h"
#include "Theme/Palette.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSaveFile>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace kbl::gallery {

namespace {

void complain(const QString &text)
{
    std::fprintf(stderr, "kbl-gallery: %s\n", qPrintable(text));
}

QColor backdrop(ThemeKind look, Appearance appearance)
{
    return look == ThemeKind::Funky ? Felt::oat.resolve(appearance) : Mini::bg(Tint::Plain).resolve(appearance);
}

QString appearanceName(Appearance appearance)
{
    return appearance == Appearance::Dark ? QStringLiteral("dark") : QStringLiteral("light");
}

// Seconds on the scanning stitch's clock in every picture: its needle halfway along.
constexpr double stitchSeconds = 1.2;

// Walks the whole visual tree, since a stitch may sit at any depth. It runs after settling and
// just before the grab, so items that a timer created meanwhile are covered as well.
void holdStitches(QQuickItem *item)
{
    if (auto *stitch = qobject_cast<ScanningStitchItem *>(item))
        stitch->setClock([] { return stitchSeconds; });
    for (QQuickItem *child : item->childItems())
        holdStitches(child);
}

// Lets the animations run `ms` on the animation clock, in whole frames. Events are handled for as
// long on the wall clock, so timers due meanwhile fire too.
void settle(qint64 ms)
{
    Paint::SteppedAnimationDriver &clock = Paint::SteppedAnimationDriver::instance();
    QElapsedTimer running;
    running.start();
    for (qint64 done = 0; done < ms;) {
        // The last frame is cut to what remains: 40 ms run as 16, 16 and 8.
        const qint64 frame = std::min<qint64>(16, ms - done);
        done += frame;
        // Events are pumped until the wall clock has reached the end of this frame, and only then
        // does the animation clock step. If handling events took longer than a frame, the next
        // steps follow without waiting.
        while (running.elapsed() < done)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        clock.step(frame);
    }
}

// The case's content in a window of the case's size, as rendered at the case's settling time.
std::optional<QImage> render(GalleryCase &galleryCase, ThemeKind look, Appearance appearance, QString *error)
{
    if (!galleryCase.content) {
        *error = QStringLiteral("no content");
        return std::nullopt;
    }
    // Declared before the item, so the item is destroyed first, while its window still exists.
    QQuickWindow window;
    window.setColor(backdrop(look, appearance));
    window.resize(galleryCase.width, galleryCase.height);
    // Creation is split in two so that the item is already in the window when completeCreate()
    // runs Component.onCompleted and finishes the bindings. The component's own creation context
    // lets the content refer to ids and properties of its case file.
    QObject *object = galleryCase.content->beginCreate(galleryCase.content->creationContext());
    std::unique_ptr<QQuickItem> item(qobject_cast<QQuickItem *>(object));
    if (!item) {
        // The object exists but is not an item, so the smart pointer never took it over; after a
        // failed creation it is null and the delete does nothing.
        delete object;
        *error = galleryCase.content->errorString().trimmed();
        if (error->isEmpty())
            *error = QStringLiteral("the content is not an item");
        // Every beginCreate() needs its completeCreate(), on this path too. The error text is read
        // before it.
        galleryCase.content->completeCreate();
        return std::nullopt;
    }
    item->setParentItem(window.contentItem());
    galleryCase.content->completeCreate();
    window.show();
    QElapsedTimer waited;
    waited.start();
    // Showing a window is asynchronous. After five seconds the code goes on regardless, and the
    // grab below decides whether there is a picture.
    while (!window.isExposed() && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QCoreApplication::processEvents();
    if (galleryCase.settle > 0)
        settle(galleryCase.settle);
    holdStitches(item.get());
    QImage image = window.grabWindow();
    if (image.isNull()) {
        *error = QStringLiteral("the window could not be grabbed");
        return std::nullopt;
    }
    return image;
}

QList<ThemeKind> looksOf(const GalleryComponent &component)
{
    QList<ThemeKind> looks;
    for (const QVariant &look : component.looks)
        looks.append(ThemeKind(look.toInt()));
    // An empty list means every look, so a component without `looks` is drawn in all of them.
    if (looks.isEmpty())
        looks = {allThemeKinds.begin(), allThemeKinds.end()};
    return looks;
}

} // namespace

// Each path that returns nothing has set `error` first, so the caller can print it. "out --look
// funky --dark" gives the folder "out", the funky look and dark only; when an option is repeated,
// the later one wins.
std::optional<Options> Options::parse(const QStringList &arguments, QString *error)
{
    Options options;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        if (argument == QLatin1String("--dark")) {
            options.darkOnly = true;
        } else if (argument == QLatin1String("--look") || argument == QLatin1String("--scale")) {
            if (i + 1 == arguments.size()) {
                *error = argument + QStringLiteral(" needs a value");
                return std::nullopt;
            }
            // Advancing `i` consumes the value, so the loop does not take it for the output
            // folder. The value is not checked for being an option itself: "--look --dark" ends as
            // an unknown look.
            const QString value = arguments[++i];
            if (argument == QLatin1String("--look")) {
                options.look = themeKindFromRawValue(value);
                if (!options.look) {
                    *error = QStringLiteral("unknown look: ") + value;
                    return std::nullopt;
                }
            } else {
                bool ok = false;
                options.scale = value.toInt(&ok);
                if (!ok || options.scale < 1 || options.scale > 8) {
                    *error = QStringLiteral("the scale is a whole number from 1 to 8: ") + value;
                    return std::nullopt;
                }
            }
        } else if (argument.startsWith(QLatin1Char('-'))) {
            *error = QStringLiteral("unknown option: ") + argument;
            return std::nullopt;
        } else if (options.outDir.isEmpty()) {
            options.outDir = argument;
        } else {
            *error = QStringLiteral("one output folder only");
            return std::nullopt;
        }
    }
    if (options.outDir.isEmpty()) {
        *error = QStringLiteral("no output folder");
        return std::nullopt;
    }
    return options;
}

int run(const Options &options)
{
    const QDir out(options.outDir);
    if (!QDir().mkpath(options.outDir)) {
        complain(QStringLiteral("cannot make ") + options.outDir);
        return 1;
    }
    // Animations move only as far as each case lets them settle.
    Paint::SteppedAnimationDriver::instance();
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    ThemeEnvironment *environment = ThemeEnvironment::instance();
    AppearanceOverrides overrides = AppearanceOverrides::fromEnvironment();
    // Fills in a value only where the environment gave none, so a reduced-motion choice made there
    // is kept.
    if (!overrides.reduceMotion)
        overrides.reduceMotion = false;

    bool failed = false;
    QStringList index;
    const QDir cases(QStringLiteral(":/gallery/cases"));
    // Sorting by name keeps the order of the index the same from run to run.
    for (const QString &file : cases.entryList({QStringLiteral("*.qml")}, QDir::Files, QDir::Name)) {
        QQmlComponent loader(&engine, QUrl(QStringLiteral("qrc:/gallery/cases/") + file));
        std::unique_ptr<QObject> object(loader.create());
        auto *component = qobject_cast<GalleryComponent *>(object.get());
        // Covers a file that does not load as well as one whose root is another type; in the
        // second case the loader has no error text, and only the file name is reported.
        if (!component) {
            complain(file + QStringLiteral(": ") + loader.errorString().trimmed());
            failed = true;
            continue;
        }
        // Normally light comes first, then dark if the component has it. With --dark only dark
        // remains, and a component without it yields no pictures, which is not a failure.
        QList<Appearance> appearances;
        if (!options.darkOnly)
            appearances << Appearance::Light;
        if (component->hasDarkAppearance)
            appearances << Appearance::Dark;
        if (options.darkOnly && !component->hasDarkAppearance)
            appearances.clear();
        for (const ThemeKind look : looksOf(*component)) {
            if (options.look && look != *options.look)
                continue;
            for (const Appearance appearance : appearances) {
                // Look and appearance are set before render(), because the content reads the theme
                // while it is being created.
                environment->setKind(look);
                overrides.appearance = appearance;
                environment->appearanceWatcher()->setOverrides(overrides);
                for (GalleryCase *galleryCase : component->cases) {
                    const QString name = QStringLiteral("%1-%2-%3-%4.png")
                                             .arg(component->name, galleryCase->name, rawValue(look),
                                                  appearanceName(appearance));
                    QString error;
                    const std::optional<QImage> image = render(*galleryCase, look, appearance, &error);
                    // render() sets a text whenever it returns no image, so an empty `error` here
                    // means that saving failed.
                    if (!image || !image->save(out.filePath(name), "PNG")) {
                        complain(name + QStringLiteral(": ") + (error.isEmpty() ? QStringLiteral("not written") : error));
                        failed = true;
                        continue;
                    }
                    // Only pictures that were written reach the index. The first arg() call fills
                    // %1 to %5 in one pass, so a "%" inside a name is not replaced again within
                    // it; width and height then take %6 and %7.
                    index << QStringLiteral("%1\t%2\t%3\t%4\t%5\t%6x%7")
                                 .arg(name, component->name, galleryCase->name, rawValue(look), appearanceName(appearance))
                                 .arg(image->width())
                                 .arg(image->height());
                }
            }
        }
    }

    // QSaveFile writes to a temporary file and replaces the old index only on commit(), so an
    // interrupted run leaves the previous index whole. Write errors in the loop below also surface
    // at commit().
    QSaveFile indexFile(out.filePath(QStringLiteral("index.txt")));
    if (!indexFile.open(QIODevice::WriteOnly | QIODevice::Text)) {
        complain(QStringLiteral("cannot write the index"));
        return 1;
    }
    for (const QString &line : index)
        indexFile.write(line.toUtf8() + '\n');
    if (!indexFile.commit()) {
        complain(QStringLiteral("cannot write the index"));
        return 1;
    }
    // The index is in place even when some cases failed; the exit code is what tells the two
    // outcomes apart.
    return failed ? 1 : 0;
}

} // namespace kbl::gallery
