// Human-readable listings of a module image for modinspect.
#pragma once

#include "modimage/image.h"

#include <ostream>

namespace modimage {

void printImage(std::ostream& out, const Image& image);
// One line: the raw image and in-memory sizes the firmware sees.
void printSizes(std::ostream& out, const std::string& path, const Image& image);

} // namespace modimage
