#pragma once

// Drag-to-pick over a list: an item that watches the pointer events going to the list inside it.
// A press held still (moving at most maxMovement, measured as a straight distance) for holdTime
// starts a run; moving further before that lets the list scroll as usual. From the first move
// after the hold the area takes the pointer, so the list neither scrolls nor clicks, and every
// move reports the run from its start row to the row under the pointer, both included, in list
// order, with the state the run gives them: picked unless the start row was picked. A completed
// hold released without a move is taken too: nothing under it is clicked.
//
//   PickRunArea {
//       view: list; model: list.model
//       onRunStarted: Haptics.selection()
//       onRunChanged: (keys, picks) => AppModel.setRunKeys(keys, picks)
//       ListView { id: list; delegate: Item { property string rowKey: model.key } }
//   }
//
// The view is an item view (ListView, GridView). Rows are the delegates it lays out now, found
// under the pointer by its itemAt() (left and top edges inside, right and bottom edges outside),
// that have a non-empty `rowKey`; delegates parked in its reuse pool are never found. The model's rows are matched by their "key" role, and "selected" tells whether the
// start row was picked. The run remembers its start row by key: when that row leaves the list,
// the run starts afresh at the next row the pointer reaches.

#include <QAbstractItemModel>
#include <QPointF>
#include <QPointer>
#include <QQuickItem>
#include <QStringList>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace kbl {

class PickRunArea : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    // The list, an item view; it takes no drags while a run goes on.
    Q_PROPERTY(QQuickItem *view READ view WRITE setView NOTIFY viewChanged FINAL)
    Q_PROPERTY(QAbstractItemModel *model READ model WRITE setModel NOTIFY modelChanged FINAL)
    Q_PROPERTY(int holdTime READ holdTime WRITE setHoldTime NOTIFY holdTimeChanged FINAL) // ms
    Q_PROPERTY(qreal maxMovement READ maxMovement WRITE setMaxMovement NOTIFY maxMovementChanged FINAL)
    // The pointer belongs to the area: a hold completed and the pointer moved.
    Q_PROPERTY(bool running READ running NOTIFY runningChanged FINAL)
    // The start row of the run; empty before the run reaches a row.
    Q_PROPERTY(QString startKey READ startKey NOTIFY startKeyChanged FINAL)
    // What the run does to its rows: true picks, false unpicks. Kept until the next run sets it.
    Q_PROPERTY(bool picks READ picks NOTIFY picksChanged FINAL)

public:
    explicit PickRunArea(QQuickItem *parent = nullptr);

    QQuickItem *view() const { return m_view; }
    void setView(QQuickItem *view);
    QAbstractItemModel *model() const { return m_model; }
    void setModel(QAbstractItemModel *model);
    int holdTime() const { return m_holdTime; }
    void setHoldTime(int ms);
    qreal maxMovement() const { return m_maxMovement; }
    void setMaxMovement(qreal distance);
    bool running() const { return m_state == State::Running; }
    QString startKey() const { return m_startKey; }
    bool picks() const { return m_picks; }

    // The key of the row under a point of the area; empty when there is none.
    Q_INVOKABLE QString keyAt(qreal x, qreal y) const;

signals:
    void viewChanged();
    void modelChanged();
    void holdTimeChanged();
    void maxMovementChanged();
    void runningChanged();
    void startKeyChanged();
    void picksChanged();
    // The run reached its first row.
    void runStarted(const QString &key);
    // The rows of the run and the state to give them, on every move of a run over a row.
    void runChanged(const QStringList &keys, bool picks);

protected:
    bool childMouseEventFilter(QQuickItem *item, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseUngrabEvent() override;
    void touchEvent(QTouchEvent *event) override;
    void touchUngrabEvent() override;

private:
    enum class State {
        Idle,      // no pointer pressed
        Holding,   // pressed, the hold time not yet over
        Held,      // the hold is complete; the next move takes the pointer
        Running,   // the pointer is ours
        Cancelled, // moved too early, or the list scrolls: nothing until the release
    };

    // Returns true when the event is taken from the list.
    bool handle(QPointerEvent *event);
    void press(const QEventPoint &point);
    void move(QPointerEvent *event, const QEventPoint &point);
    void holdOver();
    void apply(const QPointF &scenePos);
    void finish();
    void setState(State state);
    void setStartKey(const QString &key);
    void setViewInteractive(bool interactive);
    void startRowMayHaveGone();
    std::optional<int> rowOfKey(const QString &key) const;
    QVariant roleValue(int row, const QByteArray &role) const;
    QString keyAtScene(const QPointF &scenePos) const;

    QPointer<QQuickItem> m_view;
    QPointer<QAbstractItemModel> m_model;
    QList<QMetaObject::Connection> m_modelConnections;
    int m_holdTime = 350;
    qreal m_maxMovement = 10;

    State m_state = State::Idle;
    int m_pointId = -1;
    QPointF m_pressScenePos;
    std::optional<QPointF> m_heldContent; // the list's position when the hold was over
    QString m_startKey;
    bool m_picks = false;
    bool m_viewWasInteractive = true;
    bool m_viewHeld = false;
    QTimer m_hold;
};

} // namespace kbl
