// EXIF fields into a TIFF file: libexif reads the block, libtiff writes the directories (in memory).
#include "images/tiff_exif.h"

#include <libexif/exif-data.h>
#include <tiffio.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace tavindo {

namespace {

// ---------------------------------------------------------------------------------------------------------
// A TIFF file in a QByteArray, for TIFFClientOpen.

struct MemoryFile {
    // The whole file: it starts as a copy of the input TIFF and grows as libtiff writes.
    QByteArray data;
    // Current read/write offset; memory_seek can move it past the end only by padding the data
    // with zeros.
    qint64 pos = 0;
};

// Copies at most what remains after pos; at or past the end it copies nothing and returns 0, which
// libtiff reads as end of data.
tmsize_t memory_read(thandle_t handle, void* buffer, tmsize_t size) {
    auto* file = static_cast<MemoryFile*>(handle);
    const qint64 n = std::max<qint64>(0, std::min<qint64>(size, file->data.size() - file->pos));
    if (n > 0)
        std::memcpy(buffer, file->data.constData() + file->pos, size_t(n));
    file->pos += n;
    return tmsize_t(n);
}

// Overwrites in place and grows the buffer when the write runs past its end; the full size is
// always reported as written.
tmsize_t memory_write(thandle_t handle, void* buffer, tmsize_t size) {
    auto* file = static_cast<MemoryFile*>(handle);
    if (file->pos + size > file->data.size())
        file->data.resize(int(file->pos + size));
    std::memcpy(file->data.data() + file->pos, buffer, size_t(size));
    file->pos += size;
    return size;
}

// Offsets outside 0 to 2^31 − 1 are refused with (toff_t)−1, keeping pos within what the int-sized
// QByteArray calls can hold. Seeking past the end appends zero bytes so the data length reaches
// pos.
toff_t memory_seek(thandle_t handle, toff_t offset, int whence) {
    auto* file = static_cast<MemoryFile*>(handle);
    qint64 base = 0;
    if (whence == SEEK_CUR)
        base = file->pos;
    else if (whence == SEEK_END)
        base = file->data.size();
    const qint64 target = base + qint64(offset);
    if (target < 0 || target > (qint64(1) << 31) - 1)
        return toff_t(-1);
    file->pos = target;
    if (file->pos > file->data.size())
        file->data.append(QByteArray(int(file->pos - file->data.size()), '\0'));
    return toff_t(file->pos);
}

// The MemoryFile belongs to the caller, who reads its data after TIFFClose, so closing frees
// nothing.
int memory_close(thandle_t) {
    return 0;
}

toff_t memory_size(thandle_t handle) {
    return toff_t(static_cast<MemoryFile*>(handle)->data.size());
}

// Mapping is refused with 0, so libtiff reads through memory_read instead.
int memory_map(thandle_t, void**, toff_t*) {
    return 0;
}

void memory_unmap(thandle_t, void*, toff_t) {}

// ---------------------------------------------------------------------------------------------------------
// One EXIF entry as the values libtiff's field for its tag takes.

double number_at(const ExifEntry* e, unsigned i, ExifByteOrder order) {
    // Component i starts i element sizes into the entry data; rationals with a zero denominator
    // become 0, a FLOAT's 32 bits are reinterpreted as an IEEE float, and formats not listed give
    // 0.
    const unsigned char* p = e->data + size_t(i) * exif_format_get_size(e->format);
    switch (e->format) {
    case EXIF_FORMAT_BYTE:
    case EXIF_FORMAT_UNDEFINED:
        return *p;
    case EXIF_FORMAT_SBYTE:
        return double(static_cast<signed char>(*p));
    case EXIF_FORMAT_SHORT:
        return exif_get_short(p, order);
    case EXIF_FORMAT_SSHORT:
        return exif_get_sshort(p, order);
    case EXIF_FORMAT_LONG:
        return exif_get_long(p, order);
    case EXIF_FORMAT_SLONG:
        return exif_get_slong(p, order);
    case EXIF_FORMAT_RATIONAL: {
        const ExifRational r = exif_get_rational(p, order);
        return r.denominator ? double(r.numerator) / r.denominator : 0.0;
    }
    case EXIF_FORMAT_SRATIONAL: {
        const ExifSRational r = exif_get_srational(p, order);
        return r.denominator ? double(r.numerator) / r.denominator : 0.0;
    }
    case EXIF_FORMAT_FLOAT: {
        const ExifLong bits = exif_get_long(p, order);
        float f;
        std::memcpy(&f, &bits, sizeof f);
        return f;
    }
    default:
        return 0.0;
    }
}

// The formats number_at can decode.
bool is_number_format(ExifFormat f) {
    return f == EXIF_FORMAT_BYTE || f == EXIF_FORMAT_UNDEFINED || f == EXIF_FORMAT_SBYTE || f == EXIF_FORMAT_SHORT ||
           f == EXIF_FORMAT_SSHORT || f == EXIF_FORMAT_LONG || f == EXIF_FORMAT_SLONG || f == EXIF_FORMAT_RATIONAL ||
           f == EXIF_FORMAT_SRATIONAL || f == EXIF_FORMAT_FLOAT;
}

// The values packed as libtiff keeps them for this field (its element size for rationals: float or double).
template <typename T> QByteArray pack(const std::vector<double>& values) {
    // Each value is converted to T by a plain cast and copied into the byte array in native byte
    // order.
    QByteArray out(int(values.size() * sizeof(T)), Qt::Uninitialized);
    for (size_t i = 0; i < values.size(); ++i) {
        const T v = T(values[i]);
        std::memcpy(out.data() + i * sizeof(T), &v, sizeof(T));
    }
    return out;
}

// Returns whether libtiff accepted the entry into the current directory. The EXIF tag number is
// looked up among the fields libtiff knows for that directory; unknown tags and entries without
// data are skipped.
bool set_entry(TIFF* tif, const ExifEntry* e, ExifByteOrder order) {
    if (!e->data || e->components == 0 || e->size == 0)
        return false;
    const TIFFField* field = TIFFFindField(tif, e->tag, TIFF_ANY);
    if (!field)
        return false;
    const TIFFDataType type = TIFFFieldDataType(field);
    const ttag_t tag = e->tag;
    // Text fields take a C string, so the entry's bytes are cut at their first NUL.
    if (type == TIFF_ASCII) {
        if (e->format != EXIF_FORMAT_ASCII)
            return false;
        QByteArray text(reinterpret_cast<const char*>(e->data), int(e->size));
        const int nul = text.indexOf('\0');
        if (nul >= 0)
            text.truncate(nul);
        return TIFFSetField(tif, tag, text.constData()) == 1;
    }
    if (!is_number_format(e->format))
        return false;
    std::vector<double> values;
    for (unsigned i = 0; i < e->components; ++i)
        values.push_back(number_at(e, i, order));

    const int write_count = TIFFFieldWriteCount(field);
    const bool pass_count = TIFFFieldPassCount(field);
    // A field with a fixed count above one takes exactly that many values: three components for a
    // field of count three are packed, two are refused.
    if (!pass_count && write_count > 1 && int(values.size()) != write_count)
        return false;
    // A field taking one value without a count gets the first component through TIFFSetField's
    // variadic argument: an int for byte and short types, a 32-bit integer for longs, a double for
    // rationals, floats and doubles.
    const bool single =
        !pass_count && (write_count == 1 || write_count == TIFF_VARIABLE || write_count == TIFF_VARIABLE2);
    if (single) {
        const double v = values.front();
        switch (type) {
        case TIFF_BYTE:
        case TIFF_UNDEFINED:
        case TIFF_SBYTE:
        case TIFF_SHORT:
        case TIFF_SSHORT:
            return TIFFSetField(tif, tag, int(v)) == 1;
        case TIFF_LONG:
            return TIFFSetField(tif, tag, uint32_t(v)) == 1;
        case TIFF_SLONG:
            return TIFFSetField(tif, tag, int32_t(v)) == 1;
        case TIFF_RATIONAL:
        case TIFF_SRATIONAL:
        case TIFF_FLOAT:
        case TIFF_DOUBLE:
            return TIFFSetField(tif, tag, v) == 1;
        default:
            return false;
        }
    }
    QByteArray array;
    switch (type) {
    case TIFF_BYTE:
    case TIFF_UNDEFINED:
        array = pack<uint8_t>(values);
        break;
    case TIFF_SBYTE:
        array = pack<int8_t>(values);
        break;
    case TIFF_SHORT:
        array = pack<uint16_t>(values);
        break;
    case TIFF_SSHORT:
        array = pack<int16_t>(values);
        break;
    case TIFF_LONG:
        array = pack<uint32_t>(values);
        break;
    case TIFF_SLONG:
        array = pack<int32_t>(values);
        break;
    case TIFF_RATIONAL:
    case TIFF_SRATIONAL:
    case TIFF_FLOAT:
        // libtiff keeps rational and float arrays as float or double depending on the field;
        // TIFFFieldSetGetSize tells which, and the array is packed to match.
        array = TIFFFieldSetGetSize(field) == 8 ? pack<double>(values) : pack<float>(values);
        break;
    case TIFF_DOUBLE:
        array = pack<double>(values);
        break;
    default:
        return false;
    }
    // Fields that pass a count take it before the array pointer.
    if (pass_count)
        return TIFFSetField(tif, tag, int(values.size()), array.constData()) == 1;
    return TIFFSetField(tif, tag, array.constData()) == 1;
}

// The entries of one EXIF directory worth copying.
std::vector<const ExifEntry*> entries_of(const ExifContent* content, bool (*wanted)(ExifTag)) {
    // A missing directory gives no entries, and null slots are skipped.
    std::vector<const ExifEntry*> out;
    if (!content)
        return out;
    for (unsigned i = 0; i < content->count; ++i)
        if (content->entries[i] && wanted(content->entries[i]->tag))
            out.push_back(content->entries[i]);
    return out;
}

bool camera_text(ExifTag tag) {
    switch (int(tag)) {
    case 0x010E: // ImageDescription
    case 0x010F: // Make
    case 0x0110: // Model
    case 0x0131: // Software
    case 0x0132: // DateTime
    case 0x013B: // Artist
    case 0x8298: // Copyright
        return true;
    default:
        return false;
    }
}

bool exif_field(ExifTag tag) {
    // Every EXIF-directory entry but this pointer is copied; its offset would refer to the source
    // block's layout, not to the written file.
    return int(tag) != 0xA005; // the interoperability directory's pointer (not copied)
}

// Every GPS entry is wanted.
bool gps_field(ExifTag) {
    return true;
}

// Writes one custom directory (EXIF or GPS) at the end of the file; 0 when nothing was written.
uint64_t write_directory(TIFF* tif, int (*create)(TIFF*), const std::vector<const ExifEntry*>& entries,
                         ExifByteOrder order) {
    // create switches libtiff to a new empty custom directory and returns 0 on success. If no
    // entry is accepted nothing is written, and 0 tells the caller to add no pointer.
    if (entries.empty() || create(tif) != 0)
        return 0;
    int set = 0;
    for (const ExifEntry* e : entries)
        set += set_entry(tif, e, order) ? 1 : 0;
    uint64_t offset = 0;
    // TIFFWriteCustomDirectory writes the directory and reports the file offset where it went, the
    // value the main directory's pointer tag needs.
    if (set == 0 || !TIFFWriteCustomDirectory(tif, &offset))
        return 0;
    return offset;
}

} // namespace

