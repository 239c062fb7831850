// kbl-convert SOURCE OUTPUT [--quality looksTheSame|smaller|smallest] [--shrink4K]
//             [--speed fast|balanced|gentle]
// Probes, converts and verifies one video the way the item processor does, leaves OUTPUT as it is
// whatever the outcome, and prints one JSON line: outputBytes, seconds, targetBitrate,
// audioPassthrough, speed, encoder, verification ("passed", "alreadyCompact" or "failed") and
// reason. Exit status: 0 passed or already compact, 1 failed, 2 bad arguments.

#include "Converter/HEVCConverter.h"
#include "Json/Json.h"
#include "Probe/VideoProbe.h"
#include "Verifier/Verifier.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QJsonObject>
#include <QStringList>
#include <chrono>
#include <cstdio>
#include <optional>

using namespace kbl;

namespace {

int usage()
{
    std::fputs("usage: kbl-convert SOURCE OUTPUT [--quality looksTheSame|smaller|smallest] [--shrink4K]"
               " [--speed fast|balanced|gentle]\n",
               stderr);
    return 2;
}

struct Arguments {
    QString source;
    QString output;
    ConversionSettings settings = ConversionSettings::defaults();
};

std::optional<Arguments> parse(const QStringList &args)
{
    Arguments parsed;
    QStringList positional;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString &a = args[i];
        if (a == u"--shrink4K") {
            parsed.settings.shrink4K = true;
        } else if (a == u"--quality" || a == u"--speed") {
            if (++i >= args.size())
                return std::nullopt;
            if (a == u"--quality") {
                const auto quality = Quality::fromRawValue(args[i]);
                if (!quality)
                    return std::nullopt;
                parsed.settings.quality = *quality;
            } else {
                const auto speed = SpeedMode::fromRawValue(args[i]);
                if (!speed)
                    return std::nullopt;
                parsed.settings.speed = *speed;
            }
        } else if (a.startsWith(u"--")) {
            return std::nullopt;
        } else {
            positional.append(a);
        }
    }
    if (positional.size() != 2 || positional[0].isEmpty() || positional[1].isEmpty())
        return std::nullopt;
    parsed.source = positional[0];
    parsed.output = positional[1];
    return parsed;
}

int report(const ConversionStats &stats, const QString &verification, const QString &reason)
{
    const QJsonObject line{
        {QStringLiteral("outputBytes"), stats.outputBytes},
        {QStringLiteral("seconds"), stats.seconds},
        {QStringLiteral("targetBitrate"), stats.targetBitrate},
        {QStringLiteral("audioPassthrough"), stats.audioPassthrough},
        {QStringLiteral("speed"), stats.speed},
        {QStringLiteral("encoder"), stats.encoder},
        {QStringLiteral("verification"), verification},
        {QStringLiteral("reason"), reason},
    };
    const auto text = json::encode(line);
    if (!text) {
        std::fputs("kbl-convert: a number is not finite\n", stderr);
        return 1;
    }
    std::fwrite(text->constData(), 1, static_cast<size_t>(text->size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
    return verification == u"failed" ? 1 : 0;
}

// A line for a run that stopped before verification.
int failed(const QString &output, double seconds, const QString &reason)
{
    ConversionStats stats;
    const QFileInfo info(output);
    stats.outputBytes = info.exists() ? info.size() : 0;
    stats.seconds = seconds;
    return report(stats, QStringLiteral("failed"), reason);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const auto args = parse(app.arguments().mid(1));
    if (!args)
        return usage();
    const auto started = std::chrono::steady_clock::now();
    const auto elapsed = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    };

    const ProbeResult probed = VideoProbe::probeSync(args->source);
    if (!probed)
        return failed(args->output, elapsed(), probed.error().errorDescription());
    VideoFacts facts = *probed;
    if (facts.fileBytes == 0)
        facts.fileBytes = QFileInfo(args->source).size();
    if (facts.duration <= 0)
        return failed(args->output, elapsed(), QStringLiteral("it has no length"));

    ConversionJob job;
    job.source = args->source;
    job.output = args->output;
    job.fileType = ConversionJob::fileTypeForExtension(QFileInfo(args->source).suffix()).type;
    job.facts = facts;
    job.settings = args->settings;
    job.realTimePacing = args->settings.speed == SpeedMode::balanced;
    HEVCConverter converter(job);
    const ConversionResult converted = converter.runBlocking();
    if (!converted)
        return failed(args->output, elapsed(), converted.error().errorDescription());

    const SourceExpectation expected = Verifier::expectationSync(args->source, facts, args->settings.shrink4K);
    const OutputFacts measured = Verifier::measureSync(args->output);
    const VerificationOutcome outcome = Verifier::evaluate(expected, measured);
    if (const auto *failure = outcome.as<VerificationOutcome::Failed>())
        return report(*converted, QStringLiteral("failed"), failure->reason);
    if (outcome.as<VerificationOutcome::AlreadyCompact>())
        return report(*converted, QStringLiteral("alreadyCompact"), QString());
    return report(*converted, QStringLiteral("passed"), QString());
}
