#pragma once

// Checks a converted file against its original before the original may be touched.

#include "Models/VideoRecords.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QMap>
#include <QString>
#include <optional>
#include <variant>

namespace kbl {

struct SourceExpectation {
    qint64 displayWidth = 0;
    qint64 displayHeight = 0;
    double duration = 0;
    QList<double> audioDurations;
    qint64 fileBytes = 0;
    double videoDuration = 0; // length of the picture track
    double displayAspect = 0; // width ÷ height as shown, pixel aspect and rotation applied
    // Colour primaries, transfer and matrix the new file must be tagged with: those of a 10-bit
    // or HDR source, which look wrong under any others. None: any tags do.
    std::optional<QMap<QString, QString>> colors;

    bool operator==(const SourceExpectation &) const = default;
};

struct OutputFacts {
    bool opened = false;
    qint64 videoTrackCount = 0;
    QString videoCodec;
    qint64 displayWidth = 0;
    qint64 displayHeight = 0;
    double duration = 0;
    qint64 audioTrackCount = 0;
    QList<double> audioDurations;
    QList<bool> framesDecoded;
    // None when the size of the new file could not be read.
    std::optional<qint64> fileBytes = 0;
    double videoDuration = 0; // length of the first picture track
    double displayAspect = 0; // of the first picture track; 0 when it has no size
    std::optional<QMap<QString, QString>> colors; // its tags, as a writer is given them; none when untagged

    static OutputFacts unopened() { return {}; }

    bool operator==(const OutputFacts &) const = default;
};

class VerificationOutcome {
public:
    struct Failed {
        QString reason;
        bool operator==(const Failed &) const = default;
    };
    struct Passed {
        bool operator==(const Passed &) const = default;
    };
    struct AlreadyCompact {
        bool operator==(const AlreadyCompact &) const = default;
    };
    using Case = std::variant<Failed, Passed, AlreadyCompact>;

    static VerificationOutcome failed(QString reason) { return VerificationOutcome(Failed{std::move(reason)}); }
    static VerificationOutcome passed() { return VerificationOutcome(Passed{}); }
    static VerificationOutcome alreadyCompact() { return VerificationOutcome(AlreadyCompact{}); }

    const Case &value() const { return m_case; }
    template <class T>
    const T *as() const { return std::get_if<T>(&m_case); }

    bool operator==(const VerificationOutcome &) const = default;

private:
    explicit VerificationOutcome(Case c) : m_case(std::move(c)) {}
    Case m_case;
};

namespace Verifier {

// What the new file must match. Never fails: unreadable parts fall back to values.
QCoro::Task<SourceExpectation> expectation(QString sourcePath, VideoFacts facts, bool shrink4K);
SourceExpectation expectationSync(const QString &sourcePath, const VideoFacts &facts, bool shrink4K);

// The same facts read from the new file, with three test decodes.
QCoro::Task<OutputFacts> measure(QString outputPath);
OutputFacts measureSync(const QString &outputPath);

// The first failing test gives its reason; otherwise the size rule decides.
VerificationOutcome evaluate(const SourceExpectation &source, const OutputFacts &output);

// The largest allowed difference of two lengths, in seconds.
double tolerance(double seconds);

} // namespace Verifier

} // namespace kbl
