/*
 * Lets the user describe a new account by bank, kind and owner and has the model create its file.
 * The file name derived from the three fields drives the form: each edit and each change of the
 * accounts recomputes it, updates the footer and enables or disables the button. The same test
 * guards the button, the Enter key and the creation itself. After success the owner first gets the
 * new name and is then asked to close the form.
 */
#include "Brovane/konten/NeuesKontoBlatt.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "Brovane/ansicht/Symbole.h"
#include "Brovane/ansicht/Text.h"
#include "Brovane/konten/AppModell.h"
#include "Brovane/konten/KontenAnzeige.h"
#include "core/konten/KontenOrdner.h"
#include "core/konten/Konto.h"

namespace {

// True for an empty text as well. Only spaces and tabs count as blank, so a space followed by a
// tab is blank and " a" is not.
bool leerOhneBlanks(const QString& s) {
    for (QChar c : s)
        if (c != ' ' && c != '\t') return false;
    return true;
}

}  // namespace

NeuesKontoBlatt::NeuesKontoBlatt(AppModell& modell, QUndoStack* undo, std::function<void(const std::string&)> fertig,
                                 std::function<void()> schliessen, QWidget* eltern)
    : QWidget(eltern), modell_(modell), undo_(undo), fertig_(std::move(fertig)), schliessen_(std::move(schliessen)) {
    setObjectName("NeuesKontoBlatt");
    setMinimumWidth(380);
    auto* l = new QVBoxLayout(this);
    l->setSpacing(0);
    auto* gruppe = new QGroupBox(QStringLiteral("Neues Konto"), this);
    auto* form = new QFormLayout(gruppe);
    auto feld = [&](const QString& titel, const QString& platzhalter) {
        auto* e = new QLineEdit(gruppe);
        e->setPlaceholderText(platzhalter);
        form->addRow(titel, e);
        // No text is set while building, so aktualisieren() first runs at the end of the
        // constructor, when footer and button exist.
        connect(e, &QLineEdit::textChanged, this, &NeuesKontoBlatt::aktualisieren);
        connect(e, &QLineEdit::returnPressed, this, [this] { if (kannAnlegen()) anlegen(); });
        return e;
    };
    bank_ = feld(QStringLiteral("Bank"), QStringLiteral("z. B. ING"));
    art_ = feld(QStringLiteral("Art"), QStringLiteral("z. B. Giro, VISA, TG"));
    inhaber_ = feld(QStringLiteral("Inhaber"), QStringLiteral("z. B. Vorname Nachname"));
    auto* fusszeile = new QHBoxLayout;
    fussSymbol_ = new QLabel(gruppe);
    fussSymbol_->setPixmap(Symbole::icon("exclamationmark.triangle").pixmap(16, 16));
    fusszeile->addWidget(fussSymbol_, 0, Qt::AlignTop);
    fuss_ = KontenAnzeige::klartext({}, gruppe);
    fuss_->setObjectName("Fuss");
    fuss_->setWordWrap(true);
    fusszeile->addWidget(fuss_, 1);
    form->addRow(fusszeile);
    l->addWidget(gruppe);

    auto* leiste = new QHBoxLayout;
    leiste->setContentsMargins(0, 10, 0, 0);
    leiste->addStretch(1);
    auto* abbrechen = new QPushButton(QStringLiteral("Abbrechen"), this);
    abbrechen->setShortcut(QKeySequence(Qt::Key_Escape));
    connect(abbrechen, &QPushButton::clicked, this, [this] { if (schliessen_) schliessen_(); });
    leiste->addWidget(abbrechen);
    anlegen_ = new QPushButton(QStringLiteral("Anlegen"), this);
    anlegen_->setDefault(true);
    connect(anlegen_, &QPushButton::clicked, this, &NeuesKontoBlatt::anlegen);
    leiste->addWidget(anlegen_);
    l->addLayout(leiste);
    l->addStretch(1);

    // An account created or removed elsewhere can change whether the typed name is free, without
    // any edit here.
    connect(&modell_, &AppModell::kontenChanged, this, &NeuesKontoBlatt::aktualisieren);
    aktualisieren();
}

std::string NeuesKontoBlatt::dateiname() const {
    return Konto::dateinameBauen(utf8(bank_->text()), utf8(art_->text()), utf8(inhaber_->text()));
}

// Without a folder there is nothing to clash with, so the answer is false. The name is checked
// first, so existiert() is not asked about one the folder would refuse.
bool NeuesKontoBlatt::vorhanden() const {
    const auto ordner = modell_.kontenOrdner();
    if (!ordner) return false;
    const std::string name = dateiname();
    return KontenOrdner::istZulaessigerName(name) && ordner->existiert(name, KontenOrdner::Bereich::konten);
}

// Bank and owner are required, while the kind has no blank check of its own.
bool NeuesKontoBlatt::kannAnlegen() const {
    // A name the folder would refuse ("/" in a part, ...) is never offered.
    return !leerOhneBlanks(bank_->text()) && !leerOhneBlanks(inhaber_->text()) &&
           KontenOrdner::istZulaessigerName(dateiname()) && !vorhanden();
}

// The footer shows the file name that would be used, or in red that it is taken. A blank required
// field shows only in the disabled button.
void NeuesKontoBlatt::aktualisieren() {
    const QString name = qt(dateiname());
    const bool schon = vorhanden();
    fussSymbol_->setVisible(schon);
    QPalette p = fuss_->palette();
    if (schon) {
        fuss_->setText(QStringLiteral("Das Konto „") + name + QStringLiteral("“ gibt es schon."));
        p.setColor(QPalette::WindowText, KontenAnzeige::rot());
    } else {
        fuss_->setText(QStringLiteral("Datei: ") + name);
        p.setColor(QPalette::WindowText, KontenAnzeige::sekundaer(this));
    }
    fuss_->setPalette(p);
    anlegen_->setEnabled(kannAnlegen());
}

void NeuesKontoBlatt::anlegen() {
    // Tested again, because the folder may have changed since the button was last enabled, and
    // callers can come here directly.
    if (!kannAnlegen()) return;
    const std::string name = dateiname();
    // A refusal leaves the form with what was typed; the model's message tells why.
    if (!modell_.kontoAnlegen(name, undo_)) return;
    if (fertig_) fertig_(dateiname());
    if (schliessen_) schliessen_();
}
