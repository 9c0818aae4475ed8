/*
 * Keeps a typed secret in its line edit and shows it masked or plain. A click on the eye flips the
 * shared ZeigenSchalter, whose signal comes back to the rows built on it, so they switch together;
 * zeigenSetzen then changes the echo mode. GeheimEingabe takes over key, mouse and menu handling
 * through which QLineEdit would copy out a selection. The caps-lock warning runs apart from this:
 * an application-wide event filter asks a replaceable source for the state and updates the label
 * when it has changed.
 */
#include "Brovane/tresor/PasswortFeld.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include "Brovane/ansicht/Symbole.h"
#include "Brovane/tresor/TresorFarbe.h"

namespace {

constexpr Qt::InputMethodHints geheimHinweise =
    Qt::ImhSensitiveData | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase | Qt::ImhHiddenText;

// At the end of the file: the X11 headers define macros (KeyPress, Success) that clash with Qt's names.
bool x11Feststelltaste();

// The function-local static is built on first use, so the source exists however early a caller
// asks. The returned reference lets feststellquelleSetzen swap it for existing fields too.
PasswortFeld::Feststellquelle& quelle() {
    static PasswortFeld::Feststellquelle q = x11Feststelltaste;
    return q;
}

// A key listed here needs its own branch in keyPressEvent; without one it falls to the last else
// there and selects to the end.
bool istAuswahlTaste(QKeyEvent* e) {
    static const QKeySequence::StandardKey tasten[] = {
        QKeySequence::SelectAll,          QKeySequence::SelectNextChar,       QKeySequence::SelectPreviousChar,
        QKeySequence::SelectNextWord,     QKeySequence::SelectPreviousWord,   QKeySequence::SelectStartOfLine,
        QKeySequence::SelectEndOfLine,    QKeySequence::SelectStartOfBlock,   QKeySequence::SelectEndOfBlock,
        QKeySequence::SelectStartOfDocument, QKeySequence::SelectEndOfDocument, QKeySequence::SelectNextLine,
        QKeySequence::SelectPreviousLine};
    for (auto t : tasten)
        if (e->matches(t)) return true;
    return false;
}

}  // namespace

// ---- ZeigenSchalter

void ZeigenSchalter::setzen(bool w) {
    // An unchanged value sends no signal. A new one is stored first, so a slot that calls wert()
    // already reads it.
    if (w == wert_) return;
    wert_ = w;
    emit geaendert(w);
}

// ---- GeheimEingabe

GeheimEingabe::GeheimEingabe(QWidget* eltern) : QLineEdit(eltern) {
    setEchoMode(QLineEdit::Password);
    setDragEnabled(false);
    setAcceptDrops(true);
    eingabeHilfenAus();
}

// Has to run again after setEchoMode, which adapts the hints and the input-method attribute to the
// new mode and would turn input methods back on for plain display.
void GeheimEingabe::eingabeHilfenAus() {
    setInputMethodHints(geheimHinweise);
    setAttribute(Qt::WA_InputMethodEnabled, false);
}

void GeheimEingabe::zeigenSetzen(bool zeigen) {
    const EchoMode modus = zeigen ? QLineEdit::Normal : QLineEdit::Password;
    if (echoMode() == modus) return;
    // setText moves the cursor to the end; as the text stays the same, the saved position still
    // fits.
    const int cursor = cursorPosition();
    const QString t = text();
    deselect();
    setEchoMode(modus);
    // setText clears undo and redo, so no earlier secret comes back.
    setText(t);
    setCursorPosition(cursor);
    eingabeHilfenAus();
}

void GeheimEingabe::leeren() {
    // Overwrite before dropping, so the old characters do not linger in this buffer.
    setText(QString(text().size(), QChar(' ')));
    // A listener on textChanged can be called twice by one leeren: with the spaces, then with the
    // empty text.
    setText(QString());
}

void GeheimEingabe::keyPressEvent(QKeyEvent* e) {
    // Accepted without doing anything, so the shortcut reaches neither the base class nor a parent
    // widget.
    if (e->matches(QKeySequence::Copy) || e->matches(QKeySequence::Cut)) {
        e->accept();
        return;
    }
    // Masked text goes to the base class instead. A single line has nothing above or below it, so
    // selecting a line up means to the start and a line down to the end.
    if (zeigt() && istAuswahlTaste(e)) {
        // Qt would copy the new selection into the primary selection; move it by hand.
        if (e->matches(QKeySequence::SelectAll))
            selectAll();
        else if (e->matches(QKeySequence::SelectNextChar))
            cursorForward(true, 1);
        else if (e->matches(QKeySequence::SelectPreviousChar))
            cursorBackward(true, 1);
        else if (e->matches(QKeySequence::SelectNextWord))
            cursorWordForward(true);
        else if (e->matches(QKeySequence::SelectPreviousWord))
            cursorWordBackward(true);
        else if (e->matches(QKeySequence::SelectStartOfLine) || e->matches(QKeySequence::SelectStartOfBlock) ||
                 e->matches(QKeySequence::SelectStartOfDocument) || e->matches(QKeySequence::SelectPreviousLine))
            home(true);
        else
            end(true);
        e->accept();
        return;
    }
    QLineEdit::keyPressEvent(e);
    auswahlNichtVeroeffentlichen();
}

