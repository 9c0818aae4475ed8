/*
 * Builds the page once in the constructor and afterwards only refreshes it from two sources: the
 * data object and the view's own state of shown year, started selection and draft. The month grids
 * share the one struct kasten_, so a change to it shows only after they are told to repaint.
 * Signals of the data object and the user's actions lead to the same refresh methods, split into
 * head, summary, list and grids. Each change of draft goes through entwurfSetzen, which creates,
 * keeps or removes the form, and a change of year goes through jahrSetzen, which first saves a
 * typed quota.
 */
#include "Brovane/urlaub/UrlaubAnsicht.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>
#include <QPointer>
#include <algorithm>
#include <cstdio>

#include "Brovane/ansicht/AnsichtLeiste.h"
#include "Brovane/ansicht/Anzeigetext.h"
#include "Brovane/ansicht/Symbole.h"
#include "Brovane/ansicht/Text.h"
#include "Brovane/ansicht/Zahlfeld.h"
#include "Brovane/speicher/TilomaDaten.h"
#include "Brovane/urlaub/UrlaubFormular.h"
#include "Brovane/urlaub/UrlaubZeile.h"
#include "Brovane/urlaub/ZahlStepper.h"
#include "core/haushalt/UrlaubRechnung.h"

namespace {

// QLabel otherwise guesses the format from the content, so a text from the data that looks like
// markup would be rendered as such.
QLabel* klartext(const QString& text = {}) {
    auto* l = new QLabel(text);
    l->setTextFormat(Qt::PlainText);
    return l;
}

QLabel* sekundaer(const QString& text = {}, double groesse = 1.0) {
    auto* l = klartext(text);
    // A palette role instead of a fixed colour lets the label follow a change of palette.
    l->setForegroundRole(QPalette::PlaceholderText);
    if (groesse != 1.0) {
        QFont f = l->font();
        f.setPointSizeF(f.pointSizeF() * groesse);
        l->setFont(f);
    }
    return l;
}

QLabel* gross(double faktor, bool fett) {
    auto* l = klartext();
    QFont f = l->font();
    f.setPointSizeF(f.pointSizeF() * faktor);
    f.setBold(fett);
    l->setFont(f);
    return l;
}

// A vertical stack of a title, a value and a caption.
QWidget* kennzahl(const QString& titel, QLabel*& wert, QLabel*& text) {
    auto* w = new QWidget;
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(2);
    l->addWidget(sekundaer(titel));
    // The two labels go back through the reference parameters, because summeNeu rewrites them
    // later; the title needs no handle.
    wert = gross(1.5, true);
    l->addWidget(wert);
    text = sekundaer({}, 0.85);
    l->addWidget(text);
    l->addStretch(1);
    return w;
}

// A capsule as the legend draws it, filled or outlined: no packaged font has "⬬" and "⬭".
QPixmap kapsel(const QFont& schrift, const QColor& farbe, bool gefuellt) {
    // Three fifths of the ascent, but at least 6: an ascent of 20 gives a capsule of 24 by 12, an
    // ascent of 8 would give 4 and is raised to 6.
    const int h = std::max(6, QFontMetrics(schrift).ascent() * 3 / 5);
    const QSize groesse(h * 2, h);
    const qreal dpr = 2.0;
    // Twice as many pixels as the logical size, with the ratio set to match: the painting below
    // still uses logical coordinates and the result stays sharp on dense screens.
    QPixmap bild(groesse * dpr);
    bild.setDevicePixelRatio(dpr);
    bild.fill(Qt::transparent);
    QPainter p(&bild);
    p.setRenderHint(QPainter::Antialiasing);
    // The inset is half the pen width of 1.5, so the outline lies fully inside the pixmap and is
    // not cut at its edges.
    const QRectF r = QRectF(QPointF(0, 0), QSizeF(groesse)).adjusted(0.75, 0.75, -0.75, -0.75);
    p.setPen(gefuellt ? Qt::NoPen : QPen(farbe, 1.5));
    p.setBrush(gefuellt ? QBrush(farbe) : Qt::NoBrush);
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    return bild;
}

// Without kapselGefuellt the sign is drawn as text; true replaces it by a filled capsule, false by
// an outlined one. An empty farbe means the palette's placeholder colour.
QWidget* legendenEintrag(const QString& zeichen, const QString& text, const QString& farbe,
                         std::optional<bool> kapselGefuellt = std::nullopt) {
    auto* w = new QWidget;
    auto* l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(4);
    auto* z = klartext(zeichen);
    auto* t = klartext(text);
    if (kapselGefuellt) {
        // The loop below shrinks the labels only afterwards, so the capsule is measured with a
        // copy of the font already reduced by the same factor.
        QFont f = z->font();
        f.setPointSizeF(f.pointSizeF() * 0.85);
        const QColor c = farbe.isEmpty() ? z->palette().color(QPalette::PlaceholderText) : QColor::fromString(farbe);
        z->setPixmap(kapsel(f, c, *kapselGefuellt));
        // A pixmap carries no text, so a screen reader needs this name.
        z->setAccessibleName(*kapselGefuellt ? QStringLiteral("gefüllte Kapsel") : QStringLiteral("Kapsel"));
    }
    for (QLabel* x : {z, t}) {
        QFont f = x->font();
        f.setPointSizeF(f.pointSizeF() * 0.85);
        x->setFont(f);
        if (!farbe.isEmpty())
            x->setStyleSheet(QStringLiteral("color: %1;").arg(farbe));
        else
            x->setForegroundRole(QPalette::PlaceholderText);
    }
    l->addWidget(z);
    l->addWidget(t);
    return w;
}

}  // namespace

