#include "Brovane/konten/ImportHinweiseEinstellungen.h"

#include <algorithm>

#include <QAbstractTableModel>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QUuid>
#include <QVBoxLayout>

#include "Brovane/ansicht/Symbole.h"
#include "Brovane/ansicht/Text.h"
#include "Brovane/konten/AppModell.h"
#include "Brovane/konten/KontenAnzeige.h"

// One row per hint; the columns are the row's pickers, its field and its delete button.
class ImportHinweiseModell : public QAbstractTableModel {
public:
    // The pattern field's prompt, shown while the pattern is empty.
    static constexpr int platzhalterRolle = Qt::UserRole + 1;
    // A target that is no open account (closed or gone): shown by its file name, greyed.
    static constexpr int fremdRolle = Qt::UserRole + 2;

    explicit ImportHinweiseModell(ImportHinweiseEinstellungen& v) : QAbstractTableModel(&v), v_(v) {}

    int rowCount(const QModelIndex& eltern = {}) const override {
        return eltern.isValid() ? 0 : static_cast<int>(v_.liste_.size());
    }
    int columnCount(const QModelIndex& eltern = {}) const override { return eltern.isValid() ? 0 : 4; }

    Qt::ItemFlags flags(const QModelIndex& i) const override {
        if (!i.isValid()) return Qt::NoItemFlags;
        Qt::ItemFlags f = Qt::ItemIsEnabled;
        if (i.column() != ImportHinweiseEinstellungen::loeschenSpalte) f |= Qt::ItemIsEditable;
        return f;
    }

    QVariant data(const QModelIndex& i, int rolle) const override {
        if (!i.isValid() || i.row() >= rowCount()) return {};
        const Importhinweis& h = v_.liste_[static_cast<std::size_t>(i.row())];
        switch (i.column()) {
        case ImportHinweiseEinstellungen::art:
            if (rolle == Qt::DisplayRole) return qt(Importhinweis::titel(h.art));
            if (rolle == Qt::EditRole) return static_cast<int>(h.art);
            if (rolle == Qt::AccessibleTextRole) return QStringLiteral("Art");
            break;
        case ImportHinweiseEinstellungen::muster:
            if (rolle == Qt::DisplayRole || rolle == Qt::EditRole) return qt(h.muster);
            if (rolle == platzhalterRolle) return qt(Importhinweis::platzhalter(h.art));
            if (rolle == Qt::AccessibleTextRole) return QStringLiteral("Muster");
            break;
        case ImportHinweiseEinstellungen::konto:
            if (rolle == Qt::EditRole) return qt(h.konto);
            if (rolle == Qt::DisplayRole) {
                if (h.konto.empty()) return QStringLiteral("Konto wählen");
                const QString datei = qt(h.konto);
                for (const auto& k : v_.konten_)
                    if (k.datei == datei) return k.name;
                return datei;
            }
            if (rolle == fremdRolle) return fremd(h);
            if (rolle == Qt::AccessibleTextRole) return QStringLiteral("Konto");
            break;
        case ImportHinweiseEinstellungen::loeschenSpalte:
            if (rolle == Qt::ToolTipRole || rolle == Qt::AccessibleTextRole) return QStringLiteral("Hinweis löschen");
            break;
        }
        return {};
    }

    // Edits go through the view's operations, which write the list.
    bool setData(const QModelIndex& i, const QVariant& wert, int rolle) override {
        if (!i.isValid() || rolle != Qt::EditRole) return false;
        switch (i.column()) {
        case ImportHinweiseEinstellungen::art:
            v_.artSetzen(i.row(), static_cast<Importhinweis::Art>(wert.toInt()));
            return true;
        case ImportHinweiseEinstellungen::muster:
            v_.musterSetzen(i.row(), utf8(wert.toString()));
            return true;
        case ImportHinweiseEinstellungen::konto:
            v_.kontoSetzen(i.row(), utf8(wert.toString()));
            return true;
        default:
            return false;
        }
    }

    bool fremd(const Importhinweis& h) const {
        if (h.konto.empty()) return false;
        const QString datei = qt(h.konto);
        return std::none_of(v_.konten_.begin(), v_.konten_.end(), [&](const auto& k) { return k.datei == datei; });
    }

    void neu() {
        beginResetModel();
        endResetModel();
    }
    void zeileGeaendert(int zeile) { emit dataChanged(index(zeile, 0), index(zeile, columnCount() - 1)); }

private:
    ImportHinweiseEinstellungen& v_;
};

