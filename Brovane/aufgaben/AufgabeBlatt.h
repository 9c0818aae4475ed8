#pragma once
// The editor of one task: a scrolling column of cards that works on its own copy of the
// stored task and writes every change back through its save step. There is no OK and
// no Cancel: a change of a saved field, a change of the focus and leaving the editor save.
#include <QPointer>
#include <QScrollArea>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Brovane/ansicht/Meldung.h"
#include "core/aufgaben/Aufgabe.h"

class Chip;
class ErinnerungZeile;
class KategorieFeld;
class QCalendarWidget;
class QDate;
class QDateEdit;
class QHBoxLayout;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTimeEdit;
class QUndoStack;
class QVBoxLayout;
class TilomaDaten;
class ChipFluss;

class AufgabeBlatt : public QScrollArea {
    Q_OBJECT
public:
    enum class Feld { titel, details };
    struct Umgebung {
        // Where "Löschen" registers its undo step; may be null.
        QUndoStack* undo = nullptr;
        // Empty: the local calendar day.
        std::function<Tag()> heute;
        // Empty: message boxes.
        Melder melder;
    };

    AufgabeBlatt(TilomaDaten& daten, Aufgabe aufgabe, Umgebung umgebung, std::function<void()> weiter = {},
                 QWidget* eltern = nullptr);
    ~AufgabeBlatt() override;

    const Aufgabe& aufgabe() const { return aufgabe_; }
    const std::string& id() const { return aufgabe_.id; }
    std::optional<Feld> fokus() const { return fokus_; }

    // The save step: normalises the working copy, files a new category path in the
    // project tree first, and writes the task when it differs from the stored one.
    void speichern();
    // Changes the working copy; a change of the snapshot saves at once.
    void aendern(const std::function<void(Aufgabe&)>& aenderung);
    void erledigtUmschalten();
    void loeschen();
    void kategorieOeffnen();
    void kalenderOeffnen();

    QPlainTextEdit* titelFeld() const { return titel_; }
    QPlainTextEdit* detailsFeld() const { return details_; }
    // The chip showing this text, or null.
    Chip* chip(const QString& text) const;
    QDateEdit* datumFeld() const { return datum_; }
    QDateEdit* bisFeld() const { return bis_; }
    QTimeEdit* zeitFeld() const { return zeit_; }
    QLabel* wochentag() const { return wochentag_; }
    const std::vector<ErinnerungZeile*>& erinnerungen() const { return erinnerungen_; }
    QWidget* erinnerungKarte() const { return erinnerungKarte_; }
    QWidget* kategorieFenster() const { return kategorieFenster_; }
    KategorieFeld* kategorieFeld() const;
    QWidget* kalenderFenster() const { return kalenderFenster_; }
    QPushButton* weiterKnopf() const { return weiterKnopf_; }
    QWidget* checkliste() const { return checkliste_; }
    QWidget* inhalt() const { return inhalt_; }

protected:
    bool eventFilter(QObject* objekt, QEvent* ereignis) override;
    void hideEvent(QHideEvent* ereignis) override;

private:
    Tag heute() const;
    void aktualisieren();
    void gespeichertGeaendert();
    void fokusSetzen(std::optional<Feld> feld);
    void textUebernehmen(QPlainTextEdit* feld, const std::string& text);
    void kategorieChipsBauen();
    void checklisteBauen();
    void aufbauen();

    TilomaDaten& daten_;
    Aufgabe aufgabe_;
    // The stored version the working copy was last taken from.
    Aufgabe basis_;
    Umgebung umgebung_;
    std::function<void()> weiter_;
    std::optional<Feld> fokus_;
    std::string stand_;
    bool speichert_ = false;

    QWidget* inhalt_ = nullptr;
    QPushButton* erledigtKnopf_ = nullptr;
    QPlainTextEdit* titel_ = nullptr;
    QWidget* kategorieZeile_ = nullptr;
    ChipFluss* kategorieFluss_ = nullptr;
    std::string kategorieSchluessel_;
    Chip* plus_ = nullptr;
    std::vector<std::pair<Chip*, std::function<std::optional<Tag>(const Tag&)>>> schnell_;
    QWidget* datumZeile_ = nullptr;
    QDateEdit* datum_ = nullptr;
    QLabel* wochentag_ = nullptr;
    QTimeEdit* zeit_ = nullptr;
    QWidget* zeitChips_ = nullptr;
    Chip* uhrzeitChip_ = nullptr;
    Chip* dauerChip_ = nullptr;
    Chip* mehrereChip_ = nullptr;
    Chip* jaehrlichChip_ = nullptr;
    Chip* wiederholungChip_ = nullptr;
    QWidget* bisZeile_ = nullptr;
    QDateEdit* bis_ = nullptr;
    QLabel* bisWochentag_ = nullptr;
    QLabel* rhythmusHinweis_ = nullptr;
    Chip* vorgaengerChip_ = nullptr;
    Chip* wichtigChip_ = nullptr;
    Chip* dringendChip_ = nullptr;
    QWidget* erinnerungKarte_ = nullptr;
    std::vector<ErinnerungZeile*> erinnerungen_;
    Chip* autoChip_ = nullptr;
    std::vector<QWidget*> farbfelder_;
    QWidget* checkliste_ = nullptr;
    QVBoxLayout* checklisteLayout_ = nullptr;
    std::string checklisteSchluessel_;
    QPlainTextEdit* details_ = nullptr;
    QPushButton* weiterKnopf_ = nullptr;
    QPointer<QWidget> kategorieFenster_;
    QPointer<QWidget> kalenderFenster_;
    QCalendarWidget* kalender_ = nullptr;
};
