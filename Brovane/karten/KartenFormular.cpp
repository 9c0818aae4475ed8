/*
 * Edits one card in a form and turns the input back into a card. The constructor builds the
 * fields, lets laden() fill them from the stored card, takes a snapshot of the result and then
 * connects the signals, which lead to anzeigen() for visibility and the save button. Colour, kind
 * of code and format live in farbe_, qr_ and format_Code_ rather than in the controls, so
 * eintrag() reads those three together with the input fields. speichern() hands that card to the
 * callback given by the owner, and the colour swatches share farbe_ by reference.
 */
#include "Brovane/karten/KartenFormular.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "Brovane/ansicht/Eingabetaste.h"
#include "Brovane/ansicht/SegmentAuswahl.h"
#include "Brovane/ansicht/Text.h"
#include "plattform/Uuid.h"

namespace {

// Blanks and tabs only: a line break at either end stays.
std::string leerzeichenWeg(const QString& q) {
    const std::string s = utf8(q);
    // Both ends move inwards until they meet a character that stays. Space, tab, "12 34", tab has
    // eight characters: a stops at 2, b at 7, and the five between them keep their inner blank.
    // For a text of blanks a runs to the end and the result is empty.
    std::size_t a = 0, b = s.size();
    while (a < b && (s[a] == ' ' || s[a] == '\t')) ++a;
    while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t')) --b;
    return s.substr(a, b - a);
}

// One colour swatch: a filled circle with a fine outline; the chosen one has a ring.
class FarbKnopf : public QAbstractButton {
public:
    FarbKnopf(std::string name, const std::string& gewaehlt, QWidget* eltern)
        : QAbstractButton(eltern), name_(std::move(name)), gewaehlt_(gewaehlt) {
        setFixedSize(24, 24);
        setToolTip(qt(name_));
        setAccessibleName(qt(name_));
        setCursor(Qt::PointingHandCursor);
    }
    // The value the swatch stands for: empty for teal.
    std::string wert() const { return name_ == "teal" ? std::string() : name_; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF kreis(2, 2, 20, 20);
        QColor rand = palette().color(QPalette::PlaceholderText);
        rand.setAlphaF(0.5f);
        p.setPen(QPen(rand, 0.5));
        p.setBrush(kartenFarbe(name_));
        p.drawEllipse(kreis);
        // Compared through wert(), since the choice stores teal as an empty string: an empty
        // choice puts the ring on the swatch named teal.
        if (gewaehlt_ == wert()) {
            // 3 points outside the circle; the swatch's own box clips what lies beyond it.
            p.setPen(QPen(palette().color(QPalette::WindowText), 2));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(QRectF(0.5, 0.5, 23, 23));
        }
    }

private:
    std::string name_;
    // Refers to the form's farbe_, so a new choice shows at the next repaint without being passed
    // to the swatches. The string has to stay in place for as long as a swatch can be painted.
    const std::string& gewaehlt_;
};

}  // namespace

QColor kartenFarbe(std::string_view name) {
    struct Farbe {
        std::string_view name;
        double r, g, b;
    };
    static const Farbe farben[] = {
        {"blue", 0.22, 0.42, 0.85},  {"purple", 0.49, 0.36, 0.84}, {"pink", 0.85, 0.33, 0.55},
        {"red", 0.80, 0.25, 0.22},   {"orange", 0.88, 0.52, 0.12}, {"green", 0.25, 0.62, 0.30},
        {"gray", 0.45, 0.46, 0.50},  {"black", 0.12, 0.12, 0.13},  {"white", 1, 1, 1},
    };
    // A plain search by exact name. Neither "teal" nor the empty name is in the table, so both
    // reach the fallback below, as does a name in other capitals such as "Blue".
    for (const Farbe& f : farben)
        if (f.name == name) return QColor::fromRgbF(static_cast<float>(f.r), static_cast<float>(f.g), static_cast<float>(f.b));
    return QColor::fromRgbF(0.12f, 0.56f, 0.49f);
}

QString KartenFormular::formatName(std::string_view code) {
    static const std::pair<std::string_view, const char*> namen[] = {
        {"code128", "Code 128"}, {"ean13", "EAN-13"}, {"ean8", "EAN-8"}, {"code39", "Code 39"},
        {"itf", "ITF"},          {"pdf417", "PDF417"}, {"aztec", "Aztec"}};
    for (const auto& [c, n] : namen)
        if (c == code) return QString::fromUtf8(n);
    return qt(code);
}

