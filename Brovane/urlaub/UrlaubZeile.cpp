/*
 * Shows one vacation as a row: name, period and days on the left, its tasks in the middle, a
 * pencil on the right. Tasks belong to the vacation through the tag that aufgabenTag() gives;
 * aufgaben() filters the store by it and aufgabeFuer() sets it on new ones. The row writes tasks
 * to the store and redraws them when aufgabenChanged arrives. Changes to the vacation itself are
 * left to the bearbeiten_ callback, and setzen() brings the new entry back in.
 */
#include "Brovane/urlaub/UrlaubZeile.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>

#include "Brovane/ansicht/Symbole.h"
#include "Brovane/ansicht/Text.h"
#include "Brovane/speicher/TilomaDaten.h"
#include "core/basis/Unicode.h"
#include "plattform/Uuid.h"

namespace {

// Blanks and tabs only: a line break at either end stays.
QString leerzeichenWeg(const QString& s) {
    // Text of blanks alone ends with a equal to b and gives an empty string, which aufgabeFuer
    // then refuses.
    qsizetype a = 0, b = s.size();
    while (a < b && (s[a] == QLatin1Char(' ') || s[a] == QLatin1Char('\t'))) ++a;
    while (b > a && (s[b - 1] == QLatin1Char(' ') || s[b - 1] == QLatin1Char('\t'))) --b;
    return s.mid(a, b - a);
}

std::string tagText(const Tag& t, bool mitJahr) {
    // Large enough for any values: three numbers of at most 20 characters, two dots and the
    // closing zero make 63.
    char puffer[64];
    if (mitJahr)
        std::snprintf(puffer, sizeof puffer, "%lld.%02lld.%lld", static_cast<long long>(t.tag),
                      static_cast<long long>(t.monat), static_cast<long long>(t.jahr));
    else
        std::snprintf(puffer, sizeof puffer, "%lld.%02lld.", static_cast<long long>(t.tag),
                      static_cast<long long>(t.monat));
    return puffer;
}

QLabel* klartext(const QString& text = {}) {
    auto* l = new QLabel(text);
    l->setTextFormat(Qt::PlainText);
    return l;
}

}  // namespace

const std::array<const char*, 5> UrlaubZeile::vorschlaege = {"Hotel buchen", "Flug buchen", "Mietwagen buchen",
                                                              "Reiseversicherung", "Packen"};

UrlaubZeile::UrlaubZeile(TilomaDaten& daten, UrlaubEintrag eintrag, std::int64_t jahr,
                         Bearbeiten bearbeiten, std::function<Tag()> heute, QWidget* eltern)
    : QFrame(eltern),
      daten_(daten),
      eintrag_(std::move(eintrag)),
      jahr_(jahr),
      bearbeiten_(std::move(bearbeiten)),
      heute_(std::move(heute)) {
    setObjectName(QStringLiteral("UrlaubZeile"));
    setAutoFillBackground(false);
    // The selector names the class, so the grey background does not spread to the labels and
    // buttons inside.
    setStyleSheet(QStringLiteral("UrlaubZeile { background: rgba(128,128,128,0.08); border-radius: 8px; }"));

    auto* zeile = new QHBoxLayout(this);
    zeile->setContentsMargins(10, 10, 10, 10);
    zeile->setSpacing(16);

    auto* info = new QWidget;
    info->setFixedWidth(210);
    auto* infoL = new QVBoxLayout(info);
    infoL->setContentsMargins(0, 0, 0, 0);
    infoL->setSpacing(2);
    name_ = new QPushButton;
    name_->setFlat(true);
    name_->setCursor(Qt::PointingHandCursor);
    name_->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 0; border: none; }"));
    connect(name_, &QPushButton::clicked, this, &UrlaubZeile::oeffnen);
    zeitraum_ = klartext();
    zeitraum_->setForegroundRole(QPalette::PlaceholderText);
    tage_ = klartext();
    infoL->addWidget(name_);
    infoL->addWidget(zeitraum_);
    infoL->addWidget(tage_);
    infoL->addStretch(1);
    zeile->addWidget(info, 0, Qt::AlignTop);

    auto* spalte = new QWidget;
    auto* spalteL = new QVBoxLayout(spalte);
    spalteL->setContentsMargins(0, 0, 0, 0);
    spalteL->setSpacing(4);
    // A layout of its own for the tasks, so aufgabenNeu can exchange their container while the
    // controls for new tasks stay in place below.
    aufgabenListe_ = new QVBoxLayout;
    aufgabenListe_->setContentsMargins(0, 0, 0, 0);
    aufgabenListe_->setSpacing(4);
    spalteL->addLayout(aufgabenListe_);
    auto* neu = new QHBoxLayout;
    neu->setSpacing(6);
    anlegen_ = new QToolButton;
    anlegen_->setText(QStringLiteral("Aufgabe anlegen"));
    anlegen_->setIcon(Symbole::icon("plus"));
    anlegen_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    anlegen_->setAutoRaise(true);
    anlegen_->setPopupMode(QToolButton::InstantPopup);
    auto* menue = new QMenu(anlegen_);
    for (const char* v : vorschlaege) {
        const QString text = QString::fromUtf8(v);
        // The text is captured by value, as the loop variable is gone when the entry is chosen.
        menue->addAction(text, this, [this, text] { aufgabeAnlegen(text); });
    }
    anlegen_->setMenu(menue);
    neueAufgabe_ = new QLineEdit;
    neueAufgabe_->setPlaceholderText(QStringLiteral("Eigene Aufgabe, z. B. Visum prüfen"));
    neueAufgabe_->setMaximumWidth(280);
    connect(neueAufgabe_, &QLineEdit::returnPressed, this, [this] { aufgabeAnlegen(neueAufgabe_->text()); });
    neu->addWidget(anlegen_);
    neu->addWidget(neueAufgabe_, 1);
    spalteL->addLayout(neu);
    zeile->addWidget(spalte, 1, Qt::AlignTop);

    auto* stift = new QToolButton;
    stift->setObjectName(QStringLiteral("Umbenennen oder ändern"));
    stift->setIcon(Symbole::icon("pencil"));
    stift->setAutoRaise(true);
    stift->setAccessibleName(QStringLiteral("Umbenennen oder ändern"));
    stift->setToolTip(QStringLiteral("Name, Zeitraum und Tage ändern"));
    connect(stift, &QToolButton::clicked, this, &UrlaubZeile::oeffnen);
    zeile->addWidget(stift, 0, Qt::AlignTop);

    // With this policy a right click lists the actions added to the widget itself.
    setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* umbenennen = new QAction(Symbole::icon("pencil"), QStringLiteral("Umbenennen …"), this);
    connect(umbenennen, &QAction::triggered, this, &UrlaubZeile::oeffnen);
    addAction(umbenennen);

    // A new, changed or ticked task reaches the display through this signal; the methods that
    // write to the store do not redraw the list themselves.
    connect(&daten_, &TilomaDaten::aufgabenChanged, this, &UrlaubZeile::aufgabenNeu);
    kopfNeu();
    aufgabenNeu();
}

