#pragma once
// The rows of the sidebar in one item model: the applications section (areas,
// the tasks group with its bands, the recurring view and the category tree,
// the accounts label), the documents group and the groups "Auswertungen" and
// "Einstellungen" with the functions no other row reaches. Rebuilt from the store
// and the stored lists on every change; drag payloads and drops are handled
// here and written through the store.
#include <QStandardItemModel>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Brovane/fenster/KategorieZeilen.h"
#include "core/basis/Tag.h"
#include "core/programm/Gruppe.h"

class DokumenteZeilen;
class GespeicherteListen;
class KontenZeilen;
class TilomaDaten;

class SeitenleistenModell : public QStandardItemModel {
    Q_OBJECT
public:
    // The row's selection in its string form (selectable rows only).
    static constexpr int eintragRolle = KategorieZeilen::eintragRolle;
    // Zeilenart.
    static constexpr int artRolle = Qt::UserRole + 2;
    // Area, band or group key.
    static constexpr int schluesselRolle = Qt::UserRole + 3;
    static constexpr int pfadRolle = KategorieZeilen::pfadRolle;
    // The badge: a count above 0 is shown.
    static constexpr int anzahlRolle = KategorieZeilen::anzahlRolle;
    // The help text of the row's menu button; rows without one have none.
    static constexpr int menueRolle = Qt::UserRole + 6;
    // The symbol of the row's button when it is not the menu ("minus.circle").
    static constexpr int knopfRolle = Qt::UserRole + 7;
    // The file of an account or depot row, the id of a link row.
    static constexpr int dateiRolle = Qt::UserRole + 8;
    // The path of a document folder or file row.
    static constexpr int ortRolle = Qt::UserRole + 9;
    // The row's button shows only while the pointer is over the row.
    static constexpr int ueberRolle = Qt::UserRole + 10;
    // Dragged accounts carry their file name under this type; it never leaves the sidebar.
    static constexpr const char* kontoMime = "application/x-brovane-konto";

    enum class Zeilenart {
        applikationenKopf,
        funktion,
        konten,
        aufgabenKopf,
        band,
        wiederkehrend,
        kategorienKopf,
        ohneKategorie,
        kategorie,
        gruppenKopf,
        kontoUebersicht,
        kontoGruppe,
        konto,
        depot,
        depotHinweis,
        dokumentOrdner,
        dokumentFehlt,
        dokumentUnterordner,
        dokumentDatei,
        // Stands in the children of a closed folder, which is listed only when opened.
        dokumentPlatzhalter,
    };

    SeitenleistenModell(TilomaDaten& tiloma, GespeicherteListen& listen, KategorieZeilen& kategorien,
                        std::function<Tag()> heute, QObject* eltern = nullptr);

    // The accounts and documents rows; each may be left out (no such model).
    void zeilenSetzen(KontenZeilen* konten, DokumenteZeilen* dokumente);

    // Now; the signals of the store and the lists rebuild once per turn of the event loop.
    void neuAufbauen();
    void spaeterNeuAufbauen();

    static Zeilenart art(const QModelIndex& i);
    QStandardItem* applikationen() const { return item(0); }
    QStandardItem* dokumente() const { return item(1); }
    // The section of a group (applications for `tiloma`); null when it is not built.
    QStandardItem* abschnitt(Gruppe g) const;
    // The first row of that kind (and key), or an invalid index.
    QModelIndex finden(Zeilenart art, const QString& schluessel = {}) const;
    QModelIndex kategorieFinden(const std::vector<std::string>& pfad) const;

    // --- stored orders ---------------------------------------------------------------
    std::vector<Gruppe> gruppen() const;
    std::vector<std::string> sichtbareApplikationen() const;
    std::vector<std::string> aufgabenEintraege() const;
    // The keys of the list "Auswertungen" or "Einstellungen" in their stored order,
    // without those the applications section shows; "Einstellungen" ends with "projekte".
    std::vector<std::string> gruppenEintraege(Gruppe g) const;
    // "Auswertungen" and "Einstellungen" in the stored group order; they follow the first two sections.
    std::vector<Gruppe> hintereGruppen() const;

    // --- drops and menu actions --------------------------------------------------------
    bool aufHeuteAblegen(const std::vector<std::string>& texte);
    bool wichtigAblegen(const std::vector<std::string>& texte);
    bool ohneKategorieAblegen(const std::vector<std::string>& texte);
    // A dragged category of two or more levels moves to the top level.
    bool kategorienAblegen(const std::vector<std::string>& texte);
    // All category paths sorted by name (the tasks stay as they are).
    void kategorienOrdnen();
    bool gruppeAblegen(const std::vector<std::string>& texte, Gruppe ziel);
    void gruppeVerschieben(Gruppe gruppe, int versatz);
    // The header of "Auswertungen" or "Einstellungen" moves its group past the other of the two
    // only; the other groups keep their places in the stored order.
    void hintereGruppeVerschieben(Gruppe gruppe, int versatz);
    void gruppenStandard();

    // --- item model ------------------------------------------------------------------
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDragActions() const override { return Qt::CopyAction; }
    Qt::DropActions supportedDropActions() const override { return Qt::CopyAction; }
    bool canDropMimeData(const QMimeData* daten, Qt::DropAction aktion, int zeile, int spalte,
                         const QModelIndex& eltern) const override;
    bool dropMimeData(const QMimeData* daten, Qt::DropAction aktion, int zeile, int spalte,
                      const QModelIndex& eltern) override;
    // The in-place rename of a category row ends here.
    bool setData(const QModelIndex& index, const QVariant& wert, int rolle = Qt::EditRole) override;

signals:
    // After every rebuild: the view restores expansion and selection.
    void neuAufgebaut();

private:
    // Which payload the target takes; nothing when it takes none of these texts.
    bool nimmt(const std::vector<std::string>& texte, int zeile, const QModelIndex& eltern) const;
    // The offset a dragged link goes before; -1 outside the documents section.
    int linkZiel(const QModelIndex& eltern, int zeile) const;
    QStandardItem* aufgabenGruppe(const std::vector<std::string>& eintraege) const;
    QStandardItem* gruppenAbschnitt(Gruppe g) const;
    void gruppenSchreiben(const std::vector<std::string>& liste);

    TilomaDaten& tiloma_;
    GespeicherteListen& listen_;
    KategorieZeilen& kategorien_;
    std::function<Tag()> heute_;
    KontenZeilen* konten_ = nullptr;
    DokumenteZeilen* dokumenteZeilen_ = nullptr;
    bool geplant_ = false;
};
