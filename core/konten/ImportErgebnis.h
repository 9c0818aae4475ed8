#pragma once
// The account table an import writes: the account's kept rows and the export's converted rows
// in day order. The converted rows are not held: each is made again from its export row when it
// is read, so that planning a large export costs no second copy of it. The rows as one list are
// made on first use of `zeilen` and shared by the copies.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/basis/Tabelle.h"
#include "core/konten/Bankformat.h"

class ImportErgebnis {
public:
    // Where the rows come from; shared by the copies of a plan and never changed once made.
    struct Quelle {
        std::shared_ptr<const Tabelle> exportTabelle;  // what `umwandlung` reads
        std::shared_ptr<const Tabelle> kontoTabelle;   // the kept rows
        Bankformat format = Bankformat::allgemein;
        std::string kontoName;
        std::optional<Bankformat::Umwandlung> umwandlung;
        // Each row: the index of its export row with `eigene` set, else of its account row.
        std::vector<std::uint32_t> reihe;
        static constexpr std::uint32_t eigene = 0x80000000u;

        std::once_flag gemacht;
        std::vector<Zeile> alle;
        // Whether the rows are those of `kontoTabelle`.
        std::once_flag kontoVerglichen;
        bool wieKonto = false;
    };

    // The rows as a list; reading an element or iterating makes them all once.
    class Zeilen {
    public:
        std::size_t size() const { return q_ ? q_->reihe.size() : 0; }
        bool empty() const { return size() == 0; }
        const std::vector<Zeile>& alle() const;
        operator const std::vector<Zeile>&() const { return alle(); }  // NOLINT: used as the table's rows
        std::vector<Zeile>::const_iterator begin() const { return alle().begin(); }
        std::vector<Zeile>::const_iterator end() const { return alle().end(); }
        const Zeile& operator[](std::size_t i) const { return alle()[i]; }
        const Zeile& front() const { return alle().front(); }
        const Zeile& back() const { return alle().back(); }

        // Row by row, without making the lists.
        bool operator==(const Zeilen& b) const;
        bool operator==(const std::vector<Zeile>& b) const;

    private:
        friend class ImportErgebnis;
        std::shared_ptr<Quelle> q_;
    };

    // Reads the rows one at a time; a row read is valid until the next read. One reader per thread.
    class Leser {
    public:
        explicit Leser(const Zeilen& zeilen);
        std::size_t size() const { return q_ ? q_->reihe.size() : 0; }
        const Zeile& operator[](std::size_t i);

    private:
        std::shared_ptr<Quelle> q_;
        std::optional<Bankformat::Umwandlung> umwandlung_;
        Zeile puffer_;
    };

    ImportErgebnis() = default;
    explicit ImportErgebnis(std::shared_ptr<Quelle> quelle) { zeilen.q_ = std::move(quelle); }

    Zeile kopf;
    Zeilen zeilen;
    char trenner = ';';
    bool bom = true;
    std::string zeilenende = "\r\n";
    std::int64_t kopfZeile = 0;

    // The whole table, with every row made.
    operator Tabelle() const;  // NOLINT: a plan's result is a table
    // The file's bytes, as CSV::schreiben writes the table, made row by row.
    std::string csv() const;

    bool operator==(const ImportErgebnis& b) const;
    friend bool operator==(const Tabelle& t, const ImportErgebnis& e);

private:
    // Header and form, without the rows.
    Tabelle ohneZeilen() const;
};
