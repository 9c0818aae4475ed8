#pragma once
// The rows of the sidebar's documents section: one row per linked folder (a
// folder that cannot be reached is marked and can be unlinked), the section's
// menu, and what files and folders dropped on its header do.
#include <QObject>
#include <QString>
#include <QUrl>

#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

class DokumenteModell;
class QMenu;
class QModelIndex;
class QStandardItem;
class QWidget;
class TilomaDaten;

class DokumenteZeilen : public QObject {
    Q_OBJECT
public:
    // Dragged links carry their row under this type; it never leaves the sidebar.
    static constexpr const char* verknuepfungMime = "application/x-brovane-verknuepfung";

    // Neither model is owned; both outlive the rows.
    DokumenteZeilen(DokumenteModell& dokumente, TilomaDaten& tiloma, QObject* eltern = nullptr);

    DokumenteModell& modell() const { return dokumente_; }

    // Appends one row per link below the section's header.
    void fuellen(QStandardItem* kopf) const;

    // The documents menu; `neueDatei` and `ordnerWaehlen` are the window's requests.
    QMenu* menue(QWidget* eltern, std::function<void()> neueDatei, std::function<void()> ordnerWaehlen);

    // Folders are linked, the other files taken over as lists; whether the drop was taken.
    bool abgelegt(const QList<QUrl>& urls);
    // Takes the files over as lists; the last new list is announced. Whether any was taken over.
    bool listenUebernehmen(const std::vector<std::filesystem::path>& dateien, const std::vector<std::string>& fremde = {});

    // Moves the links at the offsets before the one at `ziel`.
    bool verschieben(int quelle, int ziel);

signals:
    // The rows must be built anew.
    void geaendert();
    // New lists were taken over; the section opens and the last one is selected.
    void listeUebernommen(const QString& name);

private:
    DokumenteModell& dokumente_;
    TilomaDaten& tiloma_;
};
