#pragma once
// Counted handles on the engine's objects. Every copy of a handle shares one
// holder; the count is a plain integer, so a handle and its copies stay on
// one thread at a time.
//
// AutoClosePtr<T, R, &T::release> owns: when the last handle goes, the
// holder calls release() on the object (once, and not for a null object).
// AutoClosePtrWrapper<T> has the same shape but never releases the object:
// the engine lends itself to the telegram service through it.

#include <cstdint>

// GCC's use-after-free analysis does not follow the shared count and flags
// the decrement of a holder that an earlier handle's drop could have freed
// (it cannot: that drop did not reach 0).
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ >= 12
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuse-after-free"
#define AUTOCLOSEPTR_DIAGNOSTIC_PUSHED
#endif

namespace autoclose_detail {

// The shared holder and its count; Last(ptr) runs when the last handle goes.
template <class T, void (*Last)(T*)> class CountedHandle {
public:
    struct Holder {
        T* ptr_;
        std::uint32_t count_;
    };

    explicit CountedHandle(T* ptr = nullptr)
        : h_(new Holder{ptr, 1})
    {
    }

    CountedHandle(const CountedHandle& other)
        : h_(other.h_)
    {
        ++h_->count_;
    }

    CountedHandle& operator=(const CountedHandle& other)
    {
        if (h_ != other.h_) {
            drop();
            h_ = other.h_;
            ++h_->count_;
        }
        return *this;
    }

    ~CountedHandle() { drop(); }

    T* operator->() const { return h_->ptr_; }
    T& operator*() const { return *h_->ptr_; }
    T* Get() const { return h_->ptr_; }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator!=(const CountedHandle& other) const { return Get() != other.Get(); }

private:
    void drop()
    {
        Holder* h = h_;
        h_ = nullptr;
        if (h != nullptr && --h->count_ == 0) {
            T* ptr = h->ptr_;
            delete h;
            if (ptr != nullptr)
                Last(ptr);
        }
    }

    Holder* h_;
};

template <class T, class R, R (T::*Release)()> void callRelease(T* ptr)
{
    (ptr->*Release)();
}

template <class T> void keep(T*) { }

} // namespace autoclose_detail

template <class T, class R, R (T::*Release)()>
class AutoClosePtr : public autoclose_detail::CountedHandle<T, &autoclose_detail::callRelease<T, R, Release>> {
public:
    using autoclose_detail::CountedHandle<T, &autoclose_detail::callRelease<T, R, Release>>::CountedHandle;
};

template <class T> class AutoClosePtrWrapper : public autoclose_detail::CountedHandle<T, &autoclose_detail::keep<T>> {
public:
    using autoclose_detail::CountedHandle<T, &autoclose_detail::keep<T>>::CountedHandle;
};

#ifdef AUTOCLOSEPTR_DIAGNOSTIC_PUSHED
#pragma GCC diagnostic pop
#undef AUTOCLOSEPTR_DIAGNOSTIC_PUSHED
#endif
