#pragma once
// Background work for models: the result is applied on the GUI thread.
#include <QFutureWatcher>
#include <QObject>
#include <QtConcurrent/QtConcurrent>
#include <type_traits>
#include <utility>

namespace hintergrund {

// Runs `arbeit` in the thread pool and hands its result to `fertig` on the thread of
// `kontext` (the GUI thread). The watcher dies with the context.
template <typename Arbeit, typename Fertig>
void ausfuehren(QObject* kontext, Arbeit arbeit, Fertig fertig) {
    using Ergebnis = std::invoke_result_t<Arbeit>;
    auto* waechter = new QFutureWatcher<Ergebnis>(kontext);
    QObject::connect(waechter, &QFutureWatcher<Ergebnis>::finished, kontext, [waechter, fertig = std::move(fertig)] {
        Ergebnis e = waechter->result();
        waechter->deleteLater();
        fertig(std::move(e));
    });
    waechter->setFuture(QtConcurrent::run(std::move(arbeit)));
}

}  // namespace hintergrund
