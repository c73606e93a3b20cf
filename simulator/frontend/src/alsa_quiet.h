#pragma once

namespace vandro::frontend {

// SDL opens ALSA on its own; alsa-lib then prints every device it could not
// open ("ALSA lib confmisc.c:...") straight to standard error, before
// vandro-sim can say in one line that it plays without sound. This turns
// alsa-lib's messages off for the process, when alsa-lib is there at all.
void quietAlsaMessages();

} // namespace vandro::frontend
