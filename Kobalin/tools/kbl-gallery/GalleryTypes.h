#pragma once

// What a case file declares: one GalleryComponent with its GalleryCases.
//
//   GalleryComponent {
//       name: "FeltSurface"
//       looks: [ThemeKind.Funky]          // the looks it has; none listed: both
//       GalleryCase {
//           name: "raised"; width: 220; height: 110
//           FeltSurface { x: 30; y: 24; width: 160; height: 54; radius: 16; color: Theme.current.felt.roseD }
//       }
//   }
//
// A case holds one item (wrap several in an Item), placed in a window of the case's size.
// Each case is rendered once per look and appearance the component has, with the theme
// environment (Theme.current) set to that look and appearance, on the look's plain background.

#include <QList>
#include <QObject>
#include <QQmlComponent>
#include <QQmlListProperty>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace kbl::gallery {

class GalleryCase : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_CLASSINFO("DefaultProperty", "content")
    Q_PROPERTY(QString name MEMBER name FINAL)
    Q_PROPERTY(int width MEMBER width FINAL)
    Q_PROPERTY(int height MEMBER height FINAL)
    Q_PROPERTY(QQmlComponent *content MEMBER content FINAL)
    // Milliseconds the case's animations run before it is grabbed (0: at once).
    Q_PROPERTY(int settle MEMBER settle FINAL)
public:
    using QObject::QObject;

    QString name;
    int width = 200;
    int height = 100;
    int settle = 0;
    QQmlComponent *content = nullptr;
};

class GalleryComponent : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_CLASSINFO("DefaultProperty", "cases")
    Q_PROPERTY(QString name MEMBER name FINAL)
    Q_PROPERTY(QVariantList looks MEMBER looks FINAL)
    // False for a component drawn the same in both appearances: only the light one is rendered.
    Q_PROPERTY(bool hasDarkAppearance MEMBER hasDarkAppearance FINAL)
    Q_PROPERTY(QQmlListProperty<kbl::gallery::GalleryCase> cases READ casesProperty FINAL)
public:
    using QObject::QObject;

    QQmlListProperty<GalleryCase> casesProperty() { return {this, &cases}; }

    QString name;
    QVariantList looks;
    bool hasDarkAppearance = true;
    QList<GalleryCase *> cases;
};

} // namespace kbl::gallery
