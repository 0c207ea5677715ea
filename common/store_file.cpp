#include "common/store_file.h"

#include "common/digits.h"
#include "common/system_errors.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavindo {

namespace {

QString megabytes_text(qint64 bytes) {
    return persianize_digits(QString::number(bytes / (1024 * 1024)));
}

StoreRead failed(StoreReadStatus status, const QString& problem) {
    StoreRead read;
    read.status = status;
    read.problem = problem;
    return read;
}

} // namespace

StoreRead read_store_file(const QString& path, qint64 limit) {
    // O_NONBLOCK: opening a FIFO for reading returns at once instead of waiting for a writer.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int code = errno;
        if (code == ENOENT)
            return {};
        return failed(StoreReadStatus::Unreadable,
                      QStringLiteral("فایل باز نشد (%1)").arg(system_error_text(code)));
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return failed(StoreReadStatus::Unreadable,
                      QStringLiteral("فایل خوانده نشد (%1)").arg(system_error_text(errno)));
    if (!S_ISREG(st.st_mode))
        return failed(StoreReadStatus::NotRegular, QStringLiteral("به جای فایل عادی، پوشه یا فایل ویژه است"));
    const QString too_large =
        QStringLiteral("بزرگ‌تر از %1 مگابایت است و فایل درستی نیست").arg(megabytes_text(limit));
    if (st.st_size > limit)
        return failed(StoreReadStatus::TooLarge, too_large);
    StoreRead read;
    read.status = StoreReadStatus::Ok;
    // The size may change while reading (the file grows): read to the end, never past the limit.
    read.bytes.resize(int(st.st_size));
    qint64 done = 0;
    for (;;) {
        if (done == read.bytes.size()) {
            if (read.bytes.size() > limit)
                break;
            read.bytes.resize(int(std::min<qint64>(limit + 1, qint64(read.bytes.size()) + 65536)));
        }
        const ssize_t n = ::read(fd, read.bytes.data() + done, std::size_t(read.bytes.size() - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return failed(StoreReadStatus::Unreadable,
                          QStringLiteral("فایل خوانده نشد (%1)").arg(system_error_text(errno)));
        }
        if (n == 0)
            break;
        done += n;
    }
    if (done > limit)
        return failed(StoreReadStatus::TooLarge, too_large);
    read.bytes.resize(int(done));
    return read;
}

int json_nesting_depth(const char* begin, const char* end, int stop_after) {
    int depth = 0;
    int deepest = 0;
    bool in_string = false;
    for (const char* p = begin; p != end; ++p) {
        const char c = *p;
        if (in_string) {
            if (c == '\\') {
                if (++p == end)
                    break;
            } else if (c == '"') {
                in_string = false;
            }
            continue;
        }
        switch (c) {
        case '"':
            in_string = true;
            break;
        case '[':
        case '{':
            if (++depth > deepest) {
                deepest = depth;
                if (deepest > stop_after)
                    return deepest;
            }
            break;
        case ']':
        case '}':
            // An unbalanced close is a syntax error the parser reports at that byte; it never nests deeper.
            if (depth > 0)
                --depth;
            break;
        default:
            break;
        }
    }
    return deepest;
}

JsonParse parse_json_bounded(const char* begin, const char* end, int max_depth) {
    JsonParse out;
    out.value = ordered_json(ordered_json::value_t::discarded);
    if (json_nesting_depth(begin, end, max_depth) > max_depth) {
        out.too_deep = true;
        return out;
    }
    try {
        out.value = ordered_json::parse(begin, end);
    } catch (const ordered_json::parse_error& e) {
        out.value = ordered_json(ordered_json::value_t::discarded);
        out.error_byte = e.byte;
    } catch (const std::exception&) {
        // A number beyond a double is thrown as out_of_range, apart from the parse errors; running out of
        // memory in a text under the store limit is no reason to end the program either.
        out.value = ordered_json(ordered_json::value_t::discarded);
    }
    return out;
}

} // namespace tavindo
