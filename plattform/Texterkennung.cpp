/*
 * Recognises text in a grey image and returns each piece with its box as fractions of the image.
 * The constructor finds the German data and starts one engine, which later calls reuse. Each call
 * hands the image to Tesseract, walks the result word by word, gathers the words of a line and
 * joins close neighbours before scaling the boxes. The engine holds the state of the current
 * image, so calls on one object must not overlap, and every exit after recognition clears it.
 */
#include "plattform/Texterkennung.h"

#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>
#include <tesseract/resultiterator.h>

#include <dlfcn.h>

#include <algorithm>
#include <filesystem>

namespace {

const char* text(TexterkennungFehlerFall fall) {
    switch (fall) {
        case TexterkennungFehlerFall::keineDaten:
            return "Die Texterkennung ist nicht eingerichtet (deutsche Tesseract-Daten fehlen).";
        case TexterkennungFehlerFall::fehlgeschlagen: return "Die Texterkennung ist fehlgeschlagen.";
        case TexterkennungFehlerFall::abgebrochen: return "Die Texterkennung wurde abgebrochen.";
    }
    return "";
}

// The system's data folder, never one named by the environment.
std::string datenOrdner() {
    // The first folder that holds the German file wins, so the order decides when several are
    // installed.
    for (const char* ordner : {"/usr/share/tesseract-ocr/5/tessdata", "/usr/share/tesseract-ocr/4.00/tessdata",
                               "/usr/share/tessdata", "/usr/local/share/tessdata"}) {
        // With the error code, a folder that cannot be examined counts as missing instead of
        // throwing.
        std::error_code ec;
        if (std::filesystem::exists(std::filesystem::path(ordner) / "deu.traineddata", ec)) return ordner;
    }
    return {};
}

struct Wort {
    std::string text;
    int links, oben, rechts, unten;
};

// Words of one line, left to right, joined where the gap is smaller than the line's character height.
void zeileZusammenfassen(std::vector<Wort>& zeile, std::vector<Wort>& aus) {
    // Reached at the start of the first line too, when nothing has been gathered yet; front()
    // needs at least one word.
    if (zeile.empty()) return;
    std::stable_sort(zeile.begin(), zeile.end(), [](const Wort& a, const Wort& b) { return a.links < b.links; });
    Wort gruppe = zeile.front();
    for (std::size_t i = 1; i < zeile.size(); ++i) {
        const Wort& w = zeile[i];
        // The taller of group and word sets the limit. With a height of 20 and a group ending at
        // 100, a word starting at 115 joins (gap 15), while one at 120 opens a new group.
        // Overlapping boxes give a negative gap and join. The minimum of 1 lets touching boxes
        // without height join as well.
        const int hoehe = std::max(std::max(gruppe.unten - gruppe.oben, w.unten - w.oben), 1);
        if (w.links - gruppe.rechts < hoehe) {
            gruppe.text += " " + w.text;
            // A word may lie inside the group's box, so the right edge must never move back.
            gruppe.rechts = std::max(gruppe.rechts, w.rechts);
            gruppe.oben = std::min(gruppe.oben, w.oben);
            gruppe.unten = std::max(gruppe.unten, w.unten);
        } else {
            aus.push_back(std::move(gruppe));
            gruppe = w;
        }
    }
    aus.push_back(std::move(gruppe));
    zeile.clear();
}

// Tesseract runs parts of its network in OpenMP teams whose threads spin for free cores; on a
// busy machine one page then takes minutes instead of a second. Screenshots are read on one
// thread: no parallel region of the calling thread becomes active.
void einFaden() {
    using Setzen = void (*)(int);
    // Looked up once, at the first call. Without an OpenMP runtime in the process the pointer is
    // null and nothing is changed.
    static const auto setzen = reinterpret_cast<Setzen>(dlsym(RTLD_DEFAULT, "omp_set_max_active_levels"));
    if (setzen) setzen(0);
}

bool abbrechenFragen(void* daten, int) {
    const auto* f = static_cast<const std::function<bool()>*>(daten);
    // An empty function means "never cancel"; calling it would throw.
    return f && *f && (*f)();
}

}  // namespace

TexterkennungFehler::TexterkennungFehler(Fall fall) : FehlerMitFall(fall, text(fall)) {}

// Keeps the Tesseract types out of the header. It must be complete before the constructor and
// destructor below, which create and destroy it.
struct Texterkennung::Motor {
    tesseract::TessBaseAPI api;
};