KartenFormular::KartenFormular(KartenEntwurf entwurf, std::function<void(const KartenEintrag&)> speichern,
                               std::function<void()> schliessen, std::function<void()> loeschen, QWidget* eltern)
    : QWidget(eltern),
      entwurf_(std::move(entwurf)),
      speichernAktion_(std::move(speichern)),
      schliessenAktion_(std::move(schliessen)),
      loeschenAktion_(std::move(loeschen)) {
    setObjectName(QStringLiteral("KartenFormular"));
    auto* aussen = new QVBoxLayout(this);
    aussen->setContentsMargins(12, 12, 12, 12);
    aussen->setSpacing(12);

    abschnitt_ = new QGroupBox(entwurf_.original ? QStringLiteral("Karte ändern") : QStringLiteral("Neue Karte"));
    auto* form = new QFormLayout(abschnitt_);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    karte_ = new QLineEdit;
    karte_->setPlaceholderText(QStringLiteral("Name der Karte"));
    form->addRow(QStringLiteral("Name der Karte"), karte_);
    person_ = new QLineEdit;
    person_->setPlaceholderText(QStringLiteral("Name der Person"));
    form->addRow(QStringLiteral("Name der Person"), person_);
    laeuftAb_ = new QCheckBox(QStringLiteral("Läuft ab"));
    form->addRow(QString(), laeuftAb_);
    ablauf_ = new QDateEdit(QDate::currentDate());
    ablauf_->setLocale(QLocale(QLocale::German, QLocale::Germany));
    ablauf_->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    ablauf_->setCalendarPopup(true);
    ablaufZeile_ = ablauf_;
    form->addRow(QStringLiteral("Ablaufdatum"), ablauf_);
    nummer_ = new QLineEdit;
    nummer_->setPlaceholderText(QStringLiteral("Nummer"));
    nummer_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    form->addRow(QStringLiteral("Nummer"), nummer_);

    auto* farbGitter = new QWidget;
    auto* gitter = new QGridLayout(farbGitter);
    gitter->setContentsMargins(0, 0, 0, 0);
    gitter->setHorizontalSpacing(10);
    gitter->setVerticalSpacing(10);
    for (std::size_t i = 0; i < KartenDatei::farben.size(); ++i) {
        auto* k = new FarbKnopf(std::string(KartenDatei::farben[i]), farbe_, farbGitter);
        connect(k, &QAbstractButton::clicked, this, [this, k] {
            // farbe_ changes before the repaint, because each swatch compares itself with it while
            // painting. All are updated, as the one chosen before has to lose its ring.
            farbe_ = k->wert();
            for (auto* f : farben_) f->update();
        });
        farben_.push_back(k);
        // Five swatches to a row: index 7 lands in row 1, column 2.
        gitter->addWidget(k, static_cast<int>(i / 5), static_cast<int>(i % 5));
    }
    auto* farbZeile = new QWidget;
    auto* farbL = new QHBoxLayout(farbZeile);
    farbL->setContentsMargins(0, 0, 0, 0);
    farbL->addStretch(1);
    farbL->addWidget(farbGitter);
    form->addRow(QStringLiteral("Farbe"), farbZeile);

    code_ = new SegmentAuswahl(QStringLiteral("Code"));
    code_->segmenteSetzen({QStringLiteral("Barcode"), QStringLiteral("QR-Code")});
    form->addRow(QStringLiteral("Code"), code_);
    format_ = new QComboBox;
    // The item shows the readable name and carries the raw code as its data; laden() and the
    // activated handler go by the data, not by the position.
    for (std::string_view c : KartenDatei::formate) format_->addItem(formatName(c), qt(c));
    formatZeile_ = format_;
    form->addRow(QStringLiteral("Format"), format_);
    aussen->addWidget(abschnitt_);

    auto* knoepfe = new QHBoxLayout;
    speichern_ = new QPushButton(QStringLiteral("Speichern"));
    speichern_->setDefault(true);
    // Return saves from the date and the choices too.
    Eingabetaste::standardAusfuehren(this);
    schliessen_ = new QPushButton(QStringLiteral("Schließen"));
    loeschen_ = new QPushButton(QStringLiteral("Löschen …"));
    loeschen_->setStyleSheet(QStringLiteral("color: rgb(255,59,48);"));
    loeschen_->setVisible(entwurf_.original.has_value());
    knoepfe->addWidget(speichern_);
    knoepfe->addWidget(schliessen_);
    knoepfe->addStretch(1);
    knoepfe->addWidget(loeschen_);
    aussen->addLayout(knoepfe);
    auto* hinweis = new QLabel(QStringLiteral(
        "Die Nummer wird genau so gespeichert, wie du sie eingibst (auch mit führenden Nullen). "
        "Die iPhone-App zeigt daraus den Code."));
    hinweis->setTextFormat(Qt::PlainText);
    hinweis->setWordWrap(true);
    hinweis->setForegroundRole(QPalette::PlaceholderText);
    QFont klein = hinweis->font();
    klein.setPointSizeF(klein.pointSizeF() * 0.85);
    hinweis->setFont(klein);
    aussen->addWidget(hinweis);
    aussen->addStretch(1);

    laden();
    // Taken from the fields and not copied from the original, so that both sides of a later
    // comparison went through the same trimming and date handling. A stored name with a blank at
    // its end is trimmed here too and does not count as changed by the user.
    if (entwurf_.original) geoeffnet_ = eintrag();

    // Connected after laden(), so filling the fields sets off none of these handlers; the call to
    // anzeigen() at the end brings the form up to date once.
    connect(karte_, &QLineEdit::textChanged, this, &KartenFormular::anzeigen);
    connect(nummer_, &QLineEdit::textChanged, this, &KartenFormular::anzeigen);
    connect(laeuftAb_, &QCheckBox::toggled, this, &KartenFormular::anzeigen);
    connect(code_, &SegmentAuswahl::gewaehltGeaendert, this, [this](int i) {
        qr_ = i == 1;
        anzeigen();
    });
    // activated comes from a choice by the user and not from setCurrentIndex, so showing no item
    // for an unknown code leaves format_Code_ as it was loaded.
    connect(format_, &QComboBox::activated, this, [this](int i) { format_Code_ = utf8(format_->itemData(i).toString()); });
    for (QLineEdit* feld : {karte_, person_, nummer_})
        connect(feld, &QLineEdit::returnPressed, this, &KartenFormular::speichern);
    connect(speichern_, &QPushButton::clicked, this, &KartenFormular::speichern);
    connect(schliessen_, &QPushButton::clicked, this, [this] {
        if (schliessenAktion_) schliessenAktion_();
    });
    connect(loeschen_, &QPushButton::clicked, this, [this] {
        if (loeschenAktion_) loeschenAktion_();
    });
    anzeigen();
}

