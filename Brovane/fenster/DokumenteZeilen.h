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

    // Appends one row per link below the section's header, and below each open folder
    // its subfolders and files.
    void fuellen(QStandardItem* kopf) const;

    // Folders are listed only while open; opening one lists it, so the rows are built anew.
    bool istOffen(const std::filesystem::path& ordner) const;
    void offenSetzen(const std::filesystem::path& ordner, bool offen);
    // The context menu of a folder or file row, or null for other rows.
    QMenu* zeilenMenue(const QModelIndex& zeile, QWidget* eltern);
    // The row's button: unlinks a root folder, hides a subfolder or file.
    void knopfGeklickt(const QModelIndex& zeile);

    // The symbol of a listed file by its kind.
    static const char* symbolFuer(bool istOrdner, bool nurInICloud, const std::filesystem::path& url);
    // A Markdown file's title drops its extension.
    static QString titelFuer(bool istOrdner, const std::filesystem::path& url);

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
    void ordnerFuellen(QStandardItem* zeile, const std::filesystem::path& ordner, int tiefe) const;

    DokumenteModell& dokumente_;
    std::set<std::string> offen_;
    TilomaDaten& tiloma_;
};
