// The main window's share of the sidebar's accounts and documents: their rows
// and menus, the category and account dialogs, the documents drop, the
// customisation form and the start task that keeps the kinds tables current.
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <iostream>

#include "Brovane/ansicht/Hintergrund.h"
#include "Brovane/ansicht/Symbole.h"
#include "Brovane/ansicht/Text.h"
#include "Brovane/dokumente/DokumenteModell.h"
#include "Brovane/dokumente/NamensAbfrageSeite.h"
#include "Brovane/fenster/DokumenteZeilen.h"
#include "Brovane/fenster/Hauptfenster.h"
#include "Brovane/fenster/KontenZeilen.h"
#include "Brovane/fenster/SeitenleisteAnpassen.h"
#include "Brovane/fenster/SeitenleistenModell.h"
#include "Brovane/konten/AppModell.h"
#include "Brovane/speicher/TilomaDaten.h"
#include "core/aufgaben/Projekte.h"
#include "core/konten/Konto.h"

namespace fs = std::filesystem;
using Zeilenart = SeitenleistenModell::Zeilenart;

namespace {

// A small alert of our own: title, message, optional text field and two buttons.
struct Alarm {
    // The dialog is the parent of the three other widgets, so these pointers stay valid just as
    // long as it does. Callers keep the dialog itself in a QPointer and drop the rest.
    QDialog* dialog;
    QLabel* text;
    // Null when the alert was built without a text field.
    QLineEdit* feld;
    QPushButton* ok;
};

// Builds the alert but does not show it. The caller fills in the message, connects the OK button,
// stores the dialog and then calls open().
Alarm alarm(QWidget* eltern, const QString& name, const QString& titel, const QString& ok, bool mitFeld,
            const QString& platzhalter, bool zerstoerend = false) {
    auto* d = new QDialog(eltern);
    d->setObjectName(name);
    // Closing destroys the dialog, which empties the QPointer that tracks it; dialogeZeigen reads
    // an empty pointer as leave to build a new one.
    d->setAttribute(Qt::WA_DeleteOnClose);
    d->setWindowTitle(titel);
    d->setMinimumWidth(380);
    auto* lay = new QVBoxLayout(d);
    auto* kopf = new QLabel(titel, d);
    kopf->setObjectName("Titel");
    // Titles contain account names. Plain text keeps a name with angle brackets from being read as
    // markup.
    kopf->setTextFormat(Qt::PlainText);
    kopf->setWordWrap(true);
    QFont f = kopf->font();
    f.setBold(true);
    kopf->setFont(f);
    lay->addWidget(kopf);
    auto* text = new QLabel(d);
    text->setObjectName("Text");
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    lay->addWidget(text);
    QLineEdit* feld = nullptr;
    if (mitFeld) {
        feld = new QLineEdit(d);
        feld->setPlaceholderText(platzhalter);
        lay->addWidget(feld);
    }
    auto* knoepfe = new QDialogButtonBox(d);
    // Neither role closes the dialog here, because only the rejected signal is connected below.
    // The caller's click handler has to do the work and then accept.
    QPushButton* okKnopf = knoepfe->addButton(ok, zerstoerend ? QDialogButtonBox::DestructiveRole : QDialogButtonBox::AcceptRole);
    okKnopf->setObjectName("OK");
    QPushButton* abbrechen = knoepfe->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole);
    abbrechen->setObjectName("Abbrechen");
    // A destructive choice takes a click: Return cancels it.
    (zerstoerend ? abbrechen : okKnopf)->setDefault(true);
    QObject::connect(knoepfe, &QDialogButtonBox::rejected, d, &QDialog::reject);
    lay->addWidget(knoepfe);
    return {d, text, feld, okKnopf};
}

// Gives an empty name without an accounts model, without a file or for a file the model does not
// know, so the callers can build a title in each case.
std::string titelName(AppModell* konten, const std::optional<std::string>& datei) {
    if (!konten || !datei) return {};
    const auto k = konten->konto(*datei);
    return k ? k->name() : std::string();
}

}  // namespace

// --- rows ------------------------------------------------------------------------------

