#pragma once
// The form that customises one part of the sidebar: for the applications
// their order, hidden entries and the start state of the sections; for the
// tasks the order and hidden entries under "Aufgaben" and the category tree.
// Every change is stored at once, so the sidebar beside it follows.
#include <QWidget>

#include <string>
#include <vector>

#include "Brovane/fenster/Hauptfenster.h"

class GespeicherteListen;
class KategorieZeilen;
class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QTreeView;
class ReihenfolgeListe;
class SegmentAuswahl;
class TilomaDaten;

class SeitenleisteAnpassen : public QWidget {
    Q_OBJECT
public:
    // None of the arguments is owned.
    SeitenleisteAnpassen(SeitenleisteBereich bereich, TilomaDaten& tiloma, GespeicherteListen& listen,
                         KategorieZeilen& kategorien, QWidget* eltern = nullptr);

    SeitenleisteBereich bereich() const { return bereich_; }
    // The keys of the entry list in their shown order.
    std::vector<std::string> eintraege() const;
    ReihenfolgeListe* liste() const { return liste_; }
    SegmentAuswahl* start() const { return start_; }
    QLineEdit* neueKategorieFeld() const { return neueKategorie_; }
    QTreeView* kategorienListe() const { return kategorienBaum_; }

    void kategorieAnlegen();
    void kategorienOrdnen();
    void standardWiederherstellen();

private:
    const char* reihenfolgeSchluessel() const;
    const char* ausSchluessel() const;
    std::vector<std::string> standard() const;
    void aufbauen();
    void spaeterAufbauen();
    void kategorienAufbauen();

    SeitenleisteBereich bereich_;
    TilomaDaten& tiloma_;
    GespeicherteListen& gespeichert_;
    KategorieZeilen& kategorien_;
    ReihenfolgeListe* liste_ = nullptr;
    SegmentAuswahl* start_ = nullptr;
    QLineEdit* neueKategorie_ = nullptr;
    QPushButton* anlegen_ = nullptr;
    QTreeView* kategorienBaum_ = nullptr;
    QStandardItemModel* kategorienModell_ = nullptr;
    bool geplant_ = false;
};
