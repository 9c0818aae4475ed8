/*
 * Builds two window-modal dialogs around pending name requests in the documents model: one asks
 * for a name to create a file or folder or to rename an entry, the other first asks in which
 * linked folder a new file goes. The folder dialog runs no file operation itself; it closes and
 * sets a new-file request in the model. The name dialog works on its own copy of a request and
 * passes the typed name to the model. Success and cancelling both clear the model's request, and
 * the resulting change signal closes the dialog. A failure leaves the request in place and shows
 * the message under the field, so the name can be corrected.
 */
#include "Brovane/dokumente/NamensAbfrageSeite.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "Brovane/ansicht/Text.h"
#include "Brovane/dokumente/DokumenteModell.h"
#include "core/dokumente/Dateiart.h"

namespace fs = std::filesystem;

namespace {

// A path ending in a separator has an empty filename, so the parent supplies it: "/a/b/" and
// "/a/b" both give "b". The root alone gives an empty string.
QString letzter(const fs::path& p) {
    const fs::path n = p.filename().empty() ? p.parent_path().filename() : p.filename();
    return qt(n.string());
}

// An empty string counts as blank, because the loop then finds nothing to object to.
bool leer(const QString& s) {
    // Blanks of every kind and tabs, not line breaks.
    for (QChar c : s)
        if (!(c.isSpace() && c != QLatin1Char('\n') && c != QLatin1Char('\r'))) return false;
    return true;
}

}  // namespace

// Creating starts with an empty field. For renaming, a Markdown file is offered without its
// extension ("Einkauf.md" becomes "Einkauf"), other files with it. The folder test comes first so
// that a folder named like a Markdown file keeps its full name; the error code keeps a failed
// lookup from throwing.
QString NamensAbfrageSeite::vorschlag(const Namensabfrage& a) {
    if (a.fall != Namensabfrage::Fall::umbenennen) return {};
    std::error_code ec;
    const bool ordner = fs::is_directory(a.url, ec);
    if (!ordner && Dateiart::ausURL(a.url) == Dateiart::markdown) return qt(a.url.stem().string());
    return letzter(a.url);
}

// The meaning of the request's path depends on the case: when renaming it is the entry itself, so
// its parent is named too; when creating it is the folder that receives the new entry.
QString NamensAbfrageSeite::beschreibung(const Namensabfrage& a) {
    if (a.fall == Namensabfrage::Fall::umbenennen)
        return QStringLiteral("„") + letzter(a.url) + QStringLiteral("“ in „") + letzter(a.url.parent_path()) +
               QStringLiteral("“");
    return QStringLiteral("wird in „") + letzter(a.url) + QStringLiteral("“ angelegt");
}

