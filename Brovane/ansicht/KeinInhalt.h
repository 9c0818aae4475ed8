#pragma once
// The content-unavailable view: a large symbol, a title and an optional
// description, centred in the space it gets. All texts are plain text.
#include <QString>
#include <QWidget>
#include <string_view>

class QLabel;

class KeinInhalt : public QWidget {
    Q_OBJECT
public:
    KeinInhalt(const QString& titel, std::string_view symbol, const QString& beschreibung = {}, QWidget* eltern = nullptr);

    // "Keine Daten" with the symbol "tray": a view without its table or a required column.
    static KeinInhalt* keineDaten(QWidget* eltern = nullptr);

    QString titel() const;
    QString beschreibung() const;

private:
    QLabel* bild_;
    QLabel* titel_;
    QLabel* beschreibung_;
};
