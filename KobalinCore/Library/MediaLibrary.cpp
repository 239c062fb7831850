/*
 * Turns error kinds into the text users see, runs a source's clean-up once across its copies,
 * counts under a lock and searches the libraries in list order for the owner of a reference.
 */
#include "Library/MediaLibrary.h"

#include <atomic>

namespace kbl {

QString LibraryError::errorDescription() const
{
    switch (m_kind) {
    case Kind::saveFailed:
        return QStringLiteral("the new file couldn't be saved (") + m_message + QLatin1Char(')');
    case Kind::clearFailed:
        return QStringLiteral("the original couldn't be cleared (") + m_message + QLatin1Char(')');
    case Kind::downloadFailed:
        return QStringLiteral("it couldn't be downloaded (") + m_message + QLatin1Char(')');
    case Kind::notFound:
        return QStringLiteral("the original couldn't be found");
    case Kind::notAllowed:
        return QStringLiteral("access was not allowed");
    case Kind::declined:
        break;
    }
    return QStringLiteral("you said no");
}

struct PreparedSource::Once {
    std::function<void()> action;
    std::atomic<bool> done = false;
};

PreparedSource::PreparedSource(QString url, std::function<void()> cleanup)
    : m_url(std::move(url))
    , m_once(std::make_shared<Once>())
{
    m_once->action = std::move(cleanup);
}

void PreparedSource::cleanup() const
{
    // exchange() sets the flag and returns its old value in one step, so of two threads only one
    // runs the action. The other may return before that action has finished.
    if (m_once && !m_once->done.exchange(true) && m_once->action)
        m_once->action();
}

qint64 Counter::next()
{
    QMutexLocker locker(&m_lock);
    return ++m_value;
}

MediaLibrary *LibraryRouter::library(const SourceRef &ref) const
{
    // QMutex is not recursive: an owns() that called back into this method would deadlock.
    QMutexLocker locker(&m_lock);
    for (MediaLibrary *library : m_libraries)
        if (library->owns(ref))
            return library;
    return nullptr;
}

} // namespace kbl
