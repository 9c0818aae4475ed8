#pragma once
// The vault window's content while the vault is locked: one master-password
// input and "Entsperren".
#include <QWidget>

class PasswoerterModell;
class PasswortFeld;
class QLabel;
class QProgressBar;
class QPushButton;
class ZeigenSchalter;

class TresorEntsperren : public QWidget {
    Q_OBJECT
public:
    explicit TresorEntsperren(PasswoerterModell& session, QWidget* eltern = nullptr);

    void entsperren();
    PasswortFeld* feld() const { return feld_; }
    QPushButton* knopf() const { return knopf_; }
    QLabel* meldung() const { return meldung_; }
    QProgressBar* arbeitet() const { return arbeitet_; }
    // Shown with the progress once a key derivation has run for a second.
    QPushButton* abbrechen() const { return abbrechen_; }

protected:
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    void aktualisieren();

    PasswoerterModell& session_;
    ZeigenSchalter* zeigen_;
    PasswortFeld* feld_;
    QPushButton* knopf_;
    QProgressBar* arbeitet_;
    QPushButton* abbrechen_;
    QLabel* meldung_;
};
