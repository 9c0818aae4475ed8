#pragma once
// One projected year of the timeline with its loan ends and dated lines.
#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/basis/Dezimal.h"
#include "core/basis/Tag.h"

struct ZeitstrahlKreditEnde {
    std::string name;
    Tag ende;
    Dezimal rest;      // the debt before any cover
    Dezimal ausLV;     // covered from insurance lump sums
    Dezimal ausDepot;  // covered from the depot

    // What neither lump sums nor the depot cover, at least 0.
    Dezimal offen() const { return std::max(Dezimal(), rest - ausLV - ausDepot); }

    bool operator==(const ZeitstrahlKreditEnde&) const = default;
};

struct ZeitstrahlDetail {
    std::string id;  // unique within a run, new on every run
    Tag datum;
    std::string titel;
    std::optional<Dezimal> betrag;
    std::string spalte;  // a column's label, or "Renten", "Lebensversicherung", "Urlaub"
    std::optional<std::string> eintragID;
    std::optional<Dezimal> erledigt;  // the checked-off amount of the occurrence

    bool operator==(const ZeitstrahlDetail&) const = default;
};

struct ZeitstrahlJahr {
    std::int64_t jahr = 0;
    bool vergangen = false;
    std::optional<Dezimal> tagesgeldEnde;
    Dezimal tagesgeldPlus;
    Dezimal kreditRest;
    Dezimal immobilienKauf;
    std::vector<ZeitstrahlKreditEnde> kreditEnden;
    Dezimal lvAuszahlung;
    std::optional<Dezimal> depotOwn;
    std::optional<Dezimal> depotMove;
    std::optional<Dezimal> depotGrow;
    std::optional<Dezimal> einmaligEnde;
    Dezimal renten;
    std::vector<std::string> meilensteine;
    std::vector<ZeitstrahlDetail> details;
    Dezimal inflationsfaktor = Dezimal(1);
    Dezimal rentenSteuer;
    Dezimal einmaligSteuerBis;
    // What the pensions pay per month in the year's last month, and that month's tax of the
    // taxable ones; `renten` is the year's sum.
    Dezimal renteMonatlich;
    Dezimal renteMonatlichSteuer;

    Dezimal rentenNachSteuer() const { return renten - rentenSteuer; }

    bool operator==(const ZeitstrahlJahr&) const = default;
};
