/*
 * Fills a column of labels from the file system and the MIME database, with a button that hands
 * the current path to Dateiaktionen. The constructor builds the widgets once, and zeigen writes
 * the facts of url_ into them, at the end of construction and after urlSetzen took a different
 * path. The labels hold the shown state: name and art read their text back instead of keeping
 * copies.
 */
#include "Brovane/dokumente/DokumentVorschau.h"

#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QMimeDatabase>
#include <QPushButton>
#include <QVBoxLayout>

#include "Brovane/ansicht/Anzeigetext.h"
#include "Brovane/ansicht/Symbole.h"
#include "Brovane/ansicht/Text.h"
#include "Brovane/dokumente/Dateiaktionen.h"
#include "Brovane/dokumente/DokumentDetails.h"

namespace {

QLabel* textLabel(QWidget* eltern, const char* name) {
    auto* l = new QLabel(eltern);
    l->setObjectName(name);
    // Plain text keeps a file name such as "<b>x</b>.md" from being rendered as markup.
    l->setTextFormat(Qt::PlainText);
    l->setAlignment(Qt::AlignCenter);
    l->setWordWrap(true);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

}  // namespace

DokumentVorschau::DokumentVorschau(std::filesystem::path url, QWidget* eltern) : QWidget(eltern), url_(std::move(url)) {
    setObjectName("DokumentVorschau");
    auto* lay = new QVBoxLayout(this);
    lay->addStretch(2);
    symbol_ = new QLabel(this);
    symbol_->setAlignment(Qt::AlignCenter);
    lay->addWidget(symbol_);
    name_ = textLabel(this, "Name");
    QFont f = name_->font();
    f.setPointSizeF(f.pointSizeF() * 1.5);
    f.setBold(true);
    name_->setFont(f);
    lay->addWidget(name_);
    art_ = textLabel(this, "Art");
    lay->addWidget(art_);
    fakten_ = textLabel(this, "Fakten");
    fakten_->setForegroundRole(QPalette::PlaceholderText);
    lay->addWidget(fakten_);
    auto* oeffnen = new QPushButton(Symbole::icon("arrow.up.forward.app"), QStringLiteral("Mit Standardprogramm öffnen"), this);
    oeffnen->setObjectName("Oeffnen");
    connect(oeffnen, &QPushButton::clicked, this, [this] { Dateiaktionen::oeffnen(this, url_); });
    lay->addSpacing(12);
    lay->addWidget(oeffnen, 0, Qt::AlignCenter);
    lay->addStretch(3);
    zeigen();
}

void DokumentVorschau::urlSetzen(std::filesystem::path url) {
    // Paths are compared as written, so setting the same path again does not reread a file that
    // changed on disk.
    if (url == url_) return;
    url_ = std::move(url);
    zeigen();
}

QString DokumentVorschau::name() const { return name_->text(); }
QString DokumentVorschau::art() const { return art_->text(); }

void DokumentVorschau::zeigen() {
    const QFileInfo info(qt(url_.string()));
    const QMimeType typ = QMimeDatabase().mimeTypeForFile(info);
    QIcon icon = QIcon::fromTheme(typ.iconName());
    // Falls back from the exact type's theme icon to the generic one, then to the program's own
    // symbol, since a theme may lack either.
    if (icon.isNull()) icon = QIcon::fromTheme(typ.genericIconName());
    if (icon.isNull()) icon = Symbole::icon("doc");
    symbol_->setPixmap(icon.pixmap(128, 128));
    name_->setText(info.fileName());
    art_->setText(typ.comment().isEmpty() ? info.suffix() : typ.comment());
    QStringList zeilen;
    if (info.exists()) {
        zeilen << DokumentDetails::groesseText(static_cast<std::uint64_t>(info.size()));
        zeilen << QStringLiteral("Geändert: ") + datumZeitText(info.lastModified());
        // Some file systems record no creation time, and then this line is left out.
        if (info.birthTime().isValid()) zeilen << QStringLiteral("Angelegt: ") + datumZeitText(info.birthTime());
    }
    fakten_->setText(zeilen.join(QLatin1Char('\n')));
}
