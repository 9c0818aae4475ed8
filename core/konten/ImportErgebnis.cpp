#include "core/konten/ImportErgebnis.h"

#include "core/basis/CSV.h"

ImportErgebnis::Leser::Leser(const Zeilen& zeilen) : q_(zeilen.q_) {
    // The conversion keeps a cache of days; each reader works on its own copy.
    if (q_ && q_->umwandlung) umwandlung_.emplace(*q_->umwandlung);
}

const Zeile& ImportErgebnis::Leser::operator[](std::size_t i) {
    const std::uint32_t r = q_->reihe[i];
    if (!(r & Quelle::eigene)) return q_->kontoTabelle->zeilen[r];
    umwandlung_->zeile(r & ~Quelle::eigene, puffer_);
    return puffer_;
}

const std::vector<Zeile>& ImportErgebnis::Zeilen::alle() const {
    static const std::vector<Zeile> keine;
    if (!q_) return keine;
    std::call_once(q_->gemacht, [this] {
        Leser leser(*this);
        std::vector<Zeile> r;
        r.reserve(leser.size());
        // Made in bulk, kept and let go together.
        Zeile::Vorrat vorrat;
        const Zeile::Vorrat::Nutzung imVorrat(vorrat);
        for (std::size_t i = 0; i < leser.size(); ++i) r.push_back(leser[i]);
        q_->alle = std::move(r);
    });
    return q_->alle;
}

bool ImportErgebnis::Zeilen::operator==(const Zeilen& b) const {
    if (q_ == b.q_) return true;
    if (size() != b.size()) return false;
    if (size() == 0) return true;
    // Two plans of the same export with the same conversion: a row converted from the same
    // export row is the same row.
    const bool gleicheUmwandlung = q_->exportTabelle == b.q_->exportTabelle && q_->format == b.q_->format &&
                                   q_->kontoName == b.q_->kontoName;
    Leser la(*this), lb(b);
    for (std::size_t i = 0; i < size(); ++i) {
        const std::uint32_t ra = q_->reihe[i], rb = b.q_->reihe[i];
        if (gleicheUmwandlung && ra == rb && (ra & Quelle::eigene)) continue;
        if (!(la[i] == lb[i])) return false;
    }
    return true;
}

bool ImportErgebnis::Zeilen::operator==(const std::vector<Zeile>& b) const {
    if (size() != b.size()) return false;
    auto vergleichen = [&] {
        Leser l(*this);
        for (std::size_t i = 0; i < size(); ++i)
            if (!(l[i] == b[i])) return false;
        return true;
    };
    // The account the plan was made from is asked about often (whether the import changes
    // anything) and never changes: its answer is found once.
    if (q_ && q_->kontoTabelle && &b == &q_->kontoTabelle->zeilen) {
        std::call_once(q_->kontoVerglichen, [&] { q_->wieKonto = vergleichen(); });
        return q_->wieKonto;
    }
    return vergleichen();
}

Tabelle ImportErgebnis::ohneZeilen() const {
    return Tabelle{
        .kopf = kopf, .zeilen = {}, .trenner = trenner, .bom = bom, .zeilenende = zeilenende, .kopfZeile = kopfZeile};
}

ImportErgebnis::operator Tabelle() const {
    Tabelle t = ohneZeilen();
    t.zeilen = zeilen.alle();
    return t;
}

std::string ImportErgebnis::csv() const {
    const Tabelle form = ohneZeilen();
    std::string aus = CSV::schreiben(form);
    Leser l(zeilen);
    for (std::size_t i = 0; i < l.size(); ++i) CSV::zeileSchreiben(l[i], aus, form);
    return aus;
}

bool ImportErgebnis::operator==(const ImportErgebnis& b) const {
    return kopf == b.kopf && trenner == b.trenner && bom == b.bom && zeilenende == b.zeilenende &&
           kopfZeile == b.kopfZeile && zeilen == b.zeilen;
}

bool operator==(const Tabelle& t, const ImportErgebnis& e) {
    return t.kopf == e.kopf && t.trenner == e.trenner && t.bom == e.bom && t.zeilenende == e.zeilenende &&
           t.kopfZeile == e.kopfZeile && e.zeilen == t.zeilen;
}