// Paints the pickers and the field as the widgets look, and opens the real widget on the one
// cell being edited.
class ImportHinweiseDelegat : public QStyledItemDelegate {
public:
    ImportHinweiseDelegat(ImportHinweiseEinstellungen& v) : QStyledItemDelegate(&v), v_(v) {}

    QWidget* offenerEditor() const { return editor_; }
    QModelIndex offenerIndex() const { return editor_ ? QModelIndex(editorIndex_) : QModelIndex(); }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& i) const override {
        const QWidget* w = option.widget;
        QStyle* stil = w ? w->style() : QApplication::style();
        const QRect feld = innen(option.rect);
        switch (i.column()) {
        case ImportHinweiseEinstellungen::art:
        case ImportHinweiseEinstellungen::konto: {
            QStyleOptionComboBox o;
            o.initFrom(w);
            o.rect = feld;
            o.state = QStyle::State_Enabled;
            o.frame = true;
            o.editable = false;
            o.currentText = i.data(Qt::DisplayRole).toString();
            if (i.data(ImportHinweiseModell::fremdRolle).toBool()) {
                const QColor grau = KontenAnzeige::sekundaer(w);
                o.palette.setColor(QPalette::ButtonText, grau);
                o.palette.setColor(QPalette::Text, grau);
            }
            stil->drawComplexControl(QStyle::CC_ComboBox, &o, p, w);
            stil->drawControl(QStyle::CE_ComboBoxLabel, &o, p, w);
            break;
        }
        case ImportHinweiseEinstellungen::muster: {
            QStyleOptionFrame o;
            o.initFrom(w);
            o.rect = feld;
            o.state = QStyle::State_Enabled | QStyle::State_Sunken;
            o.lineWidth = stil->pixelMetric(QStyle::PM_DefaultFrameWidth, &o, w);
            o.midLineWidth = 0;
            stil->drawPrimitive(QStyle::PE_PanelLineEdit, &o, p, w);
            const QRect text = stil->subElementRect(QStyle::SE_LineEditContents, &o, w).adjusted(3, 0, -3, 0);
            QString inhalt = i.data(Qt::DisplayRole).toString();
            p->save();
            if (inhalt.isEmpty()) {
                inhalt = i.data(ImportHinweiseModell::platzhalterRolle).toString();
                p->setPen(o.palette.color(QPalette::PlaceholderText));
            } else {
                p->setPen(o.palette.color(QPalette::Text));
            }
            p->drawText(text, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                        o.fontMetrics.elidedText(inhalt, Qt::ElideRight, text.width()));
            p->restore();
            break;
        }
        case ImportHinweiseEinstellungen::loeschenSpalte: {
            const int seite = 16;
            const QRect r(option.rect.center().x() - seite / 2, option.rect.center().y() - seite / 2, seite, seite);
            wegSymbol().paint(p, r);
            break;
        }
        }
    }

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return {0, zeilenHoehe()}; }

    QWidget* createEditor(QWidget* eltern, const QStyleOptionViewItem&, const QModelIndex& i) const override {
        QWidget* e = nullptr;
        switch (i.column()) {
        case ImportHinweiseEinstellungen::art: {
            auto* c = new QComboBox(eltern);
            c->setObjectName("Art");
            c->setAccessibleName(QStringLiteral("Art"));
            for (Importhinweis::Art a : Importhinweis::alleArten)
                c->addItem(qt(Importhinweis::titel(a)), static_cast<int>(a));
            auswahlFertig(c);
            e = c;
            break;
        }
        case ImportHinweiseEinstellungen::muster: {
            auto* l = new QLineEdit(eltern);
            l->setObjectName("Muster");
            l->setAccessibleName(QStringLiteral("Muster"));
            // Each keystroke writes.
            connect(l, &QLineEdit::textEdited, this, [this, l] { emit const_cast<ImportHinweiseDelegat*>(this)->commitData(l); });
            e = l;
            break;
        }
        case ImportHinweiseEinstellungen::konto: {
            auto* c = new QComboBox(eltern);
            c->setObjectName("Konto");
            c->setAccessibleName(QStringLiteral("Konto"));
            c->addItem(QStringLiteral("Konto wählen"), QString());
            for (const auto& k : v_.konten_) c->addItem(k.name, k.datei);
            auswahlFertig(c);
            e = c;
            break;
        }
        default:
            return nullptr;
        }
        editor_ = e;
        editorIndex_ = i;
        return e;
    }

    void setEditorData(QWidget* e, const QModelIndex& i) const override {
        if (auto* l = qobject_cast<QLineEdit*>(e)) {
            // Typing writes the text back: setting the same text again would move the cursor.
            const QString text = i.data(Qt::EditRole).toString();
            if (l->text() != text) l->setText(text);
            l->setPlaceholderText(i.data(ImportHinweiseModell::platzhalterRolle).toString());
            return;
        }
        auto* c = qobject_cast<QComboBox*>(e);
        if (!c) return;
        const QVariant wert = i.data(Qt::EditRole);
        if (i.column() == ImportHinweiseEinstellungen::konto) {
            // A closed or missing account shows as its file name, greyed.
            const QString datei = wert.toString();
            if (c->findData(datei) < 0) {
                c->addItem(datei, datei);
                c->setItemData(c->count() - 1, KontenAnzeige::sekundaer(c), Qt::ForegroundRole);
                QPalette pal = c->palette();
                pal.setColor(QPalette::ButtonText, KontenAnzeige::sekundaer(c));
                pal.setColor(QPalette::Text, KontenAnzeige::sekundaer(c));
                c->setPalette(pal);
            }
        }
        c->setCurrentIndex(std::max(0, c->findData(wert)));
    }

    void setModelData(QWidget* e, QAbstractItemModel* m, const QModelIndex& i) const override {
        if (auto* l = qobject_cast<QLineEdit*>(e)) {
            if (l->text() != i.data(Qt::EditRole).toString()) m->setData(i, l->text(), Qt::EditRole);
            return;
        }
        auto* c = qobject_cast<QComboBox*>(e);
        // Only a choice writes; leaving the picker untouched writes nothing.
        if (!c || !c->property("gewaehlt").toBool()) return;
        c->setProperty("gewaehlt", false);
        m->setData(i, c->currentData(), Qt::EditRole);
    }

    void updateEditorGeometry(QWidget* e, const QStyleOptionViewItem& option, const QModelIndex&) const override {
        e->setGeometry(innen(option.rect));
    }

    static QRect innen(const QRect& r) { return r.adjusted(2, 2, -2, -2); }

    int zeilenHoehe() const {
        if (!hoehe_) {
            QComboBox c;
            QLineEdit l;
            hoehe_ = std::max(c.sizeHint().height(), l.sizeHint().height()) + 4;
        }
        return hoehe_;
    }

