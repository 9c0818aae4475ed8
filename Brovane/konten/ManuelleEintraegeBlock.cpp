/*
 * Shows an account's hand-entered rows, last row of the file at the top, and lets the user add or
 * delete one. Everything visible is derived from konto_ and offen_ in aufbauen(), which runs after
 * each change of either. Writes go to the model, and the block does not touch its own list then:
 * kontenChanged makes it fetch the account anew by file name and rebuild. Row numbers index
 * konto_.buchungen, so they belong to the account currently held.
 */
#include "Brovane/konten/ManuelleEintraegeBlock.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>

#include "Brovane/ansicht/Symbole.h"
#include "Brovane/ansicht/Text.h"
#include "Brovane/ansicht/Tooltip.h"
#include "Brovane/konten/AppModell.h"
#include "Brovane/konten/ManuellesFormular.h"
#include "core/konten/ManuelleZeilen.h"

namespace {

// A plain panel with a rounded, tinted background.
class Flaeche : public QWidget {
public:
    Flaeche(QColor farbe, int radius, QWidget* eltern) : QWidget(eltern), farbe_(farbe), radius_(radius) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(farbe_);
        p.drawRoundedRect(rect(), radius_, radius_);
    }

private:
    QColor farbe_;
    int radius_;
};

// A missing date shows as a dash. Day and month are padded to two digits, so day 5, month 3, year
// 2024 gives "05.03.2024".
QString tagText(const std::optional<Tag>& t) {
    if (!t) return QStringLiteral("—");
    char b[48];
    std::snprintf(b, sizeof b, "%02lld.%02lld.%lld", static_cast<long long>(t->tag), static_cast<long long>(t->monat),
                  static_cast<long long>(t->jahr));
    return QString::fromLatin1(b);
}

}  // namespace

// An empty nachfrage is replaced by the standard question. An empty heute is kept as it is and
// handed to the form, which then takes the day from the system clock.
ManuelleEintraegeBlock::ManuelleEintraegeBlock(AppModell& modell, QUndoStack* undo, Konto konto,
                                               KontenAnzeige::Nachfrage nachfrage, std::function<Tag()> heute,
                                               QWidget* eltern)
    : QWidget(eltern), modell_(modell), undo_(undo), konto_(std::move(konto)),
      nachfrage_(nachfrage ? std::move(nachfrage) : KontenAnzeige::standardNachfrage()), heute_(std::move(heute)) {
    setObjectName("ManuelleEintraegeBlock");
    auto* l = new QVBoxLayout(this);
    l->setSpacing(8);
    auto* kopf = new QHBoxLayout;
    QLabel* titel = KontenAnzeige::klartext(QStringLiteral("Eigene Einträge"), this);
    QFont f = titel->font();
    f.setBold(true);
    titel->setFont(f);
    kopf->addWidget(titel);
    anzahl_ = KontenAnzeige::klartext({}, this);
    anzahl_->setObjectName("Anzahl");
    QPalette p = anzahl_->palette();
    p.setColor(QPalette::WindowText, KontenAnzeige::sekundaer(this));
    anzahl_->setPalette(p);
    kopf->addWidget(anzahl_);
    kopf->addStretch(1);
    knopf_ = new QPushButton(this);
    knopf_->setToolTip(
        QStringLiteral("Eine neue Zeile von Hand eintragen, zum Beispiel einen neuen Stand aus einem Brief"));
    connect(knopf_, &QPushButton::clicked, this, &ManuelleEintraegeBlock::umschalten);
    kopf->addWidget(knopf_);
    l->addLayout(kopf);

    QColor grau = palette().color(QPalette::Window).darker(112);
    grau.setAlphaF(0.4f);
    formularRahmen_ = new Flaeche(grau, 8, this);
    auto* fl = new QVBoxLayout(formularRahmen_);
    fl->setContentsMargins(12, 12, 12, 12);
    formularRahmen_->hide();
    l->addWidget(formularRahmen_);

    leer_ = KontenAnzeige::klartext(
        QStringLiteral("Noch keine eigenen Zeilen. Mit „Zeile hinzufügen“ trägst du neue Werte von Hand ein; sie "
                       "erscheinen hier gelb hervorgehoben."),
        this);
    leer_->setWordWrap(true);
    QFont klein = leer_->font();
    klein.setPointSizeF(klein.pointSizeF() * 0.85);
    leer_->setFont(klein);
    // p still holds the secondary text colour set up for the counter above.
    leer_->setPalette(p);
    l->addWidget(leer_);
    liste_ = new QVBoxLayout;
    liste_->setSpacing(4);
    l->addLayout(liste_);
    // Extra height stays below the rows.
    l->addStretch(1);
    // After a write the model reloads; the block shows the account as it is then.
    connect(&modell_, &AppModell::kontenChanged, this, [this] {
        // If the model no longer finds an account under this file name, the block keeps showing
        // the one it has.
        if (auto k = modell_.konto(konto_.dateiname)) kontoSetzen(std::move(*k));
    });
    aufbauen();
}

// With the same file name an open form survives together with what was typed, and aufbauen() only
// gives it the new account. A different file name discards the form, since its kinds of entry were
// chosen for the old account's type.
void ManuelleEintraegeBlock::kontoSetzen(Konto konto) {
    if (konto.dateiname != konto_.dateiname) {
        // Another account: the form closes and a pending question is dropped.
        offen_ = false;
        if (formular_) {
            // Hidden at once, because deleteLater() only takes effect once control is back in the
            // event loop. Clearing the pointer makes aufbauen() build a new form the next time.
            formular_->hide();
            formular_->deleteLater();
            formular_ = nullptr;
        }
    }
    konto_ = std::move(konto);
    aufbauen();
}

