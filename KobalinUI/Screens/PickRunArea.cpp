/*
 * Turns a press, a hold and a drag over a view's rows into a growing or shrinking run of row keys.
 * Pointer events come from the child filter and from the item's own handlers, and meet in
 * handle(), which follows one point. The hold timer leads from Holding to Held, the next move to
 * Running, and moves from then on report the rows between the start and the pointer. A release, a
 * cancel or a lost grab ends in finish(), which gives the view its scrolling back.
 */
#include "PickRunArea.h"

#include <QMouseEvent>
#include <QPointingDevice>
#include <QTouchEvent>

#include <algorithm>
#include <cmath>

namespace kbl {

PickRunArea::PickRunArea(QQuickItem *parent) : QQuickItem(parent)
{
    // The filter shows this item the events meant for the rows and the list before they get them,
    // so a hold can be timed while they still handle the press.
    setFiltersChildMouseEvents(true);
    setAcceptedMouseButtons(Qt::LeftButton);
    setAcceptTouchEvents(true);
    m_hold.setSingleShot(true);
    m_hold.setTimerType(Qt::PreciseTimer);
    connect(&m_hold, &QTimer::timeout, this, &PickRunArea::holdOver);
}

void PickRunArea::setView(QQuickItem *view)
{
    if (m_view == view)
        return;
    // Must come before the pointer changes, or the old view would keep its scrolling switched off.
    setViewInteractive(true);
    m_view = view;
    Q_EMIT viewChanged();
}

void PickRunArea::setModel(QAbstractItemModel *model)
{
    if (m_model == model)
        return;
    for (const QMetaObject::Connection &connection : std::as_const(m_modelConnections))
        disconnect(connection);
    m_modelConnections.clear();
    m_model = model;
    if (model) {
        m_modelConnections = {
            connect(model, &QAbstractItemModel::rowsRemoved, this, &PickRunArea::startRowMayHaveGone),
            connect(model, &QAbstractItemModel::modelReset, this, &PickRunArea::startRowMayHaveGone),
            connect(model, &QAbstractItemModel::layoutChanged, this, &PickRunArea::startRowMayHaveGone),
        };
    }
    // A start key that the new model also contains survives the change; otherwise it is cleared.
    startRowMayHaveGone();
    Q_EMIT modelChanged();
}

void PickRunArea::setHoldTime(int ms)
{
    if (m_holdTime == ms)
        return;
    m_holdTime = ms;
    Q_EMIT holdTimeChanged();
}

void PickRunArea::setMaxMovement(qreal distance)
{
    if (m_maxMovement == distance)
        return;
    m_maxMovement = distance;
    Q_EMIT maxMovementChanged();
}

QString PickRunArea::keyAt(qreal x, qreal y) const { return keyAtScene(mapToScene(QPointF(x, y))); }

// ---- Events --------------------------------------------------------------------------------------

bool PickRunArea::childMouseEventFilter(QQuickItem *, QEvent *event)
{
    if (!event->isPointerEvent())
        return false;
    return handle(static_cast<QPointerEvent *>(event));
}

void PickRunArea::mousePressEvent(QMouseEvent *event)
{
    // Presses that no row or list took are not ours either.
    event->ignore();
}

void PickRunArea::mouseMoveEvent(QMouseEvent *event)
{
    if (!handle(event))
        event->ignore();
}

void PickRunArea::mouseReleaseEvent(QMouseEvent *event)
{
    if (!handle(event))
        event->ignore();
}

void PickRunArea::mouseUngrabEvent() { finish(); }

void PickRunArea::touchEvent(QTouchEvent *event)
{
    if (!handle(event))
        event->ignore();
}

void PickRunArea::touchUngrabEvent() { finish(); }

bool PickRunArea::handle(QPointerEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
        // A touch reaches this item as touch; the mouse events made from it are left alone.
        if (event->pointingDevice() && event->pointingDevice()->type() == QInputDevice::DeviceType::TouchScreen)
            return false;
        // Only a press is tested, because a mouse move reports no button of its own.
        if (event->type() == QEvent::MouseButtonPress
            && static_cast<QMouseEvent *>(event)->button() != Qt::LeftButton)
            return false;
        break;
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
        break;
    case QEvent::TouchCancel:
        finish();
        return false;
    default:
        return false;
    }

