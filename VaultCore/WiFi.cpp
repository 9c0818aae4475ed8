/*
 * Builds the text of a Wi-Fi QR code; qrPayload passes network name and password through escape,
 * so their separators cannot end a field.
 */
#include "VaultCore/WiFi.h"

namespace WiFi {

std::string escape(std::string_view value) {
    std::string out;
    for (const char c : value) {
        if (c == '\\' || c == ';' || c == ',' || c == ':' || c == '"') out += '\\';
        out += c;
    }
    return out;
}

std::string qrPayload(std::string_view ssid, std::string_view password, std::string_view security, bool hidden) {
    const std::string type = security == "WEP" ? "WEP" : security == "Offen" ? "nopass" : "WPA";
    std::string out = "WIFI:T:" + type + ";S:" + escape(ssid) + ";";
    // An open network gets no P field, even if a password was passed.
    if (type != "nopass") out += "P:" + escape(password) + ";";
    if (hidden) out += "H:true;";
    out += ";";
    return out;
}

}  // namespace WiFi
