// The application as a person starts it: a real window on a private X display, on the
// demonstration library, with its single instance, its ordered quit and its batch notification.

#include "FakeDesktop.h"
#include "Queue/QueueFile.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <optional>
#include <xcb/xcb.h>

using namespace kbl;

namespace {

// The longest any one wait may take, not a delay: each ends as soon as its condition holds.
constexpr int eventWaitMs = 60'000;

// A private Xvfb that picks its own free display.
class PrivateDisplay {
public:
    // `-displayfd 1` makes Xvfb choose a free display and write its number and a newline to
    // standard output, so "99" becomes the name ":99". Parallel runs therefore do not compete for
    // a fixed number.
    PrivateDisplay()
    {
        m_server.setProgram(QStringLiteral("Xvfb"));
        m_server.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                               QStringLiteral("0"), QStringLiteral("1400x1000x24"), QStringLiteral("-nolisten"),
                               QStringLiteral("tcp")});
        m_server.start();
        // Leaves the name empty and the connection null, which isValid() reports; the constructor
        // itself signals no error.
        if (!m_server.waitForStarted())
            return;
        QByteArray line;
        // The number can arrive in pieces, so reading goes on to the newline. A timeout or the end
        // of the server ends the loop too.
        while (!line.contains('\n') && m_server.waitForReadyRead(eventWaitMs))
            line += m_server.readAllStandardOutput();
        if (!line.trimmed().isEmpty())
            m_name = QStringLiteral(":") + QString::fromLatin1(line.trimmed());
        m_connection = xcb_connect(m_name.toLatin1().constData(), nullptr);
    }
    ~PrivateDisplay()
    {
        // Disconnects while the server still runs, then ends the server and waits for it, so no
        // Xvfb outlives its test.
        if (m_connection)
            xcb_disconnect(m_connection);
        m_server.terminate();
        m_server.waitForFinished();
    }

    // xcb_connect returns an object even when it fails, so a pointer that is not null proves
    // nothing and the connection has to be asked for its error. The name is checked too, because
    // an empty one would make xcb use the DISPLAY of the environment.
    bool isValid() const { return !m_name.isEmpty() && m_connection && !xcb_connection_has_error(m_connection); }
    QString name() const { return m_name; }

    // The top-level window titled `title`, and whether it is shown.
    struct Window {
        xcb_window_t id = 0;
        bool viewable = false;
    };
    // Looks only at direct children of the root. That is enough here because no window manager is
    // started on this display, so nothing puts the application's windows into frames of its own.
    // Gives the first match, or nothing. The replies are allocated by xcb and belong to the
    // caller, hence each free().
    std::optional<Window> find(const QByteArray &title)
    {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
        xcb_query_tree_reply_t *tree = xcb_query_tree_reply(m_connection, xcb_query_tree(m_connection, root), nullptr);
        if (!tree)
            return std::nullopt;
        std::optional<Window> found;
        const xcb_window_t *children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree) && !found; ++i) {
            // A window can vanish between the listing and these requests. Its replies are then
            // null, and it is passed over.
            auto *name = xcb_get_property_reply(
                m_connection, xcb_get_property(m_connection, 0, children[i], XCB_ATOM_WM_NAME, XCB_ATOM_ANY, 0, 256),
                nullptr);
            // Qt's own 1 × 1 leader window carries the application's name too.
            auto *geometry = xcb_get_geometry_reply(m_connection, xcb_get_geometry(m_connection, children[i]), nullptr);
            const bool real = geometry && geometry->width > 1 && geometry->height > 1;
            free(geometry);
            // The property value has no terminating zero, so it is compared by its length, and the
            // title must match as a whole.
            if (real && name && QByteArray(static_cast<const char *>(xcb_get_property_value(name)),
                                           xcb_get_property_value_length(name)) == title) {
                auto *attributes = xcb_get_window_attributes_reply(
                    m_connection, xcb_get_window_attributes(m_connection, children[i]), nullptr);
                // A window that exists but is not mapped is found with `viewable` false. Closing
                // tests need that difference, since a hidden window may still exist.
                found = Window{children[i], attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE};
                free(attributes);
            }
            free(name);
        }
        free(tree);
        return found;
    }
    bool shown(const QByteArray &title)
    {
        const auto window = find(title);
        return window && window->viewable;
    }

    // What a window manager sends when the person closes the window.
    void close(xcb_window_t window)
    {
        // A WM_PROTOCOLS message carrying WM_DELETE_WINDOW only asks the application to close the
        // window. The application's own close handling runs, which destroying the window from here
        // would bypass.
        const xcb_atom_t protocols = atom("WM_PROTOCOLS");
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = window;
        event.type = protocols;
        event.data.data32[0] = atom("WM_DELETE_WINDOW");
        event.data.data32[1] = XCB_CURRENT_TIME;
        // With an empty event mask the server delivers the event to the client that created the
        // window, which is the application.
        xcb_send_event(m_connection, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&event));
        // xcb buffers requests, and no reply is awaited here that would push this one out. Without
        // the flush the message could stay in the buffer while the test waits for its effect.
        xcb_flush(m_connection);
    }

