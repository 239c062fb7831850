/*
 * Gathers bytes in m_text and hands them out only when they end with a complete line. append()
 * works through its input one line feed at a time. An unfinished line carries over to the next
 * call through m_lineStart and m_dropping.
 */
#include "Automation/PendingLines.h"

#include <utility>

namespace kbl::automation {

int PendingLines::append(QByteArrayView bytes)
{
    int dropped = 0;
    while (!bytes.isEmpty()) {
        const qsizetype end = bytes.indexOf('\n');
        if (m_dropping) {
            if (end < 0)
                break;
            bytes = bytes.sliced(end + 1);
            m_dropping = false;
            continue;
        }
        const QByteArrayView piece = end < 0 ? bytes : bytes.first(end + 1);
        const qsizetype lineBytes = m_text.size() - m_lineStart + (end < 0 ? piece.size() : end);
        // 65536 bytes and a line feed still fit; 65537 do not.
        if (lineBytes > maxLineBytes) {
            // Cuts back to the start of the long line, so whole lines before it stay pending.
            m_text.truncate(m_lineStart);
            m_dropping = true;
            ++dropped;
            continue; // the same bytes again, now skipped up to the line feed
        }
        m_text.append(piece);
        if (end >= 0)
            m_lineStart = m_text.size();
        bytes = bytes.sliced(piece.size());
    }
    return dropped;
}

std::optional<QByteArray> PendingLines::takeLines()
{
    if (m_text.isEmpty() || m_lineStart != m_text.size() || m_dropping)
        return std::nullopt;
    m_lineStart = 0;
    return std::exchange(m_text, QByteArray());
}

} // namespace kbl::automation
