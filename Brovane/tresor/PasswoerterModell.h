#pragma once
// The vault model of one shared folder: unlocks, creates, takes over, saves
// and locks the vault of the folder "Passwörter", locks it by itself, guards
// the clipboard and words every error in German. Lives on the GUI thread; key
// derivation, encryption and file work run in background tasks that get their
// own copies of keys and vaults, never the model.
#include <QObject>
#include <QString>

#include <chrono>
#include <cstdint>
#include <deque>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Brovane/tresor/GeschuetzteZwischenablage.h"
#include "Brovane/tresor/Schwachpruefung.h"
#include "VaultCore/CompositeKey.h"
#include "VaultCore/KDFProgress.h"
#include "VaultCore/Vault.h"
#include "VaultCore/VaultPair.h"
#include "VaultCore/VaultStore.h"

class SperrSignale;

class PasswoerterModell : public QObject {
    Q_OBJECT
public:
    using Zeitpunkt = std::chrono::system_clock::time_point;
    using Stamp = VaultStore::Stamp;
    using Uhr = std::function<Zeitpunkt()>;
    // Runs the action after the delay on the GUI thread (unless the model is gone).
    using Verzoegerung = std::function<void(std::chrono::milliseconds, QObject* ziel, std::function<void()>)>;
    using Fertig = std::function<void()>;

    // What tests and the application hand in; empty fields take the defaults.
    struct Umgebung {
        Uhr uhr;
        Verzoegerung verzoegerung;
        // Device backups of the hidden file; default GenericDataLocation +
        // "/Passwörter/Sicherungen/geraet".
        std::optional<std::filesystem::path> geraeteSicherungen;
        // Default: freedesktop Trash through Qt.
        VaultStore::TrashAction papierkorb;
        // Default: the application's hub of system lock events.
        SperrSignale* sperrSignale = nullptr;
        // Default: the application's one guard.
        GeschuetzteZwischenablage* zwischenablage = nullptr;
    };

    static constexpr std::chrono::seconds inaktivitaetsGrenze{300};
    static constexpr std::chrono::milliseconds unsichtbarWarten{800};
    static constexpr std::chrono::milliseconds toastDauer{2500};
    static constexpr std::chrono::milliseconds ablageDauer{30000};

    // One model per shared folder for the life of the program.
    static PasswoerterModell* fuerOrdner(const std::filesystem::path& geteilterOrdner);

    explicit PasswoerterModell(const std::filesystem::path& geteilterOrdner, QObject* eltern = nullptr);
    PasswoerterModell(const std::filesystem::path& geteilterOrdner, Umgebung umgebung, QObject* eltern = nullptr);
    ~PasswoerterModell() override;

    // ---- Observed state
    std::shared_ptr<Vault> vault() const { return vault_; }
    std::shared_ptr<Vault> secret() const { return secret_; }
    const std::optional<CompositeKey>& key() const { return key_; }
    const std::optional<CompositeKey>& secretKey() const { return secretKey_; }
    std::int64_t revision() const { return revision_; }
    bool busy() const { return busy_; }
    // The work of an unlock or a take-over (derivations, reading, and the
    // take-over's save) that has run for a second: its progress from 0 to 1;
    // nothing before that or without one.
    std::optional<double> ableitung() const;
    // Stops that work: nothing is opened, kept or written. False when the
    // work has passed its point of no return (the vault handed over, its
    // file in place) and runs to its end.
    bool ableitungAbbrechen();
    const std::optional<QString>& message() const { return message_; }
    const std::optional<QString>& toast() const { return toast_; }
    Zeitpunkt lastActivity() const { return lastActivity_; }
    int sichtbar() const { return sichtbar_; }
    const std::optional<Stamp>& stand() const { return stand_; }
    const std::optional<Stamp>& secretStand() const { return secretStand_; }
    bool importNachAnlegen() const { return importNachAnlegen_; }
    std::optional<std::uint64_t> clipboardToken() const { return clipboardToken_; }
    bool speichertGerade() const { return schrittLaeuft_ || !warteschlange_.empty(); }

    // What one revision step changed, so that views can update in place
    // instead of rebuilding; `alles` unless the caller says less.
    struct Aenderung {
        enum class Art { alles, benutzt, eintrag };
        Art art = Art::alles;
        // `benutzt`: only this entry's last use and use count changed.
        // `eintrag`: only this entry's own fields; it stayed in its group and part.
        std::string uuid;
    };
    // The step to the current revision.
    const Aenderung& letzteAenderung() const { return letzteAenderung_; }

    void setRevision(std::int64_t r);
    void setRevision(std::int64_t r, Aenderung a);
    void setBusy(bool b);
    void setMessage(const std::optional<QString>& m);
    void setToast(const std::optional<QString>& t);
    void setLastActivity(Zeitpunkt t);
    void setSichtbar(int s);
    void setImportNachAnlegen(bool b);
    // The commit step of every edit: revision + 1, lastActivity now, save.
    void aenderungSpeichern();
    void aenderungSpeichern(Aenderung a);

    const VaultStore& store() const { return pair_.general; }
    const VaultPair& pair() const { return pair_; }
    Zeitpunkt jetzt() const { return uhr_(); }

