/*
 * Turns a tree of task categories into item-model rows and carries out the edits made on them. A
 * category is addressed by its path, the list of names from the top level down; each row carries
 * it as item data, so an index leads back to its category. Edits that change paths have Projekte
 * compute new path and task lists, write both through tiloma_ and then carry the colours along in
 * a changed copy. Renaming, deleting and adding a sub-category run in two steps: a pending path is
 * kept in a member, and the answer counts only while that path is still the pending one.
 */
#include "Brovane/fenster/KategorieZeilen.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPushButton>
#include <QStandardItem>
#include <QVBoxLayout>

#include "Brovane/ansicht/Aufgabenpalette.h"
#include "Brovane/ansicht/Symbole.h"
#include "Brovane/ansicht/Text.h"
#include "Brovane/speicher/TilomaDaten.h"
#include "core/aufgaben/Projekte.h"
#include "core/programm/Eintrag.h"
#include "core/programm/Ziehdaten.h"

namespace {

using Pfad = KategorieZeilen::Pfad;

QString letzter(const Pfad& pfad) { return qt(KategorieKnoten::name(pfad)); }

// An empty path stays empty, so its parent looks the same as that of a top-level category;
// einordnen therefore tests for an empty path separately.
Pfad ohneLetzten(Pfad p) {
    if (!p.empty()) p.pop_back();
    return p;
}

// A filled circle, with a check mark when chosen: the colour items of the menu.
QIcon farbKreis(const QColor& farbe, bool gewaehlt) {
    QPixmap bild(32, 32);
    bild.fill(Qt::transparent);
    QPainter p(&bild);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(farbe);
    // Diameter 26 from offset 3 ends at 29, which leaves a margin of 3 on each side of the 32
    // pixel image.
    p.drawEllipse(QRectF(3, 3, 26, 26));
    if (gewaehlt) {
        p.setPen(QPen(Qt::white, 3.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({QPointF(9, 16.5), QPointF(14, 21.5), QPointF(23, 11)}));
    }
    return QIcon(bild);
}

// The dialog that asks for a sub-category's name; every text is plain.
void standardNamensfrage(QWidget* eltern, const QString& titel, std::function<void(std::optional<QString>)> fertig) {
    auto* d = new QDialog(eltern);
    // open() returns at once and no caller keeps the pointer, so the dialog has to delete itself
    // after closing.
    d->setAttribute(Qt::WA_DeleteOnClose);
    d->setWindowTitle(titel);
    d->setWindowModality(Qt::WindowModal);
    auto* l = new QVBoxLayout(d);
    auto* kopf = new QLabel(titel, d);
    // The title contains a category name typed by the user; as rich text, a name with tags in it
    // would be shown formatted.
    kopf->setTextFormat(Qt::PlainText);
    QFont f = kopf->font();
    f.setBold(true);
    kopf->setFont(f);
    l->addWidget(kopf);
    auto* feld = new QLineEdit(d);
    feld->setPlaceholderText(QStringLiteral("Name"));
    l->addWidget(feld);
    auto* knoepfe = new QDialogButtonBox(d);
    knoepfe->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole);
    knoepfe->addButton(QStringLiteral("Anlegen"), QDialogButtonBox::AcceptRole)->setDefault(true);
    l->addWidget(knoepfe);
    QObject::connect(knoepfe, &QDialogButtonBox::accepted, d, &QDialog::accept);
    QObject::connect(knoepfe, &QDialogButtonBox::rejected, d, &QDialog::reject);
    // finished comes after accepting as well as after cancelling or Escape, so one handler answers
    // `fertig` in every case. The text goes out as typed, even when empty; unterkategorieAnlegen
    // trims it and drops blanks.
    QObject::connect(d, &QDialog::finished, d, [feld, fertig](int r) {
        if (r == QDialog::Accepted)
            fertig(feld->text());
        else
            fertig(std::nullopt);
    });
    d->open();
}

}  // namespace

