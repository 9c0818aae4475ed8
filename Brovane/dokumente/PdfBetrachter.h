#pragma once
// A PDF file in Qt's PDF view: every page in one column, scaled to the pane's width,
// with space between the pages, and the file actions. A file that does not read as
// PDF (damaged, encrypted) leaves the view empty.
#include <QWidget>

#include <filesystem>

class QPdfDocument;
class QPdfView;

class PdfBetrachter : public QWidget {
    Q_OBJECT
public:
    explicit PdfBetrachter(std::filesystem::path url, QWidget* eltern = nullptr);

    const std::filesystem::path& url() const { return url_; }
    // Reads the file again only when the URL differs from the one loaded (or none is).
    void urlSetzen(std::filesystem::path url);
    QPdfView* pdfAnsicht() const { return ansicht_; }
    // Pages of the loaded document; 0 when none could be read.
    int seiten() const;

private:
    void laden();

    std::filesystem::path url_;
    std::filesystem::path geladen_;
    QPdfDocument* dokument_;
    QPdfView* ansicht_;
};
