#pragma once
// Decodes an image file for the viewer: the formats of Qt's image readers (PNG,
// JPEG, GIF, BMP, SVG, and WebP and TIFF through their plugins), HEIC through
// libheif and JPEG XL through libjxl. Memory stays bounded: an image above the pixel
// limit is decoded scaled down where the format allows it, else refused. Any thread.
#include <QImage>
#include <QSize>
#include <QString>

#include <atomic>

namespace BildLesen {

// 64 megapixels: 256 MB as 32-bit pixels.
inline constexpr qint64 maxPixel = 64LL * 1024 * 1024;
inline constexpr qint64 maxDateiBytes = 512LL * 1024 * 1024;

struct Ergebnis {
    // Null when the file could not be read as an image.
    QImage bild;
    // The image's own size, also when `bild` was decoded smaller.
    QSize groesse;
};

// `abbrechen` may be set from another thread; the result is then empty.
Ergebnis lesen(const QString& pfad, const std::atomic_bool* abbrechen = nullptr);

// The size a JPEG of the given size above the pixel limit is decoded to: a step of the
// decoder's own scaling whose picture stays within the limit; empty when none does.
QSize jpegZiel(QSize groesse);

// The size without decoding, or an invalid size.
QSize groesse(const QString& pfad);

// Whether an image reader recognises the file by its content.
bool erkannt(const QString& pfad);

}  // namespace BildLesen
