/*
 * Shows one area of the program in one of its modes and swaps the view when area, mode, habits
 * file, search or data change. The static functions decide which modes an area offers and which
 * route, a view name with its table or file, belongs to them. The setters store the new value,
 * emit their signal and end in neuAufbauen, which updates the toolbar, works out the route, builds
 * the view through bauen and replaces the old one. A search goes straight to a view that accepts
 * it, and datenGeaendert leaves a view standing that follows the data itself.
 */
#include "Brovane/ansicht/BereichAnsicht.h"

#include <QAction>
#include <QDate>
#include <QLocale>
#include <QToolButton>
#include <QVBoxLayout>

#include <array>
#include <charconv>
#include <climits>

#include "Brovane/ansicht/AnsichtLeiste.h"
#include "Brovane/ansicht/Ansichtsstand.h"
#include "Brovane/ansicht/Benachrichtigungen.h"
#include "Brovane/ansicht/EinstellungenReiter.h"
#include "Brovane/ansicht/Hinweisleiste.h"
#include "Brovane/ansicht/KeinInhalt.h"
#include "Brovane/ansicht/SegmentAuswahl.h"
#include "Brovane/ansicht/Symbole.h"
#include "Brovane/ansicht/Text.h"
#include "core/basis/Unicode.h"
#include "core/basis/Werte.h"
#include "core/ordner/TilomaOrdner.h"

using Modus = BereichAnsicht::Modus;

namespace {

// Indexed by the numeric value of Modus in rohwert, so the order here must match the enumerators.
// The strings are also what modusAus accepts, for instance from a notification.
constexpr std::array<const char*, 11> rohwerte = {"Ansicht", "Rente", "Lebensversicherung", "Kredite", "Depots",
                                                  "Ablesungen", "Entwicklung", "Jahre", "Tabelle", "EV", "Details"};

// A whole number in decimal digits, a leading plus allowed; nothing beyond 64 bits.
std::optional<std::int64_t> ganzeZahl(const std::string& s) {
    std::string_view z(s);
    // from_chars does not accept a leading plus, so it is taken off here. A minus is turned away
    // by the digit check below.
    if (z.starts_with('+')) z.remove_prefix(1);
    if (z.empty()) return std::nullopt;
    for (char c : z)
        if (c < '0' || c > '9') return std::nullopt;
    std::int64_t wert = 0;
    const auto r = std::from_chars(z.data(), z.data() + z.size(), wert);
    // A value beyond 64 bits sets an error code and gives nothing, rather than a clipped number.
    if (r.ec != std::errc() || r.ptr != z.data() + z.size()) return std::nullopt;
    return wert;
}

// Builds a route to a view by name; the file and the hint bar keep the defaults of Route, and the
// caller sets them where needed.
BereichAnsicht::Route nach(const QString& ansicht, std::optional<std::string> tabelle = std::nullopt,
                           bool ablesungen = false) {
    BereichAnsicht::Route r;
    r.ansicht = ansicht;
    r.tabelle = std::move(tabelle);
    r.ablesungen = ablesungen;
    return r;
}

}  // namespace

// --- modes -------------------------------------------------------------------------

QString BereichAnsicht::rohwert(Modus m) { return QString::fromUtf8(rohwerte[static_cast<std::size_t>(m)]); }

// The comparison is exact: "Tabelle" finds its mode, "tabelle" finds none.
std::optional<Modus> BereichAnsicht::modusAus(const QString& roh) {
    for (Modus m : alleModi())
        if (rohwert(m) == roh) return m;
    return std::nullopt;
}

// modusAus searches this list, so a mode missing here could not be reached by its name.
const std::vector<Modus>& BereichAnsicht::alleModi() {
    static const std::vector<Modus> alle = {Modus::ansicht,    Modus::rente,       Modus::lebensversicherung,
                                            Modus::kredite,    Modus::depots,      Modus::ablesungen,
                                            Modus::entwicklung, Modus::jahre,      Modus::tabelle,
                                            Modus::ev,         Modus::details};
    return alle;
}

