#pragma once
// The settings tab "Dokumente": the linked folders with their paths or "nicht
// erreichbar", linking, unlinking, reading the folders anew, bringing removed links
// back, and the counts of removed links and hidden entries. Changes only the model.
#include <QWidget>

#include <functional>
#include <optional>

class DokumenteModell;
class QLabel;
class QListView;
class QStandardItemModel;

class DokumenteEinstellungen : public QWidget {
    Q_OBJECT
public:
    // Shows a folder chooser without blocking; `fertig` gets the folder or nothing.
    using Ordnerwaehler = std::function<void(QWidget* eltern, std::function<void(std::optional<QString>)> fertig)>;
    // The link's id, its path (or "nicht erreichbar") and whether it is reachable.
    static constexpr int idRolle = Qt::UserRole + 1;
    static constexpr int pfadRolle = Qt::UserRole + 2;
    static constexpr int erreichbarRolle = Qt::UserRole + 3;

    // Empty chooser: the platform's folder dialog.
    explicit DokumenteEinstellungen(DokumenteModell& dok, Ordnerwaehler waehler = {}, QWidget* eltern = nullptr);

    QListView* liste() const { return liste_; }
    QStandardItemModel* zeilen() const { return zeilen_; }
    std::optional<QString> auswahl() const;
    void auswahlSetzen(const std::optional<QString>& id);
    int entfernteAnzahl() const;
    int ausgeblendetAnzahl() const;

private:
    void fuellen();
    void knoepfeAktualisieren();

    DokumenteModell& dok_;
    Ordnerwaehler waehler_;
    QListView* liste_;
    QStandardItemModel* zeilen_;
    QLabel* entfernt_;
    QLabel* ausgeblendet_;
};