void ManuelleEintraegeBlock::umschalten() {
    offen_ = !offen_;
    aufbauen();
}

// The form is created, reused or dropped to match offen_, while the rows are thrown away and built
// again on each call.
void ManuelleEintraegeBlock::aufbauen() {
    knopf_->setText(offen_ ? QStringLiteral("Schließen") : QStringLiteral("Zeile hinzufügen"));
    knopf_->setIcon(Symbole::icon(offen_ ? "minus" : "plus"));
    const auto typ = manuellerKontoTypAusDateiname(konto_);
    // Both are needed: without a type for this account there is no set of entry kinds to offer, so
    // the form is dropped as if closed.
    if (offen_ && typ) {
        if (formular_) {
            formular_->kontoSetzen(konto_);
        } else {
            // The callback serves both cancelling and a successful save. It runs from within the
            // form's own code, which is why the form is removed below with deleteLater() and not
            // deleted on the spot.
            formular_ = new ManuellesFormular(modell_, undo_, konto_, *typ, [this] {
                offen_ = false;
                aufbauen();
            }, heute_, formularRahmen_);
            formularRahmen_->layout()->addWidget(formular_);
        }
        formularRahmen_->show();
    } else {
        if (formular_) {
            formular_->hide();
            formular_->deleteLater();
            formular_ = nullptr;
        }
        formularRahmen_->hide();
    }

    zeilen_ = ManuelleZeilen::manuelleZeilen(konto_);
    // Indices 2, 5, 9 are shown as 9, 5, 2; the numbers themselves remain positions in buchungen.
    std::reverse(zeilen_.begin(), zeilen_.end());
    anzahl_->setText(QString::number(zeilen_.size()));
    leer_->setVisible(zeilen_.empty());
    // The click that leads here can come from a button inside one of these rows, so they are
    // hidden now and destroyed later.
    for (QWidget* w : zeilenWidgets_) {
        w->hide();
        w->deleteLater();
    }
    zeilenWidgets_.clear();
    for (std::int64_t index : zeilen_) {
        // An index outside buchungen is passed over: with 10 bookings only 0 to 9 get a row.
        if (index < 0 || static_cast<std::size_t>(index) >= konto_.buchungen.size()) continue;
        const Buchung& b = konto_.buchungen[static_cast<std::size_t>(index)];
        auto* w = new Flaeche(KontenAnzeige::gelb(0.22), 6, this);
        w->setObjectName("Zeile");
        // Maximum caps the row at its preferred height; otherwise the rows could share the surplus
        // height.
        w->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
        auto* h = new QHBoxLayout(w);
        h->setContentsMargins(10, 6, 10, 6);
        h->setSpacing(10);
        auto* hand = new QLabel(w);
        hand->setPixmap(KontenAnzeige::getoent("hand.point.up.left.fill", KontenAnzeige::orange()).pixmap(16, 16));
        h->addWidget(hand, 0, Qt::AlignTop);
        QLabel* datum = KontenAnzeige::klartext(tagText(b.datum), w);
        datum->setFixedWidth(84);
        h->addWidget(datum, 0, Qt::AlignTop);
        QLabel* art = KontenAnzeige::klartext(qt(b.art()), w);
        art->setFixedWidth(110);
        h->addWidget(art, 0, Qt::AlignTop);
        QLabel* text = KontenAnzeige::klartext(qt(b.beschreibung()), w);
        text->setWordWrap(true);
        // Room for two lines of text: with a line spacing of 16 this is 34 pixels. The tooltip
        // carries the full description for texts that need more.
        text->setMaximumHeight(text->fontMetrics().lineSpacing() * 2 + 2);
        text->setToolTip(tooltipText(qt(b.beschreibung())));
        h->addWidget(text, 1, Qt::AlignTop);
        QLabel* betrag = KontenAnzeige::klartext(KontenAnzeige::euro(b.betrag), w);
        h->addWidget(betrag, 0, Qt::AlignTop);
        auto* weg = new QToolButton(w);
        weg->setObjectName("Loeschen");
        weg->setIcon(KontenAnzeige::minusKreis(false, KontenAnzeige::rot()));
        weg->setAccessibleName(QStringLiteral("Löschen"));
        weg->setToolTip(QStringLiteral("Diese eigene Zeile löschen"));
        weg->setAutoRaise(true);
        // The index is captured by value and fits the konto_ these rows were built from. A new
        // account replaces the rows and with them these connections.
        connect(weg, &QToolButton::clicked, this, [this, index] { loeschenFragen(index); });
        h->addWidget(weg, 0, Qt::AlignTop);
        liste_->addWidget(w);
        zeilenWidgets_.push_back(w);
    }
}

// Only asks; the deletion happens in the callback, whenever the answer comes. The file name is
// copied now so that it can be compared with the account shown by then, and the QPointer covers a
// block destroyed while the question was open.
void ManuelleEintraegeBlock::loeschenFragen(std::int64_t index) {
    const std::string datei = konto_.dateiname;
    nachfrage_(this, QStringLiteral("Diese Zeile löschen?"),
               QStringLiteral("Nur die von Hand eingetragene Zeile verschwindet. Mit Strg+Z kommt sie zurück."),
               QStringLiteral("Löschen"), [self = QPointer<ManuelleEintraegeBlock>(this), index, datei](bool ja) {
                   // Answered for another account (the owner switched) changes nothing.
                   if (!self || !ja || self->konto_.dateiname != datei) return;
                   self->modell_.zeileLoeschen(self->konto_, index, self->undo_);
               });
}
