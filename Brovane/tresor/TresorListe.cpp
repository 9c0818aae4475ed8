/*
 * Shows the entries of the open parts, with a filter box and list on the left and the detail view,
 * a summary or a placeholder on the right. A new revision of the session leads to neuZeichnen,
 * which updates the index, then the filter box, the list and the right side. The list model holds
 * row numbers into the index and must be emptied before the index is. The selection lives in
 * auswahl_ as uuids, so it outlasts refilling and filtering. While code itself fills the box or
 * the list, fuellt_ keeps their signals from being taken for the user's choice.
 */
#include "Brovane/tresor/TresorListe.h"

#include <QAction>
#include <QApplication>
#include <QCollator>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QGridLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListView>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "Brovane/ansicht/AnsichtLeiste.h"
#include "Brovane/ansicht/Symbole.h"
#include "Brovane/ansicht/Text.h"
#include "Brovane/tresor/PasswoerterModell.h"
#include "Brovane/tresor/Schwachpruefung.h"
#include "Brovane/tresor/TresorEintragAnsicht.h"
#include "Brovane/tresor/TresorEintragBearbeiten.h"
#include "Brovane/tresor/TresorFarbe.h"
#include "Brovane/tresor/TresorGenerator.h"
#include "Brovane/tresor/TresorImportBlatt.h"
#include "Brovane/tresor/TresorListenModell.h"
#include "VaultCore/VaultSearch.h"

namespace {

// Used for sorting group names among their siblings; entries are ordered by the index with its own
// sort keys.
const QCollator& namensVergleich() {
    static const QCollator c = [] {
        QCollator k(QLocale(QLocale::German, QLocale::Germany));
        k.setCaseSensitivity(Qt::CaseInsensitive);
        return k;
    }();
    return c;
}

// Blanks and tabs, not line breaks.
QString getrimmt(const QString& s) {
    // a and b enclose what remains, with b exclusive. Text of blanks alone ends with a equal to b
    // and gives an empty string, which listeFuellen treats as no search.
    qsizetype a = 0, b = s.size();
    while (a < b && (s[a] == QChar(' ') || s[a] == QChar('\t'))) ++a;
    while (b > a && (s[b - 1] == QChar(' ') || s[b - 1] == QChar('\t'))) --b;
    return s.mid(a, b - a);
}

void gruppenBesuchen(const VaultGroup& g, int tiefe, const std::optional<std::string>& korb,
                     std::vector<TresorListe::GruppenZeile>& out) {
    // Returning before the group is added leaves out the recycle bin together with everything
    // below it. Without a bin uuid no group is skipped.
    if (korb && g.uuid() == *korb) return;
    out.push_back({g, tiefe});
    std::vector<VaultGroup> kinder = g.groups();
    std::vector<QString> namen;
    // Siblings are sorted level by level, so a parent stays directly before its own subtree.
    // Groups of equal name keep the order they have in the vault.
    std::stable_sort(kinder.begin(), kinder.end(), [](const VaultGroup& a, const VaultGroup& b) {
        return namensVergleich().compare(qt(a.name()), qt(b.name())) < 0;
    });
    for (const VaultGroup& k : kinder) gruppenBesuchen(k, tiefe + 1, korb, out);
}

// Menu texts show "&" as a mnemonic unless doubled.
QString menuText(QString t) { return t.replace(QLatin1Char('&'), QStringLiteral("&&")); }

// Opens the context menu for the row under the pointer. It passes on the uuid instead of the row
// number, because the list may be refilled while the menu is open.
class ListenAnsicht : public QListView {
public:
    explicit ListenAnsicht(TresorListe* liste) : liste_(liste) {}

protected:
    void contextMenuEvent(QContextMenuEvent* e) override {
        const QModelIndex i = indexAt(e->pos());
        if (!i.isValid()) return;
        const std::string uuid = utf8(i.data(TresorListenModell::UuidRolle).toString());
        QMenu* m = liste_->kontextMenue(uuid, this);
        // popup returns at once, so the menu cannot be deleted here and deletes itself on closing.
        m->setAttribute(Qt::WA_DeleteOnClose);
        m->popup(e->globalPos());
    }

private:
    TresorListe* liste_;
};

}  // namespace

QString TresorBearbeitenZiel::identitaet() const { return uuid ? qt(*uuid) : QStringLiteral("neu"); }

