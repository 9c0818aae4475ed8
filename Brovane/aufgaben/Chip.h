#pragma once
// The choice chip of the task editor: a capsule with a text and an optional symbol;
// selected it is tinted (red when it warns), otherwise outlined. A chip with a menu
// opens it on a click.
#include <QAbstractButton>
#include <QColor>
#include <QPointer>

#include <QMenu>

class Chip : public QAbstractButton {
    Q_OBJECT
public:
    enum class Symbol { keins, xmark };
    // The look of the category field's path chips: callout font, filled capsule.
    enum class Art { wahl, pfad };

    explicit Chip(const QString& text, QWidget* eltern = nullptr);

    void gewaehltSetzen(bool an);
    bool gewaehlt() const { return gewaehlt_; }
    void warnungSetzen(bool an);
    bool warnung() const { return warnung_; }
    void symbolSetzen(Symbol s);
    void artSetzen(Art a);
    // Opened below the chip on a click; owned by the chip.
    void menueSetzen(QMenu* menue);
    QMenu* menue() const { return menue_; }
    // A text that Qt would read as a shortcut mark shows as typed.
    void textSetzen(const QString& text);
    // The text as shown.
    QString anzeigeText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    QColor farbe() const;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QFont schrift() const;
    bool gewaehlt_ = false;
    bool warnung_ = false;
    Symbol symbol_ = Symbol::keins;
    Art art_ = Art::wahl;
    QPointer<QMenu> menue_;
};