UrlaubAnsicht::UrlaubAnsicht(TilomaDaten& daten, UrlaubUmgebung umgebung, QWidget* eltern)
    : QWidget(eltern), daten_(daten), umgebung_(std::move(umgebung)) {
    setObjectName(QStringLiteral("UrlaubAnsicht"));
    // Set first: kasten_, the head and the later refreshes all read the year from here.
    jahr_ = heute().jahr;
    kasten_.jahr = jahr_;

    auto* aussen = new QVBoxLayout(this);
    aussen->setContentsMargins(0, 0, 0, 0);
    split_ = new QSplitter(Qt::Horizontal);
    split_->setChildrenCollapsible(false);
    aussen->addWidget(split_);

    rollen_ = new QScrollArea;
    rollen_->setWidgetResizable(true);
    rollen_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    rollen_->setFrameShape(QFrame::NoFrame);
    auto* seite = new QWidget;
    auto* seiteL = new QHBoxLayout(seite);
    seiteL->setContentsMargins(12, 12, 12, 12);
    auto* spalte = new QWidget;
    // The column grows up to 1500 pixels; in a wider window the stretches on both sides take the
    // remaining room.
    spalte->setMaximumWidth(1500);
    seiteL->addStretch(0);
    seiteL->addWidget(spalte, 1);
    seiteL->addStretch(0);
    auto* stapel = new QVBoxLayout(spalte);
    stapel->setContentsMargins(0, 0, 0, 0);
    stapel->setSpacing(14);

    // Year bar.
    auto* leiste = new QHBoxLayout;
    leiste->setSpacing(16);
    auto pfeil = [](const char* symbol, const QString& name) {
        auto* k = new QToolButton;
        k->setIcon(Symbole::icon(symbol));
        k->setAutoRaise(true);
        k->setAccessibleName(name);
        k->setToolTip(name);
        k->setObjectName(name);
        return k;
    };
    auto* zurueck = pfeil("chevron.left", QStringLiteral("Vorheriges Jahr"));
    auto* vor = pfeil("chevron.right", QStringLiteral("Nächstes Jahr"));
    jahrText_ = gross(2.0, true);
    jahrText_->setContentsMargins(12, 0, 12, 0);
    leiste->addWidget(zurueck);
    leiste->addWidget(jahrText_);
    leiste->addWidget(vor);
    leiste->addStretch(1);
    banner_ = new QWidget;
    auto* bannerL = new QHBoxLayout(banner_);
    bannerL->setContentsMargins(0, 0, 0, 0);
    bannerL->setSpacing(6);
    bannerText_ = sekundaer();
    auto* abbrechen = new QPushButton(QStringLiteral("Abbrechen"));
    abbrechen->setFlat(true);
    bannerL->addWidget(bannerText_);
    bannerL->addWidget(abbrechen);
    leiste->addWidget(banner_);
    stapel->addLayout(leiste);
    connect(zurueck, &QToolButton::clicked, this, &UrlaubAnsicht::jahrZurueck);
    connect(vor, &QToolButton::clicked, this, &UrlaubAnsicht::jahrVor);
    connect(abbrechen, &QPushButton::clicked, this, &UrlaubAnsicht::anfangAbbrechen);

    // Summary.
    auto* summe = new QHBoxLayout;
    summe->setSpacing(36);
    auto* kontingent = new QWidget;
    auto* kontL = new QVBoxLayout(kontingent);
    kontL->setContentsMargins(0, 0, 0, 0);
    kontL->setSpacing(2);
    kontingentTitel_ = sekundaer();
    kontL->addWidget(kontingentTitel_);
    auto* feldZeile = new QHBoxLayout;
    feldZeile->setSpacing(6);
    // Whole days of one year, beyond the stepper's range too.
    Zahlregel tage;
    tage.stellen = 0;
    tage.rest = Zahlregel::Rest::ablehnen;
    tage.bereich = Zahlregel::Bereich::nichtNegativ;
    tage.hoechstens = Dezimal(366);
    kontingentFeld_ = new Zahlfeld(nullptr, tage);
    kontingentFeld_->setObjectName(QStringLiteral("Kontingent"));
    kontingentFeld_->setPlaceholderText(QStringLiteral("Tage"));
    kontingentFeld_->setFixedWidth(60);
    kontingentFeld_->setAlignment(Qt::AlignRight);
    kontingentStepper_ = new ZahlStepper(0, 100);
    feldZeile->addWidget(kontingentFeld_);
    feldZeile->addWidget(kontingentStepper_);
    feldZeile->addWidget(sekundaer(QStringLiteral("Tage")));
    feldZeile->addStretch(1);
    kontL->addLayout(feldZeile);
    kontingentHinweis_ = sekundaer({}, 0.85);
    kontL->addWidget(kontingentHinweis_);
    summe->addWidget(kontingent, 0, Qt::AlignTop);
    summe->addWidget(kennzahl(QStringLiteral("Verteilt"), verteiltWert_, verteiltText_), 0, Qt::AlignTop);
    summe->addWidget(kennzahl(QStringLiteral("Noch frei"), freiWert_, freiText_), 0, Qt::AlignTop);
    summe->addStretch(1);
    stapel->addLayout(summe);
    // The field writes when its editing ends; a text it refuses stays marked and writes nothing.
    connect(kontingentFeld_, &QLineEdit::editingFinished, this, [this] {
        // The summary is refreshed even if nothing was written, so an emptied field shows the
        // stored quota again once it has lost the focus.
        kontingentUebernehmen();
        summeNeu();
    });
    connect(kontingentStepper_, &ZahlStepper::geaendert, this, &UrlaubAnsicht::kontingentSetzen);

    // Month grids.
    auto* gitter = new QGridLayout;
    gitter->setSpacing(14);
    for (int m = 1; m <= 12; ++m) {
        auto* k = new UrlaubMonatsKasten(m, kasten_, [this](const Tag& t) { tagKlicken(t); });
        // Months count from 1, the array from 0. Four grids make a row: June, m = 6, sits at index
        // 5 in row 1, column 1.
        kaesten_[static_cast<std::size_t>(m - 1)] = k;
        gitter->addWidget(k, (m - 1) / 4, (m - 1) % 4, Qt::AlignTop);
    }
    for (int c = 0; c < 4; ++c) gitter->setColumnStretch(c, 1);
    stapel->addLayout(gitter);

    // Legend.
    auto* legende = new QHBoxLayout;
    legende->setSpacing(16);
    legende->addWidget(legendenEintrag(QStringLiteral("●"), QStringLiteral("Feiertag"), QStringLiteral("rgb(255,59,48)")));
    legende->addWidget(legendenEintrag(QStringLiteral("■"), QStringLiteral("Schulferien"), QStringLiteral("rgb(52,199,89)")));
    legende->addWidget(legendenEintrag({}, QStringLiteral("Urlaub"), QStringLiteral("#30b0c7"), true));
    legende->addWidget(legendenEintrag({}, QStringLiteral("zählt nicht (Wochenende, Feiertag, 24. und 31.12.)"), {}, false));
    legende->addStretch(1);
    stapel->addLayout(legende);
    // A failed holiday load can say much: it wraps below the legend instead of widening the page.
    fehlerText_ = sekundaer({}, 0.85);
    fehlerText_->setObjectName(QStringLiteral("FeiertageFehler"));
    fehlerText_->setWordWrap(true);
    fehlerText_->setAlignment(Qt::AlignRight | Qt::AlignTop);
    stapel->addWidget(fehlerText_);

    // List.
    auto* kopf = new QHBoxLayout;
    listenTitel_ = gross(1.1, true);
    listenAnzahl_ = sekundaer();
    kopf->addWidget(listenTitel_);
    kopf->addWidget(listenAnzahl_);
    kopf->addStretch(1);
    stapel->addLayout(kopf);
    leerText_ = sekundaer(QStringLiteral(
        "Noch kein Urlaub in diesem Jahr. Im Kalender Anfang und Ende anklicken oder oben auf „Neuer Urlaub“."));
    leerText_->setWordWrap(true);
    stapel->addWidget(leerText_);
    zeilenLayout_ = new QVBoxLayout;
    zeilenLayout_->setSpacing(8);
    stapel->addLayout(zeilenLayout_);
    stapel->addStretch(1);

    rollen_->setWidget(seite);
    split_->addWidget(rollen_);

    rechts_ = new QWidget;
    rechts_->setObjectName(QStringLiteral("UrlaubFormularSeite"));
    rechts_->setMinimumWidth(320);
    rechts_->setMaximumWidth(520);
    rechtsLayout_ = new QVBoxLayout(rechts_);
    rechtsLayout_->setContentsMargins(0, 0, 0, 0);
    split_->addWidget(rechts_);
    split_->setStretchFactor(0, 1);
    split_->setStretchFactor(1, 0);
    // The side stays hidden until entwurfSetzen has a form to put in it.
    rechts_->hide();

    // Toolbar.
    neuAktion_ = new QAction(Symbole::icon("plus"), QStringLiteral("Neuer Urlaub"), this);
    neuAktion_->setToolTip(QStringLiteral("Neuer Urlaub, oder im Kalender Anfang und Ende anklicken"));
    connect(neuAktion_, &QAction::triggered, this, &UrlaubAnsicht::neuerUrlaub);
    heuteAktion_ = new QAction(Symbole::icon("scope"), QStringLiteral("Heute"), this);
    heuteAktion_->setToolTip(QStringLiteral("Zu diesem Jahr springen"));
    connect(heuteAktion_, &QAction::triggered, this, &UrlaubAnsicht::heuteZeigen);
    auto* balken = new QProgressBar;
    // A range from 0 to 0 turns the bar into a busy indicator without a percentage.
    balken->setRange(0, 0);
    balken->setMaximumWidth(60);
    balken->setTextVisible(false);
    // The action that wraps the bar is kept because kopfNeu shows and hides the indicator through
    // it.
    laedtAktion_ = Leiste::hinzufuegen(this, balken, Leiste::Platz::primaer);
    Leiste::hinzufuegen(this, neuAktion_, Leiste::Platz::primaer);
    Leiste::hinzufuegen(this, heuteAktion_, Leiste::Platz::primaer);

    // A changed vacation or quota touches summary, list and grids, while newly loaded holidays
    // touch only the grids and the remaining signals only the head.
    connect(&daten_, &TilomaDaten::urlaubChanged, this, &UrlaubAnsicht::datenNeu);
    connect(&daten_, &TilomaDaten::feiertageSpeicherChanged, this, &UrlaubAnsicht::kaestenNeu);
    connect(&daten_, &TilomaDaten::feiertageLaedtChanged, this, &UrlaubAnsicht::kopfNeu);
    connect(&daten_, &TilomaDaten::feiertageFehlerChanged, this, &UrlaubAnsicht::kopfNeu);
    connect(&daten_, &TilomaDaten::bundeslandChanged, this, &UrlaubAnsicht::kopfNeu);

    // Comes last, since both refreshes write to labels, grids and actions that must exist by now.
    kopfNeu();
    datenNeu();
}