// Name button, pencil and context menu all end here. Without a callback nothing happens.
void UrlaubZeile::oeffnen() {
    if (bearbeiten_) bearbeiten_(eintrag_);
}

void UrlaubZeile::setzen(const UrlaubEintrag& eintrag, std::int64_t jahr) {
    // An unchanged entry costs no redraw. The year is compared as well, because the line with the
    // days depends on it.
    if (eintrag == eintrag_ && jahr == jahr_) return;
    // Has to be worked out before eintrag_ is overwritten, or both tags would be the same.
    const bool andereAufgaben = eintrag.aufgabenTag() != eintrag_.aufgabenTag();
    eintrag_ = eintrag;
    jahr_ = jahr;
    kopfNeu();
    if (andereAufgaben) aufgabenNeu();
}

std::string UrlaubZeile::zeitraumText(const UrlaubEintrag& e) {
    // The year is written once if both ends share it: 5.08. – 16.08.2025, but 27.12.2025 –
    // 4.01.2026.
    if (e.von.jahr == e.bis.jahr) return tagText(e.von, false) + " \u2013 " + tagText(e.bis, true);
    return tagText(e.von, true) + " \u2013 " + tagText(e.bis, true);
}

// The row is reused through setzen, so both branches set text, weight and style sheet anew.
void UrlaubZeile::kopfNeu() {
    QFont f = name_->font();
    if (eintrag_.name.empty()) {
        name_->setText(QStringLiteral("Urlaub ohne Namen"));
        f.setBold(false);
        name_->setForegroundRole(QPalette::PlaceholderText);
        name_->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 0; border: none; color: palette(placeholder-text); }"));
    } else {
        // A button's text is never rich text, so a name from the file shows as typed.
        QString n = qt(eintrag_.name);
        // A button takes a single & as the mark of a shortcut letter; "Strand && Meer" shows as
        // "Strand & Meer".
        name_->setText(n.replace(QLatin1Char('&'), QStringLiteral("&&")));
        f.setBold(true);
        name_->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 0; border: none; }"));
    }
    name_->setFont(f);
    zeitraum_->setText(qt(zeitraumText(eintrag_)));
    QString tage = QString::number(eintrag_.tage) + QStringLiteral(" Tage");
    // Only a vacation counted for a year other than the listed one says so: one counted for 2025
    // carries "zählt 2025" in the list of 2026.
    if (eintrag_.jahr != jahr_) tage += QStringLiteral(" · zählt ") + QString::number(eintrag_.jahr);
    tage_->setText(tage);
}

