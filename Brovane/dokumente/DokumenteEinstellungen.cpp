/*
 * Shows the model's folder links as a two-line list and turns button clicks into calls on the
 * model. A click changes DokumenteModell, the model's signals call fuellen, and fuellen rebuilds
 * rows, counts and button states from it. The delegate draws from the roles that fuellen stores,
 * so both must agree on them. The selection is tracked by link id, which lets it survive a
 * rebuild.
 */
#include "Brovane/dokumente/DokumenteEinstellungen.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

#include "Brovane/ansicht/OrdnerDialog.h"
#include "Brovane/ansicht/Symbole.h"
#include "Brovane/ansicht/Text.h"
#include "Brovane/ansicht/Tooltip.h"
#include "Brovane/dokumente/DokumenteModell.h"

namespace fs = std::filesystem;

namespace {

const QColor fehltOrange(0xE0, 0x7B, 0x00);

// Two lines per link: the name with its symbol, then the path shortened in the middle.
class VerknuepfungDelegat : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The height is the two text lines, the 2 pixel gap between them and 10 pixels of margin: font
    // heights of 20 and 17 give 20 + 2 + 17 + 10 = 49. paint uses the same 0.85 factor, gap and 5
    // pixel margins, so a change here has to be made there too, or the second line no longer fits.
    QSize sizeHint(const QStyleOptionViewItem& o, const QModelIndex&) const override {
        QFont klein = o.font;
        klein.setPointSizeF(klein.pointSizeF() * 0.85);
        return QSize(200, QFontMetrics(o.font).height() + 2 + QFontMetrics(klein).height() + 10);
    }

    void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& i) const override {
        QStyleOptionViewItem grund = o;
        initStyleOption(&grund, i);
        // initStyleOption fills in text and icon; both are emptied because the content is painted
        // by hand below, over the panel the style draws.
        grund.text.clear();
        grund.icon = QIcon();
        const QWidget* w = o.widget;
        w->style()->drawPrimitive(QStyle::PE_PanelItemViewItem, &grund, p, w);
        const bool erreichbar = i.data(DokumenteEinstellungen::erreichbarRolle).toBool();
        const bool gewaehlt = o.state & QStyle::State_Selected;
        const QRect r = o.rect.adjusted(6, 5, -6, -5);
        const int h1 = QFontMetrics(o.font).height();
        const QIcon icon = Symbole::icon(erreichbar ? "folder" : "exclamationmark.triangle");
        icon.paint(p, QRect(r.left(), r.top(), h1, h1));
        // The view shares this painter between rows, so font and pen are restored at the end.
        p->save();
        p->setFont(o.font);
        // Selection wins over the warning colour: a selected unreachable link is drawn in the
        // highlight text colour, and the triangle still marks it.
        p->setPen(gewaehlt ? o.palette.color(QPalette::HighlightedText)
                           : (erreichbar ? o.palette.color(QPalette::Text) : fehltOrange));
        const QRect t1(r.left() + h1 + 6, r.top(), r.width() - h1 - 6, h1);
        p->drawText(t1, Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(o.font).elidedText(i.data(Qt::DisplayRole).toString(), Qt::ElideRight, t1.width()));
        QFont klein = o.font;
        klein.setPointSizeF(klein.pointSizeF() * 0.85);
        p->setFont(klein);
        p->setPen(gewaehlt ? o.palette.color(QPalette::HighlightedText) : o.palette.color(QPalette::PlaceholderText));
        const QRect t2(r.left(), r.top() + h1 + 2, r.width(), QFontMetrics(klein).height());
        // Eliding in the middle keeps both the start of the path and the folder's own name at its
        // end readable.
        p->drawText(t2, Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(klein).elidedText(i.data(DokumenteEinstellungen::pfadRolle).toString(), Qt::ElideMiddle,
                                                   t2.width()));
        p->restore();
    }
};

// The object name is how knoepfeAktualisieren finds a button again, so renaming one in just one
// place leaves its enabled state untouched. As the button draws just its icon, the title also
// serves as accessible name.
QToolButton* symbolKnopf(QWidget* eltern, const char* name, std::string_view symbol, const QString& titel,
                         const QString& hilfe) {
    auto* k = new QToolButton(eltern);
    k->setObjectName(name);
    k->setIcon(Symbole::icon(symbol));
    k->setText(titel);
    k->setAccessibleName(titel);
    k->setToolTip(hilfe);
    k->setAutoRaise(true);
    k->setToolButtonStyle(Qt::ToolButtonIconOnly);
    return k;
}

}  // namespace

