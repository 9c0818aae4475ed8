/*
 * Declares the dialog over the open session, with one public action, einrichten, and accessors
 * that expose the inner widgets without passing on ownership. The private aktualisieren carries
 * session and input state into those widgets.
 */
#pragma once
// The settings sheet of the open vault: the file's protection, the second
// master password while it can still be set up, where the file lies.
#include <QDialog>

class PasswoerterModell;
class PasswortFeld;
class QLabel;
class QPushButton;
class QGroupBox;
class TresorSchutzWahl;
class TresorStaerke;
class ZeigenSchalter;

class TresorEinstellungen : public QDialog {
    Q_OBJECT
public:
    explicit TresorEinstellungen(PasswoerterModell& session, QWidget* eltern = nullptr);

    // Public so that it can be started without the button; the result comes through the session,
    // not as a return value.
    void einrichten();
    TresorSchutzWahl* schutzWahl() const { return schutz_; }
    QGroupBox* zweitesAbschnitt() const { return zweites_; }
    PasswortFeld* geheim() const { return geheim_; }
    PasswortFeld* geheim2() const { return geheim2_; }
    TresorStaerke* staerke() const { return staerke_; }
    QPushButton* einrichtenKnopf() const { return einrichten_; }
    QLabel* verschieden() const { return verschieden_; }
    QLabel* meldung() const { return meldung_; }
    QLabel* entsperrtHinweis() const { return entsperrt_; }
    QLabel* datei() const { return datei_; }
    QLabel* sicherungen() const { return sicherungen_; }

private:
    void aktualisieren();

    // A reference, so the session has to live longer than the dialog.
    PasswoerterModell& session_;
    ZeigenSchalter* zeigen_;
    TresorSchutzWahl* schutz_;
    QGroupBox* zweites_;
    // Holds the set-up controls and is shown in alternation with entsperrt_, never together with
    // it.
    QWidget* einrichtenTeil_;
    QLabel* entsperrt_;
    PasswortFeld* geheim_;
    PasswortFeld* geheim2_;
    TresorStaerke* staerke_;
    QLabel* verschieden_;
    QPushButton* einrichten_;
    QLabel* meldung_;
    QLabel* datei_;
    QLabel* sicherungen_;
};
