#include "Brovane/fenster/Hauptfenster.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QSettings>
#include <QSplitter>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QToolBar>
#include <QTreeView>
#include <QUndoStack>
#include <QVBoxLayout>

#include "Brovane/ansicht/Benachrichtigungen.h"
#include "Brovane/fenster/DetailSpalte.h"
#include "Brovane/fenster/OrdnerFehlt.h"
#include "Brovane/ansicht/Symbole.h"
#include "Brovane/ansicht/Text.h"
#include "Brovane/speicher/TilomaDaten.h"
#include "core/ordner/TilomaOrdner.h"

namespace {

QString tastenText(const QKeySequence& k) { return k.toString(QKeySequence::NativeText); }

Hauptfenster::Ordnerwaehler standardOrdnerwaehler() {
    return [](QWidget* eltern, const QString& start, std::function<void(std::optional<QString>)> fertig) {
        auto* d = new QFileDialog(eltern, QStringLiteral("Ordner wählen"), start);
        d->setAttribute(Qt::WA_DeleteOnClose);
        d->setFileMode(QFileDialog::Directory);
        d->setOption(QFileDialog::ShowDirsOnly);
        d->setWindowModality(Qt::WindowModal);
        QObject::connect(d, &QFileDialog::finished, d, [d, fertig](int ergebnis) {
            const QStringList gewaehlt = d->selectedFiles();
            if (ergebnis == QDialog::Accepted && !gewaehlt.isEmpty())
                fertig(gewaehlt.first());
            else
                fertig(std::nullopt);
        });
        d->open();
    };
}

// A sidebar marks only its selected row. Without this the list draws the focus
// frame on a row it merely made current (a section heading when the stored
// selection names no row), and the heading looks chosen.
class SeitenleistenDelegat : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* o, const QModelIndex& i) const override {
        QStyledItemDelegate::initStyleOption(o, i);
        if (!(o->state & QStyle::State_Selected)) o->state &= ~QStyle::State_HasFocus;
    }
};

}  // namespace

Hauptfenster::Hauptfenster(TilomaDaten& tiloma, QWidget* eltern) : Hauptfenster(tiloma, Umgebung{}, eltern) {}

Hauptfenster::Hauptfenster(TilomaDaten& tiloma, Umgebung umgebung, QWidget* eltern)
    : QMainWindow(eltern), tiloma_(tiloma), umgebung_(std::move(umgebung)) {
    if (!umgebung_.melder) umgebung_.melder = standardMelder(this);
    if (!umgebung_.ordnerwaehler) umgebung_.ordnerwaehler = standardOrdnerwaehler();
    setWindowTitle(QStringLiteral("Brovane"));
    resize(1200, 760);
    undo_ = new QUndoStack(this);

    QSettings& s = einstellungen();
    eintragRoh_ = s.value(eintragSchluessel, qt(Eintrag::standard)).toString();
    // Read once: changing "seitenleisteStart" later affects only new windows.
    const bool offen = s.value("seitenleisteStart").toString() == QLatin1String("auf");
    doneOffen_ = listenOffen_ = kontenOffen_ = aufgabenOffen_ = projekteOffen_ = offen;

    rahmenBauen();
    modelleVerbinden();
    routeAktualisieren();
    seitenleisteAuswahlZeigen();
    suchPromptAktualisieren();
    knoepfeAktualisieren();
}

Hauptfenster::~Hauptfenster() = default;

QSettings& Hauptfenster::einstellungen() const {
    if (umgebung_.einstellungen) return *umgebung_.einstellungen;
    if (!eigeneEinstellungen_) eigeneEinstellungen_ = std::make_unique<QSettings>();
    return *eigeneEinstellungen_;
}

// --- frame --------------------------------------------------------------------------

void Hauptfenster::rahmenBauen() {
    split_ = new QSplitter(Qt::Horizontal, this);
    split_->setChildrenCollapsible(false);
    seitenleisteBauen();
    split_->addWidget(liste_);

    detail_ = new DetailSpalte([this] { return tiloma_.ordnerURL().has_value() && blattOffen(); },
                               [this] { blattOffenSetzen(false); }, [this] { return blaetter(); }, split_);
    detail_->fabrikSetzen(DetailRoute::Ansicht::ordnerFehlt, [this](const DetailRoute&) {
        return new OrdnerFehlt([this] { tiloma_.zeigeOrdnerwahlSetzen(true); });
    });
    split_->addWidget(detail_);
    split_->setStretchFactor(0, 0);
    split_->setStretchFactor(1, 1);
    split_->setSizes({seitenleisteIdealBreite, 1200 - seitenleisteIdealBreite});
    setCentralWidget(split_);

    werkzeugleisteBauen();
}

