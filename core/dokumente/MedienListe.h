#pragma once
// A list of books, audio books and films with a reading or watching status: read from
// a table or a hand-written text list, written as Markdown with one table per status.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/basis/Tabelle.h"

namespace MedienListe {

enum class Typ { buch, hoerbuch, film };
enum class Status { merkliste, alsNaechstes, dabei, gelesen, gehoert, gesehen };

inline constexpr std::array<Typ, 3> alleTypen{Typ::buch, Typ::hoerbuch, Typ::film};
inline constexpr std::array<Status, 6> alleStatus{Status::merkliste, Status::alsNaechstes, Status::dabei,
                                                  Status::gelesen,   Status::gehoert,      Status::gesehen};

std::string_view text(Typ typ);
std::string_view text(Status status);
std::string_view titel(Status status);
std::optional<Typ> typAusText(std::string_view text);
std::optional<Status> statusAusText(std::string_view text);
bool istFertig(Status status);
Status fertigStatus(Typ typ);
// For a kind given as text: "Gelesen" unless it is exactly one of the three kinds.
Status fertigStatus(std::string_view typ);

struct Eintrag {
    std::string name;
    std::string buchserie;
    std::string autor;
    std::string typ;
    std::string status;

    std::array<std::string, 5> felder() const { return {name, buchserie, autor, typ, status}; }
    bool operator==(const Eintrag&) const = default;
};

inline constexpr std::array<std::string_view, 5> spalten{"Name", "Buchserie", "Autor", "Typ", "Status"};

std::vector<Eintrag> ausTabelle(const Tabelle& tabelle);
std::vector<Eintrag> lesen(std::string_view text);
std::string schreiben(const std::vector<Eintrag>& eintraege);
// Name and author of "Name (Autor)".
std::pair<std::string, std::string> nameUndAutor(std::string_view text);
std::string buchserie(std::string_view titel);

}  // namespace MedienListe
