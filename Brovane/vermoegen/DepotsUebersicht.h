#pragma once
// DepotsUebersicht: every depot of the household, depot accounts first, then the share plan's
// depot files; a segmented picker chooses one with two or more, the page below shows it with
// the transactions view or the contract evaluation. Reads the accounts model only.
#include <QPointer>
#include <QWidget>
#include <optional>
#include <string>
#include <vector>

#include "Brovane/vermoegen/LVAuswertungAnsicht.h"
#include "core/konten/DepotDatei.h"
#include "core/konten/Konto.h"

class AppModell;
class KeinInhalt;
class SegmentAuswahl;
class TilomaDaten;
class QVBoxLayout;

class DepotsUebersicht : public QWidget {
    Q_OBJECT
public:
    struct Eintrag {
        std::string id;  // the file name
        QString name;
        bool istDatei = false;
        bool operator==(const Eintrag&) const = default;
    };

    static std::vector<Eintrag> eintraege(const std::vector<Konto>& konten, const std::vector<DepotDatei>& depots);
    // The chosen entry, else the first; null for an empty list.
    static const Eintrag* aktuell(const std::vector<Eintrag>& eintraege, const std::optional<std::string>& wahl);

    // `lv`: what the contract evaluation of a depot account needs.
    DepotsUebersicht(AppModell& modell, TilomaDaten& daten, LVAuswertungAnsicht::Umgebung lv, QWidget* eltern = nullptr);

    const std::vector<Eintrag>& liste() const { return eintraege_; }
    std::optional<std::string> gezeigt() const { return gezeigt_; }
    SegmentAuswahl* auswahl() const { return auswahl_; }
    // The page of the current entry (DepotAnsicht, LVAuswertungAnsicht or KeinInhalt).
    QWidget* seite() const { return seite_; }
    void waehlen(const std::string& id);

private:
    void aktualisieren();

    AppModell& modell_;
    TilomaDaten& daten_;
    LVAuswertungAnsicht::Umgebung lv_;
    std::optional<std::string> wahl_;
    std::vector<Eintrag> eintraege_;
    std::optional<std::string> gezeigt_;
    bool gebaut_ = false;
    QWidget* auswahlRand_ = nullptr;
    SegmentAuswahl* auswahl_ = nullptr;
    QVBoxLayout* spalte_ = nullptr;
    QPointer<QWidget> seite_;
};
