#include "Brovane/aufgaben/AufgabenAnsicht.h"

#include <QAction>
#include <QDateEdit>
#include <QLineEdit>
#include <QDate>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QSettings>
#include <QShortcut>
#include <QSplitter>
#include <QTableView>
#include <QToolButton>
#include <QUuid>
#include <QVBoxLayout>
#include <QSignalBlocker>
#include <algorithm>
#include <limits>
#include <chrono>
#include <numeric>

#include "Brovane/ansicht/AnsichtLeiste.h"
#include "Brovane/ansicht/Aufgabenpalette.h"
#include "Brovane/ansicht/KeinInhalt.h"
#include "Brovane/ansicht/Symbole.h"
#include "Brovane/ansicht/Text.h"
#include "Brovane/aufgaben/AufgabeBlatt.h"
#include "Brovane/aufgaben/AufgabeZeileDelegat.h"
#include "Brovane/aufgaben/AufgabenKalender.h"
#include "Brovane/aufgaben/AufgabenWerkzeuge.h"
#include "Brovane/speicher/TilomaDaten.h"
#include "core/aufgaben/Aufgabenfarbe.h"
#include "core/aufgaben/Checkliste.h"
#include "core/aufgaben/Kategoriewahl.h"
#include "core/aufgaben/Projekte.h"
#include "core/aufgaben/Verschieben.h"
#include "core/basis/Unicode.h"

namespace {

constexpr const char* ziehPraefix = "mervask-aufgaben:";

QString kurzDatum(const Tag& t) {
    const QDate d(static_cast<int>(t.jahr), static_cast<int>(t.monat), static_cast<int>(t.tag));
    return QLocale().toString(d, QLocale::ShortFormat);
}

QString anzahlText(std::size_t n) { return QString::number(static_cast<qlonglong>(n)); }

}  // namespace

QString aufgabenSichtTitel(const AufgabenSicht& sicht) {
    using Art = AufgabenSicht::Art;
    switch (sicht.art) {
        case Art::band: return sicht.band ? qt(sicht.band->titel()) : QString();
        case Art::kategorie: {
            QStringList teile;
            for (const std::string& p : sicht.pfad) teile << qt(p);
            return teile.join(QStringLiteral(" › "));
        }
        case Art::alle: return QStringLiteral("Aufgaben");
        case Art::wiederkehrend: return QStringLiteral("Wiederkehrend");
        case Art::erledigt: return QStringLiteral("Erledigt");
    }
    return {};
}

QString aufgabenZiehdaten(const std::vector<std::string>& ids) {
    QStringList teile;
    for (const std::string& id : ids) teile << qt(id);
    return QLatin1String(ziehPraefix) + teile.join(QLatin1Char(','));
}

// --- model ------------------------------------------------------------------------

AufgabenModell::AufgabenModell(TilomaDaten& daten, QObject* eltern) : QAbstractTableModel(eltern), daten_(daten) {
    collator_.setNumericMode(true);
    collator_.setCaseSensitivity(Qt::CaseInsensitive);
}

int AufgabenModell::rowCount(const QModelIndex& p) const { return p.isValid() ? 0 : static_cast<int>(zeilen_.size()); }
int AufgabenModell::columnCount(const QModelIndex& p) const { return p.isValid() ? 0 : spaltenAnzahl; }

void AufgabenModell::zeilenSetzen(std::vector<AufgabeZeile> zeilen, const Tag& heute, bool nachKategorie) {
    beginResetModel();
    zeilen_ = std::move(zeilen);
    infos_.clear();
    infos_.reserve(zeilen_.size());
    for (const AufgabeZeile& z : zeilen_) {
        Info info;
        const Aufgabe& a = z.a;
        info.titel = qt(a.titel);
        info.tooltip = info.titel.toHtmlEscaped();
        if (!z.istKopf()) {
            const auto zeilenListe = Unicode::zeilen(a.details);
            if (!a.details.empty() && !zeilenListe.empty()) info.details = qt(zeilenListe.front());
            if (auto s = Checkliste::stand(a.details))
                info.checkliste = QString::number(static_cast<qlonglong>(s->erledigt)) + QLatin1Char('/') +
                                  QString::number(static_cast<qlonglong>(s->gesamt));
            if (a.datum) {
                info.datum = kurzDatum(*a.datum);
                if (!a.uhrzeit.empty()) info.datum += QStringLiteral(", ") + qt(a.uhrzeit);
            }
            if (a.dauerMinuten) info.dauer = QString::number(static_cast<qlonglong>(*a.dauerMinuten)) + QStringLiteral(" min");
            info.kategorie = z.kategorieText().empty() ? QString() : qt(z.kategorieText());
            const auto w = a.wirksamesDatum(heute);
            info.ueberfaellig = !a.erledigt && w && *w < heute;
            if (auto index = Aufgabenfarbe::farbe(a, nachKategorie, daten_.kategoriefarben()))
                if (Aufgabenpalette::farbe(*index)) info.farbe = *index;
            if (!info.details.isEmpty()) info.tooltip += QStringLiteral("<br>") + qt(a.details).toHtmlEscaped();
        }
        info.datumSchluessel = a.datum ? a.datum->tageszahl() : std::numeric_limits<std::int64_t>::max();
        infos_.push_back(std::move(info));
    }
    endResetModel();
}

int AufgabenModell::zeileVon(const std::string& id) const {
    for (std::size_t i = 0; i < zeilen_.size(); ++i)
        if (zeilen_[i].id() == id) return static_cast<int>(i);
    return -1;
}