    for (const QEventPoint &point : event->points()) {
        switch (point.state()) {
        case QEventPoint::Pressed:
            // A second finger is ignored while one is followed. Cancelled counts as followed too,
            // so a new hold needs a release first.
            if (m_state == State::Idle) {
                m_pointId = point.id();
                press(point);
            }
            break;
        case QEventPoint::Updated:
            if (m_state != State::Idle && point.id() == m_pointId) {
                move(event, point);
                // While Holding or Cancelled the move passes on, so the list can scroll. The move
                // that ends Held is already ours, since move() has just set Running.
                return m_state == State::Running;
            }
            break;
        case QEventPoint::Released:
            if (m_state != State::Idle && point.id() == m_pointId) {
                // A completed hold released where it began was a run that never moved: the row
                // under it neither opens nor picks.
                if (m_state == State::Held)
                    event->setExclusiveGrabber(point, this);
                // Read before finish(), which sets the state back to Idle.
                const bool ours = m_state == State::Running || m_state == State::Held;
                finish();
                return ours;
            }
            break;
        default:
            break;
        }
    }
    return false;
}

void PickRunArea::press(const QEventPoint &point)
{
    m_pressScenePos = point.scenePosition();
    setState(State::Holding);
    m_hold.start(std::max(0, m_holdTime));
}

void PickRunArea::move(QPointerEvent *event, const QEventPoint &point)
{
    const QPointF scenePos = point.scenePosition();
    switch (m_state) {
    case State::Holding: {
        const QPointF moved = scenePos - m_pressScenePos;
        // Measured from the press, not from the previous move. With a limit of 10, a shift of (6,
        // 8) is exactly 10 and keeps the hold; (6, 9) is about 10.8 and cancels it.
        if (std::hypot(moved.x(), moved.y()) > m_maxMovement) {
            m_hold.stop();
            setState(State::Cancelled);
        }
        return;
    }
    case State::Held:
        // The first move of a completed hold takes the pointer from the list and its rows; a
        // list that began to scroll with this move goes back to where the hold left it.
        event->setExclusiveGrabber(point, this);
        setState(State::Running);
        if (m_view && m_heldContent) {
            m_view->setProperty("contentX", m_heldContent->x());
            m_view->setProperty("contentY", m_heldContent->y());
        }
        setViewInteractive(false);
        apply(scenePos);
        return;
    case State::Running:
        apply(scenePos);
        return;
    case State::Idle:
    case State::Cancelled:
        return;
    }
}

void PickRunArea::holdOver()
{
    if (m_state != State::Holding)
        return;
    // A list that already scrolls keeps the drag.
    if (m_view && (m_view->property("dragging").toBool() || m_view->property("flicking").toBool())) {
        // Cancelled rather than Idle, so the same finger cannot begin another hold before it
        // lifts.
        setState(State::Cancelled);
        return;
    }
    setState(State::Held);
    if (m_view)
        m_heldContent = QPointF(m_view->property("contentX").toReal(), m_view->property("contentY").toReal());
}

void PickRunArea::apply(const QPointF &scenePos)
{
    // The model's connected signals do not include dataChanged, so a start row whose key was
    // changed in place is noticed here. The run then starts afresh at the row under the pointer.
    startRowMayHaveGone();
    const QString key = keyAtScene(scenePos);
    // Between rows or outside them nothing is emitted, and the last reported run stands.
    if (key.isEmpty())
        return;
    const std::optional<int> current = rowOfKey(key);
    if (!current)
        return;
    // The first row reached sets the direction for the whole run: starting on a selected row makes
    // m_picks false, on an unselected one true. Both values are set before runStarted, so its
    // handlers can read them.
    if (m_startKey.isEmpty()) {
        const bool picks = !roleValue(*current, QByteArrayLiteral("selected")).toBool();
        setStartKey(key);
        if (m_picks != picks) {
            m_picks = picks;
            Q_EMIT picksChanged();
        }
        Q_EMIT runStarted(key);
    }
    const std::optional<int> start = rowOfKey(m_startKey);
    if (!start)
        return;
    QStringList keys;
    // The whole range is sent each time, in row order whichever way the drag goes. Starting at row
    // 5 with the pointer on row 2 gives the 4 keys of rows 2 to 5; moving back to row 4 gives only
    // rows 4 and 5, so a receiver must drop the others itself.
    const int first = std::min(*start, *current), last = std::max(*start, *current);
    keys.reserve(last - first + 1);
    for (int row = first; row <= last; ++row)
        keys.append(roleValue(row, QByteArrayLiteral("key")).toString());
    Q_EMIT runChanged(keys, m_picks);
}