// Cuts the signals before the members go away, so none reaches a half-destroyed view. The data
// object must therefore outlive the view.
UrlaubAnsicht::~UrlaubAnsicht() { disconnect(&daten_, nullptr, this, nullptr); }

Tag UrlaubAnsicht::heute() const {
    return umgebung_.heute ? umgebung_.heute() : Tag::aus(std::chrono::system_clock::now());
}

void UrlaubAnsicht::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Holidays are requested at the first show, not in the constructor, so a view that is never
    // opened loads nothing. Until then jahrSetzen requests nothing either, and this call uses
    // whichever year is current.
    if (gezeigt_) return;
    gezeigt_ = true;
    feiertageAnfordern();
}

void UrlaubAnsicht::feiertageAnfordern() { daten_.feiertageLaden(jahr_); }

// --- state machine -------------------------------------------------------------------

void UrlaubAnsicht::tagKlicken(const Tag& t) {
    // The first click either opens the stored vacation that contains the day or starts a
    // selection. Stored vacations are looked up only here, so a second click inside one still ends
    // the range.
    if (!kasten_.anfang) {
        for (const auto& e : daten_.urlaub().eintraege)
            if (e.enthaelt(t)) return entwurfSetzen(UrlaubEntwurf::aus(e));
        kasten_.anfang = t;
        kopfNeu();
        for (auto* k : kaesten_) k->update();
        return;
    }
    // Copied before the reset, which destroys the stored start.
    const Tag a = *kasten_.anfang;
    kasten_.anfang.reset();
    kopfNeu();
    for (auto* k : kaesten_) k->update();
    // The clicks may come in either order: the 10th and then the 3rd give the 3rd to the 10th. Two
    // clicks on one day give a vacation of one day.
    entwurfSetzen(UrlaubEntwurf::neu(std::min(a, t), std::max(a, t)));
}

