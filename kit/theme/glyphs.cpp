/*
 * Draws small line glyphs at any pixel size and saves them as PNG files whose paths the style
 * sheet can load with url(). Shapes are given as fractions of the side, so the same code draws
 * both the normal image and the double-size one. glyph_path draws each kind, colour and size once
 * per run and keeps the path in a cache guarded by a mutex. It draws again only when the file has
 * gone.
 */
#include "kit/theme/glyphs.h"

#include "common/locations.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace tavindo {

QPixmap draw_glyph(const QString& kind, const QString& colour, int size) {
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter painter(&pm);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor c(colour);
    // The line width is an eighth of the side but never below 1.7: 16 px gives 2.0, and 12 px
    // gives 1.7.
    QPen pen(c, std::max(1.7, size / 8.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    auto pt = [size](double x, double y) { return QPointF(x * size, y * size); };
    auto polyline = [&](std::initializer_list<QPointF> points) {
        QPolygonF poly;
        for (const QPointF& p : points)
            poly << p;
        painter.drawPolyline(poly);
    };
    // An unknown kind matches no branch and gives a fully transparent pixmap.
    if (kind == QLatin1String("down"))
        polyline({pt(0.24, 0.4), pt(0.5, 0.65), pt(0.76, 0.4)});
    else if (kind == QLatin1String("up"))
        polyline({pt(0.24, 0.6), pt(0.5, 0.35), pt(0.76, 0.6)});
    else if (kind == QLatin1String("left"))
        polyline({pt(0.62, 0.24), pt(0.36, 0.5), pt(0.62, 0.76)});
    else if (kind == QLatin1String("right"))
        polyline({pt(0.38, 0.24), pt(0.64, 0.5), pt(0.38, 0.76)});
    else if (kind == QLatin1String("check"))
        polyline({pt(0.2, 0.52), pt(0.41, 0.73), pt(0.8, 0.29)});
    else if (kind == QLatin1String("dot")) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(c);
        painter.drawEllipse(QRectF(0.29 * size, 0.29 * size, 0.42 * size, 0.42 * size));
    } else if (kind == QLatin1String("dash"))
        painter.drawLine(pt(0.24, 0.5), pt(0.76, 0.5));
    painter.end();
    return pm;
}

QString glyph_path(const QString& kind, const QString& colour, int size) {
    static QMutex mutex;
    static QHash<QString, QString> cache;
    const QString key = QStringLiteral("v2-%1-%2-%3").arg(kind, colour).arg(size);
    QMutexLocker lock(&mutex);
    auto it = cache.constFind(key);
    // An empty cached entry records an earlier failure and is returned without a retry.
    if (it != cache.constEnd() && (it->isEmpty() || QFileInfo::exists(*it)))
        return *it;
    QString result;
    const QString dir = QDir(app_data_dir()).filePath(QStringLiteral("glyphs"));
    if (QDir().mkpath(dir)) {
        // Hashing the key gives a file name without the '#' found in colours. The same key always
        // maps to the same file.
        const QString md5 = QString::fromLatin1(QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Md5).toHex());
        const QString path = QDir(dir).filePath(md5 + QStringLiteral(".png"));
        if (draw_glyph(kind, colour, size).save(path, "PNG")) {
            result = QDir::fromNativeSeparators(path);
            draw_glyph(kind, colour, size * 2).save(QDir(dir).filePath(md5 + QStringLiteral("@2x.png")), "PNG");
        }
    }
    cache.insert(key, result);
    return result;
}

} // namespace tavindo
