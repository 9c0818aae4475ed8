// Opening a 24-megapixel JPEG (6000 × 4000) in the image viewer: decoded off the GUI
// thread, fitted and painted. Target: no turn of the GUI thread's event loop over 16 ms
// ("laengsteRunde_ms"), from the viewer's creation to its first painted frame.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <filesystem>

#include "bench/QtBenchHilfe.h"
#include "Brovane/dokumente/BildBetrachter.h"

namespace fs = std::filesystem;

namespace {

void BM_GrossesJpegOeffnen(benchmark::State& state) {
    benchhilfe::qtAnwendung();
    const fs::path tmp = fs::temp_directory_path() / ("brovane-bench-bild-" + std::to_string(::getpid()));
    fs::create_directories(tmp);
    const fs::path jpg = tmp / "Foto.jpg";
    {
        QImage b(6000, 4000, QImage::Format_RGB32);
        QPainter p(&b);
        QLinearGradient g(0, 0, 6000, 4000);
        g.setColorAt(0, QColor(30, 80, 160));
        g.setColorAt(1, QColor(220, 180, 60));
        p.fillRect(b.rect(), g);
        p.end();
        b.save(QString::fromStdString(jpg.string()), "JPG", 85);
    }
    double laengste = 0;
    for (auto _ : state) {
        QWidget fenster;
        fenster.resize(1200, 760);
        auto* v = new BildBetrachter(jpg, &fenster);
        v->setGeometry(fenster.rect());
        fenster.show();
        QElapsedTimer t;
        while (!v->bereit()) {
            t.start();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            laengste = std::max(laengste, t.nsecsElapsed() / 1e6);
        }
        t.start();
        v->repaint();
        QCoreApplication::processEvents();
        laengste = std::max(laengste, t.nsecsElapsed() / 1e6);
        benchmark::DoNotOptimize(v->faktor());
    }
    state.counters["laengsteRunde_ms"] = laengste;
    std::error_code ec;
    fs::remove_all(tmp, ec);
}
BENCHMARK(BM_GrossesJpegOeffnen)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
