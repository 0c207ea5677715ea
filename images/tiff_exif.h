#pragma once
// EXIF for TIFF files: libvips writes TIFF without the EXIF block it keeps for JPEG and WebP, so "keep EXIF"
// adds the source's fields to the written file with libtiff (the block read with libexif).

#include <QByteArray>

namespace tavindo {

// `tiff` (one picture, in memory) with the fields of the EXIF block `exif` (as a JPEG carries it: "Exif\0\0"
// and a TIFF structure; or the structure alone): the camera's texts of its first directory (description,
// make, model, software, date, artist, copyright) go into the picture's own directory; the EXIF and GPS
// directories become directories of the file. Orientation and resolution are not copied (the pixels are
// already upright; the writer states its own resolution). Returns `tiff` unchanged when the block cannot be
// read or holds nothing to copy, or when the file cannot be updated.
QByteArray tiff_with_exif(const QByteArray& tiff, const QByteArray& exif);

} // namespace tavindo