private:
    // Looks the name up on the server and creates the atom if it does not exist yet; 0 means the
    // request failed.
    xcb_atom_t atom(const char *name)
    {
        auto *reply = xcb_intern_atom_reply(m_connection, xcb_intern_atom(m_connection, 0, std::strlen(name), name), nullptr);
        const xcb_atom_t a = reply ? reply->atom : 0;
        free(reply);
        return a;
    }

    QProcess m_server;
    QString m_name;
    xcb_connection_t *m_connection = nullptr;
};

// Gives each test its own display, home folder and state folder, so neither the user's session nor
// another test can influence it. launch() adds processes to the list, and TearDown() ends those
// still running before the members, display included, are destroyed.
class AppProcess : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(display.isValid()) << "Xvfb did not start";
        QDir().mkpath(home.filePath(QStringLiteral("runtime")));
        // The XDG rules want the runtime folder open to its owner only.
        QFile::setPermissions(home.filePath(QStringLiteral("runtime")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // The private display and home.
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), display.name());
        // With these two gone, Qt cannot pick the session's Wayland display or another platform
        // plugin, and has to use the private X display.
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("runtime")));
        // Draws without a GPU, which a virtual X server does not offer.
        env.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
        env.insert(QStringLiteral("QSG_RENDER_LOOP"), QStringLiteral("basic"));
        return env;
    }

    // Starts the application on this test's display and state folder. The fixture owns the
    // process; the pointer returned stays good until the test ends, also when further launches
    // make the list grow.
    QProcess *launch(const QStringList &arguments)
    {
        auto *process = new QProcess;
        processes.emplace_back(process);
        process->setProcessEnvironment(environment());
        // Passes the application's errors on to the test's own output. They cannot be read from
        // this process afterwards, so the tests that check the error text start a QProcess of
        // their own.
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(QStringLiteral(KBL_APP_PATH), arguments + QStringList{QStringLiteral("-KBLState"), state()});
        EXPECT_TRUE(process->waitForStarted());
        return process;
    }

    // Handles events while it waits, so process states are updated and a fake server on this
    // thread can answer. Gives false when time runs out.
    bool eventually(const std::function<bool()> &done) { return QTest::qWaitFor(done, eventWaitMs); }

    QString state() const { return home.filePath(QStringLiteral("state")); }
    QString control() const { return home.filePath(QStringLiteral("control")); }

    // Runs `commands` and a dump through the automation channel; the dump, or nothing in time.
    QByteArray dumpAfter(const QByteArray &commands)
    {
        QFile dump(control() + QStringLiteral(".dump"));
        // Removes the previous dump, so that a file found below is the answer to this request.
        dump.remove();
        QFile file(control());
        // Appends, so commands sent earlier stay in the file. "route home" is followed by "dump",
        // and the dump shows the state after the command.
        if (!file.open(QIODevice::Append) || file.write(commands + "dump\n") < 0)
            return {};
        // Writes out what QFile has buffered; without it the application might not see the
        // commands while this waits for their answer.
        file.close();
        if (!eventually([&] { return dump.exists(); }) || !dump.open(QIODevice::ReadOnly))
            return {};
        return dump.readAll();
    }

    // The application converting two videos of the demonstration library, which are this big.
    QProcess *launchBatchOfTwo(const QStringList &arguments = {})
    {
        return launch(QStringList{QStringLiteral("-KBLDemo"), QStringLiteral("-KBLLimitMB"), QStringLiteral("2900"),
                                  QStringLiteral("-KBLScreen"), QStringLiteral("converting")}
                      + arguments);
    }

    bool ended(QProcess *app)
    {
        // A clean end only: a crash, a kill or an exit code other than 0 gives false, as does
        // running out of time.
        return eventually([&] { return app->state() == QProcess::NotRunning; })
            && app->exitStatus() == QProcess::NormalExit && app->exitCode() == 0;
    }

    // Gives nothing both when the file is missing and when it does not decode, so tests can poll
    // it until a batch has been saved.
    std::optional<QueueFile> savedDemoBatch() const
    {
        QFile file(state() + QStringLiteral("/demo/queue.json"));
        if (!file.open(QIODevice::ReadOnly))
            return std::nullopt;
        auto decoded = QueueFile::decode(file.readAll());
        return decoded ? std::optional<QueueFile>(*decoded) : std::nullopt;
    }

    void TearDown() override
    {
        for (auto &process : processes)
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished();
            }
    }

    PrivateDisplay display;
    QTemporaryDir home;
    std::vector<std::unique_ptr<QProcess>> processes;
};

