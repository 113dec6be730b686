// SPDX-License-Identifier: GPL-3.0-or-later
// What screen readers are told beyond what Qt's widgets tell them: link labels
// are links, sunken lines are separators, pictures a form keeps hidden are not
// there at all, and a list with a tick on each line says whether each line is
// ticked and lets the tick be flipped.
#pragma once

#include <functional>

class QListWidget;

namespace bkt {

// Puts our interfaces before Qt's own; once is enough, more calls do nothing.
// Needs the application object.
void install_accessibility();

// The tick in front of each line of a list whose lines draw their own ticks.
struct Ticks {
    std::function<bool(int line)> ticked;
    // Exactly what flipping the tick by hand does.
    std::function<void(int line)> flip;
};

// Each line of `list` becomes a checkable item, checked while ticked, whose
// one action flips its tick.
void expose_ticks(QListWidget* list, Ticks ticks);

// To be called after the tick of `line` changed, so a screen reader hears it.
void tick_changed(QListWidget* list, int line);

} // namespace bkt
