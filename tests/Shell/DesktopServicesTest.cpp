// The desktop services over a private session bus, against small fakes of their servers.

#include "Desktop/FolderChooser.h"
#include "Desktop/KeepAwake.h"
#include "Desktop/Notifications.h"
#include "FakeDesktop.h"

#include <QSignalSpy>
#include <QTest>
#include <fcntl.h>
#include <gtest/gtest.h>

using namespace kbl;
using namespace kbl::desktop;
using namespace kbl::testing;

namespace {

bool eventually(const std::function<bool()> &done) { return QTest::qWaitFor(done, 20'000); }

} // namespace

// Each post replaces the last; the body is escaped for a server that reads markup; only a click
// on one of our own notifications counts, since ActionInvoked goes to every client, and only the
// closing of the last one while no post is on its way.
TEST(DesktopNotifications, ReplaceEscapeAndOwnClicksAndClosesOnly)
{
    for (bool markup : {true, false}) {
        SCOPED_TRACE(markup);
        FakeNotificationServer server(markup ? QStringList{QStringLiteral("actions"), QStringLiteral("body-markup")}
                                             : QStringList{QStringLiteral("actions")});
        ASSERT_TRUE(server.registered);
        DesktopNotifier notifier;
        QSignalSpy posted(&notifier, &DesktopNotifier::posted);
        QSignalSpy clicked(&notifier, &Notifier::activated);
        QSignalSpy closed(&notifier, &Notifier::closed);

        notifier.post(QStringLiteral("Kobalin"), QStringLiteral("1.5 GB saved. <b>&</b>"));
        ASSERT_TRUE(eventually([&] { return posted.count() == 1; }));
        notifier.post(QStringLiteral("Kobalin"), QStringLiteral("2 GB saved."));
        ASSERT_TRUE(eventually([&] { return posted.count() == 2; }));

        ASSERT_EQ(server.notices.size(), 2);
        EXPECT_EQ(server.capabilityCalls, 1);
        const uint first = posted.at(0).at(0).toUInt();
        EXPECT_NE(first, 0u);
        EXPECT_EQ(server.notices.at(0).replaces, 0u);
        EXPECT_EQ(server.notices.at(1).replaces, first);
        EXPECT_EQ(server.notices.at(0).summary, QStringLiteral("Kobalin"));
        EXPECT_EQ(server.notices.at(0).body, markup ? QStringLiteral("1.5 GB saved. &lt;b&gt;&amp;&lt;/b&gt;")
                                                    : QStringLiteral("1.5 GB saved. <b>&</b>"));
        EXPECT_EQ(server.notices.at(0).actions.value(0), QStringLiteral("default"));

        server.invoke(first + 100, QStringLiteral("default")); // another application's
        server.invoke(first, QStringLiteral("other"));
        server.invoke(first, QStringLiteral("default"));
        ASSERT_TRUE(eventually([&] { return clicked.count() >= 1; }));
        QTest::qWait(50);
        EXPECT_EQ(clicked.count(), 1);

        notifier.post(QStringLiteral("Kobalin"), QStringLiteral("3 GB saved."));
        server.close(first, 2); // reaches us before the answer to the post that takes its place
        ASSERT_TRUE(eventually([&] { return posted.count() == 3; }));
        server.close(first + 100, 2);
        server.close(first, 2);
        ASSERT_TRUE(eventually([&] { return closed.count() >= 1; }));
        QTest::qWait(50);
        EXPECT_EQ(closed.count(), 1);
    }
}

TEST(DesktopNotifications, NoServerIsNoFailure)
{
    DesktopNotifier notifier;
    QSignalSpy posted(&notifier, &DesktopNotifier::posted);
    QSignalSpy closed(&notifier, &Notifier::closed);
    notifier.post(QStringLiteral("Kobalin"), QStringLiteral("1 GB saved."));
    ASSERT_TRUE(eventually([&] { return posted.count() == 1; }));
    EXPECT_EQ(posted.at(0).at(0).toUInt(), 0u);
    EXPECT_EQ(closed.count(), 1); // nothing is left to click
}

TEST(DesktopKeepAwake, ThePortalHoldsSuspendAndIdleUntilReleased)
{
    FakeInhibitPortal portal;
    ASSERT_TRUE(portal.registered);
    DesktopKeepAwake keepAwake;
    QSignalSpy settled(&keepAwake, &DesktopKeepAwake::settled);

    keepAwake.acquire(QStringLiteral("Converting videos"));
    keepAwake.acquire(QStringLiteral("Converting videos")); // held already
    ASSERT_TRUE(eventually([&] { return settled.count() == 1; }));
    EXPECT_EQ(keepAwake.holder(), QStringLiteral("portal"));
    ASSERT_EQ(portal.inhibits.size(), 1);
    EXPECT_EQ(portal.inhibits.first(), std::make_pair(uint(4 | 8), QStringLiteral("Converting videos")));

    keepAwake.release();
    EXPECT_FALSE(keepAwake.isHeld());
    ASSERT_TRUE(eventually([&] { return portal.closes == 1; }));

    // Released before the portal answered: the late grant is let go at once.
    keepAwake.acquire(QStringLiteral("Converting videos"));
    keepAwake.release();
    ASSERT_TRUE(eventually([&] { return portal.closes == 2; }));
    EXPECT_EQ(keepAwake.holder(), QString());
}

// Without a portal, logind's inhibitor is held as an open descriptor until released.
TEST(DesktopKeepAwake, WithoutAPortalLogindInhibitsSleepAndIdle)
{
    FakeLogind logind(QStringLiteral("logind"));
    ASSERT_TRUE(logind.registered);
    // logind lives on the system bus; here a second connection to the private bus stands in for it.
    QDBusConnection system = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("system"));
    {
        DesktopKeepAwake keepAwake(QDBusConnection::sessionBus(), system);
        QSignalSpy settled(&keepAwake, &DesktopKeepAwake::settled);
        keepAwake.acquire(QStringLiteral("Converting videos"));
        ASSERT_TRUE(eventually([&] { return settled.count() == 1; }));
        EXPECT_EQ(keepAwake.holder(), QStringLiteral("logind"));
        ASSERT_EQ(logind.inhibits.size(), 1);
        EXPECT_EQ(logind.inhibits.first(), (QStringList{QStringLiteral("sleep:idle"), QStringLiteral("Kobalin"),
                                                        QStringLiteral("Converting videos"), QStringLiteral("block")}));
        ASSERT_TRUE(eventually([&] { return logind.lastHeld(); }));

        keepAwake.release();
        EXPECT_FALSE(logind.lastHeld());

        // Destroying a holder releases too.
        keepAwake.acquire(QStringLiteral("Converting videos"));
        ASSERT_TRUE(eventually([&] { return settled.count() == 2; }));
        EXPECT_TRUE(logind.lastHeld());
    }
    EXPECT_FALSE(logind.lastHeld());
    QDBusConnection::disconnectFromBus(QStringLiteral("system"));
}

// The portal is asked for directories, several at once, in the folder given and tied to the
// window given; its answer comes back as local folders only, a cancel as cancelled.
TEST(DesktopFolderChooser, AsksThePortalTiedToTheWindow)
{
    FakeFileChooserPortal portal;
    ASSERT_TRUE(portal.registered);
    PortalFolderChooser chooser;
    QSignalSpy chosen(&chooser, &FolderChooser::chosen);
    QSignalSpy cancelled(&chooser, &FolderChooser::cancelled);
    QSignalSpy unavailable(&chooser, &FolderChooser::unavailable);

    chooser.choose(QStringLiteral("Choose folders"), QStringLiteral("Add"), QStringLiteral("/home/me/Videos"),
                   QStringLiteral("x11:3a00007"));
    ASSERT_TRUE(eventually([&] { return portal.calls.size() == 1; }));
    const FakeFileChooserPortal::Call first = portal.calls.first();
    EXPECT_EQ(first.parentWindow, QStringLiteral("x11:3a00007"));
    EXPECT_EQ(first.title, QStringLiteral("Choose folders"));
    EXPECT_EQ(first.options.value(QStringLiteral("accept_label")).toString(), QStringLiteral("Add"));
    EXPECT_EQ(first.options.value(QStringLiteral("directory")), QVariant(true));
    EXPECT_EQ(first.options.value(QStringLiteral("multiple")), QVariant(true));
    EXPECT_EQ(first.options.value(QStringLiteral("modal")), QVariant(true));
    EXPECT_EQ(first.options.value(QStringLiteral("current_folder")).toByteArray(), QByteArray("/home/me/Videos\0", 16));

    portal.answer(0, {QStringLiteral("file:///home/me/Videos"), QStringLiteral("https://example.org/x"),
                      QStringLiteral("file:///home/me/Beach%20day")});
    ASSERT_TRUE(eventually([&] { return chosen.count() == 1; }));
    EXPECT_EQ(chosen.at(0).at(0).value<QList<QUrl>>(),
              (QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/home/me/Videos")),
                           QUrl::fromLocalFile(QStringLiteral("/home/me/Beach day"))}));

