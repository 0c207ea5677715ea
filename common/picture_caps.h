#pragma once
// The limits for every path that reads a picture (the image tools, a letter's logo and letterhead, the profile
// dialog's preview, collages, pictures put into PDFs). A small file can declare a huge picture (a 74-byte PNG
// may declare 60000×60000 pixels; 1.5 MB of 16-bit PNG may decode to 1.5 GB): the size in the picture's header
// is checked before anything is decoded, by pixels and by the bytes the decoded picture would take.

#include <QString>

namespace tavindo {

// Pixels a picture may have.
inline constexpr qint64 PICTURE_MAX_PIXELS = 200LL * 1000 * 1000;
// Bytes a decoded picture may take in memory at the depth it is kept in: as much as the largest picture
// allowed at 8 bits in four channels (a 16-bit picture past it is kept at 8 bits where the reader can do that).
inline constexpr qint64 PICTURE_MAX_BYTES = PICTURE_MAX_PIXELS * 4;

// Empty when a picture of `width`×`height` pixels with `bands` channels of `bytes_per_sample` bytes may be
// decoded; otherwise the Persian reason (naming the size in Persian digits), to follow "«name»: ".
QString picture_size_problem(qint64 width, qint64 height, int bands = 4, int bytes_per_sample = 1);

} // namespace tavindo
