#pragma once
// The choice of a vault file's protection, with one sentence on the choice.
#include <QWidget>

#include "VaultCore/Vault.h"

class QButtonGroup;
class QLabel;
class QRadioButton;

class TresorSchutzWahl : public QWidget {
    Q_OBJECT
public:
    static QString erklaerung(Vault::Protection p);

    explicit TresorSchutzWahl(QWidget* eltern = nullptr);
    Vault::Protection schutz() const { return schutz_; }
    // Shows the value without reporting it as a choice.
    void schutzSetzen(Vault::Protection p);
    QRadioButton* knopf(Vault::Protection p) const;
    QLabel* erklaerungsText() const { return erklaerung_; }

signals:
    // The user chose a value.
    void gewaehlt(Vault::Protection);

private:
    Vault::Protection schutz_ = Vault::Protection::both;
    QButtonGroup* gruppe_;
    QLabel* erklaerung_;
};