void AufgabenModell::sortieren(int spalte, Qt::SortOrder richtung) {
    if (spalte != titel && spalte != datum && spalte != kategorie) return;
    std::vector<std::size_t> reihe(zeilen_.size());
    std::iota(reihe.begin(), reihe.end(), 0);
    // Keys once per row: a collator key per text, not a comparison per pair.
    std::vector<QCollatorSortKey> schluessel;
    if (spalte != datum) {
        schluessel.reserve(zeilen_.size());
        for (const Info& i : infos_) schluessel.push_back(collator_.sortKey(spalte == titel ? i.titel : i.kategorie));
    }
    const bool ab = richtung == Qt::DescendingOrder;
    std::stable_sort(reihe.begin(), reihe.end(), [&](std::size_t x, std::size_t y) {
        int c = 0;
        if (spalte == datum)
            c = infos_[x].datumSchluessel < infos_[y].datumSchluessel   ? -1
                : infos_[x].datumSchluessel > infos_[y].datumSchluessel ? 1
                                                                        : 0;
        else
            c = schluessel[x].compare(schluessel[y]);
        return ab ? c > 0 : c < 0;
    });
    beginResetModel();
    std::vector<AufgabeZeile> z;
    std::vector<Info> i;
    z.reserve(reihe.size());
    i.reserve(reihe.size());
    for (std::size_t k : reihe) {
        z.push_back(std::move(zeilen_[k]));
        i.push_back(std::move(infos_[k]));
    }
    zeilen_ = std::move(z);
    infos_ = std::move(i);
    endResetModel();
}

QVariant AufgabenModell::data(const QModelIndex& index, int rolle) const {
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const AufgabeZeile& z = zeilen_[static_cast<std::size_t>(index.row())];
    const Info& info = infos_[static_cast<std::size_t>(index.row())];
    const int s = index.column();
    switch (rolle) {
        case idRolle: return qt(z.id());
        case kopfRolle: return z.istKopf();
        case wochenKopfRolle: return z.wochenKopf;
        case detailsRolle: return info.details;
        case checklisteRolle: return info.checkliste;
        case ueberfaelligRolle: return info.ueberfaellig;
        case farbeRolle: return info.farbe ? Aufgabenpalette::farbe(*info.farbe).value_or(QColor()) : QColor();
        case markenRolle:
            return z.istKopf() ? 0
                               : ((z.a.wichtigkeit && *z.a.wichtigkeit >= 3) ? wichtigMarke : 0) |
                                     ((z.a.dringlichkeit && *z.a.dringlichkeit >= 3) ? dringlichMarke : 0);
        default: break;
    }
    if (z.istKopf()) {
        if (s != titel) return {};
        if (rolle == Qt::DisplayRole) return info.titel;
        if (rolle == Qt::FontRole) {
            QFont f;
            f.setBold(true);
            if (z.wochenKopf) f.setPointSizeF(f.pointSizeF() * 1.1);
            return f;
        }
        if (rolle == Qt::ForegroundRole)
            return z.wochenKopf ? QVariant(QPalette().color(QPalette::Highlight))
                                : QVariant(QPalette().color(QPalette::PlaceholderText));
        return {};
    }
    const Aufgabe& a = z.a;
    switch (rolle) {
        case Qt::DisplayRole:
            switch (s) {
                case titel: return info.titel;
                case datum: return info.datum;
                case dauer: return info.dauer;
                case kategorie: return info.kategorie;
                default: return {};
            }
        case Qt::CheckStateRole:
            if (s == erledigt) return a.erledigt ? Qt::Checked : Qt::Unchecked;
            return {};
        case Qt::AccessibleTextRole:
            if (s == erledigt) return QStringLiteral("Erledigt");
            return {};
        case Qt::ToolTipRole:
            if (s == titel) return info.tooltip;
            if (s == prioritaet) {
                QStringList t;
                if (a.wichtigkeit && *a.wichtigkeit >= 3) t << QStringLiteral("Wichtig");
                if (a.dringlichkeit && *a.dringlichkeit >= 3) t << QStringLiteral("Dringlich");
                return t.isEmpty() ? QVariant() : QVariant(t.join(QStringLiteral(", ")));
            }
            return {};
        case Qt::FontRole:
            if (s == titel && a.erledigt) {
                QFont f;
                f.setStrikeOut(true);
                return f;
            }
            return {};
        case Qt::ForegroundRole:
            if ((s == titel || s == datum) && info.ueberfaellig) return QColor(Qt::red);
            if (s == titel && !a.erledigt) return {};
            if (s != erledigt && s != prioritaet) return QPalette().color(QPalette::PlaceholderText);
            return {};
        case Qt::DecorationRole:
            if (s == titel && info.farbe) {
                QPixmap p(8, 8);
                p.fill(Qt::transparent);
                QPainter m(&p);
                m.setRenderHint(QPainter::Antialiasing);
                m.setPen(Qt::NoPen);
                m.setBrush(Aufgabenpalette::farbe(*info.farbe).value_or(QColor()));
                m.drawEllipse(0, 0, 8, 8);
                return p;
            }
            if (s == prioritaet) {
                const bool w = a.wichtigkeit && *a.wichtigkeit >= 3;
                const bool d = a.dringlichkeit && *a.dringlichkeit >= 3;
                if (!w && !d) return {};
                QPixmap p(w && d ? 24 : 10, 10);
                p.fill(Qt::transparent);
                QPainter m(&p);
                m.setRenderHint(QPainter::Antialiasing);
                m.setPen(Qt::NoPen);
                int x = 0;
                if (w) {
                    m.setBrush(QColor(255, 149, 0));
                    m.drawEllipse(x, 0, 10, 10);
                    x += 14;
                }
                if (d) {
                    m.setBrush(QColor(Qt::red));
                    m.drawEllipse(x, 0, 10, 10);
                }
                return p;
            }
            return {};
        default: return {};
    }
}

QVariant AufgabenModell::headerData(int section, Qt::Orientation o, int rolle) const {
    if (o != Qt::Horizontal || rolle != Qt::DisplayRole) return {};
    switch (section) {
        case titel: return QStringLiteral("Titel");
        case datum: return QStringLiteral("Datum");
        case dauer: return QStringLiteral("Dauer");
        case prioritaet: return QStringLiteral("Priorität");
        case kategorie: return QStringLiteral("Kategorie");
        default: return QString();
    }
}

