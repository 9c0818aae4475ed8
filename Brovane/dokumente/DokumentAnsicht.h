#pragma once
// The detail pane of one file of a linked folder or of a list: waits for a file that
// a sync service has only as a placeholder, then shows the viewer for the file's kind
// (by its name), or the details panel; "Ansicht" and "Details" switch between them.
#include <QWidget>

#include <filesystem>
#include <functional>

class QAction;
class QTimer;

class DokumentAnsicht : public QWidget {
    Q_OBJECT
public:
    enum class Zustand { pruefen, laedt, bereit, fehlt };
    enum class Betrachter { notizMarkdown, notizText, csv, bild, pdf, vorschau };

    // Builds a viewer the documents folder does not own (the list note view, the CSV viewer).
    using Fabrik = std::function<QWidget*(const std::filesystem::path& url, Betrachter art)>;
    struct Umgebung {
        // Empty, or null returned: the content-unavailable view stands in.
        Fabrik fremde;
        // Hands a shown viewer another file of its kind; false: a new viewer is built.
        std::function<bool(QWidget* inhalt, const std::filesystem::path& url, Betrachter art)> weiter;
        // How often and how many times the placeholder's file is looked for.
        int takt = 500;
        int versuche = 120;
    };

    static constexpr std::uintmax_t maxTextBytes = 5'000'000;

    explicit DokumentAnsicht(std::filesystem::path url, QWidget* eltern = nullptr);
    DokumentAnsicht(std::filesystem::path url, Umgebung umgebung, QWidget* eltern = nullptr);

    const std::filesystem::path& url() const { return url_; }
    // A new file: the pane returns to its viewer.
    void urlSetzen(std::filesystem::path url);
    Zustand zustand() const { return zustand_; }
    bool details() const { return details_; }
    void detailsSetzen(bool an);
    // The shown content (a viewer, the details, the loading or missing view).
    QWidget* inhalt() const { return inhalt_; }

    // The viewer by the file's name, and for plain text by its size.
    static Betrachter betrachterFuer(const std::filesystem::path& url);
    // ".Name.ext.icloud" beside the file.
    static std::filesystem::path platzhalter(const std::filesystem::path& url);

signals:
    void zustandChanged();

private:
    void laden();
    void zustandSetzen(Zustand z);
    void zeigen();
    QWidget* betrachterBauen();

    std::filesystem::path url_;
    Umgebung umgebung_;
    Zustand zustand_ = Zustand::pruefen;
    bool details_ = false;
    int versuche_ = 0;
    QTimer* takt_;
    QAction* ansichtKnopf_;
    QAction* detailsKnopf_;
    QWidget* inhalt_ = nullptr;
};
