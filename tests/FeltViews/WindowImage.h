#pragma once

// A shown window on white, drawn by the scene graph (the tests' software renderer), and the
// comparison of images pixel by pixel.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QQuickWindow>

#include <algorithm>
#include <cstdlib>

struct ShownWindow {
    ShownWindow(int width, int height)
    {
        window.setColor(Qt::white);
        window.resize(width, height);
        window.show();
        QElapsedTimer waited;
        waited.start();
        while (!window.isExposed() && waited.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    QImage grab() { return window.grabWindow().convertToFormat(QImage::Format_ARGB32); }
    // A white image of the window's size to paint the expected picture into.
    QImage blank() const
    {
        QImage image(window.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        return image;
    }

    QQuickWindow window;
};

// The largest difference of any channel of any pixel, as pixel() reads them (256 for images of
// different sizes).
inline int largestDifference(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return 256;
    int largest = 0;
    for (int row = 0; row < a.height(); ++row)
        for (int column = 0; column < a.width(); ++column) {
            const QRgb p = a.pixel(column, row), q = b.pixel(column, row);
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
        }
    return largest;
}
