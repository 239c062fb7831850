/*
 * Brings each accepted form of a shortcut to one QKeySequence and writes that in the platform's
 * notation; a value of no accepted form leaves the sequence, and so the text, empty.
 */
#include "Components/Shortcuts.h"

#include <QKeySequence>

namespace kbl {

QString Shortcuts::text(const QVariant &shortcut)
{
    QKeySequence sequence;
    // Text is tested before numbers because a string such as "5" would also convert to an int.
    if (shortcut.metaType() == QMetaType::fromType<QKeySequence>())
        sequence = shortcut.value<QKeySequence>();
    else if (shortcut.metaType() == QMetaType::fromType<QString>())
        sequence = QKeySequence::fromString(shortcut.toString());
    else if (bool number = false; shortcut.toInt(&number), number)
        sequence = QKeySequence::keyBindings(QKeySequence::StandardKey(shortcut.toInt())).value(0);
    return sequence.toString(QKeySequence::NativeText);
}

} // namespace kbl
