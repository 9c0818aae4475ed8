#pragma once
// The preview of a file no viewer of the program shows: its icon, name, kind, size
// and dates, and a button that opens it with the default program.
#include <QWidget>

#include <filesystem>

class QLabel;

class DokumentVorschau : public QWidget {
    Q_OBJECT
public:
    explicit DokumentVorschau(std::filesystem::path url, QWidget* eltern = nullptr);

    const std::filesystem::path& url() const { return url_; }
    // Shows another file; the same URL changes nothing.
    void urlSetzen(std::filesystem::path url);

    QString name() const;
    QString art() const;

private:
    void zeigen();

    std::filesystem::path url_;
    QLabel* symbol_;
    QLabel* name_;
    QLabel* art_;
    QLabel* fakten_;
};
