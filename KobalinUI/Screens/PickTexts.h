#pragma once

// The texts of the pick screen for QML, as the singleton PickTexts: PickTexts.bytes(2500000000)
// is "2.5 GB". Sizes as Format::bytesSplit gives them, a number, a blank and the unit.

#include <QObject>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

namespace kbl {

class PickTexts : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;

    Q_INVOKABLE static QString bytes(double bytes);
    // 1 − estimate / size, or 0 for a size of 0 or less.
    Q_INVOKABLE static double saving(double size, double estimate);
    // "−42%".
    Q_INVOKABLE static QString savingPercent(double fraction);
    // Of a VideoValue: "4K 60", "1080p"; empty when there is no picture size.
    Q_INVOKABLE static QString resolutionTag(const QVariant &video);
    // "from a 5-second sample", "Needs a download first" or nothing, in this order.
    Q_INVOKABLE static QString note(bool hasSample, bool cloudOnly);
    // What a row's open button says: "<title>, <old size> to about <new size>".
    Q_INVOKABLE static QString rowLabel(const QString &title, double size, double estimate);
    // The origin chips: "All", then each origin's chip title.
    Q_INVOKABLE static QString chipTitle(const QString &origin);
    // The pick bar: "3 selected", "Frees about 2.5 GB".
    Q_INVOKABLE static QString selectedText(int count);
    Q_INVOKABLE static QString freesText(double bytes);
};

} // namespace kbl