// Builds the widgets first, connects the signals after that and fills everything with one
// neuZeichnen at the end, so no slot runs before the widgets it uses exist.
TresorListe::TresorListe(PasswoerterModell& session, const QString& suche, TresorUmgebung umgebung, QWidget* eltern)
    : QWidget(eltern), session_(session), umgebung_(TresorUmgebung::vervollstaendigt(std::move(umgebung))), suche_(suche) {
    setObjectName("TresorListe");
    auto* aussen = new QVBoxLayout(this);
    aussen->setContentsMargins(0, 0, 0, 0);
    auto* teiler = new QSplitter(Qt::Horizontal);
    aussen->addWidget(teiler);

    auto* links = new QWidget;
    links->setMinimumWidth(240);
    links->setMaximumWidth(420);
    auto* l = new QVBoxLayout(links);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    auswahlFeld_ = new QComboBox;
    auswahlFeld_->setObjectName("Filter");
    // The box takes its width from a minimum length, so a long group name does not widen the left
    // column.
    auswahlFeld_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    auto* rahmen = new QWidget;
    auto* rl = new QVBoxLayout(rahmen);
    rl->setContentsMargins(8, 8, 8, 8);
    rl->addWidget(auswahlFeld_);
    l->addWidget(rahmen);
    auto* stapel = new QWidget;
    auto* gitter = new QGridLayout(stapel);
    gitter->setContentsMargins(0, 0, 0, 0);
    liste_ = new ListenAnsicht(this);
    liste_->setObjectName("Einträge");
    liste_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // The view then measures one row and uses its size for the rest, which requires the delegate
    // to give every row the same height.
    liste_->setUniformItemSizes(true);
    liste_->setItemDelegate(new TresorZeilenDelegat(liste_));
    modell_ = new TresorListenModell(index_, this);
    liste_->setModel(modell_);
    leer_ = TresorStil::text(QString(), TresorStil::Art::neben);
    leer_->setAlignment(Qt::AlignCenter);
    // The label shares the grid cell with the list and lies on top of it; mouse events have to
    // pass through to the list.
    leer_->setAttribute(Qt::WA_TransparentForMouseEvents);
    gitter->addWidget(liste_, 0, 0);
    gitter->addWidget(leer_, 0, 0, Qt::AlignCenter);
    l->addWidget(stapel, 1);
    teiler->addWidget(links);

    rechts_ = new QStackedWidget;
    rechts_->setMinimumWidth(380);
    // The callback reads detail_ when it is called, not now: the pointer is assigned only after
    // this constructor returns, and rechtsZeigen replaces it later.
    detail_ = new TresorEintragAnsicht(session_, umgebung_, [this] { bearbeitenOeffnen(detail_->uuid()); });
    zusammenfassung_ = new QWidget;
    zusammenfassung_->setObjectName("Zusammenfassung");
    platzhalter_ = new QWidget;
    auto* p = new QVBoxLayout(platzhalter_);
    p->addStretch(1);
    platzhalterZahl_ = TresorStil::text(QString(), TresorStil::Art::titel3);
    p->addWidget(platzhalterZahl_, 0, Qt::AlignHCenter);
    p->addWidget(TresorStil::text(QStringLiteral("Links einen Eintrag wählen"), TresorStil::Art::neben), 0,
                 Qt::AlignHCenter);
    p->addStretch(1);
    rechts_->addWidget(detail_);
    rechts_->addWidget(zusammenfassung_);
    rechts_->addWidget(platzhalter_);
    teiler->addWidget(rechts_);
    teiler->setStretchFactor(0, 0);
    teiler->setStretchFactor(1, 1);
    teiler->setSizes({300, 700});

    // Toolbar.
    arbeitet_ = new QProgressBar;
    // An empty range makes the bar a running busy indicator without a percentage.
    arbeitet_->setRange(0, 0);
    arbeitet_->setMaximumWidth(40);
    arbeitet_->setMaximumHeight(6);
    arbeitet_->setTextVisible(false);
    QAction* arbeitetAktion = Leiste::hinzufuegen(this, arbeitet_, Leiste::Platz::primaer);
    auto* neu = new QAction(TresorStil::symbol("plus"), QStringLiteral("Neues Passwort"), this);
    auto* importieren = new QAction(TresorStil::symbol("square.and.arrow.down"), QStringLiteral("Importieren…"), this);
    importieren->setToolTip(QStringLiteral("Password Depot (XML oder CSV), Apple Passwörter, KeePassXC"));
    auto* generator = new QAction(TresorStil::symbol("wand.and.stars"), QStringLiteral("Generator"), this);
    for (QAction* a : {neu, importieren, generator}) Leiste::hinzufuegen(this, a, Leiste::Platz::primaer);
    connect(neu, &QAction::triggered, this, [this] { bearbeitenOeffnen(std::nullopt); });
    connect(importieren, &QAction::triggered, this, &TresorListe::importOeffnen);
    connect(generator, &QAction::triggered, this, [this] {
        auto* blatt = new TresorGeneratorBlatt(session_, this);
        blatt->setAttribute(Qt::WA_DeleteOnClose);
        // open does not block; the sheet deletes itself when closed, so no pointer to it is kept.
        blatt->open();
    });
    auto* exportMenue = new QMenu(this);
    exportTmv_ = exportMenue->addAction(QStringLiteral("Tresor-Datei sichern unter… (.tmv, doppelt verschlüsselt)"));
    exportKdbx_ = exportMenue->addAction(QStringLiteral("Als KDBX exportieren… (für KeePassXC)"));
    auto* exportKnopf = new QToolButton;
    exportKnopf->setObjectName("Export");
    exportKnopf->setText(QStringLiteral("Export"));
    exportKnopf->setIcon(TresorStil::symbol("square.and.arrow.up"));
    exportKnopf->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    exportKnopf->setAutoRaise(true);
    // A click opens the menu at once, since the button has no action of its own.
    exportKnopf->setPopupMode(QToolButton::InstantPopup);
    exportKnopf->setMenu(exportMenue);
    Leiste::hinzufuegen(this, exportKnopf, Leiste::Platz::primaer);
    sperren_ = new QAction(TresorStil::symbol("lock"), QStringLiteral("Sperren"), this);
    Leiste::hinzufuegen(this, sperren_, Leiste::Platz::primaer);

    connect(exportTmv_, &QAction::triggered, this, [this] { exportieren(false); });
    connect(exportKdbx_, &QAction::triggered, this, [this] { exportieren(true); });
    connect(sperren_, &QAction::triggered, &session_, &PasswoerterModell::sperren);
    connect(auswahlFeld_, &QComboBox::currentIndexChanged, this, [this](int i) {
        // comboFilter_ runs parallel to the rows of the box, separators included, so the row
        // number is the index. Changes made while filling are ignored, and -1 means nothing is
        // chosen.
        if (fuellt_ || i < 0 || i >= static_cast<int>(comboFilter_.size())) return;
        // A copy, because both ways on from here can refill comboFilter_.
        const TresorFilter f = comboFilter_[static_cast<std::size_t>(i)];
        if (f.fall == TresorFilter::Fall::sicherungen) {
            // The backups item never stays chosen.
            filterAuswahlFuellen();
            // Set before the signal, so that a receiver already finds it true.
            sicherungenZeigen_ = true;
            emit sicherungenOeffnen();
            return;
        }
        filterSetzen(f);
    });
    // Must come after setModel, which gives the view a new selection model; a connection made
    // earlier would hang on the old one.
    connect(liste_->selectionModel(), &QItemSelectionModel::selectionChanged, this, &TresorListe::auswahlAusListe);
    connect(&session_, &PasswoerterModell::revisionChanged, this, &TresorListe::neuZeichnen);
    connect(&session_, &PasswoerterModell::messageChanged, this, &TresorListe::meldungZeigen);
    connect(&session_, &PasswoerterModell::busyChanged, arbeitetAktion, &QAction::setVisible);
    connect(&session_, &PasswoerterModell::tresorChanged, this, [this] {
        if (!session_.vault()) leeren();
    });
    // A long password's rating ended: its row may join "Zu prüfen".
    connect(&session_.schwachpruefung(), &Schwachpruefung::fertig, this, [this] {
        // nachtragen refuses when the index is behind the session; the redraw for the new revision
        // then covers the verdict.
        if (!session_.vault() || !index_.nachtragen(session_)) return;
        filterAuswahlFuellen();
        // Several rows may have got their verdict, so no single one is named (-1) and the model is
        // told that all may have changed.
        listeFuellen(-1);
        modell_->allesGeaendert();
        // The detail view follows the verdict itself; the summary of several is built here.
        if (auswahl_.size() >= 2) rechtsZeigen();
    });
    // busyChanged reports later changes only; the state at construction has to be read once.
    arbeitetAktion->setVisible(session_.busy());
    neuZeichnen();
}