KategorieZeilen::KategorieZeilen(TilomaDaten& tiloma, QObject* eltern) : KategorieZeilen(tiloma, Umgebung(), eltern) {}

KategorieZeilen::KategorieZeilen(TilomaDaten& tiloma, Umgebung umgebung, QObject* eltern)
    : QObject(eltern), tiloma_(tiloma), umgebung_(std::move(umgebung)) {
    // Calling an empty std::function throws, so both gaps are filled here and later calls need no
    // check. The parameter has already been moved from, hence the member is read.
    if (!umgebung_.melder) umgebung_.melder = standardMelder(umgebung_.fenster);
    if (!umgebung_.namensfrage) umgebung_.namensfrage = standardNamensfrage;
}

const QStringList& KategorieZeilen::farbNamen() {
    // The position in the list is the colour index, so the order must match the palette: the menu
    // labels palette entry k with name k.
    static const QStringList namen = {"Standard", "Grün",     "Orange",     "Rot",    "Violett", "Türkis",
                                      "Blau",     "Gelb",     "Pink",       "Hellgrün", "Himmelblau", "Braun",
                                      "Indigo",   "Magenta",  "Koralle",    "Salbei", "Grau"};
    return namen;
}

// --- rows --------------------------------------------------------------------------

QStringList KategorieZeilen::pfadListe(const Pfad& pfad) {
    QStringList l;
    for (const std::string& s : pfad) l << qt(s);
    return l;
}

// The reverse of pfadListe. An index without this data, such as an invalid one, gives an empty
// path.
Pfad KategorieZeilen::pfadAus(const QModelIndex& index) {
    Pfad p;
    for (const QString& s : index.data(pfadRolle).toStringList()) p.push_back(utf8(s));
    return p;
}

// The new item belongs to nobody until it is appended to a parent, so the caller must do that or
// delete it.
QStandardItem* KategorieZeilen::zeile(const KategorieKnoten& k) const {
    auto* z = new QStandardItem(ordnerSymbol(farbe(k.pfad)), qt(k.name()));
    z->setData(pfadListe(k.pfad), pfadRolle);
    z->setData(qt(Eintrag::aufgabenKategorie(k.pfad).schluessel()), eintragRolle);
    z->setData(static_cast<qlonglong>(k.anzahl), anzahlRolle);
    z->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable | Qt::ItemIsDragEnabled |
                Qt::ItemIsDropEnabled);
    return z;
}

// Children are hung below their row before the row itself is attached, so a model that owns
// `eltern` receives whole subtrees in one insertion.
void KategorieZeilen::fuellen(QStandardItem* eltern, const std::vector<KategorieKnoten>& knoten) const {
    QList<QStandardItem*> zeilen;
    zeilen.reserve(static_cast<qsizetype>(knoten.size()));
    for (const KategorieKnoten& k : knoten) {
        QStandardItem* z = zeile(k);
        if (!k.kinder.empty()) fuellen(z, k.kinder);
        zeilen << z;
    }
    eltern->appendRows(zeilen);
}

QColor KategorieZeilen::farbe(const Pfad& pfad) const {
    // A path without any colour counts as index 0; an index for which the palette returns nothing
    // ends at the highlight colour below.
    const std::int64_t i = tiloma_.kategoriefarben().farbeFuerPfad(pfad).value_or(0);
    if (auto f = Aufgabenpalette::farbe(i)) return *f;
    return QApplication::palette().color(QPalette::Highlight);
}