// Harmless when repeated, as a release can be followed by an ungrab. The start key is cleared
// before the state changes, so handlers of runningChanged already see it empty.
void PickRunArea::finish()
{
    m_hold.stop();
    setViewInteractive(true);
    setStartKey({});
    m_heldContent.reset();
    m_pointId = -1;
    setState(State::Idle);
}

void PickRunArea::setState(State state)
{
    const bool wasRunning = running();
    m_state = state;
    if (wasRunning != running())
        Q_EMIT runningChanged();
}

void PickRunArea::setStartKey(const QString &key)
{
    if (m_startKey == key)
        return;
    m_startKey = key;
    Q_EMIT startKeyChanged();
}

// m_viewHeld makes repeated calls harmless: a second hold does not overwrite the saved value with
// false, and a view that was not interactive beforehand stays so afterwards.
void PickRunArea::setViewInteractive(bool interactive)
{
    if (!m_view)
        return;
    if (!interactive && !m_viewHeld) {
        m_viewWasInteractive = m_view->property("interactive").toBool();
        m_viewHeld = true;
        m_view->setProperty("interactive", false);
    } else if (interactive && m_viewHeld) {
        m_viewHeld = false;
        m_view->setProperty("interactive", m_viewWasInteractive);
    }
}

void PickRunArea::startRowMayHaveGone()
{
    // The start is remembered by key, so rows inserted or moved around it do not end the run.
    if (!m_startKey.isEmpty() && !rowOfKey(m_startKey))
        setStartKey({});
}

// ---- Rows ----------------------------------------------------------------------------------------

QVariant PickRunArea::roleValue(int row, const QByteArray &role) const
{
    if (!m_model)
        return {};
    // Looks the role up by name; a model without it yields an invalid value, which reads as false
    // or an empty string.
    const int id = m_model->roleNames().key(role, -1);
    return id < 0 ? QVariant() : m_model->data(m_model->index(row, 0), id);
}

// A linear search over the top-level rows, run on moves during a run as well. With duplicate keys
// the first row wins.
std::optional<int> PickRunArea::rowOfKey(const QString &key) const
{
    if (!m_model || key.isEmpty())
        return std::nullopt;
    const int role = m_model->roleNames().key(QByteArrayLiteral("key"), -1);
    if (role < 0)
        return std::nullopt;
    const int rows = m_model->rowCount();
    for (int row = 0; row < rows; ++row)
        if (m_model->data(m_model->index(row, 0), role).toString() == key)
            return row;
    return std::nullopt;
}

QString PickRunArea::keyAtScene(const QPointF &scenePos) const
{
    if (!m_view)
        return {};
    // Only the rows the view lays out now: rows waiting in its reuse pool keep their last place.
    QQuickItem *content = m_view->property("contentItem").value<QQuickItem *>();
    if (!content)
        return {};
    // itemAt expects content coordinates, which include the scroll offset: in an unscaled list
    // scrolled by 300, a point 40 below its top maps to 340.
    const QPointF p = content->mapFromScene(scenePos);
    QQuickItem *row = nullptr;
    // Called by name, so the view can be of another type with the same method. The call fails
    // without one, and row stays null between rows; both give an empty key.
    if (!QMetaObject::invokeMethod(m_view, "itemAt", Q_RETURN_ARG(QQuickItem *, row), Q_ARG(qreal, p.x()),
                                   Q_ARG(qreal, p.y())) || !row)
        return {};
    return row->property("rowKey").toString();
}

} // namespace kbl