// The model is held by reference and must outlive the dialog; request and callback are the
// dialog's own.
NamensAbfrageSeite::NamensAbfrageSeite(DokumenteModell& dok, Namensabfrage abfrage, Fertig fertig, QWidget* eltern)
    : QDialog(eltern), dok_(dok), abfrage_(std::move(abfrage)), fertig_(std::move(fertig)) {
    setObjectName("NamensAbfrageSeite");
    setWindowModality(Qt::WindowModal);
    setMinimumWidth(420);
    const bool umbenennen = abfrage_.fall == Namensabfrage::Fall::umbenennen;
    const QString titel = umbenennen                                            ? QStringLiteral("Umbenennen")
                          : abfrage_.fall == Namensabfrage::Fall::neuerOrdner ? QStringLiteral("Neuer Ordner")
                                                                                : QStringLiteral("Neue Datei");
    setWindowTitle(titel);
    auto* lay = new QVBoxLayout(this);
    kopf_ = new QLabel(titel, this);
    kopf_->setObjectName("Kopf");
    QFont f = kopf_->font();
    f.setBold(true);
    kopf_->setFont(f);
    lay->addWidget(kopf_);
    feld_ = new QLineEdit(this);
    feld_->setObjectName("Name");
    feld_->setPlaceholderText(QStringLiteral("Name"));
    feld_->setText(vorschlag(abfrage_));
    lay->addWidget(feld_);
    meldung_ = new QLabel(this);
    meldung_->setObjectName("Meldung");
    meldung_->setTextFormat(Qt::PlainText);
    meldung_->setWordWrap(true);
    QPalette rot = meldung_->palette();
    rot.setColor(QPalette::WindowText, QColor(0xC6, 0x28, 0x28));
    meldung_->setPalette(rot);
    QFont klein = meldung_->font();
    klein.setPointSizeF(klein.pointSizeF() * 0.9);
    meldung_->setFont(klein);
    meldung_->hide();
    lay->addWidget(meldung_);
    fuss_ = new QLabel(beschreibung(abfrage_) + QStringLiteral(". Es wird nie eine vorhandene Datei überschrieben oder gelöscht."),
                       this);
    fuss_->setObjectName("Fuss");
    // File and folder names are part of this text; plain format keeps a name that looks like
    // markup from being rendered as such.
    fuss_->setTextFormat(Qt::PlainText);
    fuss_->setWordWrap(true);
    fuss_->setForegroundRole(QPalette::PlaceholderText);
    fuss_->setFont(klein);
    lay->addWidget(fuss_);
    auto* knoepfe = new QHBoxLayout;
    auto* abbrechen = new QPushButton(QStringLiteral("Abbrechen"), this);
    abbrechen->setObjectName("Abbrechen");
    abbrechen->setAutoDefault(false);
    ok_ = new QPushButton(umbenennen ? QStringLiteral("Umbenennen") : QStringLiteral("Anlegen"), this);
    ok_->setObjectName("OK");
    ok_->setDefault(true);
    knoepfe->addWidget(abbrechen);
    knoepfe->addStretch();
    knoepfe->addWidget(ok_);
    lay->addLayout(knoepfe);

    // Called once by hand, since the suggestion was set before the signal is connected; without
    // that call, OK would start enabled on an empty field.
    auto sperren = [this] { ok_->setEnabled(!leer(feld_->text())); };
    sperren();
    connect(feld_, &QLineEdit::textChanged, this, sperren);
    // Return in the field runs the request also with a blank name: the model then says why not.
    connect(feld_, &QLineEdit::returnPressed, this, &NamensAbfrageSeite::ausfuehren);
    connect(ok_, &QPushButton::clicked, this, &NamensAbfrageSeite::ausfuehren);
    connect(abbrechen, &QPushButton::clicked, this, &NamensAbfrageSeite::reject);
    // The sheet lives as long as the request.
    connect(&dok_, &DokumenteModell::abfrageChanged, this, [this] {
        // A different request closes the dialog just as a cleared one does. Deletion is deferred
        // because the signal can arrive while one of the dialog's own methods is still running.
        if (dok_.abfrage() != abfrage_) {
            hide();
            deleteLater();
        }
    });
    feld_->setFocus();
    feld_->selectAll();
    adjustSize();
}

QString NamensAbfrageSeite::kopf() const { return kopf_->text(); }
QString NamensAbfrageSeite::fuss() const { return fuss_->text(); }
// Asks for the explicit hidden flag rather than visibility, so a message is also reported while
// the dialog itself is not on screen.
QString NamensAbfrageSeite::meldung() const { return meldung_->isHidden() ? QString() : meldung_->text(); }

// Does not call the base class: clearing the request is what closes the dialog, through the
// handler connected in the constructor. Escape ends up here as well.
void NamensAbfrageSeite::reject() { dok_.abfrageSetzen(std::nullopt); }

