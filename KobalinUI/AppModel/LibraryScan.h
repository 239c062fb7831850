#pragma once

// One scan of the libraries at a time and what the last one found: its state, the running count,
// the videos (published in one go when every library has answered), the last library error and the
// floor it scanned at. Every field notifies only when its value changes. Main thread only.
//
//   scan.start();                       // Scanning, nothing found, no error
//   co_await scan.collect(libraries, floor);

#include "AppModel/AppModelEnums.h"
#include "Library/MediaLibrary.h"
#include "Models/VideoRecords.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <limits>
#include <optional>

namespace kbl {

class LibraryScan final : public QObject {
    Q_OBJECT

public:
    using State = AppModelEnums::ScanState;

    explicit LibraryScan(QObject *parent = nullptr);

    State state() const { return m_state; }
    bool isScanning() const { return m_state == State::Scanning; }
    qint64 found() const { return m_found; }
    const QList<VideoItem> &items() const { return m_items; }
    const std::optional<QString> &error() const { return m_error; }
    // The floor of the last finished scan; none has finished while it is the largest number.
    qint64 scannedFloor() const { return m_scannedFloor; }

    // Marks a scan as running: nothing found so far, no error.
    void start();
    // Asks each library in turn for its videos of at least `floor` bytes and counts them as they
    // come (from any thread); then publishes them, the first record of every key kept, with their
    // count and the floor, and the scan is done. A failing library leaves its message and the
    // scan goes on. Call after start().
    QCoro::Task<> collect(QList<MediaLibrary *> libraries, qint64 floor);

Q_SIGNALS:
    void stateChanged();
    void foundChanged();
    void itemsChanged();
    void errorChanged();
    void scannedFloorChanged();

private:
    void setState(State state);
    void setFound(qint64 found);
    void setItems(QList<VideoItem> items);
    void setError(std::optional<QString> error);
    void setScannedFloor(qint64 floor);

    // One library call of one scan: reports carrying another step arrive late and are dropped.
    struct Step {
        quint64 scan = 0;
        qsizetype library = -1;
        bool operator==(const Step &) const = default;
    };

    State m_state = State::Idle;
    qint64 m_found = 0;
    QList<VideoItem> m_items;
    std::optional<QString> m_error;
    qint64 m_scannedFloor = std::numeric_limits<qint64>::max();
    quint64 m_scanCount = 0;
    Step m_step;
};

} // namespace kbl