// leeren overwrites the folded search texts, while the plain destruction of the rows would just
// free them.
TresorListe::~TresorListe() { index_.leeren(); }

void TresorListe::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // A vault just created may ask for the import sheet once.
    if (!e->spontaneous() && session_.importNachAnlegen()) {
        importOeffnen();
        session_.setImportNachAnlegen(false);
    }
    // A message that arrived while the list was hidden was held back by meldungZeigen and is shown
    // now.
    meldungZeigen();
}

void TresorListe::bearbeitenOeffnen(std::optional<std::string> uuid) {
    std::optional<std::string> gruppe;
    // A group deleted meanwhile is no place to start in.
    if (filter_.fall == TresorFilter::Fall::gruppe && session_.gruppe(filter_.gruppe)) gruppe = filter_.gruppe;
    std::vector<std::string> reihenfolge;
    // An existing entry is opened with the uuids in the order shown; a new one gets an empty
    // order. This has to be read before uuid is moved into the sheet.
    if (uuid) reihenfolge = angezeigteEintraege();
    auto* blatt = new TresorEintragBearbeiten(session_, umgebung_, std::move(uuid), std::move(gruppe),
                                              std::move(reihenfolge), this);
    blatt->setAttribute(Qt::WA_DeleteOnClose);
    blatt->open();
}

void TresorListe::importOeffnen() {
    auto* blatt = new TresorImportBlatt(session_, {}, this);
    blatt->setAttribute(Qt::WA_DeleteOnClose);
    blatt->open();
}

void TresorListe::sucheSetzen(const QString& suche) {
    // Setting the same text again neither refills the list nor counts as activity. A real change
    // does count, so typing a search renews the time of last activity.
    if (suche == suche_) return;
    suche_ = suche;
    session_.setLastActivity(session_.jetzt());
    listeFuellen();
}

