#pragma once
// Small display helpers the accounts views share: amounts and days as the user's locale
// (de_DE) writes them, the secondary and the warning colours, and the confirmation with a
// destructive button that tests can answer.
#include <QColor>
#include <QIcon>
#include <QString>
#include <functional>
#include <optional>
#include <string_view>

#include "core/basis/Dezimal.h"
#include "core/basis/Tag.h"

class QLabel;
class QWidget;

namespace KontenAnzeige {

// "1.234,50 €" as every view writes money (no-break space before the sign).
QString euro(const Dezimal& betrag);
// "05.03.2024"; the empty text for none.
QString datum(const std::optional<Tag>& tag);

QColor sekundaer(const QWidget* w);
QColor gruen();
QColor rot();
QColor orange();
QColor gelb(double deckkraft);

// A label for text from files or the user: plain text, never HTML.
QLabel* klartext(const QString& text, QWidget* eltern = nullptr);
// A circle with a minus in the colour: filled (white bar) or drawn as a ring. The icon theme's
// "list-remove" is a bare dash that does not read as a delete control.
QIcon minusKreis(bool gefuellt, const QColor& farbe);
// A symbol of the icon theme drawn in one colour (the hand of hand-entered rows is orange).
QIcon getoent(std::string_view symbol, const QColor& farbe);
// A label with a symbol in front (symbol names of Symbole).
QWidget* symbolText(const QString& text, std::string_view symbol, const std::optional<QColor>& farbe,
                    QWidget* eltern = nullptr);

// Asks a question with one destructive button (`knopf`) and "Abbrechen"; `antwort` gets true
// for the destructive button. The standard one is a window-modal message box.
using Nachfrage = std::function<void(QWidget* eltern, const QString& titel, const QString& text, const QString& knopf,
                                     std::function<void(bool)> antwort)>;
Nachfrage standardNachfrage();

}  // namespace KontenAnzeige
