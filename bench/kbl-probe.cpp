// kbl-probe [--metadata] FILE…: one JSON line per file with the facts the probe measures, or
// {"error": text, "file": path}. --metadata adds "metadata": the items a converted file would
// carry over and the creation date found.

#include "Json/Json.h"
#include "Metadata/MetadataCopier.h"
#include "Probe/VideoProbe.h"

#include <QCoreApplication>
#include <QJsonObject>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace kbl;

namespace {

// Extra fields a flag adds to every line of a probed file.
using LineExtra = std::function<void(const QString &path, QJsonObject &line)>;

// main() sorts the arguments into flags and files, then takes the files one by one through
// lineFor(), which probes, and printLine(), which writes the result. A flag is a name paired with
// a function that adds fields to the finished JSON object, so the probing code knows nothing of
// single flags. A file that can't be probed still gets its line, and the run goes on to the next.
struct Flag {
    const char *name;
    LineExtra extra;
};

// Flags that add fields to each line.
std::vector<Flag> lineFlags()
{
    // An entry added here is accepted by main() and listed by usage() with no other change.
    return {
        {"--metadata", [](const QString &path, QJsonObject &line) {
             line.insert(QStringLiteral("metadata"), MetadataCopier::probeReport(path));
         }},
    };
}

QJsonObject lineFor(const QString &path, const std::vector<LineExtra> &extras)
{
    const ProbeResult result = VideoProbe::probeSync(path);
    if (!result)
        return {{QStringLiteral("error"), result.error().errorDescription()}, {QStringLiteral("file"), path}};
    QJsonObject line = result->toJson().toObject();
    line.insert(QStringLiteral("file"), path);
    // Runs after the probe's own fields are in, in the order of the flags; an extra that inserts
    // an existing key replaces its value.
    for (const LineExtra &extra : extras)
        extra(path, line);
    return line;
}

void printLine(const QJsonObject &line, const QString &path)
{
    // Encoding gives nothing when a number is not finite. The replacement line holds two strings
    // and no number.
    auto text = json::encode(line);
    if (!text)
        text = json::encode(QJsonObject{{QStringLiteral("error"), QStringLiteral("the facts are not finite")},
                                        {QStringLiteral("file"), path}});
    std::fwrite(text->constData(), 1, static_cast<size_t>(text->size()), stdout);
    std::fputc('\n', stdout);
}

int usage()
{
    std::fputs("usage: kbl-probe", stderr);
    for (const Flag &flag : lineFlags())
        std::fprintf(stderr, " [%s]", flag.name);
    std::fputs(" FILE...\n", stderr);
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const std::vector<Flag> flags = lineFlags();
    std::vector<LineExtra> extras;
    QStringList files;
    bool onlyFiles = false;
    for (const QString &argument : app.arguments().mid(1)) {
        // The first "--" ends the flags, so a file called "--a.mov" can follow it; a second "--"
        // is taken as a file name.
        if (!onlyFiles && argument == u"--") {
            onlyFiles = true;
        } else if (!onlyFiles && argument.startsWith(u"--")) {
            auto flag = std::find_if(flags.begin(), flags.end(),
                                     [&](const Flag &f) { return argument == QLatin1String(f.name); });
            // An unknown flag ends the run before any file is probed.
            if (flag == flags.end())
                return usage();
            extras.push_back(flag->extra);
        } else {
            files.append(argument);
        }
    }
    if (files.isEmpty())
        return usage();
    int failures = 0;
    for (const QString &path : files) {
        const QJsonObject line = lineFor(path, extras);
        failures += line.contains(u"error") ? 1 : 0;
        printLine(line, path);
    }
    std::fflush(stdout);
    return failures == 0 ? 0 : 1;
}
