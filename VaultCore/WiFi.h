#pragma once
// The text of a Wi-Fi network QR code ("WIFI:T:...;S:...;P:...;;").
#include <string>
#include <string_view>

namespace WiFi {

// A backslash before every backslash, ";", ",", ":" and double quote.
std::string escape(std::string_view value);
// Type "WEP" for the security "WEP", "nopass" for "Offen", else "WPA".
std::string qrPayload(std::string_view ssid, std::string_view password, std::string_view security, bool hidden);

}  // namespace WiFi