void GeheimEingabe::auswahlNichtVeroeffentlichen() {
    QClipboard* c = QGuiApplication::clipboard();
    if (!c->supportsSelection() || !hasSelectedText()) return;
    // Cleared only if this application owns the primary selection and it holds exactly this text;
    // a selection made elsewhere stays.
    if (c->ownsSelection() && c->text(QClipboard::Selection) == selectedText()) c->clear(QClipboard::Selection);
}

void GeheimEingabe::mouseReleaseEvent(QMouseEvent* e) {
    // The base class puts a selection made with the left button into the primary selection.
    if (e->button() == Qt::LeftButton) {
        e->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(e);
}

void GeheimEingabe::contextMenuEvent(QContextMenuEvent* e) {
    QMenu* menu = createStandardContextMenu();
    // actions() returns a copy of the list, so removing entries does not disturb the loop. Object
    // names are compared because the labels are translated.
    for (QAction* a : menu->actions()) {
        const QString name = a->objectName();
        if (name == QLatin1String("edit-copy") || name == QLatin1String("edit-cut")) {
            menu->removeAction(a);
            a->deleteLater();
        }
    }
    // popup returns at once with the menu still open, so the menu has to delete itself when it
    // closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(e->globalPos());
}

void GeheimEingabe::focusInEvent(QFocusEvent* e) {
    QLineEdit::focusInEvent(e);
    eingabeHilfenAus();
}

void GeheimEingabe::inputMethodEvent(QInputMethodEvent* e) {
    // Input methods stay off; a stray event must not compose into the secret.
    e->ignore();
}

// ---- PasswortFeld

void PasswortFeld::feststellquelleSetzen(Feststellquelle q) { quelle() = q ? std::move(q) : x11Feststelltaste; }

bool PasswortFeld::feststelltasteAn() { return quelle()(); }

// zeigen must not be null and must outlive the row: it is read here and on a click on the eye, and
// the row does not own it.
PasswortFeld::PasswortFeld(const QString& titel, ZeigenSchalter* zeigen, QWidget* eltern)
    : QWidget(eltern), zeigen_(zeigen) {
    auto* spalte = new QVBoxLayout(this);
    spalte->setContentsMargins(0, 0, 0, 0);
    spalte->setSpacing(4);
    auto* zeile = new QHBoxLayout;
    eingabe_ = new GeheimEingabe;
    eingabe_->setPlaceholderText(titel);
    auge_ = new QToolButton;
    auge_->setAutoRaise(true);
    auge_->setObjectName("Auge");
    zeile->addWidget(eingabe_, 1);
    zeile->addWidget(auge_);
    spalte->addLayout(zeile);
    feststell_ = new QLabel(QStringLiteral("⇪ Feststelltaste ist an"));
    feststell_->setTextFormat(Qt::PlainText);
    QFont f = feststell_->font();
    f.setPointSizeF(f.pointSizeF() * 0.85);
    feststell_->setFont(f);
    feststell_->setStyleSheet(QStringLiteral("color: #e07b00;"));
    spalte->addWidget(feststell_);

    connect(eingabe_, &QLineEdit::textChanged, this, &PasswortFeld::textGeaendert);
    connect(eingabe_, &QLineEdit::returnPressed, this, &PasswortFeld::abgeschickt);
    connect(auge_, &QToolButton::clicked, this, [this] { zeigen_->setzen(!zeigen_->wert()); });
    connect(zeigen_, &ZeigenSchalter::geaendert, this, &PasswortFeld::zeigenAnwenden);
    // geaendert comes only on a change, so a row built while the switch is already on has to fetch
    // the state itself.
    zeigenAnwenden(zeigen_->wert());

    feststellAn_ = feststelltasteAn();
    feststell_->setVisible(feststellAn_);
    qApp->installEventFilter(this);
}

void PasswortFeld::zeigenAnwenden(bool zeigen) {
    eingabe_->zeigenSetzen(zeigen);
    auge_->setIcon(TresorStil::symbol(zeigen ? "eye.slash" : "eye"));
    auge_->setText(zeigen ? QStringLiteral("Verbergen") : QStringLiteral("Anzeigen"));
    auge_->setToolTip(zeigen ? QStringLiteral("Verbergen") : QStringLiteral("Anzeigen"));
}

QString PasswortFeld::text() const { return eingabe_->text(); }

void PasswortFeld::setText(const QString& t) {
    // Setting the same text again would still clear the undo history and move the cursor.
    if (t != eingabe_->text()) eingabe_->setText(t);
}

void PasswortFeld::leeren() { eingabe_->leeren(); }

void PasswortFeld::feststellPruefen() {
    const bool an = feststelltasteAn();
    if (an == feststellAn_) return;
    feststellAn_ = an;
    feststell_->setVisible(an);
}

bool PasswortFeld::eventFilter(QObject*, QEvent* e) {
    // After every key and activation the application sees, not only this field's.
    switch (e->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ApplicationStateChange:
        case QEvent::WindowActivate:
            feststellPruefen();
            break;
        default: break;
    }
    // False lets the event travel on; true would swallow keys for the whole application.
    return false;
}

#include <X11/XKBlib.h>

namespace {

// Reads the indicator bits of the core keyboard: a state of 3 has bit 0 set and counts as on, 2
// counts as off. Without an application object, on a platform other than X11 or when the query
// fails, the answer is off.
bool x11Feststelltaste() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->display()) return false;
    unsigned int zustand = 0;
    if (XkbGetIndicatorState(x11->display(), XkbUseCoreKbd, &zustand) != Success) return false;
    // Indicator 0 is "Caps Lock" in every standard keymap.
    return (zustand & 1u) != 0;
}

}  // namespace
