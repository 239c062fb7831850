#pragma once

// Our own separable blur (the software renderer runs no shader effects): three box passes per
// axis, sized so that together they match a Gaussian of the given standard deviation. Pixels
// outside the image count as transparent. Works in place on premultiplied ARGB32 or Alpha8
// images; other formats are converted to premultiplied ARGB32 first.

#include <QImage>

namespace kbl::Paint {

// sigma in pixels of the image; below 0.1 (or not finite) the image is left as it is.
void blurImage(QImage &image, qreal sigma);

// The standard deviation a shadow or blur of the given radius has. A radius is a Gaussian's
// standard deviation in points here, the measure drawings give their soft shadows in.
inline constexpr qreal blurSigma(qreal radius) { return radius; }

// How far a blur of that standard deviation visibly spreads: three standard deviations.
inline constexpr qreal blurReach(qreal sigma) { return 3 * sigma; }

} // namespace kbl::Paint
