/*
 * Shows one PDF by loading it into a document object and handing that to the view; the constructor
 * and urlSetzen both go through laden, which remembers the path of the last successful load.
 */
#include "Brovane/dokumente/PdfBetrachter.h"

#include <QPdfDocument>
#include <QPdfView>
#include <QVBoxLayout>

#include "Brovane/ansicht/AnsichtLeiste.h"
#include "Brovane/ansicht/Text.h"
#include "Brovane/dokumente/Dateiaktionen.h"

PdfBetrachter::PdfBetrachter(std::filesystem::path url, QWidget* eltern) : QWidget(eltern), url_(std::move(url)) {
    setObjectName("PdfBetrachter");
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    dokument_ = new QPdfDocument(this);
    ansicht_ = new QPdfView(this);
    ansicht_->setObjectName("PdfAnsicht");
    ansicht_->setPageMode(QPdfView::PageMode::MultiPage);
    ansicht_->setZoomMode(QPdfView::ZoomMode::FitToWidth);
    ansicht_->setPageSpacing(12);
    lay->addWidget(ansicht_);
    Dateiaktionen::hinzufuegen(this, url_);
    Leiste::titelSetzen(this, qt(url_.stem().string()));
    laden();
}

void PdfBetrachter::urlSetzen(std::filesystem::path url) {
    url_ = std::move(url);
    laden();
}

// The page count is asked for only in the Ready state, so a failed load gives 0.
int PdfBetrachter::seiten() const { return dokument_->status() == QPdfDocument::Status::Ready ? dokument_->pageCount() : 0; }

void PdfBetrachter::laden() {
    if (!geladen_.empty() && geladen_ == url_ && dokument_->status() == QPdfDocument::Status::Ready) return;
    // The view lets go of the document before it is closed and loaded again, and gets it back only
    // after the load succeeded.
    ansicht_->setDocument(nullptr);
    dokument_->close();
    // A document that does not read leaves the view without one; the next update tries again.
    if (dokument_->load(qt(url_.string())) == QPdfDocument::Error::None) {
        geladen_ = url_;
        ansicht_->setDocument(dokument_);
    } else {
        geladen_.clear();
    }
}
