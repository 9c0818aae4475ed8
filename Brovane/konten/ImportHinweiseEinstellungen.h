#pragma once
// The list of import hints: kind, pattern and target account per hint, edited in place and
// written at once. A hint without pattern or account stays here, below the stored ones, until
// both are set; the file keeps complete hints only.
#include <QWidget>
#include <vector>

#include "core/konten/Importhinweise.h"

class AppModell;
class QVBoxLayout;

class ImportHinweiseEinstellungen : public QWidget {
    Q_OBJECT
public:
    explicit ImportHinweiseEinstellungen(AppModell& modell, QWidget* eltern = nullptr);

    // The hints shown, in order.
    const std::vector<Importhinweis>& liste() const { return liste_; }
    void artSetzen(int position, Importhinweis::Art art);
    void musterSetzen(int position, const std::string& muster);
    void kontoSetzen(int position, const std::string& datei);
    void loeschen(int position);
    void hinzufuegen();

    // The row widget of a position (its pickers "Art" and "Konto", its field "Muster").
    QWidget* zeile(int position) const;

private:
    static bool vollstaendig(const Importhinweis& h) { return !h.muster.empty() && !h.konto.empty(); }
    void schreiben(std::vector<Importhinweis> neu);
    void modellGeaendert();
    void aufbauen();
    void zeileAktualisieren(int position);

    AppModell& modell_;
    std::vector<Importhinweis> liste_;
    QVBoxLayout* zeilen_;
    std::vector<QWidget*> zeilenWidgets_;
};