void Hauptfenster::seitenleisteZeilenBauen() {
    // Each row provider exists only with its model. Methods further down test dokumenteZeilen_ for
    // null to learn whether there is a documents section.
    if (umgebung_.konten) kontenZeilen_ = new KontenZeilen(*umgebung_.konten, this);
    if (umgebung_.dokumente) {
        dokumenteZeilen_ = new DokumenteZeilen(*umgebung_.dokumente, tiloma_, this);
        // A list that was just taken over is selected, and its section is marked open before
        // ausklappen runs, so that the flag is already set when the expansion is applied.
        connect(dokumenteZeilen_, &DokumenteZeilen::listeUebernommen, this, [this](const QString& name) {
            listenOffen_ = true;
            eintragSetzen(Eintrag::liste(utf8(name)));
            ausklappen();
        });
        connect(umgebung_.dokumente, &DokumenteModell::abfrageChanged, this, &Hauptfenster::namensSeiteZeigen);
    }
    // One of the two pointers may still be null here; the sidebar model is told as soon as either
    // provider exists.
    if (kontenZeilen_ || dokumenteZeilen_) listenModell_->zeilenSetzen(kontenZeilen_, dokumenteZeilen_);
}

void Hauptfenster::seitenleisteDialogeVerbinden() {
    // The setters change state and emit; these connections turn that state into dialogs. Code that
    // wants a dialog sets the request and leaves the opening to dialogeZeigen or
    // dokumenteOrdnerwahlZeigen.
    connect(this, &Hauptfenster::neueKategorieChanged, this, &Hauptfenster::dialogeZeigen);
    connect(this, &Hauptfenster::kontoDialogeChanged, this, &Hauptfenster::dialogeZeigen);
    connect(this, &Hauptfenster::dokumenteAnfrageChanged, this, &Hauptfenster::dokumenteOrdnerwahlZeigen);
    // The start task follows every load of either model and every change of what its identity reads.
    connect(this, &Hauptfenster::ersteAnzeige, this, &Hauptfenster::startAufgabePlanen);
    // Several of these signals can fire for one load. startAufgabePlanen folds them into a single
    // run, so connecting them all costs no repeated work.
    for (auto signal : {&TilomaDaten::geladen, &TilomaDaten::tabellenChanged, &TilomaDaten::zuletztGelesenChanged,
                        &TilomaDaten::planChanged})
        connect(&tiloma_, signal, this, &Hauptfenster::startAufgabePlanen);
    if (AppModell* k = umgebung_.konten)
        for (auto signal : {&AppModell::geladen, &AppModell::zuletztGelesenChanged})
            connect(k, signal, this, &Hauptfenster::startAufgabePlanen);
}

QMenu* Hauptfenster::kontenMenue(QWidget* eltern) {
    AppModell* k = umgebung_.konten;
    if (!k) return nullptr;
    auto* m = new QMenu(eltern);
    m->setToolTip(QStringLiteral("Konten: importieren, ordnen, anlegen, entfernen"));
    m->addAction(Symbole::icon("square.and.arrow.down"), QStringLiteral("Importieren …"), this,
                 [k] { k->zeigeDateiwahlSetzen(true); });
    m->addAction(Symbole::icon("gearshape"), QStringLiteral("Konten ordnen …"), this,
                 [k] { k->zeigeKontenEinstellungenSetzen(true); });
    m->addSeparator();
    m->addAction(Symbole::icon("plus"), QStringLiteral("Konto hinzufügen …"), this, [k] { k->zeigeNeuesKontoSetzen(true); });
    // The selected account is read once, when the menu is built, and copied into the actions. A
    // selection that changes while the menu is open does not redirect a rename or a removal.
    const auto e = eintrag();
    const std::optional<std::string> konto =
        e && e->art() == Eintrag::Art::konto ? std::optional<std::string>(e->text()) : std::nullopt;
    QAction* umbenennen = m->addAction(Symbole::icon("pencil"), QStringLiteral("Konto umbenennen …"), this, [this, k, konto] {
        // The name is set before the request, because the dialog copies kontoNeuerName_ into its
        // field when the request opens it. In the opposite order it would open with the previous
        // name.
        const auto gefunden = konto ? k->konto(*konto) : std::nullopt;
        kontoNeuerNameSetzen(gefunden ? qt(gefunden->namensteil()) : QString());
        kontoUmbenennenSetzen(konto);
    });
    // Without a selected account there is no file to act on, so this action and the removal below
    // are disabled.
    umbenennen->setEnabled(konto.has_value());
    QAction* entfernen = m->addAction(Symbole::icon("minus"), QStringLiteral("Konto entfernen …"), this,
                                      [this, konto] { kontoEntfernenSetzen(konto); });
    entfernen->setEnabled(konto.has_value());
    return m;
}

