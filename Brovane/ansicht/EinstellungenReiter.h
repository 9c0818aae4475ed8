#pragma once
// The settings area: two tabs over the phone application's suggestion
// tables, each shown by a nested area switcher. The chosen tab is kept in
// "einstellungenReiter".
#include <QPointer>
#include <QString>
#include <QWidget>

#include "Brovane/ansicht/BereichAnsicht.h"

class EinstellungenReiter : public QWidget, public SucheAnnehmen {
    Q_OBJECT
public:
    static constexpr const char* reiterSchluessel = "einstellungenReiter";

    EinstellungenReiter(const BereichAnsicht::Routen& routen, BereichAnsicht::Quelle quelle, const QString& suche,
                        QWidget* eltern = nullptr);

    // ausgabenVorschlaege when the stored text says so, else essensVorschlaege.
    Funktion aktuell() const;
    void aktuellSetzen(Funktion f);
    void sucheSetzen(const QString& suche) override;

    SegmentAuswahl* auswahl() const { return auswahl_; }
    BereichAnsicht* bereich() const { return bereich_; }

private:
    void bereichBauen();
    QString reiterRoh() const;

    const BereichAnsicht::Routen& routen_;
    BereichAnsicht::Quelle quelle_;
    QString suche_;
    SegmentAuswahl* auswahl_;
    QPointer<BereichAnsicht> bereich_;
};
