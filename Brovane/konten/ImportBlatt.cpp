/*
 * Lets the user import one bank export into an account: it picks a target, has Import::planen work
 * out what would change, shows that plan as a preview and writes it on confirmation. A change of
 * target, of a new account's fields or of the model's accounts ends in neuBerechnen, which
 * replaces the plan held in vorschau_ and redraws the preview or the error line. The import button
 * reads the plan from that same variable, so what is written is what the preview shows. While the
 * target list is rebuilt, baut_ holds back recalculation; callers rebuild the list first and
 * recalculate after. Once an export is imported or skipped, the callback runs before the model is
 * told to move to the next one.
 */
#include "Brovane/konten/ImportBlatt.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "Brovane/ansicht/Text.h"
#include "Brovane/ansicht/Tooltip.h"
#include "Brovane/konten/AppModell.h"
#include "core/konten/Buchung.h"
#include "core/konten/Import.h"
#include "core/konten/ImportVorschlag.h"
#include "core/konten/KontenOrdner.h"
#include "core/konten/Konto.h"

namespace {

// Input of spaces alone counts as blank, so it does not pass for a bank or a holder.
bool leer(const QString& s) { return s.trimmed().isEmpty(); }

QString anfuehrung(const QString& s) { return QStringLiteral("„") + s + QStringLiteral("“"); }

// The colour is read from the parent's state now and stored in the label's own palette, which
// keeps it from then on.
QLabel* sekundaerText(const QString& text, QWidget* eltern) {
    QLabel* l = KontenAnzeige::klartext(text, eltern);
    l->setWordWrap(true);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, KontenAnzeige::sekundaer(eltern));
    l->setPalette(p);
    return l;
}

}  // namespace

// --- preview ---------------------------------------------------------------------

QString Vorschau::fensterText(const ImportPlan& p) {
    // Without a window start nothing is overwritten and bookings are only added. A window without
    // an end is shown up to p.bis, the last day of the "Buchungen" row: start 1 March, no end and
    // bis 31 March reads as 1 to 31 March.
    if (!p.fensterAb) return QStringLiteral("nichts (nur ergänzt)");
    return KontenAnzeige::datum(p.fensterAb) + QStringLiteral(" – ") + KontenAnzeige::datum(p.fensterBis ? p.fensterBis : p.bis);
}

QString Vorschau::saldoText(const ImportPlan& p) {
    return KontenAnzeige::euro(p.saldoVorher) + QStringLiteral(" → ") + KontenAnzeige::euro(p.saldoNachher);
}

