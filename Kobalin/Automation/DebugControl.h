#pragma once

// The automation channel: an outside script appends command lines to a control file and the
// application runs each new complete line, polling every 0.3 s. Beside the control file it keeps
// "<path>.wid" (the main window's number) and writes "<path>.dump" on request. Off unless the
// launch arguments hold -KBLControl followed by the file's path. Main thread only.

#include "Automation/AutomationHost.h"
#include "Automation/ControlFile.h"
#include "Automation/PendingLines.h"
#include "Engine/EngineClock.h"

#include <QObject>
#include <QStringList>
#include <optional>
#include <unistd.h>

namespace kbl::automation {

class DebugControl final : public QObject {
    Q_OBJECT

public:
    static constexpr double pollSeconds = 0.3;

    // The one channel of the process.
    static DebugControl &shared();

    // Polls on `clock` (the real one when null); the control file must belong to `owner`.
    explicit DebugControl(EngineClock *clock = nullptr, uid_t owner = ::geteuid(), QObject *parent = nullptr);

    // Switches the channel on, once: takes the path after the first -KBLControl, empties or creates
    // the control file and polls from then on, acting on `host` (which must outlive the channel).
    // A control file that breaks the safety rules is refused with a message on stderr; the channel
    // stays off.
    void start(const QStringList &arguments, AutomationHost *host);

    bool isOn() const { return m_file.has_value(); }
    // The control file's path while the channel is on.
    QString path() const { return m_file ? m_file->path() : QString(); }

    // One poll: refreshes the window-number file, reads on from where the last poll stopped and
    // runs the lines read so far once none of them is left unfinished. A line longer than 64 KiB is
    // dropped, with a message on stderr.
    void tick();

private:
    void scheduleTick();
    void switchOff(const QString &message);

    EngineClock *m_clock;
    uid_t m_owner;
    AutomationHost *m_host = nullptr;
    std::optional<ControlFile> m_file;
    qint64 m_offset = 0; // bytes of the control file read
    PendingLines m_pending;
};

} // namespace kbl::automation
