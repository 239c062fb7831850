#pragma once

// Shows one movie's picture at `time`, letter-boxed on black. Pictures are decoded on a thread of
// the view's own, always for the latest time asked; a view shows the last picture it has until
// the next one is ready. Several views given the same time run on one clock.

#include <QImage>
#include <QQuickPaintedItem>
#include <QThreadPool>
#include <QtQml/qqmlregistration.h>
#include <memory>

namespace kbl {

class FrameSource;

class ClipView : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString source READ source WRITE setSource NOTIFY sourceChanged FINAL) // empty: nothing
    Q_PROPERTY(double time READ time WRITE setTime NOTIFY timeChanged FINAL)          // seconds
    Q_PROPERTY(double frameTime READ frameTime NOTIFY frameShown FINAL) // of the picture shown; -1: none
    Q_PROPERTY(qint64 framesShown READ framesShown NOTIFY frameShown FINAL)

public:
    explicit ClipView(QQuickItem *parent = nullptr);
    ~ClipView() override;

    const QString &source() const { return m_source; }
    void setSource(const QString &source);
    double time() const { return m_time; }
    void setTime(double time);
    double frameTime() const { return m_frameTime; }
    qint64 framesShown() const { return m_framesShown; }
    const QImage &picture() const { return m_picture; }

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void sourceChanged();
    void timeChanged();
    void frameShown();

private:
    void request();

    QString m_source;
    double m_time = 0;
    QImage m_picture;
    double m_frameTime = -1;
    qint64 m_framesShown = 0;
    std::shared_ptr<FrameSource> m_frames; // used by one decode at a time
    bool m_busy = false;
    bool m_again = false;
    quint64 m_generation = 0;
    QThreadPool m_pool;
};

} // namespace kbl
