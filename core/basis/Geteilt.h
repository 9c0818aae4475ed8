#pragma once
// A value whose copies share one instance until a copy is changed: copying a large account
// table then costs a reference count instead of every cell.
#include <memory>
#include <utility>

template <class T>
class Geteilt {
public:
    Geteilt() = default;
    Geteilt(T wert) : wert_(std::make_shared<T>(std::move(wert))) {}
    explicit Geteilt(std::shared_ptr<T> wert) : wert_(std::move(wert)) {}

    // The shared instance itself, for parts that point into it and keep it alive (nothing when empty).
    // While such a part lives, a change goes to a copy.
    std::shared_ptr<const T> instanz() const { return wert_; }

    const T& operator*() const { return wert_ ? *wert_ : leer(); }
    const T* operator->() const { return &**this; }
    operator const T&() const { return **this; }

    // Writable access; a shared instance is copied first, so other holders keep their value.
    T& bearbeiten() {
        if (!wert_)
            wert_ = std::make_shared<T>();
        else if (wert_.use_count() > 1)
            wert_ = std::make_shared<T>(*wert_);
        return *wert_;
    }

    bool operator==(const Geteilt& b) const { return wert_ == b.wert_ || **this == *b; }
    bool operator==(const T& b) const { return **this == b; }

private:
    static const T& leer() {
        static const T wert{};
        return wert;
    }
    std::shared_ptr<T> wert_;
};
