#pragma once
// The detail pane of one account or of the search over all accounts: the bookings table with
// running balances, title and subtitle, the toolbar button and inline form for hand-entered
// rows, the delete confirmation and the empty states.
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Brovane/ansicht/KeinInhalt.h"
#include "Brovane/konten/BuchungenTabelle.h"
#include "Brovane/konten/KontenAnzeige.h"
#include "Brovane/konten/KontoZeilen.h"
#include "Brovane/konten/ManuellesFormular.h"
#include "core/konten/ManuelleZeilen.h"

class AppModell;
class QAction;
class QStackedWidget;
class QUndoStack;
class QVBoxLayout;

class BuchungenAnsicht : public QWidget {
    Q_OBJECT
public:
    struct Umgebung {
        QUndoStack* undo = nullptr;
        // Empty: a window-modal message box.
        KontenAnzeige::Nachfrage nachfrage;
        // The day the form's dates start with; empty: today.
        std::function<Tag()> heute;
    };
    enum class Inhalt { konto, suche, leer };

    BuchungenAnsicht(AppModell& modell, std::optional<std::string> dateiname, QString suche, Umgebung umgebung,
                     QWidget* eltern = nullptr);

    // Searches the rows of the last load again.
    void sucheSetzen(const QString& suche);
    // Rebuilds the rows from the model (after a load).
    void aktualisieren();

    Inhalt inhalt() const { return inhalt_; }
    QString titel() const { return titel_; }
    QString untertitel() const { return untertitel_; }
    bool formularOffen() const { return formularOffen_; }
    void formularUmschalten();
    // Asks "Diese Zeile löschen?" for the row.
    void loeschenFragen(const BuchungZeile& zeile);

    BuchungenTabelle* tabelle() const { return tabelle_; }
    ManuellesFormular* formular() const { return formular_; }
    QAction* zeileHinzufuegen() const { return hinzufuegen_; }
    // The empty state shown over the table, or null.
    KeinInhalt* leerHinweis() const;

private:
    void zeigen();
    void formularAktualisieren();

    AppModell& modell_;
    std::optional<std::string> dateiname_;
    QString suche_;
    Umgebung umgebung_;
    Inhalt inhalt_ = Inhalt::leer;
    std::optional<ManuellerKontoTyp> typ_;
    bool formularOffen_ = false;
    QString titel_, untertitel_;
    // The shown account's rows and its subtitle parts, made once per load.
    std::shared_ptr<KontoZeilen> kontoZeilen_;
    QString saldo_, kontoZusatz_;

    QVBoxLayout* layout_;
    QWidget* formularRahmen_;
    QWidget* trenner_;
    QPointer<ManuellesFormular> formular_;
    QStackedWidget* stapel_;
    BuchungenTabelle* tabelle_;
    QPointer<KeinInhalt> leer_;
    QAction* hinzufuegen_;
};