QIcon KategorieZeilen::ordnerSymbol(const QColor& farbe) {
    // Drawn once per colour: the tree has hundreds of rows but few colours.
    static QHash<QRgb, QIcon> fertig;
    // The key includes alpha, so colours that differ only in transparency get separate icons. The
    // cache is shared by all instances and keeps its entries until the program ends.
    if (auto it = fertig.constFind(farbe.rgba()); it != fertig.constEnd()) return *it;
    QPixmap bild(32, 32);
    bild.fill(Qt::transparent);
    QPainter p(&bild);
    p.setRenderHint(QPainter::Antialiasing);
    // The outline starts at the left edge, runs along the tab up to x = 12, slopes down to the
    // body's top edge at y = 9 and rounds the other corners with curves 3 units wide.
    QPainterPath ordner;
    ordner.moveTo(3, 9);
    ordner.quadTo(3, 6, 6, 6);
    ordner.lineTo(12, 6);
    ordner.lineTo(15, 9);
    ordner.lineTo(26, 9);
    ordner.quadTo(29, 9, 29, 12);
    ordner.lineTo(29, 24);
    ordner.quadTo(29, 27, 26, 27);
    ordner.lineTo(6, 27);
    ordner.quadTo(3, 27, 3, 24);
    ordner.closeSubpath();
    p.fillPath(ordner, farbe);
    p.fillRect(QRectF(3, 12, 26, 1.5), farbe.darker(115));
    // Painting must be finished before the pixmap is handed to the icon that stays in the cache.
    p.end();
    return *fertig.insert(farbe.rgba(), QIcon(bild));
}

QString KategorieZeilen::ziehdaten(const Pfad& pfad) { return qt(Ziehdaten::kategorieText(pfad)); }

// --- menu --------------------------------------------------------------------------

QMenu* KategorieZeilen::kontextMenue(const Pfad& pfad, QWidget* eltern) {
    auto* m = new QMenu(eltern);
    // The actions capture the path by value because they run long after this call, when the
    // caller's path may be gone.
    m->addAction(QStringLiteral("Umbenennen"), this, [this, pfad] { umbenennenBeginnen(pfad); });

    QMenu* farben = m->addMenu(QStringLiteral("Farbe"));
    // This is the category's own colour, not an inherited one. Without it, "Automatisch" carries
    // the check mark and no circle does, since an empty optional equals no k.
    const std::optional<std::int64_t> eigene = tiloma_.kategoriefarben().farbe(pfad);
    farben->addAction(Symbole::icon(eigene ? "wand.and.stars" : "checkmark"), QStringLiteral("Automatisch"), this,
                      [this, pfad] { farbeSetzen(pfad, std::nullopt); });
    const auto palette = Aufgabenpalette::aufgabenPalette();
    for (std::int64_t k = 1; k <= 16; ++k)
        farben->addAction(farbKreis(palette[static_cast<std::size_t>(k)], eigene == k),
                          farbNamen()[static_cast<int>(k)], this, [this, pfad, k] { farbeSetzen(pfad, k); });

    m->addSeparator();
    m->addAction(QStringLiteral("Nach oben"), this, [this, pfad] { reihenfolgeAendern(pfad, -1); });
    m->addAction(QStringLiteral("Nach unten"), this, [this, pfad] { reihenfolgeAendern(pfad, 1); });
    // A top-level category has no level above it, and end() - 2 needs two names. For {A, B, C} the
    // grandparent is {A}, so the category becomes {A, C}; for {A, B} it is empty and both entries
    // do the same.
    if (pfad.size() >= 2) {
        const Pfad grosseltern(pfad.begin(), pfad.end() - 2);
        m->addAction(QStringLiteral("Eine Ebene höher"), this, [this, pfad, grosseltern] { einordnen(pfad, grosseltern); });
        m->addAction(QStringLiteral("Auf oberste Ebene"), this, [this, pfad] { einordnen(pfad, {}); });
    }
    m->addSeparator();
    QAction* unter = m->addAction(Symbole::icon("plus"), QStringLiteral("Neue Unterkategorie …"), this,
                                  [this, pfad] { unterkategorieFragen(pfad); });
    // With three names in the path the new category becomes the fourth and last level; from four
    // on the entry is greyed out.
    unter->setEnabled(pfad.size() <= 3);
    m->addAction(Symbole::icon("trash"), QStringLiteral("Löschen …"), this, [this, pfad] { loeschenFragen(pfad); });
    return m;
}