private:
    void auswahlFertig(QComboBox* c) const {
        connect(c, &QComboBox::activated, this, [this, c](int) {
            c->setProperty("gewaehlt", true);
            auto* selbst = const_cast<ImportHinweiseDelegat*>(this);
            emit selbst->commitData(c);
            emit selbst->closeEditor(c);
        });
    }

    const QIcon& wegSymbol() const {
        // One icon for every row's delete button.
        if (weg_.isNull()) weg_ = KontenAnzeige::minusKreis(false, v_.palette().color(QPalette::WindowText));
        return weg_;
    }

    ImportHinweiseEinstellungen& v_;
    mutable QPointer<QWidget> editor_;
    mutable QPersistentModelIndex editorIndex_;
    mutable QIcon weg_;
    mutable int hoehe_ = 0;
};

namespace {

// As high as all its rows: the settings tab scrolls, not the list inside it.
class HinweisTabelle : public QTableView {
public:
    using QTableView::QTableView;
    QSize sizeHint() const override {
        const int zeilen = model() ? model()->rowCount() : 0;
        const int h = zeilen * verticalHeader()->defaultSectionSize() + 2 * frameWidth();
        return {QTableView::sizeHint().width(), h};
    }
    QSize minimumSizeHint() const override { return {QTableView::minimumSizeHint().width(), sizeHint().height()}; }
};

}  // namespace