void Hauptfenster::seitenleisteBauen() {
    listenModell_ = new QStandardItemModel(this);
    for (const char* titel : {"Applikationen", "Dokumente"}) {
        auto* a = new QStandardItem(QString::fromUtf8(titel));
        a->setSelectable(false);
        a->setEditable(false);
        QFont f = a->font();
        f.setBold(true);
        a->setFont(f);
        listenModell_->appendRow(a);
    }
    liste_ = new QTreeView(split_);
    liste_->setObjectName("Seitenleiste");
    liste_->setModel(listenModell_);
    liste_->setItemDelegate(new SeitenleistenDelegat(liste_));
    liste_->setHeaderHidden(true);
    liste_->setSelectionMode(QAbstractItemView::SingleSelection);
    liste_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    liste_->setMinimumWidth(seitenleisteMinBreite);
    liste_->setExpanded(listenModell_->index(0, 0), doneOffen_);
    liste_->setExpanded(listenModell_->index(1, 0), listenOffen_);

    // Expanding and collapsing changes only this window's copy.
    auto offenSetzen = [this](const QModelIndex& i, bool offen) {
        if (i == listenModell_->index(0, 0)) doneOffen_ = offen;
        if (i == listenModell_->index(1, 0)) listenOffen_ = offen;
    };
    connect(liste_, &QTreeView::expanded, this, [offenSetzen](const QModelIndex& i) { offenSetzen(i, true); });
    connect(liste_, &QTreeView::collapsed, this, [offenSetzen](const QModelIndex& i) { offenSetzen(i, false); });

    connect(liste_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        if (auswahlSetzen_) return;
        const QModelIndexList gewaehlt = liste_->selectionModel()->selectedIndexes();
        if (gewaehlt.isEmpty()) {
            eintragSetzen(std::nullopt);
            return;
        }
        const QVariant e = gewaehlt.first().data(eintragRolle);
        if (e.isValid()) eintragRohSetzen(e.toString());
    });
    // Rows that later arrive may carry the current selection.
    connect(listenModell_, &QStandardItemModel::rowsInserted, this, [this] { seitenleisteAuswahlZeigen(); });
}

void Hauptfenster::werkzeugleisteBauen() {
    auto* leiste = addToolBar(QStringLiteral("Werkzeugleiste"));
    leiste->setObjectName("Werkzeugleiste");
    leiste->setMovable(false);
    leiste->setFloatable(false);
    leiste->setToolButtonStyle(Qt::ToolButtonIconOnly);
    leiste->toggleViewAction()->setEnabled(false);

    const QKeySequence seitenTaste(Qt::CTRL | Qt::ALT | Qt::Key_S);
    seitenleisteKnopf_ = leiste->addAction(Symbole::icon("sidebar.left"), QStringLiteral("Seitenleiste"));
    seitenleisteKnopf_->setShortcut(seitenTaste);
    seitenleisteKnopf_->setToolTip(QStringLiteral("Seitenleiste ein- oder ausklappen (") + tastenText(seitenTaste) + ")");
    connect(seitenleisteKnopf_, &QAction::triggered, this, &Hauptfenster::seitenleisteUmschalten);

    auto* abstand = new QWidget(leiste);
    abstand->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    leiste->addWidget(abstand);

    // The shortcuts named in the help texts belong to the menu commands.
    neuLadenKnopf_ = leiste->addAction(Symbole::icon("arrow.clockwise"), QStringLiteral("Neu laden"));
    neuLadenKnopf_->setToolTip(QStringLiteral("Alle Tabellen neu einlesen (") +
                               tastenText(QKeySequence(Qt::CTRL | Qt::Key_R)) + ")");
    connect(neuLadenKnopf_, &QAction::triggered, this, &Hauptfenster::allesNeuLaden);

    importierenKnopf_ = leiste->addAction(Symbole::icon("square.and.arrow.down"), QStringLiteral("Importieren"));
    importierenKnopf_->setToolTip(QStringLiteral("Bank-Export importieren (") +
                                  tastenText(QKeySequence(Qt::CTRL | Qt::Key_I)) + ")");

    suchfeld_ = new QLineEdit(leiste);
    suchfeld_->setObjectName("Suchfeld");
    suchfeld_->setClearButtonEnabled(true);
    suchfeld_->setMaximumWidth(260);
    suchfeld_->setMinimumWidth(180);
    suchfeld_->addAction(QIcon::fromTheme("edit-find"), QLineEdit::LeadingPosition);
    leiste->addWidget(suchfeld_);
    connect(suchfeld_, &QLineEdit::textChanged, this, &Hauptfenster::sucheSetzen);
}