// --- editing -----------------------------------------------------------------------

std::vector<Pfad> KategorieZeilen::allePfade() const {
    // Edits start from this merged list, so categories known only through their tasks take part
    // too.
    return Projekte::allePfade(tiloma_.projekte().pfade, tiloma_.aufgaben());
}

void KategorieZeilen::schreiben(const std::vector<Pfad>& pfade, const std::vector<Aufgabe>* aufgaben) {
    // Tasks are written only when the edit really changed one, which spares the task files when
    // just the tree differs; null means the tasks are not involved.
    if (aufgaben && *aufgaben != tiloma_.aufgaben()) tiloma_.aufgabenSchreiben(*aufgaben);
    tiloma_.projekteSchreiben(Projektbaum{pfade});
}

void KategorieZeilen::umbenennenBeginnen(const Pfad& pfad) {
    // The name is prefilled before the signal goes out, so a receiver that opens the field can
    // already read it. Starting another rename replaces the pending one.
    neuerName_ = letzter(pfad);
    umbenennen_ = pfad;
    emit umbenennenGestartet(pfad);
}

void KategorieZeilen::umbenennenAbschliessen(const Pfad& pfad) {
    if (umbenennen_ != pfad) return;
    // Closing the rename first makes a second finishing call harmless: Return followed by the loss
    // of focus ends at the check above.
    umbenennen_.reset();
    const QString name = neuerName_.trimmed();
    // A blank or unchanged name ends the rename without writing. Spaces around it do not count, so
    // " Haus " for "Haus" is no change.
    if (name.isEmpty() || name == letzter(pfad)) return;
    const auto [pfade, aufgaben] = Projekte::umbenennen(pfad, utf8(name), allePfade(), tiloma_.aufgaben());
    schreiben(pfade, &aufgaben);
    Kategoriefarben farben = tiloma_.kategoriefarben();
    // Colours are stored by path, so they have to move along: renaming B to C in {A, B} carries
    // them from {A, B} to {A, C}.
    Pfad neu = ohneLetzten(pfad);
    neu.push_back(utf8(name));
    farben.pfadUmbenennen(pfad, neu);
    tiloma_.kategoriefarbenSchreiben(farben);
}

void KategorieZeilen::loeschenFragen(const Pfad& pfad) {
    loeschenPfad_ = pfad;
    const Meldung m{QStringLiteral("Kategorie „") + letzter(pfad) + QStringLiteral("“ löschen?"),
                    QStringLiteral("Kategorie „") + letzter(pfad) + QStringLiteral("“ löschen?"),
                    QStringLiteral("Die Aufgaben darin und darunter rutschen eine Ebene nach oben."),
                    {QStringLiteral("Löschen"), QStringLiteral("Abbrechen")}};
    // The number is the position in the button list above, so "Löschen" must stay first. The
    // deletion goes ahead only if the question for this same path is still open.
    umgebung_.melder(m, [this, pfad](int knopf) {
        if (knopf == 0 && loeschenPfad_ == pfad)
            loeschen(pfad);
        else
            loeschenPfad_.reset();
    });
}

void KategorieZeilen::loeschen(const Pfad& pfad) {
    const auto [pfade, aufgaben] = Projekte::entfernen(pfad, allePfade(), tiloma_.aufgaben());
    schreiben(pfade, &aufgaben);
    Kategoriefarben farben = tiloma_.kategoriefarben();
    // Needs the paths left after the deletion, so it follows entfernen and gets the same list that
    // was written to the tree.
    farben.bereinigen(pfade);
    tiloma_.kategoriefarbenSchreiben(farben);
    loeschenPfad_.reset();
}

