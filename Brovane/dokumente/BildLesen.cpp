/*
 * Turns an image file into a picture ready for painting, trying Qt's image readers first, then
 * libheif and libjxl. lesen() picks the route by content, for HEIF also by suffix, and each route
 * checks the pixel limit before it allocates the pixels. Failure is a null picture, often still
 * with the size if that was known by then. The cancel flag is polled between decoding steps, as a
 * running library call is not interrupted. groesse() and erkannt() answer from the file's head or
 * basic info without decoding pixels.
 */
#include "Brovane/dokumente/BildLesen.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <jxl/decode.h>
#include <libheif/heif.h>

#include <cmath>
#include <memory>

namespace BildLesen {

namespace {

// Without a flag the decode cannot be cancelled.
bool abgebrochen(const std::atomic_bool* a) { return a && a->load(); }

QString endung(const QString& pfad) { return QFileInfo(pfad).suffix().toLower(); }

bool istHeif(const QString& pfad) {
    const QString e = endung(pfad);
    return e == QLatin1String("heic") || e == QLatin1String("heif");
}

// A file that cannot be opened, one above the byte limit and an empty one all give an empty array,
// which then fails the signature check.
QByteArray dateiLesen(const QString& pfad) {
    QFile f(pfad);
    if (!f.open(QIODevice::ReadOnly) || f.size() > maxDateiBytes) return {};
    return f.readAll();
}

// JPEG XL comes as a bare codestream or wrapped in a container; both count. Too few bytes for a
// decision count as no.
bool istJxl(const QByteArray& kopf) {
    const auto sig = JxlSignatureCheck(reinterpret_cast<const uint8_t*>(kopf.constData()), kopf.size());
    return sig == JXL_SIG_CODESTREAM || sig == JXL_SIG_CONTAINER;
}

QImage alsAnzeige(QImage b) {
    // The painter's fast formats: drawing a scaled picture then costs little per frame.
    return b.convertToFormat(b.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
}

Ergebnis heifLesen(const QString& pfad, const std::atomic_bool* abbrechen) {
    Ergebnis e;
    // The owners are declared in the order context, handle, image, so they are released in reverse
    // and nothing outlives what it came from.
    std::unique_ptr<heif_context, void (*)(heif_context*)> ctx(heif_context_alloc(), heif_context_free);
    if (!ctx) return e;
    if (heif_context_read_from_file(ctx.get(), QFile::encodeName(pfad).constData(), nullptr).code != heif_error_Ok)
        return e;
    heif_image_handle* h = nullptr;
    if (heif_context_get_primary_image_handle(ctx.get(), &h).code != heif_error_Ok || !h) return e;
    std::unique_ptr<heif_image_handle, void (*)(const heif_image_handle*)> handle(h, heif_image_handle_release);
    const int w = heif_image_handle_get_width(h), hh = heif_image_handle_get_height(h);
    // Set before the limit check, so a refused picture still reports its size.
    e.groesse = QSize(w, hh);
    // libheif decodes only whole pictures: a larger one is refused.
    if (w <= 0 || hh <= 0 || qint64(w) * hh > maxPixel || abgebrochen(abbrechen)) return e;
    heif_image* bild = nullptr;
    if (heif_decode_image(h, &bild, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, nullptr).code != heif_error_Ok ||
        !bild)
        return e;
    std::unique_ptr<heif_image, void (*)(const heif_image*)> img(bild, heif_image_release);
    // Rows may be padded, so the distance between them comes from libheif and not from the width.
    int stride = 0;
    const uint8_t* daten = heif_image_get_plane_readonly(bild, heif_channel_interleaved, &stride);
    if (!daten) return e;
    const int bw = heif_image_get_width(bild, heif_channel_interleaved);
    const int bh = heif_image_get_height(bild, heif_channel_interleaved);
    // The inner QImage only borrows libheif's buffer, which img frees on return; copy() gives the
    // result pixels of its own.
    e.bild = alsAnzeige(QImage(daten, bw, bh, stride, QImage::Format_RGBA8888).copy());
    return e;
}

// Drives libjxl's state machine: basic info brings the size, then the decoder asks for a buffer,
// fills it and reports the full image, and success ends the loop.
Ergebnis jxlLesen(const QByteArray& daten, const std::atomic_bool* abbrechen) {
    Ergebnis e;
    std::unique_ptr<JxlDecoder, void (*)(JxlDecoder*)> dec(JxlDecoderCreate(nullptr), JxlDecoderDestroy);
    if (!dec) return e;
    if (JxlDecoderSubscribeEvents(dec.get(), JXL_DEC_BASIC_INFO | JXL_DEC_FULL_IMAGE) != JXL_DEC_SUCCESS) return e;
    if (JxlDecoderSetInput(dec.get(), reinterpret_cast<const uint8_t*>(daten.constData()), daten.size()) !=
        JXL_DEC_SUCCESS)
        return e;
    // Announces that no more data follows, so a truncated file ends the loop as a failure.
    JxlDecoderCloseInput(dec.get());
    // Four channels of eight bits without row padding, which matches the layout of
    // Format_RGBA8888: its rows of width × 4 bytes need no padding either.
    const JxlPixelFormat format{4, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0};
    QImage bild;
    for (;;) {
        // Polled before each decoder step; a cancelled decode drops the size as well.
        if (abgebrochen(abbrechen)) return {};
        const JxlDecoderStatus s = JxlDecoderProcessInput(dec.get());
        if (s == JXL_DEC_BASIC_INFO) {
            JxlBasicInfo info;
            if (JxlDecoderGetBasicInfo(dec.get(), &info) != JXL_DEC_SUCCESS) return e;
            e.groesse = QSize(int(info.xsize), int(info.ysize));
            if (info.xsize == 0 || info.ysize == 0 || qint64(info.xsize) * info.ysize > maxPixel) return e;
        } else if (s == JXL_DEC_NEED_IMAGE_OUT_BUFFER) {
            size_t groesse = 0;
            if (JxlDecoderImageOutBufferSize(dec.get(), &format, &groesse) != JXL_DEC_SUCCESS) return e;
            bild = QImage(e.groesse, QImage::Format_RGBA8888);
            if (bild.isNull() || size_t(bild.sizeInBytes()) < groesse) return e;
            // The decoder writes straight into the picture's memory, so bild must stay as it is
            // until the full image is reported.
            if (JxlDecoderSetImageOutBuffer(dec.get(), &format, bild.bits(), groesse) != JXL_DEC_SUCCESS) return e;
        } else if (s == JXL_DEC_FULL_IMAGE) {
            // An animation asks for a new buffer for its next frame, which replaces bild; the last
            // frame is the one returned.
            continue;
        } else if (s == JXL_DEC_SUCCESS) {
            // Pixels are handed over only here, so a picture half filled when an error came is not
            // shown.
            if (!bild.isNull()) e.bild = alsAnzeige(bild);
            return e;
        } else {
            // Errors and input that ends early.
            return e;
        }
    }
}

}  // namespace

// For 10000 × 8000, m = 8 means 80 million pixels, above the limit; m = 7 gives 8750 × 7000, about
// 61 million, and is returned.
QSize jpegZiel(QSize s) {
    // The JPEG decoder scales by M/8 while decoding, M the smallest step that is not below the
    // size asked for, and the whole picture of that step must be allocated. A size at or just
    // below a step keeps it within the cap; one just above would take the next, larger step.
    const qint64 w = s.width(), h = s.height();
    for (qint64 m = 8; m >= 1; --m) {
        // The step is rounded up and the returned size down. For a width of 10001 and m = 7 that
        // is 8751 against 8750, so the request never lies above its step.
        const qint64 stufeW = (w * m + 7) / 8, stufeH = (h * m + 7) / 8;
        if (stufeW * stufeH <= maxPixel) return QSize(int(std::max<qint64>(1, w * m / 8)), int(std::max<qint64>(1, h * m / 8)));
    }
    return {};
}

QSize groesse(const QString& pfad) {
    QImageReader r(pfad);
    // The size as stored: unlike lesen(), this does not swap the sides of a picture turned by its
    // orientation tag.
    if (r.canRead()) return r.size();
    const QByteArray kopf = [&] {
        QFile f(pfad);
        return f.open(QIODevice::ReadOnly) ? f.read(64) : QByteArray();
    }();
    if (istJxl(kopf)) {
        std::unique_ptr<JxlDecoder, void (*)(JxlDecoder*)> dec(JxlDecoderCreate(nullptr), JxlDecoderDestroy);
        const QByteArray d = dateiLesen(pfad);
        JxlDecoderSubscribeEvents(dec.get(), JXL_DEC_BASIC_INFO);
        JxlDecoderSetInput(dec.get(), reinterpret_cast<const uint8_t*>(d.constData()), d.size());
        JxlDecoderCloseInput(dec.get());
        // Basic info is the only event subscribed to, so the decoder stops there before any
        // pixels.
        if (JxlDecoderProcessInput(dec.get()) == JXL_DEC_BASIC_INFO) {
            JxlBasicInfo info;
            if (JxlDecoderGetBasicInfo(dec.get(), &info) == JXL_DEC_SUCCESS) return QSize(int(info.xsize), int(info.ysize));
        }
    }
    return {};
}

bool erkannt(const QString& pfad) {
    if (QImageReader(pfad).canRead()) return true;
    QFile f(pfad);
    if (!f.open(QIODevice::ReadOnly)) return false;
    // An ISO file has "ftyp" in bytes 4 to 7 and its main brand in bytes 8 to 11, hence the
    // minimum of 12 bytes below.
    const QByteArray kopf = f.read(64);
    if (istJxl(kopf)) return true;
    // HEIF: an ISO box "ftyp" with a HEIF brand.
    return kopf.size() >= 12 && kopf.mid(4, 4) == "ftyp" &&
           QByteArrayList{"heic", "heix", "hevc", "heim", "heis", "mif1", "msf1", "avif"}.contains(kopf.mid(8, 4));
}

Ergebnis lesen(const QString& pfad, const std::atomic_bool* abbrechen) {
    Ergebnis e;
    QImageReader r(pfad);
    r.setAutoTransform(true);
    // The reader's own cap in megabytes, a little above ours so that our scaling decides first.
    r.setAllocationLimit(int(maxPixel * 4 / (1024 * 1024)) + 16);
    if (r.canRead()) {
        const QSize s = r.size();
        e.groesse = s;
        bool skaliert = false;
        // Widened before multiplying, as the product of two int sides can overflow. An invalid
        // size skips the scaling, and the reader's own cap decides.
        if (s.isValid() && qint64(s.width()) * s.height() > maxPixel) {
            if (!r.supportsOption(QImageIOHandler::ScaledSize)) return e;
            if (r.format() == "jpeg") {
                const QSize z = jpegZiel(s);
                if (z.isEmpty()) return e;
                r.setScaledSize(z);
            } else {
                // Both sides shrink by the root of the excess: 16384 × 8192 is twice the limit, so
                // f is about 0.707 and the result 11585 × 5792. Cutting the fractions keeps the
                // product within the limit.
                const double f = std::sqrt(double(maxPixel) / (double(s.width()) * s.height()));
                r.setScaledSize(QSize(std::max(1, int(s.width() * f)), std::max(1, int(s.height() * f))));
            }
            skaliert = true;
        }
        if (abgebrochen(abbrechen)) return {};
        QImage b = r.read();
        if (b.isNull() || abgebrochen(abbrechen)) return {QImage(), e.groesse};
        // A picture turned by its orientation tag shows turned, its size too.
        const bool gedreht = r.transformation() & QImageIOHandler::TransformationRotate90;
        // An unscaled picture has already been turned by the reader, so its own size is right. A
        // scaled one reports the stored size, with the sides swapped if turned: 12000 × 8000
        // becomes 8000 × 12000.
        e.groesse = skaliert ? (gedreht ? s.transposed() : s) : b.size();
        e.bild = alsAnzeige(std::move(b));
        return e;
    }
    if (istHeif(pfad)) return heifLesen(pfad, abbrechen);
    // libjxl gets the whole file in memory, which dateiLesen() bounds.
    const QByteArray daten = dateiLesen(pfad);
    if (istJxl(daten.left(64))) return jxlLesen(daten, abbrechen);
    // The last try is HEIF content under another suffix. Any brand is let through here; libheif
    // decides whether it can read it.
    if (QFile f(pfad); f.open(QIODevice::ReadOnly)) {
        const QByteArray kopf = f.read(64);
        if (kopf.size() >= 12 && kopf.mid(4, 4) == "ftyp") return heifLesen(pfad, abbrechen);
    }
    return e;
}

}  // namespace BildLesen