void UrlaubAnsicht::neuerUrlaub() {
    const Tag h = heute();
    // The draft should begin in the shown year: today if it lies there, otherwise 1 January of
    // that year.
    const Tag d = h.jahr == jahr_ ? h : Tag{jahr_, 1, 1};
    entwurfSetzen(UrlaubEntwurf::neu(d, d));
}

void UrlaubAnsicht::heuteZeigen() { jahrSetzen(heute().jahr); }

void UrlaubAnsicht::jahrZurueck() {
    // Dropped before the year changes, so the head is already redrawn without the banner.
    kasten_.anfang.reset();
    jahrSetzen(jahr_ - 1);
    kopfNeu();
    for (auto* k : kaesten_) k->update();
}

void UrlaubAnsicht::jahrVor() {
    kasten_.anfang.reset();
    jahrSetzen(jahr_ + 1);
    kopfNeu();
    for (auto* k : kaesten_) k->update();
}

void UrlaubAnsicht::anfangAbbrechen() {
    kasten_.anfang.reset();
    kopfNeu();
    for (auto* k : kaesten_) k->update();
}

void UrlaubAnsicht::bearbeiten(const UrlaubEintrag& e) { entwurfSetzen(UrlaubEntwurf::aus(e)); }

void UrlaubAnsicht::schliessen() { entwurfSetzen(std::nullopt); }