DokumenteEinstellungen::DokumenteEinstellungen(DokumenteModell& dok, Ordnerwaehler waehler, QWidget* eltern)
    : QWidget(eltern), dok_(dok), waehler_(std::move(waehler)) {
    setObjectName("DokumenteEinstellungen");
    // The button handler calls waehler_ without a check, so an empty one is replaced here.
    if (!waehler_)
        waehler_ = [](QWidget* e, std::function<void(std::optional<QString>)> fertig) {
            OrdnerDialog::oeffnen(e, QStringLiteral("Ordner verknüpfen"), {}, {}, std::move(fertig));
        };
    auto* lay = new QVBoxLayout(this);
    auto* box = new QGroupBox(QStringLiteral("Verzeichnisse in „Dokumente“"), this);
    auto* v = new QVBoxLayout(box);
    liste_ = new QListView(box);
    liste_->setObjectName("Verknuepfungen");
    liste_->setMinimumHeight(160);
    liste_->setSelectionMode(QAbstractItemView::SingleSelection);
    liste_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    liste_->setItemDelegate(new VerknuepfungDelegat(liste_));
    zeilen_ = new QStandardItemModel(this);
    // setModel gives the view a new selection model, so it has to come before the connect to
    // selectionChanged below.
    liste_->setModel(zeilen_);
    v->addWidget(liste_);
    auto* knoepfe = new QHBoxLayout;
    auto* plus = symbolKnopf(box, "OrdnerVerknuepfen", "plus", QStringLiteral("Ordner verknüpfen"),
                             QStringLiteral("Ordner verknüpfen, zum Beispiel einen Obsidian-Vault, iA Writer oder OneDrive"));
    auto* minus = symbolKnopf(box, "VerknuepfungEntfernen", "minus", QStringLiteral("Verknüpfung entfernen"),
                              QStringLiteral("Nur die Verknüpfung wird entfernt, der Ordner und seine Dateien bleiben"));
    auto* neu = symbolKnopf(box, "NeuEinlesen", "arrow.clockwise", QStringLiteral("Neu einlesen"),
                            QStringLiteral("Ordner neu lesen und ausgeblendete Dateien wieder einblenden; entfernte "
                                           "Verknüpfungen bleiben entfernt"));
    auto* zurueck = symbolKnopf(box, "EntfernteWiederherstellen", "arrow.uturn.backward",
                                QStringLiteral("Entfernte wiederherstellen"),
                                QStringLiteral("Entfernte Verknüpfungen wieder aufnehmen"));
    knoepfe->addWidget(plus);
    knoepfe->addWidget(minus);
    knoepfe->addStretch();
    knoepfe->addWidget(neu);
    knoepfe->addWidget(zurueck);
    v->addLayout(knoepfe);
    auto* fuss = new QLabel(
        QStringLiteral("Die Dateien dieser Ordner erscheinen in „Dokumente“. Brovane löscht und verschiebt nie eine Datei: "
                       "„\u2212“ entfernt nur die Verknüpfung, „Ausblenden“ nur den Eintrag. „Neu einlesen“ (\u21BB) liest "
                       "die Ordner neu und blendet Ausgeblendetes wieder ein; entfernte Verknüpfungen kommen nur mit "
                       "„Entfernte wiederherstellen“ zurück."),
        box);
    fuss->setTextFormat(Qt::PlainText);
    fuss->setWordWrap(true);
    fuss->setForegroundRole(QPalette::PlaceholderText);
    v->addWidget(fuss);
    lay->addWidget(box);

    auto* zahlen = new QGroupBox(this);
    auto* form = new QFormLayout(zahlen);
    entfernt_ = new QLabel(zahlen);
    entfernt_->setObjectName("Entfernte");
    entfernt_->setForegroundRole(QPalette::PlaceholderText);
    ausgeblendet_ = new QLabel(zahlen);
    ausgeblendet_->setObjectName("Ausgeblendete");
    ausgeblendet_->setForegroundRole(QPalette::PlaceholderText);
    form->addRow(QStringLiteral("Entfernte Verknüpfungen"), entfernt_);
    form->addRow(QStringLiteral("Ausgeblendete Einträge"), ausgeblendet_);
    lay->addWidget(zahlen);
    lay->addStretch();

    connect(plus, &QToolButton::clicked, this, [this] {
        waehler_(this, [this](std::optional<QString> ordner) {
            // A cancelled dialog passes nothing and leaves the links as they are.
            if (ordner) dok_.verknuepfen(fs::path(utf8(*ordner)));
        });
    });
    connect(minus, &QToolButton::clicked, this, [this] {
        // auswahl returns a copy of the id, which is needed because entfernen raises signals that
        // rebuild the rows through fuellen before it returns.
        if (const auto id = auswahl()) {
            dok_.entfernen(utf8(*id));
            auswahlSetzen(std::nullopt);
        }
    });
    connect(neu, &QToolButton::clicked, this, [this] {
        // ausgeblendetSetzen changes just the field in memory; sichern writes it and raises the
        // stand, so a refresh follows even when nothing was hidden.
        dok_.ausgeblendetSetzen({});
        dok_.sichern();
    });
    connect(zurueck, &QToolButton::clicked, this, [this] { dok_.wiederherstellen(); });
    connect(liste_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &DokumenteEinstellungen::knoepfeAktualisieren);
    // offeneChanged must stay out of this list: fuellen calls url, which can raise it, and fuellen
    // would then be entered again in the middle of its loop. The two folder signals are in it
    // because they change what url returns for the fixed links.
    for (auto signal : {&DokumenteModell::verknuepfungenChanged, &DokumenteModell::entfernteChanged,
                        &DokumenteModell::ausgeblendetChanged, &DokumenteModell::standChanged,
                        &DokumenteModell::listenOrdnerChanged, &DokumenteModell::notizenOrdnerChanged})
        connect(&dok_, signal, this, &DokumenteEinstellungen::fuellen);
    fuellen();
}

