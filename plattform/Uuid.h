#pragma once
#include <string>

namespace Uuid {
// A random UUID in upper case ("1B4E28BA-2FA1-11D2-883F-0016D3CCA427").
std::string neu();
}  // namespace Uuid
