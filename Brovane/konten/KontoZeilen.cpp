/*
 * Prepares one account's bookings for the table and finds those that match a query. The
 * constructor works out the name, the sign, the balances and the hand-entered marks once; later
 * calls read them by position, except for balances, which are looked up by booking id. Only
 * `treffer` changes state afterwards: it keeps the last query with its hits and takes over the
 * folded text. These fields have no lock, so its calls belong on one thread.
 */
#include "Brovane/konten/KontoZeilen.h"

#include <chrono>
#include <system_error>

#include "Brovane/konten/BuchungenTabelle.h"
#include "core/konten/ManuelleZeilen.h"

// `konto_` is declared first and therefore initialised first. The other initialisers read it and
// not the parameter, which has been moved from by then.
KontoZeilen::KontoZeilen(Konto konto)
    : konto_(std::move(konto)), name_(konto_.name()), umgekehrt_(konto_.vorzeichenUmgekehrt()),
      salden_(konto_.laufendeSalden()) {
    manuell_.resize(konto_.buchungen.size());
    for (std::size_t i = 0; i < konto_.buchungen.size(); ++i)
        manuell_[i] = ManuelleZeilen::istManuell(*konto_.tabelle, konto_.buchungen[i].id);
}

Dezimal KontoZeilen::betrag(std::size_t i) const {
    const Dezimal& b = konto_.buchungen[i].betrag;
    return umgekehrt_ ? -b : b;
}

std::optional<Dezimal> KontoZeilen::saldo(std::size_t i) const {
    const std::int64_t id = konto_.buchungen[i].id;
    if (id >= 0 && static_cast<std::size_t>(id) < salden_.size()) return salden_[static_cast<std::size_t>(id)];
    return std::nullopt;
}

std::string KontoZeilen::id(std::size_t i) const {
    std::string r;
    const std::string nummer = std::to_string(konto_.buchungen[i].id);
    r.reserve(konto_.dateiname.size() + 1 + nummer.size());
    r += konto_.dateiname;
    r += '#';
    r += nummer;
    return r;
}

BuchungZeile KontoZeilen::zeile(std::size_t i) const {
    const Buchung& b = konto_.buchungen[i];
    BuchungZeile z;
    z.id = id(i);
    z.konto = name_;
    z.datum = b.datum;
    // Without a value date the booking date stands in.
    z.wertstellung = b.wertstellung ? b.wertstellung : b.datum;
    z.art = b.art();
    z.beschreibung = b.beschreibung();
    z.gegenpartei = b.gegenpartei();
    z.referenz = b.referenz();
    z.betrag = betrag(i);
    z.saldo = saldo(i);
    z.position = b.id;
    z.manuell = manuell_[i];
    return z;
}

KontoZeilen::Gefaltet KontoZeilen::falten(const std::vector<Buchung>& buchungen) {
    Gefaltet g;
    std::size_t groesse = 0;
    for (const Buchung& b : buchungen)
        groesse += b.beschreibung().size() + b.gegenpartei().size() + b.referenz().size() + b.art().size() + 4;
    g.text.reserve(groesse);
    g.ab.reserve(buchungen.size() + 1);
    for (const Buchung& b : buchungen) {
        g.ab.push_back(g.text.size());
        Suche::Anfrage::gefalteteZellenAnhaengen(b, g.text);
    }
    // The closing offset gives the last booking an end like the others. Folded cells of 5 and 3
    // bytes give 0, 5, 8, so the second booking is the 3 bytes from 5.
    g.ab.push_back(g.text.size());
    return g;
}

std::vector<std::int32_t> KontoZeilen::treffer(std::string_view suche) {
    const Suche::Anfrage anfrage(suche);
    const std::size_t n = konto_.buchungen.size();
    std::vector<std::int32_t> r;
    // A blank query leaves the remembered query and its hits alone; they stay valid because the
    // bookings do not change.
    if (anfrage.leer()) {
        r.resize(n);
        for (std::size_t i = 0; i < n; ++i) r[i] = static_cast<std::int32_t>(i);
        return r;
    }
    // Waiting zero seconds only asks, so typing does not block on the worker. `get` leaves the
    // future invalid; `gefaltet_`, set by then, keeps the folding from starting again.
    if (!gefaltet_ && faltung_.valid() && faltung_.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
        gefaltet_ = faltung_.get();
    if (!gefaltet_ && !faltung_.valid() && !ohneFaltung_) {
        try {
            faltung_ = std::async(std::launch::async, [&buchungen = konto_.buchungen] { return falten(buchungen); });
        } catch (const std::system_error&) {
            // No thread to be had: the search folds as it goes.
            ohneFaltung_ = true;
        }
    }
    auto pruefen = [&](std::size_t i) {
        const Buchung& b = konto_.buchungen[i];
        bool ja;
        if (gefaltet_) {
            const std::size_t ab = gefaltet_->ab[i];
            ja = anfrage.passtGefaltet(std::string_view(gefaltet_->text).substr(ab, gefaltet_->ab[i + 1] - ab), b);
        } else {
            ja = anfrage.passt(b);
        }
        if (ja) r.push_back(static_cast<std::int32_t>(i));
    };
    // A narrower query can match only among the last hits, and walking them in their order keeps
    // the result in file order.
    if (letzte_ && anfrage.engerAls(*letzte_)) {
        for (std::int32_t i : letzteTreffer_) pruefen(static_cast<std::size_t>(i));
    } else {
        for (std::size_t i = 0; i < n; ++i) pruefen(i);
    }
    letzte_ = anfrage;
    letzteTreffer_ = r;
    return r;
}
