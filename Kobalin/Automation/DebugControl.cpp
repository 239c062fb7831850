#include "Automation/DebugControl.h"

#include "Automation/AtomicFile.h"
#include "Automation/AutomationCommands.h"
#include "Setup/LaunchOptions.h"

#include <QPointer>
#include <QThread>
#include <cstdio>

namespace kbl::automation {

namespace {

// The most one poll reads, so that a flood of text is worked through a piece at a time.
constexpr qint64 readPerPoll = 4 * 1024 * 1024;

} // namespace

DebugControl &DebugControl::shared()
{
    static DebugControl control;
    return control;
}

DebugControl::DebugControl(EngineClock *clock, uid_t owner, QObject *parent)
    : QObject(parent), m_clock(clock ? clock : &EngineClock::system()), m_owner(owner)
{
}

void DebugControl::start(const QStringList &arguments, AutomationHost *host)
{
    if (m_file)
        return; // the window may appear more than once
    const auto path = launch::value(arguments, u"-KBLControl");
    if (!path)
        return;
    ControlFile file(*path, m_owner);
    // A file that cannot be made now may still be readable later; one that breaks the rules never is.
    if (const auto problem = file.createEmpty(); problem && problem->kind == ControlFileError::Kind::refused) {
        std::fprintf(stderr, "%s\n", problem->message.toLocal8Bit().constData());
        return;
    }
    m_host = host;
    m_offset = 0;
    m_pending = PendingLines();
    m_file = std::move(file);
    scheduleTick();
}

void DebugControl::scheduleTick()
{
    m_clock->schedule(pollSeconds, [self = QPointer<DebugControl>(this)] {
        if (!self)
            return;
        // The commands run in here may destroy this object or switch the channel off, so both are
        // checked again before the next poll is armed.
        self->tick();
        if (self && self->m_file)
            self->scheduleTick();
    });
}

void DebugControl::switchOff(const QString &message)
{
    std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
    // Clearing m_file is what ends the polling.
    m_file.reset();
    m_host = nullptr;
}

void DebugControl::tick()
{
    Q_ASSERT(QThread::currentThread() == thread());
    if (!m_file)
        return;
    const QString path = m_file->path();
    if (const auto number = m_host->visibleWindowNumber())
        writeFileAtomically(path + QStringLiteral(".wid"), QByteArray::number(*number));

    const auto read = m_file->readAfter(m_offset, readPerPoll);
    if (!read) {
        if (read.error().kind == ControlFileError::Kind::refused)
            switchOff(read.error().message);
        return;
    }
    m_offset += read->size();
    for (int dropped = m_pending.append(*read); dropped > 0; --dropped)
        std::fprintf(stderr, "control file %s: a line longer than 64 KiB was dropped\n",
                     path.toLocal8Bit().constData());
    const auto lines = m_pending.takeLines();
    if (!lines)
        return; // nothing new, or a line still being written

    const QString text = QString::fromUtf8(*lines); // invalid sequences become U+FFFD
    const QString dumpPath = path + QStringLiteral(".dump");
    for (QStringView line : QStringView(text).split(u'\n', Qt::SkipEmptyParts))
        if (runCommand(line, *m_host, dumpPath) == AfterCommand::stop)
            break;
}

} // namespace kbl::automation