// Returns copies, so the result stays valid when the store changes. The whole tag has to match.
std::vector<Aufgabe> UrlaubZeile::aufgaben() const {
    const std::string tag = eintrag_.aufgabenTag();
    std::vector<Aufgabe> liste;
    for (const Aufgabe& a : daten_.aufgaben())
        if (std::find(a.tags.begin(), a.tags.end(), tag) != a.tags.end()) liste.push_back(a);
    // The stable sort keeps tasks with equal titles in the order of the store.
    std::stable_sort(liste.begin(), liste.end(),
                     [](const Aufgabe& a, const Aufgabe& b) { return Unicode::vergleichen(a.titel, b.titel) < 0; });
    return liste;
}

std::vector<QToolButton*> UrlaubZeile::hakenKnoepfe() const {
    std::vector<QToolButton*> r;
    if (!aufgabenKasten_) return r;
    // Direct children only, in the order aufgabenNeu created them, which is the order of the
    // tasks.
    for (auto* k : aufgabenKasten_->findChildren<QToolButton*>(QString(), Qt::FindDirectChildrenOnly)) r.push_back(k);
    return r;
}

// Replaces the whole container instead of updating single lines. The old one is hidden at once but
// deleted later, because the call may come from a click on one of its own buttons, whose signal is
// then still being handled.
void UrlaubZeile::aufgabenNeu() {
    if (aufgabenKasten_) {
        aufgabenKasten_->hide();
        aufgabenKasten_->deleteLater();
    }
    aufgabenKasten_ = new QWidget;
    auto* grid = new QGridLayout(aufgabenKasten_);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);
    int zeile = 0;
    for (const Aufgabe& a : aufgaben()) {
        auto* haken = new QToolButton(aufgabenKasten_);
        haken->setAutoRaise(true);
        haken->setIcon(Symbole::icon(a.erledigt ? "checkmark.circle.fill" : "circle"));
        haken->setAccessibleName(a.erledigt ? QStringLiteral("Wieder öffnen") : QStringLiteral("Erledigt"));
        // Plain copies for the click handler: the list behind a lives only as long as this loop.
        const std::string id = a.id;
        const bool erledigt = a.erledigt;
        connect(haken, &QToolButton::clicked, this, [this, id, erledigt] {
            // The task is looked up again at the click, so edits made since the drawing are not
            // overwritten by an old copy. If it is gone by then, nothing happens.
            for (const Aufgabe& x : daten_.aufgaben())
                if (x.id == id) {
                    daten_.erledigen(x, !erledigt);
                    // Leaves the loop right after the call, which may change the very list being
                    // walked.
                    return;
                }
        });
        auto* titel = klartext(qt(a.titel));
        if (a.erledigt) {
            QFont f = titel->font();
            f.setStrikeOut(true);
            titel->setFont(f);
            titel->setForegroundRole(QPalette::PlaceholderText);
        }
        grid->addWidget(haken, zeile, 0);
        grid->addWidget(titel, zeile, 1);
        ++zeile;
    }
    // Spare width goes to the titles, so the tick buttons stay in a narrow column.
    grid->setColumnStretch(1, 1);
    aufgabenListe_->addWidget(aufgabenKasten_);
}

// Builds the task without saving it; a title of blanks alone gives none.
std::optional<Aufgabe> UrlaubZeile::aufgabeFuer(const QString& titel) const {
    const QString rein = leerzeichenWeg(titel);
    if (rein.isEmpty()) return std::nullopt;
    Aufgabe f;
    f.id = Uuid::neu();
    // The vacation is named in the title, so the task can be understood outside this row: "Packen
    // (Sommer)", or "Packen (5.08. – 16.08.2025)" for a vacation without a name.
    f.titel = utf8(rein) + " (" + (eintrag_.name.empty() ? zeitraumText(eintrag_) : eintrag_.name) + ")";
    const Tag heute = heute_ ? heute_() : Tag::aus(std::chrono::system_clock::now());
    // The earlier of today and the first day: for a start on 5.08. a task created on 10.06. is
    // dated 10.06., one created on 7.08. is dated 5.08.
    f.datum = std::min(heute, eintrag_.von);
    f.kategorien = {"Urlaub"};
    // Without this tag aufgaben() would not find the task again.
    f.tags = {eintrag_.aufgabenTag()};
    return Aufgabe::init(std::move(f), std::vector<std::string>{"", "", ""});
}

void UrlaubZeile::aufgabeAnlegen(const QString& titel) {
    const auto a = aufgabeFuer(titel);
    // A refused title leaves the input field as it is.
    if (!a) return;
    daten_.aufgabeSpeichern(*a);
    neueAufgabe_->clear();
}
