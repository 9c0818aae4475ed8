#pragma once
// The sheet that restores a backup of the vault file, with the backup's own
// master password while the vault is locked.
#include <QDialog>

#include <filesystem>
#include <optional>

class PasswoerterModell;
class PasswortFeld;
class QLabel;
class QListWidget;
class QPushButton;
class ZeigenSchalter;

class TresorSicherungen : public QDialog {
    Q_OBJECT
public:
    explicit TresorSicherungen(PasswoerterModell& session, QWidget* eltern = nullptr);

    void wiederherstellen();
    QListWidget* liste() const { return liste_; }
    PasswortFeld* passwort() const { return pw_; }
    QPushButton* wiederherstellenKnopf() const { return wiederherstellen_; }
    QLabel* meldung() const { return meldung_; }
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
};
