#pragma once
// QR codes of Wi-Fi entries: the image (libqrencode, level M, 8 pixels per
// module, white quiet zone of 4 modules) and the block under the kind
// section's switch. Made anew for every drawing, never cached or written.
#include <QImage>
#include <QString>
#include <QWidget>

#include <optional>

#include "VaultCore/VaultEntry.h"

// Nothing when the text cannot be encoded.
std::optional<QImage> qrBild(const QString& text);

// The code's text for a Wi-Fi entry: SSID (else title), password, security, hidden.
QString wlanQrText(const VaultEntry& entry);

// The code at 200 × 200, unsmoothed, and its caption; empty when no image could be made.
class TresorWlanCode : public QWidget {
    Q_OBJECT
public:
    explicit TresorWlanCode(const QString& text, QWidget* eltern = nullptr);
    bool hatBild() const { return hatBild_; }

    static constexpr int modulPixel = 8;
    static constexpr int ruhezone = 4;
    static constexpr int seite = 200;

private:
    bool hatBild_ = false;
};