// A batch of two whose window was closed while it ran has ended and posted the one notice of its
// end. The fake server answers on this thread, so everything here waits with events.
class WindowlessBatch : public AppProcess {
protected:
    void SetUp() override
    {
        AppProcess::SetUp();
        // The server has to be on the bus before the application starts, or the batch could end
        // with nobody to take its notification.
        ASSERT_TRUE(server.registered);
        app = launchBatchOfTwo({QStringLiteral("-KBLControl"), control()});
        // Waits for the saved batch as well as the window: closing the window while there is no
        // batch quits the application.
        ASSERT_TRUE(eventually([&] { return display.shown("Kobalin") && savedDemoBatch(); }));
        display.close(display.find("Kobalin")->id);
        // Ends on either outcome, so an application that quits too early is reported right away by
        // the next line instead of after the full wait.
        eventually([&] { return !server.notices.isEmpty() || app->state() == QProcess::NotRunning; });
        ASSERT_EQ(app->state(), QProcess::Running) << "ended before its notification";
        ASSERT_EQ(server.notices.size(), 1);
        notice = server.notices.first();
        const auto batch = savedDemoBatch();
        ASSERT_TRUE(batch && batch->isComplete());
    }

    kbl::testing::FakeNotificationServer server{{QStringLiteral("actions")}};
    QProcess *app = nullptr;
    kbl::testing::FakeNotificationServer::Notice notice{};
};

} // namespace

// Started on the demonstration library with a batch, the window shows; SIGTERM stops the engine,
// saves the batch with nothing left converting, and ends the process cleanly.
TEST_F(AppProcess, StartsItsWindowAndQuitsInOrderOnSigterm)
{
    QProcess *app = launch({QStringLiteral("-KBLDemo"), QStringLiteral("-KBLScreen"), QStringLiteral("converting")});
    ASSERT_TRUE(eventually([&] { return display.shown("Kobalin"); }));
    // Waits until at least one item has left the waiting state, so that the signal arrives in the
    // middle of the work.
    ASSERT_TRUE(eventually([&] {
        const auto batch = savedDemoBatch();
        return batch && std::any_of(batch->items.cbegin(), batch->items.cend(),
                                    [](const QueueItem &i) { return i.state != ItemState::waiting; });
    }));

    ::kill(pid_t(app->processId()), SIGTERM);
    ASSERT_TRUE(app->waitForFinished(eventWaitMs));
    // A process killed by an unhandled SIGTERM would count as crashed. A normal exit shows that
    // the application dealt with the signal itself.
    EXPECT_EQ(app->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app->exitCode(), 0);
    const auto batch = savedDemoBatch();
    ASSERT_TRUE(batch);
    EXPECT_TRUE(std::none_of(batch->items.cbegin(), batch->items.cend(),
                             [](const QueueItem &i) { return i.state == ItemState::converting; }));
    // Items still waiting prove that the batch was interrupted and did not simply run to its end
    // first.
    EXPECT_TRUE(std::any_of(batch->items.cbegin(), batch->items.cend(),
                            [](const QueueItem &i) { return i.state == ItemState::waiting; }));
}

