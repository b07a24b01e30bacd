// A second, independent reading of what the terminal screen hands to libvterm: every block must be
// made only of the forms libvterm is given (text, the few controls, the listed escapes and control
// sequences in their one written form), each whole. The fuzz targets fail on anything else, so
// that a byte sequence from the line getting through to libvterm shows even where libvterm
// survives it.
#pragma once

#include <QByteArray>

#include <string>

namespace fuzzsupport {

// Empty when the block is allowed for the emulation (0 vTty, 1 vt52, 2-6 the ANSI ones);
// otherwise what is wrong and where.
std::string CheckVtInput(int emulation, const QByteArray &block);

// Checks the block and aborts with the fault and the block's bytes when it is not allowed.
void RequireVtInput(int emulation, const QByteArray &block);

}  // namespace fuzzsupport
