#pragma once
// A CSV file of a document folder as a read-only table: the header, then at most
// the first 3000 rows, with a note when the file has more. The file is read and
// parsed once, off the GUI thread; the viewer never writes and never reloads.
#include <QString>
#include <QWidget>
#include <filesystem>
#include <memory>
#include <optional>

#include "core/basis/Tabelle.h"

class KeinInhalt;
class QLabel;
class QStackedWidget;
class QTableView;
class CsvBetrachterModell;

class CsvBetrachter : public QWidget {
    Q_OBJECT
public:
    static constexpr int zeilenGrenze = 3000;

    explicit CsvBetrachter(std::filesystem::path url, QWidget* eltern = nullptr);
    ~CsvBetrachter() override;

    const std::filesystem::path& url() const { return url_; }
    // Until the read ends neither is set.
    const std::shared_ptr<const Tabelle>& tabelle() const { return tabelle_; }
    const std::optional<QString>& fehler() const { return fehler_; }
    bool laedt() const { return !tabelle_ && !fehler_; }

    // "12 Zeilen · 4 Spalten" while a table is shown, else empty.
    QString untertitel() const;
    // The note under a table of more than 3000 rows, else empty.
    QString fussnote() const;
    QTableView* tabellenAnsicht() const { return ansicht_; }

    // What a read of the file gives: the table, or the message shown. Any thread.
    struct Ergebnis {
        std::shared_ptr<const Tabelle> tabelle;
        QString fehler;
    };
    static Ergebnis lesen(const std::filesystem::path& url);

signals:
    void gelesen();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void anzeigen(Ergebnis e);

    std::filesystem::path url_;
    std::shared_ptr<const Tabelle> tabelle_;
    std::optional<QString> fehler_;
    QStackedWidget* stapel_;
    QTableView* ansicht_;
    CsvBetrachterModell* modell_;
    QLabel* fuss_;
    QWidget* tabellenSeite_;
};
