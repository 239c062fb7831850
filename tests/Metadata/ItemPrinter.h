/*
 * Lets GoogleTest print a metadata item as one readable line when a comparison fails.
 */
#pragma once

// Readable GoogleTest output for metadata items.

#include "Metadata/QuickTimeMetadata.h"

#include <ostream>
#include <string>

namespace kbl {

// Found by argument-dependent lookup, so it must stay in the item's own namespace; absent optional
// fields print as a dash or "(none)".
inline void PrintTo(const MetadataItem &item, std::ostream *os)
{
    *os << item.keySpace.toStdString() << "/" << item.key.toStdString() << " = "
        << (item.value ? "\"" + item.value->toStdString() + "\"" : std::string("(none)")) << " type "
        << (item.dataType ? std::to_string(*item.dataType) : "-") << " tag "
        << item.extendedLanguageTag.value_or("-").toStdString() << " locale " << item.locale.value_or("-").toStdString();
}

} // namespace kbl
