/*
 * Builds a preview of a DepotPlan and passes the user's decision on to the model. The constructor
 * draws everything once from its own copy of the plan: a grid of figures, a list for each kind of
 * change that has entries, then the bar with both buttons. While building, it records the figures
 * and section titles in zahlen_ and abschnitte_, so the getters return the texts on screen.
 * Accepting hands the plan and the undo stack to the model; cancelling goes straight to the model.
 */
#include "Brovane/vermoegen/DepotImportBlatt.h"

#include <QGridLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QScrollArea>
#include <QStringListModel>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>

#include "Brovane/ansicht/Anzeigetext.h"
#include "Brovane/ansicht/Symbole.h"
#include "Brovane/ansicht/Text.h"
#include "Brovane/konten/AppModell.h"
#include "Brovane/konten/KontenAnzeige.h"

namespace {

constexpr int sichtbareZeilen = 10;

// Dims the text by taking the palette's placeholder colour as text colour, and scales the font by
// groesse: 0.85 gives 85 % of the label's default size. Plain text format keeps markup characters
// in the text literal.
QLabel* sekundaerLabel(const QString& text, QWidget* eltern, double groesse = 1.0) {
    auto* l = new QLabel(text, eltern);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    QFont f = l->font();
    f.setPointSizeF(f.pointSizeF() * groesse);
    l->setFont(f);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, p.color(QPalette::PlaceholderText));
    l->setPalette(p);
    return l;
}

// Pads day and month to two digits but not the year: day 5, month 3, year 2021 gives "05.03.2021".
// The casts fit the arguments to %lld.
QString standText(const Tag& t) {
    char puffer[48];
    std::snprintf(puffer, sizeof puffer, "%02lld.%02lld.%lld", static_cast<long long>(t.tag),
                  static_cast<long long>(t.monat), static_cast<long long>(t.jahr));
    return QString::fromLatin1(puffer);
}

}  // namespace

