#include "Brovane/budget/BudgetAnsicht.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDate>
#include <QFrame>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <set>

#include "Brovane/ansicht/Abschnitt.h"
#include "Brovane/ansicht/AnsichtLeiste.h"
#include "Brovane/ansicht/Anzeigetext.h"
#include "Brovane/ansicht/KeinInhalt.h"
#include "Brovane/ansicht/SegmentAuswahl.h"
#include "Brovane/ansicht/Text.h"
#include "Brovane/konten/AppModell.h"
#include "Brovane/speicher/TilomaDaten.h"

namespace {

constexpr int schritte = 7;

QLabel* text(const QString& t, QWidget* eltern, bool klein = false) {
    auto* l = new QLabel(t, eltern);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    l->setForegroundRole(QPalette::PlaceholderText);
    if (klein) {
        QFont f = l->font();
        f.setPointSizeF(f.pointSizeF() * 0.9);
        l->setFont(f);
    }
    return l;
}

QFrame* trenner(QWidget* eltern) {
    auto* f = new QFrame(eltern);
    f->setFrameShape(QFrame::HLine);
    f->setFrameShadow(QFrame::Sunken);
    return f;
}

// A form in the grouped style that scrolls when the pane is low.
QScrollArea* formular(QVBoxLayout*& layout) {
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* innen = new QWidget;
    layout = new QVBoxLayout(innen);
    layout->setContentsMargins(20, 12, 20, 12);
    layout->setSpacing(6);
    scroll->setWidget(innen);
    return scroll;
}

// "März 2025"
QString monatJahr(const Tag& t) {
    return QLocale(QLocale::German).standaloneMonthName(static_cast<int>(t.monat), QLocale::LongFormat) + " " +
           QString::number(t.jahr);
}

}  // namespace

const QStringList& BudgetAnsicht::schrittTitel() {
    static const QStringList t = {"Konten", "Zeitraum", "Einnahmen", "Abbuchungen", "Ergebnis", "Budget", "Tabelle"};
    return t;
}

BudgetAnsicht::BudgetAnsicht(TilomaDaten& daten, AppModell& konten, Umgebung umgebung, QWidget* eltern)
    : QWidget(eltern), daten_(daten), konten_(konten), umgebung_(std::move(umgebung)) {
    setObjectName("BudgetAnsicht");
    if (!umgebung_.rechner) umgebung_.rechner = &BudgetRechnung::berechnen;
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);

    leerAnsicht_ = new KeinInhalt("Keine Daten", "tray", "Konten und Einnahmen werden gelesen …", this);
    layout_->addWidget(leerAnsicht_);

    rahmen_ = new QWidget(this);
    auto* r = new QVBoxLayout(rahmen_);
    r->setContentsMargins(0, 0, 0, 0);
    r->setSpacing(0);
    schrittAuswahl_ = new SegmentAuswahl("Schritt", rahmen_);
    QStringList segmente;
    for (int i = 0; i < schritte; ++i) segmente << QString::number(i + 1) + " · " + schrittTitel()[i];
    schrittAuswahl_->segmenteSetzen(segmente);
    auto* kopf = new QHBoxLayout;
    kopf->setContentsMargins(16, 12, 16, 8);
    kopf->addWidget(schrittAuswahl_);
    kopf->addStretch();
    r->addLayout(kopf);
    inhaltsLayout_ = new QVBoxLayout;
    inhaltsLayout_->setContentsMargins(0, 0, 0, 0);
    r->addLayout(inhaltsLayout_, 1);
    r->addWidget(trenner(rahmen_));
    auto* nav = new QHBoxLayout;
    nav->setContentsMargins(16, 10, 16, 10);
    zurueck_ = new QPushButton("Zurück", rahmen_);
    weiter_ = new QPushButton("Weiter", rahmen_);
    weiter_->setDefault(true);
    vonVorn_ = new QPushButton("Von vorn", rahmen_);
    nav->addWidget(zurueck_);
    nav->addStretch();
    nav->addWidget(vonVorn_);
    nav->addWidget(weiter_);
    r->addLayout(nav);
    layout_->addWidget(rahmen_);

    connect(schrittAuswahl_, &SegmentAuswahl::gewaehltGeaendert, this, &BudgetAnsicht::schrittSetzen);
    connect(zurueck_, &QPushButton::clicked, this, [this] { schrittSetzen(schritt_ - 1); });
    connect(weiter_, &QPushButton::clicked, this, [this] { schrittSetzen(schritt_ + 1); });
    connect(vonVorn_, &QPushButton::clicked, this, [this] { schrittSetzen(0); });
    auto* eingabe = new QShortcut(QKeySequence(Qt::Key_Return), this);
    eingabe->setContext(Qt::WidgetWithChildrenShortcut);
    connect(eingabe, &QShortcut::activated, this, [this] {
        if (weiter_->isVisible() && weiter_->isEnabled()) weiter_->click();
    });

    auto neu = [this] {
        neuZeichnen();
        schluesselPruefen();
    };
    connect(&daten_, &TilomaDaten::budgetChanged, this, neu);
    connect(&daten_, &TilomaDaten::tabellenChanged, this, neu);
    connect(&konten_, &AppModell::kontenChanged, this, neu);
    connect(&konten_, &AppModell::kontenEinstellungenChanged, this, neu);
    neu();
}