// Every list contains Modus::ansicht, the mode funktionSetzen falls back to, so the reset mode is
// valid in each area.
std::vector<Modus> BereichAnsicht::modi(Funktion f) {
    switch (f) {
        case Funktion::ausgaben:
        case Funktion::fixeAusgaben: return {Modus::ansicht, Modus::jahre, Modus::tabelle};
        case Funktion::nebenkosten: return {Modus::ansicht, Modus::ablesungen, Modus::jahre, Modus::ev, Modus::tabelle};
        case Funktion::gewohnheiten: return {Modus::ansicht, Modus::entwicklung, Modus::tabelle};
        case Funktion::vermoegen:
            return {Modus::ansicht, Modus::rente, Modus::lebensversicherung, Modus::kredite, Modus::depots};
        case Funktion::aufgaben:
        case Funktion::passwoerter:
        case Funktion::kalender:
        case Funktion::urlaub:
        case Funktion::budget:
        case Funktion::ausgabenPlan:
        case Funktion::projekte:
        case Funktion::fixeAusgabenZuordnen:
        case Funktion::einstellungenBereich: return {Modus::ansicht};
        default: return {Modus::ansicht, Modus::tabelle};
    }
}

std::vector<Modus> BereichAnsicht::angeboteneModi(Funktion f) {
    std::vector<Modus> m = modi(f);
    // Details need a table to describe. Areas with a single mode get none, which keeps their list
    // at one entry and their mode picker hidden.
    if (f.tabelle() && m.size() > 1) m.push_back(Modus::details);
    return m;
}

// Changes only the label the user sees; a notification still has to name the mode by its raw
// value, so "Monat" would not be understood.
QString BereichAnsicht::modusTitel(Funktion f, Modus m) {
    if (m == Modus::ansicht) {
        if (f == Funktion::ausgaben) return QStringLiteral("Monat");
        if (f == Funktion::vermoegen) return QStringLiteral("Übersicht");
    }
    return rohwert(m);
}

// For these areas route leads to the table view in every mode, and leisteAktualisieren hides the
// mode picker.
bool BereichAnsicht::nurTabelle(Funktion f) {
    switch (f) {
        case Funktion::essensVorschlaege:
        case Funktion::ausgabenVorschlaege:
        case Funktion::einnahmenArten:
        case Funktion::fixeAusgabenArten:
        case Funktion::fixeAusgabenWoerter:
        case Funktion::budgetPosten: return true;
        default: return false;
    }
}

QString BereichAnsicht::monatsTitel(const QString& schluessel) {
    std::vector<std::int64_t> zahlen;
    // Pieces that are not whole numbers are skipped, and exactly two numbers must remain.
    // Otherwise the key itself serves as the title.
    for (const QString& stueck : schluessel.split('-', Qt::SkipEmptyParts))
        if (auto z = ganzeZahl(utf8(stueck))) zahlen.push_back(*z);
    if (zahlen.size() != 2) return schluessel;
    // A month outside 1 … 12 carries over into the neighbouring years.
    const __int128 monate = static_cast<__int128>(zahlen[0]) * 12 + (static_cast<__int128>(zahlen[1]) - 1);
    // Months are counted from year 0 with January as 0: "2024-13" gives 2024 * 12 + 12 = 24300,
    // which is year 2025, remainder 0, so January 2025. The sum has 128 bits because a 64-bit year
    // times twelve could overflow.
    __int128 jahr = monate / 12;
    __int128 monat = monate % 12;
    // Division rounds towards zero, so a negative total leaves a negative remainder. "0-0" gives
    // -1, that is year 0 with remainder -1, corrected to December of year -1.
    if (monat < 0) {
        monat += 12;
        --jahr;
    }
    if (jahr < INT_MIN || jahr > INT_MAX) return schluessel;
    const QDate tag(static_cast<int>(jahr), static_cast<int>(monat) + 1, 1);
    // QDate has no year 0, so a key that lands there is returned unchanged.
    if (!tag.isValid()) return schluessel;
    return QLocale().standaloneMonthName(tag.month(), QLocale::LongFormat) + QLatin1Char(' ') +
           QString::number(tag.year());
}

