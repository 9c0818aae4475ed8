#pragma once
// The sheet "Passwörter importieren": reads another password manager's plain
// export (Password Depot XML, CSV), lets the user assign its columns, imports
// the rows into a new group of either part, saves, cross-checks the saved
// files and then offers to move the export to the Trash. The read table holds
// passwords in clear and is wiped when the sheet closes. Large files are read
// and imported on a worker, with progress and "Abbrechen".
#include <QDialog>
#include <QString>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "VaultCore/Bytes.h"
#include "VaultCore/CSVImport.h"
#include "VaultCore/CSVTable.h"
#include "VaultCore/ImportField.h"
#include "VaultCore/ImportProgress.h"

class PasswoerterModell;
class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTableWidget;
class QTimer;
class QVBoxLayout;

class TresorImportBlatt : public QDialog {
    Q_OBJECT
public:
    struct Umgebung {
        // The open panel; nothing when cancelled.
        std::function<std::optional<std::filesystem::path>(QWidget*)> waehlen;
        // Moves the file to the Trash; true on success.
        std::function<bool(const std::filesystem::path&)> papierkorb;
    };
    static constexpr std::uintmax_t groesstDatei = 64ull * 1024 * 1024;
    // Up to these a file is read, and its rows imported, at once: it takes
    // milliseconds. Beyond them the work runs on a worker.
    static constexpr std::size_t sofortBytes = 256 * 1024;
    static constexpr std::size_t sofortZeilen = 1000;

    explicit TresorImportBlatt(PasswoerterModell& session, Umgebung umgebung = {}, QWidget* eltern = nullptr);
    ~TresorImportBlatt() override;

    static QString feldTitel(ImportField f);
    static bool geschuetzt(ImportField f);

    void dateiWaehlen();
    // Reads a file from disk as dateiWaehlen does after the panel; refuses files over 64 MiB.
    void dateiOeffnen(const std::filesystem::path& pfad);
    void dateiLesen(const std::filesystem::path& pfad, ByteView bytes);
    QString beispiel(std::size_t spalte) const;
    QString vorschauZeile(const CSVTable::Row& zeile) const;
    void uebernehmen();
    void gegenprobe();
    void inDenPapierkorb();
    void zuordnungSetzen(std::size_t spalte, ImportField f);
    // "Andere Datei…": back to the start page.
    void andereDatei();
    // "Abbrechen" while a file is read or imported: back to the page before,
    // nothing imported.
    void laufAbbrechen();

    // ---- State, for the tests
    const CSVTable* table() const { return table_.get(); }
    const std::vector<ImportField>& mapping() const { return mapping_; }
    const std::optional<ImportReport>& report() const { return report_; }
    const std::optional<std::filesystem::path>& url() const { return url_; }
    std::optional<int> onDisk() const { return onDisk_; }
    int expected() const { return expected_; }
    bool trashed() const { return trashed_; }
    bool working() const { return working_; }
    // Reading or importing on a worker.
    bool laeuft() const { return lauf_ != nullptr; }
    const std::optional<QString>& fehler() const { return fehler_; }
    QString formatText() const;
    QString pruefText() const;
    int seite() const;

    QLineEdit* herkunftFeld() const { return herkunft_; }
    QCheckBox* geheimFeld() const { return geheim_; }
    QTableWidget* zuordnungTabelle() const { return tabelle_; }
    QPushButton* importKnopf() const { return importKnopf_; }
    QPushButton* fertigKnopf() const { return fertig_; }
    QPushButton* papierkorbKnopf() const { return papierkorbKnopf_; }
    QLabel* gegenprobeText() const { return gegenprobe_; }
    QVBoxLayout* vorschauSpalte() const { return vorschau_; }
    QProgressBar* laufBalken() const { return laufBalken_; }
    QPushButton* laufAbbrechenKnopf() const { return laufAbbrechen_; }

protected:
    void done(int r) override;

private:
    void startSeiteBauen();
    void zuordnungSeiteBauen();
    void berichtSeiteBauen();
    void laufSeiteBauen();
    static bool istXml(const std::filesystem::path& pfad, ByteView bytes);
    void laufZeigen();
    // Runs `arbeit` at once when `sofort`, else on a worker; `fertig` gets its
    // result on the GUI thread unless the run was cancelled first.
    template <typename R, typename Arbeit, typename Fertig>
    void ausfuehren(bool sofort, const QString& text, std::size_t gesamt, Arbeit arbeit, Fertig fertig);
    void lesenFertig(const std::filesystem::path& pfad, std::shared_ptr<CSVTable> neu, std::optional<QString> fehler);
    void seiteZeigen();
    void zuordnungAktualisieren();
    void berichtAktualisieren();
    void tabelleWischen();

    PasswoerterModell& session_;
    Umgebung umgebung_;
    std::optional<std::filesystem::path> url_;
    // Shared with a running import; wiped when the last holder lets go.
    std::shared_ptr<CSVTable> table_;
    std::shared_ptr<ImportProgress> lauf_;
    std::size_t laufGesamt_ = 0;
    std::vector<ImportField> mapping_;
    std::optional<ImportReport> report_;
    std::optional<int> onDisk_;
    int expected_ = 0;
    bool trashed_ = false;
    bool working_ = false;
    std::optional<QString> fehler_;

    QStackedWidget* seiten_;
    QWidget* start_;
    QWidget* zuordnung_;
    QWidget* bericht_;
    QLabel* fehlerText_;
    QLabel* info_ = nullptr;
    QLineEdit* herkunft_;
    QCheckBox* geheim_;
    QTableWidget* tabelle_ = nullptr;
    QVBoxLayout* vorschau_ = nullptr;
    QLabel* pruefung_ = nullptr;
    QPushButton* importKnopf_ = nullptr;
    QVBoxLayout* berichtZeilen_ = nullptr;
    QLabel* gegenprobe_ = nullptr;
    QPushButton* papierkorbKnopf_ = nullptr;
    QLabel* geleert_ = nullptr;
    QPushButton* fertig_ = nullptr;
    QWidget* laufSeite_ = nullptr;
    QLabel* laufText_ = nullptr;
    QProgressBar* laufBalken_ = nullptr;
    QPushButton* laufAbbrechen_ = nullptr;
    QTimer* laufTakt_ = nullptr;
};