Qt::ItemFlags AufgabenModell::flags(const QModelIndex& i) const {
    if (!i.isValid()) return Qt::NoItemFlags;
    const AufgabeZeile& z = zeilen_[static_cast<std::size_t>(i.row())];
    if (z.istKopf()) return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
    if (i.column() == erledigt) f |= Qt::ItemIsUserCheckable;
    return f;
}

bool AufgabenModell::setData(const QModelIndex& i, const QVariant& wert, int rolle) {
    if (!i.isValid() || i.column() != erledigt || rolle != Qt::CheckStateRole) return false;
    const AufgabeZeile& z = zeilen_[static_cast<std::size_t>(i.row())];
    if (z.istKopf()) return false;
    // The store's change rebuilds the rows; copy before it does.
    const Aufgabe a = z.a;
    daten_.erledigen(a, wert.toInt() == Qt::Checked);
    return true;
}

QStringList AufgabenModell::mimeTypes() const { return {QStringLiteral("text/plain")}; }

QMimeData* AufgabenModell::mimeData(const QModelIndexList& indizes) const {
    for (const QModelIndex& i : indizes) {
        if (!i.isValid()) continue;
        const AufgabeZeile& z = zeilen_[static_cast<std::size_t>(i.row())];
        if (z.istKopf()) continue;
        auto* m = new QMimeData;
        m->setText(aufgabenZiehdaten(ziehIds_ ? ziehIds_(z.id()) : std::vector<std::string>{z.id()}));
        return m;
    }
    return nullptr;
}

// --- details pane -------------------------------------------------------------------

SammelPflege::SammelPflege(TilomaDaten& daten, AufgabenUmgebung umgebung, const IdMenge& auswahl, QWidget* eltern)
    : QWidget(eltern), daten_(daten), umgebung_(std::move(umgebung)) {
    setObjectName("SammelPflege");
    auto* v = new QVBoxLayout(this);
    kopf_ = new QLabel(this);
    kopf_->setObjectName("seitenTitel");
    QFont f = kopf_->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.3);
    kopf_->setFont(f);
    v->addWidget(kopf_);
    auto reihe = [&] {
        auto* h = new QHBoxLayout;
        v->addLayout(h);
        return h;
    };
    auto knopf = [&](QHBoxLayout* h, const QString& text, std::string_view symbol, std::function<void()> tun) {
        auto* b = new QPushButton(symbol.empty() ? QIcon() : Symbole::icon(symbol), text, this);
        connect(b, &QPushButton::clicked, this, std::move(tun));
        h->addWidget(b);
        return b;
    };
    using F = Sammelaktion::Fall;
    QHBoxLayout* r1 = reihe();
    knopf(r1, QStringLiteral("Erledigt"), "checkmark.circle", [this] { ausfuehren(Sammelaktion::erledigt(true)); });
    knopf(r1, QStringLiteral("Wieder offen"), "circle", [this] { ausfuehren(Sammelaktion::erledigt(false)); });
    QHBoxLayout* r2 = reihe();
    knopf(r2, QStringLiteral("Wichtig"), "exclamationmark.circle",
          [this] { ausfuehren(Sammelaktion::ohneWert(F::wichtigUmschalten)); });
    knopf(r2, QStringLiteral("Dringlich"), "clock.badge.exclamationmark",
          [this] { ausfuehren(Sammelaktion::ohneWert(F::dringlichUmschalten)); });

    auto* datumKopf = new QLabel(QStringLiteral("Datum"), this);
    datumKopf->setForegroundRole(QPalette::PlaceholderText);
    v->addWidget(datumKopf);
    datum_ = new QDateEdit(QDate::currentDate(), this);
    datum_->setAccessibleName(QStringLiteral("Datum"));
    datum_->setCalendarPopup(true);
    v->addWidget(datum_);
    QHBoxLayout* r3 = reihe();
    knopf(r3, QStringLiteral("Datum setzen"), {}, [this] { datumSetzen(); });
    knopf(r3, QStringLiteral("Datum entfernen"), {}, [this] { ausfuehren(Sammelaktion::datum(std::nullopt)); });

    auto* kategorieKopf = new QLabel(QStringLiteral("Kategorie"), this);
    kategorieKopf->setForegroundRole(QPalette::PlaceholderText);
    v->addWidget(kategorieKopf);
    kategorie_ = new QLineEdit(this);
    kategorie_->setAccessibleName(QStringLiteral("Kategorie"));
    kategorie_->setPlaceholderText(QStringLiteral("z. B. Haus > Keller"));
    v->addWidget(kategorie_);
    QHBoxLayout* r4 = reihe();
    kategorieKnopf_ = knopf(r4, QStringLiteral("Kategorie setzen"), {}, [this] { kategorieSetzen(); });
    knopf(r4, QStringLiteral("Kategorie entfernen"), {}, [this] { ausfuehren(Sammelaktion::kategorie({})); });
    auto* fuss = new QLabel(QStringLiteral("Mit „>“ Unterkategorien trennen. Neue Kategorien werden angelegt."), this);
    fuss->setWordWrap(true);
    fuss->setForegroundRole(QPalette::PlaceholderText);
    v->addWidget(fuss);
    auto knopfAn = [this] {
        const std::string t = utf8(kategorie_->text());
        kategorieKnopf_->setEnabled(t.find_first_not_of(" \t") != std::string::npos);
    };
    connect(kategorie_, &QLineEdit::textChanged, this, knopfAn);
    knopfAn();
    // Return counts blanks as text, unlike the button.
    connect(kategorie_, &QLineEdit::returnPressed, this, [this] {
        if (!kategorie_->text().isEmpty()) kategorieSetzen();
    });

    QHBoxLayout* r5 = reihe();
    knopf(r5, QStringLiteral("Löschen…"), "trash", [this] { loeschenFragen(); });
    v->addStretch(1);
    auswahlSetzen(auswahl);
}

