// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures drawn when the program was built (src/tools/bkt_splashgen), kept
// compressed: showing them loads no font and runs none of the drawing code.
#pragma once

#include <QImage>

namespace bkt {

struct BuiltPicture {
    int frame; // the radar frame; -1 for the splash
    int width;
    int height;
    QImage::Format format;
    const unsigned char* bytes; // the pixels, as qCompress gives them
    int length;
};

// In the generated source.
extern const BuiltPicture built_splash;
extern const BuiltPicture built_frames[];
extern const int built_frame_count;

// The picture's pixels; a null image should its bytes not unpack to its size.
QImage unpack(const BuiltPicture& picture);

} // namespace bkt
