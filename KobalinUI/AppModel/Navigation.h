#pragma once

// Where the interface is: the screen the root view shows and the sheets over it, with what each
// sheet shows (the videos and settings of the before-starting sheet, the compared video, the
// explained item, the clearing question). Every field notifies only when its value changes.
// Main thread only.

#include "AppModel/AppModelEnums.h"
#include "Models/ConversionSettings.h"
#include "Models/VideoRecords.h"
#include "Queue/QueueFile.h"

#include <QList>
#include <QObject>
#include <optional>

namespace kbl {

class Navigation final : public QObject {
    Q_OBJECT

public:
    using Route = AppModelEnums::Route;

    explicit Navigation(Route route, QObject *parent = nullptr);

    Route route() const { return m_route; }
    void setRoute(Route route);

    bool showSheet() const { return m_showSheet; }
    void setShowSheet(bool show);
    const QList<VideoItem> &sheetItems() const { return m_sheetItems; }
    void setSheetItems(QList<VideoItem> items);
    const ConversionSettings &sheetSettings() const { return m_sheetSettings; }
    void setSheetSettings(const ConversionSettings &settings);
    // The videos and settings first, then the sheet shows.
    void openSheet(QList<VideoItem> items, const ConversionSettings &settings);

    bool showSettings() const { return m_showSettings; }
    void setShowSettings(bool show);

    bool showCompare() const { return m_showCompare; }
    void setShowCompare(bool show);
    const std::optional<VideoItem> &compareItem() const { return m_compareItem; }
    void setCompareItem(std::optional<VideoItem> item);
    bool compareFromSheet() const { return m_compareFromSheet; }
    void setCompareFromSheet(bool fromSheet);
    // The video and where it came from first, then the comparison shows.
    void openCompare(const VideoItem &item, bool fromSheet);

    const std::optional<QueueItem> &whyItem() const { return m_whyItem; }
    void setWhyItem(std::optional<QueueItem> item);
    bool confirmClear() const { return m_confirmClear; }
    void setConfirmClear(bool confirm);

Q_SIGNALS:
    void routeChanged();
    void showSheetChanged();
    void sheetItemsChanged();
    void sheetSettingsChanged();
    void showSettingsChanged();
    void showCompareChanged();
    void compareItemChanged();
    void compareFromSheetChanged();
    void whyItemChanged();
    void confirmClearChanged();

private:
    Route m_route;
    bool m_showSheet = false;
    QList<VideoItem> m_sheetItems;
    ConversionSettings m_sheetSettings = ConversionSettings::defaults();
    bool m_showSettings = false;
    bool m_showCompare = false;
    std::optional<VideoItem> m_compareItem;
    bool m_compareFromSheet = false;
    std::optional<QueueItem> m_whyItem;
    bool m_confirmClear = false;
};

} // namespace kbl