BudgetAnsicht::~BudgetAnsicht() = default;

Tag BudgetAnsicht::heute() const { return umgebung_.heute ? umgebung_.heute() : Tag::aus(std::chrono::system_clock::now()); }

bool BudgetAnsicht::leer() const {
    return konten_.konten().empty() || daten_.tabellen().find("Einnahmen") == daten_.tabellen().end();
}

std::vector<std::string> BudgetAnsicht::gewaehlteKonten() const {
    return BudgetRechnung::gewaehlteKonten(daten_.budget(), konten_.konten(), konten_.kontenEinstellungen());
}

BudgetZeitraum BudgetAnsicht::zeitraum() const { return BudgetRechnung::zeitraum(daten_.budget().monate, heute()); }

QString BudgetAnsicht::untertitel() const {
    if (leer()) return {};
    return QString::number(schritt_ + 1) + " von " + QString::number(schritte) + " · " + schrittTitel()[schritt_];
}

void BudgetAnsicht::schrittSetzen(int schritt) {
    schritt = std::clamp(schritt, 0, schritte - 1);
    if (schritt == schritt_) return;
    schritt_ = schritt;
    neuZeichnen();
    schluesselPruefen();
}

void BudgetAnsicht::neuZeichnen() {
    const bool istLeer = leer();
    leerAnsicht_->setVisible(istLeer);
    rahmen_->setVisible(!istLeer);
    if (istLeer) {
        Leiste::titelSetzen(this, {}, {});
        if (inhalt_) inhalt_->deleteLater();
        return;
    }
    Leiste::titelSetzen(this, "Budget", untertitel());
    schrittAuswahl_->waehlen(schritt_);
    zurueck_->setEnabled(schritt_ > 0);
    const bool letzter = schritt_ > 5;
    vonVorn_->setVisible(letzter);
    weiter_->setVisible(!letzter);
    weiter_->setEnabled(!gewaehlteKonten().empty());

    // The old step may be the sender of the change: it goes later.
    if (inhalt_) {
        inhalt_->hide();
        inhaltsLayout_->removeWidget(inhalt_);
        inhalt_->deleteLater();
    }
    QWidget* neu = nullptr;
    switch (schritt_) {
        case 0: neu = kontenSchritt(); break;
        case 1: neu = zeitraumSchritt(); break;
        case 2:
        case 3:
        case 4: neu = analyseSchritt(); break;
        default:
            neu = new KeinInhalt(schrittTitel()[schritt_], "chart.pie", "Das Budget der iPhone-App folgt.");
            break;
    }
    inhalt_ = neu;
    inhaltsLayout_->addWidget(neu);
}

void BudgetAnsicht::schluesselPruefen() {
    if (leer()) return;
    AnalyseSchluessel s = BudgetRechnung::schluessel(schritt_, daten_.budget(), konten_.konten(),
                                                      konten_.kontenEinstellungen(), daten_.tabellen());
    if (schluessel_ && *schluessel_ == s) return;
    schluessel_ = s;
    ++lauf_;
    if (!s.aktiv) return;
    analyse_.reset();
    analyseStarten(BudgetRechnung::eingaben(daten_.budget(), konten_.konten(), konten_.kontenEinstellungen(),
                                            daten_.tabellen(), heute()));
    if (schritt_ >= 2 && schritt_ <= 4) neuZeichnen();
}

