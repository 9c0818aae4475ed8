#pragma once
// The accent colour of every vault view and the few text styles they share.
#include <QColor>
#include <QString>

class QLabel;
class QWidget;

const QColor& tresorFarbe();

namespace TresorStil {

enum class Art { normal, neben, rot, orange, klein, kleinNeben, kleinOrange, titel, titel2, titel3, ueberschrift };

// A plain-text label in that style (texts from files never render as HTML).
QLabel* text(const QString& t, Art art, QWidget* eltern = nullptr);
void anwenden(QLabel* l, Art art);

}  // namespace TresorStil

#include <QPixmap>
#include <string_view>

// The symbol's icon in one colour, as the vault views tint their large symbols.
QPixmap getoentesSymbol(std::string_view symbol, int groesse, const QColor& farbe);

class QToolButton;
class QFormLayout;
class QGroupBox;

namespace TresorStil {

// A borderless button with the symbol and tooltip.
QToolButton* symbolKnopf(std::string_view symbol, const QString& tooltip, const QString& name = {});
// A value label: plain text, selectable by the mouse only when it holds nothing secret
// (a selection would land in the primary selection, which nothing clears).
QLabel* wert(const QString& t, bool geheim, bool monospace = false);
// A labelled row of a form: value and buttons in one line.
void zeile(QFormLayout* form, const QString& label, QWidget* wert, std::initializer_list<QWidget*> knoepfe = {});
// A section with an optional header and a form inside.
QGroupBox* abschnitt(const QString& titel, QFormLayout*& form);

}  // namespace TresorStil

#include <QIcon>

namespace TresorStil {
// The program's icon for a symbol name.
QIcon symbol(std::string_view name);
}  // namespace TresorStil