void SammelPflege::auswahlSetzen(const IdMenge& auswahl) {
    auswahl_ = auswahl;
    kopf_->setText(anzahlText(auswahl_.size()) + QStringLiteral(" Aufgaben gewählt"));
}

void SammelPflege::ausfuehren(const Sammelaktion& aktion) {
    const IdMenge ids = auswahl_;
    daten_.sammelaktionAusfuehren(aktion, ids, umgebung_.undo);
}

void SammelPflege::datumSetzen() {
    const QDate d = datum_->date();
    const auto tag = Tag::init(d.year(), d.month(), d.day());
    if (!tag) return;
    ausfuehren(Sammelaktion::datum(*tag));
}

void SammelPflege::kategorieSetzen() {
    const Projekte::Pfade gespeichert = daten_.projekte().pfade;
    Kategoriewahl::Pfad pfad = Kategoriewahl::schreibweiseAufloesen(
        Kategoriewahl::pfadAusText(utf8(kategorie_->text())), Projekte::allePfade(gespeichert, daten_.aufgaben()));
    if (pfad.size() > Projekte::maxEbenen) pfad.resize(Projekte::maxEbenen);
    if (Kategoriewahl::istNeu(pfad, gespeichert)) {
        Projekte::Pfade neu = gespeichert;
        neu.push_back(pfad);
        daten_.projekteSchreiben(Projektbaum{Projekte::allePfade(neu, daten_.aufgaben())});
    }
    ausfuehren(Sammelaktion::kategorie(pfad));
}

void SammelPflege::loeschenFragen() {
    if (auswahl_.empty() || fragt_) return;
    fragt_ = true;
    Meldung m;
    m.text = anzahlText(auswahl_.size()) + QStringLiteral(" Aufgaben löschen?");
    m.knoepfe = {QStringLiteral("Löschen"), QStringLiteral("Abbrechen")};
    const Melder melder = umgebung_.melder ? umgebung_.melder : standardMelder(this);
    QPointer<SammelPflege> selbst(this);
    melder(m, [selbst](int knopf) {
        if (!selbst) return;
        selbst->fragt_ = false;
        if (knopf == 0) selbst->ausfuehren(Sammelaktion::ohneWert(Sammelaktion::Fall::loeschen));
    });
}

AufgabeSeite::AufgabeSeite(TilomaDaten& daten, AufgabenUmgebung umgebung, QWidget* eltern)
    : QWidget(eltern), daten_(daten), umgebung_(std::move(umgebung)), layout_(new QVBoxLayout(this)) {
    setObjectName("AufgabeSeite");
    layout_->setContentsMargins(0, 0, 0, 0);
    connect(&daten_, &TilomaDaten::aufgabenChanged, this, &AufgabeSeite::aufbauen);
    aufbauen();
}

void AufgabeSeite::auswahlSetzen(const IdMenge& auswahl) {
    if (auswahl == auswahl_ && inhalt_) return;
    auswahl_ = auswahl;
    aufbauen();
}

AufgabeSeite::~AufgabeSeite() {
    // The editor's own destructor saves later; nothing here may react to that write.
    disconnect(&daten_, nullptr, this, nullptr);
}

AufgabeBlatt* AufgabeSeite::blatt() const { return qobject_cast<AufgabeBlatt*>(inhalt_.data()); }

QString AufgabeSeite::anzeige() const {
    if (auto* k = qobject_cast<KeinInhalt*>(inhalt_.data())) return k->titel();
    if (auto* b = blatt()) return qt(b->aufgabe().titel);
    if (auto* l = inhalt_ ? inhalt_->findChild<QLabel*>("seitenTitel") : nullptr) return l->text();
    return {};
}

void AufgabeSeite::aufbauen() {
    if (baut_) return;
    auto finden = [this]() -> const Aufgabe* {
        if (auswahl_.size() != 1) return nullptr;
        for (const Aufgabe& a : daten_.aufgaben())
            if (a.id == *auswahl_.begin()) return &a;
        return nullptr;
    };
    // The editor of the same task stays: it takes changes of its task over by itself.
    if (auto* b = blatt()) {
        if (const Aufgabe* a = finden(); a && b->id() == a->id) return;
        // Leaving the editor saves it before anything else is shown; its write calls back here.
        baut_ = true;
        b->speichern();
        baut_ = false;
    }
    const Aufgabe* eine = finden();
    // The panel keeps its picked day and typed text while the selection stays several.
    if (auswahl_.size() >= 2) {
        if (auto* p = pflege()) {
            p->auswahlSetzen(auswahl_);
            return;
        }
    }
    if (inhalt_) {
        inhalt_->hide();
        inhalt_->deleteLater();
    }
    QWidget* neu = nullptr;
    if (auswahl_.size() >= 2) {
        neu = new SammelPflege(daten_, umgebung_, auswahl_);
    } else if (eine) {
        AufgabeBlatt::Umgebung u;
        u.undo = umgebung_.undo;
        u.heute = umgebung_.heute;
        u.melder = umgebung_.melder;
        neu = new AufgabeBlatt(daten_, *eine, std::move(u), weiter_);
    } else {
        neu = new KeinInhalt(QStringLiteral("Keine Aufgabe gewählt"), "checklist",
                             QStringLiteral("Wähle eine Aufgabe, um Details zu sehen und zu ändern."));
    }
    inhalt_ = neu;
    layout_->addWidget(neu);
}

// --- list ---------------------------------------------------------------------------

