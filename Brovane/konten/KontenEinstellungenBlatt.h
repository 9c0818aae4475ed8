#pragma once
// The form that edits "Konten.csv": each account's kind, its archive mark and the order of the
// accounts. Every change is written at once through the accounts model.
#include <QWidget>
#include <functional>
#include <vector>

#include "core/konten/KontenEinstellungen.h"

class AppModell;
class QListWidget;

class KontenEinstellungenBlatt : public QWidget {
    Q_OBJECT
public:
    KontenEinstellungenBlatt(AppModell& modell, std::function<void()> schliessen, QWidget* eltern = nullptr);

    const std::vector<KontoEinstellung>& liste() const { return liste_; }
    void artSetzen(int position, Kontoart art);
    void archivSetzen(int position, bool an);
    // Moves the entry at `von` so that it stands before the entry now at `nach` (the end: size).
    void verschieben(int von, int nach);
    void standardWiederherstellen();

    QListWidget* zeilen() const { return zeilen_; }

private:
    void aendern(std::vector<KontoEinstellung> neu);
    void aufbauen();
    void nachZiehen();

    AppModell& modell_;
    std::function<void()> schliessen_;
    std::vector<KontoEinstellung> liste_;
    // The list as last written: the next change writes its difference to the list shown now, so
    // that a change whose write failed is written with it.
    std::vector<KontoEinstellung> geschrieben_;
    QListWidget* zeilen_;
    bool baut_ = false;
};