ImportHinweiseEinstellungen::ImportHinweiseEinstellungen(AppModell& modell, QWidget* eltern)
    : QWidget(eltern), modell_(modell) {
    setObjectName("ImportHinweiseEinstellungen");
    setMinimumHeight(280);
    auto* l = new QVBoxLayout(this);
    auto* gruppe = new QGroupBox(QStringLiteral("Hinweise für den Import"), this);
    auto* gl = new QVBoxLayout(gruppe);

    liste_ = modell_.importhinweise().liste;
    kontenLesen();
    zeilen_ = new ImportHinweiseModell(*this);
    delegat_ = new ImportHinweiseDelegat(*this);
    tabelle_ = new HinweisTabelle(gruppe);
    tabelle_->setObjectName("Hinweise");
    tabelle_->setAccessibleName(QStringLiteral("Hinweise für den Import"));
    tabelle_->setModel(zeilen_);
    tabelle_->setItemDelegate(delegat_);
    tabelle_->horizontalHeader()->hide();
    tabelle_->verticalHeader()->hide();
    tabelle_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    tabelle_->verticalHeader()->setDefaultSectionSize(delegat_->zeilenHoehe());
    tabelle_->horizontalHeader()->setMinimumSectionSize(0);
    tabelle_->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    tabelle_->horizontalHeader()->setSectionResizeMode(muster, QHeaderView::Stretch);
    tabelle_->setColumnWidth(art, 100 + 4);
    tabelle_->setColumnWidth(konto, 170 + 4);
    tabelle_->setColumnWidth(loeschenSpalte, 28);
    tabelle_->setShowGrid(false);
    tabelle_->setSelectionMode(QAbstractItemView::NoSelection);
    tabelle_->setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::DoubleClicked |
                              QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed |
                              QAbstractItemView::AnyKeyPressed);
    tabelle_->setFrameShape(QFrame::NoFrame);
    tabelle_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tabelle_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    tabelle_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    tabelle_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    tabelle_->setMouseTracking(true);
    // The rows sit on the group's background, as the widgets did.
    tabelle_->viewport()->setAutoFillBackground(false);
    // Clicks on the pickers and the delete buttons are taken before the view's own handling,
    // which does not report a click that opened an editor.
    tabelle_->viewport()->installEventFilter(this);
    tabelle_->installEventFilter(this);
    tabelle_->setHidden(liste_.empty());
    gl->addWidget(tabelle_);

    auto* neu = new QPushButton(Symbole::icon("plus"), QStringLiteral("Hinweis hinzufügen"), gruppe);
    neu->setObjectName("Hinzufuegen");
    connect(neu, &QPushButton::clicked, this, &ImportHinweiseEinstellungen::hinzufuegen);
    auto* knopfZeile = new QHBoxLayout;
    knopfZeile->addWidget(neu);
    knopfZeile->addStretch(1);
    gl->addLayout(knopfZeile);
    QLabel* fuss = KontenAnzeige::klartext(
        QStringLiteral("Der erste passende Hinweis wählt beim Import das Konto vor. Danach folgen wie bisher der "
                       "Vorschlag nach IBAN und die freie Auswahl; die Vorschau bleibt Pflicht. Die Hinweise stehen in "
                       "Konten/Importhinweise.csv, nur Brovane schreibt sie."),
        gruppe);
    fuss->setWordWrap(true);
    QPalette p = fuss->palette();
    p.setColor(QPalette::WindowText, KontenAnzeige::sekundaer(this));
    fuss->setPalette(p);
    gl->addWidget(fuss);
    l->addWidget(gruppe);
    l->addStretch(1);

    connect(&modell_, &AppModell::importhinweiseChanged, this, &ImportHinweiseEinstellungen::modellGeaendert);
    connect(&modell_, &AppModell::kontenChanged, this, [this] {
        kontenLesen();
        aufbauen();
    });
}

bool ImportHinweiseEinstellungen::eventFilter(QObject* objekt, QEvent* ereignis) {
    if (objekt == tabelle_ && ereignis->type() == QEvent::KeyPress) {
        // The delete button in reach of the keyboard: Space or Enter on it.
        const int taste = static_cast<QKeyEvent*>(ereignis)->key();
        const QModelIndex aktuell = tabelle_->currentIndex();
        if (aktuell.isValid() && aktuell.column() == loeschenSpalte &&
            (taste == Qt::Key_Space || taste == Qt::Key_Return || taste == Qt::Key_Enter)) {
            loeschen(aktuell.row());
            return true;
        }
        return false;
    }
    if (objekt != tabelle_->viewport()) return QWidget::eventFilter(objekt, ereignis);
    if (ereignis->type() != QEvent::MouseButtonPress && ereignis->type() != QEvent::MouseButtonRelease)
        return false;
    auto* maus = static_cast<QMouseEvent*>(ereignis);
    if (maus->button() != Qt::LeftButton) return false;
    const QModelIndex i = tabelle_->indexAt(maus->position().toPoint());
    if (ereignis->type() == QEvent::MouseButtonPress) {
        gedrueckt_ = i;
        return false;
    }
    if (!i.isValid() || i != QModelIndex(gedrueckt_)) return false;
    gedrueckt_ = QPersistentModelIndex();
    if (i.column() == loeschenSpalte) {
        loeschen(i.row());
    } else if (i.column() == art || i.column() == konto) {
        // One click opens a picker's list, as on the widget itself.
        if (auto* c = qobject_cast<QComboBox*>(bearbeiten(i.row(), static_cast<Spalte>(i.column())))) c->showPopup();
    }
    return false;
}