// Reads the year from the last four code points of the first word and the month from the first
// three of the second: "Konto2024 März" gives 2024 and "mär", so (2024, 3). Exactly two words are
// required; repeated spaces between them do not count.
std::optional<std::pair<std::int64_t, int>> BereichAnsicht::jahrMonatAusText(std::string_view text) {
    static constexpr std::array<std::string_view, 12> kurz = {"jan", "feb", "m\u00e4r", "apr", "mai", "jun",
                                                              "jul", "aug", "sep", "okt", "nov", "dez"};
    // Composes the characters first, so that an "ä" written as a letter plus combining mark
    // matches the composed one in kurz and counts as one code point.
    const std::string n = Unicode::nfc(text);
    std::vector<std::string_view> woerter;
    for (std::string_view w : Unicode::teilen(n, ' '))
        if (!w.empty()) woerter.push_back(w);
    if (woerter.size() != 2) return std::nullopt;
    // Code point offsets of the first word.
    std::vector<std::size_t> grenzen;
    for (std::size_t pos = 0; pos < woerter[0].size();) {
        grenzen.push_back(pos);
        Unicode::naechster(woerter[0], pos);
    }
    // With fewer than four code points there is no four-digit year to cut out, and the index below
    // would run below zero.
    if (grenzen.size() < 4) return std::nullopt;
    const auto jahr = Werte::ganzzahl(woerter[0].substr(grenzen[grenzen.size() - 4]));
    if (!jahr) return std::nullopt;
    std::size_t ende = 0;
    // Steps by code points, not bytes: "mär" takes four bytes in UTF-8, and a cut after three
    // would lose its last letter. A shorter word ends the loop early and then matches no month.
    for (int i = 0; i < 3 && ende < woerter[1].size(); ++i) Unicode::naechster(woerter[1], ende);
    const std::string anfang = Unicode::klein(woerter[1].substr(0, ende));
    for (std::size_t i = 0; i < kurz.size(); ++i)
        if (anfang == kurz[i]) return std::pair<std::int64_t, int>(*jahr, static_cast<int>(i) + 1);
    return std::nullopt;
}

// --- routing -----------------------------------------------------------------------