// The widget reads the plan once, here, and has no way to update itself; neuBerechnen builds a new
// one for each plan. The texts are also kept in zeilen_, hinweise_ and entferntKopf_, so they can
// be had without searching the labels.
Vorschau::Vorschau(const ImportPlan& p, QWidget* eltern) : QWidget(eltern) {
    setObjectName("Vorschau");
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    auto* gruppe = new QGroupBox(QStringLiteral("Vorschau"), this);
    auto* form = new QFormLayout(gruppe);
    // Each row goes through here, so that the stored pair and the label on screen cannot differ.
    auto zeile = [&](const QString& titel, const QString& wert) {
        zeilen_.emplace_back(titel, wert);
        QLabel* w = KontenAnzeige::klartext(wert, gruppe);
        w->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        form->addRow(titel, w);
    };
    zeile(QStringLiteral("Buchungen"), QString::number(p.buchungen) + QStringLiteral(" vom ") + KontenAnzeige::datum(p.von) +
                                           QStringLiteral(" bis ") + KontenAnzeige::datum(p.bis));
    // Pending bookings and those without a day share one row: 2 pending and 1 undated give 3. The
    // row is left out at zero.
    if (p.vorgemerkt + p.ohneDatum >= 1)
        zeile(QStringLiteral("Übersprungen"),
              QString::number(p.vorgemerkt + p.ohneDatum) + QStringLiteral(" vorgemerkt bzw. ohne Datum"));
    zeile(QStringLiteral("Überschrieben wird"), fensterText(p));
    zeile(QStringLiteral("Eingefügt"), QString::number(p.eingefuegt));
    zeile(QStringLiteral("Ersetzt"), QString::number(p.ersetzt) + QStringLiteral(" vorhandene"));
    if (p.schonVorhanden >= 1)
        zeile(QStringLiteral("Schon vorhanden"), QString::number(p.schonVorhanden) + QStringLiteral(" (nicht doppelt)"));
    zeile(QStringLiteral("Saldo"), saldoText(p));
    auto hinweis = [&](const QString& text, std::string_view symbol, const std::optional<QColor>& farbe) {
        hinweise_ << text;
        form->addRow(KontenAnzeige::symbolText(text, symbol, farbe, gruppe));
    };
    // The hints are independent of each other and may appear together, for example an IBAN
    // conflict on a closed account. The last two carry the warning colour and are the cases that
    // nachfrageText puts into words.
    if (p.neuesKonto) hinweis(QStringLiteral("Neues Konto ") + anfuehrung(qt(p.zielDateiname)), "plus.circle", std::nullopt);
    if (p.ohneAenderung())
        hinweis(QStringLiteral("Das Konto enthält diesen Export schon — keine Änderung."), "checkmark.circle",
                KontenAnzeige::sekundaer(this));
    if (p.ibanKonflikt)
        hinweis(QStringLiteral("IBAN passt nicht: Export ") + qt(p.ibanKonflikt->export_) + QStringLiteral(", Konto ") +
                    qt(p.ibanKonflikt->konto),
                "exclamationmark.triangle.fill", KontenAnzeige::orange());
    if (p.zielGeschlossen)
        hinweis(QStringLiteral("Ziel ist ein abgeschlossenes Konto"), "exclamationmark.triangle.fill", KontenAnzeige::orange());
    l->addWidget(gruppe);

    if (!p.entfernt.empty()) {
        entferntKopf_ = QStringLiteral("Wird entfernt (") + QString::number(p.entfernt.size()) +
                        QStringLiteral(") — fehlt im Export");
        auto* g2 = new QGroupBox(this);
        auto* v = new QVBoxLayout(g2);
        v->addWidget(KontenAnzeige::symbolText(entferntKopf_, "minus.circle", std::nullopt, g2));
        // One row per removed booking: its text and day on two lines, the amount on the right.
        auto* liste = new QTreeWidget(g2);
        liste->setObjectName("Entfernt");
        liste->setColumnCount(2);
        liste->setHeaderHidden(true);
        liste->setRootIsDecorated(false);
        liste->setSelectionMode(QAbstractItemView::NoSelection);
        // With the last section no longer stretching, the amount column takes the width of its
        // contents and the text column gets the rest.
        liste->header()->setStretchLastSection(false);
        liste->header()->setSectionResizeMode(0, QHeaderView::Stretch);
        liste->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
        for (const Buchung& b : p.entfernt) {
            auto* item = new QTreeWidgetItem(liste);
            // A booking without a description shows a dash, so its first line is not empty above
            // the day. The tooltip repeats the text without the day, for when the column cuts it
            // short.
            const QString text = b.beschreibung().empty() ? QStringLiteral("–") : qt(b.beschreibung());
            item->setText(0, text + '\n' + KontenAnzeige::datum(b.datum));
            item->setToolTip(0, tooltipText(text));
            item->setText(1, KontenAnzeige::euro(b.betrag));
            item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        }
        // Room for at most six bookings, each two text lines plus 8 pixels, and 6 pixels for the
        // whole list; more than six scroll. With a font height of 16, three bookings give 3 * 40 +
        // 6 = 126 and ten give 6 * 40 + 6 = 246.
        const int hoehe = std::min<int>(static_cast<int>(p.entfernt.size()), 6) * (fontMetrics().height() * 2 + 8) + 6;
        liste->setFixedHeight(hoehe);
        v->addWidget(liste);
        v->addWidget(sekundaerText(QStringLiteral("Diese Buchungen liegen im überschriebenen Zeitraum, sind im Export "
                                                  "aber nicht mehr enthalten (z. B. storniert)."),
                                   g2));
        l->addWidget(g2);
    }
}

// --- sheet -----------------------------------------------------------------------