void ImportHinweiseEinstellungen::kontenLesen() {
    konten_.clear();
    // The model's accounts as they are: a copy of the open ones would copy every booking.
    for (const Konto& k : modell_.konten())
        if (!k.geschlossen) konten_.push_back({qt(k.name()), qt(k.dateiname)});
}

void ImportHinweiseEinstellungen::schreiben(std::vector<Importhinweis> neu) {
    // Without an accounts folder nothing changes, as the model writes nothing.
    if (!modell_.kontenOrdner()) return;
    std::vector<Importhinweis> fertig;
    for (const Importhinweis& h : neu)
        if (vollstaendig(h)) fertig.push_back(h);
    const bool strukturGleich = neu.size() == liste_.size();
    liste_ = std::move(neu);
    modell_.importhinweiseSchreiben(Importhinweise{std::move(fertig)});
    // A failed write leaves the model's list; the view goes back to it.
    modellGeaendert();
    if (!strukturGleich) aufbauen();
}

void ImportHinweiseEinstellungen::modellGeaendert() {
    std::vector<Importhinweis> gespeichert;
    for (const Importhinweis& h : liste_)
        if (vollstaendig(h)) gespeichert.push_back(h);
    if (gespeichert == modell_.importhinweise().liste) return;
    // Changed elsewhere (a reload, a failed write): the stored hints, then the unfinished ones.
    std::vector<Importhinweis> neu = modell_.importhinweise().liste;
    for (const Importhinweis& h : liste_)
        if (!vollstaendig(h)) neu.push_back(h);
    liste_ = std::move(neu);
    aufbauen();
}

void ImportHinweiseEinstellungen::artSetzen(int position, Importhinweis::Art art) {
    if (position < 0 || position >= static_cast<int>(liste_.size())) return;
    auto neu = liste_;
    neu[static_cast<std::size_t>(position)].art = art;
    schreiben(std::move(neu));
    zeileAktualisieren(position);
}

void ImportHinweiseEinstellungen::musterSetzen(int position, const std::string& muster) {
    if (position < 0 || position >= static_cast<int>(liste_.size())) return;
    auto neu = liste_;
    neu[static_cast<std::size_t>(position)].muster = muster;
    schreiben(std::move(neu));
    zeileAktualisieren(position);
}

void ImportHinweiseEinstellungen::kontoSetzen(int position, const std::string& datei) {
    if (position < 0 || position >= static_cast<int>(liste_.size())) return;
    auto neu = liste_;
    neu[static_cast<std::size_t>(position)].konto = datei;
    schreiben(std::move(neu));
    zeileAktualisieren(position);
}

void ImportHinweiseEinstellungen::loeschen(int position) {
    if (position < 0 || position >= static_cast<int>(liste_.size())) return;
    auto neu = liste_;
    neu.erase(neu.begin() + position);
    schreiben(std::move(neu));
}

void ImportHinweiseEinstellungen::hinzufuegen() {
    auto neu = liste_;
    Importhinweis h;
    h.id = utf8(QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
    neu.push_back(std::move(h));
    schreiben(std::move(neu));
}

QWidget* ImportHinweiseEinstellungen::bearbeiten(int position, Spalte spalte) {
    const QModelIndex i = zeilen_->index(position, spalte);
    if (!i.isValid() || spalte == loeschenSpalte) return nullptr;
    if (delegat_->offenerIndex() != i) {
        tabelle_->setCurrentIndex(i);
        if (delegat_->offenerIndex() != i) tabelle_->edit(i);
    }
    return delegat_->offenerIndex() == i ? delegat_->offenerEditor() : nullptr;
}

void ImportHinweiseEinstellungen::aufbauen() {
    zeilen_->neu();
    // No empty gap above the add button.
    tabelle_->setHidden(liste_.empty());
    tabelle_->updateGeometry();
}

void ImportHinweiseEinstellungen::zeileAktualisieren(int position) {
    if (position < 0 || position >= zeilen_->rowCount()) return;
    zeilen_->zeileGeaendert(position);
    // An open pattern field takes the prompt of the row's new kind.
    const QModelIndex offen = delegat_->offenerIndex();
    if (offen.isValid() && offen.row() == position) delegat_->setEditorData(delegat_->offenerEditor(), offen);
}
