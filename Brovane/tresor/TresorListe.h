#pragma once
// What the vault window shows while the vault is open: a filter selector over
// the entry list on the left, and on the right the selected entry, the summary
// of a multiple selection with the moves between the parts, or a placeholder.
#include <QWidget>

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Brovane/ansicht/BereichAnsicht.h"
#include "Brovane/tresor/TresorIndex.h"
#include "Brovane/tresor/TresorUmgebung.h"
#include "VaultCore/EntryKind.h"
#include "VaultCore/Vault.h"
#include "VaultCore/VaultGroup.h"

class PasswoerterModell;
class QAction;
class QComboBox;
class QListView;
class QMenu;
class QMessageBox;
class QProgressBar;
class QSplitter;
class QStackedWidget;
class QLabel;
class QPushButton;
class TresorEintragAnsicht;
class TresorListenModell;

struct TresorFilter {
    enum class Fall { alle, bald, zuletzt, papierkorb, pruefen, sicherungen, art, gruppe };
    Fall fall = Fall::alle;
    EntryKind art;
    std::string gruppe;

    static TresorFilter vonArt(EntryKind k) { return {Fall::art, k, {}}; }
    static TresorFilter vonGruppe(std::string uuid) { return {Fall::gruppe, EntryKind(), std::move(uuid)}; }
    bool operator==(const TresorFilter& o) const {
        return fall == o.fall && (fall != Fall::art || art == o.art) && (fall != Fall::gruppe || gruppe == o.gruppe);
    }
};

// The entry the editor is to open; no UUID: a new entry.
struct TresorBearbeitenZiel {
    std::optional<std::string> uuid;
    QString identitaet() const;
};

class TresorListe : public QWidget, public SucheAnnehmen {
    Q_OBJECT
public:
    TresorListe(PasswoerterModell& session, const QString& suche, TresorUmgebung umgebung, QWidget* eltern = nullptr);
    ~TresorListe() override;

    void sucheSetzen(const QString& suche) override;
    const TresorFilter& filter() const { return filter_; }
    void filterSetzen(const TresorFilter& f);
    const std::set<std::string>& auswahl() const { return auswahl_; }
    void auswahlSetzen(const std::set<std::string>& a);

    // The UUIDs the list shows, in its order.
    std::vector<std::string> angezeigteEintraege();
    struct GruppenZeile {
        VaultGroup group;
        int depth = 0;
    };
    static std::vector<GruppenZeile> gruppenZeilen(const Vault& v);
    static std::vector<VaultEntry> gruppenEintraege(const VaultGroup& g);
    // Moves into the hidden part (true) or the general part; clears the selection and reports.
    void verschieben(const std::vector<std::string>& uuids, bool inGeheim);
    // The context menu of one row.
    QMenu* kontextMenue(const std::string& uuid, QWidget* eltern = nullptr);

    // The filter items: text and the filter each stands for (separators are absent).
    std::vector<std::pair<QString, TresorFilter>> filterEintraege() const;
    QComboBox* filterAuswahl() const { return auswahlFeld_; }
    QListView* liste() const { return liste_; }
    TresorListenModell* modell() const { return modell_; }
    TresorEintragAnsicht* detail() const { return detail_; }
    QWidget* zusammenfassung() const { return zusammenfassung_; }
    QLabel* leerText() const { return leer_; }
    bool sicherungenOffen() const { return sicherungenZeigen_; }
    QAction* sperrenAktion() const { return sperren_; }
    QAction* exportTmv() const { return exportTmv_; }
    QAction* exportKdbx() const { return exportKdbx_; }
    QMessageBox* meldungsFenster() const { return meldung_; }
    const TresorIndex& index() const { return index_; }

signals:
    // The backups sheet is to open.
    void sicherungenOeffnen();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void neuZeichnen();
    // The lock: no rows, no index.
    void leeren();
    // `geaendert`: after a step that changed at most this index row (-1: none),
    // so that rows in the same order are redrawn in place.
    void listeFuellen(std::optional<int> geaendert = std::nullopt);
    void filterAuswahlFuellen();
    void rechtsZeigen();
    void zusammenfassungBauen(QWidget* ziel);
    void auswahlAusListe();
    void meldungZeigen();
    void exportieren(bool kdbx);
    // The editor for one entry, or for a new one (in the filtered group, if any).
    void bearbeitenOeffnen(std::optional<std::string> uuid);
    void importOeffnen();

    PasswoerterModell& session_;
    TresorUmgebung umgebung_;
    QString suche_;
    TresorFilter filter_;
    std::set<std::string> auswahl_;
    bool sicherungenZeigen_ = false;
    TresorIndex index_;
    std::vector<TresorFilter> comboFilter_;
    bool fuellt_ = false;

    QComboBox* auswahlFeld_;
    QListView* liste_;
    TresorListenModell* modell_;
    QLabel* leer_;
    QStackedWidget* rechts_;
    TresorEintragAnsicht* detail_;
    QWidget* zusammenfassung_;
    QWidget* platzhalter_;
    QLabel* platzhalterZahl_;
    QProgressBar* arbeitet_;
    QAction* sperren_;
    QAction* exportTmv_;
    QAction* exportKdbx_;
    QMessageBox* meldung_ = nullptr;
};
