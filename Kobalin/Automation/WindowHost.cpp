#include "Automation/WindowHost.h"

#include "Automation/AtomicFile.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QQuickItem>
#include <QQuickItemGrabResult>
#include <QQuickWindow>
#include <QResizeEvent>
#include <QPointer>
#include <QSGRectangleNode>
#include <limits>
#include <cmath>

namespace kbl::automation {

namespace {

constexpr int snapScale = 3;

void writePng(const QImage &image, const QString &path)
{
    if (image.isNull())
        return;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // 8 bits per channel with alpha.
    if (image.convertToFormat(QImage::Format_ARGB32).save(&buffer, "PNG"))
        writeFileAtomically(path, bytes);
}

// The window's own colour as an item at the bottom of the content, for as long as a snapshot of
// the content is drawn: the snapshot renders items only, and the window shows its colour wherever
// no item draws. On screen nothing changes, the colour being the same.
class WindowColourItem final : public QQuickItem {
public:
    explicit WindowColourItem(QQuickItem *content)
    {
        setFlag(ItemHasContents);
        setParentItem(content);
        setZ(std::numeric_limits<qreal>::lowest());
        setSize(content->size());
    }

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override
    {
        auto *node = static_cast<QSGRectangleNode *>(old);
        if (!node)
            node = window()->createRectangleNode();
        node->setRect(boundingRect());
        node->setColor(window()->color());
        return node;
    }
};

} // namespace

WindowHost::WindowHost(AppModel *model, Actions actions, QObject *parent)
    : QObject(parent), m_model(model), m_actions(std::move(actions))
{
}

QQuickWindow *WindowHost::mainWindow()
{
    for (QWindow *window : QGuiApplication::topLevelWindows())
        if (auto *quick = qobject_cast<QQuickWindow *>(window); quick && quick->title() == mainWindowTitle)
            return quick;
    return nullptr;
}

std::optional<quint64> WindowHost::visibleWindowNumber()
{
    for (QWindow *window : QGuiApplication::topLevelWindows()) {
        auto *quick = qobject_cast<QQuickWindow *>(window);
        if (quick && quick->isVisible() && quick->contentItem() && quick->title() == mainWindowTitle)
            return QGuiApplication::platformName() == u"xcb" ? quint64(quick->winId()) : 0;
    }
    return std::nullopt;
}

void WindowHost::setDarkAppearance(bool dark)
{
    if (m_actions.setDarkAppearance)
        m_actions.setDarkAppearance(dark);
}

QQuickItem *WindowHost::contentArea(QQuickWindow *window)
{
    // An application window names the area below its menu bar and header as its content item.
    if (auto *area = window->property("contentItem").value<QQuickItem *>())
        return area;
    return window->contentItem();
}

void WindowHost::setContentSize(QSizeF points)
{
    QQuickWindow *window = mainWindow();
    if (!window)
        return;
    QQuickItem *root = window->contentItem();
    QQuickItem *area = contentArea(window);
    const QSize content(int(std::lround(points.width())), int(std::lround(points.height())));
    // The menu bar and the like keep their room above the content.
    const QSize around(int(std::lround(root->width() - area->width())),
                       int(std::lround(root->height() - area->height())));
    const QSize old = window->size();
    window->resize(content + around);
    // The windowing system confirms the new size later. The window lays itself out now, menu bar
    // and all (an application window does that in its resize event), so that a snapshot in the same
    // poll already shows it and nothing in the window changes when the confirmation comes.
    QResizeEvent resized(window->size(), old);
    QCoreApplication::sendEvent(window, &resized);
}

void WindowHost::snap(const QString &path)
{
    QQuickWindow *window = mainWindow();
    if (!window)
        return;
    QQuickWindow *source = window;
    for (QWindow *other : QGuiApplication::topLevelWindows()) {
        auto *sheet = qobject_cast<QQuickWindow *>(other);
        if (sheet && sheet != window && sheet->isVisible() && sheet->transientParent() == window) {
            source = sheet;
            break;
        }
    }
    writePng(source->grabWindow(), path);
}

void WindowHost::snap3x(const QString &path)
{
    QQuickWindow *window = mainWindow();
    QQuickItem *content = window ? contentArea(window) : nullptr;
    if (!content)
        return;
    const QSize pixels(int(content->width() * snapScale), int(content->height() * snapScale));
    if (pixels.isEmpty())
        return;
    auto *background = new WindowColourItem(content);
    QSharedPointer<QQuickItemGrabResult> grab = content->grabToImage(pixels);
    if (!grab) {
        delete background;
        return;
    }
    m_grabs.append(grab);
    QQuickItemGrabResult *result = grab.data();
    connect(result, &QQuickItemGrabResult::ready, this, [this, result, path, background = QPointer(background)] {
        delete background.data();
        QImage image = result->image();
        // Its size in points is the content's: 72 dpi times the scale.
        const int dotsPerMeter = int(std::lround(72.0 * snapScale / 0.0254));
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        writePng(image, path);
        // Let go of the result once its signal has returned.
        for (qsizetype i = 0; i < m_grabs.size(); ++i) {
            if (m_grabs[i].data() == result) {
                QMetaObject::invokeMethod(this, [done = m_grabs.takeAt(i)] {}, Qt::QueuedConnection);
                break;
            }
        }
    });
}

void WindowHost::quit()
{
    if (m_actions.quit)
        m_actions.quit();
    else
        QCoreApplication::quit();
}

} // namespace kbl::automation