QMenu* Hauptfenster::dokumenteMenue(QWidget* eltern) {
    if (!dokumenteZeilen_) return nullptr;
    // Both callbacks only raise a request flag; dokumenteOrdnerwahlZeigen then opens the matching
    // dialog.
    QMenu* m = dokumenteZeilen_->menue(eltern, [this] { zielFrageSetzen(true); }, [this] { ordnerWaehlenSetzen(true); });
    m->setToolTip(QStringLiteral("Dokumente: neue Datei, Ordner verknüpfen, ordnen. Entfernen: das Minus an der Zeile "
                                 "(beim Überfahren)"));
    return m;
}

QMenu* Hauptfenster::linkMenue(const QModelIndex& zeile, QWidget* eltern) {
    if (!dokumenteZeilen_) return nullptr;
    auto* m = new QMenu(eltern);
    // The rows can be rebuilt while the menu is open. A persistent index follows its row or
    // becomes invalid, and then the action does nothing; a plain index could point to another row.
    const QPersistentModelIndex i(zeile);
    m->addAction(Symbole::icon("minus.circle"), QStringLiteral("Verknüpfung entfernen"), this, [this, i] {
        if (i.isValid()) linkEntfernen(i);
    });
    return m;
}

void Hauptfenster::linkEntfernen(const QModelIndex& zeile) {
    if (!dokumenteZeilen_) return;
    // The link is identified by the string under dateiRolle, not by its row number or its visible
    // label.
    dokumenteZeilen_->modell().entfernen(utf8(zeile.data(SeitenleistenModell::dateiRolle).toString()));
}

// --- state --------------------------------------------------------------------------------

void Hauptfenster::kategorieNameSetzen(const QString& name) { kategorieName_ = name; }

void Hauptfenster::kontoUmbenennenSetzen(std::optional<std::string> datei) {
    // The early return for an unchanged value ends the circle between state and dialog: clearing
    // the request closes the dialog, whose finished signal clears the request again, and that
    // second call emits nothing.
    if (datei == kontoUmbenennen_) return;
    kontoUmbenennen_ = std::move(datei);
    emit kontoDialogeChanged();
}

void Hauptfenster::kontoNeuerNameSetzen(const QString& name) {
    if (name == kontoNeuerName_) return;
    kontoNeuerName_ = name;
    // Emitted for each changed text, so that dialogeZeigen renews the file name preview and the
    // state of the OK button while the user types.
    emit kontoDialogeChanged();
}

void Hauptfenster::kontoEntfernenSetzen(std::optional<std::string> datei) {
    if (datei == kontoEntfernen_) return;
    kontoEntfernen_ = std::move(datei);
    emit kontoDialogeChanged();
}

void Hauptfenster::ordnerWaehlenSetzen(bool offen) {
    // The flag stands for a pending request, not for a visible chooser; dokumenteWahlOffen_ tells
    // whether one is already on screen.
    if (offen == ordnerWaehlen_) return;
    ordnerWaehlen_ = offen;
    emit dokumenteAnfrageChanged();
}

void Hauptfenster::zielFrageSetzen(bool offen) {
    if (offen == zielFrage_) return;
    zielFrage_ = offen;
    emit dokumenteAnfrageChanged();
}

QDialog* Hauptfenster::dialog(const QString& name) const {
    // The names are the object names given at creation. A QPointer becomes null when its dialog is
    // destroyed, hence the test before each comparison.
    for (QDialog* d : {kategorieDialog_.data(), umbenennenDialog_.data(), entfernenDialog_.data(), zielDialog_.data(),
                       namensSeite_.data()})
        if (d && d->objectName() == name) return d;
    return nullptr;
}

// --- dialogs ------------------------------------------------------------------------------

