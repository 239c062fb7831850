/*
 * Renders the state of the model and its engine as text and can put that text in a file.
 * statusDump takes the summary once, spells each queue item through quoted and the engine's phase
 * through phaseDescription, and joins four formatted lines. writeStatusDump encodes the result as
 * UTF-8 and hands it to the atomic writer. No state is kept between calls, so a dump shows the
 * values of its own moment.
 */
#include "Automation/StatusDump.h"

#include "AppModel/AppModel.h"
#include "Automation/AtomicFile.h"
#include "Formatting/Format.h"

#include <QStringList>

namespace kbl::automation {

namespace {

// Merges several lambdas into one callable, so std::visit picks the branch by the alternative's
// type. There is no catch-all lambda: a new pause reason does not compile until it gets a name
// here.
template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};

QString reasonDescription(const PauseReason &reason)
{
    return std::visit(Overloaded{
                          [](const PauseReason::User &) { return QStringLiteral("user"); },
                          [](const PauseReason::Warm &) { return QStringLiteral("warm"); },
                          [](const PauseReason::LowBattery &) { return QStringLiteral("lowBattery"); },
                          [](const PauseReason::WaitingForCharger &) { return QStringLiteral("waitingForCharger"); },
                          [](const PauseReason::NeedsClearing &c) {
                              return QStringLiteral("needsClearing(count: %1)").arg(c.count);
                          },
                          [](const PauseReason::NoSpace &) { return QStringLiteral("noSpace"); },
                          [](const PauseReason::System &) { return QStringLiteral("system"); },
                          [](const PauseReason::Resting &) { return QStringLiteral("resting"); },
                      },
                      reason.value());
}

QString scanStateName(AppModel::ScanState state)
{
    switch (state) {
    case AppModel::ScanState::Idle:
        return QStringLiteral("idle");
    case AppModel::ScanState::Scanning:
        return QStringLiteral("scanning");
    case AppModel::ScanState::Done:
        return QStringLiteral("done");
    }
    // Reached only by a value outside the enumeration; the dump then has nothing after "scan=".
    return {};
}

} // namespace

QString phaseDescription(const EnginePhase &phase)
{
    switch (phase.kind()) {
    case EnginePhase::Kind::idle:
        return QStringLiteral("idle");
    case EnginePhase::Kind::running:
        return QStringLiteral("running");
    case EnginePhase::Kind::finished:
        return QStringLiteral("finished");
    case EnginePhase::Kind::paused:
        // Only a pause goes on to the line below, which dereferences the reason, so a paused phase
        // must carry one.
        break;
    }
    return QStringLiteral("paused(KobalinCore.PauseReason.") + reasonDescription(*phase.reason()) + u')';
}

QString quoted(QStringView text)
{
    QString out;
    out.reserve(text.size() + 2);
    out += u'"';
    for (char32_t c : text.toUcs4()) {
        switch (c) {
        case U'\\': out += u"\\\\"; continue;
        case U'"': out += u"\\\""; continue;
        case U'\'': out += u"\\'"; continue;
        case U'\0': out += u"\\0"; continue;
        case U'\n': out += u"\\n"; continue;
        case U'\r': out += u"\\r"; continue;
        case U'\t': out += u"\\t"; continue;
        default: break;
        }
        if (QChar::isPrint(c))
            out += QStringView(QChar::fromUcs4(c));
        else
            out += QStringLiteral("\\u{%1}").arg(uint(c), 0, 16);
    }
    out += u'"';
    return out;
}

QString statusDump(const AppModel &model)
{
    const ConversionEngine &engine = *model.engine();
    const ScanSummary summary = model.summary();

    QStringList entries;
    for (const QueueItem &item : engine.items())
        entries.append(quoted(item.fileName + u':' + item.state.rawValue() + u':' + item.reason.value_or(QString())));

    // Each arg call fills all its places in one pass, so a "%1" inside a file name or an error
    // text stays as it is. Chained calls would replace it.
    const QStringList lines{
        QStringLiteral("route=%1 phase=%2 scan=%3 found=%4")
            .arg(AppModel::routeName(model.route()), phaseDescription(engine.phase()),
                 scanStateName(model.scanState()), QString::number(model.allItems().size())),
        QStringLiteral("worth=%1 compact=%2 freeable=%3")
            .arg(QString::number(summary.worth.size()), QString::number(summary.alreadyCompact),
                 Format::bytesSplit(summary.freeableBytes).text()),
        QStringLiteral("selected=%1 items=[%2]")
            .arg(QString::number(model.selection().size()), entries.join(QStringLiteral(", "))),
        QStringLiteral("saved=%1 uncleared=%2 clearError=%3")
            .arg(Format::bytesSplit(engine.savedBytes()).text(), QString::number(engine.unclearedCount()),
                 engine.lastClearError().value_or(QStringLiteral("-"))),
    };
    return lines.join(u'\n');
}

void writeStatusDump(const AppModel &model, const QString &path)
{
    writeFileAtomically(path, statusDump(model).toUtf8());
}

} // namespace kbl::automation
