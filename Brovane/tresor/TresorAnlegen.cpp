/*
 * Builds the view that creates a new vault or takes over an existing file, and leaves the work
 * itself to the session. Changes to the passwords, the check box and the session lead to
 * aktualisieren, which derives warnings, visible rows and enabled buttons anew from the current
 * state. The creating path runs through kannAnlegen and geheimGueltig, which decide both whether
 * the buttons are enabled and whether anlegen goes ahead. The other path reads the chosen file
 * into importData_ and passes it with its password to the session. Hiding the view empties the
 * password fields.
 */
#include "Brovane/tresor/TresorAnlegen.h"

#include "Brovane/tresor/GeheimerText.h"

#include <QCheckBox>
#include <QFile>
#include <QFrame>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QProgressBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "Brovane/ansicht/Text.h"
#include "Brovane/tresor/PasswoerterModell.h"
#include "Brovane/tresor/PasswortFeld.h"
#include "Brovane/tresor/TresorFarbe.h"
#include "Brovane/tresor/TresorSchutzWahl.h"
#include "Brovane/tresor/TresorStaerke.h"
#include "VaultCore/PasswordStrength.h"

namespace {

// Canonically equivalent texts count as the same password.
bool gleich(const QString& a, const QString& b) {
    // For example, "ä" typed as one character and "ä" made of "a" and a combining diaeresis are
    // equal here, though their code units differ.
    return a.normalized(QString::NormalizationForm_C) == b.normalized(QString::NormalizationForm_C);
}

// The temporary GeheimerText lives until the call has returned, so its text may be read by bits
// but must not be kept.
double bits(const QString& pw) { return PasswordStrength::bits(GeheimerText(pw).text); }

QLabel* umbrochen(const QString& t, TresorStil::Art art) {
    QLabel* l = TresorStil::text(t, art);
    l->setWordWrap(true);
    return l;
}

}  // namespace

