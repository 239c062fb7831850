/*
 * Turns requested times into painted frames with one decode running at a time. setSource() and
 * setTime() record what is wanted and call request(), which starts a decode on m_pool; its
 * completion comes back to the view's thread, stores the frame and asks again if something changed
 * meanwhile. The FrameSource travels into the decode and back, so later decodes reuse it.
 */
#include "Compare/ClipView.h"

#include "Compare/FrameSource.h"

#include <QPainter>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>
#include <QFutureWatcher>

namespace kbl {

ClipView::ClipView(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    m_pool.setMaxThreadCount(1);
    setFillColor(Qt::black);
}

ClipView::~ClipView() { m_pool.waitForDone(); }

void ClipView::setSource(const QString &source)
{
    if (source == m_source)
        return;
    m_source = source;
    // A decode still running for the old source carries the old number, so its result is dropped
    // and a new request follows.
    ++m_generation;
    m_frames.reset();
    m_picture = QImage();
    m_frameTime = -1;
    Q_EMIT sourceChanged();
    Q_EMIT frameShown();
    update();
    request();
}

void ClipView::setTime(double time)
{
    if (time == m_time)
        return;
    m_time = time;
    Q_EMIT timeChanged();
    request();
}

void ClipView::request()
{
    if (m_source.isEmpty())
        return;
    if (m_busy) {
        // Times asked during a decode collapse into one follow-up, which reads the latest m_time.
        m_again = true;
        return;
    }
    m_busy = true;
    m_again = false;
    const quint64 generation = m_generation;
    const QString path = m_source;
    const double time = m_time;
    std::shared_ptr<FrameSource> frames = m_frames;
    auto *watcher = new QFutureWatcher<std::pair<std::shared_ptr<FrameSource>, std::optional<ShownFrame>>>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, generation] {
        auto [frames, shown] = watcher->result();
        watcher->deleteLater();
        m_busy = false;
        if (generation == m_generation) {
            m_frames = frames;
            // Nearby times can give the same frame; then nothing is repainted or counted.
            if (shown && shown->time != m_frameTime) {
                m_picture = shown->image;
                m_frameTime = shown->time;
                ++m_framesShown;
                Q_EMIT frameShown();
                update();
            }
        } else {
            m_again = true;
        }
        if (m_again)
            request();
    });
    watcher->setFuture(QtConcurrent::run(&m_pool, [frames, path, time]() mutable {
        if (!frames)
            frames = std::make_shared<FrameSource>(path);
        std::optional<ShownFrame> shown = frames->frameAt(time);
        return std::make_pair(frames, shown);
    }));
}

void ClipView::paint(QPainter *painter)
{
    if (m_picture.isNull() || width() <= 0 || height() <= 0)
        return;
    // A 1920×1080 picture in an 800×800 view becomes 800×450, drawn at y = 175.
    QSizeF fitted = QSizeF(m_picture.size()).scaled(size(), Qt::KeepAspectRatio);
    const QRectF target(QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(target, m_picture);
}

} // namespace kbl