Texterkennung::Texterkennung() : motor_(std::make_unique<Motor>()) {
    const std::string ordner = datenOrdner();
    if (ordner.empty()) throw TexterkennungFehler(TexterkennungFehlerFall::keineDaten);
    // Word lists would "correct" amounts and dates into words; they are loaded only at start.
    const std::vector<std::string> namen = {"load_system_dawg", "load_freq_dawg", "load_punc_dawg",
                                            "load_number_dawg", "load_unambig_dawg", "load_bigram_dawg"};
    // Init pairs names and values by index, so there must be one "0" for each name.
    const std::vector<std::string> werte(namen.size(), "0");
    if (motor_->api.Init(ordner.c_str(), "deu", tesseract::OEM_LSTM_ONLY, nullptr, 0, &namen, &werte, false) != 0)
        throw TexterkennungFehler(TexterkennungFehlerFall::keineDaten);
    motor_->api.SetPageSegMode(tesseract::PSM_SPARSE_TEXT);
    // Screenshots carry no resolution; this is what Tesseract assumes for a screen.
    motor_->api.SetVariable("user_defined_dpi", "144");
    motor_->api.SetVariable("debug_file", "/dev/null");
}

Texterkennung::~Texterkennung() {
    if (motor_) motor_->api.End();
}

std::vector<Texterkennung::Beobachtung> Texterkennung::erkennen(const std::uint8_t* grau, int breite, int hoehe,
                                                                int zeilenBytes, const std::function<bool()>& abbrechen) {
    std::vector<Beobachtung> ergebnis;
    // An image without pixels gives an empty result, not an error.
    if (!grau || breite <= 0 || hoehe <= 0) return ergebnis;
    einFaden();
    tesseract::TessBaseAPI& api = motor_->api;
    api.SetImage(grau, breite, hoehe, 1, zeilenBytes);
    tesseract::ETEXT_DESC monitor;
    monitor.cancel = &abbrechenFragen;
    // The monitor takes a plain void pointer; abbrechenFragen turns it back into the const
    // function. It points at the caller's object, which outlives Recognize.
    monitor.cancel_this = const_cast<std::function<bool()>*>(&abbrechen);
    const int status = api.Recognize(&monitor);
    // Asked before the status is looked at, so a cancelled run is reported as abgebrochen whatever
    // Recognize returned. A yes at this point also discards a finished result.
    if (abbrechen && abbrechen()) {
        api.Clear();
        throw TexterkennungFehler(TexterkennungFehlerFall::abgebrochen);
    }
    if (status != 0) {
        api.Clear();
        throw TexterkennungFehler(TexterkennungFehlerFall::fehlgeschlagen);
    }

    std::vector<Wort> woerter, zeile;
    std::unique_ptr<tesseract::ResultIterator> it(api.GetIterator());
    if (it) {
        do {
            // In this do-while loop, continue still runs Next, so skipped words cannot stall the
            // walk.
            if (it->Empty(tesseract::RIL_WORD)) continue;
            // A new line closes the one before it. This must happen before the word is added, or
            // it would be joined to the previous line.
            if (it->IsAtBeginningOf(tesseract::RIL_TEXTLINE)) zeileZusammenfassen(zeile, woerter);
            std::unique_ptr<char[]> t(it->GetUTF8Text(tesseract::RIL_WORD));
            int l = 0, o = 0, r = 0, u = 0;
            if (!t || !it->BoundingBox(tesseract::RIL_WORD, &l, &o, &r, &u)) continue;
            std::string s(t.get());
            if (s.find_first_not_of(" \t\n") == std::string::npos) continue;
            zeile.push_back({std::move(s), l, o, r, u});
        } while (it->Next(tesseract::RIL_WORD));
    }
    // No further line start follows the last line, so it is closed here.
    zeileZusammenfassen(zeile, woerter);
    api.Clear();

    ergebnis.reserve(woerter.size());
    // Doubles avoid integer division: in an image 1000 wide, a word from 250 to 400 gets links
    // 0.25 and breite 0.15.
    const double b = breite, h = hoehe;
    for (const Wort& w : woerter)
        ergebnis.push_back({w.text, w.links / b, w.oben / h, (w.rechts - w.links) / b, (w.unten - w.oben) / h});
    return ergebnis;
}
