#pragma once

// What the benchmarks that run our converter beside the ffmpeg command line share: timing and
// memory of child processes, the plan our converter makes for a job and the same encode spelled
// for ffmpeg.

#include "Converter/ConversionJob.h"

#include <QString>
#include <QStringList>
#include <string>
#include <vector>

namespace kbl::bench {

double now();
double median(std::vector<double> values);
// The number after `--runs` among the arguments, at least 1; `fallback` without one.
int runsArgument(const QStringList &args, int fallback);

// Names the benchmark in the error line fail() prints.
void setName(const QString &name);
// Prints {"bench": NAME, "error": message} and ends the process with status 1.
[[noreturn]] void fail(const QString &message);

// Peak resident size (VmHWM) of a process and of every process below it, in MiB.
double peakRssMb(const QString &pid);

struct Measured {
    double seconds = 0;
    double cpuSeconds = 0; // user and system time of the process and the children it waited for
    double rssMb = 0;      // the largest peak of the process or one of its children
};

// Runs a program to its end with its standard output in `sink`; a failure ends the benchmark.
Measured measureProcess(std::vector<std::string> args, const QString &sink, const QString &what);

// The preset our converter gives libx265 at the fast speed, or none for x265's default.
const char *x265Preset();

// A job of our converter for one source, with its probed facts.
ConversionJob jobFor(const QString &source, const QString &output, FileType type, const ConversionSettings &settings);

// What our converter gives the encoder for a job.
struct Plan {
    qint64 bitRate = 0;
    qint64 keyInterval = 0;
    qint64 width = 0;
    qint64 height = 0;
    bool resized = false;
};
Plan planFor(const ConversionJob &job);

// The same encode with the ffmpeg command line: libx265 with the same preset, average bit rate,
// key-frame interval and output size, sound copied.
std::vector<std::string> ffmpegArgs(const QString &source, const QString &output, const Plan &plan);

} // namespace kbl::bench
