#pragma once

// The small value types of the app model: the pick list's orders, the texts that differ between the
// Mac and the phone layout, and the storage figures.

#include "Models/ConversionSettings.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <array>
#include <optional>

namespace kbl {

class SortOrder {
    Q_GADGET
    QML_VALUE_TYPE(sortOrder)
    Q_PROPERTY(Value value READ value CONSTANT FINAL)
    Q_PROPERTY(QString id READ id CONSTANT FINAL)
    Q_PROPERTY(QString title READ title CONSTANT FINAL)
    Q_PROPERTY(QString sortedTitle READ sortedTitle CONSTANT FINAL)

public:
    enum Value { BiggestSaving, BiggestFile, Oldest };
    Q_ENUM(Value)
    static constexpr std::array<Value, 3> allCases{BiggestSaving, BiggestFile, Oldest};

    constexpr SortOrder(Value value = BiggestSaving) : m_value(value) {}
    constexpr Value value() const { return m_value; }

    // "biggestSaving", "biggestFile", "oldest"; the identity is the raw value.
    QString rawValue() const;
    QString id() const { return rawValue(); }
    QString title() const;       // "Biggest saving"
    QString sortedTitle() const; // "Sorted by biggest saving"

    // Exact and case-sensitive.
    static std::optional<SortOrder> fromRawValue(QStringView raw);

    bool operator==(const SortOrder &) const = default;

private:
    Value m_value;
};

// The texts that differ between the layouts. The shell injects one of the instances: the desktop's
// on Linux (it names no device brand and promises no fixed time in the Trash), the phone's in the
// phone preview.
struct PlatformCopy {
    Q_GADGET
    QML_VALUE_TYPE(platformCopy)
    Q_PROPERTY(QString device MEMBER device FINAL)
    Q_PROPERTY(QString deviceTitle MEMBER deviceTitle FINAL)
    Q_PROPERTY(QString permissionBody MEMBER permissionBody FINAL)
    Q_PROPERTY(QString deniedBody MEMBER deniedBody FINAL)
    Q_PROPERTY(QString originalsTrash MEMBER originalsTrash FINAL)
    Q_PROPERTY(QString originalsDelete MEMBER originalsDelete FINAL)
    Q_PROPERTY(bool canChooseOriginals MEMBER canChooseOriginals FINAL)

public:
    QString device;
    QString deviceTitle; // the device's noun at the start of a phrase ("Computer")
    QString permissionBody;
    QString deniedBody;
    QString originalsTrash;
    QString originalsDelete;
    bool canChooseOriginals = true;

    static const PlatformCopy &mac();
    static const PlatformCopy &phone();
    static const PlatformCopy &desktop();
    // The spoken label of the cloud badge on thumbnails, the same in every layout.
    static QString cloudLabel();

    QString originals(OriginalsChoice choice) const;
    // The same for a choice's raw value ("trash", "deleteAfterCheck"); empty for any other text.
    Q_INVOKABLE QString originalsText(const QString &choice) const;

    bool operator==(const PlatformCopy &) const = default;
};

// The disk the videos live on, as the storage probe measured it.
struct StorageFigures {
    Q_GADGET
    QML_VALUE_TYPE(storageFigures)
    Q_PROPERTY(qint64 total MEMBER total FINAL)
    Q_PROPERTY(qint64 free MEMBER free FINAL)

public:
    qint64 total = 0;
    qint64 free = 0;

    bool operator==(const StorageFigures &) const = default;
};

} // namespace kbl
