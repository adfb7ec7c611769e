#pragma once

namespace linotvor {

// The window's fonts are Windows families; Debian's metric-compatible ones take their place, so
// the layout holds and Cyrillic shows. Also sets the default font of controls that set none.
void installProgramFonts();

} // namespace linotvor