// The plan parameter is moved into plan_ before the body runs, so everything below has to read
// plan_. Nothing here listens to the model: a newer plan needs a new sheet.
DepotImportBlatt::DepotImportBlatt(AppModell& modell, QUndoStack* undo, DepotPlan plan, std::function<void()> danach,
                                   QWidget* eltern)
    : QWidget(eltern), modell_(modell), undo_(undo), plan_(std::move(plan)), danach_(std::move(danach)) {
    setObjectName("DepotImportBlatt");
    setMinimumWidth(380);
    resize(460, 560);
    // The pane gives it its whole height; the content stays at the top.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    auto* aussen = new QVBoxLayout(this);
    aussen->setContentsMargins(0, 0, 0, 0);
    aussen->setSpacing(0);
    auto* rollen = new QScrollArea(this);
    rollen->setWidgetResizable(true);
    rollen->setFrameShape(QFrame::NoFrame);
    rollen->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* inhalt = new QWidget(rollen);
    auto* l = new QVBoxLayout(inhalt);
    l->setSpacing(8);

    const QString kopfTitel = QStringLiteral("Portfolio \u00B7 Stand ") + standText(plan_.stand);
    abschnitte_ << kopfTitel;
    auto* kopf = new QGroupBox(kopfTitel, inhalt);
    kopf->setObjectName("Zahlen");
    auto* form = new QGridLayout(kopf);
    form->setColumnStretch(0, 1);
    form->setHorizontalSpacing(12);
    auto zeile = [&](const QString& titel, const QString& wert) {
        zahlen_.append({titel, wert});
        QLabel* w = KontenAnzeige::klartext(wert, kopf);
        w->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Long labels break into lines in a narrow pane, so that the value keeps its room.
        auto* t = new QLabel(titel, kopf);
        t->setWordWrap(true);
        // Read before either widget is added, so that label and value land in the same new row.
        const int reihe = form->rowCount();
        form->addWidget(t, reihe, 0);
        form->addWidget(w, reihe, 1);
    };
    QString konto = qt(plan_.dateiname);
    konto.remove(QStringLiteral(".csv"));
    zeile(QStringLiteral("Konto"), konto);
    zeile(QStringLiteral("Positionen im Export"), QString::number(plan_.positionen.size()));
    zeile(QStringLiteral("Kurs"), plan_.kurs ? euroText(*plan_.kurs) : QStringLiteral("\u2013"));
    zeile(QStringLiteral("Wert verf\u00FCgbar (verkaufbar)"), euroText(plan_.wertVerfuegbar));
    zeile(QStringLiteral("Wert gesperrt (RSU, noch nicht zugeteilt)"), euroText(plan_.wertGesperrt));
    // A new account has no earlier balance to compare with, so the row is left out.
    if (!plan_.neuesKonto) zeile(QStringLiteral("Saldo bisher"), euroText(plan_.wertVorher));
    l->addWidget(kopf);

    if (plan_.neuesKonto) {
        abschnitte_ << QStringLiteral("Das Depot-Konto wird neu angelegt.");
        l->addWidget(sekundaerLabel(abschnitte_.back(), inhalt));
    }

    // Pointers into plan_, so the lists are not copied; the order here is the order of the
    // sections. An empty list gets no section and no title in abschnitte_.
    const std::pair<QString, const std::vector<std::string>*> listen[] = {
        {QStringLiteral("Neu"), &plan_.neu},
        {QStringLiteral("Menge gestiegen"), &plan_.gewachsen},
        {QStringLiteral("Menge gesunken"), &plan_.gesunken},
        {QStringLiteral("Nicht mehr im Portfolio (verkauft oder zu Aktien geworden)"), &plan_.entfallen},
    };
    for (const auto& [titel, zeilen] : listen) {
        if (zeilen->empty()) continue;
        const QString kopfText = titel + QStringLiteral(" (") + QString::number(zeilen->size()) + QStringLiteral(")");
        abschnitte_ << kopfText;
        auto* gruppe = new QGroupBox(kopfText, inhalt);
        auto* gl = new QVBoxLayout(gruppe);
        QStringList texte;
        for (const std::string& z : *zeilen) texte << qt(z);
        auto* liste = new QListView(gruppe);
        // setModel() does not take ownership; as the model's parent, the list deletes it along
        // with itself.
        liste->setModel(new QStringListModel(texte, liste));
        liste->setEditTriggers(QAbstractItemView::NoEditTriggers);
        liste->setSelectionMode(QAbstractItemView::NoSelection);
        liste->setFocusPolicy(Qt::NoFocus);
        liste->setUniformItemSizes(true);
        liste->setTextElideMode(Qt::ElideRight);
        liste->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        QFont f = liste->font();
        f.setPointSizeF(f.pointSizeF() * 0.92);
        liste->setFont(f);
        // Measured after the smaller font is set, as both values depend on it. Row 0 exists
        // because empty lists were skipped above; the font height plus 4 is the lower bound.
        const int hoehe = std::max(liste->sizeHintForRow(0), liste->fontMetrics().height() + 4);
        // Longer lists scroll inside their own frame. With rows 20 high and a frame of 1, three
        // entries give 3 × 20 + 2 + 2 = 64, twenty-five give 10 × 20 + 2 + 2 = 204.
        liste->setFixedHeight(std::min(static_cast<int>(texte.size()), sichtbareZeilen) * hoehe +
                              2 * liste->frameWidth() + 2);
        gl->addWidget(liste);
        l->addWidget(gruppe);
    }

    if (plan_.unveraendert()) {
        abschnitte_ << QStringLiteral("Das Konto ist schon auf diesem Stand.");
        auto* zeileOk = new QWidget(inhalt);
        auto* ul = new QHBoxLayout(zeileOk);
        ul->setContentsMargins(0, 0, 0, 0);
        auto* haken = new QLabel(zeileOk);
        haken->setPixmap(Symbole::icon("checkmark.circle").pixmap(16, 16));
        ul->addWidget(haken);
        ul->addWidget(new QLabel(abschnitte_.back(), zeileOk), 1);
        l->addWidget(zeileOk);
    }
    l->addStretch(1);
    rollen->setWidget(inhalt);
    aussen->addWidget(rollen, 1);

    auto* linie = new QFrame(this);
    linie->setFrameShape(QFrame::HLine);
    linie->setFrameShadow(QFrame::Sunken);
    aussen->addWidget(linie);

    auto* leiste = new QHBoxLayout;
    leiste->setContentsMargins(12, 10, 12, 10);
    leiste->addWidget(sekundaerLabel(QStringLiteral("Vollst\u00E4ndiger Abgleich: vorhandene Zeilen bleiben, "
                                                    "\u00C4nderungen kommen als Zeilen dazu."),
                                     this, 0.85),
                      1);
    abbrechen_ = new QPushButton(QStringLiteral("Abbrechen"), this);
    abbrechen_->setShortcut(QKeySequence(Qt::Key_Escape));
    leiste->addWidget(abbrechen_);
    uebernehmen_ = new QPushButton(QStringLiteral("\u00DCbernehmen"), this);
    uebernehmen_->setDefault(true);
    // The same test as for the note above, so the button is not offered for a plan that changes
    // nothing.
    uebernehmen_->setEnabled(!plan_.unveraendert());
    leiste->addWidget(uebernehmen_);
    aussen->addLayout(leiste);

    connect(abbrechen_, &QPushButton::clicked, this, &DepotImportBlatt::abbrechen);
    connect(uebernehmen_, &QPushButton::clicked, this, &DepotImportBlatt::uebernehmen);
}

void DepotImportBlatt::uebernehmen() {
    // The button is disabled in this case, but the method is public and can be called without it.
    if (plan_.unveraendert()) return;
    // The model drops its plan on success; the sheet's copy outlives that call.
    const DepotPlan plan = plan_;
    // danach_ runs only after the model reports success; an empty function is skipped.
    if (modell_.depotImportieren(plan, undo_) && danach_) danach_();
}

// Neither hides the sheet nor runs danach_ itself.
void DepotImportBlatt::abbrechen() { modell_.alleImporteAbbrechen(); }
