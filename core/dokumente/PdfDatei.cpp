/*
 * Opens a PDF through poppler and copies what the details need into a plain struct, so no poppler
 * object outlives the call. The lock is asked first because it decides the path: a locked document
 * returns early with a version parsed from the file's own first bytes, any other goes on to pages,
 * first page size, properties and dates. A file that does not open and any exception on the way
 * both end as an empty result.
 */
#include "core/dokumente/PdfDatei.h"

#include <algorithm>
#include <fstream>
#include <memory>
#include <mutex>

#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-global.h>
#include <poppler/cpp/poppler-page.h>

namespace {

std::string utf8(const poppler::ustring& u) {
    const auto bytes = u.to_utf8();
    return std::string(bytes.begin(), bytes.end());
}

void still(const std::string&, void*) {}

}  // namespace

void PdfDatei::versionAusKopf(const std::filesystem::path& pfad) {
    std::ifstream ein(pfad, std::ios::binary);
    // Only the first 1024 bytes are searched, and the marker need not stand at the very start. In
    // "%PDF-1.7" the offsets 5, 6 and 7 hold "1", "." and "7", giving 1 and 7. A header that is
    // cut off or shaped differently leaves both numbers as they were, 0 from `lesen`.
    std::string kopf(1024, '\0');
    ein.read(kopf.data(), static_cast<std::streamsize>(kopf.size()));
    kopf.resize(static_cast<std::size_t>(ein.gcount()));
    const auto p = kopf.find("%PDF-");
    if (p == std::string::npos || p + 7 >= kopf.size()) return;
    const char a = kopf[p + 5], b = kopf[p + 7];
    if (a >= '0' && a <= '9' && kopf[p + 6] == '.' && b >= '0' && b <= '9') {
        versionHaupt = a - '0';
        versionNeben = b - '0';
    }
}

std::optional<PdfDatei> PdfDatei::lesen(const std::filesystem::path& pfad) {
    // Damaged files make poppler talk on stderr; the details panel only wants what it can show.
    static std::once_flag einmal;
    // The handler applies to the whole process, so it is set once, before the first document is
    // loaded.
    std::call_once(einmal, [] { poppler::set_debug_error_function(&still, nullptr); });
    try {
        std::unique_ptr<poppler::document> dok(poppler::document::load_from_file(pfad.string()));
        if (!dok) return std::nullopt;
        PdfDatei r;
        r.gesperrt = dok->is_locked();
        // poppler holds nothing but the lock of a locked document: its version comes from the header.
        if (r.gesperrt) {
            r.verschluesselt = true;
            r.versionAusKopf(pfad);
            return r;
        }
        r.verschluesselt = dok->is_encrypted();
        dok->get_pdf_version(&r.versionHaupt, &r.versionNeben);
        // A negative count is treated as no pages, which also skips the page size below.
        r.seiten = std::max(0, dok->pages());
        if (r.seiten > 0) {
            std::unique_ptr<poppler::page> seite(dok->create_page(0));
            if (seite) {
                const auto box = seite->page_rect(poppler::media_box);
                r.seitengroesse = std::make_pair(box.width(), box.height());
            }
        }
        r.titel = utf8(dok->get_title());
        r.autor = utf8(dok->get_author());
        r.betreff = utf8(dok->get_subject());
        r.erstelltMit = utf8(dok->get_creator());
        r.erzeuger = utf8(dok->get_producer());
        // The key list separates a document without keywords from one whose keywords entry is
        // empty; the text alone would be empty in both cases.
        const auto schluessel = dok->info_keys();
        if (std::find(schluessel.begin(), schluessel.end(), "Keywords") != schluessel.end())
            r.stichwoerter = utf8(dok->get_keywords());
        // The value -1 marks a missing date; converted, it would show as a moment just before
        // 1970.
        if (const time_t t = dok->get_creation_date_t(); t != static_cast<time_t>(-1))
            r.erstellt = std::chrono::system_clock::from_time_t(t);
        if (const time_t t = dok->get_modification_date_t(); t != static_cast<time_t>(-1))
            r.geaendert = std::chrono::system_clock::from_time_t(t);
        return r;
    } catch (...) {
        return std::nullopt;
    }
}
