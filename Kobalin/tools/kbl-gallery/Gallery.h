#pragma once

// Renders the case files of qrc:/gallery/cases/ to OUT_DIR, one PNG per component, case, look
// and appearance, named Component-case-look-appearance.png, and lists them in OUT_DIR/index.txt,
// one line each: file, component, case, look, appearance, pixel size (tab-separated).

#include "Theme/ThemeTypes.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace kbl::gallery {

struct Options {
    QString outDir;
    std::optional<ThemeKind> look; // only this look
    bool darkOnly = false;         // only the dark appearance
    int scale = 1;

    // From the arguments after the program name; an error text when they are not usable.
    static std::optional<Options> parse(const QStringList &arguments, QString *error);
};

inline constexpr char usage[] = "usage: kbl-gallery OUT_DIR [--look minimal|funky] [--dark] [--scale N]";

// Returns the process exit code: 0 when every case rendered, 1 when any failed to load, render
// or be written (the others are still rendered).
int run(const Options &options);

} // namespace kbl::gallery