ImportBlatt::ImportBlatt(AppModell& modell, QUndoStack* undo, Export exportDatei,
                         std::function<void(const std::optional<std::string>&)> fertig,
                         KontenAnzeige::Nachfrage nachfrage, QWidget* eltern)
    : QWidget(eltern), modell_(modell), undo_(undo), export_(std::move(exportDatei)), fertig_(std::move(fertig)),
      nachfrage_(nachfrage ? std::move(nachfrage) : KontenAnzeige::standardNachfrage()) {
    // The order below matters: stapelZeigen needs the header group and the three cancel buttons,
    // and neuBerechnen needs the error line, the preview's layout and the import button. Both
    // therefore run only after those exist, and the first calculation comes last.
    setObjectName("ImportBlatt");
    setMinimumWidth(380);
    auto* l = new QVBoxLayout(this);

    auto* gruppe = new QGroupBox(kopfText(), this);
    gruppe->setObjectName("Kopf");
    kopf_ = gruppe;
    form_ = new QFormLayout(gruppe);
    form_->addRow(QStringLiteral("Datei"), KontenAnzeige::klartext(qt(export_.dateiname), gruppe));
    form_->addRow(QStringLiteral("Format"), KontenAnzeige::klartext(qt(Bankformat::anzeigeName(export_.format)), gruppe));
    if (const auto iban = export_.ersteIban()) form_->addRow(QStringLiteral("IBAN"), KontenAnzeige::klartext(qt(*iban), gruppe));
    zielWahl_ = new QComboBox(gruppe);
    zielWahl_->setObjectName("Zielkonto");
    form_->addRow(QStringLiteral("Zielkonto"), zielWahl_);
    auto feld = [&](const QString& titel, const QString& platzhalter) {
        auto* e = new QLineEdit(gruppe);
        e->setPlaceholderText(platzhalter);
        form_->addRow(titel, e);
        // Each edit of the text plans again, so the file name, its colour and the preview follow
        // the typing.
        connect(e, &QLineEdit::textChanged, this, &ImportBlatt::neuBerechnen);
        return e;
    };
    bank_ = feld(QStringLiteral("Bank"), QStringLiteral("z. B. ING"));
    art_ = feld(QStringLiteral("Art"), QStringLiteral("z. B. Giro, VISA, TG"));
    inhaber_ = feld(QStringLiteral("Inhaber"), QStringLiteral("z. B. Vorname Nachname"));
    neuDatei_ = KontenAnzeige::klartext({}, gruppe);
    neuDatei_->setObjectName("NeueDatei");
    form_->addRow(QStringLiteral("Datei"), neuDatei_);
    alle_ = new QCheckBox(gruppe);
    form_->addRow(alle_);
    l->addWidget(gruppe);

    vorschauPlatz_ = new QVBoxLayout;
    vorschauPlatz_->setContentsMargins(0, 0, 0, 0);
    l->addLayout(vorschauPlatz_);
    fehlerZeile_ = KontenAnzeige::symbolText({}, "exclamationmark.triangle", KontenAnzeige::rot(), this);
    // The label is found by its object name inside the widget that symbolText makes. If that name
    // changed, fehler_ would be null and neuBerechnen would crash on the first error.
    fehler_ = fehlerZeile_->findChild<QLabel*>("Text");
    fehlerZeile_->hide();
    l->addWidget(fehlerZeile_);

    auto* knoepfe = new QHBoxLayout;
    knoepfe->setContentsMargins(0, 10, 0, 0);
    knoepfe->addStretch(1);
    // Both sets of buttons; the batch's size decides which shows, also when it grows while
    // the sheet is open.
    abbrechen_ = new QPushButton(QStringLiteral("Abbrechen"), this);
    // For a single export, cancelling is the same as skipping: the callback gets no account and
    // the model moves on.
    connect(abbrechen_, &QPushButton::clicked, this, &ImportBlatt::ueberspringen);
    knoepfe->addWidget(abbrechen_);
    alleAbbrechen_ = new QPushButton(QStringLiteral("Alle abbrechen"), this);
    connect(alleAbbrechen_, &QPushButton::clicked, this, &ImportBlatt::alleAbbrechen);
    knoepfe->addWidget(alleAbbrechen_);
    ueberspringen_ = new QPushButton(QStringLiteral("Überspringen"), this);
    connect(ueberspringen_, &QPushButton::clicked, this, &ImportBlatt::ueberspringen);
    knoepfe->addWidget(ueberspringen_);
    stapelZeigen();
    connect(&modell_, &AppModell::importGesamtChanged, this, &ImportBlatt::stapelZeigen);
    connect(&modell_, &AppModell::importWarteschlangeChanged, this, &ImportBlatt::stapelZeigen);
    importieren_ = new QPushButton(QStringLiteral("Importieren"), this);
    importieren_->setDefault(true);
    connect(importieren_, &QPushButton::clicked, this, &ImportBlatt::importierenPruefen);
    knoepfe->addWidget(importieren_);
    l->addLayout(knoepfe);
    l->addStretch(1);

    // The proposal, once, when the sheet comes on screen.
    const ImportVorschlag v = ImportVorschlag::machen(export_, modell_.offeneKonten(), modell_.importhinweise());
    kandidaten_ = v.kandidaten;
    ziel_ = v.ziel;
    // The activated signal comes from a choice by the user, not from setCurrentIndex, so
    // rebuilding the list does not call zielSetzen again.
    connect(zielWahl_, &QComboBox::activated, this, [this](int i) { zielSetzen(utf8(zielWahl_->itemData(i).toString())); });
    connect(alle_, &QCheckBox::toggled, this, &ImportBlatt::alleZeigenSetzen);
    // Accounts may have been added, renamed or changed, so the list comes first and then the plan.
    // The proposal is not made again, which keeps the user's choice of target.
    connect(&modell_, &AppModell::kontenChanged, this, [this] {
        zielListeAufbauen();
        neuBerechnen();
    });
    zielListeAufbauen();
    neuBerechnen();
}

