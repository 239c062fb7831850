#include "App/DesktopApp.h"

#include "App/FirstFrame.h"

#include <QGuiApplication>
#include <QTimer>
#include <QUrl>

namespace kbl::shell {

DesktopApp::DesktopApp(DesktopSetup *setup, QObject *parent) : QObject(parent), m_setup(setup)
{
    m_engine.addImportPath(QStringLiteral("qrc:/"));
    AppModel::setShared(m_setup->model());
    connect(m_setup, &DesktopSetup::showWindowRequested, this, &DesktopApp::showWindow);
    connect(m_setup->model(), &AppModel::phaseChanged, this, &DesktopApp::onActivityChanged);
    connect(m_setup, &DesktopSetup::notificationOpenChanged, this, &DesktopApp::onActivityChanged);
    // However the event loop is ended, the batch is saved for the next launch.
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { m_setup->stopForQuit(); });
}

DesktopApp::~DesktopApp()
{
    // The window goes with the engine below; nothing may ask through it meanwhile.
    m_setup->setWindow(nullptr);
    AppModel::setShared(nullptr);
}

bool DesktopApp::load()
{
    m_engine.setInitialProperties({
        {QStringLiteral("setup"), QVariant::fromValue<QObject *>(m_setup)},
        {QStringLiteral("sources"), QVariant::fromValue<QObject *>(m_setup->sources())},
        {QStringLiteral("shell"), QVariant::fromValue<QObject *>(this)},
    });
    m_engine.load(QUrl(QStringLiteral("qrc:/Kobalin/Shell/Main.qml")));
    const QList<QObject *> roots = m_engine.rootObjects();
    m_window = roots.isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(roots.first());
    if (!m_window)
        return false;
    m_setup->setWindow(m_window);
    reportFirstFrame(m_window, [this] { quit(); });
    Q_EMIT windowReady(m_window);
    return true;
}

void DesktopApp::showWindow()
{
    if (!m_window)
        return;
    m_window->show();
    m_window->raise();
    m_window->requestActivate();
}

void DesktopApp::quit()
{
    if (m_quitting)
        return;
    m_quitting = true;
    // An ordinary quit gets here and then to the aboutToQuit connection, so stopForQuit() has to
    // bear a second call.
    m_setup->stopForQuit();
    QCoreApplication::quit();
}

bool DesktopApp::windowClosing()
{
    // The zero timer puts the quit off until the close event that is asking has been handled.
    if (!m_setup->model()->isActive())
        QTimer::singleShot(0, this, &DesktopApp::quit);
    return true;
}

void DesktopApp::onActivityChanged()
{
    // A finished batch posts its notification after its phase changed: look once that has run.
    QTimer::singleShot(0, this, &DesktopApp::quitIfWindowless);
}

void DesktopApp::quitIfWindowless()
{
    // Without a window the application stays for an active batch, then for its notification.
    if (m_window && !m_window->isVisible() && !m_setup->model()->isActive() && !m_setup->notificationOpen())
        quit();
}

} // namespace kbl::shell