AufgabenAnsicht::AufgabenAnsicht(TilomaDaten& daten, Eingaben eingaben, Umgebung umgebung, QWidget* eltern)
    : QWidget(eltern), daten_(daten), eingaben_(std::move(eingaben)), umgebung_(std::move(umgebung)) {
    setObjectName("AufgabenAnsicht");
    auto* aussen = new QVBoxLayout(this);
    aussen->setContentsMargins(0, 0, 0, 0);
    aussen->setSpacing(0);
    split_ = new QSplitter(Qt::Horizontal, this);
    split_->setChildrenCollapsible(false);
    aussen->addWidget(split_);

    auto* haupt = new QWidget(split_);
    haupt_ = haupt;
    haupt->setMinimumWidth(420);
    auto* hv = new QVBoxLayout(haupt);
    hv->setContentsMargins(0, 0, 0, 0);
    hv->setSpacing(0);

    modell_ = new AufgabenModell(daten_, this);
    modell_->ziehquelleSetzen([this](const std::string& id) {
        if (auswahl_.contains(id)) return auswahlListe();
        return std::vector<std::string>{id};
    });
    tabelle_ = new QTableView(haupt);
    tabelle_->setObjectName("Aufgabentabelle");
    tabelle_->setModel(modell_);
    tabelle_->setSelectionBehavior(QAbstractItemView::SelectRows);
    tabelle_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    tabelle_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tabelle_->setShowGrid(false);
    tabelle_->setWordWrap(false);
    tabelle_->verticalHeader()->hide();
    tabelle_->setItemDelegate(new AufgabeZeileDelegat(tabelle_));
    // One fixed height: the rows are never measured, however many there are.
    tabelle_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    tabelle_->verticalHeader()->setDefaultSectionSize(AufgabeZeileDelegat::zeilenHoehe(tabelle_->font()));
    tabelle_->setDragEnabled(true);
    tabelle_->setDragDropMode(QAbstractItemView::DragOnly);
    tabelle_->setContextMenuPolicy(Qt::CustomContextMenu);
    QHeaderView* kopf = tabelle_->horizontalHeader();
    kopf->setSectionResizeMode(AufgabenModell::erledigt, QHeaderView::Fixed);
    kopf->resizeSection(AufgabenModell::erledigt, 24);
    kopf->setSectionResizeMode(AufgabenModell::titel, QHeaderView::Stretch);
    kopf->setMinimumSectionSize(24);
    kopf->resizeSection(AufgabenModell::datum, 110);
    kopf->resizeSection(AufgabenModell::dauer, 60);
    kopf->resizeSection(AufgabenModell::prioritaet, 60);
    // Title and category share what is left.
    kopf->setSectionResizeMode(AufgabenModell::kategorie, QHeaderView::Stretch);
    kopf->setSortIndicatorShown(true);
    kopf->setSectionsClickable(true);
    kopf->setSortIndicator(AufgabenModell::datum, Qt::AscendingOrder);
    hv->addWidget(tabelle_, 1);

    leer_ = new KeinInhalt(QStringLiteral("Keine Aufgaben"), "checklist", QStringLiteral("Lege eine Aufgabe an."), haupt);
    hv->addWidget(leer_, 1);

    leiste_ = new QWidget(haupt);
    leiste_->setObjectName("Auswahlleiste");
    auto* lh = new QHBoxLayout(leiste_);
    lh->setContentsMargins(12, 6, 12, 6);
    leisteText_ = new QLabel(leiste_);
    leisteText_->setForegroundRole(QPalette::PlaceholderText);
    lh->addWidget(leisteText_);
    lh->addStretch(1);
    auto knopf = [&](const QString& text, std::string_view symbol, std::function<void()> f) {
        auto* b = new QPushButton(Symbole::icon(symbol), text, leiste_);
        connect(b, &QPushButton::clicked, this, std::move(f));
        lh->addWidget(b);
        return b;
    };
    knopf(QStringLiteral("Erledigt"), "checkmark.circle", [this] { auswahlAktion(Sammelaktion::erledigt(true)); });
    knopf(QStringLiteral("Wichtig"), "exclamationmark.circle",
          [this] { auswahlAktion(Sammelaktion::ohneWert(Sammelaktion::Fall::wichtigUmschalten)); });
    knopf(QStringLiteral("Dringlich"), "clock.badge.exclamationmark",
          [this] { auswahlAktion(Sammelaktion::ohneWert(Sammelaktion::Fall::dringlichUmschalten)); });
    auto* datumKnopf = new QToolButton(leiste_);
    datumKnopf->setText(QStringLiteral("Datum"));
    datumKnopf->setIcon(Symbole::icon("calendar"));
    datumKnopf->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    datumKnopf->setPopupMode(QToolButton::InstantPopup);
    auto* datumMenue = new QMenu(datumKnopf);
    datumMenue->addAction(QStringLiteral("Heute"), this, [this] { auswahlAktion(Sammelaktion::datum(heute())); });
    datumMenue->addAction(QStringLiteral("Morgen"), this,
                          [this] { auswahlAktion(Sammelaktion::datum(Verschieben::tagVerschieben(heute(), 1))); });
    datumMenue->addAction(QStringLiteral("In einer Woche"), this,
                          [this] { auswahlAktion(Sammelaktion::datum(Verschieben::tagVerschieben(heute(), 7))); });
    datumMenue->addAction(QStringLiteral("Datum entfernen"), this,
                          [this] { auswahlAktion(Sammelaktion::datum(std::nullopt)); });
    datumKnopf->setMenu(datumMenue);
    lh->addWidget(datumKnopf);
    knopf(QStringLiteral("Löschen…"), "trash", [this] { loeschenFragen(); });
    hv->addWidget(leiste_);

    seite_ = new AufgabeSeite(daten_, umgebung_, split_);
    seite_->weiterSetzen([this] { naechsteWaehlen(); });
    seite_->setMinimumWidth(320);
    seite_->setMaximumWidth(600);
    split_->addWidget(haupt);
    split_->addWidget(seite_);
    split_->setStretchFactor(0, 1);
    split_->setStretchFactor(1, 0);
    split_->setSizes({700, 380});
    seite_->setVisible(zeigeDetails());

    connect(kopf, &QHeaderView::sortIndicatorChanged, this, [this](int spalte, Qt::SortOrder richtung) {
        if (spalte != AufgabenModell::titel && spalte != AufgabenModell::datum && spalte != AufgabenModell::kategorie) {
            // Not sortable: keep the indicator where the order is.
            QSignalBlocker b(tabelle_->horizontalHeader());
            tabelle_->horizontalHeader()->setSortIndicator(sortSpalte_, sortRichtung_);
            return;
        }
        sortSpalte_ = spalte;
        sortRichtung_ = richtung;
        neuBerechnen();
    });
    connect(tabelle_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &AufgabenAnsicht::ansichtAuswahlGeaendert);
    connect(tabelle_, &QTableView::doubleClicked, this, [this](const QModelIndex& i) {
        primaerAktion(gereichteIds(utf8(i.data(AufgabenModell::idRolle).toString())));
    });
    connect(tabelle_, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        const QModelIndex i = tabelle_->indexAt(p);
        if (!i.isValid()) return;
        QMenu* m = kontextMenue(gereichteIds(utf8(i.data(AufgabenModell::idRolle).toString())), this);
        m->setAttribute(Qt::WA_DeleteOnClose);
        m->popup(tabelle_->viewport()->mapToGlobal(p));
    });
    auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    esc->setContext(Qt::WidgetWithChildrenShortcut);
    connect(esc, &QShortcut::activated, this, [this] { auswahlSetzen({}); });
    auto* enter = new QShortcut(QKeySequence(Qt::Key_Return), tabelle_);
    enter->setContext(Qt::WidgetShortcut);
    connect(enter, &QShortcut::activated, this, [this] { primaerAktion(auswahl_); });

    if (eingaben_.sicht.art == AufgabenSicht::Art::kategorie || eingaben_.sicht.art == AufgabenSicht::Art::alle) {
        erledigteAktion_ = new QAction(Symbole::icon("checkmark.circle"), QStringLiteral("Erledigte einblenden"), this);
        erledigteAktion_->setCheckable(true);
        erledigteAktion_->setChecked(einstellungen().value("aufgabenErledigteZeigen", false).toBool());
        auto hilfe = [this] {
            erledigteAktion_->setToolTip(erledigteAktion_->isChecked() ? QStringLiteral("Erledigte Aufgaben ausblenden")
                                                                       : QStringLiteral("Erledigte Aufgaben einblenden"));
        };
        hilfe();
        connect(erledigteAktion_, &QAction::toggled, this, [this, hilfe](bool an) {
            einstellungen().setValue("aufgabenErledigteZeigen", an);
            hilfe();
            neuBerechnen();
        });
        Leiste::hinzufuegen(this, erledigteAktion_, Leiste::Platz::standard);
    }

    werkzeuge_ = new AufgabenWerkzeuge(this);
    werkzeugeSetzen();

    connect(&daten_, &TilomaDaten::aufgabenChanged, this, &AufgabenAnsicht::neuBerechnen);
    connect(&daten_, &TilomaDaten::kategoriefarbenChanged, this, &AufgabenAnsicht::neuBerechnen);
    neuBerechnen();
}