void Hauptfenster::dialogeZeigen() {
    // Brings three dialogs in line with their requests: a request without a dialog opens one, a
    // dialog without a request is closed, and otherwise nothing happens. This makes it harmless to
    // run on every signal, keystrokes included.
    if (neueKategorie_ && !kategorieDialog_) {
        Alarm a = alarm(this, "NeueKategorie", QStringLiteral("Neue Kategorie"), QStringLiteral("Anlegen"), true,
                        QStringLiteral("Name"));
        a.text->setText(QStringLiteral("Kategorie auf oberster Ebene"));
        // The field is filled before textChanged is connected, so the starting text is not
        // reported back as an edit.
        a.feld->setText(kategorieName_);
        connect(a.feld, &QLineEdit::textChanged, this, &Hauptfenster::kategorieNameSetzen);
        connect(a.ok, &QPushButton::clicked, a.dialog, [this, d = a.dialog] {
            // The category must be created before accept(). Accepting emits finished, which clears
            // neueKategorie_, and neueKategorieAnlegen would then return without writing. The
            // rename and removal handlers below depend on the same order.
            neueKategorieAnlegen();
            d->accept();
        });
        // OK, Cancel and Escape all end in finished, so the request is withdrawn whichever way the
        // dialog closes.
        connect(a.dialog, &QDialog::finished, this, [this] { neueKategorieSetzen(std::nullopt); });
        kategorieDialog_ = a.dialog;
        // open() returns at once instead of waiting for an answer, so the remaining requests are
        // still handled in this call.
        a.dialog->open();
    } else if (!neueKategorie_ && kategorieDialog_) {
        kategorieDialog_->close();
    }

    if (kontoUmbenennen_ && !umbenennenDialog_) {
        // The title takes the account's current name once, at opening; typing changes only the
        // preview below.
        const QString name = qt(titelName(umgebung_.konten, kontoUmbenennen_));
        Alarm a = alarm(this, "KontoUmbenennen", QStringLiteral("Konto „") + name + QStringLiteral("“ umbenennen"),
                        QStringLiteral("Umbenennen"), true, QStringLiteral("Bank_Art_Inhaber"));
        a.feld->setText(kontoNeuerName_);
        connect(a.feld, &QLineEdit::textChanged, this, &Hauptfenster::kontoNeuerNameSetzen);
        connect(a.ok, &QPushButton::clicked, a.dialog, [this, d = a.dialog] {
            kontoUmbenennenAusfuehren();
            d->accept();
        });
        connect(a.dialog, &QDialog::finished, this, [this] { kontoUmbenennenSetzen(std::nullopt); });
        umbenennenDialog_ = a.dialog;
        a.dialog->open();
    } else if (!kontoUmbenennen_ && umbenennenDialog_) {
        umbenennenDialog_->close();
    }
    if (umbenennenDialog_) {
        // Recomputed while typing.
        umbenennenDialog_->findChild<QLabel*>("Text")->setText(
            QStringLiteral("Teile mit _ trennen: Bank_Art_Inhaber. Leerzeichen im Teil werden zu -. Datei: ") +
            qt(Konto::dateinameNormalisieren(utf8(kontoNeuerName_), "Konto_")));
        // The lookup relies on the object names "Text" and "OK" that alarm() assigns. Renaming
        // them there would make findChild return null here.
        umbenennenDialog_->findChild<QPushButton*>("OK")->setEnabled(!kontoUmbenennenGesperrt());
    }

    // This alert has no text field, so a.feld is null in this block. The last argument marks the
    // choice as destructive, which makes Cancel the default button.
    if (kontoEntfernen_ && !entfernenDialog_) {
        const QString name = qt(titelName(umgebung_.konten, kontoEntfernen_));
        Alarm a = alarm(this, "KontoEntfernen", QStringLiteral("Konto „") + name + QStringLiteral("“ entfernen?"),
                        QStringLiteral("In den Papierkorb legen"), false, {}, true);
        a.text->setText(QStringLiteral("Die Datei kommt in den Papierkorb und lässt sich von dort zurücklegen."));
        connect(a.ok, &QPushButton::clicked, a.dialog, [this, d = a.dialog] {
            kontoEntfernenAusfuehren();
            d->accept();
        });
        connect(a.dialog, &QDialog::finished, this, [this] { kontoEntfernenSetzen(std::nullopt); });
        entfernenDialog_ = a.dialog;
        a.dialog->open();
    } else if (!kontoEntfernen_ && entfernenDialog_) {
        entfernenDialog_->close();
    }
}