    // ---- Unlock, create, take over, lock
    void entsperren(const QString& passwort, Fertig fertig = {});
    void anlegen(const QString& passwort, Vault::Protection schutz, const std::optional<QString>& zweites,
                 Fertig fertig = {});
    void dateiUebernehmen(const QByteArray& datei, const QString& passwort, Fertig fertig = {});
    void einsetzen(Vault allgemein, CompositeKey schluessel, std::optional<Vault> geheim,
                   std::optional<CompositeKey> geheimSchluessel, std::optional<Stamp> allgemeinStand,
                   std::optional<Stamp> geheimStand);
    void sperren();
    void inaktivitaetPruefen();
    // Weak passwords for "Zu prüfen": long ones are rated in the background.
    Schwachpruefung& schwachpruefung() const { return *schwachpruefung_; }
    void sperrenWennUnsichtbar();

    // ---- Saving, lookups, changes
    void speichern();
    // Runs the action once every save requested before has finished.
    void nachSpeichern(Fertig aktion);
    std::vector<std::shared_ptr<Vault>> offeneTresore() const;
    std::vector<VaultEntry> alleEintraege() const;
    std::optional<VaultEntry> eintrag(std::string_view uuid) const;
    std::optional<VaultGroup> gruppe(std::string_view uuid) const;
    std::shared_ptr<Vault> tresorFuerEintrag(const VaultEntry& e) const;
    std::shared_ptr<Vault> tresorFuerGruppe(std::string_view uuid) const;
    int inTeilVerschieben(const std::vector<std::string>& uuids, bool inGeheim);
    Vault::Protection schutz() const;
    void schutzAendern(Vault::Protection p);
    bool zweitesPasswortMoeglich() const;
    void zweitesPasswortEinrichten(const QString& passwort, std::function<void(bool)> fertig = {});
    bool tresorLoeschen();
    Vault::Cleanup importAufraeumen();
    std::vector<VaultEntry> laufenBaldAb() const;
    std::vector<VaultEntry> zuletztBenutzt() const;
    std::set<std::string> suchen(std::string_view text, bool mitPapierkorb) const;

    // ---- Backups and export
    struct Sicherung {
        std::filesystem::path url;
        std::optional<Zeitpunkt> date;
    };
    std::vector<Sicherung> sicherungen() const;
    void sicherungWiederherstellen(const std::filesystem::path& sicherung, const std::optional<QString>& passwort,
                                   std::function<void(bool)> fertig = {});
    void dateiSichernUnter(const std::filesystem::path& ziel, Fertig fertig = {});
    void kdbxExportieren(const std::filesystem::path& ziel, Fertig fertig = {});
    void gespeicherteEintraege(std::function<void(std::optional<int>)> fertig);

    // ---- Clipboard
    void kopieren(const QString& text, const std::optional<VaultEntry>& eintrag = std::nullopt);

    // ---- Messages
    static QString fehlertext(std::exception_ptr fehler);
    static QString fehlertext(const std::exception& fehler);

signals:
    void tresorChanged();
    void revisionChanged(std::int64_t);
    void busyChanged(bool);
    void ableitungChanged();
    void messageChanged();
    void toastChanged();
    void lastActivityChanged();
    void sichtbarChanged(int);
    void standChanged();
    void importNachAnlegenChanged(bool);
    void clipboardTokenChanged();

private:
    template <typename R>
    void imHintergrund(std::function<R()> arbeit, std::function<void(R&)> erfolg,
                       std::function<void(std::exception_ptr)> fehler);
    void rahmenStart();
    void rahmenFehler(std::exception_ptr fehler);
    // The derivations of the work begun now report to the progress returned.
    std::shared_ptr<KDFProgress> ableitungBeginnen();
    void ableitungZeigen(std::uint64_t lauf);
    void ableitungEnde();
    void setStand(const std::optional<Stamp>& s);
    void setSecretStand(const std::optional<Stamp>& s);
    // One step of the save chain; `weiter` hands over to the next one.
    using Schritt = std::function<void(Fertig weiter)>;
    void einreihen(Schritt s);
    void naechsterSchritt();
    void nachErneuerung(Fertig aktion);
    void wipeGeheimesAllgemein();

    VaultPair pair_;
    Uhr uhr_;
    Verzoegerung verzoegerung_;
    VaultStore::TrashAction papierkorb_;
    GeschuetzteZwischenablage* zwischenablage_;
    std::unique_ptr<Schwachpruefung> schwachpruefung_ = std::make_unique<Schwachpruefung>();

    std::shared_ptr<Vault> vault_;
    std::optional<CompositeKey> key_;
    std::shared_ptr<Vault> secret_;
    std::optional<CompositeKey> secretKey_;
    std::optional<Stamp> secretStand_;
    std::int64_t revision_ = 0;
    Aenderung letzteAenderung_;
    bool busy_ = false;
    std::shared_ptr<KDFProgress> ableitung_;
    bool ableitungSichtbar_ = false;
    std::uint64_t ableitungLauf_ = 0;
    std::optional<QString> message_;
    std::optional<QString> toast_;
    Zeitpunkt lastActivity_;
    std::optional<std::uint64_t> clipboardToken_;
    int sichtbar_ = 0;
    std::optional<Stamp> stand_;
    bool importNachAnlegen_ = false;

    std::deque<Schritt> warteschlange_;
    bool schrittLaeuft_ = false;
    // Set by sperren until the session key was renewed after the pending save.
    bool erneuerungAusstehend_ = false;
};
