// kbl-convert SOURCE OUTPUT [--quality looksTheSame|smaller|smallest] [--shrink4K]
//             [--speed fast|balanced|gentle]
// Probes, converts and verifies one video the way the item processor does and prints one JSON line:
// outputBytes, seconds, targetBitrate, audioPassthrough, speed, encoder, verification ("passed",
// "alreadyCompact" or "failed") and reason. The new file is written under a hidden name beside
// OUTPUT and takes OUTPUT's name only once it has passed the check; a failed one is removed. An
// existing OUTPUT is never replaced. Exit status: 0 passed or already compact, 1 failed, 2 bad
// arguments or OUTPUT already there.

#include "Converter/ConversionError.h"
#include "Converter/HEVCConverter.h"
#include "Json/Json.h"
#include "Probe/VideoProbe.h"
#include "Verifier/Verifier.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <QJsonObject>
#include <QStringList>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <stdio.h>
#include <unistd.h>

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
int failed(double seconds, const QString &reason)
{
    ConversionStats stats;
    stats.seconds = seconds;
    return report(stats, QStringLiteral("failed"), reason);
}

// Gives the finished file its name, unless something has taken that name meanwhile: 0, or errno.
int moveIntoPlace(const QString &from, const QString &to)
{
    const QByteArray a = QFile::encodeName(from);
    const QByteArray b = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, a.constData(), AT_FDCWD, b.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // A file system without the no-replace rename: a new link fails on an existing name too.
    if (::link(a.constData(), b.constData()) != 0)
        return errno;
    ::unlink(a.constData());
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const auto args = parse(app.arguments().mid(1));
    if (!args)
        return usage();
    const QFileInfo output(args->output);
    if (output.exists() || output.isSymLink()) {
        std::fprintf(stderr, "kbl-convert: %s is already there; choose a name that is free\n",
                     QFile::encodeName(args->output).constData());
        return 2;
    }
    // Hidden and unfinished-looking until it has passed the check.
    const QString work = output.dir().filePath(QStringLiteral(".") + output.fileName() + QLatin1Char('.')
                                               + QUuid::createUuid().toString(QUuid::Id128).left(12)
                                               + QStringLiteral(".part"));
    const auto started = std::chrono::steady_clock::now();
    const auto elapsed = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    };

    const ProbeResult probed = VideoProbe::probeSync(args->source);
    if (!probed)
        return failed(elapsed(), probed.error().errorDescription());
    VideoFacts facts = *probed;
    if (facts.fileBytes == 0)
        facts.fileBytes = QFileInfo(args->source).size();
    if (facts.duration <= 0)
        return failed(elapsed(), QStringLiteral("it has no length"));

    ConversionJob job;
    job.source = args->source;
    job.output = work;
    job.fileType = ConversionJob::fileTypeForExtension(QFileInfo(args->source).suffix()).type;
    job.facts = facts;
    job.settings = args->settings;
    job.realTimePacing = args->settings.speed == SpeedMode::balanced;
    HEVCConverter converter(job);
    const ConversionResult converted = converter.runBlocking();
    if (!converted)
        return failed(elapsed(), converted.error().errorDescription());

    const SourceExpectation expected = Verifier::expectationSync(args->source, facts, args->settings.shrink4K);
    const OutputFacts measured = Verifier::measureSync(work);
    const VerificationOutcome outcome = Verifier::evaluate(expected, measured);
    if (const auto *failure = outcome.as<VerificationOutcome::Failed>()) {
        QFile::remove(work);
        ConversionStats stats = *converted;
        stats.outputBytes = 0;
        return report(stats, QStringLiteral("failed"), failure->reason);
    }
    if (const int error = moveIntoPlace(work, args->output)) {
        QFile::remove(work);
        return failed(elapsed(), ConversionError::cannotWrite(error == EEXIST ? QStringLiteral("a file already has the new file's name")
                                                                               : QString::fromLocal8Bit(std::strerror(error)))
                                     .errorDescription());
    }
    if (outcome.as<VerificationOutcome::AlreadyCompact>())
        return report(*converted, QStringLiteral("alreadyCompact"), QString());
    return report(*converted, QStringLiteral("passed"), QString());
}
