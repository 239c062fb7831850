// The felt progress strip of a 2,000-video batch: one more video done (1,000 to 1,001), beside our
// own full redraw of the same strip (a first drawing). "layer": the cached layer of holes and
// stitches alone; "frame": the whole strip drawn into an image, felt and thread included. Each
// line gives its aim (the update redraws only the band of slots that changed) and whether it
// was met.

#include "BenchTiming.h"
#include "FeltViews/ProgressStrip.h"
#include "FeltViews/StripLayout.h"
#include "Formatting/Numbers.h"

#include <QGuiApplication>

#include <cstdio>
#include <memory>
#include <vector>

using namespace kbl;
using bench::median;
using bench::seconds;

namespace {

// Each run brings a strip to 1,000 videos done outside the timing, then times the step to 1,001; a
// second, new object is timed going straight to 1,001. This is done for StripCloth alone and for
// the whole StripSewingItem, at scales 1 and 2. report() then prints the medians of the fifteen
// runs, two lines for each scale.
constexpr int total = 2000;
constexpr int runs = 15;
constexpr qreal width = 640;

void report(const char *name, qreal scale, double ours, double peer, int slotsDrawn, double aim)
{
    const QString line =
        QStringLiteral("{\"bench\":\"strip\",\"case\":\"%1\",\"peer\":\"our own full redraw of the strip\","
                       "\"scale\":%2,\"videos\":%3,\"ours_s\":%4,\"peer_s\":%5,\"ratio\":%6,\"slots_redrawn\":%7,"
                       "\"runs\":%8,")
            .arg(QLatin1String(name), fixed(scale, 0))
            .arg(total)
            .arg(fixed(ours, 6), fixed(peer, 6), fixed(ours / peer, 4))
            .arg(slotsDrawn)
            .arg(runs);
    const std::string aimText = "<= " + fixed(aim, 1).toStdString() + "x our own full redraw";
    std::printf("%s%s}\n", line.toUtf8().constData(), bench::aimFields(aimText, ours <= aim * peer).c_str());
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QList<int> gaps{7, 300, 999};

    for (const qreal scale : {1.0, 2.0}) {
        std::vector<double> update, full, frameUpdate, frameFull;
        int slotsDrawn = 0;
        for (int run = 0; run < runs; ++run) {
            StripCloth cloth;
            cloth.update(StripLayout(total, 1000, gaps, width), {}, Appearance::Light, scale);
            update.push_back(seconds([&] { cloth.update(StripLayout(total, 1001, gaps, width), {}, Appearance::Light, scale); }));
            slotsDrawn = cloth.slotsDrawn();
            StripCloth fresh;
            full.push_back(seconds([&] { fresh.update(StripLayout(total, 1001, gaps, width), {}, Appearance::Light, scale); }));

            StripSewingItem strip;
            strip.setSize({width, StripLayout::height});
            strip.setTotal(total);
            strip.setGaps(gaps);
            strip.setDone(1000);
            strip.setShowNeedle(true);
            strip.renderImage(scale);
            frameUpdate.push_back(seconds([&] {
                strip.setDone(1001);
                strip.renderImage(scale);
            }));
            auto first = std::make_unique<StripSewingItem>();
            frameFull.push_back(seconds([&] {
                first->setSize({width, StripLayout::height});
                first->setTotal(total);
                first->setGaps(gaps);
                first->setDone(1001);
                first->setShowNeedle(true);
                first->renderImage(scale);
            }));
        }
        report("layer", scale, median(update), median(full), slotsDrawn, 0.1);
        report("frame", scale, median(frameUpdate), median(frameFull), slotsDrawn, 0.5);
    }
    return 0;
}
