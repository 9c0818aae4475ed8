#pragma once
// The import form of one bank export: the proposed target account, the preview of what the
// import changes (Vorschau), the second question for a closed or foreign account, the write
// through the accounts model and the move to the next export of the queue.
#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "Brovane/konten/KontenAnzeige.h"
#include "core/konten/Export.h"
#include "core/konten/ImportPlan.h"

class AppModell;
class QCheckBox;
class QComboBox;
class QFormLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QUndoStack;
class QVBoxLayout;

// What the import would change, shown from a plan.
class Vorschau : public QWidget {
    Q_OBJECT
public:
    explicit Vorschau(const ImportPlan& plan, QWidget* eltern = nullptr);

    static QString fensterText(const ImportPlan& plan);
    static QString saldoText(const ImportPlan& plan);
    // Label and value of each row of the first section, in order.
    const std::vector<std::pair<QString, QString>>& zeilen() const { return zeilen_; }
    // The notes under the rows ("Neues Konto …", "Das Konto enthält …", ...).
    const QStringList& hinweise() const { return hinweise_; }
    // The heading of the removed bookings, empty when none are removed.
    QString entferntKopf() const { return entferntKopf_; }

private:
    std::vector<std::pair<QString, QString>> zeilen_;
    QStringList hinweise_;
    QString entferntKopf_;
};

class ImportBlatt : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* neu = "__neu__";
    // None, an error text or a plan.
    using Ergebnis = std::variant<std::monostate, std::string, ImportPlan>;

    // `fertig` gets the target's file name after an import, none after a skip.
    ImportBlatt(AppModell& modell, QUndoStack* undo, Export exportDatei,
                std::function<void(const std::optional<std::string>&)> fertig,
                KontenAnzeige::Nachfrage nachfrage = {}, QWidget* eltern = nullptr);

    QString kopfText() const;
    const std::string& ziel() const { return ziel_; }
    void zielSetzen(const std::string& ziel);
    const std::vector<std::string>& kandidaten() const { return kandidaten_; }
    bool alleZeigen() const;
    void alleZeigenSetzen(bool an);
    bool neuesKontoGueltig() const;
    std::string neuerName() const;
    // The preview as computed at the last change of target, name parts or accounts.
    const Ergebnis& vorschau() const { return vorschau_; }
    std::optional<QString> nachfrageText() const;

    void importierenPruefen();
    void ueberspringen();
    void alleAbbrechen();

    QComboBox* zielWahl() const { return zielWahl_; }
    QCheckBox* alleZeigenSchalter() const { return alle_; }
    QLineEdit* bank() const { return bank_; }
    QLineEdit* art() const { return art_; }
    QLineEdit* inhaber() const { return inhaber_; }
    QLabel* neuDatei() const { return neuDatei_; }
    QPushButton* importierenKnopf() const { return importieren_; }
    QPushButton* abbrechenKnopf() const { return abbrechen_; }
    QPushButton* alleAbbrechenKnopf() const { return alleAbbrechen_; }
    QPushButton* ueberspringenKnopf() const { return ueberspringen_; }
    Vorschau* vorschauAnsicht() const { return vorschauAnsicht_; }
    QLabel* fehlerText() const { return fehler_; }

private:
    // Title and buttons as the import batch now stands.
    void stapelZeigen();
    void zielListeAufbauen();
    void neuBerechnen();
    void importierenAktion(const ImportPlan& plan);

    AppModell& modell_;
    QUndoStack* undo_;
    Export export_;
    std::function<void(const std::optional<std::string>&)> fertig_;
    KontenAnzeige::Nachfrage nachfrage_;
    std::string ziel_;
    std::vector<std::string> kandidaten_;
    Ergebnis vorschau_;

    QFormLayout* form_;
    QComboBox* zielWahl_;
    QLineEdit *bank_, *art_, *inhaber_;
    QLabel* neuDatei_;
    QCheckBox* alle_;
    QVBoxLayout* vorschauPlatz_;
    Vorschau* vorschauAnsicht_ = nullptr;
    QLabel* fehler_;
    QWidget* fehlerZeile_;
    QPushButton* importieren_;
    QGroupBox* kopf_;
    QPushButton* abbrechen_;
    QPushButton* alleAbbrechen_;
    QPushButton* ueberspringen_;
    bool baut_ = false;
};
