#pragma once
// DepotAnsicht: the transactions of one depot file of the share plan: its name, the executed
// rows' count and date range, five figures, a kind filter and a search, the table and a note.
// Reads the accounts model's depot files only and writes nothing.
#include <QAbstractTableModel>
#include <QPointer>
#include <QWidget>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <QColor>
#include "core/basis/Dezimal.h"
#include "core/basis/Tabelle.h"
#include "core/basis/Tag.h"
#include "core/konten/DepotDatei.h"

class AppModell;
class KeinInhalt;
class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QStackedLayout;
class QTableView;
class QVBoxLayout;

// The table of the shown rows. Built once per load of the file; the filters only pick rows,
// so that a keystroke in the search does not rebuild the texts.
class DepotTabellenModell : public QAbstractTableModel {
    Q_OBJECT
public:
    struct Reihe {
        QString datum, art, menge, kurs, instrument, produkt, steuern, gebuehren, erloes;
        bool erloesNegativ = false;
        std::string artNfc;     // for the kind filter
        std::string suchtext;   // art, instrument, number and product, lower-cased and composed
    };

    explicit DepotTabellenModell(QObject* eltern = nullptr) : QAbstractTableModel(eltern) {}

    // The executed rows in the order they show (the last of the file first).
    void setzen(std::vector<Reihe> reihen);
    // Empty kind: all; empty search: all.
    void filtern(const std::string& art, const QString& suche);

    int rowCount(const QModelIndex& eltern = {}) const override;
    int columnCount(const QModelIndex& eltern = {}) const override;
    QVariant data(const QModelIndex& i, int rolle) const override;
    QVariant headerData(int abschnitt, Qt::Orientation o, int rolle) const override;

    static constexpr int produktRolle = Qt::UserRole + 1;

    const Reihe& reihe(int zeile) const { return reihen_[static_cast<std::size_t>(gezeigt_[static_cast<std::size_t>(zeile)])]; }
    // What a cell shows as text ("—" for an empty amount).
    QString text(int zeile, int spalte) const;

private:
    std::vector<Reihe> reihen_;
    std::vector<int> gezeigt_;
};

class DepotAnsicht : public QWidget {
    Q_OBJECT
public:
    // One transaction, from one data row of the file.
    struct Zeile {
        std::int64_t id = 0;
        std::string nummer;
        std::optional<Tag> datum;
        std::string art;
        std::string status;
        std::string instrument;
        std::string produkt;
        Dezimal steuern;
        Dezimal gebuehren;
        Dezimal erloes;
        std::string mengeText;
        std::string preisText;
    };
    struct Zahlen {
        Dezimal verkauf, bar, dividenden, steuern, gebuehren;
    };

    // --- pure parts ------------------------------------------------------------------
    static QString anzeigeName(std::string_view dateiname);
    // The cell under the first header cell equal to `name` (case, blanks and accents count).
    static std::string zelle(const Tabelle& t, const ::Zeile& reihe, std::string_view name);
    static std::vector<Zeile> zeilen(const Tabelle& t);
    // The picked file, else the caller's, else the first; null for an empty list.
    static const DepotDatei* datei(const std::vector<DepotDatei>& depots, const std::optional<std::string>& gewaehlt,
                                   const std::optional<std::string>& dateiname);
    // Status empty or "Ausgeführt": the only rows that count.
    static bool ausgefuehrt(const Zeile& z);
    static std::vector<std::string> arten(const std::vector<Zeile>& zeilen);
    static Zahlen zahlen(const std::vector<Zeile>& zeilen);
    static std::optional<std::pair<Tag, Tag>> zeitraum(const std::vector<Zeile>& zeilen);
    // "05.03.2021"
    static QString tagText(const Tag& t);
    // min(28 × rows + 40, 900)
    static int tabellenHoehe(int zeilen);

    DepotAnsicht(AppModell& modell, std::optional<std::string> dateiname, QWidget* eltern = nullptr);

    // The file shown, or none.
    std::optional<std::string> gezeigteDatei() const { return gezeigt_; }
    void dateiWaehlen(const std::string& dateiname);
    // Inside the depots overview, whose picker is the one that chooses: no picker of its own.
    void ohneEigeneWahl();
    void artSetzen(const QString& art);
    void sucheSetzen(const QString& suche);

    // For tests and the walk.
    QComboBox* depotWahl() const { return depotWahl_; }
    QAction* depotWahlAktion() const { return depotWahlAktion_; }
    QComboBox* artWahl() const { return artWahl_; }
    QLineEdit* suchFeld() const { return suchFeld_; }
    QTableView* tabelle() const { return tabelle_; }
    DepotTabellenModell* tabellenModell() const { return tabModell_; }
    KeinInhalt* keinInhalt() const { return leer_; }
    QString kopfText() const;
    QString unterzeileText() const;
    QString zeilenText() const;
    QString hinweisText() const;
    // Title, value and colour of the five figures.
    struct Kennzahl {
        QString titel, wert;
        QColor farbe;
    };
    std::vector<Kennzahl> kennzahlen() const { return kennzahlen_; }

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void neuAufbauen();
    void filtern();
    // What the header and the shown cells of each column need.
    std::vector<int> spaltenBedarf() const;
    // Widths for the table's width: figures whole, names shrink first.
    void spaltenVerteilen();

    AppModell& modell_;
    std::optional<std::string> dateiname_;
    std::optional<std::string> gewaehlt_;
    QString art_;
    QString suche_;
    std::optional<std::string> gezeigt_;

    QStackedLayout* stapel_ = nullptr;
    KeinInhalt* leer_ = nullptr;
    QWidget* seite_ = nullptr;
    QLabel* name_ = nullptr;
    QLabel* unterzeile_ = nullptr;
    QWidget* kennzahlenReihe_ = nullptr;
    QComboBox* artWahl_ = nullptr;
    QLineEdit* suchFeld_ = nullptr;
    QLabel* anzahl_ = nullptr;
    QTableView* tabelle_ = nullptr;
    DepotTabellenModell* tabModell_ = nullptr;
    QLabel* hinweis_ = nullptr;
    QComboBox* depotWahl_ = nullptr;
    QAction* depotWahlAktion_ = nullptr;
    bool ohneWahl_ = false;
    std::vector<Kennzahl> kennzahlen_;
    std::vector<int> bedarf_;
    bool baut_ = false;
};