void UrlaubAnsicht::kontingentUebernehmen() {
    const auto n = kontingentFeld_->wert();
    // A text that gives no value writes nothing, and so does an unchanged one: 30 typed over a
    // stored 30 causes no write. This matters because the method runs each time editing ends and
    // again before a change of year.
    if (n && n->ganzzahl() != daten_.urlaub().kontingent(jahr_)) kontingentSetzen(n->ganzzahl());
}

void UrlaubAnsicht::jahrSetzen(std::int64_t jahr) {
    if (jahr == jahr_) return;
    // A typed quota belongs to the year it was typed for: written before the year changes,
    // then the field shows the new year's quota even while it keeps the focus.
    kontingentUebernehmen();
    jahr_ = jahr;
    kontingentFeld_->wertSetzen(Dezimal(daten_.urlaub().kontingent(jahr_).value_or(0)));
    kopfNeu();
    datenNeu();
    // Before the first show the request is left to showEvent, which then asks for the year set
    // here.
    if (gezeigt_) feiertageAnfordern();
}

// The single place where the form comes and goes: no draft closes it, a draft with the key of the
// open form leaves it alone, and a draft with another key replaces it.
void UrlaubAnsicht::entwurfSetzen(std::optional<UrlaubEntwurf> e) {
    entwurf_ = std::move(e);
    if (!entwurf_) {
        formularSchluessel_.clear();
        if (formular_) {
            formular_->hide();
            // deleteLater rather than delete, because the form's own code may still be running
            // further up the stack; hiding it first makes it vanish at once.
            formular_->deleteLater();
            formular_ = nullptr;
        }
        rechts_->hide();
        return;
    }
    // The key names the vacation and both days. "Neuer Urlaub" pressed twice on the same day
    // therefore keeps the open form, while another pair of days brings a fresh one.
    const std::string schluessel = entwurf_->schluessel();
    // The same key keeps the form and what was typed in it.
    if (formular_ && schluessel == formularSchluessel_) return;
    if (formular_) {
        formular_->hide();
        formular_->deleteLater();
    }
    formularSchluessel_ = schluessel;
    // The view can be destroyed between the form's request and the queued call, so the guarded
    // pointer is tested at both moments.
    QPointer<UrlaubAnsicht> selbst(this);
    formular_ = new UrlaubFormular(daten_, *entwurf_, [selbst] {
        // Deferred: the form is still on the stack when it asks to close.
        if (selbst) QMetaObject::invokeMethod(selbst, [selbst] { if (selbst) selbst->schliessen(); }, Qt::QueuedConnection);
    }, umgebung_.melder);
    rechtsLayout_->addWidget(formular_);
    rechts_->show();
    // A side that already has 320 pixels or more keeps its width, including one the user has
    // dragged. Otherwise a splitter of 1200 is divided into 820 and 380, one of 1000 into 660 and
    // 340.
    if (split_->sizes().value(1) < 320) {
        // Narrow enough that the four month columns keep their room beside it.
        const int breite = split_->width() >= 1100 ? 380 : 340;
        split_->setSizes({std::max(0, split_->width() - breite), breite});
    }
    formular_->show();
}

