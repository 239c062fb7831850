#pragma once

// The figures and texts of the home column, apart from drawing: the disk's nominal capacity, the
// smaller size limit to suggest, whether free space is short for the whole job, and the column's
// counted sentences. QML reaches them through the singleton HomeRules.

#include "AppModel/AppModelTypes.h"
#include "AppModel/Estimates.h"
#include "AppModel/ModelValues.h"
#include "Bitrate/BitratePlanner.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

class QQmlEngine;
class QJSEngine;

namespace kbl {

namespace Home {

// What the batch planner keeps free beside each video: 1.15 × its estimate + 300 MB.
inline constexpr double spaceFactor = 1.15;
inline constexpr qint64 spaceMargin = 300'000'000;

// The capacity printed on the box: "512 GB", "1 TB" for a total within 0.75 to 1.02 times one of
// the usual sizes, else the plain amount ("700.0 GB", "0 MB").
QString storageTotal(qint64 totalBytes);

// The largest chip size strictly below the limit, else the largest custom size below it.
std::optional<qint64> suggestedLimit(qint64 limitBytes);

// Whether the limit is one of the chips' sizes.
bool isChipLimit(qint64 limitBytes);

// The estimated output of every video worth converting, at the default settings.
qint64 workNeed(const ScanSummary &summary, const Estimator &estimator);
// The integer part of need × 1.15 (in double precision) + 300 MB; the largest value when that
// does not fit.
qint64 lowSpaceThreshold(qint64 need);
// Short: something to convert, some free space known, and less of it than the threshold.
bool isSpaceShort(qint64 need, qint64 freeBytes);

// "1 video", "2 videos", "0 videos".
QString videos(qint64 count);

QString reviewTitle(qint64 worthCount);               // "Review 2 videos"
QString convertAllTitle(qint64 convertibleCount);     // "Convert all 2"
QString fromLine(qint64 worthCount, qint64 limitBytes); // "from 3 videos over 200 MB"
QString nothingLine(qint64 limitBytes);               // "Nothing over 200 MB worth converting."
QString suggestionTitle(qint64 limitBytes);           // "Try 50 MB."
QString scanningLabel(qint64 found);                  // "4 videos found so far"
// "512 GB computer · 23.4 GB free"
QString storageLine(qint64 totalBytes, const QString &device, qint64 freeBytes);
// "3 more videos over 200 MB are already compact. Leaving them alone."
QString compactNote(qint64 count, qint64 limitBytes);
QString limitedAccessLine(qint64 visible);            // "Seeing 12 of your videos ·"
QString lowSpaceLine(qint64 freeBytes);               // "Only 1.2 GB free. Converting in small rounds."
// The custom chip's face: "Custom" while a chip's size is the limit, else the limit itself.
QString customChipTitle(qint64 limitBytes);

} // namespace Home

// The home column's rules for QML: HomeRules.storageTotal(AppModel.storage.total), …
class HomeRules : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;

    Q_INVOKABLE QString storageTotal(qint64 totalBytes) const { return Home::storageTotal(totalBytes); }
    // 0 when there is no smaller size to suggest.
    Q_INVOKABLE qint64 suggestedLimit(qint64 limitBytes) const { return Home::suggestedLimit(limitBytes).value_or(0); }
    Q_INVOKABLE bool isChipLimit(qint64 limitBytes) const { return Home::isChipLimit(limitBytes); }
    Q_INVOKABLE qint64 workNeed(const kbl::SummaryValue &summary, const kbl::EstimatesValue &estimates) const
    {
        return Home::workNeed(summary.summary(), estimates.estimator());
    }
    Q_INVOKABLE bool isSpaceShort(qint64 need, qint64 freeBytes) const { return Home::isSpaceShort(need, freeBytes); }
    // The convertible list: the keys of the videos worth converting that are not in the cloud only.
    Q_INVOKABLE QStringList convertibleKeys(const kbl::SummaryValue &summary) const;

    Q_INVOKABLE QString limitText(qint64 limitBytes) const;
    Q_INVOKABLE QString bytesText(qint64 bytes) const;
    Q_INVOKABLE QString reviewTitle(qint64 count) const { return Home::reviewTitle(count); }
    Q_INVOKABLE QString convertAllTitle(qint64 count) const { return Home::convertAllTitle(count); }
    Q_INVOKABLE QString fromLine(qint64 count, qint64 limitBytes) const { return Home::fromLine(count, limitBytes); }
    Q_INVOKABLE QString nothingLine(qint64 limitBytes) const { return Home::nothingLine(limitBytes); }
    Q_INVOKABLE QString suggestionTitle(qint64 limitBytes) const { return Home::suggestionTitle(limitBytes); }
    Q_INVOKABLE QString scanningLabel(qint64 found) const { return Home::scanningLabel(found); }
    Q_INVOKABLE QString storageLine(qint64 totalBytes, const QString &device, qint64 freeBytes) const
    {
        return Home::storageLine(totalBytes, device, freeBytes);
    }
    Q_INVOKABLE QString compactNote(qint64 count, qint64 limitBytes) const { return Home::compactNote(count, limitBytes); }
    Q_INVOKABLE QString limitedAccessLine(qint64 visible) const { return Home::limitedAccessLine(visible); }
    Q_INVOKABLE QString lowSpaceLine(qint64 freeBytes) const { return Home::lowSpaceLine(freeBytes); }
    Q_INVOKABLE QString customChipTitle(qint64 limitBytes) const { return Home::customChipTitle(limitBytes); }
};

} // namespace kbl