Tag AufgabenAnsicht::heute() const {
    return umgebung_.heute ? umgebung_.heute() : Tag::aus(std::chrono::system_clock::now());
}

QSettings& AufgabenAnsicht::einstellungen() const {
    if (umgebung_.einstellungen) return *umgebung_.einstellungen;
    if (!eigeneEinstellungen_) eigeneEinstellungen_ = std::make_unique<QSettings>();
    return *eigeneEinstellungen_;
}

bool AufgabenAnsicht::zeigeDetails() const { return einstellungen().value("aufgabenDetails", true).toBool(); }

void AufgabenAnsicht::zeigeDetailsSetzen(bool an) {
    einstellungen().setValue("aufgabenDetails", an);
    seite_->setVisible(an);
    if (werkzeuge_) werkzeugeSetzen();
}

void AufgabenAnsicht::werkzeugeSetzen() {
    AufgabenWerkzeuge::Eingaben e;
    e.neu = [this] { neueAufgabe(); };
    const auto& sicht = eingaben_.sicht;
    if (sicht.art == AufgabenSicht::Art::band && (sicht.band == AufgabenBand::woche || sicht.band == AufgabenBand::tage30))
        e.kalender = AufgabenWerkzeuge::Schalter{[this] { return kalenderGezeigt(); }, [this](bool an) { alsKalenderSetzen(an); }};
    else if (sicht.art == AufgabenSicht::Art::alle)
        e.kalender = eingaben_.jahrKalender;
    if (!kalenderGezeigt()) e.heute = [this] { zuHeute(); };
    e.details = {[this] { return zeigeDetails(); }, [this](bool an) { zeigeDetailsSetzen(an); }};
    werkzeuge_->setzen(std::move(e));
}

AufgabenZeilen::Auswahl AufgabenAnsicht::zeilenAuswahl() const {
    AufgabenZeilen::Auswahl a;
    using S = AufgabenSicht::Art;
    using Z = AufgabenZeilen::Auswahl::Art;
    switch (eingaben_.sicht.art) {
        case S::band: a.art = Z::band; break;
        case S::kategorie: a.art = Z::kategorie; break;
        case S::alle: a.art = Z::alle; break;
        case S::wiederkehrend: a.art = Z::wiederkehrend; break;
        case S::erledigt: a.art = Z::erledigt; break;
    }
    a.band = eingaben_.sicht.band;
    a.pfad = eingaben_.sicht.pfad;
    a.archiv = eingaben_.archiv;
    a.mitKategorie = eingaben_.mitKategorie;
    a.erledigteZeigen = einstellungen().value("aufgabenErledigteZeigen", false).toBool();
    return a;
}

