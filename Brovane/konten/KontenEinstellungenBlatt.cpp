/*
 * Lets the user reorder accounts, choose their kind and mark them as archived, with no separate
 * save step. An edit works on a copy of `liste_` and hands it to `aendern`, which redraws the rows
 * and writes the difference to the last written list. The rows are rebuilt from `liste_` after a
 * change, so the widgets keep no state of their own, except between a drop and `nachZiehen`, when
 * the rows already stand in the new order and the list does not.
 */
#include "Brovane/konten/KontenEinstellungenBlatt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "Brovane/ansicht/Symbole.h"
#include "Brovane/ansicht/Text.h"
#include "Brovane/konten/AppModell.h"
#include "Brovane/konten/KontenAnzeige.h"

KontenEinstellungenBlatt::KontenEinstellungenBlatt(AppModell& modell, std::function<void()> schliessen, QWidget* eltern)
    : QWidget(eltern), modell_(modell), schliessen_(std::move(schliessen)) {
    setObjectName("KontenEinstellungenBlatt");
    setMinimumWidth(380);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    auto* l = new QVBoxLayout(this);
    l->setSpacing(0);
    auto* gruppe = new QGroupBox(QStringLiteral("Konten"), this);
    auto* gl = new QVBoxLayout(gruppe);
    zeilen_ = new QListWidget(gruppe);
    zeilen_->setDragDropMode(QAbstractItemView::InternalMove);
    zeilen_->setDefaultDropAction(Qt::MoveAction);
    zeilen_->setSelectionMode(QAbstractItemView::SingleSelection);
    zeilen_->setSpacing(1);
    gl->addWidget(zeilen_, 1);
    QLabel* fuss = KontenAnzeige::klartext(
        QStringLiteral("Ziehen ändert die Reihenfolge innerhalb der Art. Die Seitenleiste gruppiert nach Art; "
                       "geschlossene und archivierte Konten stehen im Knoten „Archiv“."),
        gruppe);
    fuss->setWordWrap(true);
    {
        QPalette p = fuss->palette();
        p.setColor(QPalette::WindowText, KontenAnzeige::sekundaer(this));
        fuss->setPalette(p);
    }
    gl->addWidget(fuss);
    l->addWidget(gruppe, 1);
    auto* linie = new QFrame(this);
    linie->setFrameShape(QFrame::HLine);
    linie->setFrameShadow(QFrame::Sunken);
    l->addWidget(linie);
    auto* leiste = new QHBoxLayout;
    leiste->setContentsMargins(0, 10, 0, 0);
    auto* standard = new QPushButton(QStringLiteral("Standard wiederherstellen"), this);
    connect(standard, &QPushButton::clicked, this, &KontenEinstellungenBlatt::standardWiederherstellen);
    leiste->addWidget(standard);
    leiste->addStretch(1);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setDefault(true);
    // OK only closes the form through the callback: edits were handed to the model as they were
    // made, and nothing is saved here.
    connect(ok, &QPushButton::clicked, this, [this] { if (schliessen_) schliessen_(); });
    leiste->addWidget(ok);
    l->addLayout(leiste);

    // A drop has moved the items: the list follows their new order once the move is done.
    connect(zeilen_->model(), &QAbstractItemModel::rowsMoved, this, [this] {
        // The signal arrives while the view is still handling the drop; a rebuild here would clear
        // the rows in the middle of the move, so it waits for the event loop. `baut_` keeps the
        // form's own rebuild from being taken for a drop.
        if (!baut_) QTimer::singleShot(0, this, &KontenEinstellungenBlatt::nachZiehen);
    });

    // `geschrieben_` is still empty here and stays so until a write succeeds. After a failed first
    // write the next change is therefore compared with an empty list.
    liste_ = modell_.kontenEinstellungen().abgleichen(modell_.konten());
    aufbauen();
    // Accounts without an entry get theirs; entries of files missing for now stay in the file.
    if (!liste_.empty() && modell_.kontenEinstellungenSchreiben(KontenEinstellungen{liste_})) geschrieben_ = liste_;
}

void KontenEinstellungenBlatt::aendern(std::vector<KontoEinstellung> neu) {
    liste_ = std::move(neu);
    aufbauen();
    if (modell_.kontenEinstellungenAendern(KontenEinstellungen{geschrieben_}, KontenEinstellungen{liste_}))
        geschrieben_ = liste_;
}