// clear drops the rows together with the selection, so the selected id is taken first and looked
// up again afterwards. A link that has gone leaves nothing selected. The buttons are updated
// explicitly because the count of removed links can change without a change of selection.
void DokumenteEinstellungen::fuellen() {
    const std::optional<QString> vorher = auswahl();
    zeilen_->clear();
    for (const Verknuepfung& v : dok_.verknuepfungen()) {
        auto* z = new QStandardItem(qt(v.name));
        z->setData(qt(v.id), idRolle);
        const auto ordner = dok_.url(v);
        z->setData(ordner.has_value(), erreichbarRolle);
        z->setData(ordner ? qt(ordner->string()) : QStringLiteral("nicht erreichbar"), pfadRolle);
        z->setToolTip(ordner ? tooltipText(qt(ordner->string())) : QString());
        zeilen_->appendRow(z);
    }
    auswahlSetzen(vorher);
    entfernt_->setText(QString::number(dok_.entfernte().size()));
    ausgeblendet_->setText(QString::number(dok_.ausgeblendet().size()));
    knoepfeAktualisieren();
}

std::optional<QString> DokumenteEinstellungen::auswahl() const {
    const QModelIndexList g = liste_->selectionModel() ? liste_->selectionModel()->selectedIndexes() : QModelIndexList();
    if (g.isEmpty()) return std::nullopt;
    return g.first().data(idRolle).toString();
}

// An id that no row carries ends with an empty selection, as the old one is cleared first.
void DokumenteEinstellungen::auswahlSetzen(const std::optional<QString>& id) {
    liste_->selectionModel()->clearSelection();
    if (!id) return;
    for (int r = 0; r < zeilen_->rowCount(); ++r)
        if (zeilen_->index(r, 0).data(idRolle).toString() == *id)
            liste_->selectionModel()->select(zeilen_->index(r, 0), QItemSelectionModel::ClearAndSelect);
}

// Both counts are parsed back from the labels, so fuellen has to write bare digits: "12" gives 12,
// while "12 Links" would give 0.
int DokumenteEinstellungen::entfernteAnzahl() const { return entfernt_->text().toInt(); }
int DokumenteEinstellungen::ausgeblendetAnzahl() const { return ausgeblendet_->text().toInt(); }

void DokumenteEinstellungen::knoepfeAktualisieren() {
    if (auto* m = findChild<QToolButton*>("VerknuepfungEntfernen")) m->setEnabled(auswahl().has_value());
    if (auto* z = findChild<QToolButton*>("EntfernteWiederherstellen")) z->setEnabled(!dok_.entfernte().empty());
}