    // No window and no folder: the portal's own choice of both.
    chooser.choose(QStringLiteral("Choose folders"), QStringLiteral("Add"), QString(), QString());
    ASSERT_TRUE(eventually([&] { return portal.calls.size() == 2; }));
    EXPECT_EQ(portal.calls.last().parentWindow, QString());
    EXPECT_FALSE(portal.calls.last().options.contains(QStringLiteral("current_folder")));
    portal.answer(1);
    ASSERT_TRUE(eventually([&] { return cancelled.count() == 1; }));
    EXPECT_EQ(chosen.count(), 1);
    EXPECT_EQ(unavailable.count(), 0);
}

// With no portal on the bus the caller is asked to show its own chooser, with the same texts.
TEST(DesktopFolderChooser, WithoutAPortalItIsUnavailable)
{
    PortalFolderChooser chooser;
    QSignalSpy unavailable(&chooser, &FolderChooser::unavailable);
    chooser.choose(QStringLiteral("Choose folders"), QStringLiteral("Add"), QStringLiteral("/home/me"),
                   QStringLiteral("x11:3a00007"));
    ASSERT_TRUE(eventually([&] { return unavailable.count() == 1; }));
    EXPECT_EQ(unavailable.at(0), (QVariantList{QStringLiteral("Choose folders"), QStringLiteral("Add"),
                                               QStringLiteral("/home/me")}));
}
