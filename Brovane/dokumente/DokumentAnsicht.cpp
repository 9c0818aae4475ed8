/*
 * Shows one file in a pane whose single child widget is rebuilt from two values, zustand_ and
 * details_. laden looks for the file and its placeholder and picks the state; zustandSetzen stores
 * it and has zeigen swap the content. While only the placeholder exists, takt_ looks again at each
 * tick until the file is there or the tries run out. In the ready state zeigen builds the details
 * panel or lets betrachterBauen choose a viewer. A change of file first offers the new path to the
 * current viewer and starts over only if that is refused.
 */
#include "Brovane/dokumente/DokumentAnsicht.h"

#include <QAction>
#include <QActionGroup>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

#include "Brovane/ansicht/AnsichtLeiste.h"
#include "Brovane/ansicht/KeinInhalt.h"
#include "Brovane/ansicht/Symbole.h"
#include "Brovane/ansicht/Text.h"
#include "Brovane/dokumente/BildBetrachter.h"
#include "Brovane/dokumente/Dateiaktionen.h"
#include "Brovane/dokumente/DokumentDetails.h"
#include "Brovane/dokumente/DokumentVorschau.h"
#include "Brovane/dokumente/PdfBetrachter.h"
#include "core/dokumente/Dateiart.h"

namespace fs = std::filesystem;

DokumentAnsicht::DokumentAnsicht(fs::path url, QWidget* eltern) : DokumentAnsicht(std::move(url), Umgebung{}, eltern) {}

DokumentAnsicht::DokumentAnsicht(fs::path url, Umgebung umgebung, QWidget* eltern)
    : QWidget(eltern), url_(std::move(url)), umgebung_(std::move(umgebung)) {
    setObjectName("DokumentAnsicht");
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    takt_ = new QTimer(this);
    takt_->setInterval(umgebung_.takt);
    // With the defaults, 500 ms and 120 tries, a file that does not arrive is reported missing
    // about 60 seconds after the wait began. The error_code overload keeps exists from throwing;
    // an error counts as not there yet.
    connect(takt_, &QTimer::timeout, this, [this] {
        std::error_code ec;
        if (fs::exists(url_, ec)) {
            takt_->stop();
            zustandSetzen(Zustand::bereit);
        } else if (++versuche_ >= umgebung_.versuche) {
            takt_->stop();
            zustandSetzen(Zustand::fehlt);
        }
    });
    auto* gruppe = new QActionGroup(this);
    ansichtKnopf_ = new QAction(Symbole::icon("doc.text"), QStringLiteral("Ansicht"), this);
    ansichtKnopf_->setObjectName("Ansicht");
    detailsKnopf_ = new QAction(Symbole::icon("info.circle"), QStringLiteral("Details"), this);
    detailsKnopf_->setObjectName("Details");
    for (QAction* a : {ansichtKnopf_, detailsKnopf_}) {
        // The checked button stands for the filled symbol.
        a->setCheckable(true);
        gruppe->addAction(a);
        Leiste::hinzufuegen(this, a, Leiste::Platz::standard);
    }
    ansichtKnopf_->setChecked(true);
    // triggered fires on a user's click but not on setChecked, so detailsSetzen can set the
    // buttons without calling itself again.
    connect(ansichtKnopf_, &QAction::triggered, this, [this] { detailsSetzen(false); });
    connect(detailsKnopf_, &QAction::triggered, this, [this] { detailsSetzen(true); });
    Leiste::titelSetzen(this, qt(url_.stem().string()));
    // The state is still `pruefen`, so this puts in an empty widget; inhalt_ is non-null from here
    // on.
    zeigen();
    // The check comes right after creation, on the GUI thread; a present file shows without a wait.
    QTimer::singleShot(0, this, &DokumentAnsicht::laden);
}

fs::path DokumentAnsicht::platzhalter(const fs::path& url) {
    // "Bericht.pdf" gives ".Bericht.pdf.icloud" in the same folder.
    return url.parent_path() / ("." + url.filename().string() + ".icloud");
}

DokumentAnsicht::Betrachter DokumentAnsicht::betrachterFuer(const fs::path& url) {
    switch (Dateiart::ausURL(url)) {
        case Dateiart::markdown: {
            // Large Markdown goes to the preview like large text: the note view parses on the GUI thread.
            std::error_code ec;
            const auto n = fs::file_size(url, ec);
            // A file of exactly 5,000,000 bytes still gets the note view, one byte more the
            // preview. If the size can't be read, the note view is chosen.
            return !ec && n > maxTextBytes ? Betrachter::vorschau : Betrachter::notizMarkdown;
        }
        case Dateiart::csv: return Betrachter::csv;
        case Dateiart::bild: return Betrachter::bild;
        case Dateiart::pdf: return Betrachter::pdf;
        case Dateiart::text: {
            std::error_code ec;
            const auto n = fs::file_size(url, ec);
            return !ec && n > maxTextBytes ? Betrachter::vorschau : Betrachter::notizText;
        }
        case Dateiart::epub:
        case Dateiart::andere: break;
    }
    return Betrachter::vorschau;
}