void TresorListe::filterSetzen(const TresorFilter& f) {
    // The backups are a page of their own, not a filter of the list: the request goes out as a
    // signal and the current filter stays.
    if (f.fall == TresorFilter::Fall::sicherungen) {
        sicherungenZeigen_ = true;
        emit sicherungenOeffnen();
        return;
    }
    filter_ = f;
    filterAuswahlFuellen();
    listeFuellen();
}

void TresorListe::auswahlSetzen(const std::set<std::string>& a) {
    // Set before listeFuellen, which marks the rows from it. Since filling mutes the list's own
    // signal, the right side has to be updated explicitly. Uuids that the filter hides stay
    // selected without a mark.
    auswahl_ = a;
    listeFuellen();
    rechtsZeigen();
}

void TresorListe::leeren() {
    // The rows shown point into the index: they go first.
    modell_->setzen({}, false);
    index_.leeren();
}

void TresorListe::neuZeichnen() {
    if (!session_.vault()) {
        leeren();
        return;
    }
    // The index says how much changed, and the view redraws accordingly: after a mere use the
    // right side stays untouched, and after a change to one entry the model learns which row it
    // was.
    switch (index_.aktualisieren(session_)) {
        case TresorIndex::Ergebnis::benutzt:
            // A copy: only the recently used list depends on when an entry was used.
            filterAuswahlFuellen();
            if (filter_.fall == TresorFilter::Fall::zuletzt) listeFuellen(-1);
            return;
        case TresorIndex::Ergebnis::zeile:
            filterAuswahlFuellen();
            listeFuellen(index_.geaenderteZeile());
            rechtsZeigen();
            return;
        // An unchanged index still gets a full redraw: angezeigteEintraege may have brought it up
        // to date earlier, with the filter box and the right side still behind.
        case TresorIndex::Ergebnis::keins:
        case TresorIndex::Ergebnis::neu: break;
    }
    filterAuswahlFuellen();
    listeFuellen();
    rechtsZeigen();
}

// The root has depth 0 and comes first; a vault without a root group gives an empty list.
std::vector<TresorListe::GruppenZeile> TresorListe::gruppenZeilen(const Vault& v) {
    std::vector<GruppenZeile> out;
    if (const XMLNodePtr wurzel = v.rootGroup()) gruppenBesuchen(VaultGroup{wurzel}, 0, v.recycleBinUUID(), out);
    return out;
}

// Takes the group's own entries first, then those of all subgroups, so filtering by a group also
// shows what is nested deeper. The order follows the tree; callers sort by title.
std::vector<VaultEntry> TresorListe::gruppenEintraege(const VaultGroup& g) {
    std::vector<VaultEntry> out = g.entries();
    for (const VaultGroup& k : g.groups()) {
        auto mehr = gruppenEintraege(k);
        out.insert(out.end(), mehr.begin(), mehr.end());
    }
    return out;
}

// filterAuswahlFuellen places its separators by position and depends on this order: four fixed
// filters, the kinds, the general groups, the hidden part's groups, then recycle bin and backups
// as the last two.
std::vector<std::pair<QString, TresorFilter>> TresorListe::filterEintraege() const {
    using F = TresorFilter::Fall;
    std::vector<std::pair<QString, TresorFilter>> out;
    out.push_back({"Alle (" + QString::number(index_.anzahlAlle()) + ")", {F::alle, {}, {}}});
    out.push_back({QStringLiteral("Bald fällig"), {F::bald, {}, {}}});
    out.push_back({QStringLiteral("Zuletzt benutzt"), {F::zuletzt, {}, {}}});
    out.push_back({"Zu prüfen (" + QString::number(index_.anzahlPruefen()) + ")", {F::pruefen, {}, {}}});
    for (EntryKind::Case k : EntryKind::allCases)
        out.push_back({TresorListenModell::filterText(k) + " (" + QString::number(index_.anzahlArt(k)) + ")",
                       TresorFilter::vonArt(k)});
    // Each level indents by three blanks, so a group at depth 2 starts after six.
    if (const auto v = session_.vault())
        for (const GruppenZeile& z : gruppenZeilen(*v))
            out.push_back({QString(z.depth * 3, QChar(' ')) + qt(z.group.name()), TresorFilter::vonGruppe(z.group.uuid())});
    // The root of the hidden part is labelled "Geheim" whatever its own name is; deeper groups
    // show theirs.
    if (const auto g = session_.secret())
        for (const GruppenZeile& z : gruppenZeilen(*g))
            out.push_back({QString(z.depth * 3, QChar(' ')) + QStringLiteral("🔒 ") +
                               (z.depth == 0 ? QStringLiteral("Geheim") : qt(z.group.name())),
                           TresorFilter::vonGruppe(z.group.uuid())});
    out.push_back({QStringLiteral("Papierkorb"), {F::papierkorb, {}, {}}});
    out.push_back({"Sicherungen (" + QString::number(session_.sicherungen().size()) + ")…", {F::sicherungen, {}, {}}});
    return out;
}

