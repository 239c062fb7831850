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

    static LaunchArguments read(const QStringList &arguments, const QString &currentFolder);
};

} // namespace kbl::shell