void Hauptfenster::neueKategorieAnlegen() {
    if (!neueKategorie_) return;
    // The new path is added to the stored paths combined with those found in the tasks, not to the
    // stored ones alone.
    const auto alle = Projekte::allePfade(tiloma_.projekte().pfade, tiloma_.aufgaben());
    // Written also when nothing was added: the file then holds the tasks' categories too.
    tiloma_.projekteSchreiben(Projektbaum{Projekte::hinzufuegen(utf8(kategorieName_), *neueKategorie_, alle)});
    // The request ends here even when nothing was added, which also closes the dialog through
    // dialogeZeigen.
    neueKategorieSetzen(std::nullopt);
}

// Decides in steps: an empty name is blocked, the unchanged name is allowed, a free name is
// allowed, and a taken name is blocked unless it is the same file in other letter case.
bool Hauptfenster::kontoUmbenennenGesperrt() const {
    const std::string name = Konto::dateinameNormalisieren(utf8(kontoNeuerName_), "Konto_");
    if (name.empty()) return true;
    if (kontoUmbenennen_ && name == *kontoUmbenennen_) return false;
    const auto ordner = umgebung_.konten ? umgebung_.konten->kontenOrdner() : std::nullopt;
    // Without an accounts folder there is nothing to collide with, so the name counts as free.
    if (!ordner || !ordner->existiert(name, KontenOrdner::Bereich::konten)) return false;
    // A name that differs in more than letter case belongs to another account. Without an account
    // to rename, a taken name is blocked as well.
    if (!kontoUmbenennen_ || qt(name).toLower() != qt(*kontoUmbenennen_).toLower()) return true;
    // A change of letter case only for the account's own file: another file of that name stays.
    std::error_code ec;
    const fs::path konten = ordner->kontenUrl();
    // Example: konto_a is to become Konto_A. Where the file system ignores case, both paths lead
    // to one file and the rename is allowed. Where it does not and both files exist, they differ
    // and the rename is blocked.
    const bool selbe = fs::equivalent(konten / fs::path(name), konten / fs::path(*kontoUmbenennen_), ec);
    // The error_code overload does not throw; a comparison that fails counts as blocked.
    return ec || !selbe;
}

void Hauptfenster::kontoUmbenennenAusfuehren() {
    if (!kontoUmbenennen_) return;
    // Copied because the old name is still needed after the rename, to find it in the budget and
    // in the plan.
    const std::string alt = *kontoUmbenennen_;
    AppModell* k = umgebung_.konten;
    // Checked again here, since the method is public and can be called without the button that the
    // dialog disables.
    if (k && !kontoUmbenennenGesperrt()) {
        // The result is the file name now in use, and the references below take that one rather
        // than the typed text. An empty result leaves budget, plan and selection as they were.
        if (const auto neu = k->kontoUmbenennen(alt, utf8(kontoNeuerName_))) {
            const BudgetEinstellungen& budget = tiloma_.budget();
            // The budget is written only if it has an account list and the old name is in it;
            // otherwise the rename does not concern it.
            if (budget.konten && std::find(budget.konten->begin(), budget.konten->end(), alt) != budget.konten->end())
                tiloma_.budgetSchreiben(budget.kontoUmbenannt(alt, *neu));
            // The plan's main account follows too, or that choice would be lost.
            if (tiloma_.plan().hauptgiro == alt) {
                PlanEinstellungen plan = tiloma_.plan();
                plan.hauptgiro = *neu;
                tiloma_.planSchreiben(plan);
            }
            // The selection holds the file name, so it has to move to the new one or it would keep
            // naming a file that is gone.
            eintragSetzen(Eintrag::konto(*neu));
        }
    }
    // Reached after a blocked or failed rename too, so the request does not stay pending.
    kontoUmbenennenSetzen(std::nullopt);
}

