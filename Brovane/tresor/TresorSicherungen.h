#pragma once
// The sheet that restores a backup of the vault file, with the backup's own
// master password while the vault is locked. A restore that runs long shows
// the unlock's bar; "Abbrechen" stops it while the backup is being opened
// (nothing is replaced) and closes the sheet.
#include <QDialog>

#include <filesystem>
#include <optional>

class PasswoerterModell;
class PasswortFeld;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class ZeigenSchalter;

class TresorSicherungen : public QDialog {
    Q_OBJECT
public:
    explicit TresorSicherungen(PasswoerterModell& session, QWidget* eltern = nullptr);

    void wiederherstellen();
    void abbrechen();
    QListWidget* liste() const { return liste_; }
    PasswortFeld* passwort() const { return pw_; }
    QPushButton* wiederherstellenKnopf() const { return wiederherstellen_; }
    QLabel* meldung() const { return meldung_; }
    QProgressBar* arbeitet() const { return arbeitet_; }
    QPushButton* abbrechenKnopf() const { return abbrechen_; }
    std::optional<std::filesystem::path> auswahl() const;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void listeFuellen();
    void aktualisieren();

    PasswoerterModell& session_;
    ZeigenSchalter* zeigen_;
    QListWidget* liste_;
    PasswortFeld* pw_;
    QLabel* meldung_;
    QPushButton* wiederherstellen_;
    QPushButton* abbrechen_;
    QProgressBar* arbeitet_;
    // This sheet started the restore that runs.
    bool laeuft_ = false;
};
