#pragma once
// A screenshot of the company pension that could not be read with certainty.
#include <string>
#include <vector>

#include "plattform/Fehler.h"

enum class SapFehlerFall { unsicher, keineTabelle };

class SapFehler : public FehlerMitFall<SapFehlerFall> {
public:
    static SapFehler unsicher(std::vector<std::string> zeilen);
    static SapFehler keineTabelle();

    // The uncertain rows, one text each (empty for keineTabelle).
    const std::vector<std::string>& zeilen() const { return zeilen_; }

private:
    SapFehler(Fall fall, const std::string& meldung, std::vector<std::string> zeilen);
    std::vector<std::string> zeilen_;
};
