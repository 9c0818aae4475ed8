#pragma once
// The phone's journal grouped by category: the most used categories first, the
// newest entries of each first, with the number of entries and the average level.
// Reads the table "Journal"; writes nothing.
#include <QAbstractItemModel>
#include <QWidget>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Brovane/ansicht/BereichAnsicht.h"
#include "core/basis/Tabelle.h"

class QStackedLayout;
class QTreeView;

class JournalAnsicht : public QWidget, public SucheAnnehmen {
    Q_OBJECT
public:
    struct Eintrag {
        std::string tag;
        std::optional<std::int64_t> stufe;
        std::string notiz;
        bool operator==(const Eintrag&) const = default;
    };
    struct Gruppe {
        std::string name;
        std::vector<Eintrag> eintraege;
        bool operator==(const Gruppe&) const = default;
    };
    struct Spalten {
        std::size_t datum = 0, kategorie = 0, stufe = 0, notiz = 0;
    };

    JournalAnsicht(std::optional<Tabelle> tabelle, const QString& suche, QWidget* eltern = nullptr);

    void sucheSetzen(const QString& suche) override;

    // Nothing when the header lacks one of "Date", "Category", "Level" and "Note".
    static std::optional<Spalten> spalten(const Tabelle& t);
    static std::optional<std::vector<Gruppe>> gruppen(const Tabelle& t, const QString& suche);
    // Digits with an optional sign and nothing else, within 64 bits.
    static std::optional<std::int64_t> stufeLesen(std::string_view zelle);
    // "3 Tage · Ø 3,5"
    static QString info(const Gruppe& g);
    // The date as a German day ("Mo., 3. März 2025"), or the text as stored.
    static QString datumAnzeige(const std::string& tag);

    const std::vector<Gruppe>& angezeigt() const { return gruppen_; }
    QTreeView* liste() const { return liste_; }
    // Null while the list is shown.
    QWidget* keineDaten() const { return keineDaten_; }

private:
    void anzeigen();

    std::optional<Tabelle> tabelle_;
    QString suche_;
    std::vector<Gruppe> gruppen_;
    QTreeView* liste_ = nullptr;
    QAbstractItemModel* modell_ = nullptr;
    QWidget* keineDaten_ = nullptr;
};