BereichAnsicht::Route BereichAnsicht::route(Funktion f, Modus m, const std::string& gewohnheitenDatei,
                                            const std::optional<std::filesystem::path>& ordner) {
    // The cases are tried in order: details, table, the views of particular modes, then the area's
    // standard view. A mode that no earlier case takes therefore ends at the standard view.
    Route r;
    const bool nurT = nurTabelle(f);
    std::optional<std::string> name;
    // Habits have two files to choose from, so the name comes from the chosen file and not from
    // the area's own table.
    if (f == Funktion::gewohnheiten)
        name = gewohnheitenDatei;
    else if (auto t = f.tabelle())
        name = std::string(*t);

    // Without a folder there is no file to describe, and the details mode falls through to the
    // standard view. This route carries the file but no table, so neuAufbauen loads none for it.
    if (!nurT && m == Modus::details && name && ordner) {
        r.ansicht = QStringLiteral("DokumentDetails");
        try {
            r.datei = TilomaOrdner(*ordner).csvUrl(*name);
        } catch (const std::exception&) {
            // A folder plan that cannot be read leaves the file at the root.
            r.datei = *ordner / (*name + ".csv");
        }
        return r;
    }
    if ((nurT || m == Modus::tabelle) && name) {
        r.ansicht = QStringLiteral("TabellenAnsicht");
        r.tabelle = name;
        return r;
    }
    if (!nurT) {
        if (f == Funktion::fixeAusgaben && m == Modus::jahre) return nach(QStringLiteral("FixeAusgabenJahre"));
        if (f == Funktion::ausgaben && m == Modus::jahre) return nach(QStringLiteral("AusgabenJahreAnsicht"), "Ausgaben");
        if (f == Funktion::gewohnheiten && m == Modus::entwicklung) return nach(QStringLiteral("GewohnheitenEntwicklung"));
        if (f == Funktion::nebenkosten && m == Modus::ablesungen)
            return nach(QStringLiteral("NebenkostenAnsicht"), "Nebenkosten", true);
        if (f == Funktion::nebenkosten && m == Modus::ev) return nach(QStringLiteral("NebenkostenEVAnsicht"));
        // Takes the year mode of whichever area is left, so the cases for ausgaben and
        // fixeAusgaben have to stand before it.
        if (m == Modus::jahre) return nach(QStringLiteral("NebenkostenJahreAnsicht"), "Nebenkosten");
        if (f == Funktion::vermoegen) {
            if (m == Modus::rente) return nach(QStringLiteral("RenteAnsicht"));
            if (m == Modus::lebensversicherung) return nach(QStringLiteral("LVAuswertungAnsicht"));
            if (m == Modus::kredite) return nach(QStringLiteral("KreditAnsicht"));
            if (m == Modus::depots) return nach(QStringLiteral("DepotsUebersicht"));
        }
    }

    // The area's standard view, with the area's own table.
    const auto eigene = f.tabelle() ? std::optional<std::string>(std::string(*f.tabelle())) : std::nullopt;
    switch (f) {
        case Funktion::ausgaben: return nach(QStringLiteral("AusgabenMonateAnsicht"), eigene);
        case Funktion::nebenkosten: return nach(QStringLiteral("NebenkostenAnsicht"), eigene);
        case Funktion::gewohnheiten: return nach(QStringLiteral("GewohnheitenAnsicht"));
        case Funktion::journal: return nach(QStringLiteral("JournalAnsicht"), eigene);
        case Funktion::aufgaben: return nach(QStringLiteral("AllesAnsicht"));
        case Funktion::karten: return nach(QStringLiteral("KartenAnsicht"));
        case Funktion::passwoerter: return nach(QStringLiteral("PasswoerterAnsicht"));
        case Funktion::kalender: return nach(QStringLiteral("KalenderAnsicht"));
        case Funktion::urlaub: return nach(QStringLiteral("UrlaubAnsicht"));
        case Funktion::einnahmen: {
            Route r = nach(QStringLiteral("EinnahmenAnsicht"), eigene);
            // Tells neuAufbauen to put the view in a frame with the hint bar below it.
            r.hinweisleiste = true;
            return r;
        }
        case Funktion::budget: return nach(QStringLiteral("BudgetWurzel"));
        case Funktion::fixeAusgaben: return nach(QStringLiteral("FixeAusgabenAnsicht"));
        case Funktion::ausgabenPlan: return nach(QStringLiteral("AusgabenPlanAnsicht"));
        case Funktion::vermoegen: return nach(QStringLiteral("ZeitstrahlAnsicht"));
        case Funktion::projekte: return nach(QStringLiteral("ProjekteEinstellungen"));
        case Funktion::fixeAusgabenZuordnen: return nach(QStringLiteral("FixeAusgabenZuordnen"));
        case Funktion::einstellungenBereich: return nach(QStringLiteral("EinstellungenReiter"));
        // The empty view name makes bauen return a blank widget.
        default: return Route();
    }
}

// --- the switcher ------------------------------------------------------------------