void UrlaubAnsicht::kontingentSetzen(std::int64_t wert) {
    daten_.urlaubAendern(UrlaubAenderung::kontingentSetzen(jahr_, wert));
    // After a failed write field and stepper show the stored quota again.
    summeNeu();
}

// --- display -------------------------------------------------------------------------

void UrlaubAnsicht::kopfNeu() {
    // Derives the whole head from the current state, so each caller can use it without saying what
    // has changed.
    Leiste::titelSetzen(this, QStringLiteral("Urlaub ") + QString::number(jahr_), qt(daten_.bundeslandName()));
    jahrText_->setText(QString::number(jahr_));
    if (kasten_.anfang) {
        // 64 bytes suffice even for extreme values: three 64-bit numbers of at most 20 characters,
        // two dots and the terminator make 63. The fifth of March 2030 reads 05.03.2030.
        char puffer[64];
        std::snprintf(puffer, sizeof puffer, "%02lld.%02lld.%lld", static_cast<long long>(kasten_.anfang->tag),
                      static_cast<long long>(kasten_.anfang->monat), static_cast<long long>(kasten_.anfang->jahr));
        bannerText_->setText(QStringLiteral("Anfang ") + QString::fromLatin1(puffer) +
                             QStringLiteral(": jetzt das Ende anklicken"));
    }
    banner_->setVisible(kasten_.anfang.has_value());
    laedtAktion_->setVisible(daten_.feiertageLaedt());
    fehlerText_->setText(daten_.feiertageFehler() ? qt(*daten_.feiertageFehler()) : QString());
    // An empty label would still take up a line and its spacing in the page.
    fehlerText_->setHidden(fehlerText_->text().isEmpty());
}

void UrlaubAnsicht::datenNeu() {
    // Year and built-in holidays are set before kaestenNeu, whose repaint reads them.
    kasten_.jahr = jahr_;
    kasten_.eingebaut = UrlaubRechnung::feiertage(jahr_);
    summeNeu();
    listeNeu();
    kaestenNeu();
}

void UrlaubAnsicht::kaestenNeu() {
    // Rebuilt from the stored holidays on each call, so the grids follow both a finished load and
    // a change of year. The repaint comes after both assignments.
    kasten_.ferien = FeiertagKalender::ausSpeicher(daten_.feiertageSpeicher());
    kasten_.urlaube = daten_.urlaub().urlaube(jahr_);
    for (auto* k : kaesten_) k->update();
}