void AufgabenAnsicht::neuBerechnen() {
    const Tag h = heute();
    const AufgabenZeilen::Auswahl a = zeilenAuswahl();
    std::vector<AufgabeZeile> z = AufgabenZeilen::zeilen(daten_.aufgaben(), h, a, utf8(eingaben_.suche));
    const auto art = AufgabenZeilen::abschnitteArt(a);
    const std::size_t anzahl = z.size();
    if (art != AufgabenZeilen::Abschnitte::keine)
        z = AufgabenZeilen::abschnitte(z, h, art == AufgabenZeilen::Abschnitte::tageUndWochen);
    modell_->zeilenSetzen(std::move(z), h, einstellungen().value("farbeNachKategorie", true).toBool());
    if (art == AufgabenZeilen::Abschnitte::keine) modell_->sortieren(sortSpalte_, sortRichtung_);

    const bool leer = daten_.aufgaben().empty();
    leer_->setVisible(leer);
    tabelle_->setVisible(!leer);
    QString unter = anzahlText(anzahl);
    if (eingaben_.sicht.art == AufgabenSicht::Art::alle)
        unter += QStringLiteral(" von ") + anzahlText(daten_.aufgaben().size());
    else
        unter += QStringLiteral(" offen");
    Leiste::titelSetzen(this, titel(), unter);
    auswahlZeigen();
    kalenderZeigen();
}

bool AufgabenAnsicht::kalenderGezeigt() const {
    const auto& s = eingaben_.sicht;
    return s.art == AufgabenSicht::Art::band && (s.band == AufgabenBand::woche || s.band == AufgabenBand::tage30) &&
           einstellungen().value("aufgabenKalender", false).toBool();
}

void AufgabenAnsicht::alsKalenderSetzen(bool an) {
    einstellungen().setValue("aufgabenKalender", an);
    kalenderZeigen();
    if (werkzeuge_) werkzeugeSetzen();
}

void AufgabenAnsicht::kalenderZeigen() {
    const bool an = kalenderGezeigt();
    if (an && !kalender_) {
        KalenderQuelle q;
        q.aufgaben = [this]() -> const std::vector<Aufgabe>& { return daten_.aufgaben(); };
        q.heute = [this] { return heute(); };
        q.auswahl = [this] { return auswahl_; };
        q.waehlen = [this](const IdMenge& ids) { auswahlSetzen(ids); };
        if (eingaben_.sicht.band == AufgabenBand::woche)
            kalender_ = new WochenKalender(std::move(q), haupt_);
        else
            kalender_ = new MonatsKalender(std::move(q), haupt_);
        static_cast<QVBoxLayout*>(haupt_->layout())->insertWidget(0, kalender_, 1);
    } else if (!an && kalender_) {
        kalender_->hide();
        kalender_->deleteLater();
        kalender_ = nullptr;
        neuBerechnen();
        return;
    }
    if (!kalender_) return;
    tabelle_->hide();
    leer_->hide();
    kalender_->show();
    kalender_->update();
}

QString AufgabenAnsicht::titel() const { return aufgabenSichtTitel(eingaben_.sicht); }
QString AufgabenAnsicht::untertitel() const {
    std::size_t n = 0;
    for (const AufgabeZeile& z : zeilen()) n += z.istKopf() ? 0 : 1;
    if (eingaben_.sicht.art == AufgabenSicht::Art::alle)
        return anzahlText(n) + QStringLiteral(" von ") + anzahlText(daten_.aufgaben().size());
    return anzahlText(n) + QStringLiteral(" offen");
}

void AufgabenAnsicht::sucheSetzen(const QString& suche) {
    if (suche == eingaben_.suche) return;
    eingaben_.suche = suche;
    neuBerechnen();
    // Selected tasks the search hides leave the selection, so no action reaches unseen tasks.
    IdMenge sichtbar;
    for (const std::string& id : auswahl_)
        if (modell_->zeileVon(id) >= 0) sichtbar.insert(id);
    if (sichtbar != auswahl_) auswahlSetzen(sichtbar);
}

std::vector<std::string> AufgabenAnsicht::auswahlListe() const {
    std::vector<std::string> r;
    for (const AufgabeZeile& z : zeilen())
        if (auswahl_.contains(z.id())) r.push_back(z.id());
    std::vector<std::string> rest;
    for (const std::string& id : auswahl_)
        if (modell_->zeileVon(id) < 0) rest.push_back(id);
    std::sort(rest.begin(), rest.end());
    r.insert(r.end(), rest.begin(), rest.end());
    return r;
}

void AufgabenAnsicht::auswahlSetzen(const IdMenge& ids) {
    IdMenge ohneKopf;
    for (const std::string& id : ids)
        if (!AufgabeZeile::istKopfId(id)) ohneKopf.insert(id);
    auswahl_ = std::move(ohneKopf);
    auswahlZeigen();
    if (kalender_) kalender_->update();
}

void AufgabenAnsicht::auswahlZeigen() {
    synchron_ = true;
    QItemSelection s;
    for (int r = 0; r < modell_->rowCount(); ++r)
        if (auswahl_.contains(modell_->zeilen()[static_cast<std::size_t>(r)].id()))
            s.select(modell_->index(r, 0), modell_->index(r, AufgabenModell::spaltenAnzahl - 1));
    tabelle_->selectionModel()->select(s, QItemSelectionModel::ClearAndSelect);
    synchron_ = false;
    leiste_->setVisible(!auswahl_.empty());
    leisteText_->setText(anzahlText(auswahl_.size()) + QStringLiteral(" ausgewählt"));
    seite_->auswahlSetzen(auswahl_);
}

