#pragma once
// One reminder slot of the task editor: a bell, a chip with the choices, a switch and,
// for a code "n days before at a time", a picker of the days and a time field. It
// writes only the slot's code; saving is the editor's business.
#include <QString>
#include <QWidget>
#include <cstdint>

class Chip;
class QCheckBox;
class QComboBox;
class QLabel;
class QTimeEdit;

class ErinnerungZeile : public QWidget {
    Q_OBJECT
public:
    ErinnerungZeile(std::int64_t platz, bool mitUhrzeit, const QString& wert, QWidget* eltern = nullptr);

    // Shows another code or kind of task; emits nothing.
    void setzen(bool mitUhrzeit, const QString& wert);
    const QString& wert() const { return wert_; }

    // The label of a code, for the chip and the menu items.
    static QString beschriftung(const QString& code);
    // The code the row shows: the slot's code when valid, else the slot's default.
    QString gezeigterCode() const;
    bool gueltig() const;

    // What the controls do.
    void waehlen(const QString& code);
    void uhrzeitWaehlen();
    void schalten(bool an);
    void tageWaehlen(int tage);
    void zeitWaehlen(int stunde, int minute);

    Chip* chip() const { return chip_; }
    QCheckBox* schalter() const { return schalter_; }
    QComboBox* tage() const { return tage_; }
    QTimeEdit* zeit() const { return zeit_; }
    QWidget* zweiteZeile() const { return zweite_; }

signals:
    void wertGeaendert(const QString& wert);

private:
    void schreiben(const QString& wert);
    void anzeigen();

    std::int64_t platz_;
    bool mitUhrzeit_;
    QString wert_;
    QLabel* glocke_;
    Chip* chip_;
    QCheckBox* schalter_;
    QWidget* zweite_;
    QComboBox* tage_;
    QTimeEdit* zeit_;
};
