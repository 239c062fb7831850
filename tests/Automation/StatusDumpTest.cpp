/*
 * Pins the exact text of the status dump, from the name of an engine phase and the escaping of an
 * entry up to whole dumps. Two table tests call phaseDescription and quoted directly, while the
 * other two bring a model into a known state through ModelRig and compare everything statusDump
 * returns. A changed space, line order or escape therefore fails a test.
 */
#include "AutomationRig.h"
#include "Automation/StatusDump.h"

#include <QFile>
#include <gtest/gtest.h>

namespace kbl::testing {
namespace {

using automation::phaseDescription;
using automation::quoted;
using automation::statusDump;

TEST(StatusDump, PhasesAreWrittenWithTheReasonOfAPause)
{
    // A pause carries its reason with the full type path, and needsClearing adds its count as
    // well; the other phases are a single word.
    const std::pair<EnginePhase, const char *> cases[] = {
        {EnginePhase::idle(), "idle"},
        {EnginePhase::running(), "running"},
        {EnginePhase::finished(), "finished"},
        {EnginePhase::paused(PauseReason::user()), "paused(KobalinCore.PauseReason.user)"},
        {EnginePhase::paused(PauseReason::warm()), "paused(KobalinCore.PauseReason.warm)"},
        {EnginePhase::paused(PauseReason::lowBattery()), "paused(KobalinCore.PauseReason.lowBattery)"},
        {EnginePhase::paused(PauseReason::waitingForCharger()), "paused(KobalinCore.PauseReason.waitingForCharger)"},
        {EnginePhase::paused(PauseReason::needsClearing(3)), "paused(KobalinCore.PauseReason.needsClearing(count: 3))"},
        {EnginePhase::paused(PauseReason::noSpace()), "paused(KobalinCore.PauseReason.noSpace)"},
        {EnginePhase::paused(PauseReason::system()), "paused(KobalinCore.PauseReason.system)"},
        {EnginePhase::paused(PauseReason::resting()), "paused(KobalinCore.PauseReason.resting)"},
    };
    for (const auto &[phase, text] : cases)
        EXPECT_EQ(phaseDescription(phase), QString::fromUtf8(text));
}

TEST(StatusDump, EntriesEscapeQuotesBackslashesAndUnprintableCharacters)
{
    const std::pair<QString, const char *> cases[] = {
        {QStringLiteral("it couldn't be read"), R"("it couldn\'t be read")"},
        {QStringLiteral("say \"hi\" \\ bye"), R"("say \"hi\" \\ bye")"},
        {QStringLiteral("a\tb\nc\rd") + QChar(0) + u'e', R"("a\tb\nc\rd\0e")"},
        {QStringLiteral("bell\x07 del\x7f soft\u00ad"), R"("bell\u{7} del\u{7f} soft\u{ad}")"},
        {QStringLiteral("Café 😀 日本"), "\"Café 😀 日本\""},
        {QString(), R"("")"},
    };
    for (const auto &[text, written] : cases)
        EXPECT_EQ(quoted(text), QString::fromUtf8(written));
}

TEST(StatusDump, NoBatchGivesEmptyBracketsNoUnclearedAndNoClearError)
{
    ModelRig rig;
    EXPECT_EQ(statusDump(*rig.model), QStringLiteral("route=home phase=idle scan=idle found=0\n"
                                                     "worth=0 compact=0 freeable=0 MB\n"
                                                     "selected=0 items=[]\n"
                                                     "saved=0 MB uncleared=0 clearError=-"));
}

// A finished batch of two videos, one of them kept with its reason and carrying characters that
// need escaping in its name, and a failed clearing.
TEST(StatusDump, FinishedBatchMatchesTheGoldenText)
{
    ModelRig rig;
    VideoItem kept = video(QStringLiteral("4.mov"), 300'000'000);
    // The name holds an apostrophe, double quotes, a tab and a control character, so the escapes
    // are also checked inside a whole dump.
    kept.fileName = QStringLiteral("Ann's \"best\"\tclip\x01.mov");
    const VideoItem done = video(QStringLiteral("beach.mov"), 500'000'000, VideoOrigin::camera);
    VideoItem compact = video(QStringLiteral("compact.mov"), 250'000'000);
    compact.facts.duration = 600; // its new file would be no smaller
    rig.scanNow({done, kept, video(QStringLiteral("tiny.mov"), 60'000'000), compact});
    rig.model->toggle(done);
    rig.runBatch({done, kept});
    // Set after the batch and before the clearing, so the conversion ends normally and just the
    // clearing fails.
    rig.files.clearError = LibraryError::clearFailed(QStringLiteral("the disk said no"));
    bool cleared = false;
    // The flag turns true when the task has ended, which it does here although the clearing
    // failed. Settling the clock lets the task reach that end before the dump is taken.
    finishInto(rig.model->clearOriginals(), cleared);
    rig.clock.settle();
    ASSERT_TRUE(cleared);

    QFile golden(QStringLiteral(KBL_TEST_DATA_DIR "/golden/finished-batch.dump"));
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly));
    // The bytes are compared whole. A line feed added by an editor at the end of the golden file
    // would break this.
    EXPECT_EQ(statusDump(*rig.model), QString::fromUtf8(golden.readAll()));
}

} // namespace
} // namespace kbl::testing
