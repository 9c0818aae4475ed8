/*
 * Lists the session's backups and hands the chosen one to the session, which does the restoring.
 * The sheet keeps little state of its own: nearly every signal of the session or the inputs leads
 * to aktualisieren, which derives visibility, message and progress afresh. Only a change of the
 * backups refills the list. laeuft_ separates this sheet's restore from other work that makes the
 * session busy.
 */
#include "Brovane/tresor/TresorSicherungen.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include "Brovane/ansicht/Anzeigetext.h"
#include "Brovane/ansicht/Symbole.h"
#include "Brovane/ansicht/Text.h"
#include "Brovane/tresor/PasswoerterModell.h"
#include "Brovane/tresor/PasswortFeld.h"
#include "Brovane/tresor/TresorFarbe.h"

TresorSicherungen::TresorSicherungen(PasswoerterModell& session, QWidget* eltern) : QDialog(eltern), session_(session) {
    using TresorStil::Art;
    setObjectName("TresorSicherungen");
    setWindowTitle(QStringLiteral("Sicherung wiederherstellen"));
    setFixedSize(520, 460);
    zeigen_ = new ZeigenSchalter(this);
    auto* spalte = new QVBoxLayout(this);
    spalte->setContentsMargins(24, 24, 24, 24);
    spalte->setSpacing(12);
    spalte->addWidget(TresorStil::text(QStringLiteral("Sicherung wiederherstellen"), Art::titel2));
    QLabel* text = TresorStil::text(QStringLiteral("Der jetzige Stand wird vorher selbst gesichert, es geht nichts "
                                                   "verloren. Jede Sicherung ist mit dem Master-Passwort verschlüsselt, "
                                                   "das damals galt."),
                                    Art::neben);
    text->setWordWrap(true);
    spalte->addWidget(text);
    liste_ = new QListWidget;
    liste_->setMinimumHeight(200);
    liste_->setSelectionMode(QAbstractItemView::SingleSelection);
    spalte->addWidget(liste_, 1);
    pw_ = new PasswortFeld(QStringLiteral("Master-Passwort der Sicherung"), zeigen_);
    spalte->addWidget(pw_);
    meldung_ = TresorStil::text(QString(), Art::rot);
    meldung_->setWordWrap(true);
    spalte->addWidget(meldung_);
    auto* knoepfe = new QHBoxLayout;
    arbeitet_ = new QProgressBar;
    arbeitet_->setRange(0, 1000);
    arbeitet_->setFixedWidth(200);
    arbeitet_->setMaximumHeight(6);
    arbeitet_->setTextVisible(false);
    arbeitet_->setVisible(false);
    knoepfe->addWidget(arbeitet_, 0, Qt::AlignVCenter);
    knoepfe->addStretch(1);
    abbrechen_ = new QPushButton(QStringLiteral("Abbrechen"));
    wiederherstellen_ = new QPushButton(QStringLiteral("Wiederherstellen"));
    wiederherstellen_->setDefault(true);
    knoepfe->addWidget(abbrechen_);
    knoepfe->addWidget(wiederherstellen_);
    spalte->addLayout(knoepfe);

    connect(abbrechen_, &QPushButton::clicked, this, &TresorSicherungen::abbrechen);
    connect(&session_, &PasswoerterModell::ableitungChanged, this, &TresorSicherungen::aktualisieren);
    connect(wiederherstellen_, &QPushButton::clicked, this, &TresorSicherungen::wiederherstellen);
    connect(liste_, &QListWidget::itemSelectionChanged, this, &TresorSicherungen::aktualisieren);
    connect(pw_, &PasswortFeld::textGeaendert, this, &TresorSicherungen::aktualisieren);
    connect(&session_, &PasswoerterModell::busyChanged, this, &TresorSicherungen::aktualisieren);
    connect(&session_, &PasswoerterModell::messageChanged, this, &TresorSicherungen::aktualisieren);
    connect(&session_, &PasswoerterModell::tresorChanged, this, &TresorSicherungen::aktualisieren);
    connect(&session_, &PasswoerterModell::standChanged, this, &TresorSicherungen::listeFuellen);
    listeFuellen();
}

