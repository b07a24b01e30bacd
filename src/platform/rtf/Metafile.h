// Drawing the one kind of Windows metafile the reports hold: a metafile whose only drawing record
// is one stretch-DIB record of an uncompressed 1-bit bitmap (mapping, stretch-mode and comment
// records around it are allowed). Every other metafile gives a null image, which the reader shows
// as a placeholder.
#pragma once

#include <QByteArrayView>
#include <QImage>

namespace rtf {

// The bitmap of the metafile, or a null image when the metafile is not of that kind or is
// malformed. Never throws.
QImage DecodeBitmapMetafile(QByteArrayView bytes);

}  // namespace rtf