void ImportBlatt::stapelZeigen() {
    kopf_->setTitle(kopfText());
    // From two exports on, the sheet offers to skip this one or cancel them all; below that a
    // single cancel button is enough.
    const bool stapel = modell_.importGesamt() >= 2;
    abbrechen_->setVisible(!stapel);
    alleAbbrechen_->setVisible(stapel);
    ueberspringen_->setVisible(stapel);
    // Escape cancels what the visible button cancels.
    abbrechen_->setShortcut(stapel ? QKeySequence() : QKeySequence(Qt::Key_Escape));
    alleAbbrechen_->setShortcut(stapel ? QKeySequence(Qt::Key_Escape) : QKeySequence());
}

QString ImportBlatt::kopfText() const {
    const std::int64_t gesamt = modell_.importGesamt();
    if (gesamt < 2) return QStringLiteral("Bank-Export importieren");
    // The exports still waiting are taken off the total: 5 in all with 3 waiting gives "Datei 2
    // von 5".
    const std::int64_t n = gesamt - static_cast<std::int64_t>(modell_.importWarteschlange().size());
    return QStringLiteral("Bank-Export importieren · Datei ") + QString::number(n) + QStringLiteral(" von ") +
           QString::number(gesamt);
}

bool ImportBlatt::alleZeigen() const { return alle_->isChecked(); }

// Serves both the check box and callers in code. A call that differs from the box only sets it;
// the toggled signal then enters again with equal states and does the work once.
void ImportBlatt::alleZeigenSetzen(bool an) {
    if (alle_->isChecked() != an) {
        alle_->setChecked(an);  // comes back here through the signal
        return;
    }
    // Back in the short list, a target that is not a candidate is dropped: with candidates A and
    // B, a chosen C becomes empty and the list shows "Bitte wählen". The entry for a new account
    // is in both lists and stays.
    if (!an && ziel_ != neu &&
        std::find(kandidaten_.begin(), kandidaten_.end(), ziel_) == kandidaten_.end())
        ziel_.clear();
    zielListeAufbauen();
    neuBerechnen();
}

void ImportBlatt::zielSetzen(const std::string& ziel) {
    ziel_ = ziel;
    zielListeAufbauen();
    neuBerechnen();
}