// Mends the texts in place when the filters are the same as before and rebuilds the box otherwise.
// In both cases it ends by choosing the row of filter_, or none when that filter is no longer
// offered.
void TresorListe::filterAuswahlFuellen() {
    const auto eintraege = filterEintraege();
    // Marks separator rows: it shares its case with the real backups item and differs by the "-"
    // in gruppe, which is why gruppe is checked separately below.
    const TresorFilter trenner{TresorFilter::Fall::sicherungen, {}, "-"};
    // The same filters as shown: only texts (counts) to mend.
    std::vector<int> stellen;
    for (std::size_t i = 0; i < comboFilter_.size(); ++i)
        if (!(comboFilter_[i] == trenner && comboFilter_[i].gruppe == "-")) stellen.push_back(static_cast<int>(i));
    // The sizes are compared first because std::equal gets no end for the second range and would
    // read past stellen.
    if (stellen.size() == eintraege.size() &&
        std::equal(eintraege.begin(), eintraege.end(), stellen.begin(), [&](const auto& e, int stelle) {
            const TresorFilter& f = comboFilter_[static_cast<std::size_t>(stelle)];
            return f == e.second && f.gruppe == e.second.gruppe;
        })) {
        fuellt_ = true;
        int gewaehlt = -1;
        for (std::size_t i = 0; i < eintraege.size(); ++i) {
            // stellen translates an entry's number to its row in the box: with a separator in row
            // 4, entry 3 is row 3 and entry 4 is row 5.
            if (auswahlFeld_->itemText(stellen[i]) != eintraege[i].first) auswahlFeld_->setItemText(stellen[i], eintraege[i].first);
            if (eintraege[i].second == filter_) gewaehlt = stellen[i];
        }
        auswahlFeld_->setCurrentIndex(gewaehlt);
        fuellt_ = false;
        return;
    }
    // Clearing, adding the first item and choosing a row can each change the current index;
    // without the flag this would set a filter halfway through.
    fuellt_ = true;
    auswahlFeld_->clear();
    comboFilter_.clear();
    // The number of the first general group. With nine kinds, entries 4 to 12 are the kinds and
    // the groups begin at 13; five general groups then put the hidden part's first at 18.
    const int arten = 4 + static_cast<int>(EntryKind::allCases.size());
    const int allgemein = session_.vault() ? static_cast<int>(gruppenZeilen(*session_.vault()).size()) : 0;
    // A separator row stands for a filter that is never chosen.
    int gewaehlt = -1;
    for (std::size_t i = 0; i < eintraege.size(); ++i) {
        const int n = static_cast<int>(i);
        // Separators before the kinds, the groups, the hidden part's groups and the recycle bin.
        if (n == 4 || n == arten || (session_.secret() && n == arten + allgemein) ||
            n == static_cast<int>(eintraege.size()) - 2) {
            auswahlFeld_->insertSeparator(auswahlFeld_->count());
            // A separator takes up a row in the box, so comboFilter_ needs an element for it or
            // all later rows would point to the wrong filter.
            comboFilter_.push_back(trenner);
        }
        const TresorFilter& f = eintraege[i].second;
        QIcon icon;
        if (f.fall == TresorFilter::Fall::pruefen) icon = TresorStil::symbol("exclamationmark.triangle");
        if (f.fall == TresorFilter::Fall::art) icon = TresorStil::symbol(f.art.symbol());
        if (f.fall == TresorFilter::Fall::sicherungen) icon = TresorStil::symbol("clock.arrow.circlepath");
        auswahlFeld_->addItem(icon, eintraege[i].first);
        comboFilter_.push_back(f);
        // The row is taken from the box, not from i, because the separators before it shift the
        // numbers.
        if (f == filter_) gewaehlt = auswahlFeld_->count() - 1;
    }
    auswahlFeld_->setCurrentIndex(gewaehlt);
    fuellt_ = false;
}

// Brings index and list up to date before reading, so the uuids match the current revision, filter
// and search. Filling keeps the selection.
std::vector<std::string> TresorListe::angezeigteEintraege() {
    index_.aktualisieren(session_);
    std::vector<std::string> out;
    listeFuellen();
    for (int r = 0; r < modell_->rowCount(); ++r) out.push_back(modell_->uuid(r));
    return out;
}

