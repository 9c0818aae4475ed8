/*
 * Turns a Wi-Fi entry into a scannable picture in three steps: wlanQrText builds the payload from
 * the entry's fields, qrBild encodes and draws it, and TresorWlanCode shows it with a caption. The
 * widget takes the finished text, so it knows nothing of the entry.
 */
#include "Brovane/tresor/TresorQRCode.h"

#include <qrencode.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

#include "Brovane/tresor/TresorFarbe.h"
#include "VaultCore/VaultText.h"
#include "VaultCore/WiFi.h"

std::optional<QImage> qrBild(const QString& text) {
    // Encoded as UTF-8 bytes with an explicit length, so umlauts in a name or password survive.
    // The 0 lets the library pick the smallest symbol version that fits.
    const QByteArray utf8 = text.toUtf8();
    std::unique_ptr<QRcode, void (*)(QRcode*)> code(QRcode_encodeData(utf8.size(),
                                                                        reinterpret_cast<const unsigned char*>(utf8.constData()),
                                                                        0, QR_ECLEVEL_M),
                                                    QRcode_free);
    if (!code || code->width <= 0) return std::nullopt;
    // The quiet zone counts on both sides: a symbol 21 modules wide gives 21 + 8 = 29 modules, an
    // image of 232 pixels.
    const int module = code->width + 2 * TresorWlanCode::ruhezone;
    const int px = module * TresorWlanCode::modulPixel;
    QImage bild(px, px, QImage::Format_Grayscale8);
    bild.fill(Qt::white);
    for (int y = 0; y < code->width; ++y) {
        for (int x = 0; x < code->width; ++x) {
            // Only the lowest bit says whether a module is dark; the other bits are the library's
            // own marks. Module (0, 0) starts at pixel (32, 32), behind the quiet zone.
            if (!(code->data[y * code->width + x] & 1)) continue;
            const int x0 = (x + TresorWlanCode::ruhezone) * TresorWlanCode::modulPixel;
            const int y0 = (y + TresorWlanCode::ruhezone) * TresorWlanCode::modulPixel;
            for (int dy = 0; dy < TresorWlanCode::modulPixel; ++dy) {
                // Rows are fetched through scanLine because QImage pads them to a multiple of four
                // bytes.
                uchar* zeile = bild.scanLine(y0 + dy);
                std::fill(zeile + x0, zeile + x0 + TresorWlanCode::modulPixel, uchar(0));
            }
        }
    }
    return bild;
}

QString wlanQrText(const VaultEntry& entry) {
    std::string ssid = entry.fieldValue("SSID");
    if (ssid.empty()) ssid = entry.title();
    std::string passwort;
    // Only the protected form: a password a foreign file keeps in clear is left out.
    if (const auto p = entry.protectedPassword()) passwort = VaultText::repaired(p->string());
    const std::string payload =
        WiFi::qrPayload(ssid, passwort, entry.fieldValue("Sicherheit"), entry.fieldValue("Versteckt") == "Ja");
    return QString::fromStdString(payload);
}

TresorWlanCode::TresorWlanCode(const QString& text, QWidget* eltern) : QWidget(eltern) {
    auto* spalte = new QVBoxLayout(this);
    spalte->setContentsMargins(0, 0, 0, 0);
    const std::optional<QImage> bild = qrBild(text);
    // hatBild_ stays false here and the layout empty, so a caller can tell that there is nothing
    // to show.
    if (!bild) return;
    hatBild_ = true;
    auto* code = new QLabel;
    code->setObjectName(QStringLiteral("qrBild"));
    // Scaled without smoothing, so that the modules stay sharp.
    code->setPixmap(QPixmap::fromImage(bild->scaled(seite, seite, Qt::IgnoreAspectRatio, Qt::FastTransformation)));
    code->setFixedSize(seite, seite);
    auto* reihe = new QHBoxLayout;
    reihe->addStretch();
    reihe->addWidget(code);
    reihe->addStretch();
    spalte->addLayout(reihe);
    QLabel* hinweis = TresorStil::text(QStringLiteral("Mit der Kamera des Telefons scannen, um sich ohne Eintippen zu "
                                                      "verbinden. Der Code enthält das WLAN-Passwort."),
                                       TresorStil::Art::kleinNeben);
    hinweis->setWordWrap(true);
    spalte->addWidget(hinweis);
}