// Rebuilds the list from the model and ziel_, and shows or hides the rows that depend on the
// target. It does not plan, so callers run neuBerechnen afterwards. The pointers in liste point
// into offene, which must stay alive and unchanged until the entries are made.
void ImportBlatt::zielListeAufbauen() {
    baut_ = true;
    const std::vector<Konto> offene = modell_.offeneKonten();
    std::vector<const Konto*> liste;
    if (!kandidaten_.empty() && !alleZeigen()) {
        // The outer loop runs over the candidates, so the proposal's order is kept rather than the
        // model's. A candidate that is not among the open accounts gets no entry here.
        for (const std::string& d : kandidaten_)
            for (const Konto& k : offene)
                if (k.dateiname == d) {
                    liste.push_back(&k);
                    break;
                }
    } else {
        for (const Konto& k : offene) liste.push_back(&k);
    }
    zielWahl_->clear();
    zielWahl_->addItem(QStringLiteral("Bitte wählen"), QString());
    // An empty target and the new account have fixed entries of their own and need no search.
    bool gefunden = ziel_.empty() || ziel_ == neu;
    for (const Konto* k : liste) {
        zielWahl_->addItem(qt(k->name()), qt(k->dateiname));
        zielWahl_->setItemData(zielWahl_->count() - 1, tooltipText(qt(k->dateiname)), Qt::ToolTipRole);
        if (k->dateiname == ziel_) gefunden = true;
    }
    // A target proposed outside the list shows as an entry of its own.
    if (!gefunden) {
        // If the model does not know the account, its file name stands in for the display name.
        const auto k = modell_.konto(ziel_);
        zielWahl_->addItem(qt(k ? k->name() : ziel_), qt(ziel_));
    }
    zielWahl_->insertSeparator(zielWahl_->count());
    zielWahl_->addItem(QStringLiteral("Neues Konto…"), QString::fromLatin1(neu));
    // findData gives -1 for a target without an entry; the clamp then selects "Bitte wählen" at
    // index 0 instead of leaving the box blank.
    zielWahl_->setCurrentIndex(std::max(0, zielWahl_->findData(qt(ziel_))));

    const bool istNeu = ziel_ == neu;
    for (QWidget* w : {static_cast<QWidget*>(bank_), static_cast<QWidget*>(art_), static_cast<QWidget*>(inhaber_),
                       static_cast<QWidget*>(neuDatei_)})
        form_->setRowVisible(w, istNeu);
    // Without candidates the list holds all open accounts anyway, so the box would change nothing.
    form_->setRowVisible(alle_, !kandidaten_.empty());
    const QString gesamt = QString::number(offene.size());
    alle_->setText(alleZeigen() ? QStringLiteral("Alle Konten zeigen")
                                : QStringLiteral("Alle Konten zeigen (") + QString::number(kandidaten_.size()) +
                                      QStringLiteral(" von ") + gesamt + QStringLiteral(" passen zum Export)"));
    baut_ = false;
}

std::string ImportBlatt::neuerName() const {
    return Konto::dateinameBauen(utf8(bank_->text()), utf8(art_->text()), utf8(inhaber_->text()));
}

// Bank and holder are required, while the kind may stay blank. The name must also be permissible
// and not yet taken in the accounts folder. When no folder is set there is nothing to collide
// with, and the name counts as free.
bool ImportBlatt::neuesKontoGueltig() const {
    if (leer(bank_->text()) || leer(inhaber_->text())) return false;
    const std::string name = neuerName();
    // A name the folder would refuse never reaches a plan.
    if (!KontenOrdner::istZulaessigerName(name)) return false;
    const auto ordner = modell_.kontenOrdner();
    if (!ordner) return true;
    return !ordner->existiert(name, KontenOrdner::Bereich::konten);
}

// Brings vorschau_ into one of three states: nothing to show, a plan, or an error text. It is
// cleared first, so a target that cannot be planned leaves no earlier plan behind for the import
// button.
void ImportBlatt::neuBerechnen() {
    if (baut_) return;
    vorschau_ = std::monostate{};
    if (ziel_ == neu) {
        const std::string name = neuerName();
        // Worked out apart from neuesKontoGueltig, because a name already taken is shown in red
        // while other reasons, such as a blank field, leave it in the secondary colour.
        const auto ordner = modell_.kontenOrdner();
        const bool vergeben = ordner && KontenOrdner::istZulaessigerName(name) &&
                              ordner->existiert(name, KontenOrdner::Bereich::konten);
        neuDatei_->setText(qt(name));
        QPalette p = neuDatei_->palette();
        p.setColor(QPalette::WindowText, vergeben ? KontenAnzeige::rot() : KontenAnzeige::sekundaer(this));
        neuDatei_->setPalette(p);
        if (neuesKontoGueltig()) {
            try {
                // A null account makes this a plan for a new one under the given name. An
                // exception becomes the text of the error line.
                vorschau_ = Import::planen(export_, nullptr, name);
            } catch (const std::exception& f) {
                vorschau_ = std::string(f.what());
            }
        }
    } else if (const auto konto = modell_.konto(ziel_)) {
        try {
            vorschau_ = Import::planen(export_, &*konto);
        } catch (const std::exception& f) {
            vorschau_ = std::string(f.what());
        }
    }

    // The old preview is hidden at once, so it takes no space beside the new one, and is deleted
    // later by the event loop. Clearing the pointer keeps the next run from touching it again.
    if (vorschauAnsicht_) {
        vorschauAnsicht_->hide();
        vorschauAnsicht_->deleteLater();
        vorschauAnsicht_ = nullptr;
    }
    fehlerZeile_->hide();
    if (const auto* plan = std::get_if<ImportPlan>(&vorschau_)) {
        vorschauAnsicht_ = new Vorschau(*plan, this);
        vorschauPlatz_->addWidget(vorschauAnsicht_);
    } else if (const auto* fehler = std::get_if<std::string>(&vorschau_)) {
        fehler_->setText(qt(*fehler));
        fehlerZeile_->show();
    }
    const auto* plan = std::get_if<ImportPlan>(&vorschau_);
    // A plan that would change nothing is still previewed, but cannot be started.
    importieren_->setEnabled(plan && !plan->ohneAenderung());
}

