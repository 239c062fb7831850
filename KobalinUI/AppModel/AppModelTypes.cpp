/*
 * Keeps the fixed wording behind the sort orders and the layouts. A SortOrder holds just an enum
 * number and looks its texts up in one table, and fromRawValue searches the same table the other
 * way. PlatformCopy hands out one shared constant per layout, from which the originals functions
 * pick a text.
 */
#include "AppModel/AppModelTypes.h"

namespace kbl {

namespace {

// Plain UTF-16 literals let the table be constexpr; the QString is made at each call.
struct SortTexts {
    const char16_t *raw;
    const char16_t *title;
    const char16_t *sortedTitle;
};

// Rows must stand in the order of SortOrder::Value, since the enum number is the index: Oldest is
// 2 and reads the third row. A new case needs a row here and an entry in allCases, or fromRawValue
// won't find it.
constexpr std::array<SortTexts, 3> sortTexts{{
    {u"biggestSaving", u"Biggest saving", u"Sorted by biggest saving"},
    {u"biggestFile", u"Biggest file", u"Sorted by biggest file"},
    {u"oldest", u"Oldest", u"Sorted by oldest"},
}};

} // namespace

QString SortOrder::rawValue() const { return QString::fromUtf16(sortTexts[m_value].raw); }
QString SortOrder::title() const { return QString::fromUtf16(sortTexts[m_value].title); }
QString SortOrder::sortedTitle() const { return QString::fromUtf16(sortTexts[m_value].sortedTitle); }

std::optional<SortOrder> SortOrder::fromRawValue(QStringView raw)
{
    for (Value v : allCases)
        if (raw == QStringView(sortTexts[v].raw))
            return SortOrder(v);
    return std::nullopt;
}

const PlatformCopy &PlatformCopy::mac()
{
    // Filled by position, and six of the seven fields are strings, so two swapped lines would
    // still compile. Built on the first call and shared by later ones.
    static const PlatformCopy copy{
        QStringLiteral("Mac"),
        QStringLiteral("Mac"),
        QStringLiteral("Kobalin looks at the videos on this Mac to find the big ones. Nothing leaves your Mac."),
        QStringLiteral("Kobalin needs to see your videos to find the big ones."),
        QStringLiteral("To Trash for 30 days"),
        QStringLiteral("Delete once the new copy passes the check"),
        true,
    };
    return copy;
}

const PlatformCopy &PlatformCopy::phone()
{
    static const PlatformCopy copy{
        QStringLiteral("phone"),
        QStringLiteral("Phone"),
        QStringLiteral("Kobalin looks at the videos on this phone to find the big ones. Nothing leaves your phone."),
        QStringLiteral("Kobalin needs to see your videos to find the big ones."),
        QStringLiteral("To Recently Deleted for 30 days"),
        QStringLiteral("Delete once the new copy passes the check"),
        false,
    };
    return copy;
}

const PlatformCopy &PlatformCopy::desktop()
{
    static const PlatformCopy copy{
        QStringLiteral("computer"),
        QStringLiteral("Computer"),
        QStringLiteral("Kobalin looks at the videos on this computer to find the big ones. Nothing leaves your computer."),
        QStringLiteral("Kobalin needs to see your videos to find the big ones."),
        QStringLiteral("To the Trash"),
        QStringLiteral("Delete once the new copy passes the check"),
        true,
    };
    return copy;
}

QString PlatformCopy::cloudLabel()
{
    return QStringLiteral("In the cloud");
}

QString PlatformCopy::originals(OriginalsChoice choice) const
{
    return choice == OriginalsChoice::deleteAfterCheck ? originalsDelete : originalsTrash;
}

QString PlatformCopy::originalsText(const QString &choice) const
{
    // Unknown text must stop here, because originals gives the trash wording for anything but
    // deleteAfterCheck.
    const auto parsed = OriginalsChoice::fromRawValue(choice);
    return parsed ? originals(*parsed) : QString();
}

} // namespace kbl