void DokumentAnsicht::urlSetzen(fs::path url) {
    if (url == url_) return;
    url_ = std::move(url);
    // Polling for the previous file must end here, since the timer's handler reads url_ and would
    // go on with the new path.
    takt_->stop();
    Leiste::titelSetzen(this, qt(url_.stem().string()));
    std::error_code ec;
    // The hand-over needs a shown viewer, so it is left out in the details and in the other
    // states. The kind passed is that of the new file and is not compared with the current
    // viewer's, so `weiter` must return false when `inhalt_` does not fit. On success widget and
    // state stay, and zustandChanged is not emitted.
    if (!details_ && zustand_ == Zustand::bereit && umgebung_.weiter && fs::exists(url_, ec) &&
        umgebung_.weiter(inhalt_, url_, betrachterFuer(url_)))
        return;
    // Cleared before laden, because zeigen reads it to choose between details and viewer.
    details_ = false;
    ansichtKnopf_->setChecked(true);
    laden();
}

void DokumentAnsicht::detailsSetzen(bool an) {
    // The buttons are set even when the mode stays the same, so they match details_ after every
    // call.
    ansichtKnopf_->setChecked(!an);
    detailsKnopf_->setChecked(an);
    if (an == details_) return;
    details_ = an;
    // While the file is loading or missing this rebuilds the same view; the chosen mode takes
    // effect once the state is `bereit`.
    zeigen();
}

void DokumentAnsicht::laden() {
    std::error_code ec;
    if (fs::exists(url_, ec)) {
        zustandSetzen(Zustand::bereit);
        return;
    }
    if (fs::exists(platzhalter(url_), ec)) {
        // No sync service is asked here: the file arrives when its service brings it.
        versuche_ = 0;
        zustandSetzen(Zustand::laedt);
        takt_->start();
        return;
    }
    zustandSetzen(Zustand::fehlt);
}

void DokumentAnsicht::zustandSetzen(Zustand z) {
    // The same state for another file shows that file.
    const bool anders = z != zustand_;
    zustand_ = z;
    // zeigen reads zustand_, so the state is stored first. The signal follows the swap, so a
    // receiver already finds the new widget in inhalt().
    zeigen();
    if (anders) emit zustandChanged();
}

QWidget* DokumentAnsicht::betrachterBauen() {
    const Betrachter art = betrachterFuer(url_);
    switch (art) {
        case Betrachter::bild: return new BildBetrachter(url_);
        case Betrachter::pdf: return new PdfBetrachter(url_);
        case Betrachter::vorschau: {
            auto* v = new DokumentVorschau(url_);
            Dateiaktionen::hinzufuegen(v, url_);
            return v;
        }
        case Betrachter::notizMarkdown:
        case Betrachter::notizText:
        case Betrachter::csv: break;
    }
    if (umgebung_.fremde)
        if (QWidget* w = umgebung_.fremde(url_, art)) return w;
    return new KeinInhalt(art == Betrachter::csv ? QStringLiteral("Tabelle") : QStringLiteral("Notiz"), "doc.text",
                          QStringLiteral("Dieser Betrachter ist noch nicht da."));
}

void DokumentAnsicht::zeigen() {
    QWidget* neu = nullptr;
    switch (zustand_) {
        case Zustand::pruefen: neu = new QWidget; break;
        case Zustand::laedt: {
            neu = new QWidget;
            neu->setObjectName("Laedt");
            auto* l = new QVBoxLayout(neu);
            auto* balken = new QProgressBar(neu);
            // A range of 0 to 0 makes the bar a busy indicator without a percentage.
            balken->setRange(0, 0);
            balken->setTextVisible(false);
            balken->setMaximumWidth(220);
            auto* text = new QLabel(QStringLiteral("Wird aus iCloud geladen …"), neu);
            text->setTextFormat(Qt::PlainText);
            l->addStretch();
            l->addWidget(balken, 0, Qt::AlignCenter);
            l->addWidget(text, 0, Qt::AlignCenter);
            l->addStretch();
            break;
        }
        case Zustand::fehlt:
            neu = new KeinInhalt(QStringLiteral("Datei nicht gefunden"), "questionmark.folder",
                                 QStringLiteral("„") + qt(url_.filename().string()) +
                                     QStringLiteral("“ liegt nicht mehr im Ordner. „Neu einlesen“ in Einstellungen › "
                                                    "Dokumente liest die Ordner neu."));
            neu->setObjectName("DateiFehlt");
            break;
        case Zustand::bereit: neu = details_ ? new DokumentDetails(url_) : betrachterBauen(); break;
    }
    if (inhalt_) {
        // deleteLater waits for the event loop, so code of the old content that is still running
        // can finish. Hiding it at once takes it out of the layout's space until then.
        inhalt_->hide();
        inhalt_->deleteLater();
    }
    inhalt_ = neu;
    inhalt_->setParent(this);
    layout()->addWidget(inhalt_);
    inhalt_->show();
    Leiste::geaendert(this);
}
