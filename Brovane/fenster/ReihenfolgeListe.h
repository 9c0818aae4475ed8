#pragma once
// A short ordered list of sidebar entries: each row shows its label, the
// buttons "Nach oben" and "Nach unten" and, where asked, the toggle
// "Ausblenden"; rows can be dragged within the list. The list only reports
// what the user did; its owner stores the order and shows the list anew.
#include <QListWidget>
#include <QString>

#include <string>
#include <vector>

class ReihenfolgeListe : public QListWidget {
    Q_OBJECT
public:
    struct Zeile {
        std::string schluessel;
        QString titel;
        std::string symbol;  // empty: the title alone
        bool ausgeblendet = false;
    };

    // `knopfTitel`: the arrows show their titles beside the chevrons; `mitAusblenden`: each row has the toggle.
    ReihenfolgeListe(bool knopfTitel, bool mitAusblenden, QWidget* eltern = nullptr);

    void setzen(const std::vector<Zeile>& zeilen);
    std::vector<std::string> schluessel() const;

signals:
    // −1 up, +1 down.
    void pfeil(const std::string& schluessel, int versatz);
    // The whole order after a drag.
    void gezogen(const std::vector<std::string>& reihenfolge);
    void ausblenden(const std::string& schluessel, bool aus);

private:
    bool knopfTitel_;
    bool mitAusblenden_;
    bool setzt_ = false;
};
