/*
 * Hooks the window's first frameSwapped signal to write one line of timing and memory figures,
 * then hands control to the caller's function. Does nothing unless the environment names an output
 * file.
 */
#include "App/FirstFrame.h"

#include <QFile>
#include <QMetaObject>
#include <memory>
#include <time.h>

namespace kbl::shell {

namespace {

QByteArray peakKilobytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return "0";
    // For a line such as "VmHWM:   51234 kB", mid(6) drops the label, trimming leaves "51234 kB"
    // and the split returns "51234".
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0);
    return "0";
}

} // namespace

void reportFirstFrame(QQuickWindow *window, std::function<void()> then)
{
    const QString path = qEnvironmentVariable("KBL_FIRST_FRAME_FILE");
    if (path.isEmpty() || !window)
        return;
    // Shared because the lambda is built before connect() returns the handle it needs to
    // disconnect itself.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(window, &QQuickWindow::frameSwapped, window, [=] {
        QObject::disconnect(*connection);
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        QFile out(path);
        if (out.open(QIODevice::WriteOnly))
            out.write(QByteArray::number(qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec) + ' ' + peakKilobytes() + '\n');
        out.close();
        then();
    });
}

} // namespace kbl::shell