// Closing the window during a batch leaves the application running; a second launch brings the
// window back and exits at once.
TEST_F(AppProcess, ASecondLaunchShowsTheRunningWindowAndExits)
{
    QProcess *first = launch({QStringLiteral("-KBLDemo"), QStringLiteral("-KBLScreen"), QStringLiteral("converting")});
    ASSERT_TRUE(eventually([&] { return display.shown("Kobalin") && savedDemoBatch(); }));
    display.close(display.find("Kobalin")->id);
    ASSERT_TRUE(eventually([&] { return !display.shown("Kobalin"); }));
    // Gives an application that wrongly quits with its window the time to do so before its state
    // is checked.
    QTest::qWait(500);
    EXPECT_EQ(first->state(), QProcess::Running);

    // Uses the same home and state folder as the first, whose window is hidden at this point, so
    // the window seen below is the one brought back.
    QProcess *second = launch({QStringLiteral("-KBLDemo")});
    ASSERT_TRUE(second->waitForFinished(eventWaitMs));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second->exitCode(), 0);
    EXPECT_TRUE(eventually([&] { return display.shown("Kobalin"); }));
    EXPECT_EQ(first->state(), QProcess::Running);
}

// Without a window and with no notification server, the application stays only as long as the
// batch keeps it.
TEST_F(AppProcess, AClosedWindowsApplicationEndsWithItsBatch)
{
    QProcess *app = launchBatchOfTwo();
    ASSERT_TRUE(eventually([&] { return display.shown("Kobalin") && savedDemoBatch(); }));
    display.close(display.find("Kobalin")->id);
    ASSERT_TRUE(app->waitForFinished(eventWaitMs));
    EXPECT_EQ(app->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app->exitCode(), 0);
    const auto batch = savedDemoBatch();
    ASSERT_TRUE(batch);
    EXPECT_EQ(batch->items.size(), 2);
    EXPECT_TRUE(batch->isComplete());
}

// A batch that ends without a window posts its one notification and waits for it: the click
// brings the window back on the done screen.
TEST_F(WindowlessBatch, ClickingItsNotificationBringsTheWindowBackOnTheDoneScreen)
{
    EXPECT_EQ(notice.summary, QStringLiteral("Kobalin"));
    EXPECT_TRUE(notice.body.endsWith(QStringLiteral(" saved. Click to clear the originals.")))
        << notice.body.toStdString();
    QTest::qWait(1000);
    ASSERT_EQ(app->state(), QProcess::Running);
    EXPECT_FALSE(display.shown("Kobalin"));
    // Moves away from the done screen first. The route=done seen after the click can then only
    // come from the click.
    EXPECT_TRUE(dumpAfter("route home\n").startsWith("route=home phase=finished "));

    server.invoke(notice.id, QStringLiteral("default"));
    ASSERT_TRUE(eventually([&] { return display.shown("Kobalin"); }));
    // No commands, only a dump, so looking does not change the screen.
    EXPECT_TRUE(dumpAfter({}).startsWith("route=done phase=finished "));
    EXPECT_EQ(server.notices.size(), 1);

    display.close(display.find("Kobalin")->id);
    // The notification has been used and the batch is finished, so closing the window now ends the
    // application, with no second notice.
    EXPECT_TRUE(ended(app));
}

// Closed by the server (only our own notification counts), the notification lets the windowless
// application end.
TEST_F(WindowlessBatch, TheApplicationEndsWhenTheServerClosesItsNotification)
{
    // An id the application was never given. Ending on it would mean the application takes any
    // closed notification for its own.
    server.close(notice.id + 100, 2); // another application's
    QTest::qWait(1000);
    ASSERT_EQ(app->state(), QProcess::Running);

    server.close(notice.id, 2);
    EXPECT_TRUE(ended(app));
    EXPECT_EQ(server.notices.size(), 1);
    EXPECT_FALSE(display.shown("Kobalin"));
}

