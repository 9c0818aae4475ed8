#pragma once
// The category plan: the category tree with the open tasks as one outline, read
// formatted ("Ansicht") or edited as Markdown ("Bearbeiten"); an edited text is
// checked against the store, summarised, and applied after confirmation.
#include <QAbstractListModel>
#include <QWidget>
#include <optional>
#include <string>
#include <vector>

#include "Brovane/ansicht/Meldung.h"
#include "core/aufgaben/KategoriePlan.h"

class QLabel;
class QListView;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;
class SegmentAuswahl;
class TilomaDaten;

// The formatted plan's rows: headings and task rows, built afresh from the store.
class PlanModell : public QAbstractListModel {
    Q_OBJECT
public:
    struct Zeile {
        bool kopf = false;
        int ebene = 0;  // heading: levels of the path; task: the indent in levels
        QString text;
        QString datum;
        std::string id;
    };
    enum Rolle { kopfRolle = Qt::UserRole + 1, ebeneRolle, datumRolle, idRolle };

    using QAbstractListModel::QAbstractListModel;
    int rowCount(const QModelIndex& p = {}) const override;
    QVariant data(const QModelIndex& i, int rolle) const override;
    void setzen(std::vector<Zeile> zeilen);
    const std::vector<Zeile>& zeilen() const { return zeilen_; }

private:
    std::vector<Zeile> zeilen_;
};

class KategoriePlanAnsicht : public QWidget {
    Q_OBJECT
public:
    // An empty melder shows window-modal message boxes.
    explicit KategoriePlanAnsicht(TilomaDaten& daten, Melder melder = {}, QWidget* eltern = nullptr);

    bool bearbeiten() const { return bearbeiten_; }
    void bearbeitenSetzen(bool an);
    QString text() const;
    void textSetzen(const QString& text);
    const std::optional<KategoriePlan::Ergebnis>& ergebnis() const { return ergebnis_; }
    const std::optional<QString>& hinweis() const { return hinweis_; }

    void zuruecksetzen();
    void pruefen();
    void uebernehmen();
    void verwerfen();
    // The confirmation's message for the pending result.
    QString zusammenfassung() const;
    // The rows of the formatted plan as shown.
    std::vector<PlanModell::Zeile> planZeilen() const;
    // Ticks the task of the row done.
    void erledigen(const std::string& id);

    SegmentAuswahl* modus() const { return modus_; }
    QListView* plan() const { return plan_; }
    PlanModell* planModell() const { return modell_; }
    QPlainTextEdit* editor() const { return editor_; }
    QLabel* hinweisText() const { return hinweisText_; }
    QPushButton* zuruecksetzenKnopf() const { return zuruecksetzenKnopf_; }
    QPushButton* uebernehmenKnopf() const { return uebernehmenKnopf_; }

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    // Writes the tree once the tasks are written, and says so in the bar.
    void baumUebernehmen(const KategoriePlan::Ergebnis& e);
    KategoriePlan::Pfade allePfade() const;
    void textBauen();
    void planNeu();
    void hinweisZeigen();
    void titelNeu();

    TilomaDaten& daten_;
    Melder melder_;
    bool bearbeiten_ = false;
    std::optional<KategoriePlan::Ergebnis> ergebnis_;
    std::optional<QString> hinweis_;

    SegmentAuswahl* modus_;
    QStackedWidget* stapel_;
    QListView* plan_;
    PlanModell* modell_;
    QPlainTextEdit* editor_;
    QLabel* hinweisText_;
    QPushButton* zuruecksetzenKnopf_;
    QPushButton* uebernehmenKnopf_;
};
