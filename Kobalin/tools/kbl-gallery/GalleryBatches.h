#pragma once

// Batches for the result screens' cases: an app model of its own per named batch, restored from a
// queue file written for it, on the built-in videos.
//
//   DoneScreen { model: GalleryBatches.model("done"); wide: true }
//
// "converting": running, five finished (one failed), the sixth converting, the rest waiting;
// "paused": the same batch paused by the user; "done": finished with one failed and one already
// compact video; "cleared": finished with every original in the Trash.

#include "AppModel/AppModel.h"

#include <QHash>
#include <unordered_map>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace kbl::gallery {

class GalleryBatches : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    explicit GalleryBatches(QObject *parent = nullptr);
    ~GalleryBatches() override;

    // The model of the named batch, made on first use; null for an unknown name.
    Q_INVOKABLE kbl::AppModel *model(const QString &name);

private:
    struct Batch;
    std::unordered_map<QString, std::unique_ptr<Batch>> m_batches;
};

} // namespace kbl::gallery
