// SPDX-License-Identifier: GPL-3.0-or-later
// Centres a window on its screen by its frame, each time it is shown. A window
// manager tells the frame only once the window is mapped, so the place taken
// at show time is corrected as soon as the real frame is known; a window the
// user has moved since is left where it is.
#pragma once

class QWidget;

namespace bkt {

void centre_on_screen(QWidget* window);

} // namespace bkt
