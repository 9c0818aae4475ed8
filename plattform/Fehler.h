#pragma once
// Common base of every error the program throws with a German message.
#include <stdexcept>
#include <string>

class BrovaneFehler : public std::runtime_error {
public:
    explicit BrovaneFehler(const std::string& meldung) : std::runtime_error(meldung) {}
    // The German text shown to the user.
    std::string meldung() const { return what(); }
};

// An error enumeration: the case plus its German message.
template <typename FallTyp>
class FehlerMitFall : public BrovaneFehler {
public:
    using Fall = FallTyp;
    FehlerMitFall(Fall f, const std::string& meldung) : BrovaneFehler(meldung), fall_(f) {}
    Fall fall() const { return fall_; }

private:
    Fall fall_;
};