void KartenFormular::laden() {
    if (!entwurf_.original) return;
    const KartenEintrag& k = *entwurf_.original;
    karte_->setText(qt(k.karte));
    person_->setText(qt(k.person));
    nummer_->setText(qt(k.nummer));
    qr_ = k.qr;
    format_Code_ = k.format;
    farbe_ = k.farbe;
    const QDate d = QDate::fromString(qt(k.ablauf), QStringLiteral("yyyy-MM-dd"));
    // An empty or unreadable date leaves the box unticked and the date field at today; eintrag()
    // then gives an empty expiry.
    if (d.isValid()) {
        laeuftAb_->setChecked(true);
        ablauf_->setDate(d);
    }
    code_->waehlen(qr_ ? 1 : 0);
    const int i = format_->findData(qt(format_Code_));
    // A code outside the offer keeps its value; the picker shows none of the seven then.
    format_->setCurrentIndex(i);
}

void KartenFormular::anzeigen() {
    ablauf_->setVisible(laeuftAb_->isChecked());
    if (auto* f = qobject_cast<QFormLayout*>(abschnitt_->layout())) {
        // Hiding the row takes its label along, which hiding the field alone would not do.
        f->setRowVisible(ablauf_, laeuftAb_->isChecked());
        f->setRowVisible(format_, !qr_);
    }
    speichern_->setEnabled(gueltig());
}

bool KartenFormular::gueltig() const {
    return !leerzeichenWeg(karte_->text()).empty() && !leerzeichenWeg(nummer_->text()).empty();
}

KartenEintrag KartenFormular::eintrag() const {
    KartenEintrag k;
    // The stored id is kept, so the receiver can match the card with the one it replaces.
    k.id = entwurf_.original ? entwurf_.original->id : Uuid::neu();
    k.karte = leerzeichenWeg(karte_->text());
    k.person = leerzeichenWeg(person_->text());
    k.nummer = leerzeichenWeg(nummer_->text());
    if (laeuftAb_->isChecked()) k.ablauf = utf8(ablauf_->date().toString(QStringLiteral("yyyy-MM-dd")));
    k.qr = qr_;
    // Kept for a QR card as well, although its row is hidden then: switching back to the barcode
    // finds the earlier format again.
    k.format = format_Code_;
    k.farbe = farbe_;
    return k;
}

void KartenFormular::speichern() {
    // Return in a text field arrives here even while the button is disabled, so the check is made
    // again.
    if (!gueltig()) return;
    if (speichernAktion_) speichernAktion_(eintrag());
}
