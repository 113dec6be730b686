// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the program's icon into an icon theme tree, one PNG per size, from the
// same drawing code as the tray icon, so the two never drift apart.
//   bkt_icongen OUTDIR SIZE...   writes OUTDIR/SIZExSIZE/apps/bkt.png
#include "pictures/radar.h"

#include <QDir>
#include <QImage>
#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char* argv[]) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s OUTDIR SIZE...\n", argv[0]);
        return 2;
    }
    const QString out_dir = QString::fromLocal8Bit(argv[1]);
    for (int i = 2; i < argc; ++i) {
        char* end = nullptr;
        const long size = std::strtol(argv[i], &end, 10);
        if (*end != '\0' || size < 8 || size > 1024) {
            std::fprintf(stderr, "bkt_icongen: bad size '%s'\n", argv[i]);
            return 2;
        }
        const QString dir = QStringLiteral("%1/%2x%2/apps").arg(out_dir).arg(size);
        const QString file = dir + QStringLiteral("/bkt.png");
        // Image 0 is the still icon that the tray shows too.
        const QImage image = bkt::radar_image(0, static_cast<int>(size));
        if (!QDir().mkpath(dir) || !image.save(file, "PNG")) {
            std::fprintf(stderr, "bkt_icongen: cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
