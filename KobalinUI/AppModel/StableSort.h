#pragma once

// A stable sort that stays within bounds and ends whatever the comparison answers, even when it is
// not a strict weak order (the biggest-saving order is not transitive): insertion-sorted runs,
// then bottom-up merges. std::stable_sort promises nothing for such a comparison.

#include <QList>
#include <algorithm>
#include <utility>

namespace kbl {

template <class T, class Less>
void stableSort(QList<T> &items, Less less)
{
    constexpr qsizetype run = 16;
    const qsizetype n = items.size();
    if (n < 2)
        return;

    // Guarded insertion sort of each run: an element moves left only past elements it comes before.
    for (qsizetype start = 0; start < n; start += run) {
        const qsizetype end = std::min(start + run, n);
        for (qsizetype i = start + 1; i < end; ++i) {
            qsizetype j = i;
            while (j > start && less(items.at(i), items.at(j - 1)))
                --j;
            if (j != i)
                items.move(i, j);
        }
    }

    QList<T> buffer;
    buffer.reserve(n);
    for (qsizetype width = run; width < n; width *= 2) {
        buffer.clear();
        for (qsizetype left = 0; left < n; left += 2 * width) {
            const qsizetype mid = std::min(left + width, n);
            const qsizetype right = std::min(left + 2 * width, n);
            qsizetype a = left;
            qsizetype b = mid;
            // Ties take the left element first, which keeps equal elements in order.
            while (a < mid && b < right)
                buffer.append(less(items.at(b), items.at(a)) ? std::move(items[b++]) : std::move(items[a++]));
            while (a < mid)
                buffer.append(std::move(items[a++]));
            while (b < right)
                buffer.append(std::move(items[b++]));
        }
        std::swap(items, buffer);
    }
}

} // namespace kbl