// Gives the reason for the confirmation, or nothing without a plan or without one of these two
// warnings. When both apply, only the IBAN conflict is named.
std::optional<QString> ImportBlatt::nachfrageText() const {
    const auto* plan = std::get_if<ImportPlan>(&vorschau_);
    if (!plan) return std::nullopt;
    if (plan->ibanKonflikt)
        return QStringLiteral("Der Export gehört zu ") + qt(plan->ibanKonflikt->export_) +
               QStringLiteral(", das Konto führt aber ") + qt(plan->ibanKonflikt->konto) + QStringLiteral(".");
    if (plan->zielGeschlossen) {
        const auto k = modell_.konto(plan->zielDateiname);
        return anfuehrung(qt(k ? k->name() : plan->zielDateiname)) + QStringLiteral(" ist ein abgeschlossenes Konto.");
    }
    return std::nullopt;
}

// Checks the plan again itself, so a call that does not come from the enabled button cannot write
// an empty or missing plan. Plans without a warning go straight through; the others wait for the
// answer.
void ImportBlatt::importierenPruefen() {
    const auto* plan = std::get_if<ImportPlan>(&vorschau_);
    if (!plan || plan->ohneAenderung()) return;
    if (!plan->hatWarnung()) {
        importierenAktion(*plan);
        return;
    }
    // The answer may arrive after the sheet is gone, hence the guarded pointer. The plan is
    // fetched again at that moment and not captured, since a change of the accounts may have
    // replaced it; if there is none by then, nothing is written.
    nachfrage_(this, QStringLiteral("Trotzdem importieren?"), nachfrageText().value_or(QString()),
               QStringLiteral("Trotzdem importieren"), [self = QPointer<ImportBlatt>(this)](bool ja) {
                   if (!self || !ja) return;
                   // Exactly the plan the preview shows now is written.
                   if (const auto* p = std::get_if<ImportPlan>(&self->vorschau_)) self->importierenAktion(*p);
               });
}

// The argument refers into vorschau_, which neuBerechnen overwrites when the model reports changed
// accounts, so the plan is copied first. The model and the callback are taken into locals as well,
// so that no member is used after the import.
void ImportBlatt::importierenAktion(const ImportPlan& planRef) {
    const ImportPlan plan = planRef;  // the sheet may go while the model works
    AppModell& modell = modell_;
    const auto fertig = fertig_;
    // A refusal keeps the sheet on this export; the model's message says why and its reload
    // brings the new figures into the preview.
    if (!modell.importieren(plan, undo_)) return;
    // The callback learns the target before the model moves on to the next export.
    if (fertig) fertig(plan.zielDateiname);
    modell.naechsterImport();
}

// An empty value tells the callback that nothing was imported. The model is taken into a local
// first, because the callback may remove the sheet before the next export is called up.
void ImportBlatt::ueberspringen() {
    AppModell& modell = modell_;
    if (fertig_) fertig_(std::nullopt);
    modell.naechsterImport();
}

// Leaves the whole batch to the model and, unlike skipping, does not call fertig_ itself.
void ImportBlatt::alleAbbrechen() { modell_.alleImporteAbbrechen(); }
