/*
 * Declares a form widget that offers two ways into a vault: typing the passwords for a new one, or
 * choosing a file and giving its password. Both ways work on the same session reference and share
 * the widget's buttons, progress bar and message labels as private members. The bytes of a chosen
 * file are held in an optional member between the steps. The inline accessors hand out the inner
 * widgets as plain pointers, so a caller can read and drive the form but does not own what it
 * gets.
 */
#pragma once
// The vault window's content while no vault file exists: a new vault with its
// master password, protection and optional second password on the left, the
// take-over of an existing KDBX or vault file on the right.
#include <QByteArray>
#include <QWidget>

#include <optional>

#include "Brovane/tresor/TresorUmgebung.h"
#include "VaultCore/Vault.h"

class PasswoerterModell;
class PasswortFeld;
class GeheimEingabe;
class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QToolButton;
class TresorSchutzWahl;
class TresorStaerke;
class ZeigenSchalter;

class TresorAnlegen : public QWidget {
    Q_OBJECT
public:
    TresorAnlegen(PasswoerterModell& session, TresorUmgebung umgebung, QWidget* eltern = nullptr);

    bool geheimGueltig() const;
    bool kannAnlegen() const;
    void anlegen(bool importieren);
    void dateiWaehlen();
    void uebernehmen();

    PasswortFeld* pw() const { return pw_; }
    PasswortFeld* pw2() const { return pw2_; }
    PasswortFeld* pwGeheim() const { return pwGeheim_; }
    PasswortFeld* pwGeheim2() const { return pwGeheim2_; }
    GeheimEingabe* importPW() const { return importPW_; }
    TresorStaerke* staerke() const { return staerke_; }
    TresorStaerke* staerkeGeheim() const { return staerkeGeheim_; }
    TresorSchutzWahl* schutzWahl() const { return schutzWahl_; }
    QToolButton* optionenKnopf() const { return optionen_; }
    QCheckBox* verstanden() const { return verstanden_; }
    QPushButton* anlegenKnopf() const { return anlegen_; }
    QPushButton* importKnopf() const { return anlegenImport_; }
    QPushButton* uebernehmenKnopf() const { return uebernehmen_; }
    // Shown with the progress once the key derivation of the file has run for a second.
    QPushButton* abbrechenKnopf() const { return abbrechen_; }
    QLabel* warnung() const { return warnung_; }
    QLabel* verschieden() const { return verschieden_; }
    QLabel* geheimGleich() const { return geheimGleich_; }
    QLabel* geheimVerschieden() const { return geheimVerschieden_; }
    QLabel* meldung() const { return meldung_; }
    QLabel* dateiName() const { return importName_; }
    // Returns a reference into this widget, not a copy, so it must not outlive the widget and
    // follows later changes. An empty optional means no data is held, which differs from a present
    // byte array of length zero.
    const std::optional<QByteArray>& importDaten() const { return importData_; }

protected:
    // Qt can also deliver this when an ancestor is hidden, not just on a direct hide of this
    // widget.
    void hideEvent(QHideEvent* e) override;
    // Qt calls this before the watched object sees the event; returning true stops the event
    // there.
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void aktualisieren();

    // Held by reference, so the session has to outlive the widget.
    PasswoerterModell& session_;
    TresorUmgebung umgebung_;
    ZeigenSchalter* zeigen_;
    PasswortFeld* pw_;
    PasswortFeld* pw2_;
    TresorStaerke* staerke_;
    QLabel* warnung_;
    QLabel* verschieden_;
    QToolButton* optionen_;
    QWidget* optionenInhalt_;
    TresorSchutzWahl* schutzWahl_;
    PasswortFeld* pwGeheim_;
    PasswortFeld* pwGeheim2_;
    TresorStaerke* staerkeGeheim_;
    QLabel* geheimGleich_;
    QLabel* geheimVerschieden_;
    QCheckBox* verstanden_;
    QLabel* verstandenText_;
    QPushButton* anlegen_;
    QPushButton* anlegenImport_;
    QProgressBar* arbeitet_;
    QLabel* meldung_;
    QLabel* importName_;
    GeheimEingabe* importPW_;
    QPushButton* uebernehmen_;
    QPushButton* abbrechen_;
    std::optional<QByteArray> importData_;
};