void Hauptfenster::modelleVerbinden() {
    connect(&Benachrichtigungen::instanz(), &Benachrichtigungen::MervaskZeigeEintrag, this, [this](const QVariant& o) {
        // Only a text is a selection; it is stored as it comes.
        if (o.metaType().id() == QMetaType::QString) eintragRohSetzen(o.toString());
    });
    connect(&tiloma_, &TilomaDaten::ordnerURLChanged, this, [this] {
        routeAktualisieren();
        knoepfeAktualisieren();
        detail_->rechteSeite()->aktualisieren();
    });
    connect(&tiloma_, &TilomaDaten::fehlerChanged, this, &Hauptfenster::fehlerZeigen);
    connect(&tiloma_, &TilomaDaten::zeigeOrdnerwahlChanged, this, &Hauptfenster::ordnerwahlZeigen);
    connect(this, &Hauptfenster::eintragChanged, this, [this] {
        routeAktualisieren();
        seitenleisteAuswahlZeigen();
        suchPromptAktualisieren();
        knoepfeAktualisieren();
    });
    connect(this, &Hauptfenster::sucheChanged, this, &Hauptfenster::routeAktualisieren);
    connect(this, &Hauptfenster::seitenleisteAnpassenChanged, this, [this] { detail_->rechteSeite()->aktualisieren(); });
    // A message or a chooser request that was there before the window.
    fehlerZeigen();
    ordnerwahlZeigen();
}

void Hauptfenster::showEvent(QShowEvent* e) {
    QMainWindow::showEvent(e);
    if (angezeigt_) return;
    angezeigt_ = true;
    emit ersteAnzeige();
}

// --- selection ----------------------------------------------------------------------

void Hauptfenster::eintragRohSetzen(const QString& roh) {
    if (roh == eintragRoh_) return;
    eintragRoh_ = roh;
    einstellungen().setValue(eintragSchluessel, roh);
    emit eintragChanged();
}

std::optional<Eintrag> Hauptfenster::eintrag() const { return Eintrag::init(utf8(eintragRoh_)); }

void Hauptfenster::eintragSetzen(const std::optional<Eintrag>& e) {
    eintragRohSetzen(qt(e ? e->schluessel() : std::string(Eintrag::standard)));
}

bool Hauptfenster::zeigtKonten() const {
    const auto e = eintrag();
    if (!e) return false;
    return e->art() == Eintrag::Art::konto || e->funktion() == Funktion(Funktion::kontenUebersicht);
}

void Hauptfenster::sucheSetzen(const QString& text) {
    if (text == suche_) return;
    suche_ = text;
    if (suchfeld_->text() != text) suchfeld_->setText(text);
    emit sucheChanged();
}

void Hauptfenster::seitenleisteUmschalten() {
    spalten_ = spalten_ == Spalten::nurDetail ? Spalten::alle : Spalten::nurDetail;
    liste_->setVisible(spalten_ == Spalten::alle);
    emit spaltenChanged();
}

bool Hauptfenster::abschnittOffen(Abschnitt a) const {
    return a == Abschnitt::applikationen ? doneOffen_ : listenOffen_;
}

QStandardItem* Hauptfenster::abschnitt(Abschnitt a) const {
    return listenModell_->item(a == Abschnitt::applikationen ? 0 : 1);
}

