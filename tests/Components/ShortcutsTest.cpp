#include "Components/Shortcuts.h"

#include <QKeySequence>
#include <gtest/gtest.h>

// What an action's shortcut may hold: its text, a key sequence or a standard key (from QML a
// whole or a fractional number); nothing gives no text.
TEST(Shortcuts, TextAsTheDesktopWritesIt)
{
    using kbl::Shortcuts;
    const std::pair<QVariant, QString> rows[] = {
        {QStringLiteral("Ctrl+,"), QStringLiteral("Ctrl+,")},
        {QStringLiteral("ctrl+o"), QStringLiteral("Ctrl+O")},
        {QVariant::fromValue(QKeySequence(Qt::CTRL | Qt::Key_R)), QStringLiteral("Ctrl+R")},
        {int(QKeySequence::Copy), QStringLiteral("Ctrl+C")},
        {double(QKeySequence::Copy), QStringLiteral("Ctrl+C")},
        {QVariant(), QString()},
        {QString(), QString()},
    };
    for (const auto &[shortcut, text] : rows) {
        SCOPED_TRACE(shortcut.toString().toStdString());
        EXPECT_EQ(Shortcuts::text(shortcut), text);
    }
}
