#pragma once
// Gives each recognised recurring debit a kind and a tax mark, rejects it as no
// fixed cost or allows it again, and creates new kinds. Every choice is one row
// of "FixeAusgabenArten", keyed by the debit's name.
#include <QPointer>
#include <QWidget>
#include <optional>
#include <string>
#include <vector>

#include "Brovane/ansicht/BereichAnsicht.h"
#include "core/budget/FixArtRegel.h"
#include "core/budget/FixeAusgaben.h"

class AppModell;
class QCheckBox;
class QLabel;
class QMenu;
class QStandardItemModel;
class QTreeView;
class TilomaDaten;

class FixeAusgabenZuordnen : public QWidget, public FolgtDenDaten {
    Q_OBJECT
public:
    enum Spalte { nameSpalte = 0, infoSpalte, artSpalte, steuerSpalte, knopfSpalte, spalten };

    FixeAusgabenZuordnen(TilomaDaten& daten, AppModell& konten, QWidget* eltern = nullptr);

    // "Nicht zugeordnet" first, then the other kinds in plain order.
    std::vector<std::string> arten() const;
    // The debit's own rule, or one made from its recognised values.
    FixArtRegel regel(const FixPosten& p) const;
    std::vector<FixPosten> alle() const;
    bool abgelehnt(const FixPosten& p) const;

    void artSetzen(const FixPosten& p, const std::string& art);
    void steuerlichSetzen(const FixPosten& p, bool steuerlich);
    void ablehnenUmschalten(const FixPosten& p);
    void neueArtFragen(const std::string& name);
    // The dialog's "Anlegen".
    void artAnlegen(const std::string& name, const QString& neueArt);

    bool nurOffene() const { return nurOffene_; }
    QCheckBox* filter() const { return filter_; }
    QTreeView* liste() const { return liste_; }
    QStandardItemModel* modell() const { return modell_; }
    QMenu* menue() const { return menue_; }
    // The row of a debit by name, or invalid.
    int zeileVon(const QString& name) const;

private:
    void zeichnen();
    void geklickt(const QModelIndex& i);
    void schreiben(const FixPosten& p, const std::string& art, bool steuerlich, bool ignorieren);

    TilomaDaten& daten_;
    AppModell& konten_;
    bool nurOffene_ = true;
    std::vector<FixPosten> gezeigt_;
    bool baut_ = false;

    QWidget* inhalt_;
    QWidget* leer_;
    QCheckBox* filter_;
    QLabel* anzahl_;
    QTreeView* liste_;
    QStandardItemModel* modell_;
    QPointer<QMenu> menue_;
};