std::optional<std::string> Hauptfenster::listenOrt(const std::string& name) const {
    const auto& ordner = tiloma_.ordnerURL();
    // The name comes from a selection string: it must stay a file inside the lists folder.
    if (!ordner || name.empty() || name.front() == '.' || name.find('/') != std::string::npos ||
        name.find('\0') != std::string::npos)
        return std::nullopt;
    try {
        return (TilomaOrdner(*ordner).ordnerUrl("listen") / (name + ".md")).string();
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

void Hauptfenster::routeAktualisieren() {
    // The accounts folder arrives with the accounts model; until then account routes wait.
    const bool kontenOrdner = false;
    detail_->routeSetzen(detailRoute(eintrag(), suche_, tiloma_.ordnerURL().has_value(), kontenOrdner,
                                     [this](const std::string& n) { return listenOrt(n); }));
}

void Hauptfenster::seitenleisteAuswahlZeigen() {
    const QModelIndexList treffer =
        listenModell_->match(listenModell_->index(0, 0), eintragRolle, eintragRoh_, 1,
                             Qt::MatchExactly | Qt::MatchRecursive | Qt::MatchCaseSensitive);
    auswahlSetzen_ = true;
    if (treffer.isEmpty())
        liste_->selectionModel()->clearSelection();
    else
        liste_->selectionModel()->setCurrentIndex(treffer.first(), QItemSelectionModel::ClearAndSelect);
    auswahlSetzen_ = false;
}

void Hauptfenster::suchPromptAktualisieren() {
    const auto e = eintrag();
    QString prompt = QStringLiteral("Suchen");
    if (e && e->art() == Eintrag::Art::konto)
        prompt = QStringLiteral("Konto durchsuchen");
    else if (zeigtKonten())
        prompt = QStringLiteral("Alle Konten durchsuchen");
    suchfeld_->setPlaceholderText(prompt);
}

void Hauptfenster::knoepfeAktualisieren() {
    neuLadenKnopf_->setEnabled(tiloma_.ordnerURL().has_value());
    importierenKnopf_->setVisible(zeigtKonten());
    // The import needs the accounts model.
    importierenKnopf_->setEnabled(false);
}

void Hauptfenster::allesNeuLaden() { tiloma_.neuLaden(); }

// --- form pane ----------------------------------------------------------------------

void Hauptfenster::seitenleisteAnpassenSetzen(std::optional<SeitenleisteBereich> b) {
    if (b == seitenleisteAnpassen_) return;
    seitenleisteAnpassen_ = b;
    emit seitenleisteAnpassenChanged();
}

bool Hauptfenster::blattOffen() const { return seitenleisteAnpassen_.has_value(); }

void Hauptfenster::blattOffenSetzen(bool offen) {
    if (offen) return;
    seitenleisteAnpassenSetzen(std::nullopt);
}

RechteSeite::Seite Hauptfenster::blaetter() {
    if (seitenleisteAnpassen_) {
        const QString kennung = *seitenleisteAnpassen_ == SeitenleisteBereich::applikationen ? "a" : "t";
        return {kennung, [] {
                    auto* l = new QLabel(QStringLiteral("Seitenleiste anpassen"));
                    l->setObjectName("SeitenleisteAnpassen");
                    l->setAlignment(Qt::AlignCenter);
                    return l;
                }};
    }
    return {};
}

// --- alerts and chooser -------------------------------------------------------------

void Hauptfenster::fehlerZeigen() {
    const auto& fehler = tiloma_.fehler();
    if (!fehler || fehlerOffen_) return;
    fehlerOffen_ = qt(*fehler);
    umgebung_.melder(Meldung{QStringLiteral("Brovane"), *fehlerOffen_, QString(), {QStringLiteral("OK")}}, [this](int) {
        const QString gezeigt = *fehlerOffen_;
        fehlerOffen_.reset();
        // A message that arrived while the alert was open is shown next; the
        // shown one is dismissed.
        if (tiloma_.fehler() && qt(*tiloma_.fehler()) != gezeigt)
            fehlerZeigen();
        else
            tiloma_.fehlerSetzen(std::nullopt);
    });
}

void Hauptfenster::ordnerwahlZeigen() {
    if (!tiloma_.zeigeOrdnerwahl() || ordnerwahlOffen_) return;
    ordnerwahlOffen_ = true;
    // The chooser starts in the cloud folder where there is one, else at home.
    const std::filesystem::path vorschlag = TilomaDaten::iCloudOrdnerVorschlag();
    std::error_code f;
    const QString start = std::filesystem::is_directory(vorschlag, f) ? qt(vorschlag.string()) : QDir::homePath();
    umgebung_.ordnerwaehler(this, start, [this](std::optional<QString> gewaehlt) {
        ordnerwahlOffen_ = false;
        tiloma_.zeigeOrdnerwahlSetzen(false);
        if (gewaehlt) tiloma_.ordnerUebernehmen(std::filesystem::path(utf8(*gewaehlt)));
    });
}