// Rebuilds the list and selects the earlier backup again by its path, as clear deletes the items.
// If that backup is gone, nothing is selected and the restore button turns off.
void TresorSicherungen::listeFuellen() {
    const auto vorher = auswahl();
    liste_->clear();
    for (const PasswoerterModell::Sicherung& s : session_.sicherungen()) {
        const QString name = qt(s.url.filename().string());
        // The file name is the label only when the backup has no date.
        QString text = name;
        if (s.date) {
            const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(s.date->time_since_epoch()).count();
            text = datumZeitSekundenText(QDateTime::fromMSecsSinceEpoch(ms).toLocalTime());
        }
        // Looks in the file name, since the label may already have been replaced by the date.
        if (name.contains(QStringLiteral("vor-Wiederherstellung"))) text += QStringLiteral("   vor Wiederherstellung");
        auto* item = new QListWidgetItem(TresorStil::symbol("clock.arrow.circlepath"), text, liste_);
        // The full path is kept beside the label, because auswahl must return the file and a date
        // does not identify it.
        item->setData(Qt::UserRole, qt(s.url.string()));
        if (vorher && *vorher == s.url) item->setSelected(true);
    }
    aktualisieren();
}

std::optional<std::filesystem::path> TresorSicherungen::auswahl() const {
    const auto gewaehlt = liste_->selectedItems();
    if (gewaehlt.isEmpty()) return std::nullopt;
    return std::filesystem::path(utf8(gewaehlt.first()->data(Qt::UserRole).toString()));
}

// Works out the whole state from the session and inputs, so it may run at any time and in any
// order of signals. The button needs a selection, an idle session and, while the vault is locked,
// a password.
void TresorSicherungen::aktualisieren() {
    const bool offen = session_.vault() != nullptr;
    pw_->setVisible(!offen);
    meldung_->setText(session_.message().value_or(QString()));
    meldung_->setVisible(session_.message().has_value());
    bool aus = !auswahl() || session_.busy();
    if (!offen && pw_->text().isEmpty()) aus = true;
    wiederherstellen_->setEnabled(!aus);
    // The bar shows only for this sheet's own restore and only while the session reports progress;
    // 0.42 sets it to 420 of 1000. Other work in the session still disables the button.
    const std::optional<double> stand = laeuft_ && session_.busy() ? session_.ableitung() : std::nullopt;
    arbeitet_->setVisible(stand.has_value());
    if (stand) arbeitet_->setValue(static_cast<int>(*stand * 1000));
}

void TresorSicherungen::abbrechen() {
    // Once the backup has replaced the file the restore runs to its end and the sheet stays.
    if (laeuft_ && session_.busy() && !session_.ableitungAbbrechen()) return;
    reject();
}

void TresorSicherungen::wiederherstellen() {
    const auto url = auswahl();
    if (!url) return;
    std::optional<QString> pw;
    // An open vault passes no password at all, which differs from passing an empty one.
    if (!session_.vault()) pw = pw_->text();
    // The sheet can be destroyed before the session answers; the guarded pointer then turns the
    // callback into a no-op.
    QPointer<TresorSicherungen> selbst(this);
    // Set before the call, because signals sent during it reach aktualisieren, which reads the
    // flag to show the bar.
    laeuft_ = true;
    session_.sicherungWiederherstellen(*url, pw, [selbst](bool ok) {
        if (!selbst) return;
        selbst->laeuft_ = false;
        // Runs after the flag is cleared so that the bar disappears. After a failure the sheet
        // stays open for another attempt.
        selbst->aktualisieren();
        if (ok) selbst->accept();
    });
}

void TresorSicherungen::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // The message belongs to the session and may stem from an earlier action, so opening the sheet
    // clears it. Spontaneous events, such as returning from minimised, keep the message the user
    // was reading.
    if (!e->spontaneous()) session_.setMessage(std::nullopt);
}
