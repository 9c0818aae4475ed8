/*
 * Fills a list widget with one row widget per entry and reports arrow clicks, toggles and drags as
 * signals that carry the entry's key. The key sits in each item's user data, so schluessel() can
 * read the current order back after a drag. setzen() replaces all rows at once, and setzt_ marks
 * that time so that row changes made by the code are not reported as drags.
 */
#include "Brovane/fenster/ReihenfolgeListe.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QTimer>
#include <QToolButton>

#include "Brovane/ansicht/Symbole.h"
#include "Brovane/ansicht/Text.h"

ReihenfolgeListe::ReihenfolgeListe(bool knopfTitel, bool mitAusblenden, QWidget* eltern)
    : QListWidget(eltern), knopfTitel_(knopfTitel), mitAusblenden_(mitAusblenden) {
    setDragDropMode(QAbstractItemView::InternalMove);
    setDefaultDropAction(Qt::MoveAction);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::StyledPanel);
    connect(model(), &QAbstractItemModel::rowsMoved, this, [this] {
        if (setzt_) return;
        // After the drop has finished: the owner rebuilds the rows.
        const std::vector<std::string> neu = schluessel();
        // The order is captured now and sent from the event loop. With the list as context object,
        // the pending call is dropped if the list is destroyed first.
        QTimer::singleShot(0, this, [this, neu] { emit gezogen(neu); });
    });
}

std::vector<std::string> ReihenfolgeListe::schluessel() const {
    std::vector<std::string> s;
    for (int i = 0; i < count(); ++i) s.push_back(utf8(item(i)->data(Qt::UserRole).toString()));
    return s;
}

// Destroys the existing row widgets, so it must not run inside a signal that one of their buttons
// or toggles is still sending.
void ReihenfolgeListe::setzen(const std::vector<Zeile>& zeilen) {
    setzt_ = true;
    clear();
    const int n = static_cast<int>(zeilen.size());
    int hoehe = 0;
    for (int i = 0; i < n; ++i) {
        const Zeile& z = zeilen[static_cast<std::size_t>(i)];
        auto* eintrag = new QListWidgetItem(this);
        eintrag->setData(Qt::UserRole, qt(z.schluessel));
        // Rows do not accept drops themselves, so a dragged row lands between others and never on
        // top of one.
        eintrag->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled);

        auto* reihe = new QWidget;
        reihe->setObjectName(qt(z.schluessel));
        auto* lay = new QHBoxLayout(reihe);
        lay->setContentsMargins(6, 2, 6, 2);
        if (!z.symbol.empty()) {
            auto* bild = new QLabel(reihe);
            bild->setPixmap(Symbole::icon(z.symbol).pixmap(16, 16));
            lay->addWidget(bild);
        }
        auto* titel = new QLabel(z.titel, reihe);
        titel->setObjectName("Titel");
        titel->setTextFormat(Qt::PlainText);
        if (z.ausgeblendet) titel->setForegroundRole(QPalette::PlaceholderText);
        lay->addWidget(titel);
        lay->addStretch(1);
        // Captures the loop's variables by reference and is therefore called only within this
        // pass.
        auto knopf = [&](const QString& text, std::string_view symbol, int versatz, bool an) {
            auto* b = new QToolButton(reihe);
            b->setObjectName(text);
            b->setAutoRaise(true);
            b->setIcon(Symbole::icon(symbol));
            b->setText(text);
            b->setToolTip(text);
            b->setToolButtonStyle(knopfTitel_ ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly);
            b->setEnabled(an);
            // The key is copied into the handler because `zeilen` belongs to the caller and may be
            // gone by the time of the click.
            connect(b, &QToolButton::clicked, this, [this, s = z.schluessel, versatz] { emit pfeil(s, versatz); });
            lay->addWidget(b);
        };
        // The first row cannot go up and the last cannot go down; a single row has both arrows
        // disabled.
        knopf(QStringLiteral("Nach oben"), "chevron.up", -1, i > 0);
        knopf(QStringLiteral("Nach unten"), "chevron.down", 1, i < n - 1);
        if (mitAusblenden_) {
            auto* aus = new QCheckBox(QStringLiteral("Ausblenden"), reihe);
            aus->setObjectName("Ausblenden");
            // Set before the signal is connected, so showing the stored state is not reported as a
            // user action.
            aus->setChecked(z.ausgeblendet);
            connect(aus, &QCheckBox::toggled, this, [this, s = z.schluessel](bool an) { emit ausblenden(s, an); });
            lay->addWidget(aus);
        }
        // Read after all parts are in the row, because the item does not take its height from the
        // widget by itself.
        eintrag->setSizeHint(reihe->sizeHint());
        setItemWidget(eintrag, reihe);
        hoehe += reihe->sizeHint().height();
    }
    // The whole list shows; the form around it scrolls.
    setFixedHeight(hoehe + 2 * frameWidth() + 2);
    setzt_ = false;
}
