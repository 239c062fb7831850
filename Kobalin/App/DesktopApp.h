#pragma once

// The application around the composition root: the window with its menus, what closing the
// window and quitting mean while a batch runs, and bringing the window back. Whatever else drives
// the interface (the automation channel) attaches to window(), setup() and quit().

#include "Setup/DesktopSetup.h"

#include <QObject>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QString>

namespace kbl::shell {

class DesktopApp final : public QObject {
    Q_OBJECT

public:
    explicit DesktopApp(DesktopSetup *setup, QObject *parent = nullptr);
    ~DesktopApp() override;

    // Loads the window; false when it could not be made.
    bool load();

    DesktopSetup *setup() const { return m_setup; }
    QQmlApplicationEngine *qmlEngine() { return &m_engine; }
    QQuickWindow *window() const { return m_window; }

    // Shows the window, in front and active.
    Q_INVOKABLE void showWindow();
    // Quits in order: the engine stops and saves the batch first. Later calls do nothing.
    Q_INVOKABLE void quit();
    // The window is closing: answers whether it may close. The application quits with it unless a
    // batch is active; then it runs on without a window until the batch ends and, when the batch
    // finished, until its notification is clicked (the window comes back) or closed.
    Q_INVOKABLE bool windowClosing();

Q_SIGNALS:
    void windowReady(QQuickWindow *window);

private:
    void onActivityChanged();
    void quitIfWindowless();

    DesktopSetup *m_setup;
    QQmlApplicationEngine m_engine;
    QPointer<QQuickWindow> m_window;
    bool m_quitting = false;
};

} // namespace kbl::shell
