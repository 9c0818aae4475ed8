#pragma once
// Kinds of bank export: recognised from the header cells and converted into
// rows of an account file.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/basis/Dezimal.h"
#include "core/basis/Tabelle.h"
#include "core/basis/Tag.h"
#include "core/basis/Umgewandelt.h"

class Bankformat {
public:
    enum Fall { budget, amex, mastercard, cbGiro, consors, allgemein };

    constexpr Bankformat(Fall fall) : fall_(fall) {}  // NOLINT: Bankformat::amex reads as a value
    constexpr Fall fall() const { return fall_; }

    static const std::array<Bankformat, 6>& allCases();
    // Nothing for an unknown text.
    static std::optional<Bankformat> init(std::string_view rawValue);
    std::string_view rawValue() const;
    static std::string_view anzeigeName(Bankformat format);

    // Never fails; an export no bank is recognised in is `allgemein`.
    static Bankformat erkennen(const Zeile& kopf);

    // The conversion of one export, row by row: a large export's converted rows need not be
    // held, since any of them can be made again from its export row.
    class Umwandlung {
    public:
        // Reads the header and each amount column's notation. Throws ImportFehler (a budget
        // export, a general one without an amount column). `kopf` and `zeilen` must outlive it.
        Umwandlung(Bankformat format, const Zeile& kopf, const std::vector<Zeile>& zeilen, std::string kontoName);
        Umwandlung(const Umwandlung& andere);
        Umwandlung& operator=(const Umwandlung&) = delete;
        ~Umwandlung();

        // Every booking in the export's order, with its export row's index; the row is valid
        // during the call. Throws ImportFehler. Once only.
        void durchlaufen(const std::function<void(std::size_t index, const Zeile& zeile)>& f);
        // The same in `teile` parts of the rows at once, one thread each: `f(teil, index, zeile)`
        // gets each part's bookings in order on that part's thread, after `anfang(teil, ersteZeile)`.
        // A general export with a further header has the parts after it done again on this
        // thread, each after `anfang` again. Throws ImportFehler as `durchlaufen`.
        void durchlaufenInTeilen(std::size_t teile,
                                 const std::function<void(std::size_t teil, std::size_t index, const Zeile& zeile)>& f,
                                 const std::function<void(std::size_t teil, std::size_t ersteZeile)>& anfang);
        // What a converted row's day and amount cells read back as (Werte::datum of the
        // booking day's cell, Buchung::betragLesen of the amount's), without making the row.
        struct Kennwerte {
            std::optional<Tag> datum;
            Dezimal betrag;
        };
        // As `durchlaufenInTeilen`, with each booking's Kennwerte instead of its row.
        void kennwerteInTeilen(std::size_t teile,
                               const std::function<void(std::size_t teil, std::size_t index, const Kennwerte& k)>& f,
                               const std::function<void(std::size_t teil, std::size_t ersteZeile)>& anfang);
        // Pending rows `durchlaufen` left out.
        std::int64_t vorgemerkt() const;
        // The converted row of an export row that `durchlaufen` gave, made again into `aus`.
        // A copy of the conversion makes rows on another thread.
        void zeile(std::size_t index, Zeile& aus);

        class Wandler;

    private:
        std::unique_ptr<Wandler> w_;
    };

    // Throws ImportFehler; on an error no rows are returned.
    static Umgewandelt umwandeln(Bankformat format, const Zeile& kopf, const std::vector<Zeile>& zeilen,
                                 std::string_view kontoName);
    // Any other CSV: columns found through lists of synonyms. Throws ImportFehler.
    static std::vector<Zeile> allgemeinUmwandeln(const Zeile& kopf, const std::vector<Zeile>& zeilen,
                                                 std::string_view kontoName);

    // The "Konto" cell of imported rows. `dateiname` without ".csv".
    static std::string kontoName(Bankformat format, std::string_view dateiname,
                                 const std::vector<Zeile>& zielZeilen);
    static bool passtZuDateiname(Bankformat format, std::string_view dateiname);

    // First header cell that, trimmed of white space and line breaks, equals the name.
    static std::optional<std::size_t> spalte(const Zeile& kopf, std::string_view name);
    // The cell of the named column, trimmed; empty when the column or the cell is missing.
    static std::string zelleNamens(const Zeile& zeile, std::string_view name, const Zeile& kopf);
    static std::string zelleAn(const Zeile& zeile, std::optional<std::size_t> index);

    bool operator==(const Bankformat&) const = default;

private:
    Fall fall_;
};
