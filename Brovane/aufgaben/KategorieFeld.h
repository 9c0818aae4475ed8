#pragma once
// The chooser of a task's category path: search or type a new path, recent paths as
// chips, no category, and the category tree with new subcategories and deletion.
#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Brovane/ansicht/Meldung.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class QVBoxLayout;
class TilomaDaten;
class FlowChips;
struct KategorieKnoten;

class KategorieFeld : public QWidget {
    Q_OBJECT
public:
    using Pfad = std::vector<std::string>;
    // `setzen` is the binding's write; the field keeps its own copy of the path.
    KategorieFeld(TilomaDaten& daten, Pfad pfad, std::function<void(const Pfad&)> setzen, Melder melder = {},
                  QWidget* eltern = nullptr);

    const Pfad& pfad() const { return pfad_; }
    void uebernehmen(const Pfad& pfad);
    void obersterVorschlag();
    void neuUnterSetzen(std::optional<Pfad> eltern);
    void anlegen();
    void loeschenFragen(const Pfad& pfad);
    void kategorieLoeschen(const Pfad& pfad);

    QLineEdit* eingabe() const { return eingabe_; }
    QListWidget* vorschlaege() const { return vorschlaege_; }
    QLabel* ebenenHinweis() const { return ebenenHinweis_; }
    QPushButton* ohneKnopf() const { return ohne_; }
    QTreeWidget* baum() const { return baum_; }
    FlowChips* zuletzt() const { return zuletzt_; }
    QLineEdit* neuerName() const { return neuerName_; }
    QPushButton* anlegenKnopf() const { return anlegen_; }

private:
    // The tree without the deleted category, once its tasks are written.
    void baumSchreiben(const Pfad& pfad, std::vector<Pfad> pfade);
    void aktualisieren();
    void vorschlaegeZeigen();
    void baumZeigen();
    void knoten(QTreeWidgetItem* eltern, const KategorieKnoten& k);
    std::vector<Pfad> alle() const;

    TilomaDaten& daten_;
    Pfad pfad_;
    std::function<void(const Pfad&)> setzen_;
    Melder melder_;
    std::optional<Pfad> neuUnter_;
    bool fragt_ = false;

    QLineEdit* eingabe_;
    QWidget* suche_;
    QLabel* ebenenHinweis_;
    QListWidget* vorschlaege_;
    QWidget* stoebern_;
    QPushButton* ohne_;
    QLabel* gewaehlt_;
    QLabel* zuletztKopf_;
    QVBoxLayout* zuletztPlatz_;
    FlowChips* zuletzt_ = nullptr;
    QTreeWidget* baum_;
    QLabel* baumHinweis_;
    QWidget* neuZeile_;
    QLineEdit* neuerName_;
    QPushButton* anlegen_;
};