void BudgetAnsicht::analyseStarten(const AnalyseEingaben& eingaben) {
    const quint64 lauf = lauf_;
    auto* beobachter = new QFutureWatcher<BudgetAnalyse>(this);
    connect(beobachter, &QFutureWatcher<BudgetAnalyse>::finished, this, [this, beobachter, lauf] {
        beobachter->deleteLater();
        if (lauf != lauf_) return;
        analyse_ = beobachter->result();
        if (schritt_ >= 2 && schritt_ <= 4) neuZeichnen();
        emit analyseFertig();
    });
    beobachter->setFuture(QtConcurrent::run([rechner = umgebung_.rechner, eingaben] { return rechner(eingaben); }));
}

void BudgetAnsicht::einstellungAendern(const std::function<void(BudgetEinstellungen&)>& aendern) {
    BudgetEinstellungen b = daten_.budget();
    aendern(b);
    if (b == daten_.budget()) return;
    // A failed write leaves the store's settings: the control shows them again.
    if (!daten_.budgetSchreiben(b)) QTimer::singleShot(0, this, [this] { neuZeichnen(); });
}

QWidget* BudgetAnsicht::kontenSchritt() {
    QVBoxLayout* l = nullptr;
    QScrollArea* form = formular(l);
    QWidget* innen = form->widget();
    l->addWidget(text("Welche Konten sollen in die Analyse? Überweisungen zwischen den gewählten Konten zählen weder "
                      "als Einnahme noch als Ausgabe. Giro-Konten liefern die Einnahmen, Kreditkarten und Giro-Konten "
                      "die Abbuchungen, Sparen- und Depot-Konten das Sparen.",
                      innen));
    const auto gewaehlt = gewaehlteKonten();
    const std::set<std::string> an(gewaehlt.begin(), gewaehlt.end());
    for (const auto& g : konten_.kontenEinstellungen().gruppen(konten_.konten())) {
        if (!g.art) continue;
        l->addSpacing(10);
        auto* kopf = abschnitt::kopf(qt(g.titel), innen);
        kopf->setTextFormat(Qt::PlainText);
        l->addWidget(kopf);
        for (const auto& k : g.konten) {
            auto* zeile = new QWidget(innen);
            zeile->setObjectName("kontoZeile");
            auto* h = new QHBoxLayout(zeile);
            h->setContentsMargins(0, 2, 0, 2);
            auto* v = new QVBoxLayout;
            v->setSpacing(0);
            auto* name = new QLabel(qt(k.name()), zeile);
            name->setTextFormat(Qt::PlainText);
            v->addWidget(name);
            if (auto letzt = k.letztesDatum())
                v->addWidget(text(QString::number(k.buchungen.size()) + " Buchungen · letzte am " +
                                      qDatum(*letzt).toString("dd.MM.yyyy"),
                                  zeile, true));
            h->addLayout(v, 1);
            auto* schalter = new QCheckBox(zeile);
            schalter->setObjectName(qt(k.dateiname));
            schalter->setAccessibleName(qt(k.name()));
            schalter->setChecked(an.count(k.dateiname) > 0);
            h->addWidget(schalter);
            l->addWidget(zeile);
            connect(schalter, &QCheckBox::toggled, this, [this, datei = k.dateiname](bool ein) {
                einstellungAendern([&](BudgetEinstellungen& b) {
                    const auto g = gewaehlteKonten();
                    std::set<std::string> menge(g.begin(), g.end());
                    if (ein)
                        menge.insert(datei);
                    else
                        menge.erase(datei);
                    b.konten = std::vector<std::string>(menge.begin(), menge.end());
                });
            });
        }
    }
    l->addSpacing(10);
    auto* knoepfe = new QHBoxLayout;
    auto* vorschlag = new QPushButton("Vorschlag", innen);
    auto* alle = new QPushButton("Alle", innen);
    auto* keine = new QPushButton("Keine", innen);
    for (auto* k : {vorschlag, alle, keine}) {
        k->setAutoDefault(false);
        knoepfe->addWidget(k);
    }
    knoepfe->addStretch();
    l->addLayout(knoepfe);
    l->addWidget(abschnitt::fuss(gewaehlt.empty() ? "Wähle mindestens ein Konto."
                                                  : "Vorschlag: alle Giro-, Kreditkarten-, Sparen- und Depot-Konten, "
                                                    "die nicht archiviert sind.",
                                 innen));
    l->addStretch();
    connect(vorschlag, &QPushButton::clicked, this,
            [this] { einstellungAendern([](BudgetEinstellungen& b) { b.konten.reset(); }); });
    connect(alle, &QPushButton::clicked, this, [this] {
        einstellungAendern([this](BudgetEinstellungen& b) {
            std::vector<std::string> namen;
            for (const auto& k : konten_.konten())
                if (!k.geschlossen) namen.push_back(k.dateiname);
            b.konten = namen;
        });
    });
    connect(keine, &QPushButton::clicked, this,
            [this] { einstellungAendern([](BudgetEinstellungen& b) { b.konten = std::vector<std::string>{}; }); });
    return form;
}