BereichAnsicht::BereichAnsicht(const Routen& routen, Quelle quelle, Funktion funktion, const QString& suche,
                               QWidget* eltern)
    : QWidget(eltern), routen_(routen), quelle_(std::move(quelle)), funktion_(funktion), suche_(suche) {
    setObjectName("BereichAnsicht");
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);

    modusAuswahl_ = new SegmentAuswahl(QStringLiteral("Darstellung"));
    modusAktion_ = Leiste::hinzufuegen(this, modusAuswahl_, Leiste::Platz::navigation);
    // The picker reports a position, which stands for a mode only through gezeigteModi_, the list
    // leisteAktualisieren filled together with the segments. The check drops -1, the position for
    // no choice.
    connect(modusAuswahl_, &SegmentAuswahl::gewaehltGeaendert, this, [this](int i) {
        if (i >= 0 && i < static_cast<int>(gezeigteModi_.size())) modusSetzen(gezeigteModi_[static_cast<std::size_t>(i)]);
    });

    dateiAuswahl_ = new SegmentAuswahl(QStringLiteral("Datei"));
    dateiAuswahl_->segmenteSetzen({QStringLiteral("Einträge"), QStringLiteral("Liste")});
    dateiAktion_ = Leiste::hinzufuegen(this, dateiAuswahl_, Leiste::Platz::standard);
    connect(dateiAuswahl_, &SegmentAuswahl::gewaehltGeaendert, this,
            [this](int i) { gewohnheitenDateiSetzen(i == 1 ? gewohnheitenListe : gewohnheitenStandard); });

    auto* zaehler = new QToolButton;
    zaehler->setObjectName("Zähler");
    zaehler->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    zaehler->setAutoRaise(true);
    zaehlerKnopf_ = new QAction(Symbole::icon("gearshape"), QStringLiteral("Zähler"), this);
    zaehlerKnopf_->setToolTip(QStringLiteral("Zähler anlegen, Emoji, Farben"));
    zaehler->setDefaultAction(zaehlerKnopf_);
    connect(zaehlerKnopf_, &QAction::triggered, this, [this] { zaehlerEinstellungenSetzen(true); });
    zaehlerAktionWidget_ = Leiste::hinzufuegen(this, zaehler, Leiste::Platz::primaer);

    // The hub outlives this widget; naming this as the context ends the connection when the widget
    // is destroyed. Only a string that names a mode offered by the current area is followed, so a
    // notification meant for another area changes nothing.
    connect(&Benachrichtigungen::instanz(), &Benachrichtigungen::MervaskZeigeModus, this, [this](const QVariant& o) {
        if (o.metaType().id() != QMetaType::QString) return;
        const auto m = modusAus(o.toString());
        if (!m) return;
        const auto angeboten = angeboteneModi(funktion_);
        if (std::find(angeboten.begin(), angeboten.end(), *m) != angeboten.end()) modusSetzen(*m);
    });

    // Has to come last: it updates the pickers and toolbar actions created above.
    neuAufbauen();
}

void BereichAnsicht::funktionSetzen(Funktion f) {
    if (f == funktion_) return;
    funktion_ = f;
    const bool modusAnders = modus_ != Modus::ansicht;
    // The old mode may not exist in the new area, so it goes back to the standard one. Both fields
    // are set before the signals, so a receiver sees a matching pair, though the view is still the
    // old one at that moment.
    modus_ = Modus::ansicht;
    emit funktionChanged();
    if (modusAnders) emit modusChanged();
    neuAufbauen();
}

void BereichAnsicht::sucheSetzen(const QString& suche) {
    if (suche == suche_) return;
    suche_ = suche;
    // A view that accepts searches keeps its widgets and state; another one can only get the new
    // text by being built again.
    if (auto* s = dynamic_cast<SucheAnnehmen*>(ansicht_.data()))
        s->sucheSetzen(suche);
    else
        neuAufbauen();
}

void BereichAnsicht::modusSetzen(Modus m) {
    if (m == modus_) return;
    modus_ = m;
    emit modusChanged();
    neuAufbauen();
}

void BereichAnsicht::gewohnheitenDateiSetzen(const std::string& datei) {
    if (datei == gewohnheitenDatei_) return;
    // The choice outlasts a change of mode or area, since funktionSetzen does not reset it.
    gewohnheitenDatei_ = datei;
    emit gewohnheitenDateiChanged();
    neuAufbauen();
}

