#pragma once
// The program's charts on Qt Charts: its colours, value axes labelled in the
// German form at computed ticks ("25.000 €", "1,5 Mio. €", years without
// grouping), hover values as tooltips and an accessible name that reads the
// figures. Views give their series; what a view needs beyond that it adds to
// chart() itself.
#include <QChartView>
#include <QColor>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

class QAbstractAxis;
class QCategoryAxis;

// How the numbers of an axis read.
enum class Achsenart {
    zahl,  // "25.000", "1,5 Mio.", "0,25"
    euro,  // "25.000 €", "1,5 Mio. €"
    jahr,  // "2026": whole numbers without grouping
    tag,   // days since 1 Jan 1970 as "3. Dez. 2026"
};

// Colour i of the program's chart colours (wraps around; negative counts as 0).
QColor diagrammFarbe(int index);

// The compact label of an axis value: points between thousands, at most two
// fraction digits without trailing zeros, from one million on "1,5 Mio.", from
// one billion "2 Mrd."; with the euro sign after a no-break space for euro.
QString achsenText(double wert, Achsenart art = Achsenart::zahl);
// A value as hover texts and the accessible name read it: euro with two places
// ("1.234,57 €"), numbers with up to two places, years and days as on the axis.
QString wertText(double wert, Achsenart art);
// Round ticks (1, 2 or 5 × 10^k apart) from at most min to at least max, at
// most about `hoechstens` + 1 of them; zero is among them when the range spans it.
std::vector<double> achsenTicks(double min, double max, int hoechstens = 5);

// One series: its name, its values, and for lines and points their x values
// (empty: 0, 1, 2, …). For bars the values go with the categories in order.
struct DiagrammReihe {
    QString name;
    std::vector<double> werte;
    std::vector<double> x;
    std::optional<QColor> farbe;
};

class Diagramm : public QChartView {
    Q_OBJECT
public:
    enum class Art { linie, balken, gestapelt, punkte, ring };

    explicit Diagramm(QWidget* eltern = nullptr);

    // The title is the start of the accessible name (the chart shows none of its own).
    void titelSetzen(const QString& titel);
    void wertachseSetzen(Achsenart art);
    void xAchseSetzen(Achsenart art);
    // Replaces what the chart shows. Bars label x with `kategorien`; a ring
    // takes the first series, one slice per category. Non-finite values are left out.
    void setzen(Art art, std::vector<DiagrammReihe> reihen, const QStringList& kategorien = {});
    // A line over what the chart shows (over bars at the categories' places, x empty); the
    // value axis grows to hold it. `legende` false keeps it out of the legend.
    void linieDazu(DiagrammReihe reihe, bool legende = true);

    Art art() const { return art_; }
    // The labels of the value axis, bottom to top (empty for a ring).
    QStringList wertachsenTexte() const;
    QStringList xAchsenTexte() const;
    // What the last hover showed ("" after leaving).
    QString hoverText() const { return hoverText_; }
    // The accessible name: title, then each series with its figures.
    QString zusammenfassung() const;

private:
    void hover(const QString& text);
    QCategoryAxis* zahlenAchse(double min, double max, Achsenart art, bool innen = false);
    QString kategorie(int i) const;

    Art art_ = Art::linie;
    Achsenart wertArt_ = Achsenart::euro;
    Achsenart xArt_ = Achsenart::zahl;
    QString titel_;
    std::vector<DiagrammReihe> reihen_;
    QStringList kategorien_;
    QString hoverText_;
    QAbstractAxis* wertachse_ = nullptr;
    QAbstractAxis* xAchse_ = nullptr;
    double wertMin_ = 0;
    double wertMax_ = 1;
};