// Chooses row numbers by filter and search, hands them to the model and marks the selected rows
// again. Without geaendert the whole list is set anew; with it the existing list is adapted, where
// the number names the changed row and -1 names none.
void TresorListe::listeFuellen(std::optional<int> geaendert) {
    using F = TresorFilter::Fall;
    const auto& zeilen = index_.zeilen();
    const QString q = getrimmt(suche_);
    const std::vector<std::string> woerter = q.isEmpty() ? std::vector<std::string>() : VaultSearch::words(utf8(q));
    const bool korbFilter = filter_.fall == F::papierkorb;
    auto passt = [&](int r) {
        const TresorIndexZeile& z = zeilen[static_cast<std::size_t>(r)];
        if (q.isEmpty()) return true;
        // A search leaves out deleted entries unless the recycle bin is the filter, even if the
        // session's list of entries contains them.
        if (z.papierkorb && !korbFilter) return false;
        return TresorIndex::trifft(z, woerter);
    };
    // Turns entries into row numbers and keeps their order. Entries the index does not know are
    // dropped.
    auto ausEintraegen = [&](const std::vector<VaultEntry>& eintraege) {
        std::vector<int> r;
        for (const VaultEntry& e : eintraege) {
            const int z = index_.zeile(e.uuid());
            if (z >= 0 && passt(z)) r.push_back(z);
        }
        return r;
    };
    std::vector<int> reihen;
    switch (filter_.fall) {
        case F::alle:
        case F::sicherungen:
        case F::art:
        case F::pruefen:
            // The walk follows the index's title order, so these filters need no sorting of their
            // own.
            for (int r : index_.sortiert()) {
                const TresorIndexZeile& z = zeilen[static_cast<std::size_t>(r)];
                if (z.papierkorb) continue;
                if (filter_.fall == F::art && z.art != filter_.art) continue;
                if (filter_.fall == F::pruefen && !z.pruefen) continue;
                if (passt(r)) reihen.push_back(r);
            }
            break;
        case F::gruppe:
            // A group deleted meanwhile yields an empty list; the filter itself is kept.
            if (const auto g = session_.gruppe(filter_.gruppe)) reihen = ausEintraegen(gruppenEintraege(*g));
            index_.nachTitel(reihen);
            break;
        // Expiring and recently used entries stay in the order the session gives them; sorting by
        // title would destroy it.
        case F::bald: reihen = ausEintraegen(session_.laufenBaldAb()); break;
        case F::zuletzt: reihen = ausEintraegen(session_.zuletztBenutzt()); break;
        case F::papierkorb:
            // Each open part can have a bin of its own. Their rows are collected one after the
            // other and then sorted together.
            for (const auto& teil : session_.offeneTresore())
                if (const auto korb = teil->recycleBinGroup()) {
                    auto mehr = ausEintraegen(gruppenEintraege(*korb));
                    reihen.insert(reihen.end(), mehr.begin(), mehr.end());
                }
            index_.nachTitel(reihen);
            break;
    }

    // Setting the rows and marking them changes the list's selection. If auswahlAusListe took that
    // as the user's doing, it would drop selected entries that the filter hides.
    fuellt_ = true;
    if (geaendert)
        modell_->setzenNach(std::move(reihen), session_.secret() != nullptr, *geaendert);
    else
        modell_->setzen(std::move(reihen), session_.secret() != nullptr);
    // The reverse of the model's rows: shown rows 7 and 2 give position[7] = 0 and position[2] =
    // 1, and rows not shown keep -1. Each selected uuid then needs one lookup instead of a search
    // through the list.
    std::vector<int> position(zeilen.size(), -1);
    for (std::size_t i = 0; i < modell_->reihen().size(); ++i)
        position[static_cast<std::size_t>(modell_->reihen()[i])] = static_cast<int>(i);
    QItemSelection auswahl;
    for (const std::string& u : auswahl_) {
        const int z = index_.zeile(u);
        if (z < 0 || position[static_cast<std::size_t>(z)] < 0) continue;
        const QModelIndex i = modell_->index(position[static_cast<std::size_t>(z)]);
        auswahl.select(i, i);
    }
    // The marks are set in one call, so the old selection is replaced in a single step.
    liste_->selectionModel()->select(auswahl, QItemSelectionModel::ClearAndSelect);
    fuellt_ = false;
    leer_->setText(suche_.isEmpty() ? QStringLiteral("Keine Einträge") : QStringLiteral("Keine Treffer"));
    leer_->setVisible(modell_->rowCount() == 0);
}

void TresorListe::auswahlAusListe() {
    if (fuellt_) return;
    // With A and B selected and B hidden by the search, a Ctrl-click on C leaves A, B and C
    // selected; a plain click on C leaves C alone.
    std::set<std::string> neu;
    for (const QModelIndex& i : liste_->selectionModel()->selectedIndexes())
        neu.insert(utf8(i.data(TresorListenModell::UuidRolle).toString()));
    // Adding with Ctrl or Shift keeps selected entries that the filter hides.
    if (QApplication::keyboardModifiers() & (Qt::ControlModifier | Qt::ShiftModifier))
        for (const std::string& u : auswahl_)
            if (modell_->zeileVon(u) < 0) neu.insert(u);
    auswahl_ = std::move(neu);
    rechtsZeigen();
}

