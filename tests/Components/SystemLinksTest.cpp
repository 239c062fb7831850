/*
 * Checks which URLs the app's links ask the desktop to open, without opening any. A capture object
 * replaces the process-wide opener while it lives, records each URL and decides whether opening it
 * counts as a success. One test goes through the links one by one; the other refuses the first URL
 * to force the fallback.
 */
#include "Components/SystemLinks.h"

#include "Trash/Trash.h"

#include <QList>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

using kbl::SystemLinks;

// Every URL a link hands over, answering `opens` for each; the real opener comes back after.
struct Captured {
    QList<QUrl> urls;
    std::function<bool(const QUrl &)> opens = [](const QUrl &) { return true; };
    SystemLinks::Opener previous;

    Captured()
    {
        // The opener holds `this` and reads `opens` at each call, so a test can change the answer
        // after construction, but the object must stay where it is while installed. A URL is
        // recorded before it is answered, so refused ones are listed too.
        previous = SystemLinks::setOpener([this](const QUrl &url) {
            urls.append(url);
            return opens(url);
        });
    }
    ~Captured() { SystemLinks::setOpener(previous); }
};

TEST(SystemLinks, EachLinkHandsOverItsURL)
{
    const QString site = QStringLiteral(KBL_SITE_EXPECTED);
    const struct {
        std::function<void()> follow;
        QString url;
    } links[] = {
        {[] { SystemLinks::openSettings(); }, QStringLiteral("kobalin-photos:access")},
        {[] { SystemLinks::openTrash(); }, QStringLiteral("trash:///")},
        {[] { SystemLinks::openWebPage(SystemLinks::Website); }, site + QStringLiteral("/apps/kobalin/")},
        {[] { SystemLinks::openWebPage(SystemLinks::PrivacyPolicy); }, site + QStringLiteral("/apps/kobalin/privacy/")},
        {[] { SystemLinks::openWebPage(SystemLinks::Support); }, site + QStringLiteral("/contact-us/")},
    };
    for (const auto &link : links) {
        // A new capture for each link keeps the count at one.
        Captured captured;
        link.follow();
        ASSERT_EQ(captured.urls.size(), 1) << qPrintable(link.url);
        EXPECT_EQ(captured.urls[0].toString(), link.url);
    }
}

// When nothing opens the desktop's Trash, the home Trash's own folder of items is opened instead.
TEST(SystemLinks, TrashFallsBackToTheTrashFolder)
{
    Captured captured;
    // Refuses only the `trash` scheme, so the folder's file URL that follows is accepted.
    captured.opens = [](const QUrl &url) { return url.scheme() != QLatin1String("trash"); };
    SystemLinks::openTrash();
    ASSERT_EQ(captured.urls.size(), 2);
    EXPECT_EQ(captured.urls[0].toString(), QStringLiteral("trash:///"));
    EXPECT_EQ(captured.urls[1], QUrl::fromLocalFile(kbl::trash::homeTrash() + QStringLiteral("/files")));
}

} // namespace