void Hauptfenster::kontoEntfernenAusfuehren() {
    if (!kontoEntfernen_) return;
    // The selection moves to the accounts overview only after a successful removal; if it fails,
    // the selection stays.
    if (AppModell* k = umgebung_.konten; k && k->kontoEntfernen(*kontoEntfernen_))
        eintragSetzen(Eintrag::bereich(Funktion::kontenUebersicht));
    kontoEntfernenSetzen(std::nullopt);
}

// --- documents ------------------------------------------------------------------------------

bool Hauptfenster::dokumenteAbgelegt(const QList<QUrl>& urls) {
    // Without a documents section the drop is refused with false.
    return dokumenteZeilen_ && dokumenteZeilen_->abgelegt(urls);
}

bool Hauptfenster::listenUebernehmen(const std::vector<fs::path>& dateien) {
    return dokumenteZeilen_ && dokumenteZeilen_->listenUebernehmen(dateien);
}

void Hauptfenster::dokumenteOrdnerwahlZeigen() {
    // Handles two independent requests, the dialog first and then the folder chooser. The dialog's
    // own callback can raise the second, which brings control back here while the dialog still
    // exists.
    if (zielFrage_ && !zielDialog_ && dokumenteZeilen_) {
        auto* d = new DokumenteDialoge(dokumenteZeilen_->modell(), [this] { ordnerWaehlenSetzen(true); }, this);
        zielDialog_ = d;
        connect(d, &QDialog::finished, this, [this] { zielFrageSetzen(false); });
        // When the user closes the dialog, finished clears zielFrage_ and leads back here. The
        // dialog is hidden by then, and the visibility test keeps it from being closed a second
        // time.
        d->open();
    } else if (!zielFrage_ && zielDialog_ && zielDialog_->isVisible()) {
        zielDialog_->close();
    }
    // The chooser does not block, so further signals can arrive while it is open;
    // dokumenteWahlOffen_ prevents a second one.
    if (!ordnerWaehlen_ || dokumenteWahlOffen_ || !dokumenteZeilen_) return;
    dokumenteWahlOffen_ = true;
    umgebung_.ordnerwaehler(this, QDir::homePath(), [this](std::optional<QString> gewaehlt) {
        dokumenteWahlOffen_ = false;
        // The request is withdrawn after a cancelled choice as well. Left standing, it would make
        // the next call to ordnerWaehlenSetzen(true) a change of nothing, and no chooser would
        // appear.
        ordnerWaehlenSetzen(false);
        if (gewaehlt) dokumenteZeilen_->modell().verknuepfen(fs::path(utf8(*gewaehlt)));
    });
}

void Hauptfenster::namensSeiteZeigen() {
    if (!dokumenteZeilen_) return;
    DokumenteModell& dok = dokumenteZeilen_->modell();
    // The signal also arrives when a request has ended; then there is nothing to show.
    if (!dok.abfrage()) return;
    // A sheet of an earlier request closes itself.
    if (auto* alt = qobject_cast<NamensAbfrageSeite*>(namensSeite_.data()); alt && alt->abfrage() == *dok.abfrage()) return;
    auto fertig = [this](const fs::path& neu, const std::optional<fs::path>& alt) {
        // The folders are opened before the selection is set, so that the document's row is listed
        // by the time it is selected.
        dokumentOrdnerOeffnen(neu.parent_path());
        const auto e = eintrag();
        // A new document, without an old path, is selected at once. After a rename the selection
        // follows only if it was on the old path; a user looking at something else stays there.
        if (!alt || (e && e->art() == Eintrag::Art::dokument && fs::path(e->text()) == *alt))
            eintragSetzen(Eintrag::dokument(neu.string()));
    };
    auto* seite = new NamensAbfrageSeite(dok, *dok.abfrage(), fertig, this);
    namensSeite_ = seite;
    seite->open();
}

