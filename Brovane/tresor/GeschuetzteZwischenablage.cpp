/*
 * Puts a secret on the clipboard and later takes away just that secret. setzen keeps a hash of the
 * text, and haeltUnsere compares the current clipboard text with it. When the change signal
 * reports something else, geaendert forgets the hash, and both clearing methods ask haeltUnsere
 * before they touch the clipboard.
 */
#include "Brovane/tresor/GeschuetzteZwischenablage.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QGuiApplication>
#include <QMimeData>

namespace {

QByteArray summe(const QString& text) { return QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256); }

}  // namespace

GeschuetzteZwischenablage::GeschuetzteZwischenablage(QClipboard* ablage, QObject* eltern)
    : QObject(eltern), ablage_(ablage ? ablage : QGuiApplication::clipboard()) {
    connect(ablage_, &QClipboard::dataChanged, this, &GeschuetzteZwischenablage::geaendert);
    if (auto* app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &GeschuetzteZwischenablage::leerenWennUnsere);
}

GeschuetzteZwischenablage& GeschuetzteZwischenablage::anwendung() {
    static auto* einzige = new GeschuetzteZwischenablage(nullptr, QCoreApplication::instance());
    return *einzige;
}

std::uint64_t GeschuetzteZwischenablage::setzen(const QString& text) {
    auto* daten = new QMimeData;
    daten->setText(text);
    daten->setData(hinweisTyp, QByteArray("secret"));
    // Set before setMimeData: the change signal can arrive during that call, and without the new
    // hash geaendert would count our own text as foreign.
    unsereSumme_ = summe(text);
    ablage_->setMimeData(daten, QClipboard::Clipboard);
    return ++aenderungen_;
}

bool GeschuetzteZwischenablage::haeltUnsere() const {
    if (!unsereSumme_) return false;
    const QMimeData* daten = ablage_->mimeData(QClipboard::Clipboard);
    return daten && daten->hasText() && summe(daten->text()) == *unsereSumme_;
}

void GeschuetzteZwischenablage::geaendert() {
    // Our own copy announces itself too; only a foreign value counts.
    if (!haeltUnsere()) {
        ++aenderungen_;
        unsereSumme_.reset();
    }
}

void GeschuetzteZwischenablage::leerenWennUnveraendert(std::uint64_t stand) {
    // Two copies in a row give counts 1 and 2; a clear asked for with 1 then leaves the second
    // copy alone.
    if (stand == aenderungen_ && haeltUnsere()) {
        ablage_->clear(QClipboard::Clipboard);
        unsereSumme_.reset();
    }
}

void GeschuetzteZwischenablage::leerenWennUnsere() {
    if (haeltUnsere()) {
        ablage_->clear(QClipboard::Clipboard);
        unsereSumme_.reset();
    }
}
