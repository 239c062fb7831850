#pragma once

// The small felt pictures shown for a video without a thumbnail image: five scenes that hint at
// where the video came from, drawn on a 64-unit grid scaled to the width.
//
//   FeltSceneView { width: 160; height: 160; scene: forOrigin(model.origin, index) }
//   FeltSceneView { width: 64; height: 64; scene: "beach"; flat: true }    // plain fills
//
// Felt pieces cast a small shadow; unless flat, a stitched frame runs round the scene; in the
// dark appearance a black veil dims the fixed colours. A drawn scene is cached by scene, size,
// flatness, appearance and device scale. The scene is clipped to the item; it is decorative.

#include "Models/RawEnum.h"
#include "Models/VideoRecords.h"
#include "Paint/PaintedItem.h"

#include <QString>
#include <QtQml/qqmlregistration.h>

#include <array>
#include <span>

class QPainter;

namespace kbl {

class FeltScene : public RawEnum<FeltScene> {
public:
    enum Value { beach, wedding, recording, kids, download };
    static constexpr std::array<Value, 5> allCases{beach, wedding, recording, kids, download};
    static constexpr std::array<const char16_t *, 5> rawValues{u"beach", u"wedding", u"recording", u"kids",
                                                                u"download"};

    constexpr FeltScene(Value v = beach) : RawEnum(v) {}
    constexpr operator Value() const { return Value(index()); }

    // The scene of a video by its origin and its row in the list: camera and other videos
    // alternate between beach (even rows) and kids (odd rows).
    static FeltScene forOrigin(VideoOrigin origin, qint64 index);
};

inline size_t qHash(FeltScene scene, size_t seed = 0) { return ::qHash(scene.index(), seed); }

// The wedding's beads: centre, radius (grid units) and colour, in drawing order.
struct Bead {
    qreal x, y, r;
    quint32 rgb;
};
std::span<const Bead> weddingBeads();

// The scene on a width × width square at the painter's origin (the picture of the item).
void paintFeltScene(QPainter &painter, qreal width, FeltScene scene, bool flat, bool dark);

class FeltSceneView : public kbl::PaintedItem {
    Q_OBJECT
    QML_ELEMENT
    // The scene's raw value ("beach", …); any other text draws nothing.
    Q_PROPERTY(QString scene READ sceneName WRITE setSceneName NOTIFY sceneChanged FINAL)
    Q_PROPERTY(bool flat READ flat WRITE setFlat NOTIFY flatChanged FINAL)
public:
    explicit FeltSceneView(QQuickItem *parent = nullptr) : PaintedItem(parent) {}

    QString sceneName() const { return m_sceneName; }
    void setSceneName(const QString &name);
    void setScene(FeltScene scene) { setSceneName(scene.rawValue()); }
    bool flat() const { return m_flat; }
    void setFlat(bool flat);

    // The raw value of FeltScene::forOrigin for an origin's raw value; empty for an unknown origin.
    Q_INVOKABLE static QString forOrigin(const QString &origin, int index);

    void paint(QPainter &painter) override;

signals:
    void sceneChanged();
    void flatChanged();

private:
    QString m_sceneName;
    std::optional<FeltScene> m_scene;
    bool m_flat = false;
};

} // namespace kbl
