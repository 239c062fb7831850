/*
 * Puts a picture into a window's scene graph, either painted at render time by PainterNode or
 * shown as a texture by TextureNode. pictureNodeKind() picks the way from the window's renderer,
 * and updatePictureNode() makes, updates or deletes the matching node. Texture nodes get their
 * texture from textureFor(), which looks it up by image key in a table per window. The tables hold
 * weak references and the nodes the strong ones, so a texture lives as long as some node shows it.
 * One mutex guards all the tables.
 */
#include "Paint/PictureNode.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QPainter>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGRenderNode>
#include <QSGRendererInterface>
#include <QSGTexture>

#include <algorithm>
#include <memory>

namespace kbl::Paint {

namespace {

// Each window's picture textures by image, held by the nodes that show them.
struct WindowTextures {
    using Table = QHash<qint64, std::weak_ptr<QSGTexture>>;
    Table byImage;
    qsizetype sweepAt = 64; // the table drops its released textures when it grows this large
};

QMutex registryMutex;
QHash<const QQuickWindow *, WindowTextures> registry;

std::shared_ptr<QSGTexture> textureFor(QQuickWindow *window, const QImage &image)
{
    QMutexLocker lock(&registryMutex);
    auto found = registry.find(window);
    if (found == registry.end()) {
        found = registry.insert(window, {});
        // Connected once, when the window's table is made. Without the removal, a later window at
        // the same address would find the old window's table.
        QObject::connect(window, &QObject::destroyed, [window] {
            QMutexLocker lock(&registryMutex);
            registry.remove(window);
        });
    }
    WindowTextures &textures = *found;
    // The lookup gives null both for an unknown image and for one whose texture has been released;
    // either way a new texture replaces the entry below.
    if (std::shared_ptr<QSGTexture> texture = textures.byImage.value(image.cacheKey()).lock())
        return texture;
    std::shared_ptr<QSGTexture> texture(window->createTextureFromImage(image));
    if (!texture)
        return {};
    textures.byImage.insert(image.cacheKey(), texture);
    if (textures.byImage.size() >= textures.sweepAt) {
        textures.byImage.removeIf([](WindowTextures::Table::iterator it) { return it.value().expired(); });
        // Doubling the limit keeps sweeps rare as the table grows: if 40 of 64 entries are still
        // held, the next sweep comes at 80.
        textures.sweepAt = std::max<qsizetype>(64, 2 * textures.byImage.size());
    }
    return texture;
}

// The picture as a texture shared with the window's other nodes showing it.
class TextureNode : public QSGNode {
public:
    ~TextureNode() override { delete m_image; } // before the texture it shows

    // False when no texture could be made; updatePictureNode() then deletes the node.
    bool show(QQuickWindow *window, const Picture &picture, bool smooth)
    {
        const qint64 key = picture.image.cacheKey();
        // An unchanged image skips the registry and its lock.
        if (!m_texture || key != m_imageKey) {
            std::shared_ptr<QSGTexture> texture = textureFor(window, picture.image);
            if (!texture)
                return false;
            if (!m_image) {
                m_image = window->createImageNode();
                // The shared pointer owns the texture; if the image node owned it too, it would be
                // deleted while other nodes still show it.
                m_image->setOwnsTexture(false);
                appendChildNode(m_image);
            }
            m_image->setTexture(texture.get());
            m_texture = std::move(texture); // the one shown before is let go only now
            m_imageKey = key;
        }
        // Set even when the image is unchanged, since the same image can come with another origin.
        // The rectangle is in item coordinates, the source rectangle in image pixels.
        m_image->setRect(picture.rect());
        m_image->setSourceRect(QRectF(QPointF(), picture.image.size()));
        m_image->setFiltering(smooth ? QSGTexture::Linear : QSGTexture::Nearest);
        return true;
    }

private:
    QSGImageNode *m_image = nullptr;
    std::shared_ptr<QSGTexture> m_texture;
    qint64 m_imageKey = 0;
};

// The picture drawn by the renderer's painter, as drawPicture() draws it.
class PainterNode : public QSGRenderNode {
public:
    explicit PainterNode(QQuickWindow *window) : m_window(window) {}

    void show(const Picture &picture, bool smooth)
    {
        // The same image at the same place leaves the node unmarked, so it asks for no redraw.
        if (picture.image.cacheKey() == m_picture.image.cacheKey() && picture.origin == m_picture.origin
            && smooth == m_smooth)
            return;
        m_picture = picture;
        m_smooth = smooth;
        markDirty(DirtyMaterial);
    }

    void render(const RenderState *state) override
    {
        auto *painter = static_cast<QPainter *>(
            m_window->rendererInterface()->getResource(m_window, QSGRendererInterface::PainterResource));
        if (!painter)
            return;
        // The software renderer saves the painter before and restores it after.
        if (const QRegion *clip = state->clipRegion(); clip && !clip->isEmpty())
            painter->setClipRegion(*clip, Qt::ReplaceClip); // before the transform: it is in window coordinates
        painter->setTransform(matrix()->toTransform());
        painter->setOpacity(inheritedOpacity());
        painter->setRenderHint(QPainter::SmoothPixmapTransform, m_smooth); // where it is not drawn pixel for pixel
        drawPictureInPlace(*painter, m_picture);
    }

    StateFlags changedStates() const override { return {}; }
    // Promises the renderer that render() stays within rect().
    RenderingFlags flags() const override { return BoundedRectRendering; }
    QRectF rect() const override { return m_picture.rect(); }

private:
    QQuickWindow *m_window;
    Picture m_picture;
    bool m_smooth = true;
};

} // namespace

PictureNodeKind pictureNodeKind(QQuickWindow *window)
{
    // Without a renderer interface the answer is Texture.
    const QSGRendererInterface *renderer = window->rendererInterface();
    return renderer && renderer->graphicsApi() == QSGRendererInterface::Software ? PictureNodeKind::Painter
                                                                                  : PictureNodeKind::Texture;
}

QSGNode *updatePictureNode(QSGNode *old, QQuickWindow *window, const Picture &picture, bool smooth,
                           PictureNodeKind kind)
{
    if (window && !picture.isNull()) {
        if (kind == PictureNodeKind::Painter) {
            // The cast is unchecked, here and below: an item has to pass the same kind for as long
            // as it keeps its node.
            auto *node = old ? static_cast<PainterNode *>(old) : new PainterNode(window);
            node->show(picture, smooth);
            return node;
        }
        auto *node = old ? static_cast<TextureNode *>(old) : new TextureNode;
        if (node->show(window, picture, smooth))
            return node;
        // Whether reused or just made, a node that could not show the picture is deleted below, so
        // the item never keeps a stale one.
        old = node;
    }
    delete old;
    return nullptr;
}

int pictureTextureCount(const QQuickWindow *window)
{
    QMutexLocker lock(&registryMutex);
    const auto found = registry.constFind(window);
    if (found == registry.constEnd())
        return 0;
    // Released textures stay in the table until a sweep, so the table's size would count too many.
    return int(std::count_if(found->byImage.cbegin(), found->byImage.cend(),
                             [](const std::weak_ptr<QSGTexture> &texture) { return !texture.expired(); }));
}

} // namespace kbl::Paint