// A second launch while the notification waits brings the window back; from then on the window,
// not the notification, decides when the application ends.
TEST_F(WindowlessBatch, ASecondLaunchMeanwhileShowsTheWindow)
{
    QProcess *second = launch({QStringLiteral("-KBLDemo")});
    // Waits with events, not with waitForFinished(), because the fake server has to go on
    // answering on this thread meanwhile.
    ASSERT_TRUE(eventually([&] { return second->state() == QProcess::NotRunning; }));
    EXPECT_EQ(second->exitCode(), 0);
    ASSERT_TRUE(eventually([&] { return display.shown("Kobalin"); }));

    // The same call ends the application in the test before. Here the window is back, so it must
    // go on running until that is closed.
    server.close(notice.id, 2);
    QTest::qWait(1000);
    ASSERT_EQ(app->state(), QProcess::Running);
    display.close(display.find("Kobalin")->id);
    EXPECT_TRUE(ended(app));
    EXPECT_EQ(server.notices.size(), 1);
}

// The counterpart of closing during a batch: with nothing to convert, the window alone keeps the
// application running.
TEST_F(AppProcess, ClosingTheWindowWithoutABatchQuits)
{
    QProcess *app = launch({QStringLiteral("-KBLDemo")});
    ASSERT_TRUE(eventually([&] { return display.shown("Kobalin"); }));
    display.close(display.find("Kobalin")->id);
    ASSERT_TRUE(app->waitForFinished(eventWaitMs));
    EXPECT_EQ(app->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app->exitCode(), 0);
}

TEST_F(AppProcess, WithoutADisplayItSaysSoAndFails)
{
    // Started by hand and not through launch(), which would set DISPLAY and forward the error
    // output that is read below.
    QProcess app;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("HOME"), home.path());
    app.setProcessEnvironment(env);
    app.start(QStringLiteral(KBL_APP_PATH), {QStringLiteral("-KBLDemo"), QStringLiteral("-KBLState"), state()});
    ASSERT_TRUE(app.waitForFinished(eventWaitMs));
    EXPECT_NE(app.exitCode(), 0);
    const QByteArray said = app.readAllStandardError();
    // One newline means one line: the application's own message, with no further output from Qt
    // around it.
    EXPECT_EQ(said.count('\n'), 1) << said.constData();
    EXPECT_TRUE(said.contains("no display")) << said.constData();
}

// A state folder that other users can write to is refused before anything is built or shown.
TEST_F(AppProcess, AStateFolderOthersCanWriteToIsRefused)
{
    ASSERT_TRUE(QDir().mkdir(state()));
    // Mode 0770: the group may write, which is what the refusal is about.
    const QFile::Permissions shared = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                      | QFile::WriteGroup | QFile::ExeGroup;
    ASSERT_TRUE(QFile::setPermissions(state(), shared));
    QProcess app;
    app.setProcessEnvironment(environment());
    app.start(QStringLiteral(KBL_APP_PATH), {QStringLiteral("-KBLDemo"), QStringLiteral("-KBLState"), state()});
    ASSERT_TRUE(app.waitForFinished(eventWaitMs));
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_NE(app.exitCode(), 0);
    // The whole output is compared, so any further line would fail the test as well.
    EXPECT_EQ(QString::fromLocal8Bit(app.readAllStandardError()),
              QStringLiteral("kobalin: state folder %1 refused: other users can write to it\n").arg(state()));
    EXPECT_FALSE(display.find("Kobalin"));
    // QFile::permissions also reports the User flags, which describe the current user's access and
    // are not part of `shared`. They are masked out, and the rest shows that the application did
    // not change the folder's mode.
    EXPECT_EQ(QFile::permissions(state()) & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser), shared);
    // Hidden entries count too, so not even a lock or temporary file may have been written before
    // the refusal.
    EXPECT_TRUE(QDir(state()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
}