void TresorListe::rechtsZeigen() {
    // A single selected entry that no longer exists fails this test and the next one, and so ends
    // at the placeholder.
    if (auswahl_.size() == 1 && session_.eintrag(*auswahl_.begin())) {
        // Only coming back from another page makes a new view. Going from one entry to the next
        // keeps the view and passes it the new uuid.
        if (rechts_->currentWidget() != detail_) {
            // A fresh detail view: nothing revealed.
            auto* neu = new TresorEintragAnsicht(session_, umgebung_, [this] { bearbeitenOeffnen(detail_->uuid()); });
            rechts_->insertWidget(0, neu);
            rechts_->removeWidget(detail_);
            // Deleted later, not at once, since a call from the old view may still be under way.
            detail_->deleteLater();
            detail_ = neu;
        }
        detail_->uuidSetzen(*auswahl_.begin());
        rechts_->setCurrentWidget(detail_);
    } else if (auswahl_.size() >= 2) {
        zusammenfassungBauen(zusammenfassung_);
        rechts_->setCurrentWidget(zusammenfassung_);
    } else {
        platzhalterZahl_->setText(QString::number(index_.anzahlAlle()) + QStringLiteral(" Passwörter"));
        rechts_->setCurrentWidget(platzhalter_);
    }
}

// Builds the page anew on each call, because counts, buttons and hints depend on the selection and
// on whether the hidden part is open.
void TresorListe::zusammenfassungBauen(QWidget* ziel) {
    qDeleteAll(ziel->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
    // A widget accepts no second layout while it still has one. On the first call there is none,
    // and deleting null does nothing.
    delete ziel->layout();
    auto* v = new QVBoxLayout(ziel);
    v->setSpacing(12);
    v->addStretch(1);
    int n = 0, s = 0;
    const auto geheim = session_.secret();
    for (const std::string& u : auswahl_) {
        // Selected entries that no longer exist are not counted, so the title can show fewer than
        // auswahl_ holds.
        if (!session_.eintrag(u)) continue;
        ++n;
        if (geheim && geheim->entryByUUID(u)) ++s;
    }
    QLabel* titel = TresorStil::text(QString::number(n) + QStringLiteral(" Einträge ausgewählt"), TresorStil::Art::titel3);
    titel->setObjectName("anzahl");
    v->addWidget(titel, 0, Qt::AlignHCenter);
    const std::vector<std::string> alle(auswahl_.begin(), auswahl_.end());
    if (geheim) {
        QLabel* teile = TresorStil::text(QString::number(n - s) + QStringLiteral(" allgemein, ") + QString::number(s) +
                                             QStringLiteral(" geheim"),
                                         TresorStil::Art::neben);
        teile->setObjectName("teile");
        v->addWidget(teile, 0, Qt::AlignHCenter);
        auto* inGeheim = new QPushButton(TresorStil::symbol("lock.fill"), QStringLiteral("In den geheimen Teil verschieben"));
        // Each button is off when it would have nothing to move. Of five entries with two hidden,
        // the label reads "3 allgemein, 2 geheim" and both are on; with all five hidden only the
        // way back is.
        inGeheim->setEnabled(s != n);
        auto* inAllgemein = new QPushButton(QStringLiteral("In den allgemeinen Teil verschieben"));
        inAllgemein->setEnabled(s != 0);
        connect(inGeheim, &QPushButton::clicked, this, [this, alle] { verschieben(alle, true); });
        connect(inAllgemein, &QPushButton::clicked, this, [this, alle] { verschieben(alle, false); });
        v->addWidget(inGeheim, 0, Qt::AlignHCenter);
        v->addWidget(inAllgemein, 0, Qt::AlignHCenter);
        QLabel* hinweis = TresorStil::text(QStringLiteral("Verschobene Einträge verschwinden aus dem anderen Teil; mit dem "
                                                          "allgemeinen Passwort sind sie dann nicht mehr zu sehen."),
                                           TresorStil::Art::kleinNeben);
        hinweis->setWordWrap(true);
        hinweis->setAlignment(Qt::AlignHCenter);
        // A fixed width: a wrapped label under an alignment gets its height from its width only then.
        hinweis->setFixedWidth(320);
        hinweis->setMinimumHeight(hinweis->heightForWidth(320));
        v->addWidget(hinweis, 0, Qt::AlignHCenter);
    } else {
        QLabel* hinweis = TresorStil::text(
            QStringLiteral("Zum Verschieben in den geheimen Teil mit dem geheimen Passwort entsperren."),
            TresorStil::Art::kleinNeben);
        hinweis->setWordWrap(true);
        hinweis->setAlignment(Qt::AlignHCenter);
        hinweis->setFixedWidth(320);
        // The height for the wrapped text is reserved, so the layout cannot cut off its last
        // lines.
        hinweis->setMinimumHeight(hinweis->heightForWidth(320));
        v->addWidget(hinweis, 0, Qt::AlignHCenter);
    }
    v->addStretch(1);
}

void TresorListe::verschieben(const std::vector<std::string>& uuids, bool inGeheim) {
    // The return value decides the notice: 1 gives "1 Eintrag in den geheimen Teil verschoben", 3
    // gives "3 Einträge", and 0 or less reports that nothing was moved.
    const int c = session_.inTeilVerschieben(uuids, inGeheim);
    // The selection is dropped even when nothing was moved, and before listeFuellen, which would
    // otherwise mark those rows again.
    auswahl_.clear();
    if (c > 0)
        session_.setToast(QString::number(c) + (c == 1 ? QStringLiteral(" Eintrag") : QStringLiteral(" Einträge")) +
                          QStringLiteral(" in den ") + (inGeheim ? QStringLiteral("geheimen") : QStringLiteral("allgemeinen")) +
                          QStringLiteral(" Teil verschoben"));
    else
        session_.setToast(QStringLiteral("Nichts verschoben"));
    listeFuellen();
    rechtsZeigen();
}

// Builds the menu and leaves showing and deleting it to the caller; given no parent, the list owns
// it.
QMenu* TresorListe::kontextMenue(const std::string& uuid, QWidget* eltern) {
    auto* m = new QMenu(eltern ? eltern : this);
    PasswoerterModell* s = &session_;
    // The entry is looked up when the action is chosen, not when the menu is built: it may have
    // been deleted in between, and then nothing is copied.
    m->addAction(QStringLiteral("Benutzer kopieren"), this, [s, uuid] {
        if (const auto e = s->eintrag(uuid)) s->kopieren(qt(e->userName()), e);
    });
    m->addAction(QStringLiteral("Passwort kopieren"), this, [s, uuid] {
        if (const auto e = s->eintrag(uuid)) {
            const auto p = e->protectedPassword();
            // The password is read only at this moment. An entry without one passes on an empty
            // text.
            s->kopieren(p ? qt(p->string()) : QString(), e);
        }
    });
    // Moving is offered only while the hidden part is open.
    if (const auto geheim = session_.secret()) {
        m->addSeparator();
        std::vector<std::string> ziele{uuid};
        // A click on a selected entry applies to the whole selection; a click on any other entry
        // applies to that one alone and leaves the selection as it is.
        if (auswahl_.count(uuid)) ziele.assign(auswahl_.begin(), auswahl_.end());
        // The clicked entry alone sets the direction, even if the selection contains entries of
        // both parts.
        const bool inAllgemein = geheim->entryByUUID(uuid).has_value();
        const QString rest = inAllgemein ? QStringLiteral(" in den allgemeinen Teil verschieben")
                                         : QStringLiteral(" in den geheimen Teil verschieben");
        const QString text = ziele.size() >= 2 ? QString::number(ziele.size()) + rest
                                               : (inAllgemein ? QStringLiteral("In den allgemeinen Teil verschieben")
                                                              : QStringLiteral("In den geheimen Teil verschieben"));
        QPointer<TresorListe> selbst(this);
        m->addAction(menuText(text), this, [selbst, ziele, inAllgemein] {
            if (selbst) selbst->verschieben(ziele, !inAllgemein);
        });
    }
    return m;
}

// Keeps at most one message box in step with the session's message: no message closes it, and a
// new one replaces the text of the open box.
void TresorListe::meldungZeigen() {
    const auto& text = session_.message();
    if (!text) {
        if (meldung_) meldung_->close();
        return;
    }
    // Nothing is shown while the list is hidden. The message stays in the session and showEvent
    // calls here again.
    if (!isVisible()) return;
    if (!meldung_) {
        meldung_ = new QMessageBox(QMessageBox::Warning, QStringLiteral("Passwörter"), QString(), QMessageBox::Ok, this);
        // Plain text, so that characters such as "<" in a message are shown and not taken for
        // markup.
        meldung_->setTextFormat(Qt::PlainText);
        meldung_->setAttribute(Qt::WA_DeleteOnClose);
        connect(meldung_, &QMessageBox::finished, this, [this] {
            // Forgotten before the message is cleared: clearing can lead back here through
            // messageChanged, and the box now closing must not be closed a second time.
            meldung_ = nullptr;
            session_.setMessage(std::nullopt);
        });
        meldung_->open();
    }
    meldung_->setText(*text);
}

// KDBX asks for confirmation first; the vault file goes straight to the save panel. Declining the
// question or giving no target ends here, before the session is asked to write anything.
void TresorListe::exportieren(bool kdbx) {
    if (kdbx) {
        TresorUmgebung::Frage f;
        f.titel = QStringLiteral("Export");
        f.text = QStringLiteral("KDBX-Datei ist nur einfach verschlüsselt");
        f.informativ = QStringLiteral(
            "Die KDBX-Datei hat nur die innere Verschlüsselung (ChaCha20) mit demselben Master-Passwort. KeePassXC kann "
            "sie öffnen. Für Sicherungen lieber die Tresor-Datei (.tmv) nehmen.");
        f.handeln = QStringLiteral("Weiter");
        if (!umgebung_.nachfrage(this, f)) return;
    }
    const auto ziel = umgebung_.speichernUnter(this, kdbx ? QStringLiteral("Passwörter.kdbx") : QStringLiteral("Tresor.tmv"));
    if (!ziel) return;
    if (kdbx)
        session_.kdbxExportieren(*ziel);
    else
        session_.dateiSichernUnter(*ziel);
}
