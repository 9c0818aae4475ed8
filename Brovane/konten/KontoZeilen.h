#pragma once
// The rows of one account for the bookings table, made once per load and shared with the table's
// model instead of copied into it: the account, the running balance and the hand-entered mark of
// each booking. While a query is typed on, the search looks only through the last hits; the
// first query starts folding the searched cells of every booking on a worker thread, and once
// they are there, searching through all bookings no longer folds.
#include <cstddef>
#include <cstdint>
#include <future>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/basis/Dezimal.h"
#include "core/konten/Konto.h"
#include "core/konten/Suche.h"

struct BuchungZeile;

class KontoZeilen {
public:
    explicit KontoZeilen(Konto konto);
    // The worker reads the account in place.
    KontoZeilen(const KontoZeilen&) = delete;
    KontoZeilen& operator=(const KontoZeilen&) = delete;

    const Konto& konto() const { return konto_; }
    const std::string& name() const { return name_; }
    bool vorzeichenUmgekehrt() const { return umgekehrt_; }
    std::size_t anzahl() const { return konto_.buchungen.size(); }
    const Buchung& buchung(std::size_t i) const { return konto_.buchungen[i]; }
    // The amount with the account's sign.
    Dezimal betrag(std::size_t i) const;
    std::optional<Dezimal> saldo(std::size_t i) const;
    bool manuell(std::size_t i) const { return manuell_[i]; }
    // "<file name>#<booking id>"
    std::string id(std::size_t i) const;
    BuchungZeile zeile(std::size_t i) const;

    // Positions of the bookings that match the query, in file order; all for a blank query.
    std::vector<std::int32_t> treffer(std::string_view suche);

private:
    Konto konto_;
    std::string name_;
    bool umgekehrt_ = false;
    std::vector<Dezimal> salden_;  // by booking id
    std::vector<bool> manuell_;

    // Folded searched cells of every booking in one text, booking i from ab[i] to ab[i + 1].
    struct Gefaltet {
        std::string text;
        std::vector<std::size_t> ab;
    };
    static Gefaltet falten(const std::vector<Buchung>& buchungen);

    std::optional<Suche::Anfrage> letzte_;
    std::vector<std::int32_t> letzteTreffer_;
    std::optional<Gefaltet> gefaltet_;
    bool ohneFaltung_ = false;
    // Last member: destroyed first, it waits for the worker before the account goes.
    std::future<Gefaltet> faltung_;
};
