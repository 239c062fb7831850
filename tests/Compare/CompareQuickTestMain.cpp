// Qt Quick Test of the compare screen over a real app model and a folder library holding
// generated clips; the samples are real conversions into the cache folder of a private home.

#include "AppModel/AppModel.h"
#include "Demo/DemoProcessor.h"
#include "FolderLibrary/FolderLibrary.h"
#include "MediaFixtures.h"
#include "Settings/SettingsStore.h"
#include "Theme/Fonts.h"

#include <QDir>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest/quicktest.h>
#include <cstdio>
#include <memory>

Q_IMPORT_QML_PLUGIN(Kobalin_UIPlugin)

namespace {

namespace fx = kbl::fixtures;

// What the test reads of the file system: the compare folders under the cache folder.
class Files : public QObject {
    Q_OBJECT
public:
    explicit Files(QString cache) : m_cache(std::move(cache)) {}
    // Every kbl-compare-* folder, each with the files it holds, as "folder/file" paths.
    Q_INVOKABLE QStringList compareFiles() const
    {
        QStringList out;
        const QDir root(m_cache + QStringLiteral("/Kobalin"));
        for (const QString &folder : root.entryList({QStringLiteral("kbl-compare-*")}, QDir::Dirs | QDir::NoDotAndDotDot)) {
            out.append(folder);
            for (const QString &file : QDir(root.filePath(folder)).entryList(QDir::Files))
                out.append(folder + QLatin1Char('/') + file);
        }
        return out;
    }

private:
    QString m_cache;
};

fx::ClipSpec clip(double seconds)
{
    fx::ClipSpec spec = fx::ClipSpec::sdr709();
    spec.width = 320;
    spec.height = 240;
    spec.seconds = seconds;
    spec.keyFrameInterval = 30;
    return spec;
}

struct Wiring {
    explicit Wiring(const QString &root)
        : library({kbl::FolderSource::make(root + QStringLiteral("/Videos"))}, root + QStringLiteral("/state"),
                  kbl::FolderLibrary::Options{{}, root + QStringLiteral("/work"), {}}),
          router({&library}), store(root + QStringLiteral("/state")),
          engine(&router, &store, &processor,
                 [] { return kbl::DeviceConditions{kbl::DeviceConditions::Thermal::nominal, std::nullopt, true}; }),
          model(kbl::PlatformCopy::desktop(), &router, &engine, kbl::LibraryAccess::full, &defaults,
                [this] { return QList<kbl::MediaLibrary *>{&library}; },
                [] { return kbl::StorageFigures{128'000'000'000, 24'000'000'000}; })
    {
    }

    kbl::FolderLibrary library;
    kbl::LibraryRouter router;
    kbl::QueueStore store;
    kbl::DemoProcessor processor{0.05};
    kbl::ConversionEngine engine;
    kbl::settings::MemorySettings defaults;
    kbl::AppModel model;
};

} // namespace

class Setup : public QObject {
    Q_OBJECT
public slots:
    void applicationAvailable() { kbl::Fonts::registerFonts(); }
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->addImportPath(QStringLiteral("qrc:/"));
        const QString videos = m_dir.filePath(QStringLiteral("Videos"));
        QDir().mkpath(videos);
        // Eight seconds: a stretch of five from 1.5 s; two seconds: the whole video, looping at 2.
        for (const auto &[name, seconds] : {std::pair{"eight.mp4", 8.0}, std::pair{"two.mp4", 2.0}})
            if (const auto error = fx::makeClip(videos + QLatin1Char('/') + QLatin1String(name), clip(seconds)))
                std::fprintf(stderr, "clip %s not made: %s\n", name, qPrintable(*error));
        const QString cache = m_dir.filePath(QStringLiteral("cache"));
        qputenv("XDG_CACHE_HOME", QFile::encodeName(cache));
        kbl::AppModel::scanFloorOverride = 1;
        m_wiring = std::make_unique<Wiring>(m_dir.path());
        kbl::AppModel::setShared(&m_wiring->model);
        m_files = std::make_unique<Files>(cache);
        engine->rootContext()->setContextProperty(QStringLiteral("files"), m_files.get());
    }
    void cleanupTestCase()
    {
        m_wiring->engine.stopForQuit();
        kbl::AppModel::setShared(nullptr);
    }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<Wiring> m_wiring;
    std::unique_ptr<Files> m_files;
};

QUICK_TEST_MAIN_WITH_SETUP(compare_quick_test, Setup)

#include "CompareQuickTestMain.moc"