// The session is used by later updates and button clicks, so it must outlive this view.
TresorAnlegen::TresorAnlegen(PasswoerterModell& session, TresorUmgebung umgebung, QWidget* eltern)
    : QWidget(eltern), session_(session), umgebung_(TresorUmgebung::vervollstaendigt(std::move(umgebung))) {
    setObjectName("TresorAnlegen");
    using TresorStil::Art;
    // One switch for the four master password fields: the eye of one shows or masks them together.
    // It has to exist first, because the PasswortFeld constructor reads it.
    zeigen_ = new ZeigenSchalter(this);

    auto* links = new QWidget;
    // The 72 are the two side margins of 36 set below, so the content itself gets at most 440; the
    // right column does the same with 380.
    links->setMaximumWidth(440 + 72);
    auto* l = new QVBoxLayout(links);
    l->setContentsMargins(36, 36, 36, 36);
    l->setSpacing(14);
    auto* symbol = new QLabel;
    // The theme's "key.horizontal" is a coloured picture; the one-colour key takes the vault colour.
    symbol->setPixmap(getoentesSymbol("key.fill", 44, tresorFarbe()));
    l->addWidget(symbol);
    l->addWidget(TresorStil::text(QStringLiteral("Passwort-Tresor anlegen"), Art::titel));
    l->addWidget(umbrochen(QStringLiteral("Doppelt verschlüsselt (ChaCha20 und AES-256) im Tiloma-Ordner unter "
                                          "„Passwörter“. Dieselbe Datei öffnet Tiloma auf dem iPhone und KeePassXC."),
                           Art::neben));
    pw_ = new PasswortFeld(QStringLiteral("Master-Passwort"), zeigen_);
    pw2_ = new PasswortFeld(QStringLiteral("Master-Passwort wiederholen"), zeigen_);
    l->addWidget(pw_);
    l->addWidget(pw2_);
    staerke_ = new TresorStaerke;
    l->addWidget(staerke_);
    warnung_ = umbrochen(QString(), Art::rot);
    l->addWidget(warnung_);
    verschieden_ = TresorStil::text(QStringLiteral("Die Passwörter sind verschieden."), Art::rot);
    l->addWidget(verschieden_);

    optionen_ = new QToolButton;
    optionen_->setText(QStringLiteral("Optionen"));
    optionen_->setCheckable(true);
    optionen_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    optionen_->setArrowType(Qt::RightArrow);
    optionen_->setAutoRaise(true);
    l->addWidget(optionen_);
    optionenInhalt_ = new QWidget;
    auto* o = new QVBoxLayout(optionenInhalt_);
    o->setContentsMargins(0, 6, 0, 0);
    o->setSpacing(10);
    schutzWahl_ = new TresorSchutzWahl;
    o->addWidget(schutzWahl_);
    auto* linie = new QFrame;
    linie->setFrameShape(QFrame::HLine);
    linie->setFrameShadow(QFrame::Sunken);
    o->addWidget(linie);
    o->addWidget(TresorStil::text(QStringLiteral("Zweites Master-Passwort (geheim, freiwillig)"), Art::ueberschrift));
    o->addWidget(umbrochen(
        QStringLiteral("Mit dem ersten Passwort sieht man nur die allgemeinen Einträge, mit dem zweiten alles. Wer nur "
                       "das erste kennt, erkennt nicht, dass es einen geheimen Teil gibt. Einrichten lässt es sich "
                       "jetzt oder in den ersten 14 Tagen danach. Der geheime Teil hat immer beide Verschlüsselungen."),
        Art::kleinNeben));
    pwGeheim_ = new PasswortFeld(QStringLiteral("Zweites Master-Passwort"), zeigen_);
    pwGeheim2_ = new PasswortFeld(QStringLiteral("Zweites Master-Passwort wiederholen"), zeigen_);
    o->addWidget(pwGeheim_);
    o->addWidget(pwGeheim2_);
    staerkeGeheim_ = new TresorStaerke;
    o->addWidget(staerkeGeheim_);
    geheimGleich_ = TresorStil::text(QStringLiteral("Muss sich vom ersten unterscheiden."), Art::rot);
    geheimVerschieden_ = TresorStil::text(QStringLiteral("Die Passwörter sind verschieden."), Art::rot);
    o->addWidget(geheimGleich_);
    o->addWidget(geheimVerschieden_);
    optionenInhalt_->setVisible(false);
    l->addWidget(optionenInhalt_);

    // A check box does not wrap its text: the text stands beside it and toggles it when clicked.
    verstanden_ = new QCheckBox;
    verstanden_->setAccessibleName(
        QStringLiteral("Ich habe verstanden: Ohne Master-Passwort kann niemand den Tresor öffnen, auch Tiloma nicht."));
    verstandenText_ = umbrochen(verstanden_->accessibleName(), Art::normal);
    // The label has no click signal, so eventFilter watches it and passes a click on to the check
    // box.
    verstandenText_->installEventFilter(this);
    auto* verstandenZeile = new QHBoxLayout;
    verstandenZeile->addWidget(verstanden_, 0, Qt::AlignTop);
    verstandenZeile->addWidget(verstandenText_, 1);
    l->addLayout(verstandenZeile);
    auto* knoepfe = new QHBoxLayout;
    anlegen_ = new QPushButton(QStringLiteral("Tresor anlegen"));
    anlegen_->setDefault(true);
    anlegenImport_ = new QPushButton(QStringLiteral("Anlegen und importieren (XML/CSV)…"));
    anlegenImport_->setToolTip(QStringLiteral("Password Depot (XML oder CSV), Apple Passwörter, KeePassXC"));
    arbeitet_ = new QProgressBar;
    // A range from 0 to 0 makes the bar show activity without a value, until aktualisieren learns
    // of a measurable progress.
    arbeitet_->setRange(0, 0);
    arbeitet_->setMaximumWidth(60);
    arbeitet_->setMaximumHeight(6);
    arbeitet_->setTextVisible(false);
    knoepfe->addWidget(anlegen_);
    knoepfe->addWidget(anlegenImport_);
    knoepfe->addWidget(arbeitet_);
    knoepfe->addStretch(1);
    l->addLayout(knoepfe);
    meldung_ = umbrochen(QString(), Art::rot);
    l->addWidget(meldung_);
    l->addStretch(1);

    auto* rechts = new QWidget;
    rechts->setMaximumWidth(380 + 72);
    auto* r = new QVBoxLayout(rechts);
    r->setContentsMargins(36, 36, 36, 36);
    r->setSpacing(14);
    r->addWidget(TresorStil::text(QStringLiteral("Schon eine Datei?"), Art::titel2));
    r->addWidget(umbrochen(QStringLiteral("Eine KDBX-Datei (KeePassXC) oder eine Tresor.tmv übernehmen. Für Password "
                                          "Depot (XML oder CSV): links das Master-Passwort festlegen und „Anlegen und "
                                          "importieren“ wählen."),
                           Art::neben));
    auto* waehlen = new QPushButton(QStringLiteral("KDBX- oder .tmv-Datei wählen…"));
    r->addWidget(waehlen, 0, Qt::AlignLeft);
    importName_ = TresorStil::text(QString(), Art::klein);
    importName_->setFont(QFont(QStringLiteral("monospace"), importName_->font().pointSize()));
    r->addWidget(importName_);
    // A bare GeheimEingabe without an eye: it does not follow zeigen_ and stays masked.
    importPW_ = new GeheimEingabe;
    importPW_->setPlaceholderText(QStringLiteral("Master-Passwort der Datei"));
    r->addWidget(importPW_);
    uebernehmen_ = new QPushButton(QStringLiteral("Übernehmen"));
    r->addWidget(uebernehmen_, 0, Qt::AlignLeft);
    // A file whose key derivation runs long can be given up.
    abbrechen_ = new QPushButton(QStringLiteral("Abbrechen"));
    r->addWidget(abbrechen_, 0, Qt::AlignLeft);
    r->addStretch(1);

    // Both columns scroll when the window is lower than the open options.
    auto* flaeche = new QScrollArea;
    flaeche->setWidgetResizable(true);
    flaeche->setFrameShape(QFrame::NoFrame);
    auto* innen = new QWidget;
    flaeche->setWidget(innen);
    auto* aussen = new QVBoxLayout(this);
    aussen->setContentsMargins(0, 0, 0, 0);
    aussen->addWidget(flaeche);
    auto* zeile = new QHBoxLayout(innen);
    zeile->setContentsMargins(0, 0, 0, 0);
    zeile->addWidget(links);
    auto* teiler = new QFrame;
    teiler->setFrameShape(QFrame::VLine);
    teiler->setFrameShadow(QFrame::Sunken);
    zeile->addWidget(teiler);
    zeile->addWidget(rechts);
    // The stretch takes the spare width, so both columns stay at the left in a wide window.
    zeile->addStretch(1);

    for (PasswortFeld* f : {pw_, pw2_, pwGeheim_, pwGeheim2_})
        connect(f, &PasswortFeld::textGeaendert, this, &TresorAnlegen::aktualisieren);
    connect(importPW_, &QLineEdit::textChanged, this, &TresorAnlegen::aktualisieren);
    connect(verstanden_, &QCheckBox::toggled, this, &TresorAnlegen::aktualisieren);
    connect(optionen_, &QToolButton::toggled, this, [this](bool offen) {
        optionen_->setArrowType(offen ? Qt::DownArrow : Qt::RightArrow);
        // Closing the options only hides them. A second password typed there stays in its field
        // and still counts in geheimGueltig and anlegen.
        optionenInhalt_->setVisible(offen);
    });
    connect(anlegen_, &QPushButton::clicked, this, [this] { anlegen(false); });
    connect(anlegenImport_, &QPushButton::clicked, this, [this] { anlegen(true); });
    connect(waehlen, &QPushButton::clicked, this, &TresorAnlegen::dateiWaehlen);
    connect(uebernehmen_, &QPushButton::clicked, this, &TresorAnlegen::uebernehmen);
    // The session reports through these signals when work starts, ends, advances or leaves a
    // message. Without them the buttons and the bar would keep their old state until the next key
    // press.
    connect(&session_, &PasswoerterModell::busyChanged, this, &TresorAnlegen::aktualisieren);
    connect(&session_, &PasswoerterModell::messageChanged, this, &TresorAnlegen::aktualisieren);
    connect(&session_, &PasswoerterModell::ableitungChanged, this, &TresorAnlegen::aktualisieren);
    connect(abbrechen_, &QPushButton::clicked, &session_, &PasswoerterModell::ableitungAbbrechen);
    // The first run sets the starting state: without a chosen file, for instance, it hides the
    // import rows, which were built visible.
    aktualisieren();
}

