#pragma once
// The rows of the task categories (the project tree, up to four levels) in an
// item model, and their editing: rename in place, colour, order among
// siblings, level, new sub-category, delete, and the drops of tasks and
// categories. Every edit is written at once through the store: the tree to
// "Projekte.json", changed tasks to the task files, colours to "Kategorien.csv".
#include <QColor>
#include <QIcon>
#include <QObject>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "Brovane/ansicht/Meldung.h"
#include "core/aufgaben/Aufgabe.h"
#include "core/aufgaben/KategorieKnoten.h"

class QMenu;
class QModelIndex;
class QStandardItem;
class QWidget;
class TilomaDaten;

class KategorieZeilen : public QObject {
    Q_OBJECT
public:
    using Pfad = std::vector<std::string>;

    // The row's selection in its string form ("c:" and the path).
    static constexpr int eintragRolle = Qt::UserRole + 1;
    // Item data of a category row: the path as a string list.
    static constexpr int pfadRolle = Qt::UserRole + 4;
    // The number of open tasks in the path or below (0: no badge).
    static constexpr int anzahlRolle = Qt::UserRole + 5;

    // Asks for a name without blocking: `fertig` gets the text, or nothing when cancelled.
    using Namensfrage = std::function<void(QWidget* eltern, const QString& titel,
                                           std::function<void(std::optional<QString>)> fertig)>;
    struct Umgebung {
        // Empty: application-modal message boxes.
        Melder melder;
        // Empty: a small dialog with a name field.
        Namensfrage namensfrage;
        // The parent of the dialogs.
        QWidget* fenster = nullptr;
    };

    explicit KategorieZeilen(TilomaDaten& tiloma, QObject* eltern = nullptr);
    KategorieZeilen(TilomaDaten& tiloma, Umgebung umgebung, QObject* eltern = nullptr);

    // Appends one row per node below `eltern`, with the children below their rows.
    void fuellen(QStandardItem* eltern, const std::vector<KategorieKnoten>& knoten) const;
    QStandardItem* zeile(const KategorieKnoten& knoten) const;
    static Pfad pfadAus(const QModelIndex& index);
    static QStringList pfadListe(const Pfad& pfad);

    // The folder symbol's colour: the chosen, inherited or derived index in the
    // task palette; the accent colour outside it.
    QColor farbe(const Pfad& pfad) const;
    // The folder symbol filled with a colour.
    static QIcon ordnerSymbol(const QColor& farbe);
    static QString ziehdaten(const Pfad& pfad);
    // The names of the palette's entries 0 … 16 ("Standard", "Grün", ...).
    static const QStringList& farbNamen();

    // The context menu of the row of `pfad`; the caller shows and deletes it.
    QMenu* kontextMenue(const Pfad& pfad, QWidget* eltern);

    // --- editing ---------------------------------------------------------------------
    const std::optional<Pfad>& umbenennen() const { return umbenennen_; }
    QString neuerName() const { return neuerName_; }
    void neuerNameSetzen(const QString& name) { neuerName_ = name; }
    void umbenennenBeginnen(const Pfad& pfad);
    // Escape: nothing changes.
    void umbenennenAbbrechen() { umbenennen_.reset(); }
    // Return or focus elsewhere; applied only while the rename of `pfad` is open.
    void umbenennenAbschliessen(const Pfad& pfad);

    const std::optional<Pfad>& loeschenPfad() const { return loeschenPfad_; }
    // Asks for confirmation, then deletes.
    void loeschenFragen(const Pfad& pfad);
    void loeschen(const Pfad& pfad);

    const std::optional<Pfad>& unterPfad() const { return unterPfad_; }
    QString unterName() const { return unterName_; }
    void unterNameSetzen(const QString& name) { unterName_ = name; }
    // Asks for the name, then creates the sub-category.
    void unterkategorieFragen(const Pfad& pfad);
    void unterkategorieAnlegen(const Pfad& eltern);

    void reihenfolgeAendern(const Pfad& pfad, std::int64_t versatz);
    // Moves the category under `ziel` (empty: the top level); false when refused.
    bool einordnen(const Pfad& pfad, const Pfad& ziel);
    // A category is moved under the row, else tasks get the row's path; false when refused.
    bool ablegen(const std::vector<std::string>& texte, const Pfad& pfad);
    void geschwisterBewegen(const Pfad& eltern, const std::set<std::int64_t>& versaetze, std::int64_t ziel);
    // Nothing: the colour follows the parent or the name again.
    void farbeSetzen(const Pfad& pfad, std::optional<std::int64_t> farbe);

    // Stored paths plus the tasks' categories, parents first.
    std::vector<Pfad> allePfade() const;

signals:
    // The view opens the name field of the row.
    void umbenennenGestartet(const std::vector<std::string>& pfad);

private:
    void schreiben(const std::vector<Pfad>& pfade, const std::vector<Aufgabe>* aufgaben);

    TilomaDaten& tiloma_;
    Umgebung umgebung_;
    std::optional<Pfad> umbenennen_;
    QString neuerName_;
    std::optional<Pfad> loeschenPfad_;
    std::optional<Pfad> unterPfad_;
    QString unterName_;
};
