// The reports' logo: a 154 x 41 monochrome picture held as a Windows metafile of 1,078 bytes
// (one stretch-DIB record of a 1-bit bitmap, with the mapping records before it and a comment
// record that names the picture), built once from the program's own pixel pattern.
#pragma once

#include <QByteArray>

namespace modReport {

constexpr int kLogoWidth = 154;
constexpr int kLogoHeight = 41;
constexpr int kLogoBytes = 1078;

// The metafile bytes.
const QByteArray &LogoMetafile();

}  // namespace modReport
