#pragma once
// The sheet that creates or changes one vault entry: kind, title, user name,
// password, the kind's own fields, notes, website, one-time code, tags and
// expiry. The form lives in the sheet until it saves, moves or deletes; a
// changed entry keeps its former state as a history version. From here the
// user also steps through the list, marks entries reviewed, moves them
// between the general and the hidden part and puts them into the recycle bin.
#include <QDialog>
#include <QString>

#include <chrono>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Brovane/tresor/TresorUmgebung.h"
#include "VaultCore/EntryKind.h"
#include "VaultCore/VaultEntry.h"

class GeheimEingabe;
class PasswoerterModell;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class TresorGeneratorPopover;

class TresorEintragBearbeiten : public QDialog {
    Q_OBJECT
public:
    using Zeitpunkt = std::chrono::system_clock::time_point;

    TresorEintragBearbeiten(PasswoerterModell& session, TresorUmgebung umgebung, std::optional<std::string> start,
                            std::optional<std::string> defaultGroup, std::vector<std::string> reihenfolge,
                            QWidget* eltern = nullptr);
    ~TresorEintragBearbeiten() override;

    // ---- The form's state
    struct Formular {
        QString title, user, password, url, notes, otp, tags;
        std::string group;
        bool expires = false;
        std::chrono::sys_seconds expiry{};
        EntryKind kind = EntryKind::password;
        std::map<std::string, QString> extra;
        std::set<std::string> offen;
        bool reveal = false;
    };
    const Formular& formular() const { return f_; }
    const std::optional<std::string>& uuid() const { return uuid_; }
    const std::vector<std::string>& reihenfolge() const { return reihenfolge_; }

    void laden();
    void leeren();
    std::vector<std::string> formularStand() const;
    QString warnung() const;
    bool titelLeer() const;
    void sichern();
    void felderSchreiben(const VaultEntry& entry, bool passwortGeaendert) const;
    void schliessen();
    void blaettern(int versatz);
    std::optional<std::size_t> position() const;
    void geprueftUndWeiter();
    void teilWechseln();
    // Asks first; true when the entry went into the recycle bin.
    bool papierkorbFragen();
    void inPapierkorb();
    std::optional<std::string> nachfolger(std::optional<std::size_t> pos) const;
    // The eye of a protected kind field.
    void feldZeigenUmschalten(const std::string& key);
    void revealSetzen(bool an);
    void generatorOeffnen();
    bool imGeheimenTeil() const;

    // ---- Controls, for the tests
    QComboBox* artFeld() const { return art_; }
    QLineEdit* titelFeld() const { return titel_; }
    QLineEdit* benutzerFeld() const { return benutzer_; }
    GeheimEingabe* passwortFeld() const { return passwort_; }
    QPlainTextEdit* notizenFeld() const { return notizen_; }
    QLineEdit* webseiteFeld() const { return webseite_; }
    GeheimEingabe* otpFeld() const { return otp_; }
    QLineEdit* tagsFeld() const { return tags_; }
    QCheckBox* laeuftAbFeld() const { return laeuftAb_; }
    QDateEdit* ablaufFeld() const { return ablauf_; }
    QLabel* warnungText() const { return warnungText_; }
    QPushButton* okKnopf() const { return ok_; }
    QPushButton* zurueckKnopf() const { return zurueck_; }
    QPushButton* weiterKnopf() const { return weiter_; }
    QPushButton* geprueftKnopf() const { return geprueft_; }
    QPushButton* teilKnopf() const { return teil_; }
    QPushButton* papierkorbKnopf() const { return papierkorb_; }
    QLabel* positionText() const { return positionText_; }
    QToolButton* generatorKnopf() const { return generatorKnopf_; }
    TresorGeneratorPopover* generatorPopover() const { return popover_; }
    // The editor of a kind field's key, nothing when its row is not shown.
    QWidget* feldEditor(const std::string& key) const;
    QLabel* feldPruefung(const std::string& key) const;
    QToolButton* feldAuge(const std::string& key) const;

    static QString artText(EntryKind k);

protected:
    void reject() override;
    void closeEvent(QCloseEvent* e) override;

private:
    void aufbauen();
    void anzeigen();
    void artZeilenBauen();
    void aktualisieren();
    void pruefungenAktualisieren();
    void wegOhneSichern();
    void geheimesLeeren();
    Zeitpunkt jetzt() const;

    PasswoerterModell& session_;
    TresorUmgebung umgebung_;
    std::optional<std::string> start_;
    std::optional<std::string> defaultGroup_;
    std::vector<std::string> reihenfolge_;
    std::optional<std::string> uuid_;
    bool geladen_ = false;
    bool fuellt_ = false;
    bool zu_ = false;
    Formular f_;
    std::vector<std::string> original_;

    QFormLayout* form_;
    QComboBox* art_;
    QWidget* warnungZeile_;
    QLabel* warnungText_;
    QLineEdit* titel_;
    QWidget* artZeilen_;
    QFormLayout* artForm_ = nullptr;
    QLineEdit* benutzer_;
    QLabel* benutzerFehlt_;
    GeheimEingabe* passwort_;
    QLabel* passwortFehlt_;
    QToolButton* passwortAuge_;
    QToolButton* generatorKnopf_;
    TresorGeneratorPopover* popover_ = nullptr;
    QPlainTextEdit* notizen_;
    QLineEdit* webseite_;
    GeheimEingabe* otp_;
    QLineEdit* tags_;
    QCheckBox* laeuftAb_;
    QDateEdit* ablauf_;
    QWidget* ablaufZeile_;
    QPushButton* papierkorb_;
    QPushButton* zurueck_;
    QLabel* positionText_;
    QPushButton* weiter_;
    QPushButton* geprueft_;
    QPushButton* teil_;
    QPushButton* ok_;
    std::map<std::string, QWidget*> feldEditoren_;
    std::map<std::string, QLabel*> feldPruefungen_;
    std::map<std::string, QToolButton*> feldAugen_;
};
