#pragma once
// Shared pieces of the fuzz targets: a private scratch file for readers that take a path.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <cstdint>
#include <unistd.h>

namespace tavindo::fuzz {

// Writes the input to a per-process scratch file with the given suffix and returns its path.
inline QString scratch_file(const std::uint8_t* data, std::size_t size, const char* suffix) {
    const QString path = QStringLiteral("/tmp/tavindo-fuzz-%1%2").arg(::getpid()).arg(QLatin1String(suffix));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(reinterpret_cast<const char*>(data), qint64(size));
    return path;
}

} // namespace tavindo::fuzz