// Row i is built from `liste_[i]`, and the handlers below capture that i. They stay right because
// `aendern` rebuilds the rows with each new list; replacing `liste_` without a rebuild would let a
// box edit another account.
void KontenEinstellungenBlatt::aufbauen() {
    baut_ = true;
    zeilen_->clear();
    for (int i = 0; i < static_cast<int>(liste_.size()); ++i) {
        const KontoEinstellung& e = liste_[static_cast<std::size_t>(i)];
        const std::optional<Konto> konto = modell_.konto(e.datei);
        const bool zu = konto && konto->geschlossen;
        auto* item = new QListWidgetItem(zeilen_);
        item->setData(Qt::UserRole, qt(e.datei));
        auto* w = new QWidget;
        auto* h = new QHBoxLayout(w);
        h->setContentsMargins(6, 2, 6, 2);
        QLabel* name = KontenAnzeige::klartext(qt(konto ? konto->name() : e.datei), w);
        name->setObjectName("Name");
        if (zu) {
            QPalette p = name->palette();
            p.setColor(QPalette::WindowText, KontenAnzeige::sekundaer(this));
            name->setPalette(p);
        }
        h->addWidget(name, 1);
        auto* art = new QComboBox(w);
        art->setObjectName("Art");
        art->setFixedWidth(150);
        art->setAccessibleName(QStringLiteral("Art"));
        for (Kontoart k : alleKontoarten) art->addItem(Symbole::icon(symbol(k)), qt(titel(k)), static_cast<int>(k));
        art->setCurrentIndex(art->findData(static_cast<int>(e.art)));
        // `activated` fires only for a choice by the user, so setting the index above writes
        // nothing.
        connect(art, &QComboBox::activated, this, [this, i, art](int) {
            artSetzen(i, static_cast<Kontoart>(art->currentData().toInt()));
        });
        h->addWidget(art);
        auto* archiv = new QCheckBox(QStringLiteral("Archiv"), w);
        archiv->setObjectName("Archiv");
        // A closed account shows a tick that its entry may not have. The box is disabled, so this
        // tick is not written back as `archiviert`.
        archiv->setChecked(e.archiviert || zu);
        archiv->setEnabled(!zu);
        archiv->setToolTip(zu ? QStringLiteral("Geschlossene Konten stehen immer im Archiv")
                              : QStringLiteral("In den Knoten „Archiv“ verschieben"));
        connect(archiv, &QCheckBox::clicked, this, [this, i](bool an) { archivSetzen(i, an); });
        h->addWidget(archiv);
        item->setSizeHint(w->sizeHint());
        zeilen_->setItemWidget(item, w);
    }
    baut_ = false;
}

void KontenEinstellungenBlatt::artSetzen(int position, Kontoart art) {
    if (position < 0 || position >= static_cast<int>(liste_.size())) return;
    auto neu = liste_;
    neu[static_cast<std::size_t>(position)].art = art;
    aendern(std::move(neu));
}

void KontenEinstellungenBlatt::archivSetzen(int position, bool an) {
    if (position < 0 || position >= static_cast<int>(liste_.size())) return;
    auto neu = liste_;
    neu[static_cast<std::size_t>(position)].archiviert = an;
    aendern(std::move(neu));
}

void KontenEinstellungenBlatt::verschieben(int von, int nach) {
    const int n = static_cast<int>(liste_.size());
    // `nach` may equal n, the place after the last entry. Moving an entry before itself or before
    // its successor changes nothing, so nothing is written.
    if (von < 0 || von >= n || nach < 0 || nach > n || nach == von || nach == von + 1) return;
    auto neu = liste_;
    KontoEinstellung e = neu[static_cast<std::size_t>(von)];
    neu.erase(neu.begin() + von);
    // Removing the entry moves those behind it up by one. With A B C D, `von` 0 and `nach` 3,
    // erasing leaves B C D and the insert goes to 2: B C A D, with A before D as asked.
    neu.insert(neu.begin() + (nach > von ? nach - 1 : nach), std::move(e));
    aendern(std::move(neu));
}

void KontenEinstellungenBlatt::nachZiehen() {
    std::vector<KontoEinstellung> neu;
    for (int i = 0; i < zeilen_->count(); ++i) {
        const std::string datei = utf8(zeilen_->item(i)->data(Qt::UserRole).toString());
        for (const KontoEinstellung& e : liste_)
            if (e.datei == datei) {
                neu.push_back(e);
                break;
            }
    }
    // If a row found no entry, writing the shorter list would lose settings; if the order is the
    // old one, there is nothing to write. Both cases only redraw the rows from `liste_`.
    if (neu.size() != liste_.size() || neu == liste_) {
        aufbauen();
        return;
    }
    aendern(std::move(neu));
}

void KontenEinstellungenBlatt::standardWiederherstellen() {
    // Matching starts from empty settings, so the kinds, marks and order shown now have no part in
    // the result. It is shown and written like any other edit.
    aendern(KontenEinstellungen{}.abgleichen(modell_.konten()));
}
