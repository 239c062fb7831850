#pragma once

// The launch arguments the shell reads: whole elements of the raw argument list (its first element
// included), compared exactly; a value is the element right after the first occurrence, used as it
// is, and a value-taking flag in last place counts as absent.

#include "FolderLibrary/FolderSource.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace kbl::shell {

struct LaunchArguments {
    QStringList raw;
    bool demo = false;        // -KBLDemo
    bool noPhotos = false;    // -KBLNoPhotos
    bool skipIntro = false;   // -KBLSkipIntro
    bool phone = false;       // -KBLPhone
    std::optional<qint64> minBytes;            // -KBLMinBytes, an optional sign and digits within 64 bits
    std::optional<QString> stateFolder;        // -KBLState, absolute (a relative value starts at the current folder)
    std::optional<QList<FolderSource>> folders; // -KBLFolders, split at ":" without empty pieces, paths as written
    double phoneHeight = defaultPhoneHeight;   // -KBLPhoneHeight, see phoneHeightFrom()

    static constexpr double defaultPhoneHeight = 956;
    // The largest window the X11 protocol can describe.
    static constexpr double largestPhoneHeight = 32767;

    static LaunchArguments read(const QStringList &arguments, const QString &currentFolder);
    // The phone preview's height: the value after the first -KBLPhoneHeight when it reads as a
    // finite number above 0 and at most largestPhoneHeight, else the default.
    static double phoneHeightFrom(const QStringList &arguments);
};

// A path for showing: the home folder at its start becomes "~" when a "/" or the end follows it.
QString shortenedHome(const QString &path, const QString &home);

} // namespace kbl::shell
