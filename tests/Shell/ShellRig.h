/*
 * Builds the application's setup over fakes and runs it without a real desktop. A test first
 * stores any settings or files it needs, calls make() to build the setup, then launch() to run its
 * first launch, and uses runUntil() for whatever it sets going afterwards. The setup is handed
 * plain pointers to the rig's own members, so the rig has to outlive it, and the destructor takes
 * it down first. The fakes note what they are asked and send their signals only when a test calls
 * click(), dismiss() or answer().
 */
#pragma once

// A composition root over fakes of the desktop services, a private photo store and home, in
// virtual time.

#include "../Integration/UserHome.h"
#include "../support/VirtualClock.h"
#include "Demo/DemoProcessor.h"
#include "Setup/DesktopSetup.h"

#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace kbl::testing {

class CountingKeepAwake final : public desktop::KeepAwake {
public:
    void acquire(const QString &why) override
    {
        // Repeats change neither the counters nor the reason: acquire, acquire, release leaves
        // both counters at 1.
        if (held)
            return;
        held = true;
        ++acquired;
        reason = why;
    }
    void release() override
    {
        if (!held)
            return;
        held = false;
        ++released;
    }
    bool isHeld() const override { return held; }

    bool held = false;
    int acquired = 0;
    int released = 0;
    QString reason;
};

class RecordingNotifier final : public desktop::Notifier {
public:
    void post(const QString &title, const QString &body) override { posts.append({title, body}); }
    void click() { Q_EMIT activated(); }
    void dismiss() { Q_EMIT closed(); }
    QList<std::pair<QString, QString>> posts;
};

class FakeChooser final : public desktop::FolderChooser {
public:
    void choose(const QString &title, const QString &acceptLabel, const QString &start,
                const QString &parentWindow) override
    {
        asked.append({title, acceptLabel, start});
        parents.append(parentWindow);
    }
    void answer(const QList<QUrl> &folders) { Q_EMIT chosen(folders); }
    QList<QStringList> asked;
    QStringList parents;
};

struct ShellRig {
    UserHome home;
    VirtualClock clock;
    settings::MemorySettings standard;
    settings::MemorySettings *demoSuite = nullptr; // made by the setup in demonstration mode
    // Members are initialised in the order they are declared, so this must stay below home, whose
    // path it uses.
    std::unique_ptr<photos::PhotoStore> photos =
        std::make_unique<photos::PhotoStore>(home.path(QStringLiteral("Photos.kblphotos")));
    CountingKeepAwake keepAwake;
    RecordingNotifier notifier;
    FakeChooser chooser;
    DemoProcessor processor{10, &clock};
    std::unique_ptr<shell::DesktopSetup> setup;

    QString state() const { return home.path(QStringLiteral("state")); }

    shell::DesktopSetup &make(QStringList arguments = {})
    {
        // Stands where argv[0] would, ahead of the caller's own arguments.
        arguments.prepend(QStringLiteral("/usr/bin/kobalin"));
        arguments << QStringLiteral("-KBLState") << state();
        shell::DesktopSetup::Services services;
        services.standardDefaults = &standard;
        services.demoDefaults = [this] {
            auto suite = std::make_unique<settings::MemorySettings>();
            // The caller owns the suite; this pointer is good only while that owner keeps it.
            demoSuite = suite.get();
            return suite;
        };
        services.photoStore = photos.get();
        services.keepAwake = &keepAwake;
        services.notifier = &notifier;
        services.folderChooser = &chooser;
        services.clock = &clock;
        services.processor = &processor;
        services.conditions = [] { return DeviceConditions{DeviceConditions::Thermal::nominal, std::nullopt, true}; };
        services.storage = [] { return StorageFigures{1'000'000'000'000, 500'000'000'000}; };
        setup = std::make_unique<shell::DesktopSetup>(shell::LaunchArguments::read(arguments, home.path(QString())),
                                                      std::move(services));
        return *setup;
    }

    AppModel &model() { return *setup->model(); }
    ConversionEngine &engine() { return *setup->engine(); }

    // Lets worker threads and virtual time run until `done` holds.
    bool runUntil(const std::function<bool()> &done)
    {
        // The clock moves before each check, so even a condition that already holds costs one step
        // of 0.05. After 20 seconds of real time the answer is false.
        return QTest::qWaitFor(
            [&] {
                clock.advance(0.05);
                return done();
            },
            20'000);
    }

    // Runs the first launch to its end; the folder scan works on other threads in real time.
    void launch()
    {
        bool done = false;
        // The setup and the flag are parameters, not captures: the coroutine keeps its parameters,
        // while the lambda object is gone once this statement ends.
        [](shell::DesktopSetup &s, bool &flag) -> QCoro::Task<> {
            co_await s.firstLaunch();
            flag = true;
        }(*setup, done);
        ASSERT_TRUE(runUntil([&] { return done; }));
    }

    ~ShellRig()
    {
        if (setup)
            setup->stopForQuit();
        // Waits of up to 100 on the virtual clock fall due here, while the setup still exists.
        clock.advance(100);
        setup.reset();
        // This is static, so a value set by one test would otherwise reach the next.
        AppModel::scanFloorOverride.reset();
    }
};

} // namespace kbl::testing