QWidget* BudgetAnsicht::zeitraumSchritt() {
    const BudgetEinstellungen& b = daten_.budget();
    const BudgetZeitraum z = zeitraum();
    const auto arten = BudgetRechnung::kontoArten(konten_.konten(), konten_.kontenEinstellungen());
    std::optional<Tag> beginn;
    for (const auto& k : BudgetRechnung::analyseKonten(gewaehlteKonten(), konten_.konten())) {
        auto it = arten.find(k.dateiname);
        if (it == arten.end() || it->second != Kontoart::giro) continue;
        if (auto erst = k.erstesDatum(); erst && (!beginn || *erst < *beginn)) beginn = erst;
    }

    QVBoxLayout* l = nullptr;
    QScrollArea* form = formular(l);
    QWidget* innen = form->widget();
    l->addWidget(abschnitt::kopf("Welche Monate sollen zählen?", innen));
    auto* wahl = new QButtonGroup(innen);
    wahl->setObjectName("zeitraumWahl");
    for (const auto& [monate, titel] : Budget::zeitraeume()) {
        auto* knopf = new QRadioButton(qt(titel), innen);
        knopf->setChecked(b.monate == monate);
        wahl->addButton(knopf, static_cast<int>(monate));
        l->addWidget(knopf);
    }
    wahl->setExclusive(false);  // a stored count outside the list marks none
    connect(wahl, &QButtonGroup::idClicked, this, [this](int monate) {
        einstellungAendern([monate](BudgetEinstellungen& b) { b.monate = monate; });
        QTimer::singleShot(0, this, [this] { neuZeichnen(); });
    });
    l->addWidget(abschnitt::fuss(
        "Es zählen nur volle Monate, der laufende nicht: " + qt(Budget::zeitraumText(z)) + ".", innen));
    if (beginn && z.von < beginn->jahr * 12 + beginn->monat - 1) {
        auto* warnung = new QLabel(innen);
        warnung->setObjectName("startWarnung");
        warnung->setTextFormat(Qt::PlainText);
        warnung->setWordWrap(true);
        warnung->setText("⚠ Die gewählten Giro-Konten beginnen erst im " + monatJahr(*beginn) +
                         ". Die Durchschnitte vorher zählen als null.");
        QPalette p = warnung->palette();
        p.setColor(QPalette::WindowText, QColor(0xE0, 0x7B, 0x00));
        warnung->setPalette(p);
        l->addSpacing(8);
        l->addWidget(warnung);
    }
    l->addSpacing(10);
    l->addWidget(text("Aus dem Zeitraum werden die Einnahmen als Durchschnitt pro Monat gerechnet. Wiederkehrende "
                      "Abbuchungen werden immer aus der ganzen Kontohistorie erkannt (so findet man auch "
                      "vierteljährliche und jährliche); dabei zählen monatliche nur, wenn sie im Zeitraum noch "
                      "gebucht wurden.",
                      innen));
    l->addStretch();
    return form;
}

QWidget* BudgetAnsicht::analyseSchritt() {
    if (!analyse_) {
        auto* w = new QWidget;
        w->setObjectName("analyseLaeuft");
        auto* v = new QVBoxLayout(w);
        v->addStretch();
        auto* balken = new QProgressBar(w);
        balken->setRange(0, 0);
        balken->setMaximumWidth(240);
        v->addWidget(balken, 0, Qt::AlignHCenter);
        auto* l = new QLabel("Die Konten werden ausgewertet …", w);
        l->setAlignment(Qt::AlignHCenter);
        v->addWidget(l);
        v->addStretch();
        return w;
    }
    return new KeinInhalt(schrittTitel()[schritt_], "chart.pie");
}
