/*
 * Passes each new value to assign() together with the field it belongs to and that field's change
 * signal, so the setters share one way of storing and notifying. openSheet and openCompare are
 * built from those setters and raise the show flag last.
 */
#include "AppModel/Navigation.h"

#include "AppModel/Assign.h"

namespace kbl {

Navigation::Navigation(Route route, QObject *parent) : QObject(parent), m_route(route) {}

void Navigation::setRoute(Route route) { assign(this, m_route, route, &Navigation::routeChanged); }

void Navigation::setShowSheet(bool show) { assign(this, m_showSheet, show, &Navigation::showSheetChanged); }

void Navigation::setSheetItems(QList<VideoItem> items)
{
    assign(this, m_sheetItems, std::move(items), &Navigation::sheetItemsChanged);
}

void Navigation::setSheetSettings(const ConversionSettings &settings)
{
    assign(this, m_sheetSettings, settings, &Navigation::sheetSettingsChanged);
}

void Navigation::openSheet(QList<VideoItem> items, const ConversionSettings &settings)
{
    setSheetItems(std::move(items));
    setSheetSettings(settings);
    // Last, because a showSheetChanged handler reads the items and settings at once and would
    // otherwise find the previous ones. If the sheet already shows, only the changed contents
    // notify.
    setShowSheet(true);
}

void Navigation::setShowSettings(bool show) { assign(this, m_showSettings, show, &Navigation::showSettingsChanged); }

// Hiding changes this flag alone; the compared video stays until setCompareItem replaces it.
void Navigation::setShowCompare(bool show) { assign(this, m_showCompare, show, &Navigation::showCompareChanged); }

void Navigation::setCompareItem(std::optional<VideoItem> item)
{
    assign(this, m_compareItem, std::move(item), &Navigation::compareItemChanged);
}

void Navigation::setCompareFromSheet(bool fromSheet)
{
    assign(this, m_compareFromSheet, fromSheet, &Navigation::compareFromSheetChanged);
}

void Navigation::openCompare(const VideoItem &item, bool fromSheet)
{
    setCompareItem(item);
    setCompareFromSheet(fromSheet);
    setShowCompare(true);
}

void Navigation::setWhyItem(std::optional<QueueItem> item)
{
    assign(this, m_whyItem, std::move(item), &Navigation::whyItemChanged);
}

void Navigation::setConfirmClear(bool confirm)
{
    assign(this, m_confirmClear, confirm, &Navigation::confirmClearChanged);
}

} // namespace kbl
