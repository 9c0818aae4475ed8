#pragma once
// The input row for master passwords: one line edit whose eye button switches
// between masked and plain display, and a warning while caps lock is on.
// Secrets typed here never leave the field: no copy, cut or drag, no primary
// selection, no input method, and no undo step that outlives a switch.
#include <QLineEdit>
#include <QObject>
#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QToolButton;

// The shared "show in plain" flag of all password fields of one view.
class ZeigenSchalter : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    bool wert() const { return wert_; }
    void setzen(bool w);

signals:
    void geaendert(bool);

private:
    bool wert_ = false;
};

// A line edit for secrets. Masked or plain, its text stays inside it.
class GeheimEingabe : public QLineEdit {
    Q_OBJECT
public:
    explicit GeheimEingabe(QWidget* eltern = nullptr);
    // Switches the display; the text is set anew, which drops the undo history.
    void zeigenSetzen(bool zeigen);
    bool zeigt() const { return echoMode() == QLineEdit::Normal; }
    // Overwrites and drops the text.
    void leeren();

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void inputMethodEvent(QInputMethodEvent* e) override;

private:
    void eingabeHilfenAus();
    // A selection made by a key that Qt would have put into the primary selection.
    void auswahlNichtVeroeffentlichen();
};

class PasswortFeld : public QWidget {
    Q_OBJECT
public:
    // The caps-lock state; by default the X11 keyboard indicator, false elsewhere.
    using Feststellquelle = std::function<bool()>;
    static void feststellquelleSetzen(Feststellquelle q);
    static bool feststelltasteAn();

    PasswortFeld(const QString& titel, ZeigenSchalter* zeigen, QWidget* eltern = nullptr);

    QString text() const;
    void setText(const QString& t);
    void leeren();
    GeheimEingabe* eingabe() const { return eingabe_; }
    QToolButton* auge() const { return auge_; }
    QLabel* feststellHinweis() const { return feststell_; }
    bool feststell() const { return feststellAn_; }
    // Reads the caps-lock state again (after every event the field sees).
    void feststellPruefen();

signals:
    void textGeaendert(const QString&);
    void abgeschickt();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void zeigenAnwenden(bool zeigen);

    ZeigenSchalter* zeigen_;
    GeheimEingabe* eingabe_;
    QToolButton* auge_;
    QLabel* feststell_;
    bool feststellAn_ = false;
};
