#pragma once

// The rules of the before-starting sheet that do not depend on drawing: how far a drag on the
// flap moves the sheet and when letting go closes it, the texts with counts and sizes, and the
// extra room that shrinking 4K videos frees. As the QML singleton SheetRules:
//
//   drag = SheetRules.dragOffset(translation)
//   if (SheetRules.closesAt(translation)) isPresented = false

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace kbl {

namespace sheet {

// A movement on the handle shorter than this (in points, any direction) is not a drag.
inline constexpr qreal dragMinimumDistance = 10;
// Letting go more than this far below the press closes the sheet; exactly this far does not.
inline constexpr qreal closeDistance = 110;

// How far the sheet follows a drag: the downward part of the translation, never above rest.
qreal dragOffset(qreal translation);
bool closesAt(qreal translation);
// Whether a movement from the press has become a drag.
bool isDrag(qreal dx, qreal dy);

// What shrinking frees beyond not shrinking; never negative.
qint64 moreFreed(qint64 withShrink, qint64 withoutShrink);

QString sizeText(qint64 bytes);               // "1.2 GB"
QString convertTitle(qint64 count);           // "Convert 3 videos"
QString freesAbout(qint64 bytes);             // "frees about 1.2 GB"
QString freesAboutMore(qint64 bytes);         // "Frees about 350 MB more"
QString startTitle(qint64 bytes);             // "Start · frees about 1.2 GB"

} // namespace sheet

class SheetRules : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(qreal dragMinimumDistance READ dragMinimumDistance CONSTANT FINAL)
    Q_PROPERTY(qreal closeDistance READ closeDistance CONSTANT FINAL)
public:
    using QObject::QObject;

    static qreal dragMinimumDistance() { return sheet::dragMinimumDistance; }
    static qreal closeDistance() { return sheet::closeDistance; }

    Q_INVOKABLE static qreal dragOffset(qreal translation) { return sheet::dragOffset(translation); }
    Q_INVOKABLE static bool closesAt(qreal translation) { return sheet::closesAt(translation); }
    Q_INVOKABLE static bool isDrag(qreal dx, qreal dy) { return sheet::isDrag(dx, dy); }
    Q_INVOKABLE static qint64 moreFreed(qint64 withShrink, qint64 withoutShrink)
    {
        return sheet::moreFreed(withShrink, withoutShrink);
    }
    Q_INVOKABLE static QString sizeText(qint64 bytes) { return sheet::sizeText(bytes); }
    Q_INVOKABLE static QString convertTitle(qint64 count) { return sheet::convertTitle(count); }
    Q_INVOKABLE static QString freesAbout(qint64 bytes) { return sheet::freesAbout(bytes); }
    Q_INVOKABLE static QString freesAboutMore(qint64 bytes) { return sheet::freesAboutMore(bytes); }
    Q_INVOKABLE static QString startTitle(qint64 bytes) { return sheet::startTitle(bytes); }
};

} // namespace kbl
