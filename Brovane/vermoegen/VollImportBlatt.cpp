/*
 * Shows what a full import would do to one file and hands the plan to the model on confirmation.
 * The sheet holds its own copy of the plan and draws everything from it in one refresh. Typing a
 * name asks the model to re-plan; a differing plan comes back through the model's signal and
 * replaces the copy. The chosen kind lives apart from the plan, so it survives a re-plan, and both
 * together decide whether there is anything to replace. Depot plans use the same sheet without a
 * kind.
 */
#include "Brovane/vermoegen/VollImportBlatt.h"

#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollArea>
#include <QStandardItemModel>
#include <QStringListModel>
#include <QVBoxLayout>

#include <algorithm>

#include "Brovane/ansicht/Symbole.h"
#include "Brovane/ansicht/Text.h"
#include "Brovane/konten/AppModell.h"
#include "core/konten/Konto.h"

namespace {

constexpr int sichtbareZeilen = 12;

bool depots(const VollPlan& p) { return p.bereich == KontenOrdner::Bereich::depots; }

QString praefix(const VollPlan& p) { return depots(p) ? QStringLiteral("Depot_") : QStringLiteral("Konto_"); }

const char* artTitel(Kontoart a) {
    switch (a) {
        case Kontoart::giro: return "Giro";
        case Kontoart::kreditkarte: return "Kreditkarte";
        case Kontoart::sparen: return "Sparen";
        case Kontoart::rente: return "Rente";
        case Kontoart::depot: return "Depot";
        case Kontoart::kredit: return "Kredit";
    }
    // Reached only by a value outside the listed kinds.
    return "";
}

QLabel* notizLabel(QWidget* eltern) {
    auto* l = new QLabel(eltern);
    l->setWordWrap(true);
    QFont f = l->font();
    f.setPointSizeF(f.pointSizeF() * 0.85);
    l->setFont(f);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, p.color(QPalette::PlaceholderText));
    l->setPalette(p);
    return l;
}

QListView* listenAnsicht(QWidget* eltern) {
    auto* v = new QListView(eltern);
    v->setUniformItemSizes(true);
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->setSelectionMode(QAbstractItemView::NoSelection);
    v->setFocusPolicy(Qt::NoFocus);
    v->setWordWrap(false);
    v->setTextElideMode(Qt::ElideRight);
    return v;
}

// Tall enough for the rows, up to a dozen; longer lists scroll.
void hoeheAnpassen(QListView* v, int zeilen) {
    // Without a first row the view's hint is -1, so the font height plus 4 steps in as row height.
    // With rows of 20 pixels and a frame of 1, 30 rows give 12 * 20 + 2 + 2 = 244 pixels; zero
    // rows count as one.
    const int zeile = std::max(v->sizeHintForRow(0), v->fontMetrics().height() + 4);
    const int hoehe = std::min(std::max(zeilen, 1), sichtbareZeilen) * zeile + 2 * v->frameWidth() + 2;
    v->setFixedHeight(hoehe);
}

QStringList liste(const std::vector<std::string>& zeilen) {
    QStringList l;
    l.reserve(static_cast<qsizetype>(zeilen.size()));
    for (const std::string& z : zeilen) l.push_back(qt(z));
    return l;
}

}  // namespace

