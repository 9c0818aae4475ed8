#include "core/dokumente/Mediendatei.h"

#include <mutex>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/log.h>
}

namespace {

// Nothing when the tag is no readable code (AVI stores numbers of wave formats there).
std::string vierZeichen(std::uint32_t tag) {
    std::string r;
    for (int i = 0; i < 4; ++i) {
        const auto c = static_cast<unsigned char>((tag >> (8 * i)) & 0xff);
        if (c < 0x20 || c >= 0x7f) return {};
        r += static_cast<char>(c);
    }
    while (!r.empty() && r.back() == ' ') r.pop_back();
    while (!r.empty() && r.front() == ' ') r.erase(r.begin());
    return r;
}

}  // namespace

std::optional<Mediendatei> Mediendatei::lesen(const std::filesystem::path& pfad) {
    static std::once_flag einmal;
    std::call_once(einmal, [] { av_log_set_level(AV_LOG_QUIET); });
    AVFormatContext* kontext = nullptr;
    // Only the headers are read: no stream probing that would decode frames.
    if (avformat_open_input(&kontext, pfad.c_str(), nullptr, nullptr) != 0) return std::nullopt;
    Mediendatei r;
    if (kontext->duration != AV_NOPTS_VALUE && kontext->duration > 0)
        r.dauer = static_cast<double>(kontext->duration) / AV_TIME_BASE;
    for (unsigned i = 0; i < kontext->nb_streams; ++i) {
        const AVCodecParameters* p = kontext->streams[i]->codecpar;
        Spur s;
        s.video = p->codec_type == AVMEDIA_TYPE_VIDEO;
        // Cover pictures of audio files are attached pictures, not a video track.
        if (kontext->streams[i]->disposition & AV_DISPOSITION_ATTACHED_PIC) continue;
        if (s.video && p->width > 0 && p->height > 0) s.groesse = std::make_pair(long{p->width}, long{p->height});
        s.codec = vierZeichen(p->codec_tag);
        if (s.codec.empty() && p->codec_id != AV_CODEC_ID_NONE) s.codec = avcodec_get_name(p->codec_id);
        r.spuren.push_back(std::move(s));
    }
    for (const char* schluessel : {"title", "artist", "album", "composer"})
        if (const AVDictionaryEntry* e = av_dict_get(kontext->metadata, schluessel, nullptr, 0))
            r.angaben[schluessel] = e->value;
    avformat_close_input(&kontext);
    return r;
}