void BereichAnsicht::zaehlerEinstellungenSetzen(bool offen) {
    if (offen == zaehlerEinstellungen_) return;
    // Only the flag changes and the signal tells of it; the view is not rebuilt.
    zaehlerEinstellungen_ = offen;
    emit zaehlerEinstellungenChanged();
}

std::optional<QString> BereichAnsicht::routenLesefehler() const {
    // The details describe the file; they write nothing.
    if (!quelle_.lesefehler || route_.ansicht.isEmpty() || modus_ == Modus::details) return std::nullopt;
    // The route's table comes first, then the area's own, because a route may name no table or a
    // different one. The first error found is returned.
    std::vector<std::string> namen;
    if (route_.tabelle) namen.push_back(*route_.tabelle);
    if (const auto eigene = funktion_.tabelle()) namen.emplace_back(*eigene);
    for (const std::string& name : namen)
        if (auto text = quelle_.lesefehler(name)) return qt(*text);
    return std::nullopt;
}

void BereichAnsicht::datenGeaendert() {
    // The view stays only if it follows the data itself and nothing it was built from has changed:
    // its route's state in routen_, the read error, the folder and the route. A read error that
    // appears or goes away thus swaps between view and message.
    if (dynamic_cast<FolgtDenDaten*>(ansicht_.data()) && routen_.stand(route_.ansicht) == gebautBeiStand_ &&
        routenLesefehler() == lesefehler_) {
        const std::optional<std::filesystem::path> ordner = quelle_.ordner ? quelle_.ordner() : std::nullopt;
        // The folder is compared on its own because most routes do not contain it. The route is
        // worked out again because the folder's plan can place the details file elsewhere.
        if (ordner == ordner_ && route(funktion_, modus_, gewohnheitenDatei_, ordner) == route_) return;
    }
    neuAufbauen(true);
}

void BereichAnsicht::leisteAktualisieren() {
    const bool nurT = nurTabelle(funktion_);
    gezeigteModi_ = angeboteneModi(funktion_);
    QStringList titel;
    // Stays at -1, no segment chosen, when the current mode is not among those offered.
    int gewaehlt = -1;
    for (std::size_t i = 0; i < gezeigteModi_.size(); ++i) {
        titel << modusTitel(funktion_, gezeigteModi_[i]);
        if (gezeigteModi_[i] == modus_) gewaehlt = static_cast<int>(i);
    }
    // gezeigteModi_ and modus_ are already up to date here, so if the picker reports this segment,
    // modusSetzen finds the same mode and returns without another rebuild.
    modusAuswahl_->segmenteSetzen(titel, gewaehlt);
    modusAktion_->setVisible(!nurT && gezeigteModi_.size() >= 2);
    zaehlerAktionWidget_->setVisible(funktion_ == Funktion::nebenkosten && modus_ != Modus::tabelle);
    dateiAuswahl_->waehlen(gewohnheitenDatei_ == gewohnheitenListe ? 1 : 0);
    dateiAktion_->setVisible(funktion_ == Funktion::gewohnheiten && modus_ == Modus::tabelle);
}

QWidget* BereichAnsicht::bauen(const Route& r, const Eingaben& e) {
    if (r.ansicht.isEmpty()) return new QWidget;
    if (lesefehler_) {
        // Shown in place of the view and its empty state; none of its actions can write the
        // table until it reads again.
        auto* w = new KeinInhalt(*lesefehler_, "exclamationmark.triangle");
        w->setObjectName(QStringLiteral("Lesefehler"));
        Leiste::titelSetzen(w, e.titel);
        return w;
    }
    // A factory may return null; the built-in cases below then take over.
    if (const Fabrik* f = routen_.fabrik(r.ansicht)) {
        if (QWidget* w = (*f)(e)) return w;
    }
    // The settings tabs need routen_ and quelle_ themselves, which Eingaben does not carry, so
    // they are built here.
    if (r.ansicht == QLatin1String("EinstellungenReiter")) return new EinstellungenReiter(routen_, quelle_, e.suche);
    // A view that is not part of the program yet: the area's title in its place.
    const bool mitAuswahl = !nurTabelle(funktion_) && angeboteneModi(funktion_).size() >= 2;
    auto* platzhalter = new KeinInhalt(e.titel, funktion_.symbol(), mitAuswahl ? modusTitel(funktion_, modus_) : QString());
    platzhalter->setObjectName(r.ansicht);
    Leiste::titelSetzen(platzhalter, e.titel);
    return platzhalter;
}