// An empty second password is valid, since it is optional. A filled one must match its repetition,
// differ from the first password and reach 50 bits; two equal master passwords could not tell the
// general part from the secret one.
bool TresorAnlegen::geheimGueltig() const {
    const QString g = pwGeheim_->text();
    if (g.isEmpty()) return true;
    return gleich(g, pwGeheim2_->text()) && !gleich(g, pw_->text()) && bits(g) >= 50;
}

// Two empty fields also count as equal, so the comparison alone is not enough and the bound of 50
// bits has to stand beside it. A running session blocks as well, which keeps a second creation
// from starting meanwhile.
bool TresorAnlegen::kannAnlegen() const {
    return gleich(pw_->text(), pw2_->text()) && bits(pw_->text()) >= 50 && verstanden_->isChecked() &&
           !session_.busy() && geheimGueltig();
}

// Reads the fields but never writes to them, so it cannot trigger itself through textGeaendert. It
// may run at any time and as often as needed, because nothing depends on the previous run.
void TresorAnlegen::aktualisieren() {
    const QString p = pw_->text(), p2 = pw2_->text(), g = pwGeheim_->text(), g2 = pwGeheim2_->text();
    const double b = bits(p);
    staerke_->bitsSetzen(b);
    // Below 50 bits the text is red and creating is blocked; from 50 to below 64 it is orange and
    // creating stays possible. So 49.9 blocks, 55 merely warns, and 64 shows nothing. The 50 must
    // agree with the bound in kannAnlegen.
    if (!p.isEmpty() && b < 50) {
        warnung_->setText(QStringLiteral("Zu schwach. Nimm mindestens fünf zufällige Wörter oder 12 zufällige Zeichen."));
        TresorStil::anwenden(warnung_, TresorStil::Art::rot);
    } else if (!p.isEmpty() && b < 64) {
        warnung_->setText(QStringLiteral("Schwach. Ein längeres Passwort ist sicherer."));
        TresorStil::anwenden(warnung_, TresorStil::Art::orange);
    } else {
        warnung_->clear();
    }
    warnung_->setVisible(!warnung_->text().isEmpty());
    // Waits until the repetition has been started; otherwise the message would appear with the
    // first character of the password itself.
    verschieden_->setVisible(!p2.isEmpty() && !gleich(p, p2));
    staerkeGeheim_->setVisible(!g.isEmpty());
    staerkeGeheim_->bitsSetzen(bits(g));
    geheimGleich_->setVisible(!g.isEmpty() && gleich(g, p));
    geheimVerschieden_->setVisible(!g.isEmpty() && !g2.isEmpty() && !gleich(g, g2));
    const bool kann = kannAnlegen();
    anlegen_->setEnabled(kann);
    anlegenImport_->setEnabled(kann);
    arbeitet_->setVisible(session_.busy());
    // The progress is asked for only while the session is busy, so a value left from an earlier
    // run cannot bring back the bar or the cancel button.
    const std::optional<double> ableitung = session_.busy() ? session_.ableitung() : std::nullopt;
    if (ableitung) {
        arbeitet_->setRange(0, 1000);
        // The fraction becomes thousandths: 0.25 sets the bar to 250 of 1000.
        arbeitet_->setValue(static_cast<int>(*ableitung * 1000));
    } else {
        arbeitet_->setRange(0, 0);
    }
    // Cancelling is offered while a key derivation reports progress, not during other work of the
    // session.
    abbrechen_->setVisible(ableitung.has_value());
    meldung_->setText(session_.message().value_or(QString()));
    meldung_->setVisible(session_.message().has_value());
    // The three import rows hang on the data that was read, not on the file name, so a failed read
    // hides them.
    const bool datei = importData_.has_value();
    importName_->setVisible(datei);
    importPW_->setVisible(datei);
    uebernehmen_->setVisible(datei);
    uebernehmen_->setEnabled(!importPW_->text().isEmpty() && !session_.busy());
}

