#pragma once
// The sheet that asks for the name of a new document or folder, or a new name for an
// item, and carries the request out through the documents model. It lives as long as
// the model's request and never overwrites or deletes a file.
#include <QDialog>

#include <filesystem>
#include <functional>
#include <optional>

#include "Brovane/dokumente/Namensabfrage.h"

class DokumenteModell;
class QLabel;
class QLineEdit;
class QPushButton;

class NamensAbfrageSeite : public QDialog {
    Q_OBJECT
public:
    // The new URL and, for a rename, the old one; called once per created document or rename.
    using Fertig = std::function<void(const std::filesystem::path& neu, const std::optional<std::filesystem::path>& alt)>;

    NamensAbfrageSeite(DokumenteModell& dok, Namensabfrage abfrage, Fertig fertig, QWidget* eltern = nullptr);

    const Namensabfrage& abfrage() const { return abfrage_; }
    QString kopf() const;
    QString fuss() const;
    QString meldung() const;
    QLineEdit* feld() const { return feld_; }
    QPushButton* bestaetigen() const { return ok_; }

    // The name asked for first: a Markdown file's name without ".md" (only files).
    static QString vorschlag(const Namensabfrage& abfrage);
    // "wird in „F“ angelegt" / "„U“ in „P“".
    static QString beschreibung(const Namensabfrage& abfrage);

    void ausfuehren();

protected:
    void reject() override;

private:
    DokumenteModell& dok_;
    Namensabfrage abfrage_;
    Fertig fertig_;
    QLabel* kopf_;
    QLineEdit* feld_;
    QLabel* meldung_;
    QLabel* fuss_;
    QPushButton* ok_;
};

// The question in which linked folder a new document goes: one button per reachable
// link, then "Anderen Ordner verknüpfen…". Window-modal; closes on any answer.
class DokumenteDialoge : public QDialog {
    Q_OBJECT
public:
    // `verknuepfen`: the window's folder chooser is wanted.
    DokumenteDialoge(DokumenteModell& dok, std::function<void()> verknuepfen, QWidget* eltern = nullptr);
    QStringList knoepfe() const;
};
