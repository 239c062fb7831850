/*
 * Plays out one conversion on the clock: each step sleeps a thirtieth of the set time and reports
 * the fraction reached, and the shared control is polled between sleeps. Once the steps are
 * through, the item's id alone decides between a kept and a done result.
 */
#include "Demo/DemoProcessor.h"

#include <cmath>

namespace kbl {

namespace {

const QLatin1String outputPrefix("/demo/out/");
// The slash keeps "/demo/14.mov" from matching, which also ends in "4.mov".
const QLatin1String keptFileSuffix("/4.mov");
const QLatin1String keptPhotosID("photos:demo-4");
const QLatin1String keptReason("its sound came out a different length");

} // namespace

DemoProcessor::DemoProcessor(double secondsPerItem, EngineClock *clock)
    : m_secondsPerItem(secondsPerItem)
    , m_clock(clock ? clock : &EngineClock::system())
{
}

QCoro::Task<ProcessResult> DemoProcessor::process(QueueItem item, ConversionSettings, MediaLibrary *,
                                                  std::shared_ptr<ProcessControl> control,
                                                  ProgressFunction progress)
{
    // Nothing of `this` is touched after the first sleep.
    EngineClock &clock = *m_clock;
    const double secondsPerItem = m_secondsPerItem;
    auto token = TaskToken::make();

    for (int step = 1; step <= steps; ++step) {
        if (control->isCancelled())
            co_return ProcessResult::interrupted();
        // Cancelling also ends the wait, so a paused item does not go on polling after it.
        while (control->isPaused() && !control->isCancelled())
            co_await TaskToken::sleep(token, clock, pausePollSeconds);
        co_await TaskToken::sleep(token, clock, secondsPerItem / steps);
        if (progress)
            progress(double(step) / steps);
    }

    if (item.id.endsWith(keptFileSuffix) || item.id == keptPhotosID)
        co_return ProcessResult::kept(keptReason, false, secondsPerItem);
    // Rounds down to whole bytes: an estimate of 1001 gives 970.97, so 970.
    const auto outputBytes = qint64(std::trunc(double(item.estBytes) * 0.97));
    co_return ProcessResult::done(OutputRef::file(outputPrefix + item.id), outputBytes, item.sourceBytes,
                                  item.facts.duration / 3.0);
}

} // namespace kbl