void KategorieZeilen::unterkategorieFragen(const Pfad& pfad) {
    unterName_.clear();
    unterPfad_ = pfad;
    const QString titel = QStringLiteral("Neue Unterkategorie unter „") + letzter(pfad) + QStringLiteral("“");
    umgebung_.namensfrage(umgebung_.fenster, titel, [this, pfad](std::optional<QString> name) {
        // An answer that arrives after the question was closed or asked for another path is
        // dropped.
        if (unterPfad_ != pfad) return;
        if (!name) {
            unterPfad_.reset();
            return;
        }
        // unterkategorieAnlegen reads the name from this member, so it has to be set before the
        // call.
        unterName_ = *name;
        unterkategorieAnlegen(pfad);
    });
}

void KategorieZeilen::unterkategorieAnlegen(const Pfad& eltern) {
    const QString name = unterName_.trimmed();
    // The question counts as closed even when the name or the level is refused below.
    unterPfad_.reset();
    if (name.isEmpty()) return;
    // A fifth level never comes from the menu; a call that asks for one is refused.
    if (eltern.size() >= Projekte::maxEbenen) return;
    std::vector<Pfad> pfade = tiloma_.projekte().pfade;
    Pfad neu = eltern;
    neu.push_back(utf8(name));
    pfade.push_back(std::move(neu));
    // The new path is simply added at the end; allePfade then merges it with the tasks' categories
    // and sets the order. Tasks and colours stay as they are.
    tiloma_.projekteSchreiben(Projektbaum{Projekte::allePfade(pfade, tiloma_.aufgaben())});
}

void KategorieZeilen::reihenfolgeAendern(const Pfad& pfad, std::int64_t versatz) {
    // The menu passes -1 for up and 1 for down. Order is part of the tree alone, so neither tasks
    // nor colours are written.
    tiloma_.projekteSchreiben(Projektbaum{Projekte::reihenfolgeAendern(pfad, versatz, allePfade())});
}

bool KategorieZeilen::einordnen(const Pfad& pfad, const Pfad& ziel) {
    // `ziel` is the new parent, not the new path: {A, B} moved to {C} becomes {C, B}. Moving a
    // category to the parent it already has is refused, as nothing would change.
    if (pfad.empty() || ziel == ohneLetzten(pfad)) return false;
    const auto ergebnis = Projekte::verschieben(pfad, ziel, allePfade(), tiloma_.aufgaben());
    // A refused move returns before the first write, so tree, tasks and colours keep their state.
    if (!ergebnis) return false;
    schreiben(ergebnis->first, &ergebnis->second);
    Kategoriefarben farben = tiloma_.kategoriefarben();
    Pfad neu = ziel;
    neu.push_back(pfad.back());
    farben.pfadUmbenennen(pfad, neu);
    tiloma_.kategoriefarbenSchreiben(farben);
    return true;
}

bool KategorieZeilen::ablegen(const std::vector<std::string>& texte, const Pfad& pfad) {
    // Categories are tried first, and the result of the move is passed on: a drop onto the present
    // parent returns false. Text that holds neither a category nor tasks is refused as well.
    if (const auto kategorie = Ziehdaten::kategorie(texte)) return einordnen(*kategorie, pfad);
    if (const auto ids = Ziehdaten::aufgaben(texte)) {
        tiloma_.kategorieZuweisen(*ids, pfad);
        return true;
    }
    return false;
}

void KategorieZeilen::geschwisterBewegen(const Pfad& eltern, const std::set<std::int64_t>& versaetze, std::int64_t ziel) {
    // Moves several children of one parent at once; their paths stay the same, so writing the tree
    // is enough.
    tiloma_.projekteSchreiben(Projektbaum{Projekte::kinderBewegen(eltern, versaetze, ziel, allePfade())});
}

void KategorieZeilen::farbeSetzen(const Pfad& pfad, std::optional<std::int64_t> farbe) {
    // The colours are changed in a copy and written back whole; an empty `farbe` is what the
    // menu's "Automatisch" passes.
    Kategoriefarben farben = tiloma_.kategoriefarben();
    farben.farbeSetzen(pfad, farbe);
    tiloma_.kategoriefarbenSchreiben(farben);
}
