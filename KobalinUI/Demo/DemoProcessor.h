#pragma once

// Pretends to convert a video for demonstration mode: 30 paced steps that follow the control,
// then a made-up result. Touches no file and asks the library for nothing.

#include "Engine/EngineClock.h"
#include "Engine/ItemProcessor.h"

namespace kbl {

class DemoProcessor final : public ItemProcessor {
public:
    static constexpr int steps = 30;
    // How often a paused item looks at its control again.
    static constexpr double pausePollSeconds = 0.05;

    // About `secondsPerItem` of unpaused time per video; sleeps go through `clock` (the real
    // one when null).
    explicit DemoProcessor(double secondsPerItem, EngineClock *clock = nullptr);

    double secondsPerItem() const { return m_secondsPerItem; }

    // Interrupted when cancelled before a step; kept for the built-in video 4 ("its sound came
    // out a different length"); otherwise done at 97 % of the estimate, at "/demo/out/<id>".
    QCoro::Task<ProcessResult> process(QueueItem item, ConversionSettings settings, MediaLibrary *library,
                                       std::shared_ptr<ProcessControl> control, ProgressFunction progress) override;

private:
    const double m_secondsPerItem;
    EngineClock *const m_clock;
};

} // namespace kbl
