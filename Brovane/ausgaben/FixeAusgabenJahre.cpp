/*
 * Lays the recognised fixed costs out as a grid with a column per year, a row per kind and item,
 * and a last column for the change between the two newest years. A change in the accounts model or
 * in the tax filter discards the content and runs aufbauen again, which picks the years first
 * because the header and the rows are made to their number. The filter lives in nurSteuerlich_,
 * and the toolbar action is kept in step with it.
 */
#include "Brovane/ausgaben/FixeAusgabenJahre.h"

#include <QAction>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

#include "Brovane/ansicht/AnsichtLeiste.h"
#include "Brovane/ansicht/Anzeigetext.h"
#include "Brovane/ansicht/KeinInhalt.h"
#include "Brovane/ansicht/Text.h"
#include "Brovane/ausgaben/AusgabenStil.h"
#include "Brovane/ausgaben/FixGruppen.h"
#include "Brovane/konten/AppModell.h"

FixeAusgabenJahre::FixeAusgabenJahre(AppModell& modell, QWidget* eltern) : QWidget(eltern), app_(modell) {
    setObjectName("FixeAusgabenJahre");
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    // Has to exist before the first aufbauen, which sets its visibility.
    schalter_ = new QAction(QStringLiteral("Nur steuerlich"), this);
    schalter_->setCheckable(true);
    schalter_->setToolTip(QStringLiteral("Nur Arten mit dem Haken \u201eSteuerlich\u201c"));
    connect(schalter_, &QAction::toggled, this, &FixeAusgabenJahre::nurSteuerlichSetzen);
    Leiste::hinzufuegen(this, schalter_, Leiste::Platz::standard);
    connect(&app_, &AppModell::fixChanged, this, &FixeAusgabenJahre::aufbauen);
    aufbauen();
}

// Serves both the action's toggled signal and direct callers; the early return avoids a needless
// rebuild.
void FixeAusgabenJahre::nurSteuerlichSetzen(bool an) {
    if (an == nurSteuerlich_) return;
    nurSteuerlich_ = an;
    // Without the blocker, setChecked could emit toggled and enter this method again.
    const QSignalBlocker b(schalter_);
    schalter_->setChecked(an);
    aufbauen();
}

void FixeAusgabenJahre::aufbauen() {
    delete inhalt_;
    inhalt_ = nullptr;
    modell_ = nullptr;
    raster_ = nullptr;
    jahre_.clear();
    const auto& fix = app_.fix();
    schalter_->setVisible(fix.has_value());
    if (!fix) {
        inhalt_ = new KeinInhalt(QStringLiteral("Keine Daten"), "tray");
        layout()->addWidget(inhalt_);
        Leiste::titelSetzen(this, {});
        Leiste::geaendert(this);
        return;
    }
    using namespace AusgabenStil;
    // Walks from the newest year back and stops at eight, so with ten years the two oldest are
    // dropped; the reverse then restores oldest first.
    for (auto it = fix->jahre.rbegin(); it != fix->jahre.rend() && jahre_.size() < 8; ++it) jahre_.push_back(it->first);
    std::reverse(jahre_.begin(), jahre_.end());

    // Gives one sum per shown year, with the items looked up by name. A year or name without an
    // entry counts as 0 rather than being skipped, which keeps each value under its own column.
    auto werte = [&](const std::vector<const FixPosten*>& posten) {
        std::vector<Dezimal> w;
        for (std::int64_t j : jahre_) {
            Dezimal s;
            const auto jahr = fix->jahre.find(j);
            for (const FixPosten* p : posten) {
                if (jahr == fix->jahre.end()) break;
                const auto it = jahr->second.find(p->name);
                if (it != jahr->second.end()) s += it->second;
            }
            w.push_back(s);
        }
        return w;
    };
    modell_ = new QStandardItemModel(this);
    QStringList kopf{QString()};
    for (std::int64_t j : jahre_) kopf << QString::number(j + 10000);
    kopf << QStringLiteral("Ver\u00e4nderung");
    modell_->setHorizontalHeaderLabels(kopf);
    for (int s = 1; s < kopf.size(); ++s) modell_->horizontalHeaderItem(s)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);

    // Appends the title, the year cells and the change cell as one row. A zero sum leaves its cell
    // blank; a positive difference shows red, a negative one green.
    auto reihe = [&](const QString& titel, const std::vector<Dezimal>& w, const QColor& farbe, QFont::Weight gewicht) {
        QList<QStandardItem*> r{zelle(titel, true, farbe)};
        for (const Dezimal& d : w) r << zelle(d == Dezimal() ? QString() : euroGanzText(d), false, farbe);
        const auto a = FixRechnung::aenderung(w);
        r << zelle(a ? a->text : QString(), false,
                   !a ? QColor() : a->vorzeichen > 0 ? rot() : a->vorzeichen < 0 ? gruen() : sekundaer());
        for (auto* i : r) {
            QFont f = i->font();
            f.setWeight(gewicht);
            i->setFont(f);
        }
        modell_->appendRow(r);
    };

    std::vector<FixPosten> gewaehlt;
    for (const auto& p : fix->posten)
        if (!nurSteuerlich_ || p.steuerlich) gewaehlt.push_back(p);
    std::vector<const FixPosten*> alle;
    for (const auto& [art, posten] : postenNachArt(gewaehlt)) {
        std::vector<const FixPosten*> zeiger;
        // The pointers refer to the grouped copies, which live until the loop over the kinds ends.
        for (const auto& p : posten) zeiger.push_back(&p);
        reihe(qt(art), werte(zeiger), {}, QFont::DemiBold);
        for (const auto* p : zeiger) reihe(QStringLiteral("   ") + qt(p->name), werte({p}), sekundaer(), QFont::Normal);
    }
    // Taken only now that gewaehlt has stopped growing, because a push_back could move the items
    // the pointers refer to.
    for (const auto& p : gewaehlt) alle.push_back(&p);
    reihe(nurSteuerlich_ ? QStringLiteral("Summe (steuerlich)") : QStringLiteral("Summe"), werte(alle), {}, QFont::Bold);
    // With the filter on, the sum above already is the tax-relevant share.
    if (!nurSteuerlich_) {
        std::vector<const FixPosten*> steuer;
        for (const auto& p : fix->posten)
            if (p.steuerlich) steuer.push_back(&p);
        reihe(QStringLiteral("davon steuerlich"), werte(steuer), sekundaer(), QFont::Normal);
    }

    raster_ = tabelle(modell_);
    raster_->setObjectName("FixeAusgabenJahreRaster");
    for (int s = 1; s <= static_cast<int>(jahre_.size()); ++s) raster_->setColumnWidth(s, std::max(80, raster_->columnWidth(s)));
    auto* rahmen = new QWidget;
    auto* rl = new QVBoxLayout(rahmen);
    rl->setContentsMargins(20, 20, 20, 20);
    rl->addWidget(raster_);
    // The frame is the parent of the grid, so deleting inhalt_ on the next rebuild takes raster_
    // with it.
    inhalt_ = rahmen;
    layout()->addWidget(rahmen);
    Leiste::titelSetzen(this, QStringLiteral("Fixe Ausgaben"), QStringLiteral("\u00dcber die Jahre"));
    Leiste::geaendert(this);
}