// Everything taken over from the old view is read before it is given up, and all of it depends on
// the route being the same as before.
void BereichAnsicht::neuAufbauen(bool behalten) {
    leisteAktualisieren();
    const std::optional<std::filesystem::path> ordner = quelle_.ordner ? quelle_.ordner() : std::nullopt;
    const Route alt = route_;
    route_ = route(funktion_, modus_, gewohnheitenDatei_, ordner);
    QVariant wahl;
    // Unlike the scroll positions below, this choice is kept whenever the route stays the same, so
    // also when a new search rebuilds the view.
    if (auto* b = dynamic_cast<BehaeltWahl*>(ansicht_.data()); b && alt == route_) wahl = b->wahl();
    // A reload keeps where the user stands; another route or search starts afresh.
    Ansichtsstand::Stand stand;
    if (behalten && alt == route_) stand = Ansichtsstand::lesen(ansicht_);
    ordner_ = ordner;

    Eingaben e;
    e.funktion = funktion_;
    e.modus = modus_;
    e.suche = suche_;
    e.titel = qt(funktion_.titel());
    e.ablesungen = route_.ablesungen;
    e.datei = route_.datei;
    if (route_.tabelle) {
        e.tabellenName = *route_.tabelle;
        if (quelle_.tabelle) e.tabelle = quelle_.tabelle(*route_.tabelle);
    }

    if (inhalt_) {
        // Hidden at once so that it does not stand beside its successor. The deletion waits for
        // the event loop because the rebuild may have been started by a signal from a widget
        // inside it.
        inhalt_->hide();
        inhalt_->deleteLater();
    }
    // Both values must be set before bauen: it reads lesefehler_, and datenGeaendert later
    // compares against them. routenLesefehler in turn needs the new route_.
    gebautBeiStand_ = routen_.stand(route_.ansicht);
    lesefehler_ = routenLesefehler();
    QWidget* neu = bauen(route_, e);
    // Points to the view itself even when a frame goes around it below, so that the casts to its
    // interfaces and Ansichtsstand reach the view and not the frame.
    ansicht_ = neu;
    if (auto* b = dynamic_cast<BehaeltWahl*>(neu); b && wahl.isValid()) b->wahlSetzen(wahl);
    if (route_.hinweisleiste) {
        auto* rahmen = new QWidget;
        // The frame takes over the view's object name, so the content is found under the same name
        // with or without the hint bar.
        rahmen->setObjectName(neu->objectName());
        auto* l = new QVBoxLayout(rahmen);
        l->setContentsMargins(0, 0, 0, 0);
        l->setSpacing(0);
        l->addWidget(neu, 1);
        l->addWidget(new Hinweisleiste(
            QStringLiteral("Einnahmen.csv wird bei jedem Laden aus den Giro-Konten ergänzt (fehlende Monate je Art)."),
            "arrow.triangle.2.circlepath", rahmen));
        neu = rahmen;
    }
    inhalt_ = neu;
    layout_->addWidget(neu, 1);
    neu->show();
    // Comes after the view has its place in the layout and is shown. The state is empty unless
    // this is a reload on the same route.
    Ansichtsstand::anwenden(ansicht_, std::move(stand));
    Leiste::geaendert(this);
    emit inhaltGewechselt();
}