void UrlaubAnsicht::summeNeu() {
    const UrlaubDaten& u = daten_.urlaub();
    const auto k = u.kontingent(jahr_);
    const std::int64_t v = u.verteilt(jahr_);
    std::int64_t n = 0;
    // Counts by the year stored in the entry, not by its dates: a vacation over New Year counts
    // once, for the year it is booked on.
    for (const auto& e : u.eintraege)
        if (e.jahr == jahr_) ++n;
    kontingentTitel_->setText(QStringLiteral("Kontingent ") + QString::number(jahr_));
    // While the user types, the field keeps the text; a refused one stays marked.
    if (!kontingentFeld_->hasFocus() && (kontingentFeld_->gueltig() || kontingentFeld_->leer()))
        kontingentFeld_->wertSetzen(Dezimal(k.value_or(0)));
    // Unlike the field, the stepper holds no half-typed text and can follow the stored quota at
    // all times.
    kontingentStepper_->wertSetzen(k.value_or(0));
    kontingentHinweis_->setText(k ? QStringLiteral("Urlaubstage dieses Jahres") : QStringLiteral("noch nicht eingegeben"));
    verteiltWert_->setText(QString::number(v) + QStringLiteral(" Tage"));
    verteiltText_->setText(QStringLiteral("auf ") + QString::number(n) + QStringLiteral(" Urlaube"));
    // Clears the warning colour of an earlier refresh, which would otherwise stay on a year that
    // is not overdrawn.
    freiWert_->setStyleSheet(QString());
    // Without a quota nothing can be said about free days, so a dash stands there instead of a
    // misleading 0.
    if (!k) {
        freiWert_->setText(QStringLiteral("–"));
        freiText_->setText(QString());
        return;
    }
    const auto f = u.frei(jahr_).value_or(0);
    freiWert_->setText(QString::number(f) + QStringLiteral(" Tage"));
    // A result of -2 appears as "-2 Tage" in the negative colour, 0 as "alles verteilt", and a
    // positive one as still to be distributed.
    if (f < 0) {
        freiWert_->setStyleSheet(QStringLiteral("color: %1;").arg(negativFarbe().name()));
        freiText_->setText(QStringLiteral("mehr verteilt als im Kontingent"));
    } else {
        freiText_->setText(f > 0 ? QStringLiteral("noch zu verteilen") : QStringLiteral("alles verteilt"));
    }
}

void UrlaubAnsicht::listeNeu() {
    const auto liste = daten_.urlaub().urlaube(jahr_);
    listenTitel_->setText(QStringLiteral("Urlaube ") + QString::number(jahr_));
    listenAnzahl_->setText(QString::number(liste.size()));
    leerText_->setVisible(liste.empty());
    // Rows stay with their vacation's id, and what is typed in them with it; rows left
    // over serve the other vacations (after a change of year), empty.
    std::vector<UrlaubZeile*> alt = std::move(zeilen_);
    // One empty slot per vacation; a slot that is still null after the first pass has found no row
    // with its id.
    zeilen_.assign(liste.size(), nullptr);
    for (std::size_t i = 0; i < liste.size(); ++i) {
        const std::string id = liste[i].id();
        // Rows already handed out are null in alt, hence the test for z. It also keeps one row
        // from being placed in two slots.
        auto it = std::find_if(alt.begin(), alt.end(), [&](UrlaubZeile* z) { return z && z->eintrag().id() == id; });
        if (it == alt.end()) continue;
        zeilen_[i] = *it;
        *it = nullptr;
        zeilen_[i]->setzen(liste[i], jahr_);
    }
    // Rows A, B and C with a new list of B and D: B keeps its row, D takes over that of A, and C
    // is left for removal. The position only moves forward, because slots passed once are never
    // refilled.
    auto frei = alt.begin();
    for (std::size_t i = 0; i < liste.size(); ++i) {
        if (zeilen_[i]) continue;
        while (frei != alt.end() && !*frei) ++frei;
        if (frei != alt.end()) {
            zeilen_[i] = *frei;
            *frei = nullptr;
            // The typed task belonged to the row's former vacation and must not end up under the
            // new one.
            zeilen_[i]->neueAufgabe()->clear();
            zeilen_[i]->setzen(liste[i], jahr_);
        } else {
            zeilen_[i] = new UrlaubZeile(daten_, liste[i], jahr_, [this](const UrlaubEintrag& x) { bearbeiten(x); },
                                         umgebung_.heute);
        }
    }
    for (UrlaubZeile* z : alt)
        if (z) {
            // The row may be the very one whose action caused this refresh, so it is only hidden
            // now and deleted once control is back in the event loop.
            z->hide();
            z->deleteLater();
        }
    for (std::size_t i = 0; i < zeilen_.size(); ++i) {
        // Taking each row out and inserting it at its index puts the layout in list order, with
        // rows awaiting deletion pushed behind. Inserting also gives a new row its parent, and
        // show() is needed because a child added to a visible page starts hidden.
        zeilenLayout_->removeWidget(zeilen_[i]);
        zeilenLayout_->insertWidget(static_cast<int>(i), zeilen_[i]);
        zeilen_[i]->show();
    }
}