VollImportBlatt::VollImportBlatt(AppModell& modell, QUndoStack* undo, VollPlan plan, std::function<void()> danach,
                                 QWidget* eltern)
    : QWidget(eltern), modell_(modell), undo_(undo), plan_(std::move(plan)), danach_(std::move(danach)) {
    setObjectName("VollImportBlatt");
    setMinimumWidth(380);
    resize(460, 560);

    // The name without ".csv" and without the area's prefix, where present.
    QString start = qt(plan_.dateiname);
    // With the account prefix, "Konto_A_Giro_B.csv" is offered as "A_Giro_B"; zielDatei() passes
    // the prefix along again when it forms the file name.
    if (start.endsWith(QStringLiteral(".csv"))) start.chop(4);
    if (start.startsWith(praefix(plan_))) start.remove(0, praefix(plan_).size());
    // A kind proposed by the plan wins over the one derived from the file name.
    art_ = plan_.vorgabeArt ? *plan_.vorgabeArt : kontoartAusDateiname(plan_.dateiname);

    auto* aussen = new QVBoxLayout(this);
    aussen->setContentsMargins(0, 0, 0, 0);
    aussen->setSpacing(0);
    auto* rollen = new QScrollArea(this);
    rollen->setWidgetResizable(true);
    rollen->setFrameShape(QFrame::NoFrame);
    auto* inhalt = new QWidget(rollen);
    auto* l = new QVBoxLayout(inhalt);
    l->setSpacing(8);

    kopf_ = new QGroupBox(inhalt);
    auto* form = new QFormLayout(kopf_);
    quelle_ = new QLabel(kopf_);
    // Left to itself, a QLabel guesses the format and would render a name that looks like markup;
    // plain text shows it literally.
    quelle_->setTextFormat(Qt::PlainText);
    form->addRow(QStringLiteral("Exportdatei"), quelle_);
    name_ = new QLineEdit(start, kopf_);
    name_->setPlaceholderText(QStringLiteral("Bank_Art_Inhaber"));
    form->addRow(QStringLiteral("Name des Kontos"), name_);
    artWahl_ = new QComboBox(kopf_);
    // Filled in the order of alleKontoarten, because the index of an entry is used as the index
    // into that list and back.
    for (Kontoart a : alleKontoarten) artWahl_->addItem(QString::fromUtf8(artTitel(a)));
    artTitel_ = new QLabel(QStringLiteral("Art des Kontos"), kopf_);
    form->addRow(artTitel_, artWahl_);
    ziel_ = new QLabel(kopf_);
    ziel_->setTextFormat(Qt::PlainText);
    form->addRow(QStringLiteral("Wird geschrieben nach"), ziel_);
    notiz_ = notizLabel(kopf_);
    form->addRow(notiz_);
    zeilenImport_ = new QLabel(kopf_);
    form->addRow(QStringLiteral("Zeilen im Export"), zeilenImport_);
    zeilenBisherTitel_ = new QLabel(QStringLiteral("Zeilen bisher"), kopf_);
    zeilenBisher_ = new QLabel(kopf_);
    form->addRow(zeilenBisherTitel_, zeilenBisher_);
    l->addWidget(kopf_);

    neueDatei_ = new QLabel(QStringLiteral("Die Datei wird neu angelegt."), inhalt);
    QPalette grau = neueDatei_->palette();
    grau.setColor(QPalette::WindowText, grau.color(QPalette::PlaceholderText));
    neueDatei_->setPalette(grau);
    l->addWidget(neueDatei_);

    hinweiseGruppe_ = new QGroupBox(QStringLiteral("Hinweise"), inhalt);
    auto* hl = new QVBoxLayout(hinweiseGruppe_);
    hinweise_ = new QStandardItemModel(this);
    hinweiseListe_ = listenAnsicht(hinweiseGruppe_);
    // Undoes two settings of listenAnsicht(): hints wrap, so their rows differ in height and must
    // be measured one by one.
    hinweiseListe_->setWordWrap(true);
    hinweiseListe_->setUniformItemSizes(false);
    hinweiseListe_->setModel(hinweise_);
    hl->addWidget(hinweiseListe_);
    l->addWidget(hinweiseGruppe_);

    // The order here is the order on the sheet. The groups and lists are laid out once; anzeigen()
    // only swaps their rows and hides the empty ones.
    for (Abschnitt* a : {&neu_, &geaendert_, &entfallen_}) {
        a->gruppe = new QGroupBox(inhalt);
        auto* al = new QVBoxLayout(a->gruppe);
        a->modell = new QStringListModel(this);
        a->liste = listenAnsicht(a->gruppe);
        a->liste->setModel(a->modell);
        al->addWidget(a->liste);
        l->addWidget(a->gruppe);
    }

    unveraendert_ = new QWidget(inhalt);
    auto* ul = new QHBoxLayout(unveraendert_);
    ul->setContentsMargins(0, 0, 0, 0);
    auto* haken = new QLabel(unveraendert_);
    haken->setPixmap(Symbole::icon("checkmark.circle").pixmap(16, 16));
    ul->addWidget(haken);
    ul->addWidget(new QLabel(QStringLiteral("Die Datei ist schon auf diesem Stand."), unveraendert_), 1);
    l->addWidget(unveraendert_);
    l->addStretch(1);
    rollen->setWidget(inhalt);
    aussen->addWidget(rollen, 1);

    auto* linie = new QFrame(this);
    linie->setFrameShape(QFrame::HLine);
    linie->setFrameShadow(QFrame::Sunken);
    aussen->addWidget(linie);

    auto* leiste = new QHBoxLayout;
    leiste->setContentsMargins(12, 10, 12, 10);
    auto* fuss = notizLabel(this);
    fuss->setText(QStringLiteral("Voll-Import: der Export ersetzt die ganze Datei. Mit Strg+Z l\u00e4sst sich das "
                                 "zur\u00fccknehmen."));
    leiste->addWidget(fuss, 1);
    abbrechen_ = new QPushButton(QStringLiteral("Abbrechen"), this);
    abbrechen_->setShortcut(QKeySequence(Qt::Key_Escape));
    leiste->addWidget(abbrechen_);
    ersetzen_ = new QPushButton(QStringLiteral("Ersetzen"), this);
    ersetzen_->setDefault(true);
    leiste->addWidget(ersetzen_);
    aussen->addLayout(leiste);

    connect(abbrechen_, &QPushButton::clicked, this, &VollImportBlatt::abbrechen);
    // Asks again at the click, since the answer also depends on the kind the model has recorded,
    // which can change without the button being refreshed.
    connect(ersetzen_, &QPushButton::clicked, this, [this] {
        if (kannErsetzen()) ersetzen();
    });
    // Connected after the field got its first text, so that opening the sheet does not re-plan.
    // Return runs the same step again even when the text is unchanged.
    connect(name_, &QLineEdit::textChanged, this, &VollImportBlatt::nameUebernehmen);
    connect(name_, &QLineEdit::returnPressed, this, &VollImportBlatt::nameUebernehmen);
    // Connected after the entries were added: the first one added selects index 0 and would
    // otherwise overwrite the proposed kind. An index of -1 means no selection and is ignored.
    connect(artWahl_, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i >= 0 && i < static_cast<int>(alleKontoarten.size())) artSetzen(alleKontoarten[static_cast<std::size_t>(i)]);
    });
    // When the model has no plan any more, the sheet keeps showing its last one; an equal plan
    // causes no redraw.
    connect(&modell_, &AppModell::vollPlanChanged, this, [this] {
        if (modell_.vollPlan() && !(*modell_.vollPlan() == plan_)) planSetzen(*modell_.vollPlan());
    });
    // The combo box still stands on its first entry here; this call moves it to the proposed kind
    // and fills the rest.
    anzeigen();
}