// Checks again itself rather than rely on the disabled buttons, so no caller can start with
// invalid fields or a busy session.
void TresorAnlegen::anlegen(bool importieren) {
    if (!kannAnlegen()) return;
    // Set before anlegen, so the wish is known when the creation runs. Passing false matters too:
    // it takes back a true from an earlier attempt.
    session_.setImportNachAnlegen(importieren);
    const QString g = pwGeheim_->text();
    // An empty field becomes nullopt, which means no second password, as opposed to a second
    // password that is empty.
    session_.anlegen(pw_->text(), schutzWahl_->schutz(), g.isEmpty() ? std::nullopt : std::optional<QString>(g));
}

// A cancelled dialog returns early and keeps the file chosen before.
void TresorAnlegen::dateiWaehlen() {
    const auto pfad = umgebung_.oeffnen(this);
    if (!pfad) return;
    QFile f(qt(pfad->string()));
    // A file that cannot be read hides the file rows again, without a message.
    if (f.open(QIODevice::ReadOnly) && f.size() <= static_cast<qint64>(VaultStore::maxFileSize))
        importData_ = f.readAll();
    else
        importData_.reset();
    // readAll reports no failure by its result and may return just the part read so far. The error
    // state shows this, and incomplete data is dropped.
    if (f.error() != QFileDevice::NoError) importData_.reset();
    importName_->setText(qt(pfad->filename().string()));
    aktualisieren();
}