void Hauptfenster::dokumentOrdnerOeffnen(const fs::path& ordner) {
    if (!dokumenteZeilen_) return;
    DokumenteModell& dok = dokumenteZeilen_->modell();
    for (const Verknuepfung& v : dok.verknuepfungen()) {
        const auto wurzel = dok.url(v);
        if (!wurzel) continue;
        // Compares the paths part by part, not as text. For the root /a/b and the folder /a/b/c/d
        // the root is used up and o points to c. The folder /a/bc does not match, although its
        // text begins the same.
        const auto [w, o] = std::mismatch(wurzel->begin(), wurzel->end(), ordner.begin(), ordner.end());
        if (w != wurzel->end()) continue;
        fs::path p = *wurzel;
        // Opened from the top down: with the example above /a/b, then /a/b/c, then /a/b/c/d.
        dokumenteZeilen_->offenSetzen(p, true);
        for (auto it = o; it != ordner.end(); ++it) {
            // A path with a trailing separator ends in an empty part, which names no folder.
            if (it->empty()) continue;
            p /= *it;
            dokumenteZeilen_->offenSetzen(p, true);
        }
        listenOffen_ = true;
        // The first link that contains the folder is used; later links are not tried. If none
        // does, nothing is opened.
        return;
    }
}

// --- form pane -------------------------------------------------------------------------------

QWidget* Hauptfenster::anpassenForm(SeitenleisteBereich bereich) {
    // No parent is passed, so whoever places the form has to take ownership of it.
    auto* f = new SeitenleisteAnpassen(bereich, tiloma_, *listen_, *kategorien_);
    f->setObjectName("SeitenleisteAnpassen");
    return f;
}

// --- start task --------------------------------------------------------------------------------

QString Hauptfenster::startAufgabeKennung() const {
    // A string that stands for what the task would work from. Equal strings mean that a new run is
    // not needed; without a derivation it is empty.
    return umgebung_.ableitung ? qt(umgebung_.ableitung.kennung(tiloma_, umgebung_.konten)) : QString();
}

void Hauptfenster::startAufgabePlanen() {
    // Before the window has been shown, changes are ignored. After that, a change that finds a run
    // already planned adds nothing, because the run reads the models only when it starts.
    if (!angezeigt_ || startGeplant_) return;
    startGeplant_ = true;
    // Once per turn of the event loop: a later change replaces the pending run.
    QTimer::singleShot(0, this, [this] {
        // Cleared before the run, so that changes arriving during it can plan another.
        startGeplant_ = false;
        startAufgabe();
    });
}

void Hauptfenster::startAufgabe() {
    // One run at a time; a change during the run starts the next one when it ends.
    if (startLaeuft_) {
        startNochmal_ = true;
        return;
    }
    const QString kennung = startAufgabeKennung();
    // Without a derivation the identity is empty and equals the initial letzteKennung_, so the
    // task ends here.
    if (kennung == letzteKennung_ || !umgebung_.konten || !umgebung_.ableitung) return;
    // Stored before the work begins, so that later signals which leave the identity unchanged
    // start no second run.
    letzteKennung_ = kennung;
    startLaeuft_ = true;
    // The bookings are worked through off the GUI thread; their tables are shared, not copied.
    StartAbleitung::Arbeit arbeit = umgebung_.ableitung.erfassen(tiloma_, *umgebung_.konten, heute(),
                                                                 qEnvironmentVariableIsSet("QK_EINNAHMEN_TROCKEN"));
    hintergrund::ausfuehren(
        this, std::move(arbeit),
        [this, kennung](StartAbleitung::Schreiben schreiben) {
            startLaeuft_ = false;
            // Read from what the models held then; a newer load runs again instead.
            if (startAufgabeKennung() == kennung && umgebung_.konten)
                schreiben(tiloma_, *umgebung_.konten, umgebung_.trockenAusgabe ? *umgebung_.trockenAusgabe : std::cerr);
            else
                letzteKennung_.clear();
            // Emitted whether the result was written or dropped.
            emit startAufgabeGelaufen();
            // Compared again after writing, because the writing itself can change what the
            // identity reads. A needless repeat ends in startAufgabe, where the identities are
            // then equal.
            if (startNochmal_ || startAufgabeKennung() != letzteKennung_) {
                startNochmal_ = false;
                startAufgabePlanen();
            }
        });
}

Tag Hauptfenster::heute() const {
    // Asked anew at each call, so a run after midnight uses the new day.
    return umgebung_.heute ? umgebung_.heute() : Tag::aus(std::chrono::system_clock::now());
}
