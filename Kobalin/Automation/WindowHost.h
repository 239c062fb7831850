#pragma once

// The automation host over the application's Qt Quick windows.

#include "Automation/AutomationHost.h"

#include <QList>
#include <QObject>
#include <QSharedPointer>
#include <functional>

class QQuickItem;
class QQuickItemGrabResult;
class QQuickWindow;

namespace kbl::automation {

class WindowHost final : public QObject, public AutomationHost {
    Q_OBJECT

public:
    struct Actions {
        std::function<void(bool dark)> setDarkAppearance;
        std::function<void()> quit; // QCoreApplication::quit when empty
    };

    // `model` must outlive the host.
    WindowHost(AppModel *model, Actions actions, QObject *parent = nullptr);

    // The first top-level window titled "Kobalin" that is a Qt Quick window, visible or not.
    static QQuickWindow *mainWindow();
    // The part of a window its content fills: below an application window's menu bar and header.
    static QQuickItem *contentArea(QQuickWindow *window);

    AppModel &model() override { return *m_model; }
    std::optional<quint64> visibleWindowNumber() override;
    void setDarkAppearance(bool dark) override;
    // The size of the content area; the window grows by what surrounds it.
    void setContentSize(QSizeF points) override;
    // The window itself, or a visible window that stands over it as its sheet.
    void snap(const QString &path) override;
    // The content area over the window's colour. Rendered after the call returns; the file
    // appears once the frame is drawn.
    void snap3x(const QString &path) override;
    void quit() override;

private:
    AppModel *m_model;
    Actions m_actions;
    QList<QSharedPointer<QQuickItemGrabResult>> m_grabs; // snapshots being drawn
};

} // namespace kbl::automation