void AufgabenAnsicht::ansichtAuswahlGeaendert() {
    if (synchron_) return;
    IdMenge ids;
    for (const QModelIndex& i : tabelle_->selectionModel()->selectedRows())
        ids.insert(utf8(i.data(AufgabenModell::idRolle).toString()));
    // Header rows never stay selected: auswahlSetzen drops them and shows the rest.
    auswahlSetzen(ids);
}

void AufgabenAnsicht::sammelAktion(const Sammelaktion& aktion) {
    if (auswahl_.empty()) return;
    if (aktion.fall == Sammelaktion::Fall::loeschen)
        loeschenFragen();
    else
        auswahlAktion(aktion);
}

void AufgabenAnsicht::auswahlAktion(const Sammelaktion& aktion) { zeilenAktion(aktion, auswahl_); }

void AufgabenAnsicht::zeilenAktion(const Sammelaktion& aktion, const IdMenge& ids) {
    const IdMenge kopie = ids;  // the store's change may touch the selection
    daten_.sammelaktionAusfuehren(aktion, kopie, umgebung_.undo);
}

void AufgabenAnsicht::loeschenFragen() {
    if (auswahl_.empty() || fragtLoeschen_) return;
    fragtLoeschen_ = true;
    Meldung m;
    m.text = anzahlText(auswahl_.size()) + QStringLiteral(" Aufgaben löschen?");
    m.knoepfe = {QStringLiteral("Löschen"), QStringLiteral("Abbrechen")};
    const Melder melder = umgebung_.melder ? umgebung_.melder : standardMelder(this);
    QPointer<AufgabenAnsicht> selbst(this);
    const IdMenge ids = auswahl_;
    melder(m, [selbst, ids](int knopf) {
        if (!selbst) return;
        selbst->fragtLoeschen_ = false;
        if (knopf != 0) return;
        selbst->zeilenAktion(Sammelaktion::ohneWert(Sammelaktion::Fall::loeschen), ids);
        selbst->auswahlSetzen({});
    });
}

void AufgabenAnsicht::neueAufgabe() {
    Aufgabe a;
    a.id = utf8(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
    a.titel = "Neue Aufgabe";
    if (eingaben_.sicht.art == AufgabenSicht::Art::kategorie) a.kategorien = eingaben_.sicht.pfad;
    a = Aufgabe::init(std::move(a), std::nullopt);
    const std::string id = a.id;
    daten_.aufgabeSpeichern(a);
    auswahlSetzen({id});
    zeigeDetailsSetzen(true);
}

void AufgabenAnsicht::zuHeute() {
    const Tag h = heute();
    for (const AufgabeZeile& z : zeilen()) {
        if (z.istKopf()) continue;
        const auto d = z.a.wirksamesDatum(h);
        if (d && !(*d < h)) {
            auswahlSetzen({z.id()});
            tabelle_->scrollTo(modell_->index(modell_->zeileVon(z.id()), 0));
            return;
        }
    }
}

void AufgabenAnsicht::naechsteWaehlen() {
    if (auswahl_.empty()) return;
    const std::string erste = *auswahl_.begin();
    std::vector<std::string> ids;
    for (const AufgabeZeile& z : zeilen())
        if (!z.istKopf()) ids.push_back(z.id());
    auto it = std::find(ids.begin(), ids.end(), erste);
    if (it == ids.end() || std::next(it) == ids.end()) return;
    auswahlSetzen({*std::next(it)});
}

IdMenge AufgabenAnsicht::gereichteIds(const std::string& id) const {
    if (auswahl_.contains(id)) return auswahl_;
    return {id};
}

void AufgabenAnsicht::primaerAktion(const IdMenge& ids) {
    if (ids.empty()) return;
    const std::string erste = *ids.begin();
    if (AufgabeZeile::istKopfId(erste)) return;
    auswahlSetzen({erste});
    zeigeDetailsSetzen(true);
}

QMenu* AufgabenAnsicht::kontextMenue(const IdMenge& ids, QWidget* eltern) {
    auto* m = new QMenu(eltern);
    if (!ids.empty()) {
        const std::string erste = *ids.begin();
        const auto& liste = daten_.aufgaben();
        if (std::any_of(liste.begin(), liste.end(), [&](const Aufgabe& a) { return a.id == erste; }))
            m->addAction(QStringLiteral("Details zeigen"), this, [this, erste] {
                auswahlSetzen({erste});
                zeigeDetailsSetzen(true);
            });
        m->addSeparator();
        m->addAction(QStringLiteral("Erledigt"), this, [this, ids] { zeilenAktion(Sammelaktion::erledigt(true), ids); });
        m->addAction(QStringLiteral("Wichtig"), this, [this, ids] {
            zeilenAktion(Sammelaktion::ohneWert(Sammelaktion::Fall::wichtigUmschalten), ids);
        });
        m->addAction(QStringLiteral("Dringlich"), this, [this, ids] {
            zeilenAktion(Sammelaktion::ohneWert(Sammelaktion::Fall::dringlichUmschalten), ids);
        });
        QMenu* datum = m->addMenu(QStringLiteral("Datum"));
        datum->addAction(QStringLiteral("Heute"), this, [this, ids] { zeilenAktion(Sammelaktion::datum(heute()), ids); });
        datum->addAction(QStringLiteral("Morgen"), this, [this, ids] {
            zeilenAktion(Sammelaktion::datum(Verschieben::tagVerschieben(heute(), 1)), ids);
        });
        datum->addAction(QStringLiteral("In einer Woche"), this, [this, ids] {
            zeilenAktion(Sammelaktion::datum(Verschieben::tagVerschieben(heute(), 7)), ids);
        });
        datum->addAction(QStringLiteral("Datum entfernen"), this,
                         [this, ids] { zeilenAktion(Sammelaktion::datum(std::nullopt), ids); });
        m->addSeparator();
        m->addAction(QStringLiteral("Löschen…"), this, [this, ids] {
            auswahlSetzen(ids);
            loeschenFragen();
        });
    }
    return m;
}
