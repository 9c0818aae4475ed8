#pragma once
// The error of decoding structured data (JSON answers and files) that does not
// have the expected form.
#include <string>

#include "plattform/Fehler.h"

enum class DekodierFehlerFall { keinJson, schluesselFehlt, typFalsch };

class DekodierFehler : public FehlerMitFall<DekodierFehlerFall> {
public:
    explicit DekodierFehler(Fall f, std::string stelle = {})
        : FehlerMitFall(f, "Die Daten konnten nicht gelesen werden, da sie nicht das richtige Format haben."),
          stelle_(std::move(stelle)) {}
    // Where decoding stopped (a key name), for logs.
    const std::string& stelle() const { return stelle_; }

private:
    std::string stelle_;
};
