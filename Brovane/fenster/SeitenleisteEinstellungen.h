#pragma once
// The tab "Seitenleiste" of the settings window: the order of the sidebar's
// groups and of the lists "Applikationen", "Auswertungen" and "Einstellungen",
// each changed with arrows or by dragging, and a reset of every order. The
// group order is the one the sidebar's documents header changes too.
#include <QWidget>

#include <string>
#include <vector>

class GespeicherteListen;
class ReihenfolgeListe;

class SeitenleisteEinstellungen : public QWidget {
    Q_OBJECT
public:
    // `listen` is not owned; the tab follows its writes, from here or from the sidebar.
    explicit SeitenleisteEinstellungen(GespeicherteListen& listen, QWidget* eltern = nullptr);

    std::vector<std::string> gruppenListe() const;
    std::vector<std::string> applikationenListe() const;
    std::vector<std::string> auswertungenListe() const;
    std::vector<std::string> einstellungenListe() const;
    // Every order back to its default, without asking.
    void zuruecksetzen();

    ReihenfolgeListe* liste(int abschnitt) const { return listen_[static_cast<std::size_t>(abschnitt)]; }

private:
    void aufbauen();
    void spaeterAufbauen();

    GespeicherteListen& gespeichert_;
    std::vector<ReihenfolgeListe*> listen_;
    bool geplant_ = false;
};
