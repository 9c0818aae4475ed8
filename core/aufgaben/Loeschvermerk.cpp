#include "core/aufgaben/Loeschvermerk.h"

#include <algorithm>

#include "core/basis/Json.h"

namespace Loeschvermerk {

// The phone's main file holds far more than the markers; a smaller cap would let deleted
// tasks come back once the file outgrew it.
constexpr std::size_t grenze = 64u * 1024 * 1024;

namespace {

// Walks the file as a stream of events and keeps only the member names of
// "tasks" → "deletedIds": a large file costs its ids, not a tree of all it holds.
// A later member of the same name replaces an earlier one, as in the whole tree.
class Vermerkleser {
public:
    using json = nlohmann::json;

    IdMenge ids;

    bool null() { return wert(); }
    bool boolean(bool) { return wert(); }
    bool number_integer(json::number_integer_t) { return wert(); }
    bool number_unsigned(json::number_unsigned_t) { return wert(); }
    bool number_float(json::number_float_t, const json::string_t&) { return wert(); }
    bool string(json::string_t&) { return wert(); }
    bool binary(json::binary_t&) { return wert(); }

    bool start_object(std::size_t) {
        if (tiefe_ == 0) wurzelObjekt_ = true;
        // The value of the member that leads to the markers opens one level further on.
        if (nachsterWert_ == Ziel::aufgaben) imAufgaben_ = true;
        if (nachsterWert_ == Ziel::vermerke) imVermerken_ = true;
        nachsterWert_ = Ziel::keins;
        return ++tiefe_ < Json::maxTiefe;
    }
    bool end_object() {
        --tiefe_;
        if (tiefe_ == 1) imAufgaben_ = false;
        if (tiefe_ == 2) imVermerken_ = false;
        return true;
    }
    bool start_array(std::size_t) {
        wert();
        return ++tiefe_ < Json::maxTiefe;
    }
    bool end_array() {
        --tiefe_;
        return true;
    }
    bool key(json::string_t& name) {
        if (tiefe_ == 1 && name == "tasks") {
            ids.clear();
            nachsterWert_ = Ziel::aufgaben;
        } else if (tiefe_ == 2 && imAufgaben_ && name == "deletedIds") {
            ids.clear();
            nachsterWert_ = Ziel::vermerke;
        } else if (tiefe_ == 3 && imVermerken_) {
            ids.insert(name);
        }
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

    bool wurzelObjekt() const { return wurzelObjekt_; }

private:
    enum class Ziel { keins, aufgaben, vermerke };

    // A value that is no object where the markers would be: none there.
    bool wert() {
        nachsterWert_ = Ziel::keins;
        return true;
    }

    int tiefe_ = 0;
    bool wurzelObjekt_ = false;
    bool imAufgaben_ = false;
    bool imVermerken_ = false;
    Ziel nachsterWert_ = Ziel::keins;
};

}  // namespace

IdMenge geloeschteIds(std::string_view bytes) {
    if (bytes.size() > grenze) return {};
    Vermerkleser leser;
    try {
        if (!nlohmann::json::sax_parse(bytes.begin(), bytes.end(), &leser)) return {};
    } catch (const std::exception&) {
        return {};
    }
    if (!leser.wurzelObjekt()) return {};
    return std::move(leser.ids);
}

std::vector<Aufgabe> entfernen(const IdMenge& ids, std::vector<Aufgabe> aufgaben) {
    if (ids.empty()) return aufgaben;
    std::erase_if(aufgaben, [&](const Aufgabe& a) { return ids.contains(a.id); });
    return aufgaben;
}

}  // namespace Loeschvermerk
