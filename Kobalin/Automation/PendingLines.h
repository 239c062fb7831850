#pragma once

// The bytes of the control file read but not yet run: whole lines, possibly followed by one still
// being written. A line longer than `maxLineBytes` is dropped as it arrives, up to and including
// its line feed, so that nothing waits on it.

#include <QByteArray>
#include <QByteArrayView>
#include <optional>

namespace kbl::automation {

class PendingLines {
public:
    static constexpr qsizetype maxLineBytes = 64 * 1024; // without its line feed

    // Adds what was read next; answers how many lines began to be dropped.
    int append(QByteArrayView bytes);

    // The pending lines, each ended by a line feed, once no line is left unfinished.
    std::optional<QByteArray> takeLines();

private:
    QByteArray m_text;
    qsizetype m_lineStart = 0; // where the unfinished line begins in m_text
    bool m_dropping = false;   // inside a line that is too long, until its line feed
};

} // namespace kbl::automation