void VollImportBlatt::planSetzen(VollPlan plan) {
    plan_ = std::move(plan);
    anzeigen();
}

std::string VollImportBlatt::name() const { return utf8(name_->text()); }

std::string VollImportBlatt::zielDatei() const {
    return Konto::dateinameNormalisieren(name(), utf8(praefix(plan_)));
}

// Entered from the combo box as well as from code. Moving the box signals and calls this method
// again with the same kind; that inner call finds the index already right and moves nothing, which
// ends the loop.
void VollImportBlatt::artSetzen(Kontoart art) {
    art_ = art;
    const auto it = std::find(alleKontoarten.begin(), alleKontoarten.end(), art);
    const int i = static_cast<int>(it - alleKontoarten.begin());
    if (artWahl_->currentIndex() != i) artWahl_->setCurrentIndex(i);
    ersetzen_->setEnabled(kannErsetzen());
}

// Refuses only when neither rows nor kind would change. Unchanged rows with giro recorded and
// sparen chosen can be replaced, with giro chosen they cannot. An account without a recorded kind
// counts as a change. For depots both sides are equal, so the rows alone decide.
bool VollImportBlatt::kannErsetzen() const {
    const std::optional<Kontoart> vorher = modell_.kontoartVon(plan_.dateiname);
    const std::optional<Kontoart> nachher = depots(plan_) ? vorher : std::optional<Kontoart>(art_);
    return !(plan_.unveraendert() && vorher == nachher);
}

void VollImportBlatt::ersetzen() {
    // Depots hand over no kind, so the value left in art_ never reaches the model for them.
    const std::optional<Kontoart> art = depots(plan_) ? std::nullopt : std::optional<Kontoart>(art_);
    // The model may replace the plan while it writes; the sheet keeps its own copy until then.
    const VollPlan plan = plan_;
    // The callback runs only after the model reports success; on failure the sheet stays as it is.
    // An empty callback is skipped.
    if (modell_.vollImportieren(plan, art, undo_) && danach_) danach_();
}