// Local copies of request and callback serve the steps after the request is cleared, when the
// dialog may already be hidden and due for deletion. The callback therefore comes last.
void NamensAbfrageSeite::ausfuehren() {
    meldung_->hide();
    const std::string name = utf8(feld_->text());
    const Namensabfrage a = abfrage_;
    Fertig fertig = fertig_;
    // Takes the error over from the model: it is shown here and then cleared there, so it does not
    // linger after being reported.
    auto fehlgeschlagen = [this] {
        const auto f = dok_.fehler();
        if (f) {
            meldung_->setText(qt(*f));
            meldung_->show();
            adjustSize();
        }
        dok_.fehlerSetzen(std::nullopt);
    };
    switch (a.fall) {
        case Namensabfrage::Fall::neueDatei:
            if (const auto neu = dok_.neueDatei(a.url, name)) {
                dok_.abfrageSetzen(std::nullopt);
                // No old path exists for a new file; renaming passes the previous path as second
                // argument. A new folder does not trigger the callback.
                if (fertig) fertig(*neu, std::nullopt);
            } else {
                fehlgeschlagen();
            }
            break;
        case Namensabfrage::Fall::neuerOrdner:
            if (dok_.neuerOrdner(a.url, name))
                dok_.abfrageSetzen(std::nullopt);
            else
                fehlgeschlagen();
            break;
        case Namensabfrage::Fall::umbenennen: {
            const Umbenennen::Ergebnis e = dok_.umbenennen(a.url, name);
            if (const auto* neu = std::get_if<fs::path>(&e)) {
                const fs::path n = *neu;
                dok_.abfrageSetzen(std::nullopt);
                if (fertig) fertig(n, a.url);
            } else {
                // Renaming returns its error in the result itself, so the model's stored error is
                // not consulted here.
                meldung_->setText(qt(std::get<Umbenennen::Fehler>(e).meldung()));
                meldung_->show();
                adjustSize();
            }
            break;
        }
    }
}

DokumenteDialoge::DokumenteDialoge(DokumenteModell& dok, std::function<void()> verknuepfen, QWidget* eltern)
    : QDialog(eltern) {
    setObjectName("DokumenteDialoge");
    setWindowModality(Qt::WindowModal);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Wo soll die neue Datei angelegt werden?"));
    setMinimumWidth(380);
    auto* lay = new QVBoxLayout(this);
    auto* titel = new QLabel(windowTitle(), this);
    titel->setObjectName("Titel");
    QFont f = titel->font();
    f.setBold(true);
    titel->setFont(f);
    titel->setWordWrap(true);
    lay->addWidget(titel);
    auto* text = new QLabel(QStringLiteral("Die Verzeichnisse stehen in Einstellungen › Dokumente."), this);
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    lay->addWidget(text);
    for (const Verknuepfung& v : dok.verknuepfungen()) {
        const auto ordner = dok.url(v);
        // A link that yields no path gets no button.
        if (!ordner) continue;
        QString name = qt(v.name);
        // Taken literally: an "&" is no shortcut mark.
        auto* k = new QPushButton(name.replace(QLatin1Char('&'), QStringLiteral("&&")), this);
        k->setObjectName("Ordner");
        k->setAutoDefault(false);
        const fs::path ziel = *ordner;
        connect(k, &QPushButton::clicked, this, [this, &dok, ziel] {
            // Closing comes before the request is set. Delete-on-close destroys the dialog later
            // from the event loop, so the captured values remain usable in the next line; the
            // model is captured by reference and must outlive the dialog.
            accept();
            dok.abfrageSetzen(Namensabfrage{Namensabfrage::Fall::neueDatei, ziel});
        });
        lay->addWidget(k);
    }
    auto* anderer = new QPushButton(QStringLiteral("Anderen Ordner verknüpfen…"), this);
    anderer->setObjectName("AndererOrdner");
    anderer->setAutoDefault(false);
    connect(anderer, &QPushButton::clicked, this, [this, verknuepfen] {
        accept();
        if (verknuepfen) verknuepfen();
    });
    lay->addWidget(anderer);
    auto* abbrechen = new QPushButton(QStringLiteral("Abbrechen"), this);
    abbrechen->setObjectName("Abbrechen");
    connect(abbrechen, &QPushButton::clicked, this, &QDialog::reject);
    lay->addWidget(abbrechen);
}

// Returns the folder choices without the cancel button, undoing the doubled ampersands: a folder
// "A&B" has the button text "A&&B" and is listed as "A&B" again.
QStringList DokumenteDialoge::knoepfe() const {
    QStringList l;
    for (QPushButton* k : findChildren<QPushButton*>())
        if (k->objectName() == QLatin1String("Ordner") || k->objectName() == QLatin1String("AndererOrdner"))
            l << k->text().replace(QStringLiteral("&&"), QStringLiteral("&"));
    return l;
}
