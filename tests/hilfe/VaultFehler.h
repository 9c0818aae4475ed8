// The VaultError a call throws; a call that throws none is a test failure.
#pragma once

#include <gtest/gtest.h>

#include <functional>

#include "VaultCore/VaultError.h"

namespace testhilfe {

inline VaultError vaultFehler(const std::function<void()>& f) {
    try {
        f();
    } catch (const VaultError& e) {
        return e;
    }
    ADD_FAILURE() << "kein Fehler";
    return VaultError::notAVault();
}

}  // namespace testhilfe