void TresorAnlegen::uebernehmen() {
    // The same conditions that enable the button, plus the data itself, because the optional is
    // dereferenced on the next line.
    if (!importData_ || importPW_->text().isEmpty() || session_.busy()) return;
    session_.dateiUebernehmen(*importData_, importPW_->text());
}

bool TresorAnlegen::eventFilter(QObject* o, QEvent* e) {
    // The type has to be checked before the cast, since other events of the label arrive here as
    // well.
    if (o == verstandenText_ && e->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
        // toggle sends toggled, as a click on the box would, so aktualisieren enables or disables
        // the buttons.
        verstanden_->toggle();
        return true;
    }
    return QWidget::eventFilter(o, e);
}

void TresorAnlegen::hideEvent(QHideEvent* e) {
    // The typed passwords go with the view; minimising keeps them.
    if (!e->spontaneous())
        for (PasswortFeld* f : {pw_, pw2_, pwGeheim_, pwGeheim2_}) f->leeren();
    // The file in importData_ and the tick in verstanden_ are not reset: when the view is shown
    // again, the chosen file is still there and just its password has to be typed anew. Emptying
    // the fields also runs aktualisieren, which brings the buttons in line with the empty fields.
    if (!e->spontaneous()) importPW_->leeren();
    QWidget::hideEvent(e);
}