void VollImportBlatt::abbrechen() { modell_.alleImporteAbbrechen(); }

// The kind recorded for the file of the typed name replaces the chosen one, so that an existing
// account is not given another kind by accident of typing. With none recorded, the choice stays.
void VollImportBlatt::nameUebernehmen() {
    modell_.vollZielAendern(name());
    if (const auto art = modell_.kontoartVon(zielDatei())) artSetzen(*art);
}

// Redraws everything that depends on the plan and can be called any number of times. The name
// field is left alone on purpose: writing to it would signal a text change and so re-plan in the
// middle of typing.
void VollImportBlatt::anzeigen() {
    const bool konten = !depots(plan_);
    kopf_->setTitle(qt(plan_.titel));
    quelle_->setText(qt(plan_.quelle));
    artTitel_->setVisible(konten);
    artWahl_->setVisible(konten);
    artSetzen(art_);
    ziel_->setText((konten ? QStringLiteral("Konten/") : QStringLiteral("Depots/")) + qt(plan_.dateiname));
    notiz_->setText(plan_.neuesKonto
                        ? QStringLiteral("Neues Konto. Name als Bank_Art_Inhaber, Leerzeichen im Teil werden zu -. "
                                         "Der Vorschlag l\u00e4sst sich \u00e4ndern.")
                        : QStringLiteral("Vorhandenes Konto: der Export wird gegen dessen Zeilen abgeglichen."));
    zeilenImport_->setText(QString::number(plan_.zeilenImport));
    // The old row count exists only when the plan carries a previous state; title and number hide
    // together.
    zeilenBisherTitel_->setVisible(plan_.alt.has_value());
    zeilenBisher_->setVisible(plan_.alt.has_value());
    if (plan_.alt) zeilenBisher_->setText(QString::number(plan_.alt->zeilen.size()));
    neueDatei_->setVisible(plan_.neuesKonto);

    // Emptied first, as the hints of the former plan would otherwise remain above the new ones.
    hinweise_->clear();
    const QIcon info = Symbole::icon("info.circle.fill");
    for (const std::string& h : plan_.hinweise) {
        auto* item = new QStandardItem(info, qt(h));
        item->setEditable(false);
        hinweise_->appendRow(item);
    }
    hinweiseGruppe_->setVisible(!plan_.hinweise.empty());
    if (!plan_.hinweise.empty()) {
        // Hints wrap; each gets room for about two lines.
        const int zeile = hinweiseListe_->fontMetrics().height();
        // Three font heights per hint cover two lines and the spacing, and the count stops at six,
        // beyond which the list scrolls. With a font height of 16 and a frame of 1, two hints get
        // 2 * 16 * 3 + 2 + 4 = 102 pixels.
        hinweiseListe_->setFixedHeight(static_cast<int>(std::min<std::size_t>(plan_.hinweise.size(), 6)) * zeile * 3 +
                                       2 * hinweiseListe_->frameWidth() + 4);
    }

    // Pairs each section with its title and its rows, so that one loop treats all three alike. The
    // row pointers lead into plan_, which must not be replaced while the loop runs.
    const std::pair<Abschnitt*, std::pair<const char*, const std::vector<std::string>*>> abschnitte[] = {
        {&neu_, {"Neu", &plan_.neu}},
        {&geaendert_, {"Ge\u00e4ndert", &plan_.geaendert}},
        {&entfallen_, {"Nicht mehr im Export (f\u00e4llt beim Ersetzen weg)", &plan_.entfallen}}};
    for (const auto& [a, inhalt] : abschnitte) {
        const auto& zeilen = *inhalt.second;
        a->gruppe->setTitle(QString::fromUtf8(inhalt.first) + QStringLiteral(" (") + QString::number(zeilen.size()) +
                            QStringLiteral(")"));
        a->modell->setStringList(liste(zeilen));
        a->gruppe->setVisible(!zeilen.empty());
        // Follows setStringList(), because the height is measured on the first row now in the
        // list.
        if (!zeilen.empty()) hoeheAnpassen(a->liste, static_cast<int>(zeilen.size()));
    }
    // Speaks of the rows only: the button below can still be active beside this note when the kind
    // differs from the recorded one.
    unveraendert_->setVisible(plan_.unveraendert());
    ersetzen_->setEnabled(kannErsetzen());
}