QByteArray tiff_with_exif(const QByteArray& tiff, const QByteArray& exif) {
    if (tiff.isEmpty() || exif.isEmpty())
        return tiff;
    ExifData* data = exif_data_new();
    if (!data)
        return tiff;
    // Read the block as it is: no entries added or "repaired" on the way.
    exif_data_unset_option(data, EXIF_DATA_OPTION_FOLLOW_SPECIFICATION);
    // A bare TIFF structure gets the six-byte Exif header prepended, so both accepted forms load
    // the same way.
    QByteArray block = exif;
    if (!block.startsWith(QByteArray("Exif\0\0", 6)))
        block.prepend(QByteArray("Exif\0\0", 6));
    exif_data_load_data(data, reinterpret_cast<const unsigned char*>(block.constData()), unsigned(block.size()));
    // The block's own byte order decodes every number, whatever the order of the output TIFF.
    const ExifByteOrder order = exif_data_get_byte_order(data);
    const auto texts = entries_of(data->ifd[EXIF_IFD_0], camera_text);
    const auto fields = entries_of(data->ifd[EXIF_IFD_EXIF], exif_field);
    const auto gps = entries_of(data->ifd[EXIF_IFD_GPS], gps_field);
    // When the block did not load or holds nothing to copy, the input is returned and libtiff is
    // never opened.
    if (texts.empty() && fields.empty() && gps.empty()) {
        exif_data_unref(data);
        return tiff;
    }

    MemoryFile file{tiff, 0};
    // "r+" opens the file for update, starting at its first directory, through the memory
    // callbacks.
    TIFF* tif = TIFFClientOpen("memory", "r+", &file, memory_read, memory_write, memory_seek, memory_close, memory_size,
                               memory_map, memory_unmap);
    if (!tif) {
        exif_data_unref(data);
        return tiff;
    }
    // The EXIF and GPS directories are written first because the main directory needs their
    // offsets; creating them moves libtiff away from the picture's directory.
    const uint64_t exif_offset = write_directory(tif, TIFFCreateEXIFDirectory, fields, order);
    const uint64_t gps_offset = write_directory(tif, TIFFCreateGPSDirectory, gps, order);
    // Reloads the picture's directory, adds the pointer tags and camera texts (a text libtiff
    // rejects is simply skipped), then rewrites the directory at the end of the file.
    bool ok = TIFFSetDirectory(tif, 0) == 1;
    if (ok) {
        if (exif_offset)
            TIFFSetField(tif, TIFFTAG_EXIFIFD, exif_offset);
        if (gps_offset)
            TIFFSetField(tif, TIFFTAG_GPSIFD, gps_offset);
        for (const ExifEntry* e : texts)
            set_entry(tif, e, order);
        ok = TIFFRewriteDirectory(tif) == 1;
    }
    TIFFClose(tif);
    exif_data_unref(data);
    // Any failure along the way returns the input untouched and drops the edited copy.
    return ok ? file.data : tiff;
}

} // namespace tavindo
